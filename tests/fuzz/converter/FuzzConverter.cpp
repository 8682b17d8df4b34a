// Arbitrary bytes as OML through every conversion of the converter library. Bytes that
// do not parse as a document are tried as the content of a paragraph, then as its text.
// No conversion may crash, leak or hang, and what each gives must hold together:
// - a formula's or a line's TeX text never passes its buffer (the buffers are exactly
//   their size, so the address sanitiser sees any overflow); a text that does not fit
//   leaves an empty buffer and names the size that does, and at that size it fits and
//   is the text a large buffer gets;
// - the readable text is UTF-8; the XHTML parses back as XML.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codetable/Glyphbank.h"
#include "converter/Converter.h"
#include "converter/LatexOptions.h"
#include "platform/text/Encoding.h"
#include "platform/xml/Dom.h"
#include "tests/fuzz/converter/ExportFuzzSupport.h"
#include "tests/support/FileBytes.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSmallBuffer = 16;
constexpr int kLargeBuffer = 1 << 16;

// The TeX text of node in a buffer of size bytes; false when it does not fit.
bool TexAt(const xml::Node& node, int size, int option, std::string& text, int& needed) {
  std::vector<char> buffer(static_cast<std::size_t>(size), 'Z');
  int io = size;
  int mode = option;
  const int ok = ConvertXMLtoTeXStr(node, buffer.data(), &io, &mode);
  needed = io;
  const char* end = static_cast<const char*>(std::memchr(buffer.data(), '\0', buffer.size()));
  if (end == nullptr) std::abort();  // never unterminated
  text.assign(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
  return ok != 0;
}

void CheckTex(const xml::Node& node, int option) {
  std::string small, large;
  int smallNeeded = 0, largeNeeded = 0;
  const bool smallOk = TexAt(node, kSmallBuffer, option, small, smallNeeded);
  const bool largeOk = TexAt(node, kLargeBuffer, option, large, largeNeeded);
  if (!smallOk && !small.empty()) std::abort();  // a refused text leaves nothing behind
  if (smallOk && (!largeOk || small != large)) std::abort();
  if (!smallOk && largeOk) {
    if (smallNeeded != static_cast<int>(large.size()) + 1) std::abort();
    std::string exact;
    int exactNeeded = 0;
    if (!TexAt(node, smallNeeded, option, exact, exactNeeded) || exact != large) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static export_fuzz::Started started("fuzz_converter");
  if (!started.ok) std::abort();
  xml::Document doc;
  if (!export_fuzz::LoadDocument(std::string_view(reinterpret_cast<const char*>(data), size), doc)) return 0;
  try {
    for (const xml::Node& node : doc.selectNodes(std::string_view("//mblock|//p"))) {
      CheckTex(node, 0);
      CheckTex(node, 1);
    }
  } catch (const xml::DomError&) {
  }

  const std::string texPath = (started.folder / "out.tex").string();
  converter::LatexOptionBlock block = converter::DefaultLatexOptionBlock();
  ConvertOMLtoTeXwithSetting(doc, texPath.c_str(), block.data(), nullptr);
  block[20] = 1;  // pdfLaTeX
  ConvertOMLtoTeXwithSetting(doc, texPath.c_str(), block.data(), "\\documentclass{article}\n");

  const fs::path textPath = started.folder / "out.txt";
  if (ConvertXMLtoTextEx(doc, textPath.c_str(), 80, 0, 1) != 0) {
    const std::string text = test_support::ReadBytes(textPath);
    if (text::Utf16ToUtf8(text::Utf8ToUtf16(text)) != text) std::abort();
  }

  const fs::path htmlPath = started.folder / "out.xhtml";
  std::error_code ignored;
  fs::remove(htmlPath, ignored);
  if (ConvertXMLtoHTML(doc, htmlPath.c_str()) != 0) {
    xml::Document page;
    if (!page.load(htmlPath.string())) std::abort();
  }
  return 0;
}
