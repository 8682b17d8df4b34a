#include "editctl/contextmenu/MenuItemData.h"

#include <cstdlib>

#include "editctl/base/UiLanguage.h"
#include "editctl/dialogs/EntityInsertMarkup.h"
#include "platform/codetable/Glyphbank.h"
#include "platform/text/Encoding.h"
#include "platform/xml/Document.h"
#include "speech/ReadingExports.h"

namespace {

constexpr int kReadingBufferSize = 128;

bool DecimalFlag(const xml::Node& element, std::string_view name) {
  return std::atoi(text::Utf16ToUtf8(element.getAttribute(name)).c_str()) != 0;
}

// "\" and the name of the extra-entity command that inserts code in style;
// empty when none.
std::u16string CommandNameOf(const std::u16string& code, const std::u16string& style) {
  const xml::Document table = ExtraEntityDocument();
  if (!table) return {};
  for (const xml::Node& command : table.selectNodes(std::string_view("/ExtraEntity/command[@style]"))) {
    if (command.getAttribute(std::string_view("entity")) != code ||
        command.getAttribute(std::string_view("style")) != style)
      continue;
    const std::u16string name = command.getAttribute(std::string_view("name"));
    if (!name.empty()) return u"\\" + name;
  }
  return {};
}

}  // namespace

std::u16string CodeReading(const std::u16string& code, const std::u16string& style) {
  char16_t buffer[kReadingBufferSize] = {};
  if (code.empty()) return {};
  OrvaneVXR_CodeToReadStringW(code.c_str(), style.c_str(), buffer, kReadingBufferSize, 0);
  return buffer;
}

xml::Node ExtraEntityCommandNamed(const std::u16string& name) {
  const xml::Document table = ExtraEntityDocument();
  if (!table || name.empty()) return {};
  for (const xml::Node& command : table.selectNodes(std::string_view("/ExtraEntity/command"))) {
    if (command.getAttribute(std::string_view("name")) == name) return command;
  }
  return {};
}

std::u16string MenuEntryText(const std::u16string& text) {
  std::u16string out;
  for (char16_t c : text) {
    if (c == u'&') out += u'&';
    out += c;
  }
  return out;
}

std::u16string UnitSymbol(const std::u16string& commandName) {
  const xml::Node command = ExtraEntityCommandNamed(commandName);
  if (!command || command.getAttribute(std::string_view("type")) != u"unit") return {};
  std::u16string symbol;
  for (const xml::Node& unit : command.selectNodes(std::string_view(".//munit"))) {
    std::u16string own;
    for (xml::Node child = unit.firstChild(); child; child = child.nextSibling()) {
      if (child.nodeType() == xml::NodeType::Text) own += child.nodeValue();
    }
    const bool named = unit.getAttribute(std::string_view("entity")) == u"1" ||
                       !unit.getAttribute(std::string_view("entity2")).empty();
    if (named) {
      const std::u16string name = own.empty() ? unit.getAttribute(std::string_view("entity2")) : own;
      const std::u16string reading = CodeReading(name, {});
      symbol += u" " + (reading.empty() ? name : reading) + u" ";
    } else {
      symbol += own;
    }
  }
  const std::size_t first = symbol.find_first_not_of(u' ');
  if (first == std::u16string::npos) return {};
  return symbol.substr(first, symbol.find_last_not_of(u' ') - first + 1);
}

std::u16string UnitCaption(const std::u16string& commandName) {
  const xml::Node command = ExtraEntityCommandNamed(commandName);
  if (!command || command.getAttribute(std::string_view("type")) != u"unit") return {};
  std::u16string caption = command.getAttribute(std::string_view("caption_en"));
  return caption.empty() ? UnitSymbol(commandName) : caption;
}

CMenuItemData::CMenuItemData(const xml::Node& element, unsigned commandId) : commandId_(commandId) {
  if (!element) {
    unit_ = true;
    return;
  }
  hideCommand_ = element.getAttribute(std::string_view("hidecommand")) == u"yes";
  hasCode_ = element.hasAttribute(std::string_view("code"));
  code_ = element.getAttribute(std::string_view("code"));
  style_ = element.getAttribute(std::string_view("style"));
  const bool japanese = IsJapaneseThreadLocale();
  comment_ = element.getAttribute(std::string_view("comment"));
  if (comment_.empty()) comment_ = element.getAttribute(std::string_view("caption"));
  // The shipped comments are Japanese; `comment_en` is the English one. A menu
  // without it (an older file of the user's) gives English the reading instead.
  commentInLanguage_ = japanese;
  if (!japanese) {
    std::u16string english = element.getAttribute(std::string_view("comment_en"));
    if (!english.empty()) {
      comment_ = std::move(english);
      commentInLanguage_ = true;
    }
  }
  extraEntity_ = element.getAttribute(std::string_view("extraentity"));
  daisy_ = DecimalFlag(element, "daisy");
  table_ = DecimalFlag(element, "table");
  entityRead_ = DecimalFlag(element, "entity_read");
  const std::u16string type = element.getAttribute(std::string_view("type"));
  unit_ = type == u"unit";
  chemical_ = type == u"chemical";

  // A comment not in the interface language gives way to the reading.
  const bool own = commentInLanguage_;
  std::u16string reading;
  if (comment_.empty() || !style_.empty() || !own) reading = CodeReading(code_, style_);
  if (unit_ && !extraEntity_.empty()) {
    text_ = japanese ? comment_ : UnitCaption(extraEntity_);
    if (text_.empty()) text_ = comment_;
    fromComment_ = true;
  } else if (chemical_ && (own || reading.empty())) {
    // Without an English comment only the symbol before the Japanese gloss:
    // "o-(オルト)" shows "o-".
    text_ = own ? comment_ : comment_.substr(0, comment_.find(u'('));
    fromComment_ = true;
  } else if (!reading.empty()) {
    text_ = reading;
  } else if (!comment_.empty()) {
    text_ = comment_;
    fromComment_ = true;
  } else if (!code_.empty()) {
    if (!style_.empty()) text_ = CommandNameOf(code_, style_);
    if (text_.empty()) text_ = code_.front() == u'\\' ? code_ : u"\\" + code_;
  } else {
    text_ = u"<Unknown>";
  }
  if (chemical_) extraEntity_ = code_;

  const std::string code = text::Utf16ToUtf8(code_);
  const std::string style = text::Utf16ToUtf8(style_);
  codeData_ = FindEntity(code.c_str(), 0, 0, style.c_str(), 0);
  if (codeData_ != nullptr && codeData_->category != nullptr &&
      (codeData_->category->flags & CODECAT_PLAINVARIANT) != 0) {
    const tagCODEDATA* variant = codeData_->variant[0] != nullptr ? codeData_->variant[0] : codeData_->variant[1];
    if (variant != nullptr) codeData_ = variant;
  }
}

int CMenuItemData::GetLevel() const {
  if (unit_ || chemical_) return 1;
  return codeData_ != nullptr ? codeData_->DisplayLevel() : -1;
}

std::u16string CMenuItemData::GetCaptionText() const {
  if (hideCommand_) return {};
  if (!text_.empty()) return text_;
  if (codeData_ == nullptr) return {};
  const char* name =
      GlyphbankPack_IsReplaceCode(codeData_) ? GlyphbankPack_GetReplaceCode(codeData_) : codeData_->entityName;
  return u"\\" + text::Utf8ToUtf16(name);
}
