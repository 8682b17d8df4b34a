// Typed text and backslash commands turned into fragments: the built fragment, as
// markup, for each input mode, style and entity mode, with a small command table
// (tests/fixtures/extraentity/ExtraEntity.xml) and the real code table.
#include "editctl/window/TypedText.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "editctl/base/OmlTemplates.h"
#include "editctl/dialogs/EntityInsertMarkup.h"
#include "editctl/markup/OmlMarkup.h"
#include "editctl/model/CharNode.h"
#include "editctl/model/CharNodes.h"
#include "editctl/model/CodeTableServices.h"
#include "editctl/window/EditCtrl.h"
#include "platform/text/Encoding.h"

namespace {

constexpr const char* kRefused = "refused";
constexpr const char* kNothing = "nothing";

class TypedTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(table_.load(std::string(SAYVANE_FIXTURES_DIR) + "/extraentity/ExtraEntity.xml"));
    SetExtraEntityDocument(table_);
    Qlt_SetCurrentOmlVersion(oml::kVersion26);
  }
  void TearDown() override {
    SetExtraEntityDocument(xml::Document::null());
    Qlt_SetCurrentOmlVersion(oml::kVersion26);
  }

  static std::unique_ptr<CEditCtrl> MakeControl(LONG style = 0) {
    CREATESTRUCTW create;
    create.style = style;
    return std::make_unique<CEditCtrl>(nullptr, &create);
  }

  // The fragment as markup text, or kRefused / kNothing.
  static std::string Built(const CEditCtrl& control, const char* text) {
    const TypedFragment built = BuildTypedTextFragment(control, text);
    if (!built.taken) return built.fragment ? "refused with a fragment" : kRefused;
    return built.fragment ? text::Utf16ToUtf8(built.fragment.xml()) : kNothing;
  }

  xml::Document table_;
};

TEST_F(TypedTextTest, BuildsTheFragmentOfTheInputModeAndStyle) {
  constexpr std::uint16_t kAllTextRuns = SW_TEXT_ITALIC | SW_TEXT_BOLD | SW_TEXT_UNDERLINE | SW_TEXT_STRIKE;
  const struct {
    int inputMode;
    std::uint16_t styleWord;
    int entityMode;
    bool upright;
    int version;
    const char* text;
    const char* expected;
  } cases[] = {
      // Plain text: only in entity mode 1.
      {IM_MATH, SW_MATH_ITALIC, 0, false, 260, "ab", kRefused},
      {IM_MATH, SW_MATH_ITALIC, 2, false, 260, "ab", kRefused},
      {IM_MATH, SW_MATH_ITALIC, 1, false, 260, "ab",
       R"(<mblock><munit italic="1">a</munit><munit italic="1">b</munit></mblock>)"},
      {IM_MATH, SW_MATH_ITALIC, 1, false, 240, "ab",
       R"(<MathBlock><MathUnit italic="1">a</MathUnit><MathUnit italic="1">b</MathUnit></MathBlock>)"},
      {IM_MATH, SW_MATH_BOLD, 1, false, 260, "a1",
       R"(<mblock><munit bold="1" italic="1">a</munit><munit bold="1">1</munit></mblock>)"},
      {IM_MATH, SW_MATH_ITALIC, 1, true, 260, "ab", "<mblock><munit>a</munit><munit>b</munit></mblock>"},
      // One unit per character, not per byte.
      {IM_MATH, SW_MATH_ITALIC, 1, false, 260, "αé", "<mblock><munit>α</munit><munit>é</munit></mblock>"},
      {IM_TEXT, 0, 1, false, 260, "ab", "<p>ab</p>"},
      {IM_TEXT, kAllTextRuns, 1, false, 260, "ab", "<p><i><b><u><s>ab</s></u></b></i></p>"},
      {IM_TEXT, SW_TEXT_BOLD | SW_TEXT_STRIKE, 1, false, 260, "x<y", "<p><b><s>x&lt;y</s></b></p>"},
      // Two backslashes are the yen sign, an other symbol: text outside math.
      {IM_TEXT, 0, 2, false, 260, "\\\\", "<p>&yen;</p>"},
      {IM_MATH, SW_MATH_ITALIC, 2, false, 260, "\\\\", "<MathUnit>&yen;</MathUnit>"},
      {IM_TEXT, 0, 2, false, 260, "\\infty", "<p>&infty;</p>"},
      {IM_MATH, SW_MATH_ITALIC, 2, false, 260, "\\infty", "<MathUnit>&infty;</MathUnit>"},
      // Codes: Greek letters are formula units, bold with math bold input.
      {IM_MATH, SW_MATH_ITALIC | SW_MATH_BOLD, 2, false, 260, "\\beta", R"(<MathUnit bold="1">&beta;</MathUnit>)"},
      {IM_MATH, SW_MATH_ITALIC, 2, false, 240, "\\beta", "<MathUnit>&beta;</MathUnit>"},
      {IM_TEXT, 0, 2, false, 260, "\\beta", "<MathUnit>&beta;</MathUnit>"},
      // Accents are marked; the table code becomes an in-line table.
      {IM_MATH, SW_MATH_ITALIC, 2, false, 260, "\\hat", R"(<MathUnit accent="1">&hat;</MathUnit>)"},
      {IM_MATH, SW_MATH_ITALIC, 2, false, 260, "\\table", R"(<table use_marray_data="1">&Table;</table>)"},
      // Latin letters stay text in the runs of the input style (bold outside italic).
      {IM_TEXT, SW_TEXT_ITALIC | SW_TEXT_BOLD, 2, false, 260, "\\agrave", "<p><b><i>&agrave;</i></b></p>"},
      {IM_TEXT, SW_TEXT_UNDERLINE, 2, false, 260, "\\agrave", "<p>&agrave;</p>"},
      {IM_MATH, SW_MATH_ITALIC, 2, false, 260, "\\agrave", "<p><i>&agrave;</i></p>"},
      // TeX commands of the table: math mode unless they carry their own.
      {IM_MATH, SW_MATH_ITALIC, 0, false, 260, "\\begin", R"(<tex mode="math">\begin{\c}</tex>)"},
      {IM_OTHER, SW_MATH_ITALIC, 0, false, 260, "\\begin", R"(<tex mode="math">\begin{\c}</tex>)"},
      {IM_TEXT, 0, 0, false, 260, "\\begin", R"(<tex>\begin{\c}</tex>)"},
      {IM_MATH, SW_MATH_ITALIC, 0, false, 260, "\\bf", R"(<tex mode="text">{\bf \c}</tex>)"},
      // Content commands; entity2 naming an accent marks the unit.
      {IM_MATH, SW_MATH_ITALIC, 0, false, 260, "\\widehat",
       R"(<MathUnit entity="widehat" entity2="hat" accent="1"><MathLink type="UPPER" cursor="1"/></MathUnit>)"},
      {IM_TEXT, 0, 0, false, 260, "\\frac",
       R"(<MathUnit entity="frac"><MathLink type="UPPER" cursor="1"/><MathLink type="UNDER"/></MathUnit>)"},
      // Entity commands keep their markup; their run elements are not codes.
      {IM_MATH, SW_MATH_ITALIC, 0, false, 260, "\\-",
       R"(<p><mblock><munit italic="1" bold="0" entity="1">hyphen</munit></mblock></p>)"},
      {IM_TEXT, 0, 0, false, 260, "\\agr",
       R"(<p><b><i><char italic="1" bold="1" entity="1">agrave</char></i></b></p>)"},
      {IM_TEXT, 0, 0, false, 260, "\\eth", R"(<p><i><char italic="1" bold="0" entity="1">eth</char></i></p>)"},
      // Unknown commands by entity mode: TeX source, plain text, or nothing.
      {IM_MATH, SW_MATH_ITALIC, 2, false, 260, "\\foo", R"(<tex mode="math">\foo</tex>)"},
      {IM_OTHER, SW_MATH_ITALIC, 2, false, 260, "\\foo", R"(<tex>\foo</tex>)"},
      {IM_TEXT, 0, 2, false, 260, "\\a<b&\"c>", R"(<tex>\a&lt;b&amp;"c></tex>)"},
      {IM_MATH, SW_MATH_ITALIC, 2, false, 260, "\\かな", R"(<tex mode="math">[かな]</tex>)"},
      {IM_TEXT, 0, 2, false, 260, "\\かなx", R"(<tex>\かなx</tex>)"},
      {IM_TEXT, 0, 2, false, 260, "\\", R"(<tex>\</tex>)"},
      {IM_MATH, SW_MATH_ITALIC, 1, false, 260, "\\foo",
       R"(<mblock><munit italic="1">f</munit><munit italic="1">o</munit><munit italic="1">o</munit></mblock>)"},
      {IM_TEXT, SW_TEXT_ITALIC, 1, false, 260, "\\foo", "<p><i>foo</i></p>"},
      {IM_MATH, SW_MATH_ITALIC, 0, false, 260, "\\foo", kNothing},
      // A backslash and one letter is never looked up as a code, though "q" is one.
      {IM_MATH, SW_MATH_ITALIC, 2, false, 260, "\\q", R"(<tex mode="math">\q</tex>)"},
      {IM_MATH, SW_MATH_ITALIC, 2, false, 260, "\\qq", R"(<tex mode="math">\qq</tex>)"},
  };
  for (const auto& c : cases) {
    auto control = MakeControl();
    control->inputMode = c.inputMode;
    control->styleWord = c.styleWord;
    control->entityMode = c.entityMode;
    control->uprightLetters = c.upright;
    Qlt_SetCurrentOmlVersion(c.version);
    EXPECT_EQ(Built(*control, c.text), c.expected)
        << c.text << " mode " << c.inputMode << " style " << c.styleWord << " entity " << c.entityMode;
  }
}

TEST_F(TypedTextTest, RefusesWithoutTextOrOnAReadOnlyControl) {
  auto control = MakeControl();
  EXPECT_EQ(Built(*control, nullptr), kRefused);
  EXPECT_FALSE(control->TextToFragment(nullptr));
  auto readOnly = MakeControl(QLS_READONLY);
  readOnly->entityMode = 1;
  EXPECT_EQ(Built(*readOnly, "\\beta"), kRefused);
  EXPECT_EQ(Built(*readOnly, "ab"), kRefused);
  EXPECT_FALSE(readOnly->TextToFragment("\\beta"));
  // A path that inserts nothing still counts as taken.
  control->entityMode = 0;
  EXPECT_TRUE(control->TextToFragment("\\foo"));
  EXPECT_FALSE(control->TextToFragment("foo"));
}

TEST_F(TypedTextTest, RefusesATableInsideATable) {
  CCharNodes sequence;
  CCharNode* table = sequence.AppendNodeFromCodeData(NK_MATH, FindCodeData(CODE_TABLE));
  ASSERT_NE(table, nullptr);
  CCharNode* cell = table->links.AddNodeToLink(LK_ARRAY, u'x');
  ASSERT_NE(cell, nullptr);
  auto control = MakeControl();
  control->inputMode = IM_MATH;
  control->caretNode = control->anchorNode = cell;
  EXPECT_EQ(Built(*control, "\\table"), kRefused);
  EXPECT_FALSE(control->TextToFragment("\\table"));
  // Other codes are still built there.
  EXPECT_EQ(Built(*control, "\\beta"), "<MathUnit>&beta;</MathUnit>");
  // Next to the table, not inside it, a table is built.
  control->caretNode = control->anchorNode = table;
  EXPECT_EQ(Built(*control, "\\table"), R"(<table use_marray_data="1">&Table;</table>)");
  control->caretNode = control->anchorNode = nullptr;
}

TEST_F(TypedTextTest, TheCommandTableIsNeverChanged) {
  auto control = MakeControl();
  control->inputMode = IM_MATH;
  const std::u16string before = table_.xml();
  Built(*control, "\\widehat");
  Built(*control, "\\agr");
  Built(*control, "\\begin");
  EXPECT_EQ(table_.xml(), before);
}

}  // namespace
