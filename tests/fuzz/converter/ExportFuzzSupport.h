// What the export fuzz targets (converter, braille) share: a work folder with the code
// table and the converter started, and the input bytes made into a document.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/codetable/Glyphbank.h"
#include "converter/Converter.h"
#include "platform/text/Encoding.h"
#include "platform/xml/Dom.h"

namespace export_fuzz {

// Made once per target (a function-local static): a work folder of the target's own under
// the temporary folder, removed at exit, and the code table and the converter started.
// ok is false when the folder could not be made or either library did not start.
struct Started {
  std::filesystem::path folder;
  bool ok = false;
  explicit Started(const char* target) {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / (std::string(target) + ".XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    folder = pattern;
    ok = GlyphbankPack_Initialize() == 1 && XMLConverter_Initialize() == 1;
  }
  ~Started() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  Started(const Started&) = delete;
  Started& operator=(const Started&) = delete;
};

// The bytes as a document: the document they are when they parse as one (wholeDocument
// then true), else a paragraph with them as its content, else a paragraph with them as
// its text. White space is kept as the editor keeps it. False only when not even the
// empty paragraph loads.
inline bool LoadDocument(std::string_view bytes, xml::Document& doc, bool& wholeDocument) {
  doc.setPreserveWhiteSpace(true);
  wholeDocument = doc.loadXML(bytes) && !doc.documentElement().isNull();
  if (wholeDocument) return true;
  const std::string wrapped = "<OrvaneDocument version=\"2.6\"><head/><body><p>" + std::string(bytes) +
                              "</p></body></OrvaneDocument>";
  if (doc.loadXML(std::string_view(wrapped))) return true;
  if (!doc.loadXML(std::string_view("<OrvaneDocument version=\"2.6\"><head/><body><p/></body></OrvaneDocument>")))
    return false;
  doc.selectSingleNode(std::string_view("//p")).appendChild(doc.createTextNode(text::Utf8ToUtf16(bytes)));
  return true;
}

inline bool LoadDocument(std::string_view bytes, xml::Document& doc) {
  bool wholeDocument = false;
  return LoadDocument(bytes, doc, wholeDocument);
}

}  // namespace export_fuzz
