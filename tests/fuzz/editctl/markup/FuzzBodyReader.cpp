// Arbitrary bytes parsed as markup; whatever loads is read as a document body: every
// `p` and `page` below the root (or the root itself) becomes a line. Reading must not
// crash, leak or hang, must leave the document unchanged, and must keep the node
// model's invariants. Every line read is then written as reading markup in reading modes
// 1, 2 and 3, which must not crash, leak or hang either.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "editctl/markup/LineBodyIO.h"
#include "editctl/markup/MarkupReader.h"
#include "editctl/model/LineBlock.h"
#include "editctl/model/LineBlocks.h"
#include "platform/codetable/Glyphbank.h"
#include "platform/xml/Dom.h"

namespace {

bool Consistent(const CCharNodes& seq, const CCharNode* owner) {
  if (seq.parent != owner) return false;
  for (int i = 0; i < seq.GetCount(); ++i) {
    const CCharNode* node = seq.GetItem(i);
    if (node->parent != &seq || node->index != i) return false;
    for (int k = 0; k < node->links.GetCount(); ++k) {
      if (!Consistent(*node->links.GetItem(k), node)) return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool loaded = GlyphbankPack_Initialize() == 1;
  if (!loaded || size > 64 * 1024) return 0;
  xml::Document doc;
  if (!doc.loadXML(std::string_view(reinterpret_cast<const char*>(data), size))) return 0;
  const std::u16string before = doc.asNode().xml();
  CMarkupReader reader;
  CLineBlocks lines;
  xml::Node root = doc.documentElement();
  xml::NodeList paragraphs = root.selectNodes(std::string_view(".//p|.//page"));
  auto readOne = [&](const xml::Node& paragraph) {
    CLineBlock* line = lines.AddLine(std::make_unique<CLineBlock>(&lines));
    if (line == nullptr) return;
    try {
      reader.ReadParagraph(*line, paragraph);
    } catch (const xml::DomError&) {
    }
    if (!Consistent(*line, nullptr)) std::abort();
  };
  if (paragraphs.length() == 0) readOne(root);
  for (std::size_t i = 0; i < paragraphs.length() && i < 256; ++i) readOne(paragraphs.item(i));
  if (doc.asNode().xml() != before) std::abort();
  for (int k = 0; k < lines.GetCount(); ++k) {
    for (const int mode : {1, 2, 3}) {
      WriterOptions options;
      options.readMode = mode;
      xml::Node p;
      try {
        WriteParagraphAttributes(*lines.GetItem(k), p, xml::Document(), 0, -1, options);
      } catch (const xml::DomError&) {
      }
    }
  }
  return 0;
}
