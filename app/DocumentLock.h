// Two windows on one document: the lock file an open document leaves beside itself, and
// the stamp of the file on disk that tells whether another program wrote it since.
//
// The lock file is ".~lock.<file name>#" in the document's folder, the name editors on
// this desktop use, holding one line "user,host,process id,time;" (UTF-8). A lock whose
// process no longer runs on this host is stale and is taken over without a word; a lock
// of another running program is reported to the caller, who asks the user. The lock is
// a notice, not an exclusion: a user who opens the document anyway is free to.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace app {

// Who holds a document open, as its lock file tells.
struct LockHolder {
  std::string user;
  std::string host;
  long long process = 0;
};

// The lock file of the document at path.
std::filesystem::path LockPathOf(const std::filesystem::path& document);

// The holder of a live lock on the document other than this process; nothing when the
// document is not locked, its lock is stale, or the lock is this process's own.
std::optional<LockHolder> OtherLockHolder(const std::filesystem::path& document);

// The document's lock for the life of the object (or until Release): written when the
// document is opened or saved under a new name, removed when it is closed.
class DocumentLock {
 public:
  DocumentLock() = default;
  ~DocumentLock() { Release(); }
  DocumentLock(const DocumentLock&) = delete;
  DocumentLock& operator=(const DocumentLock&) = delete;

  // Locks the document (releasing any other it held); false when the lock file cannot be
  // written (a folder the user may not write) or another running window holds it, which
  // leaves the document without a lock of this window.
  bool Acquire(const std::filesystem::path& document);
  // Removes the lock file, when it is still this process's.
  void Release();
  const std::filesystem::path& Locked() const { return document_; }

 private:
  std::filesystem::path document_;
};

// This program running for the user: while it runs, each program leaves a file named
// after its process id in the folder "running" of the user's settings folder, so that a
// second window can tell that another one is there (and open elsewhere on the screen).
// Files of programs no longer running are removed when counted.
class RunningInstance {
 public:
  RunningInstance();
  ~RunningInstance();
  RunningInstance(const RunningInstance&) = delete;
  RunningInstance& operator=(const RunningInstance&) = delete;
  // How many others ran when this one started.
  int OthersAtStart() const { return others_; }

 private:
  std::filesystem::path file_;
  int others_ = 0;
};

// The size and last write time of a file, to tell a later write by another program.
struct DiskStamp {
  std::uintmax_t size = 0;
  std::filesystem::file_time_type written{};
  friend bool operator==(const DiskStamp&, const DiskStamp&) = default;
};
// The stamp of the file now; nothing when it is missing.
std::optional<DiskStamp> StampOf(const std::filesystem::path& file);

}  // namespace app
