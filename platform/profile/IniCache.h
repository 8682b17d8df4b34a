// The process-wide cache of parsed INI files, and the only place that reads or writes
// them on disk.
//
// What stays true:
//  - A cached file is served only while its status (size, modification and change time,
//    inode) is the one seen when it was read, and only once that modification time lies
//    clearly before the moment of reading; a file read while its time stamp was that
//    fresh is compared byte for byte on the next use, since a second write within the
//    same clock tick leaves the status unchanged. So a change on disk is never missed.
//  - Writes go to a temporary file in the same folder (a short name of its own, so any
//    file name the folder allows can be written), synced, then renamed over the file: a
//    failed write leaves the old file whole. A file we may not write (read-only) is
//    refused before anything is written; otherwise its permission bits (and owner,
//    where allowed) are kept. A new file gets 0666 less the umask.
//  - A file that exists but cannot be read is never overwritten.
//  - All entry points are thread-safe.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/profile/IniFile.h"

namespace profile {

struct ProfileResult {
  bool ok = true;
  std::string message;  // why it failed; empty on success
  explicit operator bool() const { return ok; }
  static ProfileResult Fail(std::string why) { return {false, std::move(why)}; }
};

class IniCache {
 public:
  // The parsed file, or null when it is missing or cannot be read (then *error, when
  // given, says why; a missing file leaves it empty). Files above 256 MiB are refused.
  static std::shared_ptr<const IniFile> Load(const std::filesystem::path& file, std::string* error = nullptr);

  // Applies `edit` to a copy of the file (an empty file in `newFileEncoding` when it
  // does not exist yet) and writes the result when `edit` returns true. The folder is
  // created first when `createFolder` is set.
  static ProfileResult Modify(const std::filesystem::path& file, IniEncoding newFileEncoding,
                              const std::function<bool(IniFile&)>& edit, bool createFolder = false);

  // Forgets every cached file (tests, and callers that replaced files behind our back
  // with identical status, which the checks above already catch).
  static void Clear();
};

}  // namespace profile
