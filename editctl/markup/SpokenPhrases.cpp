#include "editctl/markup/SpokenPhrases.h"

#include <array>
#include <optional>

#include "editctl/markup/LineBodyIO.h"
#include "editctl/markup/NodeWriter.h"
#include "editctl/model/CharNode.h"
#include "editctl/model/CharNodes.h"
#include "editctl/model/LineBlock.h"
#include "platform/codetable/Glyphbank.h"
#include "platform/text/CharClass.h"
#include "platform/text/Encoding.h"
#include "platform/xml/Document.h"
#include "speech/MathArrayReader.h"
#include "speech/ReadStrings.h"
#include "speech/ReadingExports.h"
#include "speech/SpeechOutput.h"

namespace {

// A reading string named by the address of its exported pointer, so that the text is
// taken when the phrase is built (the pointer moves with the read mode and the file).
using ReadString = const char16_t* const*;

std::u16string Text(ReadString string) { return *string != nullptr ? std::u16string(*string) : std::u16string(); }

constexpr std::u16string_view kBigStyle = u"big";
constexpr int kSymbolReadingSize = 64;

// The parts whose phrase is the owner's symbol reading (with the joiner, when there is
// one) followed by a reading string. The other parts are handled where they differ.
struct PartPhrase {
  int linkKind;
  ReadString inside;  // null: no inside phrase of this form
  ReadString end;     // null: no end phrase of this form
};
const std::array<PartPhrase, 9> kSymbolPartPhrases = {{
    {LK_LSUB, &QRDSTR_InLeftSub, &QRDSTR_EndLeftSub},
    {LK_LLSUB, &QRDSTR_InLeftSub2, &QRDSTR_EndLeftSub},
    {LK_LLSUP, &QRDSTR_InLeftSuper2, nullptr},
    {LK_UPPER, &QRDSTR_InUpper, &QRDSTR_EndUpper},
    {LK_RSUB, &QRDSTR_InRightSub, &QRDSTR_EndRightSub},
    {LK_RRSUB, &QRDSTR_InRightSub2, &QRDSTR_EndRightSub},
    {LK_RSUP, &QRDSTR_InRightSuper, &QRDSTR_EndRightSuper},
    {LK_RRSUP, &QRDSTR_InRightSuper2, &QRDSTR_EndRightSuper},
    {LK_UNDER, &QRDSTR_InUnder, &QRDSTR_EndUnder},
}};

// The parts whose phrase is a reading string alone, without the symbol.
const std::array<PartPhrase, 3> kPlainPartPhrases = {{
    {LK_LIMIT_UPPER, &QRDSTR_InNumerator, &QRDSTR_EndNumerator},
    {LK_LIMIT_UNDER, &QRDSTR_InDenominator, &QRDSTR_EndDenominator},
    {LK_UNDER2, &QRDSTR_InInsideRadical, &QRDSTR_EndInsideRadical},
}};

template <std::size_t N>
const PartPhrase* FindPart(const std::array<PartPhrase, N>& table, int linkKind) {
  for (const PartPhrase& part : table) {
    if (part.linkKind == linkKind) return &part;
  }
  return nullptr;
}

// The reading of the owner's symbol from the character table: the entity of its display
// code with the code's style name (none for "big"). Null when the owner has no display
// code; an empty text when it has one but the table gives no reading.
// The character table's reading of an entity with the code's style name (none for "big");
// empty when the table has none.
std::u16string TableReading(const std::u16string& entity, const std::u16string& style) {
  const bool withStyle = !style.empty() && !text::EqualsIgnoreCase(style, kBigStyle);
  std::array<char16_t, kSymbolReadingSize> buffer{};
  if (OrvaneVXR_CodeToReadStringW(entity.c_str(), withStyle ? style.c_str() : nullptr, buffer.data(),
                                  kSymbolReadingSize, 0) == 0) {
    return {};
  }
  return std::u16string(buffer.data());
}

std::optional<std::u16string> SymbolReading(const CCharNode& owner) {
  const tagCODEDATA* display = owner.GetCodeDataForDisplay(true);
  if (display == nullptr) return std::nullopt;
  return TableReading(text::Utf8ToUtf16(display->entityName != nullptr ? display->entityName : ""),
                      text::Utf8ToUtf16(display->styleName != nullptr ? display->styleName : ""));
}

// The owner as the inside phrase names it: its symbol reading, else the operator reading
// of its display code. An owner without a display code (a text character, a picture) is
// named by its own text: its Unicode value is no code number, and reading it as one
// would name an unrelated code.
std::u16string OwnerName(const CCharNode& owner) {
  if (std::optional<std::u16string> reading = SymbolReading(owner); reading.has_value()) {
    if (!reading->empty()) return *reading;
    return OrvaneVXR_CodeToString(owner.GetCodeDataForDisplay(true)->code);
  }
  int length = 0;
  const char16_t* own = owner.GetUnicodeText(&length);
  return own != nullptr ? std::u16string(own, static_cast<std::size_t>(length)) : std::u16string();
}

// An array node that the line reading reads as brackets typed around its one row (the
// speech library's rule, asked of the node's reading markup, written into doc): its
// markup; null for any other node.
xml::Node BracketedRowMarkup(const CCharNode& node, xml::Document doc) {
  if (node.links.FindLink(LK_ARRAY) == nullptr) return {};
  WriterOptions options;
  options.readMode = 1;
  xml::Node written;
  if (GetNodeXml(node, written, doc, false, options) != 0 || written.isNull() || !IsBracketedRow(written)) return {};
  return written;
}

// The node that closes the row of a bracketed-row array (its closing bracket); null for
// any other node. The scripts of such an array are the closing bracket's, where they are
// drawn and where the line reading says them.
const CCharNode* ClosingBracketOf(const CCharNode& owner) {
  const CCharNodes* row = owner.links.FindLink(LK_ARRAY);
  if (row == nullptr || row->GetCount() == 0) return nullptr;
  return BracketedRowMarkup(owner, xml::Document::null()).isNull() ? nullptr : row->GetLast();
}

// A caret at the end of a bracketed row (its closing bracket, or the row's end just
// before it) reads as the line reading reads that bracket; true when node stands there,
// with the bracket's unit in *bracket.
bool ClosingBracketAt(const CCharNode& node, xml::Document doc, xml::Node* bracket) {
  if (node.GetLinkKind() != LK_ARRAY || node.parent == nullptr) return false;
  const CCharNode* owner = node.GetParentNode();
  const int count = node.parent->GetCount();
  const bool atEnd = node.index == count - 1 || (node.index == count - 2 && node.GetCharCode() == U'\n');
  if (owner == nullptr || !atEnd) return false;
  const xml::Node array = BracketedRowMarkup(*owner, doc);
  if (array.isNull()) return false;
  *bracket = BracketedRowBracket(array, true);
  return !bracket->isNull();
}

bool IsFramed(const CCharNode& owner) { return owner.HasCodeFlag4000() || owner.HasCodeFlag8000(); }
bool IsRootSymbol(const CCharNode& owner) { return owner.HasCodeFlag0020(); }

// The phrase of a box content, ruby base or reading span as a whole: "in box", "in
// ruby", "in reading", each as it stands (entering) or with "end" after it (leaving).
std::optional<std::u16string> BoxPartPhrase(const CCharNode& owner, bool ending) {
  std::u16string phrase;
  if (IsFramed(owner)) {
    phrase = Text(&QRDSTR_InBox);
  } else if (owner.HasYomi()) {
    phrase = Text(&QRDSTR_InYomi);
  } else if (owner.IsRubyBox()) {
    phrase = Text(&QRDSTR_InRuby);
  } else {
    return std::nullopt;
  }
  if (ending) phrase += Text(&QRDSTR_ReadEnd);
  return phrase;
}

xml::Document NewReadingDocument() {
  xml::Document doc;
  doc.setPreserveWhiteSpace(true);
  return doc;
}

void Speak(const std::u16string& text) {
  if (!text.empty()) OrvaneVXR_ReadTextW(text.c_str(), 0, 1);
}

// The node of the line that holds node: node itself at the top level, else the top-level
// node it lies in.
const CCharNode* TopLevelNode(const CCharNode* node) {
  while (node != nullptr && node->GetParentNode() != nullptr) node = node->GetParentNode();
  return node;
}

bool EndsWord(const CCharNode& node) {
  return node.HasCodeFlag0001() || node.HasCodeFlag0008() || node.HasCodeFlag0010();
}

// A word as it is spoken: letters and digits run together; every other part (a sign, the
// reading of a code or a formula) stands between blanks, so that no two readings run into
// one ("x plus", never "xplus").
class SpokenWord {
 public:
  void AddLetter(char32_t c) {
    if (blankDue_) text_ += u' ';
    blankDue_ = false;
    text::AppendCodePoint(text_, c);
  }
  void AddPart(std::u16string_view part) {
    if (part.empty()) return;
    if (!text_.empty()) text_ += u' ';
    text_ += part;
    blankDue_ = true;
  }
  const std::u16string& Text() const { return text_; }

 private:
  std::u16string text_;
  bool blankDue_ = false;
};

// The word that begins at node, as spoken: letters and digits as they are, a formula
// code by its reading, other signs by their code reading or as themselves. The walk stops
// after the first node of another kind, and before a space, a line end or break, a comma
// or an unprintable character.
std::u16string WordFrom(const CCharNode& first) {
  const int wordKind = first.GetEffectiveKind();
  SpokenWord word;
  for (const CCharNode* node = &first; node != nullptr; node = node->GetNext(false, false)) {
    const char32_t c = node->GetCharCode();
    if (text::IsAlpha(c) || text::IsDigit(c)) {
      word.AddLetter(c);
    } else if (!node->HasCodeFlag0001() && !node->HasCodeFlag0008() && node->GetEffectiveKind() == NK_MATH) {
      xml::Node written;
      if (GetNodeXml(*node, written, xml::Document::null(), true, DocumentReadingOptions()) == 0) {
        xml::Node reading;
        if (OrvaneVXR_GetReadString(written, &reading, 0)) word.AddPart(reading.text());
      }
    } else if (!EndsWord(*node) && node->CodeData() != nullptr && c != U',') {
      word.AddPart(OrvaneVXR_CodeToString(node->CodeData()->code));
    } else if (EndsWord(*node) || !text::IsPrint(c) || c == U',') {
      break;
    } else {
      std::u16string sign;
      text::AppendCodePoint(sign, c);
      word.AddPart(sign);
    }
    if (node->GetEffectiveKind() != wordKind) break;
  }
  return word.Text();
}

bool BeginsWord(const CCharNode& node) {
  const CCharNode* previous = node.GetPrev(false, false);
  return previous == nullptr || previous->GetEffectiveKind() != node.GetEffectiveKind() ||
         previous->HasCodeFlag0001() || previous->HasCodeFlag0010();
}

// A written character element given, for the reading only, the reading-text library's
// reading: of the character itself for ASCII and the yen sign, else of its name spelt
// apart ("HalfSpace" read as "Half Space").
std::u16string ReadingTextOfEntity(const std::u16string& name) {
  const tagCODEDATA* record = FindEntity(text::Utf16ToUtf8(name).c_str(), 0, 0, nullptr, 0);
  if (record == nullptr) return {};
  const unsigned u = record->unicode;
  if ((u >= 0x20 && u < 0xA0) || u == 0xA5) {
    char32_t c = u;
    if (u == 0x91 || u == 0x92) c = U'\'';
    if (u == 0x93 || u == 0x94) c = U'"';
    if (u == 0xA5) c = U'\\';
    std::string narrow;
    text::AppendCodePoint(narrow, c);
    return text::Utf8ToUtf16(SpokenReadingTextOf(narrow));
  }
  if (u == 0 || record->name == nullptr || *record->name == '\0') return {};
  std::u16string spelt;
  for (char16_t ch : text::Utf8ToUtf16(record->name)) {
    if (!spelt.empty() && ch >= u'A' && ch <= u'Z') spelt += u' ';
    spelt += ch;
  }
  return spelt;
}

// With the reading-text library on, the written node as it reads: a character element
// or a text by that library's reading.
xml::Node WithReadingText(xml::Node written) {
  if (!SpokenReadingTextEnabled()) {
    // Without that library a character written by its name ("leftpar", "parcent") is heard
    // by the character table's words for it; the name is no word of either language.
    if (written.isElementNamed(u"char") && written.getAttribute(std::string_view("entity")) == u"1") {
      const std::u16string reading = TableReading(written.text(), written.getAttribute(std::string_view("style")));
      if (!reading.empty()) return written.ownerDocument().createTextNode(reading);
    }
    return written;
  }
  if (written.isElementNamed(u"char")) {
    const std::u16string reading = ReadingTextOfEntity(written.text());
    if (!reading.empty()) return written.ownerDocument().createTextNode(reading);
  } else if (written.nodeType() == xml::NodeType::Text) {
    const std::string reading = SpokenReadingTextOf(text::Utf16ToUtf8(written.nodeValue()));
    if (!reading.empty()) written.setNodeValue(reading);
  }
  return written;
}

}  // namespace

WriterOptions DocumentReadingOptions() {
  WriterOptions options;
  options.keepOcrData = true;
  options.embedPictures = true;
  return options;
}

WriterOptions ParagraphReadingOptions() {
  WriterOptions options = DocumentReadingOptions();
  options.readMode = 1;
  return options;
}

bool SpokenReadingTextEnabled() { return false; }
std::string SpokenReadingTextOf(std::string_view) { return {}; }

std::u16string BuildInsidePhrase(const CCharNode* node) {
  if (node == nullptr || node->GetDisplayLevel() == 0) return {};
  const CCharNode* owner = node->GetParentNode();
  std::u16string symbol;
  if (owner != nullptr) {
    const CCharNode* closing = ClosingBracketOf(*owner);
    symbol = OwnerName(closing != nullptr ? *closing : *owner);
    if (!symbol.empty()) symbol += Text(&QRDSTR_SymbolPartJoiner);
  }
  const int kind = node->GetLinkKind();
  if (const PartPhrase* part = FindPart(kPlainPartPhrases, kind)) return Text(part->inside);
  switch (kind) {
    case LK_LSUP:
      if (owner != nullptr && IsRootSymbol(*owner)) return Text(&QRDSTR_InSqrtIndex);
      return symbol + Text(&QRDSTR_InLeftSuper);
    case LK_UNDER:
      if (owner != nullptr) {
        if (std::optional<std::u16string> box = BoxPartPhrase(*owner, false)) return *box;
      }
      break;
    case LK_SPAN:
      return owner != nullptr && owner->HasYomi() ? Text(&QRDSTR_InYomi) : std::u16string();
    default: break;
  }
  if (const PartPhrase* part = FindPart(kSymbolPartPhrases, kind)) return symbol + Text(part->inside);
  return {};
}

std::u16string BuildEndPhrase(const CCharNode* node) {
  if (node == nullptr || !node->IsNull()) return {};
  const CCharNode* previous = node->GetPrev(false, false);
  const CCharNode* owner = node->GetParentNode();
  if (previous == nullptr || owner == nullptr) return {};
  const int kind = node->GetLinkKind();
  // The end of a box, a ruby base or a reading span is said whatever the part holds: a
  // base of text closes as audibly as a formula.
  if (kind == LK_UNDER || kind == LK_SPAN) {
    if (std::optional<std::u16string> box = BoxPartPhrase(*owner, true)) return *box;
  }
  // The other parts of a structure are named after the formula character before the
  // placeholder.
  if (previous->GetCodeDataForDisplay(true) != nullptr && owner->GetCodeDataForDisplay(true) != nullptr) {
    // The symbol's reading and the part's words are two words ("x end superscript").
    const CCharNode* closing = ClosingBracketOf(*owner);
    std::u16string symbol = SymbolReading(closing != nullptr ? *closing : *owner).value_or(std::u16string());
    if (!symbol.empty()) symbol += u' ';
    if (const PartPhrase* part = FindPart(kPlainPartPhrases, kind)) return Text(part->end);
    if (kind == LK_LSUP || kind == LK_LLSUP) {
      return IsRootSymbol(*owner) ? Text(&QRDSTR_EndRootIndex) : symbol + Text(&QRDSTR_EndLeftSuperOf);
    }
    if (const PartPhrase* part = FindPart(kSymbolPartPhrases, kind); part != nullptr && part->end != nullptr) {
      return symbol + Text(part->end);
    }
  }
  // A placeholder closing a box or ruby of any other form.
  if (owner->IsRubyBox()) return Text(&QRDSTR_InRuby) + Text(&QRDSTR_ReadEnd);
  if (owner->GetBoxStyle() != 0) return Text(&QRDSTR_InBox) + Text(&QRDSTR_ReadEnd);
  return {};
}

void ReadLineFromNode(const CCharNode* node, bool leadingEmptyText) {
  const CCharNode* from = TopLevelNode(node);
  if (from == nullptr || from->GetLineBlock() == nullptr) return;
  const auto& line = static_cast<const CLineBlock&>(*from->GetLineBlock());
  xml::Document doc = NewReadingDocument();

  // The stretch ends at a column separator or at an inner line mark.
  int end = -1;
  const char* lineEnd = nullptr;
  for (const CCharNode* next = from->GetNext(false, false); next != nullptr; next = next->GetNext(false, false)) {
    if (next->HasCodeFlag0010()) {
      lineEnd = "newline";
    } else if ((next->flags & NF_ROWSTART) != 0) {
      lineEnd = "innerright";
    } else {
      continue;
    }
    end = next->index;
    break;
  }

  xml::Node p;
  if (WriteParagraphAttributes(line, p, doc, from->index, end, ParagraphReadingOptions()) != 0 || p.isNull()) return;
  if (lineEnd != nullptr) p.setAttribute(std::string_view("lineend"), std::string_view(lineEnd));
  if (leadingEmptyText) p.insertBefore(doc.createTextNode(u""), p.firstChild());
  OrvaneVXR_ReadA(p, 0, nullptr, 1);
}

void ReadNodeAtCaret(const CCharNode* caret, const CLineBlock&, bool byWord, bool withEndPhrase,
                     bool withFontStyle) {
  if (caret == nullptr) return;
  if (byWord && BeginsWord(*caret)) {
    Speak(WordFrom(*caret));
    return;
  }

  xml::Document doc = NewReadingDocument();
  WriterOptions options;
  options.readMode = 1;
  xml::Node written;
  if (GetNodeXml(*caret, written, doc, false, options) != 0 || written.isNull()) return;

  std::u16string prefix = withEndPhrase ? BuildEndPhrase(caret) : std::u16string();
  // A bracket is read by its group's definitions, which say a bar of a pair as the start
  // or the end of an absolute value or a norm.
  int useDefinitions = 0;
  xml::Node bracket;
  if (ClosingBracketAt(*caret, doc, &bracket)) {
    written = bracket;
    useDefinitions = 1;
  } else if (IsBracketedRow(written)) {
    // A bracketed row stands for its opening bracket, as the line reading says it; an
    // evaluated expression, with a closing bar only, is read through.
    if (xml::Node opening = BracketedRowBracket(written, false); !opening.isNull()) written = opening;
    useDefinitions = 1;
  } else if ((written.isElementNamed(u"MathArray") || written.isElementNamed(u"marray")) && written.hasChildNodes()) {
    // An array met alone is named, not read through.
    written.setAttribute(std::string_view("rightpar"), std::string_view("empty"));
    while (xml::Node child = written.firstChild()) written.removeChild(child);
  }
  if (withFontStyle) {
    const bool bold = caret->IsBold();
    const bool italic = caret->IsItalic();
    if (bold && italic) {
      prefix = Text(&QRDSTR_FontStyleItalicBold) + prefix;
    } else if (italic) {
      prefix = Text(&QRDSTR_FontStyleItalic) + prefix;
    } else if (bold) {
      prefix = Text(&QRDSTR_FontStyleBold) + prefix;
    }
  }
  written = WithReadingText(written);
  // A Right move passes over a character with its scripts in one step: the scripts are
  // heard with it ("lowercase b superscript two"), read by the formula definitions as a
  // line reads them, or the move would pass an exponent unheard.
  // Only scripts: a fraction or a root met is named, and its parts are heard as the
  // caret enters them.
  bool withScripts = false;
  if (withEndPhrase && written.nodeType() == xml::NodeType::Element) {
    for (xml::Node link = written.firstChild(); link; link = link.nextSibling()) {
      if (!link.isElementNamed(u"mlink") && !link.isElementNamed(u"MathLink")) continue;
      const std::u16string type = link.getAttribute(std::string_view("type"));
      if (type == u"rsup" || type == u"rsub" || type == u"lsup" || type == u"lsub") {
        withScripts = true;
      } else {
        withScripts = false;
        break;
      }
    }
  }
  if (withScripts) useDefinitions = 1;
  OrvaneVXR_ReadW(written, 0, prefix.empty() ? nullptr : prefix.c_str(), useDefinitions);
}
