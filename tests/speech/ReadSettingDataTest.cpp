// The speech data the product ships: the Japanese and English read-setting files, their
// chemical readings and the highlight-split brackets, read back from the UTF-16 files the
// build puts beside the speech library. What users hear comes from here, so every
// reading string must have a text in every read mode, and every character that can stand
// in a formula must have a reading in every mode.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/codetable/CodeTable.h"
#include "platform/text/Encoding.h"
#include "tests/platform/codetable/TestFiles.h"
#include "tests/speech/ReadSettingFiles.h"

namespace {

using speech_test::FindReadChar;
using speech_test::FindReadString;
using speech_test::LoadReadSettingFile;
using speech_test::ReadSettingFile;

// The reading strings the library exports, in its table order.
const char16_t* const kReadStringKeys[] = {
#define READ_STRING(key) u## #key,
#include "speech/ReadStringKeys.def"
#undef READ_STRING
};

const char16_t* const kElementSymbols[] = {
    u"H", u"He", u"Li", u"Be", u"B", u"C", u"N", u"O", u"F", u"Ne", u"Na", u"Mg", u"Al", u"Si",
    u"P", u"S", u"Cl", u"Ar", u"K", u"Ca", u"Sc", u"Ti", u"V", u"Cr", u"Mn", u"Fe", u"Co", u"Ni",
    u"Cu", u"Zn", u"Ga", u"Ge", u"As", u"Se", u"Br", u"Kr", u"Rb", u"Sr", u"Y", u"Zr", u"Nb", u"Mo",
    u"Tc", u"Ru", u"Rh", u"Pd", u"Ag", u"Cd", u"In", u"Sn", u"Sb", u"Te", u"I", u"Xe", u"Cs", u"Ba",
    u"La", u"Ce", u"Pr", u"Nd", u"Pm", u"Sm", u"Eu", u"Gd", u"Tb", u"Dy", u"Ho", u"Er", u"Tm",
    u"Yb", u"Lu", u"Hf", u"Ta", u"W", u"Re", u"Os", u"Ir", u"Pt", u"Au", u"Hg", u"Tl", u"Pb", u"Bi",
    u"Po", u"At", u"Rn", u"Fr", u"Ra", u"Ac", u"Th", u"Pa", u"U", u"Np", u"Pu", u"Am", u"Cm", u"Bk",
    u"Cf", u"Es", u"Fm", u"Md", u"No", u"Lr", u"Rf", u"Db", u"Sg", u"Bh", u"Hs", u"Mt", u"Ds",
    u"Rg", u"Cn", u"Nh", u"Fl", u"Mc", u"Lv", u"Ts", u"Og",
};

struct LanguageFiles {
  const char* name;
  const char* readSetting;  // relative to the library's folder
  const char* chemical;
};

const LanguageFiles kLanguages[] = {
    {"Japanese", "ReadSettings/ReadSetting_日本語.txt", "ReadSettings/ChemicalRead.txt"},
    {"English", "ReadSettings/English/ReadSetting_English.txt", "ReadSettings/English/ChemicalRead.txt"},
};

std::string DataPath(const char* relative) { return std::string(SAYVANE_SPEECH_DATA_DIR) + "/" + relative; }

std::string U8(std::u16string_view s) { return text::Utf16ToUtf8(s); }

const ReadSettingFile& Loaded(const char* relative) {
  static std::map<std::string, ReadSettingFile> cache;
  auto it = cache.find(relative);
  if (it == cache.end()) {
    auto file = LoadReadSettingFile(DataPath(relative));
    if (!file) ADD_FAILURE() << "cannot read " << DataPath(relative);
    it = cache.emplace(relative, file ? std::move(*file) : ReadSettingFile()).first;
  }
  return it->second;
}

codetable::CodeTable& Codes() {
  static codetable::CodeTable table;
  static bool loaded = [] {
    using codetable_test::ReadSourceFile;
    auto result = table.Load(ReadSourceFile("data/codetable/codes.tsv"), ReadSourceFile("data/codetable/categories.tsv"),
                             ReadSourceFile("data/codetable/fonts.tsv"));
    EXPECT_TRUE(result) << result.message;
    return true;
  }();
  (void)loaded;
  return table;
}

// A character that can stand in a document, in its text or in a formula: the plain
// record of every entity and style (its italic and bold variants are read through it; the
// table keys on entity and style), the control characters a user types or recognition
// leaves (spaces, tab, line breaks, reject marks, the inline-style mark) included. Not:
// the structure records (pages, tables, cells, the operators of written calculations),
// which are elements of the markup and never characters; the line end, which the reading
// strings speak; and the null character, which the formula reader silences by its code.
// Any other character without a line is spoken by its internal name ("leftpar").
bool CanStandInADocument(const tagCODEDATA& record) {
  if (record.variantKind != CODEVAR_PLAIN) return false;
  if (std::string_view(record.CategoryName()) == "Structure") return false;
  if ((record.attribute & CODEATTR_LINEEND) != 0) return false;
  return std::string_view(record.entityName) != "Null";
}

class ReadSettingData : public testing::TestWithParam<LanguageFiles> {};

TEST_P(ReadSettingData, FileIsUtf16AndEveryLineParses) {
  for (const char* relative : {GetParam().readSetting, GetParam().chemical}) {
    const auto& file = Loaded(relative);
    EXPECT_TRUE(file.utf16) << relative << " must start with the byte-order mark FF FE";
    for (const auto& error : file.errors) ADD_FAILURE() << relative << ": cannot parse " << U8(error);
  }
  const auto& file = Loaded(GetParam().readSetting);
  for (const char16_t* key : {u"description", u"language", u"version"}) {
    auto value = file.ini.FindValue(u"Settings", key);
    EXPECT_TRUE(value && !value->empty()) << U8(key);
  }
  bool hasDefinitionSection = false;
  for (const auto& section : file.ini.SectionNames())
    hasDefinitionSection |= section.rfind(u"MathReading:", 0) == 0;
  EXPECT_TRUE(hasDefinitionSection);
}

TEST_P(ReadSettingData, EveryReadingStringOnceInTableOrderWithThreeTexts) {
  const auto& file = Loaded(GetParam().readSetting);
  std::vector<std::u16string> keys;
  for (const auto& line : file.strings) keys.push_back(line.key);
  std::vector<std::u16string> expected(std::begin(kReadStringKeys), std::end(kReadStringKeys));
  ASSERT_GE(expected.size(), 202u);  // the specified table and the program's own after it
  EXPECT_EQ(keys, expected);  // no key missing, misspelt (case counts), doubled or unknown
  for (const auto& line : file.strings)
    for (int mode = 0; mode < 3; ++mode)
      EXPECT_FALSE(line.variants[mode].empty()) << U8(line.key) << " variant " << mode;
}

TEST_P(ReadSettingData, PlaceholdersAndVoiceMarksWhereTheReaderExpectsThem) {
  const auto& file = Loaded(GetParam().readSetting);
  // Texts used as printf formats receive one number; the table templates their names.
  const std::set<std::u16string> printfFormats = {u"ReadArrayLineFirst", u"ReadArrayLine", u"ReadHissanLineFirst",
                                                  u"ReadHissanLine", u"ReadHissanStep"};
  const std::map<std::u16string, std::vector<std::u16string>> templates = {
      {u"ReadTableStart", {u"%ROWS", u"%COLS"}},
      {u"ReadTableRowInfo", {u"%ROW"}},
      {u"ReadTableColumnInfo", {u"%COL"}},
      {u"ReadTableCellInfo", {u"%CELL"}}};
  for (const auto& line : file.strings) {
    for (const auto& text : line.variants) {
      if (printfFormats.count(line.key)) {
        EXPECT_EQ(text.find(u"%d"), text.rfind(u'%')) << U8(line.key) << ": " << U8(text);
        EXPECT_NE(text.find(u"%d"), std::u16string::npos) << U8(line.key);
      } else if (auto t = templates.find(line.key); t != templates.end()) {
        for (const auto& name : t->second) EXPECT_NE(text.find(name), std::u16string::npos) << U8(line.key);
      } else {
        EXPECT_EQ(text.find(u'%'), std::u16string::npos) << U8(line.key) << ": " << U8(text);
      }
      // Only the formula frame switches voices: math voice after its start, text after.
      if (line.key == u"ReadMathStart")
        EXPECT_NE(text.find(u"\u0007\u0002"), std::u16string::npos);
      else if (line.key == u"ReadMathEnd")
        EXPECT_NE(text.find(u"\u0007\u0001"), std::u16string::npos);
      else
        EXPECT_EQ(text.find(u'\u0007'), std::u16string::npos) << U8(line.key);
    }
  }
}

TEST_P(ReadSettingData, EveryCharacterOfADocumentHasAReadingInEveryMode) {
  const auto& file = Loaded(GetParam().readSetting);
  auto& codes = Codes();
  int covered = 0;
  for (int i = 0; i < codes.RecordCount(); ++i) {
    const tagCODEDATA& record = codes.Records()[i];
    if (!CanStandInADocument(record)) continue;
    auto entity = text::Utf8ToUtf16(record.entityName);
    auto style = text::Utf8ToUtf16(record.styleName);
    const auto* line = FindReadChar(file, entity, style);
    if (!line) {
      ADD_FAILURE() << "no reading for " << record.entityName << " / " << record.styleName;
      continue;
    }
    for (int field = 2; field < 5; ++field)
      EXPECT_FALSE((*line)[field].empty()) << record.entityName << " / " << record.styleName << " field " << field;
    ++covered;
  }
  EXPECT_GT(covered, 1170);
}

// What a synthesiser would spell out or drop instead of saying: half-width katakana ("ﾉ"
// is read as a letter name, not as the syllable), control characters other than the
// voice marks of the formula frame and line breaks, replacement and private-use
// characters; in the English file anything but printable ASCII. Checked in every reading
// string, character reading and formula definition of both files and their chemical
// readings.
std::string JunkIn(std::u16string_view text, bool english) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\a' && i + 1 < text.size() && text[i + 1] >= 1 && text[i + 1] <= 6) {
      ++i;  // a voice mark: BEL and its code
      continue;
    }
    if (c == u'\r' || c == u'\n') continue;
    const bool halfWidthKana = c >= 0xFF61 && c <= 0xFF9F;
    const bool control = c < 0x20 || (c >= 0x7F && c < 0xA0);
    const bool replacementOrPrivate = c == 0xFFFD || (c >= 0xE000 && c <= 0xF8FF);
    if (halfWidthKana || control || replacementOrPrivate || (english && c >= 0x7F)) {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
      return code;
    }
  }
  return {};
}

TEST_P(ReadSettingData, ReadingsHoldNothingASynthesiserSpellsOut) {
  const bool english = std::string_view(GetParam().name) == "English";
  for (const char* relative : {GetParam().readSetting, GetParam().chemical}) {
    const auto& file = Loaded(relative);
    std::vector<std::pair<std::u16string, std::u16string>> readings;  // where, text
    for (const auto& line : file.strings)
      for (const auto& variant : line.variants) readings.emplace_back(line.key, variant);
    for (const auto& line : file.chars)
      for (int field = 2; field < 8; ++field) readings.emplace_back(line[0], line[field]);
    for (const auto& section : file.ini.SectionNames()) {
      if (!section.starts_with(u"MathReading:")) continue;
      for (const auto& line : file.ini.SectionLines(section)) readings.emplace_back(section, line);
    }
    for (const auto& [where, text] : readings) {
      const std::string junk = JunkIn(text, english);
      EXPECT_TRUE(junk.empty()) << relative << ": " << junk << " in " << U8(where) << ": " << U8(text);
    }
  }
}

// English character readings are the words a mathematics teacher says ("times",
// "infinity", "right arrow", "lowercase a with acute"), never the character's catalogue
// name ("multiplication sign", "rightwards arrow", "small a with acute"). The Japanese
// file has no such names to hear: its words are checked by the spoken-formula tables.
TEST(EnglishCharacterReadings, AreATeachersWordsNotCatalogueNames) {
  static const std::regex catalogue(
      "\\b(rightwards|leftwards|upwards|downwards|solidus|vulgar|n-ary|operator|low line|commercial at|barb|"
      "caron accent|diaeresis|extensible|horizontal ellipsis|midline|superscript digit|quotation mark|double-struck|"
      "small [a-z]|(plus|minus|multiplication|division|plus-minus|minus-plus|infinity|integral|summation|"
      "product|coproduct|square root|union|intersection|angle|degree|percent|dollar|yen|cent|pound|micro|"
      "empty set|therefore|because|dagger|section|copyright|registered|hyphen|dash|colon|semicolon|"
      "question mark|exclamation mark|factorial|triangle|parallelogram|precedes|succeeds|smile|frown|angstrom|"
      "per mille|partial derivative|pitchfork|not) sign)\\b");
  for (const char* relative : {kLanguages[1].readSetting, kLanguages[1].chemical}) {
    for (const auto& line : Loaded(relative).chars) {
      for (int field = 2; field < 5; ++field) {
        const std::string reading = U8(line[field]);
        EXPECT_FALSE(std::regex_search(reading, catalogue))
            << relative << ": " << U8(line[0]) << (line[1].empty() ? "" : "/" + U8(line[1])) << ": " << reading;
      }
    }
  }
}

TEST_P(ReadSettingData, EveryCharacterLineNamesOneCodeRecord) {
  // A line the code table does not know is never found by the reader; two lines with the
  // same keys leave only the first.
  const auto& file = Loaded(GetParam().readSetting);
  std::set<std::pair<std::u16string, std::u16string>> seen;
  for (const auto& line : file.chars) {
    EXPECT_TRUE(seen.insert({line[0], line[1]}).second) << "twice: " << U8(line[0]) << " / " << U8(line[1]);
    auto* record = Codes().FindEntity(U8(line[0]), false, false, U8(line[1]), false);
    ASSERT_NE(record, nullptr) << U8(line[0]) << " / " << U8(line[1]);
    EXPECT_EQ(std::string(record->entityName), U8(line[0]));
    EXPECT_EQ(std::string(record->styleName), U8(line[1]));
  }
}

TEST_P(ReadSettingData, PrimeReadingsMatchTheStringsTheScriptReaderComparesWith) {
  // A simple superscript that reads as a prime drops the power word only when its reading
  // equals the prime reading string of the same mode.
  const auto& file = Loaded(GetParam().readSetting);
  const std::pair<const char16_t*, const char16_t*> pairs[] = {
      {u"prime", u"ReadOptPrime"}, {u"doubleprime", u"ReadOptDprime"}, {u"tripleprime", u"ReadOptTprime"}};
  for (const auto& [entity, key] : pairs) {
    const auto* line = FindReadChar(file, entity, u"");
    const auto* strings = FindReadString(file, key);
    ASSERT_TRUE(line && strings) << U8(entity);
    for (int mode = 0; mode < 3; ++mode) EXPECT_EQ((*line)[2 + mode], (*strings)[mode]) << U8(entity) << " " << mode;
  }
}

TEST_P(ReadSettingData, ChemicalReadingsNameEveryElement) {
  const auto& file = Loaded(GetParam().chemical);
  ASSERT_EQ(std::size(kElementSymbols), 118u);
  for (const char16_t* symbol : kElementSymbols) {
    const auto* line = FindReadChar(file, symbol, u"");
    ASSERT_NE(line, nullptr) << U8(symbol);
    for (int field = 2; field < 5; ++field) EXPECT_FALSE((*line)[field].empty()) << U8(symbol);
  }
  for (const char16_t* entity : {u"SingleBond", u"DoubleBond", u"TripleBond", u"plus", u"minus", u"rightarrow",
                                 u"rightleftharpoons"})
    EXPECT_NE(FindReadChar(file, entity, u""), nullptr) << U8(entity);
}

INSTANTIATE_TEST_SUITE_P(Languages, ReadSettingData, testing::ValuesIn(kLanguages),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HighlightSplitPars, PairsOpeningWithClosingBracketsInTheAnsiCodePage) {
  // The loader reads section DATA line by line, drops backslashes and pairs the first
  // two characters; the texts are narrow, so every bracket must exist in CP932.
  auto bytes = speech_test::ReadBytes(DataPath("HighlightSplitPars.txt"));
  ASSERT_TRUE(bytes);
  auto ini = profile::IniFile::Parse(*bytes);
  std::u16string left, right;
  for (auto line : ini.SectionLines(u"DATA")) {
    std::erase(line, u'\\');
    EXPECT_EQ(line.size(), 2u) << U8(line);
    if (line.size() < 2) continue;
    left += line[0];
    right += line[1];
  }
  EXPECT_EQ(left.size(), right.size()) << U8(left) << " " << U8(right);
  EXPECT_TRUE(text::IsAnsiRepresentable(left)) << U8(left);
  EXPECT_TRUE(text::IsAnsiRepresentable(right)) << U8(right);
  EXPECT_EQ(std::set<char16_t>(left.begin(), left.end()).size(), left.size()) << "a bracket twice: " << U8(left);
  for (char16_t c : std::u16string(u"([{（『〔｛「［【〈《")) EXPECT_NE(left.find(c), std::u16string::npos) << U8(left);
  for (char16_t c : std::u16string(u")]}）』〕｝」］】〉》")) EXPECT_NE(right.find(c), std::u16string::npos);
}

// Prints what each file says for a sample of characters and strings:
//   test_read_setting_data --gtest_also_run_disabled_tests --gtest_filter='*PrintSamples*'
TEST(ReadSettingSamples, DISABLED_PrintSamples) {
  const std::pair<const char16_t*, const char16_t*> chars[] = {
      {u"x", u""},       {u"A", u""},     {u"alpha", u""},    {u"Sigma", u""}, {u"2", u""},
      {u"plus", u""},    {u"minus", u""}, {u"times", u""},    {u"div", u""},   {u"equal", u""},
      {u"leq", u""},     {u"int", u""},   {u"sum", u""},      {u"sqrt", u""},  {u"infty", u""},
      {u"R", u"Bbb"},    {u"L", u"cal"},  {u"L", u"scr"},     {u"g", u"frak"}, {u"rightarrow", u""},
      {u"Rightarrow", u""}, {u"sin", u""}, {u"leftpar", u""}, {u"vec", u""},   {u"Aacute", u""}};
  const char16_t* strings[] = {u"InNumerator", u"EndNumerator", u"ReadMathStart", u"ReadMathEnd",
                               u"ReadOptRad1", u"ReadRsup1",    u"ReadTableStart", u"InputModeMath"};
  auto show = [](std::u16string text) {
    for (auto& c : text)
      if (c < 0x20) c = u'^';
    return U8(text);
  };
  for (const auto& language : kLanguages) {
    std::printf("== %s: %s\n", language.name, language.readSetting);
    const auto& file = Loaded(language.readSetting);
    for (const auto& [entity, style] : chars) {
      const auto* line = FindReadChar(file, entity, style);
      std::printf("  %-12s %-5s | %s | %s | %s\n", U8(entity).c_str(), U8(style).c_str(),
                  line ? show((*line)[2]).c_str() : "-", line ? show((*line)[3]).c_str() : "-",
                  line ? show((*line)[4]).c_str() : "-");
    }
    for (const char16_t* key : strings) {
      const auto* v = FindReadString(file, key);
      std::printf("  %-16s | %s | %s | %s\n", U8(key).c_str(), v ? show((*v)[0]).c_str() : "-",
                  v ? show((*v)[1]).c_str() : "-", v ? show((*v)[2]).c_str() : "-");
    }
    const auto& chemical = Loaded(language.chemical);
    for (const char16_t* symbol : {u"H", u"Na", u"Cl", u"Fe", u"Og"}) {
      const auto* line = FindReadChar(chemical, symbol, u"");
      std::printf("  chem %-4s | %s\n", U8(symbol).c_str(), line ? show((*line)[3]).c_str() : "-");
    }
  }
}

}  // namespace
