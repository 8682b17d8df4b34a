/*
 * Weighs an estimate made from a file's size against the memory that is free, and words the
 * refusal when the estimate is larger. AvailableMemory takes the smaller of the system's figure
 * and the control group's remaining room, or whichever one can be read. A value set by
 * ScopedAvailableMemory replaces both, through a variable shared by the whole file.
 */
#include "app/MemoryAllowance.h"

#include <QString>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "platform/win/UiText.h"

namespace app {

namespace {

std::optional<std::uint64_t> g_availableForTests;

constexpr UiText kTooLarge = {
    u"ファイル「%1」は大きすぎるため、このコンピューターでは開けません。開くにはおよそ %2 のメモリーが必要ですが、"
    u"今の空きは %3 です。\nほかのプログラムを閉じてからもう一度試すか、ファイルを分けてください。",
    u"The file \"%1\" is too large to open on this computer: it would need about %2 of memory, and %3 are free now.\n"
    u"Close other programs and try again, or split the file."};

// "kB" figures of /proc/meminfo, by their key.
std::optional<std::uint64_t> MemInfoField(std::string_view key) {
  std::ifstream in("/proc/meminfo");
  std::string name;
  std::uint64_t kilobytes = 0;
  std::string unit;
  while (in >> name >> kilobytes >> unit) {
    // The key in the file ends with a colon, so the exact length is compared too: a longer key
    // that merely starts with the same letters does not match.
    if (name.size() == key.size() + 1 && name.starts_with(key) && name.back() == ':') return kilobytes * 1024;
  }
  return std::nullopt;
}

// One number from a control-group file; nullopt for "max" or an unreadable file.
std::optional<std::uint64_t> CgroupNumber(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string text;
  if (!(in >> text) || text == "max") return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value;
}

// What the program's memory control group (version 2) still allows, when it has a limit.
std::optional<std::uint64_t> CgroupRoom() {
  std::ifstream in("/proc/self/cgroup");
  std::string line;
  while (std::getline(in, line)) {
    if (!line.starts_with("0::")) continue;
    // Dropping four characters removes the leading slash as well: "0::/a/b" gives "a/b". With the
    // slash kept, the path would count as absolute and replace /sys/fs/cgroup.
    const std::filesystem::path group = std::filesystem::path("/sys/fs/cgroup") / line.substr(4);
    const auto limit = CgroupNumber(group / "memory.max");
    const auto used = CgroupNumber(group / "memory.current");
    if (!limit) return std::nullopt;
    // Use can stand at or above the limit, where the unsigned subtraction would wrap to a huge
    // number; the room is then 0.
    return used && *used < *limit ? *limit - *used : 0;
  }
  return std::nullopt;
}

QString Size(std::uint64_t bytes) {
  const double megabytes = static_cast<double>(bytes) / (1024.0 * 1024.0);
  if (megabytes >= 1024.0) return QString::number(megabytes / 1024.0, 'f', 1) + QStringLiteral(" GB");
  return QString::number(static_cast<qulonglong>(megabytes + 0.5)) + QStringLiteral(" MB");
}

}  // namespace

// A 10 MB file needs 128 + 10 * 60 = 728 MB to open, and 128 + 10 * 180 = 1928 MB to import, which
// Size shows as "1.9 GB".
std::uint64_t EstimatedMemory(std::uint64_t fileBytes, FileUse use) {
  return kBaseMemory + fileBytes * (use == FileUse::Open ? kOpenBytesPerFileByte : kImportBytesPerFileByte);
}

std::optional<std::uint64_t> AvailableMemory() {
  if (g_availableForTests) return g_availableForTests;
  const std::optional<std::uint64_t> system = MemInfoField("MemAvailable");
  const std::optional<std::uint64_t> group = CgroupRoom();
  if (system && group) return std::min(*system, *group);
  return system ? system : group;
}

std::u16string TooLargeMessage(const std::string& path, FileUse use, bool japanese) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  const std::optional<std::uint64_t> available = AvailableMemory();
  // Must come before the estimate: after a failed file_size the size is the largest possible
  // value, not a real one.
  if (ec || !available) return {};
  const std::uint64_t needed = EstimatedMemory(size, use);
  if (needed <= *available) return {};
  // All three values go into one arg call, so a file name that itself contains "%2" is not filled
  // in by a later replacement.
  return QString::fromStdU16String(std::u16string(kTooLarge.In(japanese)))
      .arg(QString::fromStdString(std::filesystem::path(path).filename().string()), Size(needed), Size(*available))
      .toStdU16String();
}

// Keeps the earlier override rather than clearing it at the end, so scopes can be nested.
ScopedAvailableMemory::ScopedAvailableMemory(std::optional<std::uint64_t> bytes) : previous_(g_availableForTests) {
  g_availableForTests = bytes;
}

ScopedAvailableMemory::~ScopedAvailableMemory() { g_availableForTests = previous_; }

}  // namespace app
