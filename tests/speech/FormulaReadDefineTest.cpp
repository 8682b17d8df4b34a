// The formula reading definitions: the section grammar, loading the groups of a
// read-setting file and of ChemicalRead.txt beside it, choosing the definition that fits
// a unit, and filling its template.
#include "speech/FormulaReadDefine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/codetable/Glyphbank.h"
#include "platform/text/Encoding.h"
#include "platform/xml/Document.h"
#include "speech/MathUnitReader.h"
#include "speech/ReadSettingCommands.h"
#include "speech/ReadSettingFiles.h"
#include "speech/ReadStrings.h"
#include "speech/SpeechContext.h"
#include "speech/SpeechLibrary.h"
#include "tests/speech/SpeechTestFolder.h"

namespace {

namespace fs = std::filesystem;

// A definition in one line: each mode's template with its link set and "d" when it uses
// %DATA, then the conditions.
std::string Describe(const tagREADDEFINE& d) {
  // P, D and S stand for plain, detailed and smooth, in the index order of templates and flags.
  // For "%DATA %UNDER から %OVER まで" each part ends in 3d: %OVER is 1 and %UNDER is 2, and the d
  // comes from %DATA.
  std::string out;
  const char* labels[] = {"P", "D", "S"};
  for (std::size_t m = 0; m < 3; ++m) {
    out += std::string(labels[m]) + "[" + d.templates[m] + "]" + std::to_string(d.flags[m].links);
    if (d.flags[m].usesData) out += "d";
    out += " ";
  }
  // Conditions are printed in the order they are stored, so an expected string also checks the
  // sorting and not just the set of conditions.
  for (const tagREADCONDITION& c : d.conditions)
    out += "@" + text::Utf16ToUtf8(c.name) + (c.negate ? "!=" : "==") + text::Utf16ToUtf8(c.value) + " ";
  // The three mode parts have each left a blank at the end, so the string is never empty here and
  // just one trailing blank is dropped.
  out.pop_back();
  return out;
}

// Runs the two steps a section goes through: PrepareFormulaReadSection strips comments and cuts
// the lines into one string per definition, then each string is parsed alone. A wrong split
// therefore shows up as a wrong number of results.
std::vector<std::string> ParseSection(const std::vector<std::string>& lines) {
  std::vector<std::string> described;
  for (const std::string& definition : PrepareFormulaReadSection(lines))
    described.push_back(Describe(*ParseFormulaReadLine(definition)));
  return described;
}

// The same template in all three modes.
std::string All(const std::string& tmpl, const std::string& flags) {
  // The flags text is pasted as it stands, so it has to carry both the link sum and the optional
  // d, as in "16d". Conditions are appended by the caller.
  return "P[" + tmpl + "]" + flags + " D[" + tmpl + "]" + flags + " S[" + tmpl + "]" + flags;
}

// One input section and the Describe strings it must give. The number of expected strings matters
// too, because the vectors are compared whole.
struct ParseCase {
  const char* what;
  std::vector<std::string> lines;  // as the profile reader delivers them
  std::vector<std::string> expected;
};

TEST(FormulaReadSection, FollowsTheGrammar) {
  // The numbers are sums of link bits: 1 %OVER, 2 %UNDER, 4 %LSUP, 8 %LSUB, 16 %RSUP, and 64 to
  // 512 for the four second-level scripts. A mode without a template borrows one: plain takes
  // detail before smooth, while detail and smooth take plain when it is there. A template given as
  // "" counts as present and borrows nothing. In "%DATA, and %OVER" the comma cuts off "%DATA", so
  // the result has link set 1 and no d.
  const ParseCase cases[] = {
      {"a quoted template serves every mode", {"\"%DATA %UNDER から %OVER まで\""},
       {All("%DATA %UNDER から %OVER まで", "3d")}},
      {"a block without smooth: smooth speaks the plain template",
       {"{", "plain=\"P %RSUP\"", "detail=\"D %RSUP\"", "}"},
       {"P[P %RSUP]16 D[D %RSUP]16 S[P %RSUP]16"}},
      {"plain falls back to detail, then smooth", {"{detail=\"d\";smooth=\"s\"}", "smooth=\"s\""},
       {"P[d]0 D[d]0 S[s]0", All("s", "0")}},
      {"two mode words take one template", {"plain detail=\"x\";smooth=\"y\""}, {"P[x]0 D[x]0 S[y]0"}},
      {"an explicitly empty template stays empty", {"{plain=\"p\";smooth=\"\"}"}, {"P[p]0 D[p]0 S[]0"}},
      {"an operator with nothing after it is ignored", {"plain="}, {All("", "0")}},
      {"an unquoted comma cuts; the last piece serves every mode", {"%DATA, and %OVER"}, {All("and %OVER", "1")}},
      {"separators and operators inside quotes stay", {"plain=\"a,b;c:d\"", "\"a=b<c>d\""},
       {"P[a,b;c:d]0 D[a,b;c:d]0 S[a,b;c:d]0", All("a=b<c>d", "0")}},
      {"a run of separators is one", {"plain=\"p\",;,detail=\"d\""}, {"P[p]0 D[d]0 S[p]0"}},
      {"conditions sorted by name; != and <> negate, >= tests equality",
       {"{@type==frac;@class!=big;@size<>2;@kind>=x;\"%DATA\"}"},
       {All("%DATA", "0d") + " @class!=big @kind==x @size!=2 @type==frac"}},
      {"a blank before @ makes no condition", {"\"t\"; @style==bold"}, {All("t", "0")}},
      {"a condition without a value is ignored", {"@type==;\"t\""}, {All("t", "0")}},
      {"comments go, also inside quotes", {"\"a\" // says a", "/* one", "two */ \"b\"", "\"x//y\""},
       {All("a", "0"), All("b", "0"), All("x", "0")}},
      {"an unterminated block comment ends the section", {"\"a\"", "/* open", "\"b\""}, {All("a", "0")}},
      {"# placeholders: first occurrence removed, link still required", {"\"%DATA#RSUP\"", "\"#RSUP-#RSUP\""},
       {All("%DATA", "16d"), All("-#RSUP", "16")}},
      {"escapes", {"\"a\\tb\\n\\a\\r\\x\""}, {All("a\tb\n\a\r\\x", "0")}},
      {"a tab in quotes is a blank; outside it splits fields", {"\"a\tb\"", "plain\t\"t\""},
       {All("a b", "0"), All("", "0")}},
      {"a quote left open in a block closes at its line", {"{", "plain=\"abc", "detail=\"d\"", "}"},
       {"P[abc]0 D[d]0 S[abc]0"}},
      {"a quote left open outside a block ends at its line", {"\"abc", "\"%OVER\""},
       {All("abc", "0"), All("%OVER", "1")}},
      {"braces split definitions, also within a line", {"a {plain=\"x\"} b"},
       {All("a", "0"), All("x", "0"), All("b", "0")}},
      {"second-level placeholders", {"\"%LLSUP %LLSUB %RRSUP %RRSUB %LSUP %LSUB\""},
       {All("%LLSUP %LLSUB %RRSUP %RRSUB %LSUP %LSUB", std::to_string(64 + 128 + 256 + 512 + 4 + 8))}},
  };
  // EXPECT rather than ASSERT lets the remaining grammar cases run after one fails, and the text
  // in what tells which one it was.
  for (const ParseCase& c : cases) EXPECT_EQ(ParseSection(c.lines), c.expected) << c.what;
}

TEST(FormulaReadSection, HostileSectionsStayLinear) {
  // A block that never closes swallows the rest of the section as one definition.
  std::vector<std::string> lines{"{"};
  // The names run downwards from a19999 to a0, the reverse of the order wanted, so sorting by name
  // has real work to do on all 20000 of them.
  for (int i = 0; i < 20000; ++i) lines.push_back("@a" + std::to_string(19999 - i) + "==v");
  // No closing brace follows. The template must still be found after 20000 conditions, and the end
  // of the section must end the definition.
  lines.push_back("plain=\"last\"");
  std::vector<std::string> definitions = PrepareFormulaReadSection(lines);
  ASSERT_EQ(definitions.size(), 1u);
  // "a0" sorts before every other name because the comparison is by text. Index 2 is the smooth
  // template, which borrows "last" from plain since the block gives plain only.
  const auto parsed = ParseFormulaReadLine(definitions[0]);
  ASSERT_EQ(parsed->conditions.size(), 20000u);
  EXPECT_EQ(parsed->conditions.front().name, u"a0");
  EXPECT_EQ(parsed->templates[2], "last");

  // Braces and quotes only.
  const std::vector<std::string> noise(10000, "{{\"}}\"{\"");
  // No result is compared here. The loop only requires that splitting and parsing 10000 lines of
  // unbalanced braces and quotes comes to an end.
  for (const std::string& definition : PrepareFormulaReadSection(noise)) ParseFormulaReadLine(definition);
  // Empty blocks, bare separators and an empty quoted string may leave one definition between them
  // at the most.
  EXPECT_TRUE(PrepareFormulaReadSection({"{", "}", "{}", ";;;", "\"\""}).size() <= 1u);
}

TEST(FormulaReadConditions, AttributesOfTheUnit) {
  xml::Document doc;
  ASSERT_TRUE(doc.loadXML(std::string("<munit type=\"frac\" style=\"\">x</munit>")));
  const xml::Node unit = doc.documentElement();
  // Gives the braced lists below their vector type. Each entry is name, value and negate, so
  // {type, frac, true} reads as type != frac.
  const auto conditions = [](std::vector<tagREADCONDITION> c) { return c; };
  EXPECT_TRUE(MatchReadConditions(conditions({{u"type", u"frac", false}}), unit));
  // The conditions are joined by "and": type fits, but size is missing, and a missing attribute is
  // not equal to "2", so the whole list fails.
  EXPECT_FALSE(MatchReadConditions(conditions({{u"type", u"frac", false}, {u"size", u"2", false}}), unit));
  EXPECT_TRUE(MatchReadConditions(conditions({{u"size", u"2", true}}), unit)) << "!= holds on a missing attribute";
  EXPECT_FALSE(MatchReadConditions(conditions({{u"type", u"frac", true}}), unit));
  EXPECT_TRUE(MatchReadConditions(conditions({{u"style", u"bold", true}}), unit));
  // A missing attribute and an empty one differ under !=. The missing size above passed as
  // unequal, while style="" is compared by its value and so equals the empty string.
  EXPECT_FALSE(MatchReadConditions(conditions({{u"style", u"", true}}), unit)) << "present and empty is equal to empty";
  EXPECT_FALSE(MatchReadConditions({}, unit)) << "no condition never matches";
  EXPECT_TRUE(MatchReadConditions(conditions({{u"type", u"frac", true}}), xml::Node())) << "no element: all absent";

  // An empty string passes because it holds no character that is not a digit. A caller that needs
  // at least one digit has to test for empty itself.
  EXPECT_TRUE(IsAllDigits(u""));
  EXPECT_TRUE(IsAllDigits(u"0123456789"));
  EXPECT_FALSE(IsAllDigits(u"12a"));
  EXPECT_FALSE(IsAllDigits(u"１２")) << "full-width digits are not decimal digits here";
}

// ---- Loaded through the library's own start, on a folder of the test's own.

// The text as a UTF-16 file with its byte-order mark.
std::string Utf16File(const std::string& utf8) {
  // FF FE marks little-endian UTF-16, so the loop writes the low byte of each unit first: か,
  // U+304B, becomes 4B 30. A character outside the basic plane, such as 𝑥, is already two units in
  // the string and needs no special care.
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text::Utf8ToUtf16(utf8)) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

// CP932 has no byte-order mark, so none is written. Text passed here must stay within the
// characters that code page can hold.
std::string Cp932File(const std::string& utf8) { return text::Utf16ToCp932(text::Utf8ToUtf16(utf8)); }

// Distinctive words for the script framing and readings for the characters the links
// hold, so that what a link says in a filled template or in the unit's own words is exact.
const char kMainFile[] =
    "[Settings]\r\n"
    "description=formula definitions\r\n"
    "[ReadStrings]\r\n"
    "ReadEnd=\"|END\"\r\n"
    "ReadRight=\"RIGHT:\"\r\n"
    "ReadRsup2=RSUP2\r\nReadRsub2=RSUB2\r\nReadLsup2=LSUP2\r\nReadLsub2=LSUB2\r\n"
    "ReadOptRad1=\"POW<\"\r\nReadRsup1=\">POW\"\r\n"
    "[MathReadingCharacters]\r\n"
    "\"1\",,\"1\",\"1\",\"1\"\r\n\"2\",,\"2\",\"2\",\"2\"\r\n"
    "\"n\",,\"en\",\"en\",\"en\"\r\n"
    "[MathReading:sum,prod,coprod]\r\n"
    "\"%DATA %UNDER から %OVER まで\"\r\n"
    "[MathReading:x]\r\n"
    "\"%DATA ^ %RSUP\"\r\n"
    "\"%DATA ^ %RSUP _ %RSUB\"\r\n"
    "\"%DATA plain\"\r\n"
    "{@type==frac;\"%DATA cond\"}\r\n"
    "{@style!=bold;\"%DATA notbold %OVER\"}\r\n"
    "[MathReading:sum]\r\n"
    "\"second sum\"\r\n"
    "[MathReading:nosuch,prod,int]\r\n"
    "\"x\"\r\n"
    "[MathReading:a]\r\n"
    "\"small a 𝑥\"\r\n"
    "[MathReading:A]\r\n"
    "\"capital A\"\r\n"
    "[mathreading:alpha]\r\n"
    "\"not a formula section\"\r\n"
    "[MathReading:default,array]\r\n"
    "\"%DATA#RSUP\"\r\n"
    "{@type==frac;\"default cond\"}\r\n";

class FormulaReadDefine : public ::testing::Test {
 protected:
  // Both files have to be in the folder before Attach, because attaching is what loads them. The
  // read mode is set after it, so that each test starts in plain mode whatever the start left
  // there.
  void SetUp() override {
    library_.emplace("formulareaddefine");
    library_->Write("ReadSetting_t.txt", Utf16File(kMainFile));
    library_->Write("ChemicalRead.txt", Cp932File("[MathReading:default]\r\n\"化学 %DATA\"\r\n"));
    ASSERT_TRUE(library_->Attach());
    Speech().readMode = kReadModePlain;
  }
  void TearDown() override {
    // The folder object is held in an optional so that it can be destroyed here, ahead of the
    // fixture. Only then can the two counts below show what the library leaves behind.
    library_.reset();
    EXPECT_EQ(MainFormulaDefines().Count(), 0) << "the library frees its definitions when it leaves";
    EXPECT_EQ(ChemicalFormulaDefines().Count(), 0);
    // The speech context is shared by the whole process. Resetting it keeps a mode set by one
    // test, such as 7 or detailed, from reaching the next.
    ResetSpeechContext({});
  }

  // A record as the unit analysis makes it: the unit element, its links by type, and the
  // given reading and code record.
  tagMATHUNITDATA Unit(const std::string& xml, const char16_t* reading, const char* entity = nullptr) {
    // The document is a member because the returned record holds nodes of it, and the tree must
    // outlive this call.
    EXPECT_TRUE(doc_.loadXML(xml)) << xml;
    tagMATHUNITDATA unit;
    unit.unit = doc_.documentElement();
    unit.reading = reading;
    // Without an entity name the record has no code data, which is the case where a unit can be
    // spoken by its reading but has no entity name to offer.
    unit.codeData = entity != nullptr ? FindEntity(entity, 0, 0, nullptr, 0) : nullptr;
    for (xml::Node child = unit.unit.firstChild(); child; child = child.nextSibling()) {
      const std::u16string type = child.getAttribute(std::string_view("type"));
      // mode="2" marks a second-level script. It goes into a field of its own, so it sets another
      // link bit than a first-level script of the same type. With two links of the same type and
      // level the later one wins.
      const bool second = child.getAttribute(std::string_view("mode")) == u"2";
      if (type == u"upper") unit.upper = child;
      if (type == u"under") unit.under = child;
      if (type == u"rsup") (second ? unit.rightSup2 : unit.rightSup) = child;
      if (type == u"rsub") (second ? unit.rightSub2 : unit.rightSub) = child;
      if (type == u"lsup") (second ? unit.leftSup2 : unit.leftSup) = child;
      if (type == u"lsub") (second ? unit.leftSub2 : unit.leftSub) = child;
    }
    return unit;
  }
  // Goes the whole way: find the group, choose a definition by links and conditions, then fill it.
  // An unknown group name gives a null group, and that gives an empty string.
  std::u16string Apply(const char* group, tagMATHUNITDATA unit, int allowUnconditional = 1, int dataIsReading = 1) {
    return ApplyFormulaReadDefine(MainFormulaDefines().FindGroup(group), unit, 1, dataIsReading, 0,
                                  allowUnconditional);
  }
  // One definition's template filled for a unit.
  std::u16string Fill(const std::string& line, tagMATHUNITDATA unit) {
    // Skips the choice of a definition, so links and conditions are not checked against the unit.
    // That lets a template name links the unit does not have.
    const std::vector<std::string> definitions = PrepareFormulaReadSection({line});
    EXPECT_EQ(definitions.size(), 1u) << line;
    // The "?" makes the caller's comparison fail instead of indexing an empty vector, since the
    // EXPECT above does not stop the test.
    return definitions.empty() ? u"?" : FillFormulaReadTemplate(*ParseFormulaReadLine(definitions[0]), unit, 1, 0);
  }

  std::optional<speech_test::SpeechTestFolder> library_;
  xml::Document doc_;
};

TEST_F(FormulaReadDefine, LoadsGroupsSharingAndErrors) {
  const CFormulaReadDefine& main = MainFormulaDefines();
  // Eight groups from the file: sum, prod and coprod from one section, default and array from
  // another, and x, a and A alone. The later sections for sum and for nosuch, prod, int add none.
  ASSERT_EQ(main.Count(), 8);
  // Capital letters come before small ones in byte order, so A is 0 and a is 1. The order does not
  // depend on the order of sections in the file.
  const char* sorted[] = {"A", "a", "array", "coprod", "default", "prod", "sum", "x"};
  for (int i = 0; i < 8; ++i) {
    const tagREADGROUP* group = main.FindGroup(sorted[i]);
    ASSERT_NE(group, nullptr) << sorted[i];
    EXPECT_EQ(group->index, i) << "groups are kept in byte order";
    EXPECT_EQ(group->owner, &main);
  }
  EXPECT_EQ(main.FindGroup("SUM"), nullptr);
  EXPECT_EQ(main.FindGroup("alpha"), nullptr) << "the section prefix is case-sensitive";
  EXPECT_EQ(main.FindGroup("int"), nullptr) << "the names after a rejected first name are skipped";
  // Errors are listed in file order. The section naming nosuch, prod and int reports the unknown
  // name and the one already defined, while int gets neither a group nor an error.
  EXPECT_EQ(main.Errors(), (std::vector<std::string>{"Read Group Redefined Error! [sum]\n",
                                                     "Read Group Name Error! [nosuch]\n",
                                                     "Read Group Redefined Error! [prod]\n"}));

  tagREADGROUP* sum = main.FindGroup("sum");
  tagREADGROUP* prod = main.FindGroup("prod");
  tagREADGROUP* coprod = main.FindGroup("coprod");
  // A group is tied to the code table record of its name. "default" has no such record and is
  // still accepted, unlike nosuch.
  EXPECT_EQ(sum->entity, FindEntity("sum", 0, 0, nullptr, 0));
  EXPECT_EQ(main.FindGroup("default")->entity, nullptr);
  EXPECT_EQ(sum->shares, nullptr);
  // The first name of a section owns the definitions. The other names point to it through shares
  // and are chained from it in the order written: sum, prod, coprod. Their own lists stay empty,
  // so code that reads a group's definitions has to follow shares first.
  EXPECT_EQ(prod->shares, sum);
  EXPECT_EQ(coprod->shares, sum);
  EXPECT_EQ(sum->nextSharer, prod);
  EXPECT_EQ(prod->nextSharer, coprod);
  EXPECT_TRUE(prod->definitions.empty());
  ASSERT_EQ(sum->definitions.size(), 1u) << "a group defined again keeps its first definitions";
  EXPECT_EQ(sum->definitions[0]->templates[0], "%DATA %UNDER から %OVER まで");
  EXPECT_EQ(sum->definitions[0]->owner, sum);

  // [MathReading:A] and [MathReading:a] are different sections although the profile
  // rules compare section names without case; every character of a template survives.
  EXPECT_EQ(main.FindGroup("a")->definitions[0]->templates[0], "small a 𝑥");
  EXPECT_EQ(main.FindGroup("A")->definitions[0]->templates[0], "capital A");

  // Sorted by the plain link set, more conditions first, then file order.
  const tagREADGROUP* x = main.FindGroup("x");
  // The plain link sets are 0, 0, 1, 16 and a larger one for %RSUP with %RSUB. Of the two with 0,
  // "cond" has a condition and comes first although the file lists it later. A search from the
  // front thus meets the conditional definition before the general one.
  std::vector<std::string> order;
  for (const auto& d : x->definitions) order.push_back(d->templates[0] + "#" + std::to_string(d->index));
  EXPECT_EQ(order, (std::vector<std::string>{"%DATA cond#0", "%DATA plain#1", "%DATA notbold %OVER#2",
                                             "%DATA ^ %RSUP#3", "%DATA ^ %RSUP _ %RSUB#4"}));

  // The chemical set from the CP932 file beside it.
  ASSERT_EQ(ChemicalFormulaDefines().Count(), 1);
  EXPECT_EQ(ChemicalFormulaDefines().FindGroup("default")->definitions[0]->templates[0], "化学 %DATA");

  // A missing file changes nothing.
  CFormulaReadDefine other;
  EXPECT_FALSE(other.Load(library_->Path() / "missing.txt"));
  EXPECT_FALSE(other.Load({}));
  EXPECT_TRUE(other.Load(library_->Path() / "ReadSetting_t.txt"));
  // A failed load leaves the groups and the error list of the previous load in place, as the next
  // two checks show.
  EXPECT_FALSE(other.Load(library_->Path() / "missing.txt"));
  EXPECT_EQ(other.Count(), 8);
  EXPECT_EQ(other.Errors().size(), 3u);
  EXPECT_TRUE(other.Load(library_->Path() / "ReadSetting_t.txt")) << "loading again on top redefines every name";
  // Each name read again counts: three for sum, prod and coprod, one for x, one for the second
  // sum, two for nosuch and prod, one each for a and A, two for default and array. That makes 11,
  // and the three errors of the first load are gone.
  EXPECT_EQ(other.Errors().size(), 11u) << "the list of the last load only";
  other.Free();
  EXPECT_EQ(other.Count(), 0);
  EXPECT_FALSE(other.Errors().empty()) << "freeing keeps the error list";
}

TEST_F(FormulaReadDefine, ChoosesTheDefinitionThatFits) {
  // sum and prod share one template; the product speaks its own reading for %DATA.
  const std::string both = "<munit>s<mlink type=\"under\"/><mlink type=\"upper\"/></munit>";
  // Both links are there but empty, so filling leaves two blanks on each side of から. The pass over
  // double blanks makes them one.
  EXPECT_EQ(Apply("sum", Unit(both, u"SUM", "sum")), u"SUM から まで");
  EXPECT_EQ(Apply("prod", Unit(both, u"PROD", "prod")), u"PROD から まで");
  // The unit has link set 2 and the template needs 3, so the fallback speaks the reading and the
  // framed limit. The two blanks after "en" are its own and the one before the closing word.
  EXPECT_EQ(Apply("sum", Unit("<munit>s<mlink type=\"under\"><munit>n</munit></mlink></munit>", u"SUM", "sum")),
            u"SUMRSUB2 en  RSUB2|END ")
      << "a lower limit alone does not fit: the unit's own words and its script";

  // Exactly the links of the unit.
  EXPECT_EQ(Apply("x", Unit("<munit>x<mlink type=\"rsup\"/></munit>", u"X")), u"X ^ ");
  EXPECT_EQ(Apply("x", Unit("<munit>x<mlink type=\"rsup\"/><mlink type=\"rsub\"/></munit>", u"X")), u"X ^ _ ");
  // The second-level script fits none of the five templates, and the fallback does not speak it
  // either, so only the reading and a closing blank are left.
  EXPECT_EQ(Apply("x", Unit("<munit>x<mlink type=\"rsup\" mode=\"2\"/></munit>", u"X")), u"X ")
      << "a second-level script is another link";

  // A condition on the unit's attribute beats the unconditional definition.
  EXPECT_EQ(Apply("x", Unit("<munit type=\"frac\">x</munit>", u"X")), u"X cond");
  EXPECT_EQ(Apply("x", Unit("<munit type=\"root\">x</munit>", u"X")), u"X plain");
  // != holds when the attribute is missing.
  EXPECT_EQ(Apply("x", Unit("<munit>x<mlink type=\"upper\"/></munit>", u"X")), u"X notbold ");
  EXPECT_EQ(Apply("x", Unit("<munit style=\"bold\">x<mlink type=\"upper\"/></munit>", u"X")),
            u"XRSUP2  RSUP2|END ")
      << "nothing fits: an empty link is still framed by its words";

  // Without unconditional definitions only conditions speak.
  EXPECT_EQ(Apply("x", Unit("<munit type=\"frac\">x</munit>", u"X"), 0), u"X cond");
  // With unconditional definitions switched off, a unit that nothing fits gives an empty string
  // and not the fallback words, so the caller can tell that no definition spoke.
  EXPECT_EQ(Apply("x", Unit("<munit>x</munit>", u"X"), 0), u"");
  EXPECT_EQ(Apply("x", Unit("<munit>x<mlink type=\"upper\"/></munit>", u"X"), 0), u"X notbold ");

  // %DATA with #RSUP needs a right superscript and speaks only the unit; "array" shares it.
  EXPECT_EQ(Apply("array", Unit("<munit>y<mlink type=\"rsup\"/></munit>", u"Y")), u"Y");
  EXPECT_EQ(Apply("default", Unit("<munit>y</munit>", u"Y")), u"Y ");
  // With dataIsReading at 0 the entity name is spoken in place of the reading. Without a code
  // record that part is empty and just the closing blank of the fallback remains.
  EXPECT_EQ(Apply("default", Unit("<munit>y</munit>", u"Y"), 1, 0), u" ") << "no code record: no entity name";
  EXPECT_EQ(Apply("default", Unit("<munit>y</munit>", u"Y", "y"), 1, 0), u"y ");
  EXPECT_EQ(Apply("default", Unit("<munit>5</munit>", u"5")), u"5") << "a digit runs into the next one";
  EXPECT_EQ(Apply("default", Unit("<munit>.</munit>", u".")), u".");
  tagMATHUNITDATA prefixed = Unit("<munit>5</munit>", u"5");
  // The prefix is put before the unit's words as it is, including its own blank.
  prefixed.prefix = u"pre ";
  EXPECT_EQ(Apply("default", prefixed), u"pre 5");
  EXPECT_EQ(ApplyFormulaReadDefine(nullptr, prefixed, 1, 1, 0, 1), u"");

  // The array reader's lookup sees only a group's own definitions.
  const tagMATHUNITDATA frac = Unit("<munit type=\"frac\">y</munit>", u"Y");
  const tagREADDEFINE* found = FindConditionalDefine(MainFormulaDefines().FindGroup("default"), frac.unit);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->templates[0], "default cond");
  // array shares the definitions of default, yet this lookup does not follow shares and finds
  // nothing in array's own empty list. A caller that wants the shared ones must pass the owning
  // group.
  EXPECT_EQ(FindConditionalDefine(MainFormulaDefines().FindGroup("array"), frac.unit), nullptr);
  EXPECT_EQ(FindConditionalDefine(MainFormulaDefines().FindGroup("default"), Unit("<munit/>", u"").unit), nullptr);

  // The read mode chooses the template and its link set.
  const auto definition = ParseFormulaReadLine(PrepareFormulaReadSection({"{plain=\"P %RSUP\";detail=\"D\"}"})[0]);
  const tagMATHUNITDATA sup = Unit("<munit>z<mlink type=\"rsup\"/></munit>", u"Z");
  EXPECT_TRUE(MatchLinkMask(*definition, sup, kReadModePlain));
  EXPECT_TRUE(MatchLinkMask(*definition, sup, kReadModeSmooth)) << "smooth falls back to plain";
  EXPECT_FALSE(MatchLinkMask(*definition, sup, kReadModeDetailed));
  // The other form of MatchLinkMask takes one mode's flags directly. The detail template needs no
  // link and this unit has none, so the two sets are equal.
  EXPECT_TRUE(MatchLinkMask(definition->GetFlags(kReadModeDetailed), Unit("<munit>z</munit>", u"Z")));
}

TEST_F(FormulaReadDefine, FillsTheTemplate) {
  const tagMATHUNITDATA sup = Unit("<munit>x<mlink type=\"rsup\"/></munit>", u"X", "x");
  EXPECT_EQ(Fill("\"[%RSUP|%RSUP]\"", sup), u"[|]") << "every occurrence of a link is replaced";
  EXPECT_EQ(Fill("\"%DATA and %DATA\"", sup), u"X and X");
  EXPECT_EQ(Fill("\"%OVER %DATA\"", sup), u"%OVER X") << "a link the unit lacks stays as written";
  EXPECT_EQ(Fill("\"%DATA <<=tail\"", sup), u"Xtail") << "<<= takes the blank before it";
  // The mark takes one character before it, a blank, ● or ▲. In "tail ▲<<=end" that is the ▲, so
  // the blank before it stays.
  EXPECT_EQ(Fill("\"%DATA●<<=tail ▲<<=end\"", sup), u"Xtail end");
  // A mark at the very start leaves the later one in the template untouched as well, although that
  // one has a blank before it.
  EXPECT_EQ(Fill("\"<<=%DATA <<=x\"", sup), u"<<=X <<=x") << "not when the template starts with it";
  EXPECT_EQ(Fill("\"a ●<<=<<=b\"", sup), u"a b") << "a mark right after a mark takes nothing";
  // Pairs are replaced once from left to right and the result is not scanned again: four blanks
  // become two, and three commas become two.
  EXPECT_EQ(Fill("\"a    b,,,c\"", sup), u"a  b,,c") << "one pass over double blanks and double commas";
  EXPECT_EQ(Fill("\"%DATA\\t%DATA\\a\"", sup), u"X\tX\a");
  // A placeholder ends with its name and needs no separator after it: reading, X, reading, S gives
  // XXXS.
  EXPECT_EQ(Fill("\"%DATAX%DATAS\"", sup), u"XXXS");

  // The unit's reading is put in as it is, never read as placeholders again.
  tagMATHUNITDATA odd = Unit("<munit>x<mlink type=\"rsup\"/></munit>", u"%RSUP<<=");
  // The reading contains both a placeholder and a mark, and both come out as plain text. Filling
  // an inserted text again would lose the first and join the second to what precedes it.
  EXPECT_EQ(Fill("\"%DATA %RSUP\"", odd), u"%RSUP<<= ");

  // The read mode chooses the template.
  const std::string modes = "{plain=\"plain %DATA\";detail=\"detail %DATA\";smooth=\"smooth %DATA\"}";
  // Fill takes no mode argument; the template is picked by the mode in the shared speech context
  // at the time of the call.
  Speech().readMode = kReadModeDetailed;
  EXPECT_EQ(Fill(modes, sup), u"detail X");
  Speech().readMode = kReadModeSmooth;
  EXPECT_EQ(Fill(modes, sup), u"smooth X");
  Speech().readMode = 7;
  EXPECT_EQ(Fill(modes, sup), u"plain X") << "any other mode is the plain one";
}

TEST_F(FormulaReadDefine, TemplatesSpeakTheReadingsOfTheLinks) {
  // A link is read by the formula reader itself: "2" reads as the digit, "n" as its word
  // with the blank that keeps it apart from what follows.
  const tagMATHUNITDATA sup = Unit("<munit>x<mlink type=\"rsup\"><munit>2</munit></mlink></munit>", u"X", "x");
  EXPECT_EQ(Fill("\"%DATA to the %RSUP, %RSUP again\"", sup), u"X to the 2, 2 again")
      << "every occurrence speaks the script";
  // The full path gives the same reading of the script: the link set is 16, so "%DATA ^ %RSUP" is
  // chosen from the five definitions of x.
  EXPECT_EQ(Apply("x", sup), u"X ^ 2");

  // A second-level script loses the blanks at its ends (when it reads as two characters
  // or more); a first-level one keeps them.
  const tagMATHUNITDATA levels = Unit(
      "<munit>x<mlink type=\"rsub\"><pause/><munit>n</munit></mlink>"
      "<mlink type=\"rsub\" mode=\"2\"><pause/><munit>n</munit></mlink>"
      "<mlink type=\"rsup\" mode=\"2\"><munit>n</munit></mlink>"
      "<mlink type=\"lsup\" mode=\"2\"><pause/></mlink></munit>",
      u"X");
  // The pause reads as a blank and n as "en" with a blank after it. First-level %RSUB keeps both,
  // giving " en ", while the second-level ones are trimmed to "en". The last script is a lone
  // blank, too short to be trimmed.
  EXPECT_EQ(Fill("\"[%RSUB][%RRSUB][%RRSUP][%LLSUP]\"", levels), u"[ en ][en][en][ ]");

  // A link's reading goes in as it stands: placeholders and pause marks in it are text.
  const tagMATHUNITDATA odd = Unit(
      "<munit>x<mlink type=\"rsup\"><munit alt_text=\"%DATA&lt;&lt;=%RSUP\">q</munit></mlink></munit>", u"X");
  // The alternative text of the script is "%DATA<<=%RSUP" after the XML is decoded. It is inserted
  // whole, while the mark written in the template still removes the blank before "!".
  EXPECT_EQ(Fill("\"%DATA ^ %RSUP <<=!\"", odd), u"X ^ %DATA<<=%RSUP!")
      << "only the template's own <<= takes the blank before it";
}

TEST_F(FormulaReadDefine, NothingFitsTheUnitSpeaksItsScripts) {
  // No definition of "default" fits these links: the unit's words, then its first-level
  // scripts and limits as the formula reader frames them, then a blank.
  const std::string links =
      "<mlink type=\"lsup\"><munit>1</munit></mlink><mlink type=\"rsup\"><munit>2</munit></mlink>"
      "<mlink type=\"rsub\"><munit>n</munit></mlink><mlink type=\"rsub\" mode=\"2\"><munit>1</munit></mlink>";
  // In order: the left superscript 1, the right superscript 2 between its power words, and the
  // right subscript n after RIGHT:. The second-level subscript 1 is not spoken. The digit 1 brings
  // no blank of its own, so LSUP2 has one blank on each side of it, while "en" is followed by two.
  const std::u16string scripts = u"LSUP2 1 LSUP2|ENDPOW<2>POWRIGHT:RSUB2 en  RSUB2|END";
  EXPECT_EQ(Apply("default", Unit("<munit>y" + links + "</munit>", u"Y")), u"Y" + scripts + u" ");
  EXPECT_EQ(Apply("default", Unit("<munit>5" + links + "</munit>", u"5")), u"5" + scripts + u" ")
      << "a digit with scripts does not run into the next one";
  EXPECT_EQ(Apply("default", Unit("<munit>y" + links + "</munit>", u"Y", "y"), 1, 0), u"y" + scripts + u" ")
      << "the entity name in place of the reading";
  tagMATHUNITDATA prefixed = Unit("<munit>y" + links + "</munit>", u"Y");
  prefixed.prefix = u"pre ";
  EXPECT_EQ(Apply("default", prefixed), u"pre Y" + scripts) << "after a prefix no closing blank";

  // In Detail mode a right subscript is spoken between blanks only.
  Speech().readMode = kReadModeDetailed;
  // The three blanks at the end are the one that belongs to "en", the one after the subscript, and
  // the closing blank of the fallback.
  EXPECT_EQ(Apply("default", Unit("<munit>y<mlink type=\"rsub\"><munit>n</munit></mlink></munit>", u"Y")),
            u"Y en   ");
}

TEST_F(FormulaReadDefine, ReloadsWithTheReadSetting) {
  EXPECT_NE(MainFormulaDefines().FindGroup("x"), nullptr);
  library_->Write("ReadSetting_t.txt", Utf16File("[MathReading:y]\r\n\"why\"\r\n"));
  // The file is read again from the same path. The count of 1 shows that the eight old groups were
  // dropped first, unlike Load, which adds to what is there.
  EXPECT_TRUE(OrvaneVXR_ReloadMathReading());
  EXPECT_EQ(MainFormulaDefines().Count(), 1);
  EXPECT_EQ(MainFormulaDefines().FindGroup("y")->definitions[0]->templates[0], "why");
  EXPECT_TRUE(MainFormulaDefines().Errors().empty());
  EXPECT_EQ(ChemicalFormulaDefines().Count(), 1) << "only the main set is reloaded";

  library_->Write("ReadSetting_t.txt", Utf16File("[ReadStrings]\r\n"));
  EXPECT_FALSE(OrvaneVXR_ReloadMathReading()) << "no formula section: no group";
  // The result is false and the set is empty: a reload that finds no group does not keep the
  // previous definitions.
  EXPECT_EQ(MainFormulaDefines().Count(), 0);

  // Another read-setting file in a folder without ChemicalRead.txt: both sets follow it.
  library_->Write(fs::path("other") / "ReadSetting_u.txt", "\xEF\xBB\xBF[MathReading:z,extension]\r\n\"ゼット 𝑧\"\r\n");
  // This file is UTF-8 with a byte-order mark, where the earlier ones were UTF-16, and 𝑧 in its
  // template must survive that route too.
  ASSERT_TRUE(LoadReadSetting(library_->Path() / "other" / "ReadSetting_u.txt", false));
  ASSERT_EQ(MainFormulaDefines().Count(), 2);
  EXPECT_EQ(MainFormulaDefines().FindGroup("extension")->shares, MainFormulaDefines().FindGroup("z"));
  EXPECT_EQ(MainFormulaDefines().FindGroup("z")->definitions[0]->templates[0], "ゼット 𝑧");
  // The chemical set loaded at the start must not linger when the new folder has no such file.
  EXPECT_EQ(ChemicalFormulaDefines().Count(), 0);
}

TEST_F(FormulaReadDefine, EveryEntityNameAsItsOwnGroup) {
  // One section per entity name of the code table (letters of both cases among them),
  // among many sections of other names.
  std::set<std::string> names;
  // Several records may carry the same entity name or none. The set keeps each name once, as a
  // repeated section would be reported as a redefinition.
  for (int i = 0; i < nCodeCount; ++i)
    if (*pCodeDatas[i].entityName != '\0') names.insert(pCodeDatas[i].entityName);
  // Guards against an empty or nearly empty code table, with which the loops below would pass
  // without testing much.
  ASSERT_GT(names.size(), 500u);
  std::string file = "[MathReading:default]\r\n";
  for (const std::string& name : names) {
    // These sections lie between the formula sections and must be left out, or their "x" would
    // turn up as a definition.
    file += "[Other " + name + "]\r\n\"x\"\r\n";
    file += "[MathReading:" + name + "]\r\n\"T " + name + "\"\r\n";
  }
  library_->Write("many.txt", Utf16File(file));
  CFormulaReadDefine defines;
  ASSERT_TRUE(defines.Load(library_->Path() / "many.txt"));
  // The one extra group is default. Its section has no lines, so a header alone is enough to make
  // a group.
  EXPECT_EQ(defines.Count(), static_cast<int>(names.size()) + 1);
  // Names that differ only in case would be reported as redefined if sections or groups were
  // compared without case.
  EXPECT_TRUE(defines.Errors().empty());
  for (const std::string& name : names) {
    const tagREADGROUP* group = defines.FindGroup(name);
    ASSERT_NE(group, nullptr) << name;
    // Exactly one definition with the group's own name in it shows that no section took lines from
    // a neighbour or from one whose name differs only in case.
    ASSERT_EQ(group->definitions.size(), 1u) << name;
    EXPECT_EQ(group->definitions[0]->templates[0], "T " + name);
  }
}

}  // namespace
