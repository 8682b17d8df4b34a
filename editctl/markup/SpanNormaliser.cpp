#include "editctl/markup/SpanNormaliser.h"

#include <algorithm>
#include <array>

#include "platform/text/Encoding.h"
#include "platform/xml/Dom.h"

namespace {

constexpr std::array<std::u16string_view, 18> kNodeElementNames{
    u"char",     u"box",      u"br",       u"img",      u"ruby",  u"rt",    u"rb",
    u"MathUnit", u"MathLink", u"MathElem", u"MathArray",
    u"munit",    u"mlink",    u"melem",    u"marray",
    u"span",     u"pause",    u"read",
};

constexpr std::u16string_view kMathBlock = u"mblock";

int CountChildNodes(const xml::Node& node) {
  int count = 0;
  for (xml::Node child = node.firstChild(); child; child = child.nextSibling()) ++count;
  return count;
}

// Moves every child of from, in order, to the end of to.
void MoveChildrenToEnd(const xml::Node& from, xml::Node to) {
  while (xml::Node child = from.firstChild()) to.appendChild(child);
}

bool IsElementNamed(const xml::Node& node, std::u16string_view name) {
  return node && node.nodeType() == xml::NodeType::Element && node.nodeName() == name;
}

// Runs one of steps 2 to 6: a DOM failure abandons the rest of that step only.
template <typename Step>
void RunGuarded(Step step) {
  try {
    step();
  } catch (const xml::DomError&) {
  }
}

// Step 1: the merge walk over node's children.
void MergeChildren(const xml::Node& node) {
  xml::Node parent = node;
  xml::Node r = node.firstChild();
  while (r) {
    const xml::NodeType type = r.nodeType();
    const std::u16string name = r.nodeName();
    xml::Node s = r.nextSibling();
    while (s && s.nodeType() == xml::NodeType::Text && s.nodeValue().empty()) {
      xml::Node following = s.nextSibling();
      parent.removeChild(s);
      s = following;
    }
    if (type == xml::NodeType::Element && IsNodeElementName(name)) {
      NormalizeSpanMarkup(r);
      r = s;
      continue;
    }
    if (!s || s.nodeType() != type) {
      if (name == kMathBlock) NormalizeSpanMarkup(r);
      r = s;
      continue;
    }
    if (type == xml::NodeType::Text) {
      r.setNodeValue(r.nodeValue() + s.nodeValue());
      parent.removeChild(s);
      continue;
    }
    if (type != xml::NodeType::Element) {
      r = s;
      continue;
    }
    const std::u16string otherName = s.nodeName();
    const bool joinable = (name != kMathBlock || IsSameTypeMathBlockPair(r, s)) &&
                          !(name == u"table" && otherName == u"table") && name != u"read" && name != u"yomi" &&
                          otherName == name &&
                          !(name == u"blink" && r.hasAttribute(std::string_view("type")) &&
                            s.hasAttribute(std::string_view("type")) &&
                            r.getAttribute(std::string_view("type")) != s.getAttribute(std::string_view("type")));
    if (!joinable) {
      r = s;
      continue;
    }
    MoveChildrenToEnd(s, r);
    parent.removeChild(s);
    NormalizeSpanMarkup(r);
  }
}

// Step 2: a yoko box around one lone script becomes the script around the box.
void ScriptsOutOfYokoBoxes(const xml::Node& node) {
  const xml::NodeList boxes = node.selectNodes(std::string_view(".//box[(@style='yoko') or (@style='yokobox')]"));
  for (std::size_t i = 0; i < boxes.length(); ++i) {
    xml::Node box = boxes.item(i);
    if (CountChildNodes(box) != 1) continue;
    xml::Node script = box.firstChild();
    if (!IsElementNamed(script, u"sup") && !IsElementNamed(script, u"sub")) continue;
    xml::Node boxParent = box.parentNode();
    if (!boxParent) throw xml::DomError(xml::DomErrorCode::NotFound, "box without parent");
    boxParent.replaceChild(script, box);
    MoveChildrenToEnd(script, box);
    script.appendChild(box);
  }
}

// Step 3: an element nested inside one of its kind is replaced by its content.
void FlattenNested(const xml::Node& node, std::string_view pattern) {
  const xml::NodeList nested = node.selectNodes(pattern);
  for (std::size_t i = 0; i < nested.length(); ++i) {
    xml::Node element = nested.item(i);
    xml::Node parent = element.parentNode();
    if (!parent || parent.nodeType() != xml::NodeType::Element) continue;
    while (xml::Node child = element.firstChild()) parent.insertBefore(child, element);
    parent.removeChild(element);
  }
}

// Step 4: underlines that are element siblings join.
void JoinAdjacentUnderlines(const xml::Node& node) {
  const xml::NodeList underlines = node.selectNodes(std::string_view(".//u"));
  for (std::size_t i = 0; i < underlines.length(); ++i) {
    xml::Node u = underlines.item(i);
    const std::u16string name = u.nodeName();
    for (xml::Node next = u.nextSibling(); IsElementNamed(next, name); next = u.nextSibling()) {
      MoveChildrenToEnd(next, u);
      next.parentNode().removeChild(next);
    }
  }
}

// Step 5: box > u > mblock, each the only child, becomes mblock > box > u.
void MathBlockOutOfUnderlinedBox(const xml::Node& node) {
  const xml::NodeList boxes = node.selectNodes(std::string_view(".//box[u/mblock]"));
  for (std::size_t i = 0; i < boxes.length(); ++i) {
    xml::Node box = boxes.item(i);
    if (CountChildNodes(box) != 1) continue;
    xml::Node underline = box.firstChild();
    if (CountChildNodes(underline) != 1) continue;
    xml::Node block = underline.firstChild();
    if (!IsElementNamed(underline, u"u") || !IsElementNamed(block, kMathBlock)) continue;
    xml::Node boxParent = box.parentNode();
    if (!boxParent) throw xml::DomError(xml::DomErrorCode::NotFound, "box without parent");
    MoveChildrenToEnd(block, underline);
    underline.removeChild(block);
    boxParent.replaceChild(block, box);
    block.appendChild(box);
  }
}

// Step 6: a box around an mblock of one child becomes an mblock around the box.
void MathBlockOutOfBox(const xml::Node& node) {
  const xml::NodeList boxes = node.selectNodes(std::string_view(".//box[mblock]"));
  for (std::size_t i = 0; i < boxes.length(); ++i) {
    xml::Node box = boxes.item(i);
    if (CountChildNodes(box) != 1) continue;
    xml::Node block = box.firstChild();
    if (!IsElementNamed(block, kMathBlock) || CountChildNodes(block) != 1) continue;
    xml::Node boxParent = box.parentNode();
    if (!boxParent) throw xml::DomError(xml::DomErrorCode::NotFound, "box without parent");
    box.appendChild(block.firstChild());
    box.removeChild(block);
    boxParent.replaceChild(block, box);
    block.appendChild(box);
  }
}

}  // namespace

void NormalizeSpanMarkup(const xml::Node& node) {
  if (!node) return;
  MergeChildren(node);
  RunGuarded([&] { ScriptsOutOfYokoBoxes(node); });
  RunGuarded([&] {
    FlattenNested(node, ".//u//u");
    FlattenNested(node, ".//s//s");
  });
  RunGuarded([&] { JoinAdjacentUnderlines(node); });
  RunGuarded([&] { MathBlockOutOfUnderlinedBox(node); });
  RunGuarded([&] { MathBlockOutOfBox(node); });
}

bool IsNodeElementName(std::u16string_view name) {
  return std::find(kNodeElementNames.begin(), kNodeElementNames.end(), name) != kNodeElementNames.end();
}

bool IsNodeElementName(std::string_view name) {
  return IsNodeElementName(std::u16string_view(text::Utf8ToUtf16(name)));
}

bool IsSameTypeMathBlockPair(const xml::Node& a, const xml::Node& b) {
  if (!IsElementNamed(a, kMathBlock) || !IsElementNamed(b, kMathBlock)) return false;
  return a.getAttribute(std::string_view("type")) == b.getAttribute(std::string_view("type"));
}
