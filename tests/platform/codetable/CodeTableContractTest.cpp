// What the rest of the system relies on from the code table: every entity name its
// documents, menus and tables use resolves; the template's Unicode values; lookups that
// round-trip; linked style variants; and the code numbers other libraries compare.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "platform/codetable/Glyphbank.h"
#include "tests/platform/codetable/TestFiles.h"

namespace {

using codetable_test::ReadRows;

class CodeTableContract : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(GlyphbankPack_Initialize(), 1) << GlyphbankPack_LastError(); }
  static void TearDownTestSuite() { GlyphbankPack_Terminate(); }
};

const char* StyleArg(const std::string& style) { return style == "-" ? nullptr : style.c_str(); }

TEST_F(CodeTableContract, EveryEntityNameTheSystemUsesResolves) {
  auto rows = ReadRows("tests/platform/codetable/required_names.tsv");
  ASSERT_GT(rows.size(), 2000u);
  std::string missing;
  for (const auto& row : rows) {
    const std::string& name = row[1];
    const std::string& style = row[2];
    tagCODEDATA* record = FindEntity(name.c_str(), 0, 0, StyleArg(style), 0);
    if (record == nullptr) {
      missing += row[0] + ":" + name + "/" + style + " ";
    } else if (style != "-" && style != record->styleName) {
      missing += row[0] + ":" + name + "/" + style + "(found style " + record->styleName + ") ";
    }
  }
  EXPECT_EQ(missing, "");
}

TEST_F(CodeTableContract, TemplateEntitiesCarryTheirDeclaredValues) {
  auto rows = ReadRows("tests/platform/codetable/template_entities.tsv");
  ASSERT_EQ(rows.size(), 658u);
  std::set<std::string> seen;
  std::string wrong;
  for (const auto& row : rows) {
    const std::string& name = row[1];
    if (!seen.insert(name).second) continue;  // a repeated declaration is not in force
    tagCODEDATA* record = FindEntity(name.c_str(), 0, 0, nullptr, 0);
    if (record == nullptr) {
      wrong += name + "(missing) ";
      continue;
    }
    if (row[2] != "-" && record->unicode != std::stoul(row[2], nullptr, 16)) wrong += name + " ";
    if (record->IsItalic() || record->IsBold()) wrong += name + "(variant) ";
  }
  EXPECT_EQ(seen.size(), 651u);
  EXPECT_EQ(wrong, "");
}

TEST_F(CodeTableContract, NameRecordUnicodeRecordRoundTripsWhereTheUnicodeIsUnique) {
  std::map<std::pair<unsigned, std::string>, int> uses;
  for (int i = 0; i < nCodeCount; ++i) {
    const tagCODEDATA& r = pCodeDatas[i];
    if (r.variantKind == CODEVAR_PLAIN && r.unicode != 0) ++uses[{r.unicode, r.styleName}];
  }
  int checked = 0;
  std::string wrong;
  for (int i = 0; i < nCodeCount; ++i) {
    tagCODEDATA* r = &pCodeDatas[i];
    const char* style = *r->styleName ? r->styleName : nullptr;
    tagCODEDATA* byName = FindEntity(r->entityName, r->IsItalic(), r->IsBold(), style, 0);
    if (byName != r) wrong += std::string("name:") + r->entityName + " ";
    if (r->unicode == 0 || uses[{r->unicode, r->styleName}] != 1) continue;
    // A value that another record claims as its proper character (SingleBond's "-" is
    // minus when typed) is not unique either.
    tagCODEDATA* owner = FindUnicode(r->unicode, 0, 0, style);
    if (owner != nullptr && owner->unicode != r->unicode) continue;
    if (FindUnicode(r->unicode, r->IsItalic(), r->IsBold(), style) != r) wrong += std::string("unicode:") + r->entityName + " ";
    ++checked;
  }
  EXPECT_GT(checked, 1200);
  EXPECT_EQ(wrong, "");
}

TEST_F(CodeTableContract, StyleVariantsAreLinkedBothWays) {
  for (int i = 0; i < nCodeCount; ++i) {
    const tagCODEDATA& r = pCodeDatas[i];
    ASSERT_EQ(r.variant[r.variantKind], &r) << r.entityName;
    for (int v = 0; v < 4; ++v) {
      const tagCODEDATA* other = r.variant[v];
      if (other == nullptr) continue;
      EXPECT_EQ(other->variantKind, v) << r.entityName;
      EXPECT_EQ(other->IsItalic(), (v & CODEVAR_ITALIC) != 0);
      EXPECT_EQ(other->IsBold(), (v & CODEVAR_BOLD) != 0);
      EXPECT_STREQ(other->entityName, r.entityName);
      EXPECT_EQ(other->unicode, r.unicode);
      for (int k = 0; k < 4; ++k) EXPECT_EQ(other->variant[k], r.variant[k]) << r.entityName;
    }
  }
}

TEST_F(CodeTableContract, LettersAndGreekHaveMathematicalAlphanumericVariants) {
  struct Case {
    const char* name;
    char32_t italic, bold, boldItalic;
  } cases[] = {
      {"a", 0x1D44E, 0x1D41A, 0x1D482},      {"h", 0x210E, 0x1D421, 0x1D489},
      {"Z", 0x1D44D, 0x1D419, 0x1D481},      {"alpha", 0x1D6FC, 0x1D6C2, 0x1D736},
      {"Omega", 0x1D6FA, 0x1D6C0, 0x1D734},  {"varphi", 0x1D719, 0x1D6DF, 0x1D753},
      {"epsilon", 0x1D716, 0x1D6DC, 0x1D750}, {"varepsilon", 0x1D700, 0x1D6C6, 0x1D73A},
  };
  for (const Case& c : cases) {
    tagCODEDATA* plain = FindEntity(c.name, 0, 0, nullptr, 0);
    ASSERT_NE(plain, nullptr) << c.name;
    EXPECT_EQ(FindEntity(c.name, 1, 0, nullptr, 0)->glyph, c.italic) << c.name;
    EXPECT_EQ(FindEntity(c.name, 0, 1, nullptr, 0)->glyph, c.bold) << c.name;
    EXPECT_EQ(FindEntity(c.name, 1, 1, nullptr, 0)->glyph, c.boldItalic) << c.name;
    if (FindUnicode(plain->unicode, 0, 0, nullptr) == plain) {
      EXPECT_EQ(FindUnicode(plain->unicode, 1, 1, nullptr), plain->variant[CODEVAR_BOLDITALIC]) << c.name;
    }
  }
  // A missing variant falls back to what exists: digits have a bold form only.
  tagCODEDATA* seven = FindEntity("7", 0, 0, nullptr, 0);
  EXPECT_EQ(FindEntity("7", 1, 1, nullptr, 0), seven->variant[CODEVAR_BOLD]);
  EXPECT_EQ(FindEntity("7", 1, 0, nullptr, 0), seven);
}

TEST_F(CodeTableContract, StyledAlphabetsAndStyledLookups) {
  struct Case {
    const char* name;
    const char* style;
    char32_t glyph;
  } cases[] = {{"A", "frak", 0x1D504}, {"C", "frak", 0x212D}, {"R", "Bbb", 0x211D}, {"B", "cal", 0x212C},
               {"z", "scr", 0x1D4CF}, {"2", "sup", 0xB2},     {"a", "sub", 0x2090}};
  for (const Case& c : cases) {
    tagCODEDATA* r = FindEntity(c.name, 0, 0, c.style, 0);
    ASSERT_NE(r, nullptr) << c.name << "/" << c.style;
    EXPECT_STREQ(r->styleName, c.style);
    EXPECT_EQ(r->glyph, c.glyph) << c.name << "/" << c.style;
    EXPECT_EQ(FindUnicode(r->unicode, 0, 0, c.style), r);
  }
  // Unstyled lookups keep to the unstyled letter; a name only known styled is found.
  EXPECT_STREQ(FindEntity("A", 0, 0, nullptr, 0)->styleName, "");
  EXPECT_STREQ(FindEntity("Be", 0, 0, nullptr, 0)->styleName, "Cyrillic");
  EXPECT_EQ(FindUnicode(0x0411, 0, 0, nullptr), FindEntity("Be", 0, 0, "Cyrillic", 0));
  // An examination mark is written as its character with style "egg".
  EXPECT_EQ(FindEntity("A", 0, 0, "egg", 0), FindEntity("eggA", 0, 0, nullptr, 0));
  EXPECT_EQ(FindEntity("7", 0, 0, "egg", 0), FindEntity("egg7", 0, 0, nullptr, 0));
  // The text-style table joins names with their style.
  EXPECT_NE(FindEntity("ArrayleftVert", 0, 0, "array", 0), nullptr);
  EXPECT_NE(FindEntity("circ", 0, 0, "sup", 0), nullptr);
}

TEST_F(CodeTableContract, RetryRelaxesCaseAndStyle) {
  EXPECT_EQ(FindEntity("SINGLEENDQUARTATION", 0, 0, nullptr, 0), nullptr);
  EXPECT_EQ(FindEntity("SINGLEENDQUARTATION", 0, 0, nullptr, 1), FindEntity("singleendquartation", 0, 0, nullptr, 0));
  EXPECT_EQ(FindEntity("alpha", 0, 0, "nostyle", 0), nullptr);
  EXPECT_EQ(FindEntity("alpha", 0, 0, "nostyle", 1), FindEntity("alpha", 0, 0, nullptr, 0));
  // An exact name wins over a case-folded one.
  EXPECT_STREQ(FindEntity("Re", 0, 0, nullptr, 1)->entityName, "Re");
  EXPECT_STREQ(FindEntity("re", 0, 0, nullptr, 1)->entityName, "re");
}

TEST_F(CodeTableContract, UnknownNamesCodesAndCharactersGiveNull) {
  EXPECT_EQ(FindEntity("nosuchentity", 0, 0, nullptr, 1), nullptr);
  EXPECT_EQ(FindEntity(nullptr, 0, 0, nullptr, 1), nullptr);
  EXPECT_EQ(FindEntity("", 0, 0, nullptr, 1), nullptr);
  // The chemical items m-, o- and p- insert through commands because they are no codes.
  for (const char* name : {"m-", "o-", "p-"}) EXPECT_EQ(FindEntity(name, 0, 0, nullptr, 1), nullptr) << name;
  EXPECT_EQ(FindUnicode(0, 0, 0, nullptr), nullptr);
  EXPECT_EQ(FindUnicode(0xE000, 0, 0, nullptr), nullptr);
  EXPECT_EQ(FindUnicode(u'a', 0, 0, "nostyle"), nullptr);
  EXPECT_EQ(FindCodeData(0), nullptr);
  EXPECT_EQ(FindCodeData(0xFFFF), nullptr);
  EXPECT_EQ(FindCodeData(1), nullptr);
  EXPECT_EQ(GlyphbankPack_IsReplaceCode(nullptr), 0);
  EXPECT_STREQ(GlyphbankPack_GetReplaceCode(nullptr), "");
}

// One row per fixed code number: what the comparing library needs of it.
TEST_F(CodeTableContract, FixedCodeNumbersMeanWhatTheirCallersNeed) {
  auto entity = [](unsigned code) -> std::string {
    tagCODEDATA* r = FindCodeData(code);
    return r ? r->entityName : "<none>";
  };
  struct Row {
    unsigned code;
    const char* why;
    std::function<bool(const tagCODEDATA&)> holds;
  };
  const Row rows[] = {
      {321, "plain delimiters take the font of code 321: the roman A with its own font",
       [](const tagCODEDATA& r) { return std::strcmp(r.entityName, "A") == 0 && r.logFont != nullptr; }},
      {3210, "read as a limit", [](const tagCODEDATA& r) { return std::strcmp(r.entityName, "lim") == 0 && r.IsFunction(); }},
      {3714, "a space code (attribute 0x0001)", [](const tagCODEDATA& r) { return (r.attribute & 1) && r.IsControl(); }},
      {3715, "HalfSpace: the space code whose pause forces its kind",
       [](const tagCODEDATA& r) { return std::strcmp(r.entityName, "HalfSpace") == 0 && (r.attribute & 1); }},
      {3716, "a space code (attribute 0x0001)", [](const tagCODEDATA& r) { return (r.attribute & 1) && r.IsControl(); }},
      {3719, "Null, the empty placeholder", [](const tagCODEDATA& r) { return std::strcmp(r.entityName, "Null") == 0; }},
      {3722, "a control code that counts as ordinary: the space character",
       [](const tagCODEDATA& r) { return r.IsControl() && r.unicode == 0x20 && FindUnicode(u' ', 0, 0, nullptr) == &r; }},
      {3976, "the tab table, entity Table", [](const tagCODEDATA& r) { return std::strcmp(r.entityName, "Table") == 0 && r.IsStructur(); }},
      {5303, "written by entity name though its Unicode is ASCII",
       [](const tagCODEDATA& r) { return r.unicode >= 0x20 && r.unicode <= 0x7E && !r.IsAccent() && *r.CategoryName(); }},
      {5304, "an entity unit read without category words", [](const tagCODEDATA& r) { return *r.entityName != 0; }},
      {5305, "an entity unit read without category words", [](const tagCODEDATA& r) { return *r.entityName != 0; }},
      {13495, "an entity unit read without category words", [](const tagCODEDATA& r) { return *r.entityName != 0; }},
      {13496, "an entity unit read without category words", [](const tagCODEDATA& r) { return *r.entityName != 0; }},
      {13497, "an entity unit read without category words", [](const tagCODEDATA& r) { return *r.entityName != 0; }},
      {6326, "minus: shown as \"-\" in text", [](const tagCODEDATA& r) { return std::strcmp(r.entityName, "minus") == 0 && r.unicode == 0x2212; }},
      {6524, "vert: \"|\" and the vert array", [](const tagCODEDATA& r) { return r.unicode == u'|' && FindUnicode(u'|', 0, 0, nullptr) == &r; }},
      {6525, "Vert: the norm array", [](const tagCODEDATA& r) { return std::strcmp(r.entityName, "Vert") == 0 && FindUnicode(0x2016, 0, 0, nullptr) == &r; }},
      {6528, "\"(\": typed into a delimiter slot", [](const tagCODEDATA& r) { return r.unicode == u'(' && FindUnicode(u'(', 0, 0, nullptr) == &r; }},
      {6529, "\")\"", [](const tagCODEDATA& r) { return r.unicode == u')' && FindUnicode(u')', 0, 0, nullptr) == &r; }},
      {6530, "\"{\"", [](const tagCODEDATA& r) { return r.unicode == u'{' && FindUnicode(u'{', 0, 0, nullptr) == &r; }},
      {6531, "\"}\"", [](const tagCODEDATA& r) { return r.unicode == u'}' && FindUnicode(u'}', 0, 0, nullptr) == &r; }},
      {6532, "\"[\"", [](const tagCODEDATA& r) { return r.unicode == u'[' && FindUnicode(u'[', 0, 0, nullptr) == &r; }},
      {6533, "\"]\"", [](const tagCODEDATA& r) { return r.unicode == u']' && FindUnicode(u']', 0, 0, nullptr) == &r; }},
      {6564, "left angle bracket", [](const tagCODEDATA& r) { return std::strcmp(r.entityName, "langle") == 0 && FindUnicode(0x27E8, 0, 0, nullptr) == &r; }},
      {6565, "right angle bracket", [](const tagCODEDATA& r) { return std::strcmp(r.entityName, "rangle") == 0 && FindUnicode(0x27E9, 0, 0, nullptr) == &r; }},
      {6593, "under brace (accent drawn below)", [](const tagCODEDATA& r) { return std::strcmp(r.entityName, "underbrace") == 0 && r.IsAccent(); }},
      {6594, "over brace (accent drawn above)", [](const tagCODEDATA& r) { return std::strcmp(r.entityName, "overbrace") == 0 && r.IsAccent(); }},
      {7211, "left code of a written addition", [](const tagCODEDATA& r) { return r.dispChar == u'+'; }},
      {7213, "left code of a written subtraction", [](const tagCODEDATA& r) { return r.dispChar == 0x2212; }},
      {7298, "left code of a written multiplication", [](const tagCODEDATA& r) { return r.dispChar == 0xD7; }},
      {7299, "left code of a written division", [](const tagCODEDATA& r) { return r.dispChar != 0; }},
      {13281, "double integral", [](const tagCODEDATA& r) { return std::strcmp(r.entityName, "iint") == 0 && r.IsBigSymbol(); }},
      {13282, "triple integral", [](const tagCODEDATA& r) { return std::strcmp(r.entityName, "iiint") == 0; }},
      {13283, "quadruple integral", [](const tagCODEDATA& r) { return std::strcmp(r.entityName, "iiiint") == 0; }},
      {13284, "dots integral", [](const tagCODEDATA& r) { return std::strcmp(r.entityName, "idotsint") == 0; }},
      {13296, "integral", [](const tagCODEDATA& r) { return std::strcmp(r.entityName, "int") == 0 && r.IsBigSymbol(); }},
      {13297, "contour integral", [](const tagCODEDATA& r) { return std::strcmp(r.entityName, "oint") == 0; }},
      {13299, "sum", [](const tagCODEDATA& r) { return std::strcmp(r.entityName, "sum") == 0 && r.IsBigSymbol(); }},
  };
  for (const Row& row : rows) {
    tagCODEDATA* r = FindCodeData(row.code);
    ASSERT_NE(r, nullptr) << row.code << ": " << row.why;
    EXPECT_EQ(r->code, row.code);
    EXPECT_TRUE(row.holds(*r)) << row.code << " (" << entity(row.code) << "): " << row.why;
  }
  // The plain delimiters and the array delimiters are the same records.
  EXPECT_EQ(FindEntity("leftpar", 0, 0, nullptr, 0)->code, 6528);
  EXPECT_EQ(FindEntity("bigrightpar", 0, 0, nullptr, 0)->code, 6533);
}

TEST_F(CodeTableContract, RecordsTheEditorBuildsStructuresFrom) {
  tagCODEDATA* tab = FindEntity("Tab", 0, 0, nullptr, 0);
  tagCODEDATA* newLine = FindEntity("NewLine", 0, 0, nullptr, 0);
  tagCODEDATA* ret = FindEntity("Return", 0, 0, nullptr, 0);
  ASSERT_TRUE(tab && newLine && ret);
  EXPECT_EQ(tab->unicode, 9);
  EXPECT_EQ(newLine->unicode, 10);
  EXPECT_TRUE(newLine->attribute & CODEATTR_LINEBREAK);
  EXPECT_EQ(ret->unicode, 0x0D);
  EXPECT_TRUE(ret->attribute & CODEATTR_LINEEND);
  EXPECT_EQ(FindUnicode(0x0D, 0, 0, nullptr), ret);
  EXPECT_FALSE(FindEntity("Null", 0, 0, nullptr, 0)->attribute & CODEATTR_LINEEND);
  // The characters the node model stores under another code.
  EXPECT_EQ(FindUnicode(u'-', 0, 0, nullptr), FindCodeData(6326));
  EXPECT_EQ(FindUnicode(u'"', 0, 0, nullptr), FindEntity("doubleendquartation", 0, 0, nullptr, 0));
  EXPECT_EQ(FindUnicode(u'\'', 0, 0, nullptr), FindEntity("singleendquartation", 0, 0, nullptr, 0));
  EXPECT_EQ(FindUnicode(0xA0, 0, 0, nullptr), FindEntity("Space", 0, 0, nullptr, 0));
  // Every printable ASCII character, Latin-1 character and Greek letter has a record.
  for (char16_t c = 0x20; c < 0x7F; ++c) EXPECT_NE(FindUnicode(c, 0, 0, nullptr), nullptr) << int(c);
  for (char16_t c = 0xA0; c <= 0xFF; ++c) EXPECT_NE(FindUnicode(c, 0, 0, nullptr), nullptr) << int(c);
  for (char16_t c = 0x391; c <= 0x3C9; ++c) {
    if (c != 0x3A2 && (c < 0x3AA || c > 0x3B0)) {
      EXPECT_NE(FindUnicode(c, 0, 0, nullptr), nullptr) << int(c);
    }
  }
  // The named spaces have their widths; the speech library spells their names out.
  EXPECT_EQ(FindEntity("HalfSpace", 0, 0, nullptr, 0)->unicode, 0x2002);
  EXPECT_EQ(FindEntity("QuarterSpace", 0, 0, nullptr, 0)->unicode, 0x2005);
}

TEST_F(CodeTableContract, PredicatesAnswerTheRecordsClass) {
  struct Case {
    const char* name;
    const char* trueOf;  // the predicates that hold, by first letters
  };
  const std::pair<const char*, bool (tagCODEDATA::*)() const> predicates[] = {
      {"Control", &tagCODEDATA::IsControl},     {"FBox", &tagCODEDATA::IsFBox},
      {"FCircle", &tagCODEDATA::IsFCircle},     {"Latin", &tagCODEDATA::IsLatin},
      {"BigSymbol", &tagCODEDATA::IsBigSymbol}, {"Function", &tagCODEDATA::IsFunction},
      {"Accent", &tagCODEDATA::IsAccent},       {"UnderLine", &tagCODEDATA::IsUnderLine},
      {"OverLine", &tagCODEDATA::IsOverLine},   {"Vector", &tagCODEDATA::IsVector},
      {"Fractional", &tagCODEDATA::IsFractional}, {"Sqrt", &tagCODEDATA::IsSqrt},
      {"ExtraLim", &tagCODEDATA::IsExtraLim},   {"Structur", &tagCODEDATA::IsStructur},
      {"OtherSymbols", &tagCODEDATA::IsOtherSymbols}, {"Operator", &tagCODEDATA::IsOperator},
      {"VarLimInf", &tagCODEDATA::IsVarLimInf}, {"VarProjLim", &tagCODEDATA::IsVarProjLim},
  };
  const Case cases[] = {
      {"alpha", ""},
      {"Aacute", "Latin"},
      {"Zcheck", "Latin"},
      {"Null", "Control"},
      {"fbox", "FBox OtherSymbols"},
      {"fcircle", "FCircle OtherSymbols"},
      {"sum", "BigSymbol"},
      {"sqrt", "BigSymbol Sqrt"},
      {"smallsqrt", "Sqrt OtherSymbols"},
      {"frac", "Fractional OtherSymbols"},
      {"sin", "Function"},
      {"varliminf", "Function ExtraLim VarLimInf"},
      {"varprojlim", "Function ExtraLim VarProjLim"},
      {"acute", "Accent"},
      {"underline", "Accent UnderLine"},
      {"underlinedash", "Accent UnderLine"},
      {"overline", "Accent OverLine"},
      {"vec", "Accent Vector"},
      {"Matrix", "Structur"},
      {"leq", "Operator"},
      {"plus", "Operator"},
      {"rightarrow", "Operator"},
      {"infty", "OtherSymbols"},
  };
  for (const Case& c : cases) {
    tagCODEDATA* r = FindEntity(c.name, 0, 0, nullptr, 0);
    ASSERT_NE(r, nullptr) << c.name;
    std::string expected = std::string(" ") + c.trueOf + " ";
    for (const auto& [label, predicate] : predicates) {
      bool want = expected.find(std::string(" ") + label + " ") != std::string::npos;
      EXPECT_EQ((r->*predicate)(), want) << c.name << " Is" << label;
    }
  }
  EXPECT_TRUE(FindEntity("a", 1, 0, nullptr, 0)->IsItalic());
  EXPECT_TRUE(FindEntity("a", 0, 1, nullptr, 0)->IsBold());
  EXPECT_TRUE(FindEntity("Reject3", 0, 0, nullptr, 0)->attribute & CODEATTR_REJECT);
  EXPECT_TRUE(FindEntity("sqrt", 0, 0, nullptr, 0)->attribute & CODEATTR_RADICAL);
  EXPECT_TRUE(FindEntity("frac", 0, 0, nullptr, 0)->attribute & CODEATTR_FRACTION);
  EXPECT_TRUE(FindEntity("underlinedot", 0, 0, nullptr, 0)->attribute & CODEATTR_UNDERLINE);
  EXPECT_EQ(GlyphbankPack_IsReplaceCode(FindEntity("varlimsup", 0, 0, nullptr, 0)), 1);
  EXPECT_STREQ(GlyphbankPack_GetReplaceCode(FindEntity("varlimsup", 0, 0, nullptr, 0)), "lim");
  EXPECT_EQ(GlyphbankPack_IsReplaceCode(FindEntity("sin", 0, 0, nullptr, 0)), 0);
}

TEST_F(CodeTableContract, CategoriesCarryTheEditorsNamesAndFlags) {
  const char* keys[] = {"roman", "numeric", "latin", "greek", "german", "cyrillic", "calligraphic",
                        "script", "type writer", "numeric type writer", "latin ex", "blackboard bold",
                        "ligature", "symbol piece", "examination", "relative operator", "binary operator",
                        "bigsymbol", "arrow", "accent", "parenthesis", "othersymbols", "point",
                        "textsuperscript", "textsubscript", "function", "control key", "structure"};
  ASSERT_EQ(nCategoryCount, 28);
  int total = 0;
  for (int i = 0; i < nCategoryCount; ++i) {
    std::string lower = pCategorys[i].name;
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_STREQ(lower.c_str(), keys[i]);
    EXPECT_GE(pCategorys[i].level, 1);
    EXPECT_LE(pCategorys[i].level, 4);
    for (int k = 0; k < pCategorys[i].codeCount; ++k) EXPECT_EQ(pCategorys[i].codes[k]->category, &pCategorys[i]);
    total += pCategorys[i].codeCount;
  }
  EXPECT_EQ(total, nCodeCount);
  // Names as the node model compares them.
  EXPECT_STREQ(FindEntity("5", 0, 0, nullptr, 0)->CategoryName(), "Numeric");
  EXPECT_STREQ(FindEntity("alpha", 0, 0, nullptr, 0)->CategoryName(), "Greek");
  EXPECT_STREQ(FindEntity("leftpar", 0, 0, nullptr, 0)->CategoryName(), "Parenthesis");
  EXPECT_STREQ(FindEntity("sin", 0, 0, nullptr, 0)->CategoryName(), "Function");
  EXPECT_STREQ(FindEntity("int", 0, 0, nullptr, 0)->CategoryName(), "BigSymbol");
  EXPECT_TRUE(FindEntity("hat", 0, 0, nullptr, 0)->category->flags & CODECAT_ACCENT);
  EXPECT_TRUE(FindEntity("leq", 0, 0, nullptr, 0)->category->flags & CODECAT_OPERATOR);
  EXPECT_FALSE(FindEntity("alpha", 0, 0, nullptr, 0)->category->flags & (CODECAT_ACCENT | CODECAT_OPERATOR));
  // Menus drop records at level 0 or below: every record has a level.
  for (int i = 0; i < nCodeCount; ++i) EXPECT_GE(pCodeDatas[i].DisplayLevel(), 1) << pCodeDatas[i].entityName;
}

TEST_F(CodeTableContract, FontsAndLevelSetting) {
  ASSERT_GE(CodeLogFontCount(), 1);
  EXPECT_EQ(CodeLogFont(-1), nullptr);
  EXPECT_EQ(CodeLogFont(CodeLogFontCount()), nullptr);
  for (int i = 0; i < nCodeCount; ++i) {
    const tagCODEDATA& r = pCodeDatas[i];
    if (r.logFont != nullptr) {
      EXPECT_EQ(CodeLogFont(r.fontIndex), r.logFont) << r.entityName;
    }
  }
  std::u16string face = FindEntity("alpha", 0, 0, nullptr, 0)->logFont->lfFaceName;
  EXPECT_EQ(face, u"STIX");
  EXPECT_EQ(GlyphbankPack_DisplayLevel(), 4);
  EXPECT_EQ(GlyphbankPack_LevelSetting(0, 0, 0), 0);
  EXPECT_EQ(GlyphbankPack_LevelSetting(5, 0, 0), 0);
  EXPECT_EQ(GlyphbankPack_DisplayLevel(), 4);
  EXPECT_EQ(GlyphbankPack_LevelSetting(2, 0, 0), 1);
  EXPECT_EQ(GlyphbankPack_DisplayLevel(), 2);
  GlyphbankPack_LevelSetting(4, 0, 0);
}

TEST(CodeTableLifecycle, LookupsBeforeInitialisationAndAfterTerminationAreNull) {
  GlyphbankPack_Terminate();
  EXPECT_EQ(FindEntity("alpha", 0, 0, nullptr, 0), nullptr);
  EXPECT_EQ(FindCodeData(321), nullptr);
  EXPECT_EQ(nCodeCount, 0);
  EXPECT_EQ(CodeLogFontCount(), 0);
  ASSERT_EQ(GlyphbankPack_Initialize(), 1);
  EXPECT_EQ(GlyphbankPack_Initialize(), 1);
  EXPECT_NE(FindEntity("alpha", 0, 0, nullptr, 0), nullptr);
  EXPECT_STREQ(GlyphbankPack_LastError(), "");
  GlyphbankPack_Terminate();
}

}  // namespace
