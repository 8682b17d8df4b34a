#include "editctl/window/EchoTexts.h"

#include <array>
#include <vector>

#include "editctl/base/UiLanguage.h"
#include "editctl/markup/LineBodyIO.h"
#include "editctl/markup/NodeWriter.h"
#include "editctl/markup/OmlMarkup.h"
#include "editctl/markup/SpokenPhrases.h"
#include "editctl/model/CharNode.h"
#include "editctl/model/LineBlock.h"
#include "editctl/model/LineBlocks.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/SpokenTexts.h"
#include "platform/xml/Document.h"
#include "platform/xml/DomError.h"
#include "speech/ReadStrings.h"
#include "speech/ReadingExports.h"
#include "speech/SpeechOutput.h"

namespace {

// One word: the reading string that says it (null where the read-setting files have
// none), then its Japanese and English texts for when the string is missing or empty.
struct EchoEntry {
  const char16_t* const* readString;
  std::u16string_view japanese;
  std::u16string_view english;
};

constexpr std::array<EchoEntry, 48> kEchoEntries{{
    {&QRDSTR_Enter, u"改行", u"new line"},
    {nullptr, u"折り返し", u"line wrap"},
    {&QRDSTR_ReadNewPage, u"改ページ", u"page break"},
    {&QRDSTR_Space, u"スペース", u"space"},
    {nullptr, u"タブ", u"tab"},
    {&QRDSTR_ReadOptPrime, u"ダッシュ", u"prime"},
    {&QRDSTR_EndOfLine, u"行末", u"end of line"},
    {nullptr, u"削除", u"deleted"},
    {nullptr, u"編集,削除,", u"edit, delete,"},
    {nullptr, u"選択", u"selected"},
    {nullptr, u"選択解除", u"unselected"},
    {nullptr, u"元に戻す", u"undo"},
    {nullptr, u"やり直し", u"redo"},
    {nullptr, u"挿入", u"inserted"},
    {&QRDSTR_CandidateTexCommand, u"テフコマンド", u"TeX command"},
    {&QRDSTR_CandidateInput, u"インプット", u"input"},
    {&QRDSTR_PastedAsText, u"TeXとして読むと文字が消えるため,テキストのまま貼り付け,",
     u"pasted as text, since read as TeX some characters would be lost,"},
    {&QRDSTR_HighlightSplit, u"ハイライト分割", u"highlight split"},
    {&QRDSTR_HighlightCombine, u"ハイライト連結", u"highlight join"},
    {&QRDSTR_ReadShortPause, u"ショートポーズ", u"short pause"},
    {&QRDSTR_ReadLongPause, u"ロングポーズ", u"long pause"},
    {&QRDSTR_ArrayEmpty, u"空欄", u"empty entry"},
    {nullptr, u"書式を解除しました", u"formats removed"},
    {nullptr, u"解除する書式はありません", u"no formats to remove"},
    {nullptr, u"元に戻す操作はありません", u"nothing to undo"},
    {nullptr, u"やり直す操作はありません", u"nothing to redo"},
    {nullptr, u"文書の先頭", u"top of document"},
    {nullptr, u"文書の末尾", u"end of document"},
    {nullptr, u"コピーする範囲がありません", u"nothing selected to copy"},
    {nullptr, u"HTMLスパンを設定しました", u"HTML span set"},
    {nullptr, u"HTMLスパンを解除しました", u"HTML span removed"},
    {nullptr, u"解除するHTMLスパンはありません", u"no HTML span to remove"},
    {nullptr, u"アンカーを設定しました", u"anchor set"},
    {nullptr, u"リンクを設定しました", u"link set"},
    {nullptr, u"相互リンクを設定しました", u"mutual link made"},
    {nullptr, u"アンカーを解除しました", u"anchor removed"},
    {nullptr, u"リンクを解除しました", u"link removed"},
    {nullptr, u"アンカーがありません", u"no anchor"},
    {nullptr, u"アンカーへ移動しました", u"moved to the anchor"},
    {nullptr, u"ここにリンクはありません", u"no link here"},
    {nullptr, u"リンク元へ戻りました", u"moved back to the link"},
    {nullptr, u"戻るリンク元はありません", u"no link to go back to"},
    {nullptr, u"グループボックスを設定しました", u"group box made"},
    {nullptr, u"グループボックスを解除しました", u"group box removed"},
    {nullptr, u"グループボックスのスタイルを変更しました", u"group box style changed"},
    {nullptr, u"グループボックスには2行以上を選択してください", u"select two or more lines for a group box"},
    {nullptr, u"リストを設定しました", u"itemized list made"},
    {nullptr, u"リストを解除しました", u"itemized list removed"},
}};

static_assert(kEchoEntries.size() == static_cast<std::size_t>(EchoText::ListRemoved) + 1, "one entry a word");

bool WordGoesLast(EchoText word) { return word == EchoText::Selected || word == EchoText::Unselected; }

std::u16string Trimmed(std::u16string_view text) {
  const auto first = text.find_first_not_of(u" \u3000");
  if (first == std::u16string_view::npos) return {};
  const auto last = text.find_last_not_of(u" \u3000");
  return std::u16string(text.substr(first, last - first + 1));
}

// The reading of a written element as the speech library gives it for a query: the
// words only, no voice marks.
std::u16string ReadingOf(const xml::Node& written) {
  xml::Node reading;
  if (written.isNull() || !OrvaneVXR_GetReadString(written, &reading, 1) || reading.isNull()) return {};
  const xml::Node value = reading.selectSingleNode(std::string_view("text()"));
  return Trimmed(value.isNull() ? reading.text() : value.nodeValue());
}

std::u16string ReadingOfParagraphs(std::vector<xml::Node> paragraphs);

// The kept table element, alone in a paragraph as the document holds it.
std::u16string ReadingOfTable(const CCharNode& node) {
  try {
    xml::Document doc;
    xml::Node p = doc.createElement(oml::kParagraph);
    doc.appendChild(p);
    p.appendChild(node.TableData()->element.cloneNode(true));
    return ReadingOfParagraphs({p});
  } catch (const xml::DomError&) {
    return {};
  }
}

}  // namespace

std::u16string EchoWord(EchoText text) {
  const EchoEntry& entry = kEchoEntries[static_cast<std::size_t>(text)];
  if (entry.readString != nullptr) {
    const std::u16string fromFile = Trimmed(*entry.readString != nullptr ? *entry.readString : u"");
    if (!fromFile.empty()) return fromFile;
  }
  return std::u16string(IsJapaneseThreadLocale() ? entry.japanese : entry.english);
}

std::u16string ChosenInputPrefix() {
  return EchoWord(EchoText::CandidateInput) + (IsJapaneseThreadLocale() ? u"、" : u", ");
}

std::u16string ScriptStyleChangeText(ScriptSide side, bool secondLevel) {
  const bool left = side == ScriptSide::LeftLower || side == ScriptSide::LeftUpper;
  const bool upper = side == ScriptSide::LeftUpper || side == ScriptSide::RightUpper;
  if (IsJapaneseThreadLocale()) {
    return std::u16string(left ? u"左" : u"右") + (upper ? u"上" : u"下") + u"を" +
           (secondLevel ? u"拡張添え字" : u"標準添え字") + u"に変更しました";
  }
  return std::u16string(left ? u"left " : u"right ") + (upper ? u"superscript" : u"subscript") + u" changed to " +
         (secondLevel ? u"second-level script" : u"standard script");
}

std::u16string MovedToAnchorText(std::u16string_view id) {
  if (id.empty()) return EchoWord(EchoText::MovedToAnchor);
  if (IsJapaneseThreadLocale()) return u"アンカー " + std::u16string(id) + u" へ移動しました";
  return u"moved to anchor " + std::u16string(id);
}

std::u16string EchoWithReading(EchoText word, std::u16string_view reading) {
  const std::u16string said = EchoWord(word);
  const std::u16string what = Trimmed(reading);
  if (what.empty()) return said;
  return WordGoesLast(word) ? what + u' ' + said : said + u' ' + what;
}

std::u16string ReadingOfNode(const CCharNode& node) {
  // A line's end is written as no element at all: it is heard as what it does.
  if (node.HasCodeFlag0008()) return EchoWord(EchoText::LineBreak);
  // A table kept as a picture is heard as the table it keeps, not as its picture.
  if (node.HasTable()) return ReadingOfTable(node);
  if (node.GetCharCode() == U' ') return EchoWord(EchoText::Space);
  if (node.GetCharCode() == U'\t') return EchoWord(EchoText::Tab);
  xml::Node written;
  try {
    if (GetNodeXml(node, written, xml::Document::null(), true, DocumentReadingOptions()) != 0) return {};
    // A sign of the text is written by its code's name (a comma as "comma"), which the
    // reading engine would say as it stands: the character table reads it.
    if (written.isElementNamed(u"char") && written.getAttribute(std::string_view("entity")) == u"1") {
      const std::u16string name = written.text();
      std::array<char16_t, 256> reading{};
      if (name.size() > 1 && OrvaneVXR_CodeToReadStringW(name.c_str(), nullptr, reading.data(),
                                                         static_cast<int>(reading.size()), 0) != 0) {
        return Trimmed(reading.data());
      }
    }
    return ReadingOf(written);
  } catch (const xml::DomError&) {
    return {};
  }
}

namespace {

// The reading of paragraphs of a range, one after the other: the last is not ended (the
// range stops inside its line), and an empty last one after others is the line the
// range reached the start of, which adds nothing.
std::u16string ReadingOfParagraphs(std::vector<xml::Node> paragraphs) {
  if (paragraphs.empty()) return {};
  if (paragraphs.size() > 1 && !paragraphs.back().hasChildNodes()) {
    paragraphs.pop_back();
  } else {
    paragraphs.back().setAttribute(std::string_view("no_return_read"), std::string_view("1"));
  }
  // Read one by one, so that a line's end and the next line's words stay apart.
  std::u16string reading;
  for (const xml::Node& p : paragraphs) {
    const std::u16string part = ReadingOf(p);
    if (part.empty()) continue;
    if (!reading.empty()) reading += u' ';
    reading += part;
  }
  return reading;
}

// A character the markup names by an entity reference (as a typed command inserts it)
// becomes the character element the reading engine reads; a reference it would skip.
void NameReferencedCharacters(xml::Node node) {
  for (xml::Node child = node.firstChild(); !child.isNull();) {
    xml::Node next = child.nextSibling();
    if (child.nodeType() == xml::NodeType::EntityReference) {
      xml::Node named = node.ownerDocument().createElement(std::string_view("char"));
      named.setText(child.nodeName());
      node.insertBefore(named, child);
      node.removeChild(child);
    } else if (child.nodeType() == xml::NodeType::Element) {
      NameReferencedCharacters(child);
    }
    child = next;
  }
}

std::vector<xml::Node> ParagraphChildren(const xml::Node& body) {
  std::vector<xml::Node> paragraphs;
  for (xml::Node child = body.firstChild(); !child.isNull(); child = child.nextSibling()) {
    if (child.isElementNamed(oml::kParagraph)) paragraphs.push_back(child);
  }
  return paragraphs;
}

}  // namespace

std::u16string ReadingOfRange(CLineBlocks& lines, const CCharNode* start, const CCharNode* end) {
  if (start == nullptr || end == nullptr || start == end) return {};
  if (end->flatIndex == start->flatIndex + 1 && end->GetLineBlock() == start->GetLineBlock() &&
      end->parent == start->parent && !start->HasTable()) {
    return ReadingOfNode(*start);
  }
  try {
    xml::Node body;
    if (WriteBody(lines, body, start, end) != kBodyWritten || body.isNull()) return {};
    return ReadingOfParagraphs(ParagraphChildren(body));
  } catch (const xml::DomError&) {
    return {};
  }
}

std::u16string ReadingOfMarkup(const xml::Node& markup) {
  if (markup.isNull()) return {};
  try {
    // A copy: reading marks what it read, and the markup is kept for a later replay.
    const xml::Node copy = markup.cloneNode(true);
    NameReferencedCharacters(copy);
    if (copy.isElementNamed(oml::kBody)) return ReadingOfParagraphs(ParagraphChildren(copy));
    if (copy.isElementNamed(oml::kParagraph)) return ReadingOfParagraphs({copy});
    return ReadingOf(copy);
  } catch (const xml::DomError&) {
    return {};
  }
}

EchoSilence::EchoSilence(CEditCtrl& control) : control_(control), echo_(control.speechEcho) {
  control_.speechEcho = false;
}

EchoSilence::~EchoSilence() { control_.speechEcho = echo_; }

void SayEcho(const CEditCtrl& control, const std::u16string& text) {
  if (text.empty() || !control.speechEcho || !IsSpeechStarted()) return;
  OrvaneVXR_ReadTextW(text.c_str(), 0, 1);
}
