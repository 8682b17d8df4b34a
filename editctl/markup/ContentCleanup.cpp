#include "editctl/markup/ContentCleanup.h"

#include <string_view>

#include "editctl/markup/OmlMarkup.h"
#include "editctl/markup/TagConversion.h"
#include "platform/xml/NodeList.h"

namespace {

constexpr std::u16string_view kMathBlock = u"mblock";
constexpr std::u16string_view kUnderline = u"u";

// Appends every child of from to the end of to, keeping their order.
void MoveChildren(xml::Node from, xml::Node to) {
  while (xml::Node child = from.firstChild()) to.appendChild(child);
}

bool HasOneChild(const xml::Node& node) {
  const xml::Node first = node.firstChild();
  return !first.isNull() && first.nextSibling().isNull();
}

// The sibling when it is an element named name; null otherwise.
xml::Node ElementNamedOrNull(const xml::Node& sibling, std::u16string_view name) {
  return sibling.isElementNamed(name) ? sibling : xml::Node();
}

// Step 1: ruby > rb > mblock (the block the base's only child) becomes
// mblock > ruby > rb > (the block's content).
bool MoveBlocksOutOfRubyBases(const xml::Document& document) {
  bool changed = false;
  for (xml::Node ruby : document.selectNodes(std::string_view("//ruby[./rb/mblock]"))) {
    xml::Node base = ruby.selectSingleNode(std::string_view("rb"));
    xml::Node parent = ruby.parentNode();
    if (base.isNull() || parent.isNull() || !HasOneChild(base)) continue;
    xml::Node inner = base.firstChild();
    if (!inner.isElementNamed(kMathBlock)) continue;
    xml::Node block = document.createElement(kMathBlock);
    parent.insertBefore(block, ruby);
    block.appendChild(ruby);
    base.removeChild(inner);
    MoveChildren(inner, base);
    changed = true;
  }
  return changed;
}

// Step 2: a block holding a ruby takes in the block after it, then joins the block
// before it; from the last match to the first, so that runs join into their first.
void JoinBlocksAroundRubies(const xml::Document& document) {
  const xml::NodeList blocks = document.selectNodes(std::string_view("//mblock[ruby]"));
  for (std::size_t i = blocks.length(); i-- > 0;) {
    xml::Node block = blocks.item(i);
    if (block.parentNode().isNull()) continue;
    if (xml::Node next = ElementNamedOrNull(block.nextSibling(), kMathBlock)) {
      MoveChildren(next, block);
      block.parentNode().removeChild(next);
    }
    if (xml::Node previous = ElementNamedOrNull(block.previousSibling(), kMathBlock)) {
      MoveChildren(block, previous);
      block.parentNode().removeChild(block);
    }
  }
}

// Step 4: u, span[@yomi] > u, u  becomes one u holding the span holding the content
// of the inner underline.
void JoinReadingSpansToUnderlines(const xml::Document& document) {
  for (xml::Node span : document.selectNodes(std::string_view("//span[(@yomi) and (u)]"))) {
    if (!HasOneChild(span)) continue;
    xml::Node previous = ElementNamedOrNull(span.previousSibling(), kUnderline);
    xml::Node next = ElementNamedOrNull(span.nextSibling(), kUnderline);
    if (previous.isNull() && next.isNull()) continue;
    xml::Node inner = span.firstChild();
    MoveChildren(inner, span);
    span.removeChild(inner);
    if (previous) {
      previous.appendChild(span);
      if (next) {
        MoveChildren(next, previous);
        next.parentNode().removeChild(next);
      }
    } else {
      next.insertBefore(span, next.firstChild());
    }
  }
}

// Step 5: box > mblock (the box's only child) becomes mblock > box > content.
void MoveBoxesIntoBlocks(const xml::Document& document) {
  for (xml::Node box : document.selectNodes(std::string_view("//box[mblock]"))) {
    xml::Node parent = box.parentNode();
    if (parent.isNull() || !HasOneChild(box)) continue;
    xml::Node block = box.firstChild();
    box.removeChild(block);
    parent.insertBefore(block, box);
    MoveChildren(block, box);
    block.appendChild(box);
  }
}

// Step 6: box[@style='yoko'] > sup (or sub, the only child) becomes sup > box > content.
void MoveHorizontalBoxesIntoScripts(const xml::Document& document) {
  for (xml::Node script :
       document.selectNodes(std::string_view("//box[@style='yoko']/sup|//box[@style='yoko']/sub"))) {
    xml::Node box = script.parentNode();
    if (box.isNull() || box.parentNode().isNull() || !HasOneChild(box)) continue;
    box.parentNode().replaceChild(script, box);
    MoveChildren(script, box);
    script.appendChild(box);
  }
}

// Step 7: runs of like neighbouring underline elements become their first. A DOM
// failure ends the step: the joins made so far are complete, and what is left is only
// less tidy, never lost.
void JoinUnderlines(const xml::Document& document) {
  try {
    for (xml::Node underline : document.selectNodes(std::string_view("/OrvaneDocument/body//u"))) {
      const std::u16string name = underline.nodeName();
      while (xml::Node next = ElementNamedOrNull(underline.nextSibling(), name)) {
        MoveChildren(next, underline);
        next.parentNode().removeChild(next);
      }
    }
  } catch (const xml::DomError&) {
  }
}

// Step 8: an HTML span with elements inside keeps only its text.
void ReduceHtmlSpansToText(const xml::Document& document) {
  for (xml::Node span : document.selectNodes(std::string_view("//span[@type='html']"))) {
    if (span.selectSingleNode(std::string_view(".//*")).isNull()) continue;
    const std::u16string text = span.text();
    span.setText(std::u16string_view(text));
  }
}

}  // namespace

bool Qlt_TraceOmlContents(const xml::Document& document) {
  if (document.isNull()) return false;
  const bool rubies = MoveBlocksOutOfRubyBases(document);
  if (rubies) JoinBlocksAroundRubies(document);
  const bool tables = Qlt_TableNormalization(document.asNode(), true);
  JoinReadingSpansToUnderlines(document);
  MoveBoxesIntoBlocks(document);
  MoveHorizontalBoxesIntoScripts(document);
  JoinUnderlines(document);
  ReduceHtmlSpansToText(document);
  return rubies || tables;
}
