// Copy and paste of table cells through the system clipboard: a block copied in
// one table and pasted into another (merged cells on either side, growth past
// the edges, the limits, taking a paste back), the CSV and tab-separated texts
// as other programs read them, and the TeX text compiled by pdflatex.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "converter/Converter.h"
#include "editctl/base/LibraryContext.h"
#include "editctl/base/UiLanguage.h"
#include "editctl/tables/TableClipboard.h"
#include "platform/clipboard/Clipboard.h"
#include "platform/text/Csv.h"
#include "platform/text/Encoding.h"
#include "tests/editctl/tables/TableModelFixture.h"
#include "texinterp/TexInterpreterLibrary.h"

namespace {

using namespace table_model_test;

// Brings up what the pastes depend on, once for the whole program: the converter first, then the
// interpreter. Both checks are ASSERTs because googletest runs no tests after a fatal failure in a
// global environment, so a broken setup shows as one error and not as many failed pastes.
class ConverterStarted : public ::testing::Environment {
 public:
  void SetUp() override {
    ASSERT_EQ(XMLConverter_Initialize(), 1);
    // The interpreter reads pasted TeX text, from its shipped tables.
    const std::filesystem::path folder = std::filesystem::path(SAYVANE_TEST_OUTPUT_DIR) / "table-clipboard-interpreter";
    // Empties what an earlier run left, so the interpreter is attached to a new, empty folder each
    // time.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(QXMLInterpreterAttachAt(folder));
  }
  void TearDown() override { QXMLInterpreterDetach(); }
};
// The initializer registers the environment before RUN_ALL_TESTS can start. googletest takes
// ownership of the object, so the pointer must not be deleted here.
const auto* const kConverter = ::testing::AddGlobalTestEnvironment(new ConverterStarted);

std::u16string U(const std::string& utf8) { return text::Utf8ToUtf16(utf8); }

// The clipboard holding exactly these blocks, as another program would leave
// it.
void PutOnClipboard(const std::vector<std::pair<UINT, std::string>>& blocks) {
  // An ASSERT in a helper returns from the helper, not from the test that called it: the failure
  // is recorded and the test goes on. The clipboard is emptied before the blocks are set, so a
  // flavour from an earlier test cannot win over the ones given. An empty list therefore just
  // clears the clipboard, which is how several tests end.
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  for (const auto& [format, bytes] : blocks) SetClipboardBytes(format, bytes);
  ASSERT_TRUE(CloseClipboard());
}

// A flavour that is absent reads as an empty string, and the bytes are cut at the first NUL. That
// suits narrow flavours; in a UTF-16 block an ASCII character has a zero byte of its own, so the
// text would be cut right there.
std::string Narrow(UINT format) {
  std::string bytes = GetClipboardBytes(format).value_or("");
  if (const std::size_t nul = bytes.find('\0'); nul != std::string::npos) bytes.resize(nul);
  return bytes;
}

// The whole model as markup. The tests take it before a paste and compare it again after a refusal
// or an undo.
std::string WrittenText(const CTableModel& model) { return text::Utf16ToUtf8(Written(model).xml()); }

TableTextGrid Grid(const std::vector<std::vector<std::string>>& rows) {
  TableTextGrid grid;
  for (const auto& row : rows) {
    auto& out = grid.emplace_back();
    for (const std::string& field : row) out.push_back(U(field));
  }
  return grid;
}

// In the table texts a line is a row and blanks part the cells. "+" parts the paragraphs of a
// cell, "." is an empty cell, and the same text in neighbouring slots is one merged cell. The
// copied range is first row, first column, last row, last column, counted from 0 with both ends
// included: {0, 1, 1, 2} in the first case takes b, c, e and f.
struct BlockCase {
  const char* what;
  const char* source;
  SlotRange copied;
  const char* target;
  int row, column;  // the target's current cell
  const char* expected;
};

// The two merged targets differ in where they start. In "1 2 / 3 2" with the paste at (1, 0), the
// cell 2 begins in the row above the block, so b is added to it as a second paragraph. In "1 2 / 3
// 3" the merged 3 begins at the paste's origin, so its text gives way and it takes both a and b.
// Growth is seen with a 2 x 2 block at (1, 1) of a 2 x 2 table: the result is 3 x 3, and the slots
// neither table fills stay empty.
TEST(TableClipboard, BlockCopiedInOneTablePastesIntoAnother) {
  // clang-format off
  const std::vector<BlockCase> cases = {
      {"2x2 block into the middle",
       "a b c\nd e f\ng h i\n", {0, 1, 1, 2}, "1 2 3\n4 5 6\n7 8 9\n", 1, 1, "1 2 3\n4 b c\n7 e f\n"},
      {"one cell goes through the markup flavour",
       "a+x b\n", {0, 0, 0, 0}, "1 2\n", 0, 1, "1 a+x\n"},
      {"a merged source cell empties the slots it covers",
       "a a\nb c\n", {0, 0, 1, 1}, "1 2\n3 4\n", 0, 0, "a .\nb c\n"},
      {"a source cell inside a merged target joins it",
       "a b\n", {0, 0, 0, 1}, "1 1\n", 0, 0, "a+b a+b\n"},
      {"a merged target starting above the block keeps its text",
       "a b\n", {0, 0, 0, 1}, "1 2\n3 2\n", 1, 0, "1 2+b\na 2+b\n"},
      {"past the bottom right the table grows",
       "a b\nc d\n", {0, 0, 1, 1}, "1 2\n3 4\n", 1, 1, "1 2 .\n3 a b\n. c d\n"},
      {"a merged target at the origin takes both cells",
       "a b\n", {0, 0, 0, 1}, "1 2\n3 3\n", 1, 0, "1 2\na+b a+b\n"},
  };
  // clang-format on
  for (const BlockCase& c : cases) {
    SCOPED_TRACE(c.what);
    CTableModel source = ModelOf(c.source);
    source.SelectRange(c.copied, true);
    ASSERT_TRUE(CopyTableCells(source, nullptr));

    // The target is built after the copy and shares nothing with the source but the clipboard. Its
    // current cell is where the block's top left corner goes.
    CTableModel target = ModelOf(c.target);
    const std::string before = WrittenText(target);
    ASSERT_TRUE(target.SetCurrentCell(c.row, c.column));
    const TablePasteResult result = PasteTableCells(target);
    ASSERT_TRUE(result.pasted) << text::Utf16ToUtf8(result.message);
    EXPECT_EQ(GridOf(target), c.expected);
    ExpectFixedPoint(target);

    // The undo data comes from the paste itself. The comparison is on the written markup, which
    // covers growth and merged cells as well as the text.
    UndoTablePaste(target, result.undo);
    EXPECT_EQ(WrittenText(target), before);
  }
}

// One cell's content, whichever flavour brings it, fills every selected cell; the
// cells around keep theirs, and taking the paste back gives them all back.
TEST(TableClipboard, OneCellFillsEverySelectedCell) {
  // Registering a name that is already registered gives the same number back, so the test reaches
  // the flavour by the name the table code uses.
  const UINT table = RegisterClipboardFormatW(kOmlTableDataFormatName);
  const std::string oneCellTable =
      UnicodeTextBlock(u"<OrvaneDocument version=\"2.5\"><body><p><table row_num=\"1\" column_num=\"1\">"
                       u"<cell row=\"1\" col=\"1\"><p>x</p></cell></table></p></body></OrvaneDocument>");
  const std::string document =
      UnicodeTextBlock(u"<OrvaneDocument version=\"2.5\"><body><p>x</p></body></OrvaneDocument>");
  const std::vector<std::pair<const char*, std::pair<UINT, std::string>>> flavours = {
      {"a table of one cell", {table, oneCellTable}},
      {"a markup document", {RegisterClipboardFormatW(kOmlDataFormatUnicodeName), document}},
  };
  for (const auto& [what, block] : flavours) {
    SCOPED_TRACE(what);
    // One flavour at a time is on the clipboard, so each pass can succeed through that flavour
    // alone.
    PutOnClipboard({block});
    CTableModel target = ModelOf("1 2 3\n4 5 6\n");
    const std::string before = WrittenText(target);
    // Columns 1 and 2 of both rows are selected, four cells in all. The 1 and the 4 in column 0
    // are the neighbours that must survive.
    target.SelectRange(SlotRange{0, 1, 1, 2}, true);
    const TablePasteResult result = PasteTableCells(target);
    ASSERT_TRUE(result.pasted);
    EXPECT_EQ(GridOf(target), "1 x x\n4 x x\n");
    ExpectFixedPoint(target);
    UndoTablePaste(target, result.undo);
    EXPECT_EQ(WrittenText(target), before);
  }
  // The clipboard outlives a test, so it is left empty for the next one.
  PutOnClipboard({});
}

// Text without a Tab is TeX: its formulas become formulas, in the place of the first
// paragraph of every selected cell, the cells' other paragraphs kept. Text the
// interpreter makes nothing of pastes nothing.
TEST(TableClipboard, TexTextGoesThroughTheInterpreter) {
  for (const UINT format : {static_cast<UINT>(CF_UNICODETEXT), static_cast<UINT>(CF_TEXT)}) {
    SCOPED_TRACE(format);
    const std::string tex = "$\\frac{1}{2}$ a";
    // The narrow text gets its ending NUL as a char. Adding the string literal "\0" would add
    // nothing, since it counts as an empty string.
    PutOnClipboard({{format, format == CF_TEXT ? tex + '\0' : UnicodeTextBlock(U(tex))}});
    CTableModel target = ModelOf("1 2+3\n");
    target.SelectRange(SlotRange{0, 0, 0, 1}, true);
    ASSERT_TRUE(PasteTableCells(target).pasted);
    const std::string written = WrittenText(target);
    EXPECT_EQ(written.find("\\frac"), std::string::npos) << written;  // not the TeX source
    // The search text stops before the end of the start tag, because further attributes follow row
    // and col.
    for (const std::string& cell : {std::string("<cell row=\"1\" col=\"1\""), std::string("<cell row=\"1\" col=\"2\"")}) {
      const std::size_t at = written.find(cell);
      ASSERT_NE(at, std::string::npos) << written;
      const std::string content = written.substr(at, written.find("</cell>", at) - at);
      // The check above has ruled out the TeX command with its backslash, so "frac" found here
      // comes from the formula's markup.
      EXPECT_NE(content.find("frac"), std::string::npos) << content;
      EXPECT_NE(content.find(" a"), std::string::npos) << content;
      // Cell (1, 1) held 1 as its whole first paragraph; a paragraph ending in that text would
      // mean the paste had added to it and not replaced it.
      EXPECT_EQ(content.find(">1</p>"), std::string::npos) << content;
    }
    EXPECT_NE(written.find(">3</p>"), std::string::npos) << "the second paragraph stays: " << written;
    ExpectFixedPoint(target);
  }
  PutOnClipboard({{CF_UNICODETEXT, UnicodeTextBlock(u"")}});
  CTableModel target = ModelOf("1\n");
  target.SelectRange(SlotRange{0, 0, 0, 0}, true);
  EXPECT_FALSE(PasteTableCells(target).pasted);
  EXPECT_EQ(GridOf(target), "1\n");
  // Text that TeX would cut short ("%" comments the rest out, a lone "$" swallows it) is
  // pasted as it stands, as into the document.
  for (const char16_t* text : {u"100% sure, all of it", u"costs $5 each"}) {
    PutOnClipboard({{CF_UNICODETEXT, UnicodeTextBlock(text)}});
    CTableModel cell = ModelOf("1\n");
    cell.SelectRange(SlotRange{0, 0, 0, 0}, true);
    ASSERT_TRUE(PasteTableCells(cell).pasted);
    EXPECT_EQ(GridOf(cell), text::Utf16ToUtf8(text) + "\n");
  }
  PutOnClipboard({});
}

// Three copies from one model: a row of two cells, a single cell, and nothing. Each step reads the
// clipboard the step before has left, so their order matters.
TEST(TableClipboard, CopyOffersEveryFlavour) {
  CTableModel source = ModelOf("a b\nc d\n");
  source.SelectRange({0, 0, 0, 1}, true);
  ASSERT_TRUE(CopyTableCells(source, nullptr));
  EXPECT_TRUE(IsClipboardFormatAvailable(RegisterClipboardFormatW(kOmlTableDataFormatName)));
  EXPECT_EQ(Narrow(RegisterClipboardFormatW(kCsvFormatName)), "a,b\r\n");
  EXPECT_NE(Narrow(CF_TEXT).find("\\begin{tabular}"), std::string::npos) << Narrow(CF_TEXT);
  EXPECT_NE(Narrow(RegisterClipboardFormatW(kOmlDataFormatName)).find("<p"), std::string::npos);

  // One cell: its document, no table.
  source.SetAllSelected(false);
  source.SelectRange({1, 1, 1, 1}, true);
  ASSERT_TRUE(CopyTableCells(source, nullptr));
  // The first copy did put the table flavour there, so its absence also shows that a new copy
  // clears the flavours of the one before.
  EXPECT_FALSE(IsClipboardFormatAvailable(RegisterClipboardFormatW(kOmlTableDataFormatName)));
  EXPECT_EQ(Narrow(RegisterClipboardFormatW(kCsvFormatName)), "d\r\n");

  // Nothing selected: the clipboard keeps what it had.
  source.SetAllSelected(false);
  EXPECT_FALSE(CopyTableCells(source, nullptr));
  EXPECT_EQ(Narrow(RegisterClipboardFormatW(kCsvFormatName)), "d\r\n");
}

// A paste that would take the table past its limits changes nothing and says
// why, in the interface's language; one that reaches them exactly is made.
TEST(TableClipboard, PastePastTheLimitsIsRefused) {
  CTableModel source = ModelOf("a\nb\n");
  source.SelectRange({0, 0, 1, 0}, true);
  ASSERT_TRUE(CopyTableCells(source, nullptr));

  // The table already has as many rows as are allowed. From its last row the two copied rows would
  // need one more, from the row before they end exactly at the limit.
  CTableModel target;
  ASSERT_TRUE(target.NewTable(kMaxCellFormRows, 1));
  const std::string before = WrittenText(target);
  ASSERT_TRUE(target.SetCurrentCell(kMaxCellFormRows - 1, 0));
  for (const bool japanese : {false, true}) {
    SetJapaneseUiOverride(japanese);
    const TablePasteResult refused = PasteTableCells(target);
    EXPECT_FALSE(refused.pasted);
    // The message must name the size the table would have reached, the limit plus one.
    EXPECT_NE(refused.message.find(U(std::to_string(kMaxCellFormRows + 1))), std::u16string::npos);
    // Each language is checked by the absence of the other's wording: no English phrase in the
    // Japanese message, no Japanese word in the English one.
    EXPECT_EQ(refused.message.find(U(japanese ? "Not pasted" : "貼り付け")), std::u16string::npos);
    EXPECT_EQ(WrittenText(target), before);
  }
  // The override is shared by the whole program. The loop above uses EXPECT alone, so a failed
  // check there still gets to this reset.
  SetJapaneseUiOverride(std::nullopt);

  ASSERT_TRUE(target.SetCurrentCell(kMaxCellFormRows - 2, 0));
  EXPECT_TRUE(PasteTableCells(target).pasted);
  EXPECT_EQ(target.RowCount(), kMaxCellFormRows);

  // A spreadsheet's text too wide for any table builds no block at all.
  CTableModel small = ModelOf("1\n");
  ASSERT_TRUE(small.SetCurrentCell(0, 0));
  // Fields are parted by Tabs, so as many Tabs as there are columns allowed make one field too
  // many.
  PutOnClipboard({{CF_UNICODETEXT, UnicodeTextBlock(std::u16string(kMaxCellFormColumns, u'\t'))}});
  const TablePasteResult wide = PasteTableCells(small);
  EXPECT_FALSE(wide.pasted);
  EXPECT_FALSE(wide.message.empty());
  EXPECT_EQ(GridOf(small), "1\n");

  // No cell to paste into.
  small.SetAllSelected(false);
  // Selection and current cell both go, because the tests above start pastes from either one.
  small.ClearCurrent();
  EXPECT_FALSE(PasteTableCells(small).pasted);
}

// The fields that are hard to write as text: empty ones at the start, middle and end of a row,
// separators and quotes inside a field and alone, a line break, outer blanks, and text outside
// ASCII. Both text formats are tested on this one grid.
const TableTextGrid& TrickyGrid() {
  static const TableTextGrid grid = Grid({
      {"plain", "with, comma", "say \"hi\"", ""},
      {"", "two\nlines", "  spaced  ", "日本語"},
      {"\"", ",", "", "end"},
  });
  return grid;
}

// The Python csv module's reading of the text (records joined by RS, fields by
// US); none without python3.
std::optional<std::string> PythonCsvReading(const std::string& data, const char* dialect) {
  // Without python3 the callers leave out the comparison and do not fail.
  if (std::system("python3 -c 'import csv' >/dev/null 2>&1") != 0) return std::nullopt;
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("sayvane-table-csv-" + std::to_string(getpid()));
  // The unnamed stream is destroyed at the end of the statement, which writes out and closes the
  // file before Python opens it. Binary mode keeps CR LF as given.
  std::ofstream(file, std::ios::binary) << data;
  // The dialect is put straight into the argument list of csv.reader, so it is either empty or
  // starts with a comma. newline='' hands line breaks inside quoted fields to the csv module
  // unchanged. The doubled backslashes leave the escapes for Python to read.
  const std::string command =
      "python3 -c \"import csv,sys; "
      "r=csv.reader(open(sys.argv[1],newline='',encoding='utf-8')" +
      std::string(dialect) + "); sys.stdout.write('\\x1e'.join('\\x1f'.join(x) for x in r))\" " + file.string();
  std::string out;
  // If the pipe cannot be opened the result is an empty string, not none, so the caller's
  // comparison fails and is not skipped.
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
  }
  std::filesystem::remove(file);
  return out;
}

// Builds the same string as the Python command: separators stand between fields and records, none
// at the end. The rows {a, b} and {c} give a, US, b, RS, c.
std::string Joined(const TableTextGrid& grid) {
  std::string out;
  for (std::size_t r = 0; r < grid.size(); ++r) {
    if (r) out += '\x1e';
    for (std::size_t c = 0; c < grid[r].size(); ++c) out += (c ? "\x1f" : "") + text::Utf16ToUtf8(grid[r][c]);
  }
  return out;
}

// Reading back with our own parser would not notice a mistake shared by writer and reader, so
// Python's reader is asked as well.
TEST(TableClipboard, CsvReadsBackAsWritten) {
  const std::string csv = CsvText(TrickyGrid());
  EXPECT_EQ(GridFromCsv(csv), TrickyGrid());
  if (const std::optional<std::string> python = PythonCsvReading(csv, "")) {
    EXPECT_EQ(*python, Joined(TrickyGrid()));
  }
  // CP932 from a Windows program.
  EXPECT_EQ(GridFromCsv(text::Utf16ToCp932(u"表,\"a,b\"\r\n")), Grid({{"表", "a,b"}}));
}

TEST(TableClipboard, TabSeparatedTextReadsBackWithBlanksForBreaks) {
  // The one field that differs from the grid written is "two lines". Quotes come back as plain
  // characters, since this format does not quote.
  const TableTextGrid expected = Grid({
      {"plain", "with, comma", "say \"hi\"", ""},
      {"", "two lines", "  spaced  ", "日本語"},
      {"\"", ",", "", "end"},
  });
  const std::u16string plain = TabSeparatedText(TrickyGrid());
  EXPECT_EQ(GridFromTabSeparated(plain), expected);
  // QUOTE_NONE is needed because the last row starts with a lone quote, which Python would
  // otherwise take as the opening of a quoted field.
  if (const std::optional<std::string> python =
          PythonCsvReading(text::Utf16ToUtf8(plain), ", delimiter='\\t', quoting=csv.QUOTE_NONE")) {
    EXPECT_EQ(*python, Joined(expected));
  }
}

// What a spreadsheet offers: CSV beside plain text, or plain text alone.
TEST(TableClipboard, SpreadsheetTextPastesAsABlock) {
  const UINT csv = RegisterClipboardFormatW(kCsvFormatName);
  struct Case {
    const char* what;
    std::vector<std::pair<UINT, std::string>> blocks;
    const char* expected;
  };
  // In the first case the plain text "no" must lose to the CSV beside it; the line break in the
  // quoted field makes two paragraphs, and the empty last field empties its cell. In the second
  // the blank line makes no row, and the last line counts without a line end. Both blocks are 2 x
  // 2 and go in at column 1, so the table grows to three columns.
  const std::vector<Case> cases = {
      {"csv first",
       {{csv, "x,\"y,z\"\r\n\"p\nq\",\r\n"}, {CF_UNICODETEXT, UnicodeTextBlock(u"no")}},
       "1 x y,z\n4 p+q .\n"},
      {"tab-separated text", {{CF_UNICODETEXT, UnicodeTextBlock(u"x\ty\r\n\r\nv\tw")}}, "1 x y\n4 v w\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PutOnClipboard(c.blocks);
    EXPECT_TRUE(CanPasteTableCells());
    CTableModel target = ModelOf("1 2\n4 5\n");
    ASSERT_TRUE(target.SetCurrentCell(0, 1));
    ASSERT_TRUE(PasteTableCells(target).pasted);
    EXPECT_EQ(GridOf(target), c.expected);
    ExpectFixedPoint(target);
  }
  PutOnClipboard({});
  // With nothing on the clipboard there is nothing to offer.
  EXPECT_FALSE(CanPasteTableCells());
}

TEST(TableClipboard, TexTextCompilesWithPdflatex) {
  if (std::system("command -v pdflatex >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdflatex is not installed";
  // The cells hold &, _, # and %, which LaTeX reads as commands unless they are escaped: a bare &
  // would start a new column and a bare % would drop the rest of the line. The two b slots are one
  // merged cell.
  CTableModel source = ModelOf("a&amp;b_#1 b b\n50% d e\n");
  source.SetAllSelected(true);
  ASSERT_TRUE(CopyTableCells(source, nullptr));
  const std::string tex = Narrow(CF_TEXT);
  ASSERT_NE(tex.find("\\begin{tabular}"), std::string::npos) << tex;
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("sayvane-table-tex-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "table.tex") << "\\documentclass{article}\n\\usepackage{amsmath}\n\\begin{document}\n"
                                      << tex << "\n\\end{document}\n";
  // pdflatex runs inside the folder so that its side files land there and go with it. nonstopmode
  // keeps it from waiting for input, and halt-on-error gives a failing exit code at the first
  // error.
  const std::string command = "cd '" + folder.string() +
                              "' && pdflatex -interaction=nonstopmode "
                              "-halt-on-error table.tex >/dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << tex;
  EXPECT_TRUE(std::filesystem::exists(folder / "table.pdf"));
  std::filesystem::remove_all(folder);
}

}  // namespace
