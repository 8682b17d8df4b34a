#include "editctl/base/TextHelpers.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "editctl/base/StringLists.h"
#include "editctl/base/UiLanguage.h"

namespace {

TEST(TextHelpers, KanaAndWidth) {
  const struct {
    std::u16string_view text;
    bool allKana;
  } kana[] = {{u"", true}, {u"カナ", true}, {u"カナa", false}, {u"ー", true}, {u"ぁ", true},
              {u"\u3040", false}, {u"\u3100", false}, {u"ｶ", false}};
  for (const auto& c : kana) EXPECT_EQ(IsAllKana(c.text), c.allKana);

  EXPECT_EQ(ToFullWidth(u"A1 ｶﾞ"), u"Ａ１　ガ");
  EXPECT_EQ(ToFullWidth(u""), u"");
  EXPECT_EQ(ToHalfWidthKatakana(u"が"), u"ｶﾞ");
  EXPECT_EQ(ToHalfWidthKatakana(u"ア"), u"ｱ");
  EXPECT_EQ(ToHalfWidthKatakana(u"Ａ漢"), u"A漢");
}

TEST(TextHelpers, StyleNames) {
  for (std::string_view name : {"ページ番号", "PageNumber", "pagenumber", "PAGENUMBER"})
    EXPECT_TRUE(IsPageNumberStyle(name)) << name;
  for (std::string_view name : {"", "Page", "PageNumber ", "タイトル"}) EXPECT_FALSE(IsPageNumberStyle(name)) << name;
  for (std::string_view name : {"タイトル", "Title", "title", "DocTitle", "DOCTITLE"}) EXPECT_TRUE(IsTitleStyle(name)) << name;
  for (std::string_view name : {"", "Titles", "Doc", "ページ番号"}) EXPECT_FALSE(IsTitleStyle(name)) << name;
}

TEST(TextHelpers, Comparisons) {
  EXPECT_TRUE(BstrTextEquals(u"", u""));
  EXPECT_TRUE(BstrTextEquals(u"数式", u"数式"));
  EXPECT_FALSE(BstrTextEquals(u"a", u"A"));
  EXPECT_FALSE(BstrTextDiffersA(u"", ""));
  EXPECT_FALSE(BstrTextDiffersA(u"数式", "数式"));
  EXPECT_TRUE(BstrTextDiffersA(u"a", "a "));
  EXPECT_TRUE(VariantTextEqualsW(VariantValue(std::u16string(u"x")), u"x"));
  EXPECT_FALSE(VariantTextEqualsW(VariantValue(std::u16string(u"x")), u"y"));
  EXPECT_TRUE(VariantTextEqualsW(VariantValue(), u""));
  EXPECT_TRUE(VariantTextEqualsW(VariantValue(5LL), u""));
  EXPECT_FALSE(VariantTextEqualsW(VariantValue(5LL), u"5"));  // numbers have no text here
}

TEST(StringLists, SplitQuotedFields) {
  const struct {
    std::string_view text;
    char separator;
    std::vector<std::string> fields;
  } cases[] = {
      {R"(one,"two, three",four)", ',', {"one", R"("two, three")", "four"}},
      {"", ',', {""}},
      {",,", ',', {"", "", ""}},
      {"a;b", ';', {"a", "b"}},
      {R"("a;b;c)", ';', {R"("a;b;c)"}},  // an unclosed quote runs to the end
      {"数,式", ',', {"数", "式"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> fields = {"stale"};
    EXPECT_EQ(SplitQuotedFields(c.text, fields, c.separator), static_cast<int>(c.fields.size())) << c.text;
    EXPECT_EQ(fields, c.fields) << c.text;
  }
}

TEST(StringLists, ParseCommaIntList) {
  const struct {
    std::string_view text;
    std::vector<int> values;
  } cases[] = {{"1,2,3", {1, 2, 3}},     {"", {}},        {",,5,,", {5}},  {" 7, -8,+9", {7, -8, 9}},
               {"x,12abc", {0, 12}},    {"99999999999", {2147483647}}};
  for (const auto& c : cases) {
    std::vector<int> values = {42};
    EXPECT_EQ(ParseCommaIntList(values, c.text), static_cast<int>(c.values.size())) << c.text;
    EXPECT_EQ(values, c.values) << c.text;
  }
}

TEST(StringLists, AddUniqueStringToList) {
  std::vector<std::string> list;
  EXPECT_EQ(AddUniqueStringToList("a", list, 100), 100);
  EXPECT_EQ(AddUniqueStringToList("b", list, 100), 101);
  EXPECT_EQ(AddUniqueStringToList("a", list, 100), 100);
  EXPECT_EQ(AddUniqueStringToList("A", list, 100), 102);  // exact bytes, case counts
  EXPECT_EQ(list, (std::vector<std::string>{"a", "b", "A"}));
}

// Sets the environment variables for one case and puts the old values back.
class ScopedLocaleEnvironment {
 public:
  ScopedLocaleEnvironment(const char* language, const char* all, const char* messages, const char* lang) {
    const char* values[] = {language, all, messages, lang};
    for (int i = 0; i < 4; ++i) {
      const char* old = std::getenv(kNames[i]);
      saved_[i] = old ? std::optional<std::string>(old) : std::nullopt;
      if (values[i]) setenv(kNames[i], values[i], 1);
      else unsetenv(kNames[i]);
    }
  }
  ~ScopedLocaleEnvironment() {
    for (int i = 0; i < 4; ++i) {
      if (saved_[i]) setenv(kNames[i], saved_[i]->c_str(), 1);
      else unsetenv(kNames[i]);
    }
  }

 private:
  static constexpr const char* kNames[4] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
  std::optional<std::string> saved_[4];
};

TEST(UiLanguage, FollowsTheMessageLocaleUnlessOverridden) {
  const struct {
    const char *language, *all, *messages, *lang;
    bool japanese;
  } cases[] = {
      {nullptr, nullptr, nullptr, "ja_JP.UTF-8", true},
      {nullptr, nullptr, nullptr, "en_US.UTF-8", false},
      {nullptr, nullptr, nullptr, nullptr, false},
      {"ja:en", nullptr, nullptr, "en_US.UTF-8", true},
      {"", "ja_JP", nullptr, "en_US", true},
      {nullptr, "C", nullptr, "ja_JP.UTF-8", false},
      {nullptr, nullptr, "ja", "en_US", true},
      {nullptr, nullptr, nullptr, "jam", false},
      {nullptr, nullptr, nullptr, "ja-JP", true},
  };
  for (const auto& c : cases) {
    ScopedLocaleEnvironment environment(c.language, c.all, c.messages, c.lang);
    EXPECT_EQ(IsJapaneseThreadLocale(), c.japanese) << (c.lang ? c.lang : "(none)");
  }
  ScopedLocaleEnvironment english(nullptr, nullptr, nullptr, "en_US.UTF-8");
  SetJapaneseUiOverride(true);
  EXPECT_TRUE(IsJapaneseThreadLocale());
  SetJapaneseUiOverride(std::nullopt);
  EXPECT_FALSE(IsJapaneseThreadLocale());
}

}  // namespace
