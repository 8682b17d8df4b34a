#include "editctl/markup/ReadingPasses.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "editctl/base/DomHelpers.h"
#include "editctl/markup/OmlMarkup.h"
#include "platform/text/Encoding.h"
#include "speech/ReadingSettings.h"

namespace {

constexpr std::u16string_view kRead = u"read";
constexpr std::u16string_view kNextIndex = u"next_index";
constexpr std::u16string_view kEndOfLine = u"end_of_line";
constexpr std::u16string_view kLastBlock = u"last_block";

std::u16string IntText(long long n) { return text::Utf8ToUtf16(std::to_string(n)); }

// Every item of a selection, taken before any of them changes (document order).
std::vector<xml::Node> Items(xml::Node from, std::string_view pattern) {
  std::vector<xml::Node> items;
  for (xml::Node n : from.selectNodes(pattern)) items.push_back(n);
  return items;
}

bool IsNamed(xml::Node n, std::u16string_view name) { return n && n.isElementNamed(name); }

bool IsFormulaBlock(xml::Node n) {
  return n && n.nodeType() == xml::NodeType::Element && oml::MathElementOf(n.nodeName()) == oml::MathElement::Block;
}

// The node when it is an element, else null.
xml::Node AsElement(xml::Node n) { return n && n.nodeType() == xml::NodeType::Element ? n : xml::Node(); }

void Remove(xml::Node n) {
  if (xml::Node parent = n.parentNode()) parent.removeChild(n);
}

void MoveChildrenToEnd(xml::Node from, xml::Node to) {
  while (xml::Node child = from.firstChild()) to.appendChild(child);
}

// 1. With nNewLineReadMode 1 a unit's closing line break stands after the unit; a unit
// left empty goes.
void MoveLineBreaksOutOfUnits(xml::Node p) {
  if (nNewLineReadMode != 1) return;
  for (xml::Node unit : Items(p, ".//read")) {
    xml::Node last = unit.lastChild();
    if (!IsNamed(last, oml::kBr)) continue;
    InsertNodeAfter(unit, last);
    if (!unit.hasChildNodes()) Remove(unit);
  }
}

// 2. With nLastPauseMode 1 a last unit of pauses only joins the unit before it.
void MergeTrailingPauses(xml::Node p) {
  if (nLastPauseMode != ORVANEVXR_LASTPAUSE_MERGE) return;
  const std::vector<xml::Node> units = Items(p, ".//read");
  if (units.size() < 2) return;
  xml::Node last = units.back();
  xml::Node before = units[units.size() - 2];
  if (!last.hasChildNodes()) return;
  for (xml::Node c = last.firstChild(); c; c = c.nextSibling()) {
    if (!IsNamed(c, oml::kPause)) return;
  }
  MoveChildrenToEnd(last, before);
  Remove(last);
  const std::u16string next = last.getAttribute(kNextIndex);
  if (!next.empty()) before.setAttribute(kNextIndex, next);
  before.setAttribute(kEndOfLine, u"1");
  before.setAttribute(kLastBlock, u"1");
}

// 3. A unit holding a voice span with units of its own gives way to those units, which
// carry the span's voice. What the unit held before and after such a span is read too:
// the content before each span becomes a unit of its own, ending where the span's first
// unit starts; the unit itself keeps what follows the last span, starting where that
// span's last unit ends, and loses the span's attributes that the writer gave it. Left
// empty, it goes in the empty-unit pass, handing its end to the unit before it.
bool IsUnitAttribute(std::u16string_view name) {
  static constexpr std::array<std::u16string_view, 11> kUnit = {
      u"line_index", u"node_index", u"next_index", u"end_of_line", u"last_block", u"highlight_split_before",
      u"table_start", u"table_end", u"table_cell", u"animation", u"multilayer"};
  for (std::u16string_view k : kUnit) {
    if (name == k) return true;
  }
  return false;
}

void ReplaceBySubBlocks(xml::Node p) {
  for (xml::Node unit : Items(p, "./read[0<@sub_read_block]")) {
    const std::u16string line = unit.getAttribute(std::u16string_view(u"line_index"));
    std::u16string start = unit.getAttribute(std::u16string_view(u"node_index"));
    xml::Node pending;  // the unit gathering the content before the next span
    for (xml::Node child = unit.firstChild(); child;) {
      xml::Node next = child.nextSibling();
      const std::vector<xml::Node> subUnits = IsNamed(child, u"span") ? Items(child, "./read") : std::vector<xml::Node>();
      if (subUnits.empty()) {
        if (!pending) {
          pending = p.ownerDocument().createElement(kRead);
          pending.setAttribute(std::u16string_view(u"line_index"), line);
          if (!start.empty()) pending.setAttribute(std::u16string_view(u"node_index"), start);
        }
        pending.appendChild(child);
      } else {
        if (pending) {
          const std::u16string end = subUnits.front().getAttribute(std::u16string_view(u"node_index"));
          if (!end.empty()) pending.setAttribute(kNextIndex, end);
          p.insertBefore(pending, unit);
          pending = xml::Node();
        }
        for (xml::Node sub : subUnits) {
          Remove(sub);
          sub.removeAttribute(kLastBlock);  // the span's last unit, not the paragraph's
          p.insertBefore(sub, unit);
        }
        Remove(child);
        const std::u16string after = subUnits.back().getAttribute(kNextIndex);
        if (!after.empty()) start = after;
      }
      child = next;
    }
    // What follows the last span stays in the unit, which the passes after this one
    // finish as the paragraph's own unit.
    if (pending) MoveChildrenToEnd(pending, unit);
    std::vector<std::u16string> spanAttributes;
    for (xml::Node a : unit.attributes()) {
      if (!IsUnitAttribute(a.nodeName())) spanAttributes.push_back(a.nodeName());
    }
    for (const std::u16string& name : spanAttributes) unit.removeAttribute(name);
    if (!start.empty()) unit.setAttribute(std::u16string_view(u"node_index"), start);
  }
}

// 5. A pause between two like wrappers (two formula blocks of one type, across a run of
// pauses) goes into the first, and the second joins it.
void JoinWrappersAcrossPauses(xml::Node p) {
  static constexpr std::array<std::u16string_view, 7> kJoined = {u"i", u"b", u"s", u"u", u"sup", u"sub", u"mblock"};
  for (xml::Node pause : Items(p, ".//pause")) {
    if (!pause.parentNode()) continue;
    xml::Node a = AsElement(pause.previousSibling());
    xml::Node b = AsElement(pause.nextSibling());
    if (IsNamed(a, u"mblock") && IsNamed(b, oml::kPause)) {
      xml::Node after = b;
      while (IsNamed(after, oml::kPause)) after = after.nextSibling();
      b = AsElement(after);
    }
    if (!a || !b) continue;
    const std::u16string name = a.nodeName();
    if (name != b.nodeName()) continue;
    bool joined = false;
    for (std::u16string_view j : kJoined) joined = joined || name == j;
    if (!joined) continue;
    if (name == u"mblock" && a.getAttribute(oml::kAttrType) != b.getAttribute(oml::kAttrType)) continue;
    for (xml::Node q = pause; q && !(q == b);) {
      xml::Node next = q.nextSibling();
      a.appendChild(q);
      q = next;
    }
    MoveChildrenToEnd(b, a);
    Remove(b);
  }
}

// Whether the whole text below n is one TAB.
bool IsTabOnly(xml::Node n) {
  std::u16string text;
  std::vector<xml::Node> stack{n};
  while (!stack.empty()) {
    xml::Node at = stack.back();
    stack.pop_back();
    const xml::NodeType type = at.nodeType();
    if (type == xml::NodeType::Text || type == xml::NodeType::CData) {
      text += at.nodeValue();
      if (text.size() > 1) return false;
      continue;
    }
    for (xml::Node c = at.lastChild(); c; c = c.previousSibling()) stack.push_back(c);
  }
  return text == u"\t";
}

// 6. A unit that holds only a TAB is written as `tab`.
void TabUnits(xml::Node p) {
  for (xml::Node unit : Items(p, ".//read")) {
    if (!IsTabOnly(unit)) continue;
    xml::Node parent = unit.parentNode();
    if (!parent) continue;
    xml::Node tab = unit.ownerDocument().createElement(std::u16string_view(u"tab"));
    tab.setText(std::u16string_view(u"\t"));
    parent.replaceChild(tab, unit);
  }
}

// 7. A unit whose first-child chain leads into a voice span with units of its own is
// dissolved into its parent.
void DissolveUnitsAroundSubUnits(xml::Node p) {
  for (xml::Node unit : Items(p, ".//read[.//span[@sub_read_block]/read]")) {
    xml::Node parent = unit.parentNode();
    if (!parent) continue;
    bool inSpan = false;
    bool dissolve = false;
    for (xml::Node c = unit.firstChild(); c && !dissolve; c = c.firstChild()) {
      if (IsNamed(c, u"span") && !c.getAttribute(std::u16string_view(u"sub_read_block")).empty()) inSpan = true;
      else if (inSpan && IsNamed(c, kRead)) dissolve = true;
    }
    if (!dissolve) continue;
    while (xml::Node child = unit.firstChild()) parent.insertBefore(child, unit);
    parent.removeChild(unit);
  }
}

// 8. Empty units hand their end to the unit before them and go; an equation-array table
// is lifted out of its unit; an in-line table unit is followed by an empty end unit.
void SettleEmptyAndTableUnits(xml::Node p) {
  const std::vector<xml::Node> units = Items(p, ".//read");
  for (std::size_t k = 0; k < units.size(); ++k) {
    xml::Node unit = units[k];
    xml::Node parent = unit.parentNode();
    if (!parent) continue;
    if (!unit.hasChildNodes()) {
      if (k == 0) continue;
      xml::Node before = unit.previousSibling();
      if (IsNamed(before, kRead)) {
        const std::u16string next = unit.getAttribute(kNextIndex);
        if (!next.empty()) before.setAttribute(kNextIndex, next);
        if (ReadAttributeInt(unit, "end_of_line", 0) != 0) before.setAttribute(kEndOfLine, u"1");
      }
      parent.removeChild(unit);
      continue;
    }
    xml::Node table = unit.firstChild();
    if (!IsNamed(table, oml::kTable)) continue;
    if (ReadAttributeInt(table, "eqnarray", 0) >= 1) {
      parent.insertBefore(table, unit);
      parent.removeChild(unit);
    } else if (ReadAttributeInt(table, "use_marray_data", 0) != 0 && ReadAttributeInt(table, "matharray", 0) == 0) {
      unit.setAttribute(std::u16string_view(u"table_start"), u"1");
      xml::Node end = unit.ownerDocument().createElement(kRead);
      end.setAttribute(std::u16string_view(u"line_index"), unit.getAttribute(std::u16string_view(u"line_index")));
      const std::u16string last = IntText(ReadAttributeInt(unit, "next_index", 0) - 1);
      end.setAttribute(std::u16string_view(u"node_index"), last);
      end.setAttribute(kNextIndex, last);
      end.setAttribute(std::u16string_view(u"table_end"), u"1");
      InsertNodeAfter(unit, end);
    }
  }
}

}  // namespace

void FinishReadingUnitsBeforeNormalising(xml::Node p, xml::Node unit, int nextIndex) {
  MoveLineBreaksOutOfUnits(p);
  MergeTrailingPauses(p);
  ReplaceBySubBlocks(p);
  if (unit) unit.setAttribute(kNextIndex, IntText(nextIndex));
}

void FinishReadingUnitsAfterNormalising(xml::Node p) {
  JoinWrappersAcrossPauses(p);
  TabUnits(p);
  DissolveUnitsAroundSubUnits(p);
  SettleEmptyAndTableUnits(p);
  const xml::NodeList units = p.selectNodes(std::string_view(".//read"));
  if (units.length() > 0) units.item(units.length() - 1).setAttribute(kLastBlock, u"1");
}

void MarkNeighbourBlocksNotRead(xml::Node item, bool acrossPauses) {
  for (auto step : {&xml::Node::previousSibling, &xml::Node::nextSibling}) {
    for (xml::Node s = (item.*step)(); s && s.nodeType() == xml::NodeType::Element; s = (s.*step)()) {
      const bool block = IsFormulaBlock(s);
      if (!block && !(acrossPauses && IsNamed(s, oml::kPause))) break;
      if (block) s.setAttribute(oml::kAttrTextStyle, u"not");
    }
  }
}

bool ConsolidateTextStyle(xml::Node block, int readMode) {
  if (readMode == 0 || !IsFormulaBlock(block)) return false;
  const std::vector<xml::Node> styled = Items(block, ".//*[@text_style]");
  bool notRead = false;
  for (xml::Node part : styled) notRead = notRead || part.getAttribute(oml::kAttrTextStyle) == u"not";
  if (notRead) {
    block.setAttribute(oml::kAttrTextStyle, u"not");
    MarkNeighbourBlocksNotRead(block, true);
  } else {
    block.setAttribute(oml::kAttrTextStyle, u"safe");
  }
  for (xml::Node part : styled) part.removeAttribute(oml::kAttrTextStyle);
  return notRead;
}
