#include "speech/MathSequenceReader.h"

#include <array>
#include <string>
#include <string_view>

#include "platform/xml/Document.h"
#include "platform/xml/NodeList.h"
#include "platform/xml/XslPattern.h"
#include "speech/CharReading.h"
#include "speech/MathArrayReader.h"
#include "speech/MathReadMode.h"
#include "speech/MathReadTable.h"
#include "speech/MathTextRules.h"
#include "speech/MathUnitReader.h"
#include "speech/NodeReader.h"
#include "speech/ReadStrings.h"
#include "speech/SpeechHelpers.h"
#include "speech/SpeechLibrary.h"
#include "speech/StyleWords.h"

namespace {

// BlinkKind values of a box link read after its box.
constexpr int kBlinkUpper = 2;
constexpr int kBlinkLower = 3;

// A box inside a formula's text is spoken between the math-box words; the styled runs
// take the words the text reader gives them.
const StyleWords kMathBoxWords{u"box", &QRDSTR_ReadMathBoxStart, &QRDSTR_ReadMathBoxEnd};


void ReadFramed(const xml::Node& element, std::u16string& output, int chemical, const char16_t* start,
                const char16_t* end) {
  output += start;
  ReadMathInline(element, output, chemical);
  output += end;
}

// A reading annotation as inline content says its reading between angle brackets, which
// mark it as a reading for the speech engine, unless its accent is left to the engine.
void ReadYomiInline(const xml::Node& element, std::u16string& output, int chemical) {
  const std::u16string yomi = element.getAttribute(u"yomi");
  if (yomi.empty()) {
    ReadMathInline(element, output, chemical);
    return;
  }
  const std::u16string normalised = NormaliseYomi(yomi);
  if (GetAttributeInt(element, "accent_control", 1) == 0) {
    output += normalised;
  } else {
    output += u"<" + normalised + u">";
  }
}

void ReadRubyInline(const xml::Node& ruby, std::u16string& output, int chemical) {
  const xml::Node base = ruby.selectSingleNode("rb");
  const std::u16string type = ruby.getAttribute(u"type");
  if (type == u"yomi" || type == u"yomy" || OrvaneVXR_GetRubyReadMode() == 0) {
    // Read for its reading; a ruby without one falls back to its base rather than failing.
    const xml::Node reading = ruby.selectSingleNode("rt");
    if (!reading.isNull()) {
      output += u"<" + reading.text() + u">";
      return;
    }
  }
  if (!base.isNull()) ReadMathInline(base, output, chemical);
}

// Whether a box says only blanks: every element in it is a space, a comma or a half
// space. Text of its own (or a character entity) is content too, so a box holding text is
// never empty; white space between elements, comments and the like are no content.
bool IsEmptyBox(const xml::Node& box) {
  static constexpr std::array<std::u16string_view, 5> kBlank = {u" ", u"\u3000", u"Comma", u"Space", u"HalfSpace"};
  for (xml::Node child = box.firstChild(); !child.isNull(); child = child.nextSibling()) {
    const xml::NodeType type = child.nodeType();
    if (type == xml::NodeType::EntityReference) return false;
    if (type == xml::NodeType::Text || type == xml::NodeType::CData) {
      if (child.nodeValue().find_first_not_of(u" \t\r\n\u3000") != std::u16string::npos) return false;
      continue;
    }
    if (type != xml::NodeType::Element) continue;
    const xml::Node ownText = child.isElementNamed(u"munit") ? child.selectSingleNode("text()") : xml::Node();
    const std::u16string text = ownText.isNull() ? child.text() : ownText.nodeValue();
    bool blank = false;
    for (std::u16string_view b : kBlank) blank = blank || text == b;
    if (!blank) return false;
  }
  return true;
}

// A box link (a script drawn outside the box that belongs to a unit inside it) is attached
// to that unit as a temporary link of the blink's type, so that the unit reads it as its
// own script. The box is a part of the reader's own copy.
void AttachBoxLinks(const xml::Node& box) {
  xml::Document document = box.ownerDocument();
  for (const xml::Node& blink : box.selectNodes("blink[@box_link_id]")) {
    const std::u16string id = blink.getAttribute(u"box_link_id");
    // The id is the document's text: only a quoted literal keeps the selection intact.
    xml::Node target = box.selectSingleNode(".//munit[@box_link_id=" + xml::quoteLiteral(id) + "]");
    if (target.isNull()) continue;
    const xml::NodeList units = blink.selectNodes("./mblock/munit|./munit");
    xml::Node link = document.createElement("mlink");
    for (const xml::Node& attribute : blink.attributes()) link.setAttribute(attribute.nodeName(), attribute.nodeValue());
    link.removeAttribute("no_read");
    link.setAttribute("read_proc_temp", "1");
    for (const xml::Node& unit : units) link.appendChild(unit.cloneNode(true));
    target.appendChild(link);
  }
}

void ReadBox(const xml::Node& box, std::u16string& output, int chemical) {
  AttachBoxLinks(box);
  MarkDerivatives(box);
  if (IsEmptyBox(box)) {
    output += QRDSTR_ReadEmptyMathBox;
  } else {
    ReadFramed(box, output, chemical, QRDSTR_ReadMathBoxStart, QRDSTR_ReadMathBoxEnd);
  }
  for (const xml::Node& blink : box.selectNodes("blink[not(@no_read)]")) {
    if (!blink.hasChildNodes()) continue;
    const int kind = BlinkKind(blink);
    if (kind == kBlinkUpper) {
      ReadFramed(blink, output, chemical, QRDSTR_ReadTextBoxSupStart, QRDSTR_ReadTextBoxSupEnd);
    } else if (kind == kBlinkLower) {
      ReadFramed(blink, output, chemical, QRDSTR_ReadTextBoxSubStart, QRDSTR_ReadTextBoxSubEnd);
    }
  }
  for (const xml::Node& link : box.selectNodes(".//mlink[@read_proc_temp]")) link.parentNode().removeChild(link);
}

// The next sibling that is an element, or null.
xml::Node NextElement(const xml::Node& node) {
  xml::Node next = node.nextSibling();
  while (!next.isNull() && next.nodeType() != xml::NodeType::Element) next = next.nextSibling();
  return next;
}

bool IsClosingBracket(const xml::Node& unit) {
  static constexpr std::array<std::u16string_view, 5> kClosing = {u"rangle", u"rfloor", u"rceil", u"urcorner",
                                                                  u"lrcorner"};
  if (unit.hasAttribute(u"rightpar")) return true;
  if (unit.hasAttribute(u"leftpar")) return false;
  const std::u16string name = unit.getAttribute(u"entity_text");
  if (name == u"vert" || name == u"Vert") return true;  // a bar that opens nothing
  if (name.find(u"right") != std::u16string::npos || name.find(u"Right") != std::u16string::npos) return true;
  for (std::u16string_view closing : kClosing) {
    if (name == closing) return true;
  }
  return false;
}

// Whether an element of a formula multiplies what stands before it: a letter, digit,
// function, big operator, symbol, opening bracket, array or box. Operators, relations,
// arrows, punctuation, closing brackets and spaces do not; neither does a unit without a
// category, of which nothing is known.
bool IsFactor(const xml::Node& element) {
  static constexpr std::array<std::u16string_view, 6> kNoFactor = {
      u"relative operator", u"binary operator", u"arrow", u"point", u"control key", u"structure"};
  if (element.isNull()) return false;
  if (element.isElementNamed(u"marray") || element.isElementNamed(u"MathArray") || element.isElementNamed(u"box")) {
    return true;
  }
  if (!IsMathUnitElement(element)) return false;
  const std::u16string category = element.getAttribute(u"category");
  if (category.empty()) return false;
  for (std::u16string_view no : kNoFactor) {
    if (category == no) return false;
  }
  return category != u"parenthesis" || !IsClosingBracket(element);
}

// Splits the reading among the holder's `element` entries at every Tab unit: the reading
// before a Tab goes to the current entry, the Tab's own reading to none, and a new entry
// (same element_id, next sub_id) takes what follows.
class TabSplitter {
 public:
  TabSplitter(const xml::Node& holder, const std::u16string& output) {
    if (holder.isNull()) return;
    start_ = output.size();
    const xml::Node last = holder.lastChild();
    if (!last.isNull() && last.nodeType() == xml::NodeType::Element) last_ = last;
    holder_ = holder;
  }
  bool Active() const { return !last_.isNull(); }
  void BeforeTab(const xml::Node& tab, const std::u16string& output) {
    xml::Node next = tab.ownerDocument().createElement("element");
    next.setAttribute("element_id", std::to_string(GetAttributeInt(last_, "element_id", 0)));
    next.setAttribute("sub_id", std::to_string(GetAttributeInt(last_, "sub_id", 0) + 1));
    next = holder_.appendChild(next);
    Close(output);
    last_ = next;
  }
  void AfterTab(const std::u16string& output) { start_ = output.size(); }
  void Close(const std::u16string& output) {
    if (Active()) last_.setText(std::u16string_view(output).substr(start_));
  }

 private:
  xml::Node holder_;
  xml::Node last_;
  std::size_t start_ = 0;
};

}  // namespace

void ReadMathSequence(const xml::Node& element, std::u16string& output, int chemical, const xml::Node& holder) {
  if (element.isNull()) return;
  // Box links, temporary links and derivative marks are made on this copy only.
  const xml::Node copy = element.cloneNode(true);
  TabSplitter splitter(holder, output);
  for (xml::Node child = copy.firstChild(); !child.isNull(); child = child.nextSibling()) {
    if (child.nodeType() != xml::NodeType::Element) continue;
    const std::u16string name = child.nodeName();
    if (name == u"tex") {
      ReadFramed(child, output, chemical, QRDSTR_ReadTexStart, QRDSTR_ReadTexEnd);
    } else if (name == u"box") {
      ReadBox(child, output, chemical);
    } else if (name == u"span" || name == u"yomi") {
      if (name == u"span" && (GetAttributeInt(child, "silent", 0) != 0 || child.getAttribute(u"type") == u"html")) {
        continue;
      }
      // In a formula an annotation says its reading as written.
      const std::u16string yomi = child.getAttribute(u"yomi");
      if (!yomi.empty()) {
        output += yomi;
      } else {
        ReadMathInline(child, output, chemical);
      }
    } else if (name == u"pause") {
      output += u' ';
    } else if (name == u"ruby") {
      const xml::Node base = child.selectSingleNode("rb");
      if (!base.isNull()) ReadMathInline(base, output, chemical);
    } else if (IsMathUnitElement(child)) {
      // What follows a unit can decide how it is said: a root followed by a factor must
      // be closed, or the factor is heard inside it. The mark lives on this copy only.
      if (IsFactor(NextElement(child))) child.setAttribute(u"followed_by", u"factor");
      const bool tab = splitter.Active() && IsTabUnit(child);
      if (tab) splitter.BeforeTab(child, output);
      ReadMathUnit(child, output, 1, chemical);
      if (tab) splitter.AfterTab(output);
    } else if (name == u"marray" || name == u"MathArray") {
      ReadMathArray(child, output, 1, chemical, xml::Node());
    }
  }
  splitter.Close(output);
}

void ReadMathInline(const xml::Node& element, std::u16string& output, int chemical) {
  for (xml::Node child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
    const xml::NodeType type = child.nodeType();
    if (type == xml::NodeType::EntityReference) {
      output += LookupCharReading(child.nodeName(), u"", chemical);
      continue;
    }
    if (type == xml::NodeType::Text) {
      output += child.nodeValue();
      continue;
    }
    if (type != xml::NodeType::Element) continue;
    const std::u16string name = child.nodeName();
    const StyleWords* framed = name == kMathBoxWords.tag ? &kMathBoxWords : FindStyleWords(name);
    if (framed != nullptr) {
      ReadFramed(child, output, chemical, *framed->start, *framed->end);
      continue;
    }
    if (name == u"char") {
      const std::u16string text = child.text();
      const CMathReadChar* line = MainReadTable().FindByText(text);
      output += line != nullptr ? line->GetReading(-1) : text;
    } else if (name == u"br") {
      output += QRDSTR_ReadNewLine;
    } else if (IsMathUnitElement(child)) {
      ReadMathUnit(child, output, 1, chemical);
    } else if (name == u"mblock" || name == u"MathBlock") {
      std::u16string reading;
      ReadMathSequence(child, reading, chemical, xml::Node());
      AppendFormulaReading(output, reading);
    } else if (name == u"yomi" || (name == u"span" && child.hasAttribute(u"yomi"))) {
      ReadYomiInline(child, output, chemical);
    } else if (name == u"ruby") {
      ReadRubyInline(child, output, chemical);
    } else if (name == u"pause") {
      output += child.getAttribute(u"type") == u"short" ? u"," : u",,";
    }
  }
}

bool MarkDerivatives(const xml::Node& element) {
  if (element.isNull()) return false;
  const xml::Node parent = element.parentNode();
  const xml::Node scope = parent.isNull() ? element : parent;
  bool marked = false;
  const xml::NodeList links = scope.selectNodes(
      ".//munit[(@category='roman')&&(@italic=1)&&(@uniform_position=1)]/mlink[(@type='rsup')&&(munit/"
      "@category='parenthesis')&&(munit/@type='simple')&&(munit/@category='roman')&&(munit/@italic='1')]");
  for (const xml::Node& link : links) {
    xml::Node unit = link.parentNode();
    if (unit.selectNodes("mlink").length() != 1) continue;
    const xml::NodeList inner = link.selectNodes(".//munit");
    if (inner.length() != 3) continue;
    if (inner.item(0).getAttribute(u"entity_text") == u"leftpar" && inner.item(1).getAttribute(u"category") == u"roman" &&
        inner.item(2).getAttribute(u"entity_text") == u"rightpar") {
      unit.setAttribute("type", "derivation");
      marked = true;
    }
  }
  return marked;
}
