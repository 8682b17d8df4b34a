// Arbitrary bytes as OML through every braille and linear export. Bytes that do not parse
// as a document are tried as the content of a paragraph, then as its text. No export may
// crash, leak or hang, and what each gives must hold together:
// - the braille line of a `p` or a formula never passes its buffer (the buffers are
//   exactly their size, so the address sanitiser sees any overflow); in a buffer too small
//   it answers 0 and leaves an empty text, never a cut one, and whenever it answers 1 the
//   text is the one a large buffer gets; at exactly the text's size plus the NUL it fits;
//   the text is UTF-8 of Unicode braille cells only;
// - a braille file (Japan Braille Code, UEB grade 1 and 2) holds only six-dot braille
//   ASCII in lines ended by CR LF, each line within its cell limit (32 and 40);
// - the KAMS text is UTF-8;
// - an export that answers 0 leaves no file behind.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "braille/BrailleConverter.h"
#include "braille/BrailleLine.h"
#include "platform/codetable/Glyphbank.h"
#include "converter/Converter.h"
#include "platform/text/Encoding.h"
#include "platform/xml/Dom.h"
#include "tests/fuzz/converter/ExportFuzzSupport.h"
#include "tests/support/FileBytes.h"

namespace fs = std::filesystem;

namespace {

constexpr int kLargeBuffer = 1 << 16;
constexpr int kSmallBuffer = 16;
constexpr std::size_t kJapaneseCells = 32;
constexpr std::size_t kUebCells = 40;

[[noreturn]] void Fail(const char* why) {
  std::fprintf(stderr, "fuzz_braille: %s\n", why);
  std::abort();
}

// The braille converter may be unable to start (no dictionary): its exports then answer
// 0 and write nothing, which the checks below still hold it to.
struct Started : export_fuzz::Started {
  Started() : export_fuzz::Started("fuzz_braille") {
    if (!folder.empty()) XMLBrailleConverter_Initialize();
  }
};

bool IsUtf8(const std::string& text) { return text::Utf16ToUtf8(text::Utf8ToUtf16(text)) == text; }

// The braille line of node in a heap buffer of exactly size bytes.
bool LineAt(const xml::Node& node, int size, std::string& text) {
  std::vector<char> buffer(static_cast<std::size_t>(size), 'Z');
  const int ok = OMLLinetoBraille(&node, buffer.data(), size, 0, 0, 0);
  const char* end = static_cast<const char*>(std::memchr(buffer.data(), '\0', buffer.size()));
  if (end == nullptr) Fail("braille line left unterminated");
  text.assign(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
  if (ok == 0 && !text.empty()) Fail("braille line answered 0 but left text");
  return ok != 0;
}

void CheckLine(const xml::Node& node) {
  std::string large;
  const bool largeOk = LineAt(node, kLargeBuffer, large);
  if (largeOk) {
    if (!IsUtf8(large)) Fail("braille line is not UTF-8");
    for (char16_t c : text::Utf8ToUtf16(large))
      if (c < 0x2800 || c > 0x28FF) Fail("braille line holds a character that is no braille cell");
  }
  std::vector<int> sizes = {1, kSmallBuffer};
  const int exact = static_cast<int>(large.size()) + 1;
  if (largeOk && exact < kLargeBuffer) sizes.insert(sizes.end(), {exact - 1, exact});
  for (int size : sizes) {
    if (size <= 0) continue;
    std::string small;
    const bool smallOk = LineAt(node, size, small);
    if (smallOk && (!largeOk || small != large)) Fail("braille line in a small buffer differs from the large one");
    if (largeOk && !smallOk && size >= exact) Fail("braille line refused a buffer it fits in");
  }
}

// Six-dot braille ASCII (0x20..0x5F) in CR LF lines of at most cells cells.
void CheckBrailleFile(const std::string& bytes, std::size_t cells, const char* what) {
  std::size_t line = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == '\r') {
      if (i + 1 >= bytes.size() || bytes[i + 1] != '\n') Fail(what);
      ++i;
      line = 0;
      continue;
    }
    if (c < 0x20 || c > 0x5F) Fail(what);
    if (++line > cells) Fail(what);
  }
}

// Runs an export into path (removed first); 0 must leave no file. The file's bytes, or
// nothing when the export answered 0.
template <typename Export>
bool Exported(const fs::path& path, Export run, std::string& bytes, const char* what) {
  std::error_code ignored;
  fs::remove(path, ignored);
  if (run(path.string()) == 0) {
    if (fs::exists(path)) Fail(what);
    return false;
  }
  bytes = test_support::ReadBytes(path);
  return true;
}

void CheckRefusals(const Started& started) {
  char buffer[kSmallBuffer] = "unchanged";
  if (OMLLinetoBraille(nullptr, buffer, kSmallBuffer, 0, 0, 0) != 0 || buffer[0] != '\0')
    Fail("braille line of no node");
  xml::Document doc;
  if (ConvertOMLtoBraille(doc, nullptr, nullptr) != 0) Fail("braille file with no path");
  const fs::path missing = started.folder / "missing.xml";
  if (ConvertOMLPathNametoBraille(missing.c_str(), (started.folder / "m.brl").c_str(), nullptr) != 0 ||
      fs::exists(started.folder / "m.brl"))
    Fail("braille file of a missing document");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Started started;
  if (!started.ok) Fail("the code table or the converter did not start");
  static const bool refusals = (CheckRefusals(started), true);
  (void)refusals;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  xml::Document doc;
  bool wholeDocument = false;
  if (!export_fuzz::LoadDocument(input, doc, wholeDocument)) return 0;
  try {
    for (const xml::Node& node : doc.selectNodes(std::string_view("//p|//mblock"))) CheckLine(node);
  } catch (const xml::DomError&) {
  }

  std::string bytes;
  if (Exported(started.folder / "out.brl",
               [&](const std::string& path) { return ConvertOMLtoBraille(doc, path.c_str(), nullptr); }, bytes,
               "Japanese braille file: 0 left a file"))
    CheckBrailleFile(bytes, kJapaneseCells, "Japanese braille file: a character or a line outside the form");
  if (wholeDocument) {
    const fs::path omlPath = started.folder / "in.oml";
    std::ofstream(omlPath, std::ios::binary).write(input.data(), static_cast<std::streamsize>(input.size()));
    if (Exported(started.folder / "out.brl",
                 [&](const std::string& path) {
                   return ConvertOMLPathNametoBraille(omlPath.c_str(), path.c_str(), nullptr);
                 },
                 bytes, "Japanese braille file of an OML file: 0 left a file"))
      CheckBrailleFile(bytes, kJapaneseCells, "Japanese braille file of an OML file: outside the form");
  }
  for (int grade : {1, 2}) {
    if (Exported(started.folder / "out.brf",
                 [&](const std::string& path) { return ConvertXMLtoUBC(doc, path.c_str(), grade); }, bytes,
                 "UEB file: 0 left a file"))
      CheckBrailleFile(bytes, kUebCells, "UEB file: a character or a line outside the form");
  }
  if (Exported(started.folder / "out.kams",
               [&](const std::string& path) { return ConvertXMLtoKAMS(doc, path.c_str()); }, bytes,
               "KAMS file: 0 left a file") &&
      !IsUtf8(bytes))
    Fail("KAMS file is not UTF-8");
  return 0;
}
