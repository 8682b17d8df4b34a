// Whether this machine has the memory to open or import a file, judged from the file's
// size before any of it is read: a document too large for the memory that is free is
// refused with a message, instead of the system killing the program halfway through and
// taking the user's other unsaved work with it.
//
// The estimate is the program's measured use per byte of file, with room to spare: an
// opened document takes about 35 to 55 times its file's size through the program (the
// node model, its layout and the markup kept beside it), an imported LaTeX file about 150
// to 170 times (the interpreter's markup, then the same again as a document).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace app {

enum class FileUse { Open, Import };

inline constexpr std::uint64_t kBaseMemory = 128ull << 20;  // the program itself, any document
inline constexpr std::uint64_t kOpenBytesPerFileByte = 60;
inline constexpr std::uint64_t kImportBytesPerFileByte = 180;

std::uint64_t EstimatedMemory(std::uint64_t fileBytes, FileUse use);

// Bytes free for the program now: the system's available memory (MemAvailable), within
// what the program's memory control group still allows when it has a limit; nullopt when
// neither can be read.
std::optional<std::uint64_t> AvailableMemory();

// Empty when the file at path fits in the memory that is free (or either size is
// unknown); otherwise what the user is told, in the interface language.
std::u16string TooLargeMessage(const std::string& path, FileUse use, bool japanese);

// Tests: the free memory to assume for the scope's life (nullopt: the system's).
class ScopedAvailableMemory {
 public:
  explicit ScopedAvailableMemory(std::optional<std::uint64_t> bytes);
  ~ScopedAvailableMemory();
  ScopedAvailableMemory(const ScopedAvailableMemory&) = delete;
  ScopedAvailableMemory& operator=(const ScopedAvailableMemory&) = delete;

 private:
  std::optional<std::uint64_t> previous_;
};

}  // namespace app
