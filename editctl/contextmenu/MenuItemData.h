// One insertable code of the context menu: a character, symbol or structure
// listed by an `item` element of the code menu (CodeMenu.tbl), with the command
// number it has in the menu built last.
//
// The code-menu document, as read here: root `menulist`; `group` (a submenu:
// `caption`, else `name`, in English `name_en` first; `type` "ocr" only with the
// recognition library), `separator` and `item`. An item's attributes: `code`
// (entity name in the code table, or a structure name), `style`, `comment`
// (else `caption`: a caption and spoken text; `comment_en` the English one),
// `extraentity` (a command of the extra-entity table inserted instead of the
// code), `hidecommand` "yes", `type` ("unit", "chemical"), and the decimal flags
// `daisy`, `table`, `entity_read`.
//
// The item's text is what the menu shows and says: the code's reading in the
// interface language wherever the speech library has one, so that no user hears
// an entity name. Items are moved, never copied: each one is the single owner
// of its strings.
#pragma once

#include <string>

#include "platform/xml/Node.h"

struct tagCODEDATA;

// What names an item across rebuilds of the menu: command numbers are given
// afresh by every build, the code, its style and the extra entity stay.
struct MenuItemKey {
  std::u16string code;
  std::u16string style;
  std::u16string extraEntity;
  bool operator==(const MenuItemKey&) const = default;
};

class CMenuItemData {
 public:
  // An item from a code-menu `item` element; a null element gives an empty unit
  // item.
  CMenuItemData(const xml::Node& element, unsigned commandId);
  CMenuItemData(const CMenuItemData&) = delete;
  CMenuItemData& operator=(const CMenuItemData&) = delete;
  CMenuItemData(CMenuItemData&&) noexcept = default;
  CMenuItemData& operator=(CMenuItemData&&) noexcept = default;
  ~CMenuItemData() = default;

  const std::u16string& GetText() const { return text_; }
  const std::u16string& GetCode() const { return code_; }
  const std::u16string& GetStyle() const { return style_; }
  const std::u16string& GetComment() const { return comment_; }
  const std::u16string& GetExtraEntity() const { return extraEntity_; }
  bool HasCode() const { return hasCode_; }
  const tagCODEDATA* GetCodeData() const { return codeData_; }
  unsigned GetCommandID() const { return commandId_; }
  bool IsHideCommand() const { return hideCommand_; }
  bool IsDaisy() const { return daisy_; }
  bool IsTable() const { return table_; }
  bool IsUnit() const { return unit_; }
  bool IsEntityRead() const { return entityRead_; }
  bool IsChemical() const { return chemical_; }
  bool IsComment() const { return fromComment_; }
  // Whether the comment is in the interface language: always in Japanese, in
  // English only from `comment_en`.
  bool IsCommentInLanguage() const { return commentInLanguage_; }
  // 1 for unit and chemical items, else the code record's display level; -1
  // without one.
  int GetLevel() const;
  // The menu caption: empty for a hidden command; the text; else "\" and the
  // record's replacement text or entity name.
  std::u16string GetCaptionText() const;
  MenuItemKey Key() const { return {code_, style_, extraEntity_}; }

 private:
  std::u16string text_;
  const tagCODEDATA* codeData_ = nullptr;
  std::u16string code_;
  std::u16string style_;
  std::u16string comment_;
  bool fromComment_ = false;
  bool commentInLanguage_ = false;
  std::u16string extraEntity_;
  unsigned commandId_ = 0;
  bool hasCode_ = false;
  bool hideCommand_ = false;
  bool daisy_ = false;
  bool table_ = false;
  bool unit_ = false;
  bool entityRead_ = false;
  bool chemical_ = false;
};

// The reading of a code with its style in the speech library's current read
// table; empty when it has none.
std::u16string CodeReading(const std::u16string& code, const std::u16string& style);
// The symbol a unit command writes ("km/h"), a named code by its reading; empty when the
// extra-entity table has no such command.
std::u16string UnitSymbol(const std::u16string& commandName);
// A unit command's English caption (`caption_en`), else its symbol: what the English
// interface shows and says, the table's `caption` and readings being Japanese. Empty
// when the table has no such unit command.
std::u16string UnitCaption(const std::u16string& commandName);
// The first command of the extra-entity table with this name; null when none.
xml::Node ExtraEntityCommandNamed(const std::u16string& name);
// An item text as a menu entry's text: a "&" in it stays a character, not a mnemonic.
std::u16string MenuEntryText(const std::u16string& text);
