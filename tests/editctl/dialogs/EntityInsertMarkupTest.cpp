// The command markup of the extra-entity table, driven by a small table of each kind of
// command (tests/fixtures/extraentity/ExtraEntity.xml) and the real code table.
#include "editctl/dialogs/EntityInsertMarkup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/Encoding.h"

namespace {

class EntityInsertMarkupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(table_.load(std::string(SAYVANE_FIXTURES_DIR) + "/extraentity/ExtraEntity.xml"))
        << text::Utf16ToUtf8(table_.parseError().reason);
    SetExtraEntityDocument(table_);
  }
  void TearDown() override { SetExtraEntityDocument(xml::Document::null()); }

  // The markup as text; "null" when none was built.
  static std::string Built(const char* name, bool follow, bool skipTex) {
    const xml::Node markup = BuildEntityInsertMarkup(name, follow, skipTex);
    return markup ? text::Utf16ToUtf8(markup.xml()) : "null";
  }

  xml::Document table_;
};

TEST_F(EntityInsertMarkupTest, BuildsTheMarkupOfEachKindOfCommand) {
  const struct {
    const char* name;
    bool follow;
    bool skipTex;
    const char* expected;
  } cases[] = {
      // Content commands: a copy of the first child element, whatever the switches.
      {"frac", true, false,
       R"(<MathUnit entity="frac"><MathLink type="UPPER" cursor="1"/><MathLink type="UNDER"/></MathUnit>)"},
      {"frac", false, true,
       R"(<MathUnit entity="frac"><MathLink type="UPPER" cursor="1"/><MathLink type="UNDER"/></MathUnit>)"},
      {"H+", true, false, R"(<marray type="plus"/>)"},
      {"empty", true, false, "null"},
      // Entity commands in math mode, text mode and without a mode.
      {"-", true, false, R"(<p><mblock><munit italic="1" bold="0" entity="1">hyphen</munit></mblock></p>)"},
      {"boldb", true, false, R"(<p><mblock><munit italic="0" bold="1" entity="1">beta</munit></mblock></p>)"},
      {"agr", true, false, R"(<p><b><i><char italic="1" bold="1" entity="1">agrave</char></i></b></p>)"},
      {"eth", true, false, R"(<p><i><char italic="1" bold="0" entity="1">eth</char></i></p>)"},
      {"plainA", true, false, R"(<p><char italic="0" bold="0" entity="1">A</char></p>)"},
      {">=", true, false, "<p>geq</p>"},
      // Without following, an entity command has no markup.
      {">=", false, false, "null"},
      {"-", false, false, "null"},
      // The entity's own command comes first; a code the table lacks gives none.
      {"toFrac", true, false,
       R"(<MathUnit entity="frac"><MathLink type="UPPER" cursor="1"/><MathLink type="UNDER"/></MathUnit>)"},
      {"toAlpha", true, false, R"(<p><mblock><munit italic="1" bold="0" entity="1">alpha</munit></mblock></p>)"},
      {"toMissing", true, false, "null"},
      // A command naming itself, or a ring of two, ends at the code (or at nothing).
      {"alpha", true, false, R"(<p><mblock><munit italic="1" bold="0" entity="1">alpha</munit></mblock></p>)"},
      {"loopa", true, false, "null"},
      // Cyrillic letters: the styled record, with or without following.
      {"cyrA", true, false, R"(<p><char entity="1" style="Cyrillic">A</char></p>)"},
      {"cyrA", false, false, R"(<p><char entity="1" style="Cyrillic">A</char></p>)"},
      {"cyrQ", true, false, "null"},
      // TeX commands: curpos at the first "{}", counted in code-page bytes; mode copied.
      {"begin", true, false, R"(<tex>\begin{\c}</tex>)"},
      {"stackrel", true, false, R"(<tex curpos="13" mode="math">\stackrel{\c}{}</tex>)"},
      {"kana", true, false, R"(<tex curpos="5">\かな{}</tex>)"},
      {"bf", true, false, R"(<tex mode="text">{\bf \c}</tex>)"},
      {"bf", true, true, "null"},
      // The first command of a name counts.
      {"overbrace", true, false, R"(<MathUnit entity="overbrace"><MathLink type="UPPER" cursor="1"/></MathUnit>)"},
      // Quotes in a name are part of the name, never of the pattern.
      {"it's", true, false, R"(<tex curpos="11">\apostrophe{}</tex>)"},
      {"say \"it's\"", true, false, R"(<tex>\bothquotes</tex>)"},
      {"x' or @name='x", true, false, "null"},
      {"x\" or @name=\"x", true, false, "null"},
      {"x", true, false, R"(<tex>\x</tex>)"},
      // Unknown and empty names.
      {"nosuchcommand", true, false, "null"},
      {"", true, false, "null"},
      {nullptr, true, false, "null"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Built(c.name, c.follow, c.skipTex), c.expected)
        << (c.name ? c.name : "(null)") << " follow " << c.follow << " skip " << c.skipTex;
  }
}

TEST_F(EntityInsertMarkupTest, ChangingTheMarkupLeavesTheTableAlone) {
  xml::Node markup = BuildEntityInsertMarkup("frac", true, false);
  ASSERT_TRUE(markup);
  EXPECT_TRUE(markup.parentNode().isNull());
  EXPECT_EQ(markup.ownerDocument(), table_);
  markup.setAttribute(std::string_view("accent"), std::string_view("1"));
  markup.removeChild(markup.firstChild());
  EXPECT_EQ(Built("frac", true, false),
            R"(<MathUnit entity="frac"><MathLink type="UPPER" cursor="1"/><MathLink type="UNDER"/></MathUnit>)");
}

TEST_F(EntityInsertMarkupTest, WithoutATableNothingIsFound) {
  SetExtraEntityDocument(xml::Document::null());
  EXPECT_EQ(Built("frac", true, false), "null");
  std::vector<int> kinds;
  EXPECT_EQ(ResolveExtraEntityCommand("frac", kinds, false), -1);
  EXPECT_TRUE(kinds.empty());
}

TEST_F(EntityInsertMarkupTest, ResolvesTheLinkKindsOfStructureCommands) {
  std::vector<int> kinds;
  // A fraction's links are limits.
  EXPECT_EQ(ResolveExtraEntityCommand("frac", kinds, false), 2);
  EXPECT_EQ(kinds, (std::vector<int>{49, 64}));
  // What the list held is sorted in with the new kinds.
  kinds = {200, 5};
  EXPECT_EQ(ResolveExtraEntityCommand("sum", kinds, false), 4);
  EXPECT_EQ(kinds, (std::vector<int>{5, 80, 97, 200}));

  kinds.clear();
  EXPECT_EQ(ResolveExtraEntityCommand(">=", kinds, false), -1);
  EXPECT_EQ(ResolveExtraEntityCommand(">=", kinds, true), -1);  // no command "geq"
  EXPECT_EQ(ResolveExtraEntityCommand("toFrac", kinds, false), -1);
  EXPECT_EQ(ResolveExtraEntityCommand("toFrac", kinds, true), 2);
  kinds.clear();
  EXPECT_EQ(ResolveExtraEntityCommand("loopa", kinds, true), -1);
  EXPECT_EQ(ResolveExtraEntityCommand("nosuchcommand", kinds, true), -1);
  EXPECT_EQ(ResolveExtraEntityCommand("H+", kinds, true), -1);  // no code of that name
  EXPECT_EQ(ResolveExtraEntityCommand("x' or @name='frac", kinds, true), -1);
  EXPECT_TRUE(kinds.empty());
}

}  // namespace
