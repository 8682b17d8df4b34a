#include "app/DocumentLock.h"

#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "platform/profile/ProfilePaths.h"
#include "platform/text/Encoding.h"

namespace fs = std::filesystem;

namespace app {

namespace {

std::string HostName() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return "localhost";
  return name;
}

std::string UserName() {
  if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_name != nullptr) return entry->pw_name;
  for (const char* variable : {"USER", "LOGNAME"}) {
    if (const char* value = std::getenv(variable); value != nullptr && *value != '\0') return value;
  }
  return std::to_string(static_cast<long long>(getuid()));
}

// The fields of the lock's line, split at the commas; the line ends at ';'.
std::vector<std::string> LockFields(const fs::path& lock) {
  std::ifstream in(lock, std::ios::binary);
  std::string line;
  std::getline(in, line);
  if (const auto end = line.find(';'); end != std::string::npos) line.resize(end);
  std::vector<std::string> fields;
  std::stringstream stream(line);
  for (std::string field; std::getline(stream, field, ',');) fields.push_back(field);
  return fields;
}

std::optional<LockHolder> HolderOf(const fs::path& lock) {
  const std::vector<std::string> fields = LockFields(lock);
  if (fields.size() < 3) return std::nullopt;
  LockHolder holder{fields[0], fields[1], 0};
  const std::string& number = fields[2];
  if (std::from_chars(number.data(), number.data() + number.size(), holder.process).ec != std::errc()) {
    return std::nullopt;
  }
  return holder;
}

// A holder on this host whose process still runs (a process of another user counts too:
// kill answers EPERM for it). A lock of another host cannot be checked and is believed.
bool Alive(const LockHolder& holder) {
  if (holder.host != HostName()) return true;
  if (holder.process <= 0) return false;
  return kill(static_cast<pid_t>(holder.process), 0) == 0 || errno == EPERM;
}

}  // namespace

fs::path LockPathOf(const fs::path& document) {
  return document.parent_path() / (".~lock." + document.filename().string() + "#");
}

std::optional<LockHolder> OtherLockHolder(const fs::path& document) {
  const std::optional<LockHolder> holder = HolderOf(LockPathOf(document));
  if (!holder || !Alive(*holder)) return std::nullopt;
  if (holder->host == HostName() && holder->process == static_cast<long long>(getpid())) return std::nullopt;
  return holder;
}

bool DocumentLock::Acquire(const fs::path& document) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(document, ec);
  if (ec) return false;
  if (!document_.empty() && document_ == absolute) return true;
  Release();
  // The lock of another window that has the file open stays its own.
  if (OtherLockHolder(absolute)) return false;
  char when[32] = {};
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(when, sizeof when, "%d.%m.%Y %H:%M", &local);
  std::ofstream out(LockPathOf(absolute), std::ios::binary | std::ios::trunc);
  out << UserName() << ',' << HostName() << ',' << getpid() << ',' << when << ";\n";
  out.close();
  if (!out) {
    fs::remove(LockPathOf(absolute), ec);
    return false;
  }
  document_ = absolute;
  return true;
}

void DocumentLock::Release() {
  if (document_.empty()) return;
  const fs::path lock = LockPathOf(document_);
  document_.clear();
  // Only this process's own lock goes: another window may have taken the file over.
  const std::optional<LockHolder> holder = HolderOf(lock);
  if (!holder || holder->host != HostName() || holder->process != static_cast<long long>(getpid())) return;
  std::error_code ec;
  fs::remove(lock, ec);
}

RunningInstance::RunningInstance() {
  // Without a configuration home no mark is left: never one in the working folder.
  const fs::path home = profile::ConfigHome();
  if (home.empty()) return;
  std::error_code ec;
  const fs::path folder = home / text::Utf16ToUtf8(profile::kMakerKey) / "running";
  fs::create_directories(folder, ec);
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    long long process = 0;
    if (std::from_chars(name.data(), name.data() + name.size(), process).ec != std::errc()) continue;
    if (process == static_cast<long long>(getpid())) continue;
    if (Alive(LockHolder{UserName(), HostName(), process})) {
      ++others_;
    } else {
      fs::remove(entry.path(), ec);
    }
  }
  file_ = folder / std::to_string(static_cast<long long>(getpid()));
  std::ofstream(file_, std::ios::binary) << HostName() << '\n';
}

RunningInstance::~RunningInstance() {
  if (file_.empty()) return;
  std::error_code ec;
  fs::remove(file_, ec);
}

std::optional<DiskStamp> StampOf(const fs::path& file) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(file, ec);
  if (ec) return std::nullopt;
  const fs::file_time_type written = fs::last_write_time(file, ec);
  if (ec) return std::nullopt;
  return DiskStamp{size, written};
}

}  // namespace app
