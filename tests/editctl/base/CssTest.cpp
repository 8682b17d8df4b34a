#include "editctl/base/Css.h"

#include <gtest/gtest.h>

#include <map>

namespace {

std::map<std::string, std::string> Contents(const CCSS& css, std::initializer_list<const char*> keys) {
  std::map<std::string, std::string> found;
  for (const char* key : keys) {
    std::string value;
    if (css.Lookup(key, value)) found[key] = value;
  }
  return found;
}

TEST(CCSS, ParsesStyleTexts) {
  const struct {
    const char* text;
    std::map<std::string, std::string> expected;
  } cases[] = {
      // The group box's own format.
      {"width:3px;radius:5px;color:#FF0000;", {{"width", "3px"}, {"radius", "5px"}, {"color", "#FF0000"}}},
      // Neither key nor value is trimmed.
      {"width: 3px; radius :5px", {{"width", " 3px"}, {" radius ", "5px"}}},
      // CR, LF and tab separate like ";"; empty tokens vanish.
      {"width:1px\r\nradius:2px\tcolor:#000000;;;", {{"width", "1px"}, {"radius", "2px"}, {"color", "#000000"}}},
      // The first ":" splits; a later key replaces an earlier one; tokens without ":" go.
      {"color:x:y;width:1px;width:9px;junk;", {{"color", "x:y"}, {"width", "9px"}}},
      {":orphan;radius:", {{"", "orphan"}, {"radius", ""}}},
  };
  for (const auto& c : cases) {
    CCSS css;
    EXPECT_TRUE(css.Parse(c.text)) << c.text;
    EXPECT_EQ(css.GetCount(), c.expected.size()) << c.text;
    EXPECT_EQ(Contents(css, {"width", "radius", "color", " radius ", ""}), c.expected) << c.text;
  }
}

TEST(CCSS, NullOrEmptyTextGivesFalseAndAnEmptyMap) {
  CCSS css;
  ASSERT_TRUE(css.Parse("width:2px"));
  EXPECT_FALSE(css.Parse(static_cast<const char*>(nullptr)));
  EXPECT_EQ(css.GetCount(), 0u);
  ASSERT_TRUE(css.Parse("width:2px"));
  EXPECT_FALSE(css.Parse(""));
  EXPECT_EQ(css.GetCount(), 0u);
}

TEST(CCSS, ParseReplacesThePreviousContent) {
  CCSS css;
  css.Parse("width:2px;radius:4px");
  css.Parse("color:#808080");
  std::string value;
  EXPECT_FALSE(css.Lookup("width", value));
  EXPECT_TRUE(css.Lookup("color", value));
  EXPECT_EQ(value, "#808080");
}

TEST(CCSS, IndexingAMissingKeyAddsItEmpty) {
  CCSS css;
  css.Parse("width:2px");
  EXPECT_EQ(css["width"], "2px");
  EXPECT_EQ(css["radius"], "");
  EXPECT_EQ(css.GetCount(), 2u);
  css["radius"] = "6px";
  std::string value;
  EXPECT_TRUE(css.Lookup("radius", value));
  EXPECT_EQ(value, "6px");
}

}  // namespace
