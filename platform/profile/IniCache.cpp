#include "platform/profile/IniCache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <random>
#include <unordered_map>
#include <utility>

#include "platform/files/TempBeside.h"

namespace profile {

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kMaxFileBytes = 256ull << 20;
constexpr std::size_t kMaxCachedFiles = 64;
// A file whose time stamp is this close to the moment it was read may still change
// without a new time stamp (file systems stamp with a coarse clock).
constexpr std::int64_t kRacyNanoseconds = 2'000'000'000;

struct FileStamp {
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  std::int64_t mtime = 0;  // ns
  std::int64_t ctime = 0;  // ns
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

FileStamp StampOf(const struct stat& st) {
  FileStamp s;
  s.dev = st.st_dev;
  s.ino = st.st_ino;
  s.size = st.st_size;
  s.mtime = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  s.ctime = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
  return s;
}

std::int64_t NowNanoseconds() {
  struct timespec ts {};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

std::string Describe(const fs::path& file, const char* what, int err) {
  return file.string() + ": " + what + ": " + std::strerror(err);
}

struct CacheEntry {
  FileStamp stamp;
  std::shared_ptr<const IniFile> file;
  std::string bytes;  // kept only while racy, to compare against
  bool racy = false;
  std::uint64_t lastUse = 0;
};

class FdCloser {
 public:
  explicit FdCloser(int fd) : fd_(fd) {}
  ~FdCloser() {
    if (fd_ >= 0) ::close(fd_);
  }
  FdCloser(const FdCloser&) = delete;
  FdCloser& operator=(const FdCloser&) = delete;
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

enum class ReadOutcome { Ok, Missing, Failed };

ReadOutcome ReadWhole(const fs::path& file, std::string& bytes, FileStamp& stamp, std::string& error) {
  // Non-blocking, so that a named pipe in place of the file cannot hang the reader; it
  // is refused below as not being a regular file.
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return ReadOutcome::Missing;
    error = Describe(file, "cannot open", errno);
    return ReadOutcome::Failed;
  }
  FdCloser closer(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    error = Describe(file, "cannot read status", errno);
    return ReadOutcome::Failed;
  }
  if (!S_ISREG(st.st_mode)) {
    error = file.string() + ": not a regular file";
    return ReadOutcome::Failed;
  }
  if (static_cast<std::uint64_t>(st.st_size) > kMaxFileBytes) {
    error = file.string() + ": file too large for a profile";
    return ReadOutcome::Failed;
  }
  bytes.clear();
  bytes.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = Describe(file, "cannot read", errno);
      return ReadOutcome::Failed;
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
    if (bytes.size() > kMaxFileBytes) {
      error = file.string() + ": file too large for a profile";
      return ReadOutcome::Failed;
    }
  }
  stamp = StampOf(st);
  return ReadOutcome::Ok;
}

class Cache {
 public:
  std::shared_ptr<const IniFile> Load(const fs::path& file, std::string* error) {
    std::lock_guard lock(mutex_);
    return LoadLocked(file, error);
  }

  ProfileResult Modify(const fs::path& requested, IniEncoding newFileEncoding,
                       const std::function<bool(IniFile&)>& edit, bool createFolder) {
    std::lock_guard lock(mutex_);
    fs::path file = requested;
    std::error_code ec;
    // Write through a symbolic link to its target instead of replacing the link.
    if (fs::is_symlink(file, ec)) {
      fs::path target = fs::canonical(file, ec);
      if (ec) return ProfileResult::Fail(file.string() + ": cannot follow link: " + ec.message());
      file = target;
    }
    std::string error;
    std::shared_ptr<const IniFile> current = LoadLocked(file, &error);
    if (!current && !error.empty()) return ProfileResult::Fail(error);
    IniFile edited = current ? *current : IniFile(newFileEncoding);
    if (!edit(edited)) return {};
    std::string bytes = edited.Serialize();

    struct stat old {};
    const bool exists = ::stat(file.c_str(), &old) == 0;
    // A file without write bits is read-only even for a privileged user, as the
    // read-only attribute is on Windows.
    if (exists && ((old.st_mode & 0222) == 0 || ::access(file.c_str(), W_OK) != 0))
      return ProfileResult::Fail(file.string() + ": file is read-only");
    fs::path folder = file.parent_path();
    if (folder.empty()) folder = ".";
    if (createFolder) {
      fs::create_directories(folder, ec);
      if (ec) return ProfileResult::Fail(folder.string() + ": cannot create folder: " + ec.message());
    }
    ProfileResult written = WriteReplacing(file, folder, bytes, exists ? &old : nullptr);
    if (!written) return written;

    CacheEntry entry;
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0) {
      entry.stamp = StampOf(st);
      entry.file = std::make_shared<const IniFile>(std::move(edited));
      entry.racy = true;
      entry.bytes = std::move(bytes);
      Store(file, std::move(entry));
    } else {
      entries_.erase(file.string());
    }
    return {};
  }

  void Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
  }

 private:
  std::shared_ptr<const IniFile> LoadLocked(const fs::path& file, std::string* error) {
    const std::string key = file.string();
    auto it = entries_.find(key);
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) {
      const int err = errno;
      if (it != entries_.end()) entries_.erase(it);
      if (err != ENOENT && err != ENOTDIR && error) *error = Describe(file, "cannot read status", err);
      return nullptr;
    }
    if (it != entries_.end() && it->second.stamp == StampOf(st) && !it->second.racy) {
      it->second.lastUse = ++useCounter_;
      return it->second.file;
    }

    const std::int64_t readStart = NowNanoseconds();
    std::string bytes;
    FileStamp stamp;
    std::string readError;
    switch (ReadWhole(file, bytes, stamp, readError)) {
      case ReadOutcome::Missing:
        if (it != entries_.end()) entries_.erase(it);
        return nullptr;
      case ReadOutcome::Failed:
        if (it != entries_.end()) entries_.erase(it);
        if (error) *error = readError;
        return nullptr;
      case ReadOutcome::Ok:
        break;
    }
    CacheEntry entry;
    entry.stamp = stamp;
    entry.racy = stamp.mtime > readStart - kRacyNanoseconds;
    if (it != entries_.end() && !it->second.bytes.empty() && it->second.bytes == bytes)
      entry.file = it->second.file;
    else
      entry.file = std::make_shared<const IniFile>(IniFile::Parse(bytes));
    if (entry.racy) entry.bytes = std::move(bytes);
    std::shared_ptr<const IniFile> result = entry.file;
    Store(file, std::move(entry));
    return result;
  }

  void Store(const fs::path& file, CacheEntry entry) {
    entry.lastUse = ++useCounter_;
    entries_[file.string()] = std::move(entry);
    if (entries_.size() <= kMaxCachedFiles) return;
    auto oldest = entries_.begin();
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
      if (it->second.lastUse < oldest->second.lastUse) oldest = it;
    entries_.erase(oldest);
  }

  // A replaced file keeps its permission bits and, where the system lets us, its owner;
  // the temporary file stays private until it has them. A new file gets 0666 less the
  // umask. The temporary file lies beside it (platform/files/TempBeside.h).
  static ProfileResult WriteReplacing(const fs::path& file, const fs::path& folder, const std::string& bytes,
                                      const struct stat* replaced) {
    std::string temp;
    const int fd = files::CreateTempBeside(file.string(), replaced != nullptr ? 0600 : 0666, temp);
    if (fd < 0) return ProfileResult::Fail(Describe(folder, "cannot create a temporary file", errno));
    FdCloser closer(fd);
    auto fail = [&](const char* what) {
      const int err = errno;
      ::unlink(temp.c_str());
      return ProfileResult::Fail(Describe(file, what, err));
    };
    if (replaced != nullptr) {
      const bool ownerKept = ::fchown(fd, replaced->st_uid, replaced->st_gid) == 0 ||
                             ::fchown(fd, static_cast<uid_t>(-1), replaced->st_gid) == 0;
      (void)ownerKept;  // another user's file becomes ours, as any rewrite would make it
      if (::fchmod(fd, replaced->st_mode & 07777) != 0) return fail("cannot set permissions");
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        return fail("cannot write");
      }
      done += static_cast<std::size_t>(n);
    }
    if (::fdatasync(fd) != 0) return fail("cannot flush");
    if (::close(closer.release()) != 0) return fail("cannot close");
    if (::rename(temp.c_str(), file.c_str()) != 0) return fail("cannot replace");
    return {};
  }

  std::mutex mutex_;
  std::unordered_map<std::string, CacheEntry> entries_;
  std::uint64_t useCounter_ = 0;
};

Cache& TheCache() {
  static Cache cache;
  return cache;
}

}  // namespace

std::shared_ptr<const IniFile> IniCache::Load(const fs::path& file, std::string* error) {
  return TheCache().Load(file, error);
}

ProfileResult IniCache::Modify(const fs::path& file, IniEncoding newFileEncoding,
                               const std::function<bool(IniFile&)>& edit, bool createFolder) {
  return TheCache().Modify(file, newFileEncoding, edit, createFolder);
}

void IniCache::Clear() { TheCache().Clear(); }

}  // namespace profile
