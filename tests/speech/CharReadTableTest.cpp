// The character reading table: its line format, the shipped tables, lookups, the read
// modes with the user's overrides, saving in the file's own encoding, and the one-time
// conversion of the old ReadingCharacters section.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/codetable/Glyphbank.h"
#include "platform/profile/IniFile.h"
#include "platform/text/Encoding.h"
#include "speech/MathReadTable.h"
#include "tests/support/FileBytes.h"

namespace fs = std::filesystem;
using test_support::ReadBytes;

namespace {

std::string U8(std::u16string_view s) { return text::Utf16ToUtf8(s); }

// Binary mode keeps the encoded bytes as they are, CR LF pairs included, and truncation drops what
// an earlier file of that name held.
void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

enum class Enc { Utf16, Utf8, Cp932 };

// The file a user would have: the text with CR LF line ends in the given encoding.
std::string Encode(std::u16string_view text, Enc enc) {
  // Line ends are expanded on the UTF-16 text, before encoding, so the three encodings share one
  // step. The input must use bare LF, since an existing CR LF would turn into CR CR LF.
  std::u16string crlf;
  for (char16_t c : text) {
    if (c == u'\n') crlf.push_back(u'\r');
    crlf.push_back(c);
  }
  switch (enc) {
    case Enc::Utf16: {
      // FF FE is the little-endian byte order mark, so the low byte of each unit goes first:
      // U+30A2 is written as A2 30. Surrogate pairs pass through as two units.
      std::string bytes = "\xFF\xFE";
      for (char16_t c : crlf) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
      }
      return bytes;
    }
    case Enc::Utf8: return "\xEF\xBB\xBF" + text::Utf16ToUtf8(crlf);
    // CP932 has no byte order mark, so a reader has to recognise it from the absence of one.
    case Enc::Cp932: return text::Utf16ToCp932(crlf);
  }
  return {};
}

profile::IniFile ParseFile(const fs::path& path) { return profile::IniFile::Parse(ReadBytes(path)); }

// Gives a test its own directory and puts back the process-wide read mode and tables afterwards,
// so that tests do not depend on their order.
class CharReadTableTest : public testing::Test {
 protected:
  // The code table must be loaded before a test looks up entities or expects lines to be bound to
  // records. It is loaded once for the suite.
  static void SetUpTestSuite() { ASSERT_EQ(GlyphbankPack_Initialize(), 1) << GlyphbankPack_LastError(); }

  void SetUp() override {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    // Process id and test name keep test processes that run side by side apart. A slash, which
    // gtest puts into the names of parameterized tests, would add a directory level, so it becomes
    // an underscore.
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    dir_ = fs::temp_directory_path() / ("chartable_" + std::to_string(::getpid()) + "_" + name);
    // A run that was killed may have left files behind under the same process id.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // The read mode and the tables filled by LoadCharReadTables outlive the fixture, so both are
    // reset here even if the test changed neither.
    SetCurrentCharReadMode(kReadModeDetailed);
    FreeCharReadTables();
    fs::remove_all(dir_);
  }

  fs::path Write(const std::string& name, std::u16string_view text, Enc enc = Enc::Utf16) {
    const fs::path path = dir_ / name;
    WriteBytes(path, Encode(text, enc));
    return path;
  }

  fs::path dir_;
};

// A small read-setting file with the cases a table must sort out: comments, a repeated
// pair of keys, a styled line, a line the code table does not know.
constexpr std::u16string_view kFixture =
    u"[Settings]\n"
    u"description=テスト\n"
    u"[MathReadingCharacters]\n"
    u"; entity,style,plain,detailed,smooth\n"
    u"/ another comment\n"
    u"\"x\",,\"first\",\"first in detail\"\n"
    u"\"x\",\"frak\",\"fraktur x\"\n"
    u"\"x\",,\"second\"\n"
    u"\"zeta\",,\"ゼータ\",,\"ゼータ smooth\"\n"
    u"\"nosuchentity\",,\"none\"\n"
    u"[Other]\n"
    u"key=value\n";

// ---------------------------------------------------------------------------------------
// The line format

struct LineCase {
  std::u16string_view line;
  std::vector<std::u16string_view> fields;  // leading fields; the rest empty
  // The text written back from the parsed fields. It differs from line where that has unquoted
  // fields, trailing empty fields or loosely placed quotes.
  std::u16string_view written;
};

// The field order is entity, style, the plain, detailed and smooth readings, then the user's
// overrides for the same three modes, eight in all.
const LineCase kLineCases[] = {
    {u"\"alpha\",,\"アルファ\",\"ギリシャ文字のアルファ\",\"アルファ\"",
     {u"alpha", u"", u"アルファ", u"ギリシャ文字のアルファ", u"アルファ"},
     u"\"alpha\",,\"アルファ\",\"ギリシャ文字のアルファ\",\"アルファ\""},
    // Unquoted fields keep their blanks.
    {u"alpha,,a b , c", {u"alpha", u"", u"a b ", u" c"}, u"\"alpha\",,\"a b \",\" c\""},
    // Commas inside quotes, doubled quotes.
    {u"\"a,b\",\"\"\"q\"\"\",x", {u"a,b", u"\"q\"", u"x"}, u"\"a,b\",\"\"\"q\"\"\",\"x\""},
    // The four escapes in readings; a backslash before anything else stays.
    {u"\"x\",,\"l\\nb\\tt\\ab\\rr\",\"C:\\path\\q\"", {u"x", u"", u"l\nb\tt\ab\rr", u"C:\\path\\q"},
     u"\"x\",,\"l\\nb\\tt\\ab\\rr\",\"C:\\path\\q\""},
    // Keys take no escapes.
    {u"\"a\\tb\",\"s\\n\"", {u"a\\tb", u"s\\n"}, u"\"a\\tb\",\"s\\n\""},
    // A ninth field is dropped; trailing empty fields are not written.
    {u"\"x\",,,,,,,,\"ninth\"", {u"x"}, u"\"x\""},
    {u"\"x\",,\"p\",,,,,", {u"x", u"", u"p"}, u"\"x\",,\"p\""},
    {u"\"x\",,,,,,,\"smooth override\"", {u"x", u"", u"", u"", u"", u"", u"", u"smooth override"},
     u"\"x\",,,,,,,\"smooth override\""},
    // A quote left open runs to the end of the line; text after a closing quote joins.
    {u"\"x\",\"open, with comma", {u"x", u"open, with comma"}, u"\"x\",\"open, with comma\""},
    {u"\"ab\"cd,e", {u"abcd", u"e"}, u"\"abcd\",\"e\""},
    {u"", {}, u""},
    {u",,,", {}, u""},
};

TEST(CharReadLineFormat, ParsesAndWritesEveryCaseAndWritingIsAFixedPoint) {
  for (const LineCase& c : kLineCases) {
    SCOPED_TRACE(U8(c.line));
    const ReadCharFields fields = ParseReadCharFields(c.line);
    // Runs over all parsed fields, not just the listed ones, so a stray value in a later field
    // fails too.
    for (std::size_t f = 0; f < fields.size(); ++f) {
      const std::u16string_view want = f < c.fields.size() ? c.fields[f] : u"";
      EXPECT_EQ(U8(fields[f]), U8(want)) << "field " << f;
    }
    const std::u16string written = FormatReadCharFields(fields);
    EXPECT_EQ(U8(written), U8(c.written));
    // The written form may differ from the source line but must carry the same fields; otherwise
    // loading and saving would change readings.
    EXPECT_EQ(ParseReadCharFields(written), fields);
    EXPECT_EQ(FormatReadCharFields(ParseReadCharFields(written)), written);
  }
}

// The old format puts the style key fourth, after the readings, where the current one has it
// second. Quoting works alike: the doubled quotes around x come out as single ones, and frak needs
// none.
TEST(CharReadLineFormat, OldLinesSplitIntoEntityPlainDetailedAndSecondKey) {
  const auto fields = ParseOldReadCharFields(u"\"x\",\"エックス\",\"小文字の\"\"x\"\"\",frak,extra");
  EXPECT_EQ(U8(fields[0]), "x");
  EXPECT_EQ(U8(fields[1]), "エックス");
  EXPECT_EQ(U8(fields[2]), "小文字の\"x\"");
  EXPECT_EQ(U8(fields[3]), "frak");
}

// ---------------------------------------------------------------------------------------
// Readings in the read modes

struct ModeCase {
  // One table line and the reading expected from it in the three modes.
  std::u16string_view line;
  std::u16string_view plain, detailed, smooth;
};

// A mode tries its override, then its own reading, then the next mode down. With P, D, S and only
// a detailed override d, smooth still gives S, because its own reading comes before anything from
// the detailed mode. Plain never borrows from the richer modes.
TEST_F(CharReadTableTest, ReadingFallsBackFromSmoothToDetailedToPlainAndOverridesComeFirst) {
  const ModeCase cases[] = {
      {u"\"x\"", u"", u"", u""},
      {u"\"x\",,\"P\"", u"P", u"P", u"P"},
      {u"\"x\",,\"P\",,\"S\"", u"P", u"P", u"S"},
      {u"\"x\",,\"P\",\"D\"", u"P", u"D", u"D"},
      {u"\"x\",,\"P\",\"D\",\"S\",\"p\",\"d\",\"s\"", u"p", u"d", u"s"},
      {u"\"x\",,\"P\",\"D\",\"S\",,\"d\"", u"P", u"d", u"S"},
      {u"\"x\",,,,,\"p\"", u"p", u"p", u"p"},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(U8(c.line));
    const CMathReadChar line(c.line);
    EXPECT_EQ(U8(line.GetReading(kReadModePlain)), U8(c.plain));
    EXPECT_EQ(U8(line.GetReading(kReadModeDetailed)), U8(c.detailed));
    EXPECT_EQ(U8(line.GetReading(kReadModeSmooth)), U8(c.smooth));
    // A mode number outside the known ones reads as plain.
    EXPECT_EQ(U8(line.GetReading(7)), U8(c.plain));
  }

  CMathReadChar line(u"\"x\",,\"P\"");
  // The line has no smooth reading, so smooth falls through to detailed and picks up the override
  // there, while plain stays P.
  EXPECT_TRUE(line.SetDetailOverride(u"DO"));
  EXPECT_EQ(U8(line.GetReading(kReadModePlain)), "P");
  EXPECT_EQ(U8(line.GetReading(kReadModeDetailed)), "DO");
  EXPECT_EQ(U8(line.GetReading(kReadModeSmooth)), "DO");
  // Mode -1 stands for the current mode, which is global, so the same call gives DO and then P as
  // the mode changes.
  SetCurrentCharReadMode(kReadModeDetailed);
  EXPECT_EQ(U8(line.GetReading(-1)), "DO");
  SetCurrentCharReadMode(kReadModePlain);
  EXPECT_EQ(U8(line.GetReading(-1)), "P");
  EXPECT_TRUE(line.ClearOverrides());
  EXPECT_EQ(U8(line.GetReading(kReadModeDetailed)), "P");
}

TEST_F(CharReadTableTest, ALineMadeForACodeRecordCarriesItsKeys) {
  // The record for x in the frak style, distinct from the one for plain x; the line must take both
  // its keys from it.
  tagCODEDATA* record = FindEntity("x", 0, 0, "frak", 0);
  ASSERT_NE(record, nullptr);
  const CMathReadChar line(record, 5);
  EXPECT_EQ(U8(line.EntityName()), "x");
  EXPECT_EQ(U8(line.StyleName()), "frak");
  EXPECT_EQ(line.index, 5);
  EXPECT_EQ(line.codeData, record);
  // Built from text, a line looks its record up by entity and style and must arrive at the same
  // pointer.
  EXPECT_EQ(CMathReadChar(u"\"x\",\"frak\"").codeData, record);
}

// ---------------------------------------------------------------------------------------
// The shipped tables

struct Shipped {
  // The expected readings are indexed 0 plain, 1 detailed, 2 smooth, matching the order of the
  // checks in the loop below.
  const char* file;
  std::u16string_view x[3], leq[3], alpha[3];  // plain, detailed, smooth
};

const Shipped kShipped[] = {
    {"ReadSettings/ReadSetting_日本語.txt",
     {u"エックス", u"小文字のエックス", u"エックス"},
     {u"小なりイコール", u"小なりイコール記号、以下", u"小なりイコール"},
     {u"アルファ", u"ギリシャ文字のアルファ", u"アルファ"}},
    {"ReadSettings/English/ReadSetting_English.txt",
     {u"x", u"lowercase x", u"x"},
     {u"less than or equal to", u"is less than or equal to", u"less or equal"},
     {u"alpha", u"Greek alpha", u"alpha"}},
};

TEST_F(CharReadTableTest, ShippedTablesBindEveryLineAndReadXLeqAndAlphaInEveryMode) {
  for (const Shipped& s : kShipped) {
    SCOPED_TRACE(s.file);
    const fs::path shipped = fs::path(SAYVANE_SPEECH_DATA_DIR) / s.file;
    // Works on copies, because the test saves over the file. The parent folder's name keeps the
    // two languages' ChemicalRead.txt files from overwriting each other.
    const fs::path folder = dir_ / fs::path(s.file).parent_path().filename();
    fs::create_directories(folder);
    fs::copy_file(shipped, folder / shipped.filename());
    fs::copy_file(shipped.parent_path() / "ChemicalRead.txt", folder / "ChemicalRead.txt");
    const std::string path = (folder / shipped.filename()).string();
    const std::string before = ReadBytes(path);

    ASSERT_TRUE(LoadCharReadTables(path));
    CMathReadTable& table = MainReadTable();
    EXPECT_GT(table.Count(), 1000);
    for (int i = 0; i < table.Count(); ++i)
      EXPECT_NE(table.At(i).codeData, nullptr) << U8(table.At(i).EntityName()) << " / " << U8(table.At(i).StyleName());
    // Loading the main file must also have filled the chemical table, whose file was copied next
    // to it.
    EXPECT_NE(ChemicalReadTable().FindByText(u"He"), nullptr);

    const std::pair<const char*, const std::u16string_view*> wanted[] = {
        {"x", s.x}, {"leq", s.leq}, {"alpha", s.alpha}};
    for (const auto& [name, readings] : wanted) {
      SCOPED_TRACE(name);
      CMathReadChar* byName = table.FindByText(text::Utf8ToUtf16(name));
      ASSERT_NE(byName, nullptr);
      tagCODEDATA* record = FindEntity(name, 0, 0, "", 0);
      ASSERT_NE(record, nullptr);
      // The lookup by record must return the very line found by name, not an equal copy, since
      // callers edit lines through the pointer.
      EXPECT_EQ(table.FindByCodeData(record), byName);
      EXPECT_EQ(U8(byName->GetReading(kReadModePlain)), U8(readings[0]));
      EXPECT_EQ(U8(byName->GetReading(kReadModeDetailed)), U8(readings[1]));
      EXPECT_EQ(U8(byName->GetReading(kReadModeSmooth)), U8(readings[2]));
    }
    // A tab separates entity and style in a text key; without one the key means the line with no
    // style.
    EXPECT_NE(table.FindByText(u"x\tfrak"), table.FindByText(u"x"));
    EXPECT_EQ(ReadBytes(path), before) << "loading must not write";

    // The shipped file saves and reloads to the same table.
    ASSERT_TRUE(table.Save());
    // The first save may lay the file out differently from the shipped bytes, so this result, not
    // before, is the baseline for the second save.
    const std::string saved = ReadBytes(path);
    ASSERT_TRUE(saved.starts_with("\xFF\xFE"));
    CMathReadTable reloaded(path);
    ASSERT_EQ(reloaded.Count(), table.Count());
    // Lines are compared by position, so both tables must stand in the same order here, although
    // the lookups above have re-sorted one of them.
    for (int i = 0; i < table.Count(); ++i) EXPECT_EQ(reloaded.At(i).texts, table.At(i).texts);
    ASSERT_TRUE(reloaded.Save());
    EXPECT_EQ(ReadBytes(path), saved);
  }
}

// ---------------------------------------------------------------------------------------
// Loading, lookups and sorting

TEST_F(CharReadTableTest, FirstOfTwoLinesWithTheSameKeysWinsAndStyleMakesADifferentLine) {
  CMathReadTable table(Write("ReadSetting_t.txt", kFixture).string());
  // Five lines of the fixture hold data; the second x without a style repeats the keys of the
  // first and is dropped.
  ASSERT_EQ(table.Count(), 4);
  EXPECT_EQ(U8(table.Find(u"x", u"")->GetPlainReading()), "first");
  EXPECT_EQ(U8(table.FindByText(u"x")->GetPlainReading()), "first");
  EXPECT_EQ(U8(table.FindByText(u"x\tfrak")->GetPlainReading()), "fraktur x");
  // An unknown style does not fall back to the unstyled line, and the next check shows that case
  // counts.
  EXPECT_EQ(table.FindByText(u"zeta\tfrak"), nullptr);
  EXPECT_EQ(table.Find(u"X", u""), nullptr);

  // A line the code table does not know is found by text only.
  CMathReadChar* unknown = table.FindByText(u"nosuchentity");
  ASSERT_NE(unknown, nullptr);
  EXPECT_EQ(unknown->codeData, nullptr);
  // The nosuchentity line has a null record itself, so a search for null must not return it.
  EXPECT_EQ(table.FindByCodeData(nullptr), nullptr);

  // Lookups by record; the lines handed out stay put while the table re-sorts.
  CMathReadChar* plainX = table.Find(u"x", u"");
  EXPECT_EQ(table.FindByCodeData(FindEntity("x", 0, 0, "frak", 0)), table.Find(u"x", u"frak"));
  EXPECT_EQ(table.FindByCodeData(FindEntity("x", 0, 0, "", 0)), plainX);
  table.Find(u"zeta", u"");
  // Lookups sort the table by the key they search: Find leaves it in text order, FindByCodeData in
  // code order.
  EXPECT_EQ(table.SortOrder(), kReadTableByText);
  EXPECT_EQ(table.FindByCodeData(plainX->codeData), plainX);
  EXPECT_EQ(table.SortOrder(), kReadTableByCode);
  // In code order, lines without a record come last.
  EXPECT_EQ(table.At(table.Count() - 1).codeData, nullptr);
  // plainX was taken before the re-sorting, so a pointer that followed the position instead of the
  // line would now show another reading.
  EXPECT_EQ(U8(plainX->GetPlainReading()), "first");
}

TEST_F(CharReadTableTest, SortOrdersAddAssignAndCommit) {
  CMathReadTable table(Write("ReadSetting_t.txt", kFixture).string());
  ASSERT_EQ(table.Count(), 4);
  // These three calls return false: text order changes nothing right after loading, and 0 and 4
  // are not sort orders.
  EXPECT_FALSE(table.SetSortOrder(kReadTableByText));
  EXPECT_FALSE(table.SetSortOrder(0));
  EXPECT_FALSE(table.SetSortOrder(4));
  EXPECT_TRUE(table.SetSortOrder(kReadTableByIndex));
  // File order without the removed duplicate (index 2).
  const int indexes[] = {0, 1, 3, 4};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(table.At(i).index, indexes[i]);

  // A new line goes after every line in file order, also past the gap.
  CMathReadChar added(u"\"alpha\",,\"a\"");
  // The lookup puts the table into text order first, so the check after Add shows that adding goes
  // back to file order.
  table.Find(u"x", u"");
  ASSERT_TRUE(table.Add(added));
  EXPECT_EQ(table.SortOrder(), kReadTableByIndex);
  // The new index is the highest one plus one, 4 + 1 = 5. The count, 4, would collide with the
  // index nosuchentity already has.
  EXPECT_EQ(table.At(4).index, 5);
  EXPECT_EQ(U8(table.At(4).EntityName()), "alpha");

  // A copy is deep: it outlives its source, and edits do not reach back.
  CMathReadTable copy;
  {
    CMathReadTable source(table);
    // The source is in text order when it is assigned, yet the copy must come out in file order.
    source.Find(u"zeta", u"");
    ASSERT_TRUE(copy.Assign(source));
    // Changes the source after the copy was made; a shared line would show this text in the copy's
    // plain reading below.
    source.Find(u"x", u"")->SetPlainOverride(u"changed in source");
  }
  EXPECT_EQ(copy.SortOrder(), kReadTableByIndex);
  ASSERT_EQ(copy.Count(), 5);
  EXPECT_EQ(copy.FilePath(), table.FilePath());
  EXPECT_EQ(U8(copy.Find(u"x", u"")->GetReading(kReadModePlain)), "first");
  CMathReadTable assigned;
  assigned = copy;
  copy.RemoveAll();
  EXPECT_EQ(assigned.Count(), 5);
  // Assigning an empty table returns false but still clears the target, so the five old lines do
  // not stay.
  EXPECT_FALSE(assigned.Assign(CMathReadTable()));
  EXPECT_EQ(assigned.Count(), 0);

  // Saving the edited copy writes file order, new lines last.
  ASSERT_TRUE(table.Save());
  const auto lines = ParseFile(table.FilePath()).SectionLines(kMathReadingCharactersSection);
  // The line without a code record is written like the others; the repeated x line is not.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(U8(lines[0]), "\"x\",,\"first\",\"first in detail\"");
  EXPECT_EQ(U8(lines[4]), "\"alpha\",,\"a\"");

  // The return value tells whether there was an override to commit. Committing moves it into the
  // ordinary reading of its mode and empties the override, so a second commit finds nothing.
  EXPECT_FALSE(table.CommitOverrides());
  table.Find(u"zeta", u"")->SetSmoothOverride(u"ジータ");
  table.Find(u"x", u"")->SetPlainOverride(u"mine");
  EXPECT_TRUE(table.CommitOverrides());
  EXPECT_EQ(U8(table.Find(u"zeta", u"")->GetSmoothReading()), "ジータ");
  EXPECT_EQ(U8(table.Find(u"x", u"")->GetPlainReading()), "mine");
  EXPECT_TRUE(table.Find(u"x", u"")->GetPlainOverride().empty());
  EXPECT_FALSE(table.CommitOverrides());
}

TEST_F(CharReadTableTest, LoadFailsOnAMissingFileSectionOrCommentOnlySection) {
  CMathReadTable table(Write("ReadSetting_t.txt", kFixture).string());
  ASSERT_GT(table.Count(), 0);
  // A failed load does not keep the previous contents: lines and path are both cleared, so a later
  // Save without a path has no file to write to.
  EXPECT_FALSE(table.Load((dir_ / "missing.txt").string()));
  EXPECT_EQ(table.Count(), 0);
  EXPECT_TRUE(table.FilePath().empty());
  EXPECT_FALSE(table.Load(Write("a.txt", u"[Settings]\ndescription=x\n").string()));
  EXPECT_FALSE(table.Load(Write("b.txt", u"[MathReadingCharacters]\n; only a comment\n").string()));
  EXPECT_FALSE(table.Save());  // no file of its own
}

// ---------------------------------------------------------------------------------------
// Saving

TEST_F(CharReadTableTest, SavingKeepsTheFilesEncodingAndSaveLoadSaveIsByteIdentical) {
  const std::pair<Enc, const char*> encodings[] = {
      {Enc::Utf16, "\xFF\xFE"}, {Enc::Utf8, "\xEF\xBB\xBF"}, {Enc::Cp932, ""}};
  for (const auto& [enc, mark] : encodings) {
    SCOPED_TRACE(mark);
    const fs::path path = Write("ReadSetting_t.txt", kFixture, enc);
    CMathReadTable table(path.string());
    ASSERT_EQ(table.Count(), 4);
    // A reading with a comma, quotes and a line break: one quoted field, quotes doubled.
    table.Find(u"zeta", u"")->SetDetailOverride(u"a,\"b\"\nc");
    ASSERT_TRUE(table.Save());
    const std::string saved = ReadBytes(path);
    // For CP932 the mark is empty and this check passes on its own, so the block below looks at
    // the bytes instead.
    EXPECT_TRUE(saved.starts_with(mark));
    if (enc == Enc::Cp932) {
      EXPECT_NE(saved.find(text::Utf16ToCp932(u"\"ゼータ\"")), std::string::npos) << "CP932 stays CP932";
      // ASCII text in UTF-16 has zero bytes, so a NUL here would mean the file had changed
      // encoding.
      EXPECT_EQ(saved.find('\0'), std::string::npos);
    }
    const profile::IniFile ini = profile::IniFile::Parse(saved);
    // Saving replaces one section; the others must come through with their values intact.
    EXPECT_EQ(U8(*ini.FindValue(u"Settings", u"description")), "テスト");
    EXPECT_EQ(U8(*ini.FindValue(u"Other", u"key")), "value");
    const auto lines = ini.SectionLines(kMathReadingCharactersSection);
    // The override is the seventh field, so the empty detailed reading and plain override before
    // it show as bare commas. Its line break is written as backslash n, which keeps the entry on
    // one line.
    EXPECT_NE(std::find(lines.begin(), lines.end(), u"\"zeta\",,\"ゼータ\",,\"ゼータ smooth\",,\"a,\"\"b\"\"\\nc\""),
              lines.end());

    CMathReadTable reloaded(path.string());
    ASSERT_EQ(reloaded.Count(), 4);
    EXPECT_EQ(U8(reloaded.Find(u"zeta", u"")->GetReading(kReadModeDetailed)), "a,\"b\"\nc");
    ASSERT_TRUE(reloaded.Save());
    EXPECT_EQ(ReadBytes(path), saved);
  }
}

TEST_F(CharReadTableTest, ACp932FileIsNotWrittenWhenALineHoldsACharacterItLacks) {
  const fs::path path = Write("ReadSetting_t.txt", kFixture, Enc::Cp932);
  const std::string before = ReadBytes(path);
  CMathReadTable table(path.string());
  // U+1D465 does not exist in CP932. The override sits in memory until Save, which must fail
  // before it touches the file, or the user would lose the readings already there.
  table.Find(u"x", u"")->SetPlainOverride(u"\U0001D465 math italic");
  EXPECT_FALSE(table.Save());
  EXPECT_EQ(ReadBytes(path), before);
  // Into a new file the table is written as UTF-16, which holds every character.
  const fs::path other = dir_ / "new.txt";
  ASSERT_TRUE(table.Save(other.string()));
  EXPECT_TRUE(ReadBytes(other).starts_with("\xFF\xFE"));
  // The character lies outside the basic plane and takes a surrogate pair in UTF-16, which has to
  // survive writing and loading.
  EXPECT_EQ(U8(CMathReadTable(other.string()).Find(u"x", u"")->GetReading(kReadModePlain)), "\U0001D465 math italic");
}

TEST_F(CharReadTableTest, SavingAnEmptyTableDeletesTheSection) {
  const fs::path path = Write("ReadSetting_t.txt", kFixture);
  CMathReadTable table(path.string());
  CMathReadTable empty;
  // The table has no path of its own but can save to a given one. Having no lines counts as
  // success and removes the section instead of leaving an empty heading; other sections stay.
  ASSERT_TRUE(empty.Save(path.string()));
  const profile::IniFile ini = ParseFile(path);
  EXPECT_FALSE(ini.HasSection(kMathReadingCharactersSection));
  EXPECT_TRUE(ini.HasSection(u"Other"));
}

// ---------------------------------------------------------------------------------------
// The old section

TEST_F(CharReadTableTest, AnOldSectionIsConvertedOnceOnFirstLoad) {
  // The conversion rewrites the user's file, so it is checked for a file with a byte order mark
  // and for one without.
  for (Enc enc : {Enc::Utf16, Enc::Cp932}) {
    const fs::path path = Write("ReadSetting_old.txt",
                                u"[Settings]\n"
                                u"description=Old\n"
                                u"[ReadingCharacters]\n"
                                u"; entity,plain,detailed,style\n"
                                u"alpha,アルファ,ギリシャ文字のアルファ\n"
                                u"\"x\",\"エックス\",\"小文字の\"\"x\"\", 記号\",frak\n"
                                u"[Other]\n"
                                u"key=value\n",
                                enc);
    // Loading converts the file on disk as a side effect; the old section's four fields are
    // rearranged into the new field order.
    CMathReadTable table(path.string());
    ASSERT_EQ(table.Count(), 2);
    const CMathReadChar* alpha = table.Find(u"alpha", u"");
    ASSERT_NE(alpha, nullptr);
    // The old plain reading also becomes the smooth one. Left empty, smooth would fall back to
    // detailed and read the longer text.
    EXPECT_EQ(U8(alpha->GetSmoothReading()), "アルファ");
    EXPECT_EQ(U8(alpha->GetDetailReading()), "ギリシャ文字のアルファ");
    // The fourth old field has become the style key, which also lets the line find its code
    // record.
    const CMathReadChar* x = table.Find(u"x", u"frak");
    ASSERT_NE(x, nullptr);
    EXPECT_NE(x->codeData, nullptr);
    EXPECT_EQ(U8(x->GetReading(kReadModeDetailed)), "小文字の\"x\", 記号");
    EXPECT_EQ(U8(x->GetReading(kReadModeSmooth)), "エックス");

    const std::string converted = ReadBytes(path);
    // The converted file keeps the encoding it had.
    EXPECT_EQ(converted.starts_with("\xFF\xFE"), enc == Enc::Utf16);
    const profile::IniFile ini = profile::IniFile::Parse(converted);
    EXPECT_FALSE(ini.HasSection(kOldReadingCharactersSection));
    EXPECT_EQ(ini.SectionLines(kMathReadingCharactersSection).size(), 2u);
    EXPECT_TRUE(ini.HasSection(u"Other"));
    // With the old section gone there is nothing to convert, so the call returns false, and
    // loading again leaves the bytes as they are.
    EXPECT_FALSE(ConvertReadingCharacters(path.string()));
    ASSERT_TRUE(table.Load(path.string()));
    EXPECT_EQ(ReadBytes(path), converted);
  }
}

TEST_F(CharReadTableTest, AnOldSectionBesideANewOneIsLeftAlone) {
  const fs::path path = Write("ReadSetting_both.txt",
                              u"[ReadingCharacters]\n"
                              u"alpha,old\n"
                              u"[MathReadingCharacters]\n"
                              u"\"alpha\",,\"new\"\n");
  // When both sections exist the new one supplies the readings. Converting the old one would
  // overwrite them, so the file must stay byte for byte the same.
  const std::string before = ReadBytes(path);
  CMathReadTable table(path.string());
  EXPECT_EQ(U8(table.FindByText(u"alpha")->GetReading(kReadModePlain)), "new");
  EXPECT_EQ(ReadBytes(path), before);
}

}  // namespace
