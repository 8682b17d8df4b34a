// Feeds arbitrary bytes as a read-setting file to its loaders: the reading strings in
// each read mode (never a null string), the settings section, and the character table,
// which is then saved and reloaded: once the table has been written, writing, reading
// and writing again must give the same bytes, and every line must come back with the
// same texts.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "platform/codetable/Glyphbank.h"
#include "platform/text/Encoding.h"
#include "speech/MathReadTable.h"
#include "speech/ReadStrings.h"
#include "speech/SpeechHelpers.h"

namespace {

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The file every run writes, removed when the fuzzer exits.
struct ScratchFile {
  std::string path =
      (std::filesystem::temp_directory_path() / ("fuzz_char_read_table_" + std::to_string(::getpid()) + ".txt"))
          .string();
  ~ScratchFile() {
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
};

bool SameLines(CMathReadTable& a, CMathReadTable& b) {
  if (a.Count() != b.Count()) return false;
  a.SetSortOrder(kReadTableByText);
  b.SetSortOrder(kReadTableByText);
  for (int i = 0; i < a.Count(); ++i) {
    if (a.At(i).texts != b.At(i).texts || a.At(i).codeData != b.At(i).codeData) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool loaded = GlyphbankPack_Initialize() == 1;
  if (!loaded) __builtin_trap();
  static const ScratchFile scratch;
  const std::string& path = scratch.path;
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const std::u16string widePath = text::Utf8ToUtf16(path);
  for (int mode : {kReadModeDetailed, kReadModePlain, kReadModeSmooth}) {
    LoadReadStrings(widePath, mode);
    if (QRDSTR_InNumerator == nullptr || QRDSTR_InLeftSuper2 == nullptr) __builtin_trap();
  }
  FreeReadStrings();
  (void)ReadProfileSectionLines(widePath, u"Settings");

  CMathReadTable first(path);
  for (int i = 0; i < first.Count(); ++i) {
    const CMathReadChar& line = first.At(i);
    (void)line.GetReading(kReadModeSmooth);
    const std::u16string written = FormatReadCharLine(line);
    if (FormatReadCharFields(ParseReadCharFields(written)) != written) __builtin_trap();
  }
  (void)first.FindByText(u"x\tfrak");
  if (first.Count() == 0 || !first.Save()) return 0;

  CMathReadTable second(path);
  // Lines that all wrote as nothing leave no section: that table has no file of its own.
  if (second.Count() == 0) return 0;
  if (!second.Save()) __builtin_trap();
  const std::string saved = ReadBytes(path);
  CMathReadTable third(path);
  if (!SameLines(second, third)) __builtin_trap();
  if (!third.Save() || ReadBytes(path) != saved) __builtin_trap();
  return 0;
}
