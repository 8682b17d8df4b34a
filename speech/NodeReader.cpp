#include "speech/NodeReader.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/codetable/CodeData.h"
#include "platform/codetable/Glyphbank.h"
#include "platform/text/CharClass.h"
#include "platform/text/Encoding.h"
#include "platform/xml/Document.h"
#include "platform/xml/NodeList.h"
#include "speech/CharReading.h"
#include "speech/MathArrayReader.h"
#include "speech/MathReadMode.h"
#include "speech/MathSequenceReader.h"
#include "speech/MathTextRules.h"
#include "speech/MathUnitReader.h"
#include "speech/ReadStrings.h"
#include "speech/ReadingExports.h"
#include "speech/SpeechContext.h"
#include "speech/SpeechHelpers.h"
#include "speech/SpeechLibrary.h"
#include "speech/StyleWords.h"
#include "speech/TableReader.h"

namespace {

ReadRewriteProc g_readRewrite = nullptr;

constexpr char16_t kBlackCircle = u'\u25CF';
constexpr char16_t kBlackUpTriangle = u'\u25B2';
constexpr char16_t kIdeographicSpace = u'\u3000';
// The in-band space mark: BEL 5 and a space.
constexpr std::u16string_view kSpaceMark = u"\u0007\u0005 ";

bool Named(const xml::Node& node, std::u16string_view name) { return node.isElementNamed(name); }

xml::Node FirstChildElement(const xml::Node& node, std::u16string_view name) {
  for (xml::Node c = node.firstChild(); c; c = c.nextSibling()) {
    if (Named(c, name)) return c;
  }
  return {};
}

bool HasAttribute(const xml::Node& node, std::string_view name) {
  return node.nodeType() == xml::NodeType::Element && node.hasAttribute(name);
}

void ReadChildren(const xml::Node& node, std::u16string& text, int useDefinitions, const xml::Node& extra) {
  for (xml::Node c = node.firstChild(); c; c = c.nextSibling()) ReadNode(c, text, useDefinitions, extra);
}

// A paragraph that asks for a read mode of its own reads its content in that mode, with
// that mode's reading strings; the caller's mode comes back however the reading ends.
// Only the three read modes are taken: any other value leaves the mode alone.
class ScopedParagraphReadMode {
 public:
  explicit ScopedParagraphReadMode(int mode) : saved_(Speech().readMode) {
    if (mode < kReadModeDetailed || mode > kReadModeSmooth || mode == saved_) return;
    Speech().readMode = mode;
    SelectReadStringMode(mode);
    changed_ = true;
  }
  ~ScopedParagraphReadMode() {
    if (!changed_) return;
    Speech().readMode = saved_;
    SelectReadStringMode(saved_);
  }
  ScopedParagraphReadMode(const ScopedParagraphReadMode&) = delete;
  ScopedParagraphReadMode& operator=(const ScopedParagraphReadMode&) = delete;

 private:
  int saved_;
  bool changed_ = false;
};

// Both words of the reading-separation flags cleared while a picture's own markup is
// read, and put back however that reading ends.
class ScopedNoReadSeparation {
 public:
  ScopedNoReadSeparation() : saved_{ReadSeparateFlags[0], ReadSeparateFlags[1]} {
    ReadSeparateFlags[0] = 0;
    ReadSeparateFlags[1] = 0;
  }
  ~ScopedNoReadSeparation() {
    ReadSeparateFlags[0] = saved_[0];
    ReadSeparateFlags[1] = saved_[1];
  }
  ScopedNoReadSeparation(const ScopedNoReadSeparation&) = delete;
  ScopedNoReadSeparation& operator=(const ScopedNoReadSeparation&) = delete;

 private:
  std::array<std::uint32_t, 2> saved_;
};

void EraseAll(std::u16string& text, std::u16string_view word) {
  for (std::size_t at; (at = text.find(word)) != std::u16string::npos;) text.erase(at, word.size());
}

// ---- Text nodes.

void ReadTextNode(const xml::Node& node, std::u16string& text) {
  std::u16string t = node.nodeValue();
  ReadTildeAsRange(t);
  for (char16_t& c : t) {
    if (c == u'\u2010') c = u' ';
  }
  if (g_readRewrite != nullptr) {
    std::u16string rewritten;
    const int textMarks = OrvaneVXR_GetTextMarkReadMode() == 0 ? 1 : 0;
    if (g_readRewrite(t.c_str(), 0, textMarks, &rewritten) != 0 && !rewritten.empty()) t = std::move(rewritten);
  }
  // The particle は alone is spoken as it sounds.
  if (t == u"は") {
    t = u"わ";
  } else if (t == u" は") {
    t = u" わ";
  }
  // Text after a formula or a symbol, whose reading ends with its blank, goes on after
  // that one blank: a second would be heard as an empty word.
  if (!text.empty() && text.back() == u' ' && !t.empty() && t.front() == u' ') t.erase(0, 1);
  text += t;
}

// ---- Characters.

void ReadCharElement(const xml::Node& node, std::u16string& text, int, const xml::Node&) {
  const std::u16string t = node.text();
  if (t == u"yen") {
    text += u'\\';
    return;
  }
  if (t == u"backslash") {
    text += u" backslash ";
    return;
  }
  if (t == u"HighlightSplit") {
    text += u' ';
    return;
  }
  if (t == u"HighlightCombine") return;
  if (node.getAttribute(std::string_view("entity")) == u"1") {
    text += t;
    return;
  }
  if (t == u"Space") {
    text += kSpaceMark;
    return;
  }
  if (t.empty()) return;
  const std::u16string reading = LookupCharReading(t, u"", 0);
  if (t.size() >= 2) {
    const std::string name = text::Utf16ToUtf8(t);
    if (const tagCODEDATA* record = FindEntity(name.c_str(), 0, 0, nullptr, 0)) {
      if (record->IsLatin()) {
        if (record->unicode != 0) text += static_cast<char16_t>(record->unicode);
        return;
      }
      if (record->IsExtraLim() && record->unicode != 0) {
        text += static_cast<char16_t>(record->unicode);
        return;
      }
    }
  }
  if (t == u"singleendquartation") {
    const char16_t before = GetPreviousCharCode(node);
    if ((before >= u'A' && before <= u'Z') || (before >= u'a' && before <= u'z')) {
      text += u'\'';
      return;
    }
  }
  if (reading.empty()) {
    text += u' ' + t + u' ';
  } else if (reading == u".") {
    text += u'.';
  } else {
    text += u' ' + reading + u' ';
  }
}

// ---- Paragraphs.

// Appends the word that ends a line after one blank: a reading that already ends with
// its blank gets no second one, which would be heard as an empty word.
void AppendLineEndWord(std::u16string& text, std::u16string_view word) {
  if (text.empty() || text.back() != u' ') text += u' ';
  text += word;
}

// Whether the paragraph's last element is a read unit that speaks the end of its line.
bool EndsWithSpokenLineEnd(const xml::Node& p) {
  for (xml::Node c = p.lastChild(); c; c = c.previousSibling()) {
    if (c.nodeType() != xml::NodeType::Element) continue;
    return Named(c, u"read") && GetAttributeInt(c, "end_of_line", 0) != 0 &&
           c.getAttribute(std::string_view("skip")) != u"true";
  }
  return false;
}

void ReadParagraph(const xml::Node& p, std::u16string& text, int useDefinitions, const xml::Node& extra) {
  const bool page = GetAttributeInt(p, "page", 0) != 0;
  const std::u16string lineEnd = GetAttributeText(p, "lineend", u"");
  const bool noReturn = GetAttributeInt(p, "no_return_read", 0) != 0;
  const int paragraphMode = GetAttributeInt(p, "read_mode", -1);
  const bool emptyLine = GetAttributeInt(p, "empty_line", 0) != 0;
  const std::u16string before = GetAttributeText(p, "read_option_before", u"");
  if (!before.empty()) text = before;

  {
    const ScopedParagraphReadMode mode(paragraphMode);
    RemoveSpaceEntities(p);
    ReadChildren(p, text, useDefinitions, extra);

    // A line of reading markup ends in a unit that speaks the line's end itself; the
    // paragraph must not say it a second time.
    const bool returns = OrvaneVXR_GetReturnReadMode() != 0 && !EndsWithSpokenLineEnd(p);
    if (!lineEnd.empty()) {
      while (xml::Node first = p.firstChild()) {
        if (first.nodeType() != xml::NodeType::Text || !first.text().empty()) break;
        xml::Node(p).removeChild(first);
      }
      if (lineEnd == u"innerright") return;
      const xml::Node first = p.firstChild();
      if (!first || Named(first, u"br")) {
        if (!noReturn) AppendLineEndWord(text, QRDSTR_ReadNullLine);
      } else if (returns && !noReturn) {
        AppendLineEndWord(text, QRDSTR_ReadReturn);
      }
    } else if (emptyLine || !p.hasChildNodes()) {
      if (!noReturn) AppendLineEndWord(text, page ? QRDSTR_ReadNewPage : QRDSTR_ReadNullLine);
    } else if (returns && !noReturn) {
      AppendLineEndWord(text, page ? QRDSTR_ReadNewPage : QRDSTR_ReadReturn);
    }
  }
}

// ---- Ruby, spans, read units.

// A ruby says how its base is read (今日 with the ruby こんにち is "konnichi", which a
// synthesiser given the base would say "kyou"), so its text is spoken in place of the
// base, whatever kind of ruby it is; the base is read only when the ruby text is empty.
void ReadRuby(const xml::Node& ruby, std::u16string& text, int useDefinitions, const xml::Node& extra) {
  const xml::Node rt = FirstChildElement(ruby, u"rt");
  const xml::Node rb = FirstChildElement(ruby, u"rb");
  const std::u16string reading = rt ? rt.text() : std::u16string();
  if (!reading.empty()) {
    text += reading;
  } else if (rb) {
    ReadChildren(rb, text, useDefinitions, extra);
  }
}

void ReadSpan(const xml::Node& span, std::u16string& text, int useDefinitions, const xml::Node& extra) {
  if (span.hasAttribute(std::string_view("yomi"))) {
    const std::u16string yomi = span.getAttribute(std::string_view("yomi"));
    if (!yomi.empty() && yomi != u"!NoRead") text += yomi;
    return;
  }
  if (span.hasAttribute(std::string_view("silent"))) return;
  if (span.getAttribute(std::string_view("type")) == u"html") return;
  ReadChildren(span, text, useDefinitions, extra);
}

void ReadReadUnit(const xml::Node& unit, std::u16string& text, int useDefinitions, const xml::Node& extra) {
  if (unit.getAttribute(std::string_view("skip")) == u"true") return;
  std::u16string reading;
  if (unit.hasAttribute(std::string_view("yomi"))) {
    reading = NormaliseYomi(unit.getAttribute(std::string_view("yomi")));
  } else if (GetAttributeInt(unit, "table_start", 0) != 0) {
    // The unit speaks the table's start and its cells (which marks their units); the
    // unit after the table speaks its end.
    if (const xml::Node table = FirstChildElement(unit, u"table")) {
      ReadTableCells(table, reading, useDefinitions, true, false);
      ReadTableCells(table, reading, useDefinitions, false, true);
    }
  } else if (GetAttributeInt(unit, "table_end", 0) != 0) {
    reading = QRDSTR_ReadTableEnd;
  } else {
    ReadChildren(unit, reading, useDefinitions, extra);
    if (reading == u" " && GetAttributeInt(unit, "table_cell", 0) != 0 && GetAttributeInt(unit, "empty", 0) != 0) {
      reading = unit.getAttribute(std::string_view("read_text"));
    }
  }
  // A table's line ends after its end, which the unit after it says.
  if (GetAttributeInt(unit, "end_of_line", 0) != 0 && OrvaneVXR_GetReturnReadMode() != 0 &&
      GetAttributeInt(unit, "table_start", 0) == 0) {
    const bool parentPage = GetAttributeInt(unit.parentNode(), "page", 0) != 0;
    const bool emptyLine = GetAttributeInt(unit, "empty_line", 0) != 0;
    AppendLineEndWord(reading, parentPage ? QRDSTR_ReadNewPage : emptyLine ? QRDSTR_ReadNullLine : QRDSTR_ReadReturn);
  }
  xml::Node(unit).setAttribute(std::u16string_view(u"read_text"), reading);
  text += reading;
}

// ---- Styles, boxes, formulas, pictures.

void ReadBox(const xml::Node& box, std::u16string& text, int useDefinitions, const xml::Node& extra) {
  std::u16string content = box.text();
  EraseAll(content, u" ");
  EraseAll(content, std::u16string_view(&kIdeographicSpace, 1));
  for (std::u16string_view word : {u"Space", u"comma", u"period"}) EraseAll(content, word);
  if (content.empty() && !box.selectSingleNode(std::string_view(".//pause"))) {
    text += QRDSTR_ReadEmptyTextBox;
  } else {
    text += QRDSTR_ReadTextBoxStart;
    ReadChildren(box, text, useDefinitions, extra);
    text += QRDSTR_ReadTextBoxEnd;
  }
  for (xml::Node link = box.firstChild(); link; link = link.nextSibling()) {
    if (!Named(link, u"blink") || !link.hasChildNodes()) continue;
    const int kind = BlinkKind(link);
    if (kind != 2 && kind != 3) continue;
    text += kind == 2 ? QRDSTR_ReadTextBoxSupStart : QRDSTR_ReadTextBoxSubStart;
    ReadMathInline(link, text, 0);
    text += kind == 2 ? QRDSTR_ReadTextBoxSupEnd : QRDSTR_ReadTextBoxSubEnd;
  }
}

void ReadMathBlock(const xml::Node& block, std::u16string& text, int, const xml::Node&) {
  std::u16string reading;
  ReadMathSequence(block, reading, block.getAttribute(std::string_view("type")) == u"chemical" ? 1 : 0, xml::Node());
  AppendFormulaReading(text, reading);
}

// The reading of a picture's own markup (an OML paragraph), or nothing when the markup
// does not parse or reads as nothing.
std::u16string ReadPictureMarkup(std::u16string markup) {
  if (markup == u"<p/>") markup = std::u16string(u"<p>") + kBlackCircle + u"</p>";
  xml::Document doc;
  doc.setPreserveWhiteSpace(true);
  if (!doc.loadXML(markup)) return {};
  const ScopedNoReadSeparation noSeparation;
  for (const xml::Node& split : doc.selectNodes(std::string_view("//char[text()='HighlightSplit']"))) {
    split.parentNode().removeChild(split);
  }
  xml::Node result;
  if (!OrvaneVXR_GetReadString(doc.documentElement(), &result, 0) || !result) return {};
  std::u16string reading = result.text();
  if (reading.size() >= 2 && reading.back() == kBlackUpTriangle) reading.pop_back();
  return reading;
}

void ReadPicture(const xml::Node& picture, std::u16string& text, int, const xml::Node&) {
  std::u16string pictureWord = QRDSTR_ReadOptImage;
  std::u16string labelWord = QRDSTR_ReadOptImageAlt;
  if (Named(picture, u"layer") || picture.getAttribute(std::string_view("type")) == u"layer") {
    pictureWord.clear();
    labelWord.clear();
  }
  std::u16string reading = picture.getAttribute(std::string_view("read_text"));
  // Without a reading of its own a picture is heard by its alternative text, else by its
  // title: a described picture is never only "there is an image".
  for (const char* described : {"alt", "title"}) {
    if (!reading.empty()) break;
    reading = picture.getAttribute(std::string_view(described));
    if (!reading.empty()) reading += u' ';  // kept apart from the text after the picture
  }
  const std::u16string markup = picture.getAttribute(std::string_view("read_oml"));
  if (!markup.empty()) {
    pictureWord.clear();
    labelWord.clear();
    std::u16string fromMarkup = ReadPictureMarkup(markup);
    if (!fromMarkup.empty()) reading = std::move(fromMarkup);
  }
  const std::u16string_view lineEnd = QRDSTR_ReadReturn;
  if (OrvaneVXR_GetReturnReadMode() != 0 && reading.size() >= 3 && !lineEnd.empty() &&
      std::u16string_view(reading).ends_with(lineEnd)) {
    reading.resize(reading.size() - lineEnd.size());
  }
  text += reading.empty() ? pictureWord : labelWord + reading;
}

// ---- Elements.

using ElementReader = void (*)(const xml::Node&, std::u16string&, int, const xml::Node&);

struct ElementRule {
  std::u16string_view tag;
  ElementReader read;
};

// A unit or an array standing directly in the text.
void ReadUnitElement(const xml::Node& unit, std::u16string& text, int useDefinitions, const xml::Node&) {
  std::u16string reading;
  ReadMathUnit(unit, reading, useDefinitions, 0);
  text += reading;
}

void ReadArrayElement(const xml::Node& array, std::u16string& text, int useDefinitions, const xml::Node& extra) {
  std::u16string reading;
  ReadMathArray(array, reading, useDefinitions, 0, extra);
  text += reading;
}

void ReadBody(const xml::Node& body, std::u16string& text, int useDefinitions, const xml::Node& extra) {
  for (xml::Node c = body.firstChild(); c; c = c.nextSibling()) {
    if (Named(c, u"p")) ReadNode(c, text, useDefinitions, extra);
  }
}

const std::array<ElementRule, 20> kElementRules = {{
    {u"table", [](const xml::Node& n, std::u16string& t, int d, const xml::Node&) {
       ReadTableCells(n, t, d, false, false);
     }},
    {u"cell", [](const xml::Node& n, std::u16string& t, int d, const xml::Node&) {
       ReadTableCell(n, t, d, nullptr, true, false, false, false, false);
     }},
    {u"body", ReadBody},
    {u"p", ReadParagraph},
    {u"br", [](const xml::Node&, std::u16string& t, int, const xml::Node&) {
       if (OrvaneVXR_GetReturnReadMode() != 0) t += QRDSTR_ReadNewLine;
     }},
    {u"pause", [](const xml::Node&, std::u16string&, int, const xml::Node&) {}},
    {u"char", ReadCharElement},
    {u"ruby", ReadRuby},
    {u"a", ReadChildren},
    {u"span", ReadSpan},
    {u"read", ReadReadUnit},
    {u"box", ReadBox},
    {u"MathBlock", ReadMathBlock},
    {u"mblock", ReadMathBlock},
    {u"img", ReadPicture},
    {u"layer", ReadPicture},
    {u"MathUnit", ReadUnitElement},
    {u"munit", ReadUnitElement},
    {u"MathArray", ReadArrayElement},
    {u"marray", ReadArrayElement},
}};

// Every tag has one rule (the names are distinct), so the styled runs can be looked up
// apart from the other elements. Any other element reads as nothing.
void ReadElement(const xml::Node& element, std::u16string& text, int useDefinitions, const xml::Node& extra) {
  const std::u16string tag = element.nodeName();
  if (const StyleWords* style = FindStyleWords(tag)) {
    text += *style->start;
    ReadChildren(element, text, useDefinitions, extra);
    text += *style->end;
    return;
  }
  for (const ElementRule& rule : kElementRules) {
    if (tag == rule.tag) {
      rule.read(element, text, useDefinitions, extra);
      return;
    }
  }
}

}  // namespace

bool ReadNode(const xml::Node& node, std::u16string& text, int useDefinitions, const xml::Node& extra) {
  switch (node.nodeType()) {
    case xml::NodeType::Element:
      ReadElement(node, text, useDefinitions, extra);
      break;
    case xml::NodeType::Text:
      ReadTextNode(node, text);
      break;
    default:
      break;
  }
  return true;
}

void RemoveSpaceEntities(const xml::Node& node) {
  if (!Named(node, u"p")) return;
  for (xml::Node c = node.firstChild(); c;) {
    const xml::Node next = c.nextSibling();
    if (c.nodeType() == xml::NodeType::EntityReference && c.nodeName() == u"Space") xml::Node(node).removeChild(c);
    c = next;
  }
}

char16_t GetPreviousCharCode(const xml::Node& node) {
  xml::Node before = node.previousSibling();
  while (before && Named(before, u"bookmark")) before = before.previousSibling();
  if (!before) return 0;
  const std::u16string t = before.text();
  return t.empty() ? char16_t{0} : t.back();
}

int BlinkKind(const xml::Node& node) {
  if (!Named(node, u"blink") || !HasAttribute(node, "type")) return -1;
  const std::u16string type = node.getAttribute(std::string_view("type"));
  if (text::EqualsIgnoreCase(type, u"sup") || text::EqualsIgnoreCase(type, u"rsup")) return 2;
  if (text::EqualsIgnoreCase(type, u"sub") || text::EqualsIgnoreCase(type, u"rsub")) return 3;
  if (text::EqualsIgnoreCase(type, u"lsup")) return 0;
  if (text::EqualsIgnoreCase(type, u"lsub")) return 1;
  return -1;
}

bool ReadTildeAsRange(std::u16string& text) {
  if (text.find(u'\uFF5E') == std::u16string::npos) return false;
  std::u16string out;
  out.reserve(text.size() + 8);
  for (char16_t c : text) {
    if (c == u'\uFF5E') {
      out += u"から";
    } else {
      out += c;
    }
  }
  text.swap(out);
  return true;
}

void SetReadRewriteProc(ReadRewriteProc proc) { g_readRewrite = proc; }
ReadRewriteProc GetReadRewriteProc() { return g_readRewrite; }
