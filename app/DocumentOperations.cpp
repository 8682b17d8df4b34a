#include "app/DocumentOperations.h"

#include <string_view>

namespace app {
namespace {

bool IsBlankMathUnit(const xml::Node& node) {
  if (node.isNull() || node.nodeType() != xml::NodeType::Element) return false;
  if (!node.isElementNamed(u"munit") && !node.isElementNamed(u"MathUnit")) return false;
  const std::u16string text = node.text();
  return text == u" " || text == u"Space";
}

bool IsText(const xml::Node& node) { return !node.isNull() && node.nodeType() == xml::NodeType::Text; }

// Moves the blank units at one edge of block out of it, to the same side of the block.
void MoveEdgeOut(const xml::Document& document, xml::Node& block, bool leading) {
  xml::Node parent = block.parentNode();
  for (xml::Node unit = leading ? block.firstChild() : block.lastChild(); IsBlankMathUnit(unit);
       unit = leading ? block.firstChild() : block.lastChild()) {
    block.removeChild(unit);
    if (leading) {
      if (xml::Node before = block.previousSibling(); IsText(before)) {
        before.setNodeValue(before.nodeValue() + u" ");
      } else {
        parent.insertBefore(document.createTextNode(" "), block);
      }
    } else {
      if (xml::Node after = block.nextSibling(); IsText(after)) {
        after.setNodeValue(u" " + after.nodeValue());
      } else {
        parent.insertBefore(document.createTextNode(" "), block.nextSibling());
      }
    }
  }
}

}  // namespace

int MoveSpaceUnitsOutOfMathBlocks(const xml::Document& document) {
  if (document.isNull()) return 0;
  for (xml::Node block : document.selectNodes("/OrvaneDocument/body/p/mblock|/OrvaneDocument/body/p/MathBlock")) {
    MoveEdgeOut(document, block, true);
    MoveEdgeOut(document, block, false);
  }
  return 0;
}

}  // namespace app
