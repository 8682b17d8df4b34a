// Arbitrary bytes as TeX: pasted (the bytes up to the first NUL as the text) and
// imported as a file into an OML document's body. Neither export may crash, leak or
// hang; the import replaces the body's paragraphs without putting one inside another,
// and hands back a preamble that it frees again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>

#include "platform/xml/Dom.h"
#include "texinterp/TexExports.h"
#include "texinterp/TexInterpreterLibrary.h"

namespace fs = std::filesystem;

namespace {

struct Started {
  fs::path folder;
  fs::path input;
  bool ok = false;
  Started() {
    std::string pattern = (fs::temp_directory_path() / "fuzz_tex_interpreter.XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    folder = pattern;
    input = folder / "input.tex";
    ok = QXMLInterpreterAttachAt(folder);
  }
  ~Started() {
    QXMLInterpreterDetach();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
};

bool NestedParagraph(const xml::Node& node, bool insideParagraph) {
  for (xml::Node child = node.firstChild(); child; child = child.nextSibling()) {
    if (child.nodeType() != xml::NodeType::Element) continue;
    const bool paragraph = child.isElementNamed(u"p");
    if (paragraph && insideParagraph) return true;
    if (NestedParagraph(child, insideParagraph || paragraph)) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Started started;
  if (!started.ok) std::abort();
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  xml::Node pasted;
  try {
    if (interpretTEXSTRtoXMLDOM(bytes.c_str(), &pasted) && NestedParagraph(pasted, false)) std::abort();
  } catch (const xml::DomError&) {
  }

  FILE* file = std::fopen(started.input.c_str(), "wb");
  if (file == nullptr) return 0;
  const bool written = std::fwrite(data, 1, size, file) == size;
  std::fclose(file);
  if (!written) return 0;
  xml::Document doc;
  if (!doc.loadXML(std::string_view("<OrvaneDocument><body><p>old</p><head/></body></OrvaneDocument>"))) std::abort();
  xml::Node body = doc.documentElement().firstChild();
  char* preamble = nullptr;
  try {
    if (!interpretTEXtoXMLDOM(started.input.c_str(), &doc, &body, &preamble)) std::abort();
    if (NestedParagraph(body, false)) std::abort();
    if (!body.selectSingleNode(std::string_view("head"))) std::abort();
  } catch (const xml::DomError&) {
  }
  interpreterDeletePreamble(&preamble);
  if (preamble != nullptr) std::abort();
  return 0;
}
