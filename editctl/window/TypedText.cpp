// Typed text and backslash commands turned into fragments for the insertion core.
#include "editctl/window/TypedText.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "editctl/base/OmlTemplates.h"
#include "editctl/base/TextHelpers.h"
#include "editctl/dialogs/EntityInsertMarkup.h"
#include "editctl/markup/OmlMarkup.h"
#include "editctl/model/CharNode.h"
#include "editctl/model/CodeTableServices.h"
#include "editctl/window/EditCtrl.h"
#include "platform/text/CharClass.h"
#include "platform/text/Encoding.h"
#include "platform/xml/Document.h"

namespace {

// Two backslashes stand for the yen sign, which is typed as this command.
constexpr std::string_view kDoubleBackslash = "\\\\";
constexpr std::string_view kYenCommand = "\\yen";
// A command text of at most this many characters (the backslash and one letter) is
// never looked up as an entity.
constexpr std::size_t kShortestEntityCommand = 3;
constexpr std::u16string_view kAttrEntity2 = u"entity2";
constexpr std::u16string_view kAttrAccent = u"accent";
constexpr std::string_view kGreekCategory = "Greek";
constexpr std::string_view kTableEntity = "table";

// The style-word runs of the text modes, outermost first.
struct TextRun {
  std::uint16_t bit;
  std::u16string_view tag;
};
constexpr std::array<TextRun, 4> kTextRuns{{
    {SW_TEXT_ITALIC, oml::kItalicRun},
    {SW_TEXT_BOLD, oml::kBoldRun},
    {SW_TEXT_UNDERLINE, oml::kUnderlineRun},
    {SW_TEXT_STRIKE, oml::kStrikeRun},
}};

bool InMathInput(const CEditCtrl& control) { return control.inputMode == IM_MATH; }
// Math input, or math input with TeX (input mode 5).
bool InAnyMathInput(const CEditCtrl& control) {
  return control.inputMode == IM_MATH || control.inputMode == IM_OTHER;
}

xml::Document NewFragmentDocument() {
  xml::Document document;
  document.setPreserveWhiteSpace(true);
  return document;
}

xml::Node NewParagraph(xml::Document& document) {
  return document.appendChild(document.createElement(oml::kParagraph));
}

std::size_t CharacterCount(std::string_view utf8) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < utf8.size(); ++count) text::NextCodePoint(utf8, pos);
  return count;
}

bool MarksAccent(const tagCODEDATA& record) {
  return record.category != nullptr && (record.category->flags & CODECAT_ACCENT) != 0;
}

// The text as typed: in math input a formula block of one unit per character (the
// block is the fragment); otherwise a paragraph with the text inside the runs of the
// style word.
xml::Node PlainFragment(const CEditCtrl& control, std::string_view typed) {
  xml::Document document = NewFragmentDocument();
  xml::Node p = NewParagraph(document);
  if (InMathInput(control)) {
    const int version = Qlt_GetCurrentOmlVersion();
    xml::Node block = p.appendChild(document.createElement(oml::MathElementName(oml::MathElement::Block, version)));
    const std::u16string_view unitName = oml::MathElementName(oml::MathElement::Unit, version);
    const bool bold = (control.styleWord & SW_MATH_BOLD) != 0;
    for (std::size_t pos = 0; pos < typed.size();) {
      const char32_t ch = text::NextCodePoint(typed, pos);
      xml::Node unit = block.appendChild(document.createElement(unitName));
      if (bold) unit.setAttribute(oml::kAttrBold, u"1");
      if (text::IsAsciiLetter(ch) && !control.uprightLetters) unit.setAttribute(oml::kAttrItalic, u"1");
      std::u16string character;
      text::AppendCodePoint(character, ch);
      unit.setText(character);
    }
    return block;
  }
  xml::Node innermost = p;
  for (const TextRun& run : kTextRuns) {
    if ((control.styleWord & run.bit) != 0) innermost = innermost.appendChild(document.createElement(run.tag));
  }
  if (!typed.empty()) innermost.setText(text::Utf8ToUtf16(typed));
  return p;
}

// An unknown command kept as TeX source for the TeX interpreter. A name of kana only is
// a reading in square brackets instead.
xml::Node TexFragment(const CEditCtrl& control, std::string_view typed) {
  const std::u16string command = text::Utf8ToUtf16(typed);
  const std::u16string_view name = std::u16string_view(command).substr(1);
  xml::Document document = NewFragmentDocument();
  // Built as a DOM text node, which needs no escaping of markup characters.
  xml::Node tex = document.appendChild(document.createElement(oml::kTex));
  // The empty name counts as kana to IsAllKana, but a lone backslash is no reading.
  const bool reading = !name.empty() && IsAllKana(name);
  tex.setText(reading ? u"[" + std::u16string(name) + u"]" : command);
  if (InMathInput(control)) tex.setAttribute(oml::kAttrMode, oml::kTexModeMath);
  return tex;
}

// A paragraph holding one code: Latin letters and, outside math input, other symbols
// stay text (in the style of the input); any other code becomes a formula unit, or an
// in-line tab table for the table code.
TypedFragment FinishMarkup(const CEditCtrl& control, xml::Node markup) {
  if (markup.nodeName() != oml::kParagraph || markup.childNodes().length() != 1) return {true, markup};
  // Only an entity reference names a code: the run elements `i`, `b`, `u`, `s` share
  // their names with letters and must stay what they are.
  const xml::Node child = markup.firstChild();
  if (child.nodeType() != xml::NodeType::EntityReference) return {true, markup};
  const std::string childName = text::Utf16ToUtf8(child.nodeName());
  const tagCODEDATA* record = FindEntity(childName.c_str(), 0, 0, nullptr, 1);
  if (record == nullptr || childName != record->entityName) return {true, markup};

  const bool latin = record->IsLatin();
  if (latin) {
    xml::Document document = markup.ownerDocument();
    // Italic inside bold, as the command table writes styled letters.
    if (control.IsItalicInput()) {
      xml::Node run = document.createElement(oml::kItalicRun);
      run.appendChild(markup.firstChild());
      markup.appendChild(run);
    }
    if (control.IsBoldInput()) {
      xml::Node run = document.createElement(oml::kBoldRun);
      run.appendChild(markup.firstChild());
      markup.appendChild(run);
    }
  }
  if (latin || (record->IsOtherSymbols() && !InMathInput(control))) return {true, markup};

  const bool table = text::EqualsIgnoreAsciiCase(record->entityName, kTableEntity);
  if (table) {
    const CCharNode* caret = control.GetCaretNode();
    const CCharNode* owner = caret != nullptr ? caret->GetParentNode() : nullptr;
    if (owner != nullptr && owner->IsCode3976Node()) return {};
  }
  // The unit holds the entity reference in the long-name form, which every reader takes.
  xml::Document document = NewFragmentDocument();
  xml::Node root = document.appendChild(
      document.createElement(table ? oml::kTable : oml::MathElementName(oml::MathElement::Unit, oml::kVersion24)));
  if (table) root.setAttribute(oml::kAttrUseMarrayData, u"1");
  root.appendChild(child.cloneNode(false));
  if (MarksAccent(*record)) root.setAttribute(kAttrAccent, u"1");
  if (std::string_view(record->CategoryName()) == kGreekCategory &&
      (control.styleWord & SW_MATH_BOLD) != 0) {
    root.setAttribute(oml::kAttrBold, u"1");
  }
  return {true, root};
}

// Ready markup of the command table, adjusted to the input mode.
void AdjustTableMarkup(const CEditCtrl& control, xml::Node& markup) {
  if (markup.nodeName() == oml::kTex) {
    if (!markup.hasAttribute(oml::kAttrMode) && InAnyMathInput(control)) {
      markup.setAttribute(oml::kAttrMode, oml::kTexModeMath);
    }
    return;
  }
  const std::string entity = text::Utf16ToUtf8(markup.getAttribute(kAttrEntity2));
  if (entity.empty()) return;
  const tagCODEDATA* record = FindEntity(entity.c_str(), 0, 0, nullptr, 0);
  if (record != nullptr && MarksAccent(*record)) markup.setAttribute(kAttrAccent, u"1");
}

}  // namespace

TypedFragment BuildTypedTextFragment(const CEditCtrl& control, const char* text) {
  if (text == nullptr || (control.styleFlags & QLS_READONLY) != 0) return {};
  std::string_view typed = text;
  if (typed == kDoubleBackslash) typed = kYenCommand;

  if (typed.empty() || typed.front() != '\\') {
    if (control.entityMode != 1) return {};
    return {true, PlainFragment(control, typed)};
  }

  const std::string name(typed.substr(1));
  if (xml::Node markup = BuildEntityInsertMarkup(name.c_str(), true, false)) {
    AdjustTableMarkup(control, markup);
    return FinishMarkup(control, markup);
  }
  if (CharacterCount(typed) >= kShortestEntityCommand) {
    if (const tagCODEDATA* record = FindEntity(name.c_str(), 0, 0, nullptr, 1)) {
      xml::Document document = NewFragmentDocument();
      xml::Node p = NewParagraph(document);
      p.appendChild(document.createEntityReference(std::string_view(record->entityName)));
      return FinishMarkup(control, p);
    }
  }
  switch (control.entityMode) {
    case 2:
      return {true, TexFragment(control, typed)};
    case 1:
      return {true, PlainFragment(control, name)};
    default:
      return {true, {}};
  }
}

bool CEditCtrl::TextToFragment(const char* text) {
  const TypedFragment built = BuildTypedTextFragment(*this, text);
  if (built.fragment) {
    CCharNodes* cursorSequence = nullptr;
    InsertFragment(kInsertAtCaret, built.fragment, true, &cursorSequence, true);
  }
  return built.taken;
}
