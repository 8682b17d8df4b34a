// The command table (ExtraEntity.tbl) and the code menu (CodeMenu.tbl) as the build lays
// them beside the library: every command names codes the code table has, every menu
// item names a code or a command, the menu covers every character group, and typing each
// command with its backslash inserts what the command stands for, with the caret where
// the command puts it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "editctl/base/FractionMode.h"
#include "editctl/base/UiLanguage.h"
#include "editctl/dialogs/EntityInsertMarkup.h"
#include "editctl/library/LibraryInitialize.h"
#include "editctl/library/LibraryModeExports.h"
#include "editctl/markup/OmlMarkup.h"
#include "editctl/model/CharNodes.h"
#include "editctl/model/CodeTableServices.h"
#include "editctl/model/LinkKind.h"
#include "platform/codetable/Glyphbank.h"
#include "platform/module/Module.h"
#include "platform/text/Encoding.h"
#include "platform/xml/XslPattern.h"
#include "tests/editctl/window/EditControlFixture.h"

namespace {

namespace fs = std::filesystem;

fs::path LibraryFolder() {
  return module::PathOfModuleContaining(reinterpret_cast<const void*>(&BuildEntityInsertMarkup)).parent_path();
}

std::string Attr(const xml::Node& element, std::string_view name) {
  return text::Utf16ToUtf8(element.getAttribute(text::Utf8ToUtf16(name)));
}

std::string Text(const xml::Node& element) { return text::Utf16ToUtf8(element.text()); }

const char* StyleOrNull(const std::string& style) { return style.empty() ? nullptr : style.c_str(); }

const tagCODEDATA* Code(const std::string& entity, const std::string& style = {}) {
  return FindEntity(entity.c_str(), 0, 0, StyleOrNull(style), 0);
}

xml::Node FirstChildElement(const xml::Node& node) {
  for (xml::Node child = node.firstChild(); child; child = child.nextSibling()) {
    if (child.nodeType() == xml::NodeType::Element) return child;
  }
  return {};
}

class ShippedCommandTablesTest : public EditControlFixture {
 protected:
  void SetUp() override {
    EditControlFixture::SetUp();
    const fs::path folder = LibraryFolder();
    ASSERT_TRUE(table_.load((folder / "ExtraEntity.tbl").string()))
        << folder << ": " << text::Utf16ToUtf8(table_.parseError().reason);
    RewriteEntityAttributes(table_);  // as the library's start does
    SetExtraEntityDocument(table_);
    ASSERT_TRUE(GlyphbankPack_CodeMenu(&menu_, (folder / "CodeMenu.tbl").string().c_str()))
        << text::Utf16ToUtf8(menu_.parseError().reason);
    for (const xml::Node& command : table_.selectNodes(std::string_view("/ExtraEntity/command"))) {
      commands_.push_back(command);
    }
  }
  void TearDown() override {
    ResetFracMode();
    SetExtraEntityDocument(xml::Document::null());
    EditControlFixture::TearDown();
  }

  xml::Node FindCommand(const std::string& name) const {
    return table_.selectSingleNode("/ExtraEntity/command[@name=" + xml::quoteLiteral(name) + "]");
  }
  bool IsCommand(const std::string& name) const { return !FindCommand(name).isNull(); }

  // The command whose markup a command inserts: another name of a structure takes the
  // command its entity names (a Cyrillic letter is always its letter).
  xml::Node Effective(xml::Node command) const {
    for (int depth = 0; depth < 4 && command.hasAttribute(u"entity"); ++depth) {
      if (Attr(command, "style") == "Cyrillic") break;
      const xml::Node named = FindCommand(Attr(command, "entity"));
      if (named.isNull() || named.hasAttribute(u"tex")) break;
      command = named;
    }
    return command;
  }

  xml::Document table_;
  xml::Document menu_ = xml::Document::null();
  std::vector<xml::Node> commands_;
};

// The code a `MathUnit` of a command stands for: its entity (as the start left it) or its
// styled letter.
const tagCODEDATA* UnitCode(const xml::Node& unit) {
  const std::string style = Attr(unit, "style");
  if (unit.hasAttribute(u"entity2")) return Code(Attr(unit, "entity2"), style);
  return Code(Text(unit), style);
}

TEST_F(ShippedCommandTablesTest, EveryCommandNamesCodesOfTheCodeTable) {
  ASSERT_GT(commands_.size(), 400u);
  std::set<std::string> names;
  for (const xml::Node& command : commands_) {
    const std::string name = Attr(command, "name");
    SCOPED_TRACE(name);
    ASSERT_FALSE(name.empty());
    // A second command of a name is never found: it would be a dead entry.
    EXPECT_TRUE(names.insert(name).second) << "named twice";
    if (command.hasAttribute(u"tex")) {
      EXPECT_FALSE(Attr(command, "tex").empty());
      continue;
    }
    if (command.hasAttribute(u"entity")) {
      const std::string entity = Attr(command, "entity");
      EXPECT_TRUE(Code(entity, Attr(command, "style")) != nullptr || IsCommand(entity)) << entity;
      // Without a mode the command would insert its entity's name as plain text.
      const std::string mode = Attr(command, "mode");
      EXPECT_TRUE(mode == "math" || mode == "text") << mode;
      continue;
    }
    const xml::Node content = FirstChildElement(command);
    ASSERT_FALSE(content.isNull()) << "no markup";
    for (const xml::Node& unit : content.selectNodes(std::string_view("descendant-or-self::MathUnit"))) {
      EXPECT_NE(UnitCode(unit), nullptr) << text::Utf16ToUtf8(unit.xml());
    }
    for (const xml::Node& unit : content.selectNodes(std::string_view(".//munit[@entity='1']"))) {
      EXPECT_NE(Code(Text(unit)), nullptr) << Text(unit);
    }
    for (const xml::Node& link : content.selectNodes(std::string_view(".//MathLink|.//mlink"))) {
      EXPECT_NE(LinkKindFromType(link.getAttribute(u"type"), 0, -2), -2) << Attr(link, "type");
    }
    const bool array = content.nodeName() == u"marray";
    if (array) {
      EXPECT_EQ(content.selectNodes(std::string_view("./melem[@cursor='1']")).length(), 1u);
    }
    if (Attr(command, "hissan") == "1") {
      EXPECT_TRUE(array);
      EXPECT_FALSE(Attr(command, "caption").empty());
    }
    const std::string type = Attr(command, "type");
    if (type == "unit") {
      EXPECT_FALSE(Attr(command, "caption").empty());
      EXPECT_FALSE(Attr(command, "group").empty());
      EXPECT_FALSE(content.selectSingleNode(std::string_view("./mblock/span[@yomi != '']")).isNull());
    }
    // A structure named as its code gives the caret its parts in order, one per link.
    const xml::NodeList links = command.selectNodes(std::string_view("./MathUnit/MathLink"));
    if (links.length() > 0 && FindEntity(name.c_str(), 0, 0, nullptr, 1) != nullptr) {
      std::vector<int> kinds;
      EXPECT_EQ(ResolveExtraEntityCommand(name.c_str(), kinds, false), static_cast<int>(links.length()));
    }
  }
  // The fraction-entry mode moves the caret mark between exactly two parts.
  EXPECT_EQ(table_.selectNodes(std::string_view("/ExtraEntity/command[@name='frac']/MathUnit/MathLink/@type")).length(),
            2u);
}

TEST_F(ShippedCommandTablesTest, EveryMenuItemNamesACodeOrACommandAndEveryGroupIsOffered) {
  const xml::NodeList items = menu_.selectNodes(std::string_view("/menulist//item"));
  ASSERT_GT(items.length(), 1000u);
  std::set<std::string> offered;
  for (const xml::Node& item : items) {
    const std::string code = Attr(item, "code");
    const std::string extra = Attr(item, "extraentity");
    SCOPED_TRACE(text::Utf16ToUtf8(item.xml()));
    ASSERT_FALSE(code.empty());
    if (!extra.empty()) {
      EXPECT_TRUE(IsCommand(extra));
    }
    const tagCODEDATA* record = Code(code, Attr(item, "style"));
    // Chemical items and the unit items a start of the library merges in name commands.
    if (Attr(item, "type") == "chemical" || Attr(item, "type") == "unit") {
      EXPECT_TRUE(record != nullptr || IsCommand(code));
    } else {
      EXPECT_NE(record, nullptr);
    }
    if (record != nullptr) offered.insert(record->CategoryName());
  }
  for (const xml::Node& group : menu_.selectNodes(std::string_view("/menulist//group"))) {
    EXPECT_FALSE(Attr(group, "name").empty());
    EXPECT_GT(group.selectNodes(std::string_view(".//item")).length(), 0u) << Attr(group, "name");
  }
  // Letters and digits are typed; structures are the editor's own.
  const std::set<std::string> typed{"Roman", "Numeric", "Structure"};
  for (int i = 0; i < nCodeCount; ++i) {
    const std::string category = pCodeDatas[i].CategoryName();
    if (typed.count(category) == 0) {
      EXPECT_EQ(offered.count(category), 1u) << category;
    }
  }
}

// What a command inserts at the caret, by the kind of its markup, and where the caret goes.
TEST_F(ShippedCommandTablesTest, TypingEveryCommandInsertsWhatItStandsFor) {
  for (const xml::Node& typed : commands_) {
    const std::string name = Attr(typed, "name");
    SCOPED_TRACE(name);
    const xml::Node command = Effective(typed);
    Load("<p>Z</p>");
    c_->inputMode = IM_MATH;
    c_->entityMode = 2;
    ASSERT_TRUE(c_->TextToFragment(("\\" + name).c_str()));
    CLineBlock* line = c_->lines.GetItem(0);
    ASSERT_NE(line, nullptr);
    const CCharNode* first = line->GetFirst();
    ASSERT_NE(first, nullptr);
    const CCharNode* caret = c_->caretNode;
    ASSERT_NE(caret, nullptr);
    if (command.hasAttribute(u"tex")) {
      int length = 0;
      const char16_t* shown = first->GetUnicodeText(&length);
      EXPECT_NE(std::u16string(shown, static_cast<std::size_t>(length)), u"Z");
      continue;
    }
    if (command.hasAttribute(u"entity")) {
      const tagCODEDATA* record = Code(Attr(command, "entity"), Attr(command, "style"));
      ASSERT_NE(first->CodeData(), nullptr);
      EXPECT_STREQ(first->CodeData()->entityName, record->entityName);
      continue;
    }
    const xml::Node content = FirstChildElement(command);
    const std::u16string tag = content.nodeName();
    if (tag == u"MathUnit") {
      ASSERT_NE(first->CodeData(), nullptr);
      EXPECT_EQ(first->CodeData(), UnitCode(content));
      // Every part, but an accent typed without a selection keeps only the caret's part.
      const bool accent =
          first->CodeData()->category != nullptr && (first->CodeData()->category->flags & CODECAT_ACCENT) != 0;
      const int links = static_cast<int>(content.selectNodes(std::string_view("./MathLink")).length());
      EXPECT_EQ(first->links.GetCount(), accent ? std::min(links, 1) : links);
      // The caret waits in the part marked for it.
      if (!content.selectSingleNode(std::string_view("./MathLink[@cursor='1']")).isNull()) {
        EXPECT_EQ(caret->GetParentNode(), first);
      }
    } else if (tag == u"marray") {
      EXPECT_NE(first->links.FindLink(LK_ARRAY), nullptr);
      EXPECT_EQ(caret->GetParentNode(), first);
    } else if (Attr(command, "type") == "unit") {
      EXPECT_TRUE(first->IsSpanNode());
    } else {
      // A template of several codes: all of them, before the text that was there.
      const int units = static_cast<int>(content.selectNodes(std::string_view(".//munit")).length());
      EXPECT_EQ(line->GetCount(), units + 2);  // the template, "Z" and the line end
    }
  }
}

// Fractions in both entry modes: the caret starts in the numerator, or in the denominator
// once the mode says so, whichever name of the fraction is typed.
// Every Japanese text the menus show has its English one, and that one holds no Japanese:
// group and item texts of the code menu, captions and unit groups of the commands.
TEST_F(ShippedCommandTablesTest, EveryShownTextHasAnEnglishOneWithoutJapanese) {
  const auto japanese = [](const std::string& utf8) {
    const std::u16string text = text::Utf8ToUtf16(utf8);
    return std::any_of(text.begin(), text.end(), [](char16_t c) { return c >= 0x3000; });
  };
  struct Pair {
    xml::NodeList nodes;
    std::string_view japanese, english;
  };
  // Units come into the code menu from the command table at start, checked there.
  const Pair pairs[] = {
      {menu_.selectNodes(std::string_view("/menulist//group[not(@type='unit')]")), "name", "name_en"},
      {menu_.selectNodes(std::string_view("/menulist//item[@comment and not(@type='unit')]")), "comment", "comment_en"},
      {table_.selectNodes(std::string_view("/ExtraEntity/command[@caption]")), "caption", "caption_en"},
      {table_.selectNodes(std::string_view("/ExtraEntity/command[@group]")), "group", "group_en"},
  };
  std::size_t checked = 0;
  for (const Pair& pair : pairs) {
    SCOPED_TRACE(std::string(pair.english));
    EXPECT_GT(pair.nodes.length(), 0u);
    for (const xml::Node& element : pair.nodes) {
      const std::string english = Attr(element, pair.english);
      EXPECT_FALSE(Attr(element, pair.japanese).empty());
      EXPECT_TRUE(!english.empty() && !japanese(english)) << Attr(element, pair.japanese) << " -> " << english;
      ++checked;
    }
  }
  // All 47 groups of the code menu, and the captions of the 92 units among the commands.
  EXPECT_EQ(pairs[0].nodes.length(), 47u);
  EXPECT_GE(pairs[3].nodes.length(), 92u);
  EXPECT_GT(checked, 300u);
}

// A unit's reading comes in the interface's language: every command whose markup gives a
// reading is inserted with its English caption as the reading in English, and as it stands
// in Japanese.
TEST_F(ShippedCommandTablesTest, ReadingsOfInsertedUnitsFollowTheInterfaceLanguage) {
  std::size_t checked = 0;
  for (const xml::Node& command : table_.selectNodes(std::string_view("/ExtraEntity/command[.//span[@yomi] and @caption_en]"))) {
    const std::string name = Attr(command, "name");
    SCOPED_TRACE(name);
    const std::string shipped = Attr(command.selectSingleNode(std::string_view(".//span[@yomi]")), "yomi");
    for (const bool japanese : {true, false}) {
      SetJapaneseUiOverride(japanese);
      const xml::Node markup = BuildEntityInsertMarkup(name.c_str(), true, false);
      ASSERT_FALSE(markup.isNull());
      const xml::Node span = markup.selectSingleNode(std::string_view("descendant-or-self::span[@yomi]"));
      ASSERT_FALSE(span.isNull());
      EXPECT_EQ(Attr(span, "yomi"), japanese ? shipped : Attr(command, "caption_en"));
    }
    ++checked;
  }
  SetJapaneseUiOverride(std::nullopt);
  EXPECT_GE(checked, 90u);
}

TEST_F(ShippedCommandTablesTest, TheFractionModeDecidesWhereTheCaretStarts) {
  for (int mode : {1, 0}) {
    ASSERT_EQ(Qlt_SetFracMode(mode), 1);
    for (const char* typed : {"\\frac", "\\dfrac", "\\tfrac"}) {
      SCOPED_TRACE(std::string(typed) + " in mode " + std::to_string(mode));
      Load("<p>Z</p>");
      c_->inputMode = IM_MATH;
      ASSERT_TRUE(c_->TextToFragment(typed));
      const CCharNodes* part = c_->caretNode->GetParentNodes();
      ASSERT_NE(part, nullptr);
      EXPECT_EQ(part->linkKind, mode == 1 ? LK_LIMIT_UNDER : LK_LIMIT_UPPER);
    }
  }
}

}  // namespace
