// The reading-characters table editor run by script on a started library: a reading typed
// into a cell reaches the file and the very next reading, Cancel and a failed save leave
// table and file alone, a read-only file cannot be changed, Reset, Ctrl+OK, the file's
// own encoding, typed line breaks, and the moves a listener hears in both languages.
// Message boxes are answered by script; speech goes to the recording backend.
#include <gtest/gtest.h>

#include <QDir>
#include <QStatusBar>
#include <QTest>
#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/clipboard/Clipboard.h"
#include "platform/codetable/CodeData.h"
#include "platform/profile/IniCache.h"
#include "platform/text/Encoding.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/ListView.h"
#include "platform/ui/ScriptedMessageBoxPresenter.h"
#include "platform/win/Input.h"
#include "platform/win/ThreadLocale.h"
#include "platform/xml/Document.h"
#include "speech/CharTableEditDialog.h"
#include "speech/MathReadTable.h"
#include "speech/ReadingExports.h"
#include "speech/SpeechHelpers.h"
#include "speech/SpeechOutput.h"
#include "tests/speech/SpeechTestFolder.h"

namespace {

namespace fs = std::filesystem;
using namespace char_table_edit;
using speech_test::SpeechTestFolder;
using ui::DialogRunner;

constexpr unsigned kJapaneseLocale = 1041;
constexpr unsigned kEnglishLocale = 1033;

// The words in capitals are what the editor speaks before a cell or on a label row, so a spoken
// text shows which entry it came from. Just "x" and "plus" have lines; other characters in the
// dialog start without one. The lines end in CR LF because the tests search the saved file for
// exact line ends.
constexpr char kReadSetting[] =
    "[ReadStrings]\r\n"
    "ReadMathStart=MATH<\r\n"
    "ReadMathEnd=>MATH\r\n"
    "ColString=NAME\r\n"
    "ColData1=PLAIN\r\n"
    "ColData2=DETAIL\r\n"
    "ColData3=SMOOTH\r\n"
    "ColCategory=CAT\r\n"
    "TableSetting=LABEL \r\n"
    "ErrorLabel=NOLABEL\r\n"
    "NoText=NONE\r\n"
    "[MathReadingCharacters]\r\n"
    "\"x\",,\"ex\",\"ex detail\",\"ex smooth\"\r\n"
    "\"plus\",,\"plus\",\"plus\",\"plus\"\r\n";

// The values serve as an index into the table of marks in the encoding test, so the order counts.
enum class Encoding { Utf8Bom, Utf16Bom, Cp932 };

// Turns the UTF-8 text above into the bytes of a file in the wanted encoding. CP932 has no mark,
// so its bytes start directly with the text.
std::string Encode(const std::string& utf8, Encoding encoding) {
  if (encoding == Encoding::Utf8Bom) return "\xEF\xBB\xBF" + utf8;
  if (encoding == Encoding::Cp932) return text::Utf16ToCp932(text::Utf8ToUtf16(utf8));
  std::string bytes = "\xFF\xFE";
  // Little-endian, to agree with the mark FF FE: the low byte goes first, so U+3048 is written as
  // 48 30.
  for (char16_t c : text::Utf8ToUtf16(utf8)) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

std::string Bytes(const fs::path& path) {
  // Binary mode keeps CR LF as it is on disk, which the byte-for-byte comparisons rely on.
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The file as text, whichever of the two encodings it is in.
std::u16string Text(const fs::path& path) {
  // The mark at the start decides how the bytes are read, and a file without one is taken as
  // CP932.
  const std::string bytes = Bytes(path);
  if (bytes.starts_with("\xFF\xFE")) {
    std::u16string text;
    // Starts behind the two mark bytes and stops before a lone last byte. The casts to unsigned
    // char keep a byte of 0x80 or more from being sign-extended over the other half of the unit.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
      text +=
          static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
    }
    return text;
  }
  if (bytes.starts_with("\xEF\xBB\xBF")) return text::Utf8ToUtf16(bytes.substr(3));
  return text::Cp932ToUtf16(bytes);
}

// Fixture that starts the library on a fresh folder with one read-setting file. Tests drive the
// dialog through a DialogRunner, queue the answers to message boxes in boxes_ beforehand, and then
// compare three places: the dialog's rows, the main table and the file on disk.
class CharTableEdit : public ::testing::Test {
 protected:
  void SetUp() override { Start(Encoding::Utf8Bom); }
  void TearDown() override {
    // An answer left over means that a message box the test expected did not appear.
    EXPECT_EQ(boxes_.PendingAnswers(), 0u);
    std::error_code error;
    // Some tests take write permission away; it is given back so that the folder can be cleaned
    // up. The error code keeps a missing file from throwing here.
    fs::permissions(file_, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, error);
    fs::permissions(file_.parent_path(), fs::perms::owner_all, fs::perm_options::add, error);
    ResetThreadLocale();
  }

  // The file has to exist before Attach, since the library is expected to have picked it as the
  // current setting right afterwards. The locale is set to Japanese because most captions and
  // messages are compared in that language.
  void Start(Encoding encoding) {
    folder_.Write(fs::path("ReadSettings") / "ReadSetting_test.txt", Encode(kReadSetting, encoding));
    file_ = folder_.Path() / "ReadSettings" / "ReadSetting_test.txt";
    ASSERT_TRUE(folder_.Attach());
    ASSERT_EQ(Speech().currentReadSetting, file_);
    SetSpeechThreadLocale(kJapaneseLocale);
    speech_test::Said();
  }

  // The item row of a character (plain style), -1 when it is not listed.
  static int RowOf(const CTableEditDlg& dialog, const char* entity) {
    for (int row = 0; row < dialog.ItemList().ItemCount(); ++row) {
      const tagTEITEMINFO* info = dialog.RowInfo(row);
      // Label rows have no code, so the pointer is tested first. The entity name alone is not
      // enough: the style must be empty and the variant plain as well.
      if (info->code != nullptr && std::string(info->code->entityName) == entity && *info->code->styleName == 0 &&
          info->code->variantKind == CODEVAR_PLAIN) {
        return row;
      }
    }
    return -1;
  }

  // Selects the character's row, moves to column and types the text into the cell.
  static void TypeInto(DialogRunner& run, CTableEditDlg& dialog, const char* entity, int column,
                       std::u16string_view text) {
    // Works through the keys a user would press. The ASSERTs leave just this helper, so the
    // calling test goes on after a failure here.
    const int row = RowOf(dialog, entity);
    ASSERT_GE(row, 0) << entity;
    run.Select(kIdItemList, row).PressKey(kIdItemList, Qt::Key_Home);
    // Home has put the column at the name, so the number of steps is the distance from there:
    // kColumnDetail takes two.
    for (int c = kColumnName; c < column; ++c) run.PressKey(kIdItemList, Qt::Key_Right);
    // Space opens the cell. While it is open, IDOK commits the cell and leaves the dialog open; a
    // second IDOK is needed to save.
    run.PressKey(kIdItemList, Qt::Key_Space).Type(kIdCellEdit, text).Click(IDOK);
    ASSERT_FALSE(dialog.IsEditing());
  }

  std::u16string SaidText() const { return text::Utf8ToUtf16(LastReadingText()); }

  SpeechTestFolder folder_{SpeechTestFolder::PerTest("chartable-")};
  fs::path file_;
  ui::ScriptedMessageBoxPresenter boxes_;
  // Declared after boxes_, which it refers to, so it is destroyed first.
  ui::ScopedMessageBoxPresenter boxScope_{boxes_};
};

TEST_F(CharTableEdit, ATypedPlainReadingIsSavedAsOverrideAndReadAtOnce) {
  {
    CTableEditDlg dialog(nullptr, false);
    DialogRunner run(dialog);
    TypeInto(run, dialog, "x", kColumnPlain, u"えっくす");
    EXPECT_TRUE(dialog.IsModified());
    // The typed text is kept by the dialog until OK, so the engine still speaks the old reading
    // meanwhile.
    EXPECT_EQ(MainReadTable().Find(u"x", u"")->GetPlainOverride(), u"") << "the main table waits for OK";
    run.Click(IDOK);
    ASSERT_TRUE(run.Ended());
    EXPECT_EQ(run.Result(), IDOK);
  }
  EXPECT_EQ(MainReadTable().Find(u"x", u"")->GetPlainOverride(), u"えっくす");
  // The override is added as the sixth field, after the three base readings, which stay as they
  // were.
  EXPECT_NE(Text(file_).find(u"\"x\",,\"ex\",\"ex detail\",\"ex smooth\",\"えっくす\"\r\n"), std::u16string::npos);

  // The reading engine speaks the new word with the next reading, nothing else called.
  xml::Document document;
  ASSERT_TRUE(document.loadXML(std::string_view("<p><mblock><munit>x</munit></mblock></p>")));
  ASSERT_EQ(OrvaneVXR_ReadA(document.documentElement(), 0, nullptr, 1), 1);
  EXPECT_NE(LastReadingText().find("えっくす"), std::string::npos) << LastReadingText();

  // Reloading the file gives the override, and writing it again changes no byte.
  const std::string written = Bytes(file_);
  CMathReadTable reloaded;
  ASSERT_TRUE(reloaded.Load(file_.string()));
  EXPECT_EQ(reloaded.Find(u"x", u"")->GetPlainOverride(), u"えっくす");
  reloaded.SetSortOrder(kReadTableByIndex);  // file order, as the editor writes it
  ASSERT_TRUE(reloaded.Save());
  EXPECT_EQ(Bytes(file_), written);
}

// An override is made only when the text differs from what the cell shows. "alpha" is listed in
// the dialog although the table has no line for it, and committing a cell creates that line.
TEST_F(CharTableEdit, ACharacterWithoutLineGetsOneAtTheEndAndSameTextChangesNothing) {
  CTableEditDlg dialog(nullptr, false);
  DialogRunner run(dialog);
  TypeInto(run, dialog, "x", kColumnPlain, u"ex");
  EXPECT_FALSE(dialog.IsModified()) << "the text shown was typed again";
  ASSERT_EQ(MainReadTable().Find(u"alpha", u""), nullptr);
  TypeInto(run, dialog, "alpha", kColumnDetail, u"あるふぁ");
  run.Click(IDOK);
  const std::u16string text = Text(file_);
  const std::size_t plus = text.find(u"\"plus\"");
  // Six commas put the text into the seventh field, the detailed override. Name, style, three base
  // readings and the plain override come before it.
  const std::size_t alpha = text.find(u"\"alpha\",,,,,,\"あるふぁ\"");
  ASSERT_NE(alpha, std::u16string::npos) << text::Utf16ToUtf8(text);
  EXPECT_LT(plus, alpha) << "new lines come last";
  ASSERT_NE(MainReadTable().Find(u"alpha", u""), nullptr);
  // GetReading counts by read mode, where 0 is the detailed reading, and not by the dialog's
  // columns.
  EXPECT_EQ(MainReadTable().Find(u"alpha", u"")->GetReading(0), u"あるふぁ");
}

TEST_F(CharTableEdit, CancelAfterEditAndResetLeavesTableAndFileUntouched) {
  const std::string before = Bytes(file_);
  CTableEditDlg dialog(nullptr, false);
  DialogRunner run(dialog);
  TypeInto(run, dialog, "x", kColumnSmooth, u"changed");
  // Queued before the click, because the box is asked and answered while Click is still running.
  boxes_.Answer(IDYES);
  run.Click(kIdReset);
  run.Click(IDCANCEL);
  ASSERT_TRUE(run.Ended());
  EXPECT_EQ(run.Result(), IDCANCEL);
  EXPECT_EQ(Bytes(file_), before);
  // Index 2 is the smooth reading, the one that was typed over.
  EXPECT_EQ(MainReadTable().Find(u"x", u"")->GetReading(2), u"ex smooth");
}

// Escape works on the innermost thing open: the first one closes the cell, the second one ends the
// dialog.
TEST_F(CharTableEdit, EscapeInTheCellDropsTheTypingAndKeepsTheDialogOpen) {
  CTableEditDlg dialog(nullptr, false);
  DialogRunner run(dialog);
  run.Select(kIdItemList, RowOf(dialog, "x")).PressKey(kIdItemList, Qt::Key_Right).PressKey(kIdItemList, Qt::Key_Right);
  run.PressKey(kIdItemList, Qt::Key_F2).Type(kIdCellEdit, u"dropped").Escape();
  EXPECT_FALSE(run.Ended());
  EXPECT_FALSE(dialog.IsEditing());
  EXPECT_FALSE(dialog.IsModified());
  run.Escape();
  EXPECT_TRUE(run.Ended());
}

TEST_F(CharTableEdit, AReadOnlyFileCannotBeChanged) {
  // Permissions are taken away before the dialog opens, so it comes up in its read-only form.
  // Taking them away later is the failed-save case.
  fs::permissions(file_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::string before = Bytes(file_);
  ui::ScriptedDialogPresenter dialogs;
  ui::ScopedDialogPresenter scope(dialogs);
  // The export creates and runs the dialog itself, so the test cannot hold it. The steps are
  // registered first and run while OrvaneVXR_TableSetting is waiting for its dialog to end.
  dialogs.Expect([this](DialogRunner& run) {
    auto& dialog = static_cast<CTableEditDlg&>(run.dialog());
    EXPECT_EQ(dialog.Caption(), u"数式文字・記号の編集 (読み取り専用)");
    EXPECT_FALSE(run.Item(IDOK).IsEnabled());
    EXPECT_FALSE(run.Item(kIdReset).IsEnabled());
    // Space on a cell brings up the message here and no edit box, so one answer is needed.
    boxes_.Answer(IDOK);
    run.Select(kIdItemList, RowOf(dialog, "x"))
        .PressKey(kIdItemList, Qt::Key_Right)
        .PressKey(kIdItemList, Qt::Key_Space);
    EXPECT_FALSE(dialog.IsEditing());
    ASSERT_EQ(boxes_.Asked().size(), 1u);
    EXPECT_EQ(boxes_.Asked()[0].text, u"この定義ファイルは読み取り専用です。\nユーザーが編集することはできません。");
    // The commit refuses by itself too, so the check does not depend on the cell being kept shut.
    EXPECT_FALSE(dialog.CommitCell(RowOf(dialog, "x"), kColumnPlain, u"y"));
    run.Escape();
  });
  EXPECT_EQ(OrvaneVXR_TableSetting(0), 0);
  EXPECT_EQ(Bytes(file_), before);
  EXPECT_TRUE(MainReadTable().Find(u"x", u"")->GetPlainOverride().empty());
}

TEST_F(CharTableEdit, TheExportAnswersOneForOk) {
  ui::ScriptedDialogPresenter dialogs;
  ui::ScopedDialogPresenter scope(dialogs);
  dialogs.Expect([](DialogRunner& run) { run.Click(IDOK); });
  // OK answers 1 even when nothing was edited, while leaving with Escape answers 0.
  EXPECT_EQ(OrvaneVXR_TableSetting(0), 1);
}

TEST_F(CharTableEdit, ResetClearsEveryOverrideInTheFile) {
  {
    CTableEditDlg dialog(nullptr, false);
    DialogRunner run(dialog);
    TypeInto(run, dialog, "x", kColumnPlain, u"one");
    TypeInto(run, dialog, "plus", kColumnDetail, u"two");
    run.Click(IDOK);
  }
  // The first dialog has to have saved both overrides; otherwise the reset below would have
  // nothing to clear.
  ASSERT_EQ(MainReadTable().Find(u"plus", u"")->GetDetailOverride(), u"two");
  CTableEditDlg dialog(nullptr, false);
  DialogRunner run(dialog);
  const int x = RowOf(dialog, "x");
  // The arrays of a row follow the dialog's columns without the name: 0 is plain, 1 detailed, 2
  // smooth. This differs from the numbers GetReading takes.
  EXPECT_TRUE(dialog.RowInfo(x)->overridden[0]);
  boxes_.Answer(IDNO);
  run.Click(kIdReset);
  EXPECT_TRUE(dialog.RowInfo(x)->overridden[0]) << "No keeps everything";
  boxes_.Answer(IDYES);
  run.Click(kIdReset);
  EXPECT_FALSE(dialog.RowInfo(x)->overridden[0]);
  // With the override gone, the cell falls back to the base reading from the file.
  EXPECT_EQ(dialog.RowInfo(x)->texts[0], u"ex");
  run.Click(IDOK);
  EXPECT_EQ(Text(file_).find(u"one"), std::u16string::npos);
  EXPECT_EQ(Text(file_).find(u"two"), std::u16string::npos);
  EXPECT_TRUE(MainReadTable().Find(u"plus", u"")->GetDetailOverride().empty());
}

TEST_F(CharTableEdit, CtrlOkMakesOverridesTheBaseReadings) {
  CTableEditDlg dialog(nullptr, false);
  DialogRunner run(dialog);
  TypeInto(run, dialog, "x", kColumnPlain, u"base");
  std::array<BYTE, 256> keys{};
  // The high bit marks a key as held down. The state must be set before the click, since the
  // dialog looks at Ctrl while it handles OK.
  keys[VK_CONTROL] = 0x80;
  SetKeyboardState(keys.data());
  run.Click(IDOK);
  // Released again, or a later OK in the same process would count as Ctrl+OK.
  keys[VK_CONTROL] = 0;
  SetKeyboardState(keys.data());
  // The line break right after the smooth reading shows that no override field follows: "base" has
  // replaced "ex" itself.
  EXPECT_NE(Text(file_).find(u"\"x\",,\"base\",\"ex detail\",\"ex smooth\"\r\n"), std::u16string::npos);
  EXPECT_TRUE(MainReadTable().Find(u"x", u"")->GetPlainOverride().empty());
}

// A save that fails (the file made read-only, or its folder gone while the dialog was
// open) is told, keeps the dialog open, and the main table keeps speaking what the file holds.
TEST_F(CharTableEdit, AFailedSaveIsToldAndKeepsTheMainTable) {
  // Both rounds run in one test on the same file, so each has to put back what it took away.
  for (const bool removeFolder : {false, true}) {
    SCOPED_TRACE(removeFolder ? "folder gone" : "file read-only");
    CTableEditDlg dialog(nullptr, false);
    DialogRunner run(dialog);
    TypeInto(run, dialog, "x", kColumnPlain, u"lost");
    // A place beside the folder, so the rename takes the file away without losing it.
    fs::path moved = file_.parent_path().parent_path() / "moved";
    if (removeFolder) {
      fs::rename(file_.parent_path(), moved);
    } else {
      fs::permissions(file_, fs::perms::owner_read);
    }
    boxes_.Answer(IDOK);
    run.Click(IDOK);
    EXPECT_FALSE(run.Ended());
    // Asked() keeps the boxes of the earlier round, hence one after the first round and two after
    // the second.
    ASSERT_EQ(boxes_.Asked().size(), removeFolder ? 2u : 1u);
    EXPECT_TRUE(boxes_.Asked().back().text.starts_with(u"読み上げ定義ファイルに保存できませんでした。"));
    EXPECT_TRUE(MainReadTable().Find(u"x", u"")->GetPlainOverride().empty());
    if (removeFolder) {
      EXPECT_FALSE(fs::exists(file_));
      fs::rename(moved, file_.parent_path());
    } else {
      fs::permissions(file_, fs::perms::owner_read | fs::perms::owner_write);
    }
    // Read only after the file is back in place and readable, to show that the failed save left no
    // part of the new text in it.
    EXPECT_EQ(Text(file_).find(u"lost"), std::u16string::npos);
    // Nothing is typed again: the dialog has kept the edit through the failure, so a second OK is
    // enough.
    run.Click(IDOK);  // the file is back: now it is saved
    EXPECT_TRUE(run.Ended());
    EXPECT_NE(Text(file_).find(u"lost"), std::u16string::npos);
    EXPECT_EQ(MainReadTable().Find(u"x", u"")->GetPlainOverride(), u"lost");
    // Empty the override again for the next round.
    MainReadTable().Find(u"x", u"")->ClearOverrides();
    // Saved as well, because the next round expects a file without "lost" before its second OK.
    ASSERT_TRUE(MainReadTable().Save());
  }
}

TEST_F(CharTableEdit, TypedLineBreaksAndSeparatorsNeverBreakTheFile) {
  CTableEditDlg dialog(nullptr, false);
  DialogRunner run(dialog);
  // Holds what could split a line or end a field: CR LF, LF, U+2028, a vertical tab, commas and
  // quotes. A bare "[Evil]" line would start a new section and cut "plus" out of the table.
  TypeInto(run, dialog, "x", kColumnPlain, u"a,\"b\"\r\n[Evil]\nc\u2028d\x0b\\a x = y");
  run.Click(IDOK);
  // The breaks are dropped, a typed backslash and "a" become the one bell character, and the
  // spaces around "=" go. Commas and quotes are kept, so the file has to carry them in a form that
  // loads back unchanged.
  const std::u16string expected = u"a,\"b\"[Evil]cd\a x=y";
  EXPECT_EQ(MainReadTable().Find(u"x", u"")->GetPlainOverride(), expected);
  // Emptied so that the reload cannot be answered from contents cached earlier.
  profile::IniCache::Clear();
  CMathReadTable reloaded;
  ASSERT_TRUE(reloaded.Load(file_.string()));
  EXPECT_EQ(reloaded.Find(u"x", u"")->GetPlainOverride(), expected);
  ASSERT_NE(reloaded.Find(u"plus", u""), nullptr) << "the line after it is whole";
  EXPECT_EQ(reloaded.Count(), 2);
  // The length is given because the text contains a NUL, at which a view made from the bare
  // literal would end. Tab and bell stay; the NUL is dropped.
  EXPECT_EQ(CleanCellText(std::u16string_view(u"\t\a\0x", 4)), std::u16string(u"\t\ax"));
}

TEST_F(CharTableEdit, PasteTakesPlainAndDetailedOnlyWithoutLineBreaks) {
  CTableEditDlg dialog(nullptr, false);
  DialogRunner run(dialog);
  const int x = RowOf(dialog, "x");
  // End moves to the smooth column, the one that takes no paste.
  run.Select(kIdItemList, x).PressKey(kIdItemList, Qt::Key_End);
  {
    // The scope ends before the key is pressed, so the clipboard is filled and released when the
    // dialog reads it.
    ClipboardCopyScope clipboard(nullptr);
    ASSERT_TRUE(clipboard.Ready());
    SetClipboardBytes(CF_UNICODETEXT, UnicodeTextBlock(u"pa\r\nsted"));
  }
  run.PressKey(kIdItemList, Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_EQ(dialog.RowInfo(x)->texts[2], u"ex smooth") << "no paste into the smooth column";
  run.PressKey(kIdItemList, Qt::Key_Left).PressKey(kIdItemList, Qt::Key_Insert, Qt::ShiftModifier);
  // One step left is the detailed column, index 1, and the CR LF inside the pasted text is gone.
  EXPECT_EQ(dialog.RowInfo(x)->texts[1], u"pasted");
  EXPECT_EQ(SaidText(), u"DETAIL pasted");
  run.PressKey(kIdItemList, Qt::Key_Home).PressKey(kIdItemList, Qt::Key_C, Qt::ControlModifier);
  // Copying takes the current cell, which after Home is the name.
  EXPECT_EQ(GetClipboardUnicodeText(CF_UNICODETEXT).value_or(u""), u"x");
  run.Escape();
}

// Left and Right wrap among the four columns, Home and End go to the ends; each move says
// the cell. The spoken words are the file's; the dialog's own texts follow the language.
TEST_F(CharTableEdit, MovesAreHeardInBothLanguages) {
  for (const unsigned locale : {kJapaneseLocale, kEnglishLocale}) {
    SetSpeechThreadLocale(locale);
    CTableEditDlg dialog(nullptr, false);
    DialogRunner run(dialog);
    // The caption changes with the locale, whereas the words compared below are the same in both
    // rounds because they come from the file.
    EXPECT_EQ(dialog.Caption(),
              locale == kJapaneseLocale ? u"数式文字・記号の編集" : u"Edit Math Characters and Symbols");
    EXPECT_EQ(dialog.Item(IDCANCEL).Text(), locale == kJapaneseLocale ? u"キャンセル" : u"Cancel");
    EXPECT_TRUE(dialog.UnnamedItems().empty());
    run.Select(kIdItemList, RowOf(dialog, "x"));
    // The name cell is spoken without a column word, just with a space after it.
    EXPECT_EQ(SaidText(), u"x ");
    struct Move {
      int key;
      Qt::KeyboardModifiers modifiers;
      int column;
      std::u16string said;
    };
    // The order matters, since a move starts from the column the one before it ended in. The first
    // Left goes from the name round to the smooth column, and the Right after it comes back.
    const Move moves[] = {
        {Qt::Key_Left, Qt::NoModifier, kColumnSmooth, u"SMOOTH ex smooth"},
        {Qt::Key_Right, Qt::NoModifier, kColumnName, u"x "},
        {Qt::Key_Right, Qt::NoModifier, kColumnPlain, u"PLAIN ex"},
        {Qt::Key_End, Qt::NoModifier, kColumnSmooth, u"SMOOTH ex smooth"},
        {Qt::Key_Left, Qt::NoModifier, kColumnDetail, u"DETAIL ex detail"},
        {Qt::Key_Home, Qt::NoModifier, kColumnName, u"x "},
    };
    for (const Move& move : moves) {
      run.PressKey(kIdItemList, move.key, move.modifiers);
      EXPECT_EQ(dialog.CurrentColumn(), move.column);
      EXPECT_EQ(SaidText(), move.said);
      // The status bar shows the same words that are spoken.
      EXPECT_EQ(dialog.StatusText(), move.said);
    }
    run.PressKey(kIdItemList, Qt::Key_F1);
    // F1 reads the whole row. The four cells are searched for inside the text, as other words may
    // stand around them.
    EXPECT_NE(SaidText().find(u" x ． ex． ex detail． ex smooth．"), std::u16string::npos)
        << text::Utf16ToUtf8(SaidText());
    // The number counts a character's place below its label, so subtracting it gives the label
    // row: number 3 in row 8 leads to row 5.
    run.Select(kIdItemList, RowOf(dialog, "x") - dialog.RowInfo(RowOf(dialog, "x"))->number);
    EXPECT_TRUE(SaidText().starts_with(u"LABEL")) << text::Utf16ToUtf8(SaidText());
    run.PressKey(kIdItemList, Qt::Key_Space);
    // A label row has no cell to edit, so Space speaks the ErrorLabel text of the file.
    EXPECT_EQ(SaidText(), u"NOLABEL");
    run.Escape();
  }
}

// Visibility of a category and the show-all switch are two settings. Hiding a category takes it
// out of the list only once show-all is off, so the test changes both, in that order.
TEST_F(CharTableEdit, AHiddenCategoryIsListedOnlyWhileShowAllIsOn) {
  std::u16string hidden;
  {
    CTableEditDlg dialog(nullptr, false);
    DialogRunner run(dialog);
    ASSERT_TRUE(dialog.ShowAll());
    hidden = dialog.Categories().front().name;
    ASSERT_EQ(dialog.FirstRowOfCategory(hidden), 1);
    run.Select(kIdCategoryList, 0).PressKey(kIdCategoryList, Qt::Key_Space);
    EXPECT_FALSE(dialog.Categories().front().visible);
    dialog.SendCommand(kIdShowAll, BN_CLICKED);  // the View menu's item
    EXPECT_FALSE(dialog.ShowAll());
    // -1 is the answer for a category that has no rows in the list.
    EXPECT_EQ(dialog.FirstRowOfCategory(hidden), -1);
    run.Escape();
  }
  // Both settings are kept for the next time.
  CTableEditDlg again(nullptr, false);
  // The first dialog was left with Escape, which drops edits to cells, yet both of these settings
  // are still there in a new one.
  DialogRunner run(again);
  EXPECT_FALSE(again.ShowAll());
  EXPECT_EQ(again.FirstRowOfCategory(hidden), -1);
  EXPECT_GE(again.CategoryList().ItemCount(), 1);
  again.SendCommand(kIdShowAll, BN_CLICKED);
  // The category is still marked as hidden, but show-all lists it in its old place again.
  EXPECT_EQ(again.FirstRowOfCategory(hidden), 1);
  run.Escape();
}

// The file keeps its own encoding when the table is written into it.
TEST(CharTableEditEncoding, TheFileKeepsItsByteOrderMarkAndEncoding) {
  // Written without the fixture, which starts the library on one UTF-8 file; here a new folder is
  // attached for each encoding, so the presenters are set up by hand.
  ui::ScriptedMessageBoxPresenter boxes;
  ui::ScopedMessageBoxPresenter scope(boxes);
  for (const Encoding encoding : {Encoding::Utf8Bom, Encoding::Utf16Bom, Encoding::Cp932}) {
    const int index = static_cast<int>(encoding);
    SpeechTestFolder folder(SpeechTestFolder::PerTest("chartable-enc" + std::to_string(index)));
    folder.Write(fs::path("ReadSettings") / "ReadSetting_test.txt", Encode(kReadSetting, encoding));
    ASSERT_TRUE(folder.Attach());
    const fs::path file = Speech().currentReadSetting;
    {
      CTableEditDlg dialog(nullptr, false);
      DialogRunner run(dialog);
      // The same search as RowOf, which is a protected member of the fixture and cannot be called
      // from here.
      const int x = [&dialog] {
        for (int row = 0; row < dialog.ItemList().ItemCount(); ++row) {
          const tagTEITEMINFO* info = dialog.RowInfo(row);
          if (info->code != nullptr && std::string(info->code->entityName) == "x" && *info->code->styleName == 0 &&
              info->code->variantKind == CODEVAR_PLAIN) {
            return row;
          }
        }
        return -1;
      }();
      if (encoding == Encoding::Cp932) {
        // A character CP932 lacks cannot go into the file: told, and nothing written.
        const std::string before = Bytes(file);
        // The cell accepts the character, a mathematical italic x beyond the 16-bit range. The
        // failure comes at OK, when the table has to be put into CP932.
        ASSERT_TRUE(dialog.CommitCell(x, kColumnPlain, u"\U0001D465"));
        boxes.Answer(IDOK);
        run.Click(IDOK);
        EXPECT_FALSE(run.Ended());
        EXPECT_EQ(Bytes(file), before);
      }
      // In the CP932 round this replaces the refused text in the same dialog, after which the save
      // goes through.
      ASSERT_TRUE(dialog.CommitCell(x, kColumnPlain, u"えっくす"));
      run.Click(IDOK);
      EXPECT_TRUE(run.Ended());
    }
    const std::string bytes = Bytes(file);
    static constexpr const char* kMarks[] = {"\xEF\xBB\xBF", "\xFF\xFE", ""};
    // Looked up by the enum value, so the marks must stand in the order of Encoding.
    EXPECT_TRUE(bytes.starts_with(kMarks[index]));
    if (encoding == Encoding::Cp932) {
      // UTF-16 would put a zero byte beside every ASCII letter, so finding none rules out that the
      // file was rewritten in it.
      EXPECT_EQ(bytes.find('\0'), std::string::npos) << "CP932 stays CP932";
      EXPECT_EQ(MainReadTable().Find(u"x", u"")->GetPlainOverride(), u"えっくす");
    }
    EXPECT_NE(Text(file).find(u"\"えっくす\""), std::u16string::npos);
    // The editor works on the character section; this line belongs to another one and has to
    // survive the rewrite.
    EXPECT_NE(Text(file).find(u"ColData1=PLAIN"), std::u16string::npos) << "the other sections stay";
  }
}

}  // namespace

namespace {

// What a sighted helper sees, in each language: written to the test output to be looked
// at. The selected row shows the current cell alone highlighted, a typed cell in green.
TEST_F(CharTableEdit, ScreenshotInEachLanguage) {
  for (const auto& [locale, name] :
       {std::pair{kJapaneseLocale, "char_table_edit_ja.png"}, std::pair{kEnglishLocale, "char_table_edit_en.png"}}) {
    SetSpeechThreadLocale(locale);
    CTableEditDlg dialog(nullptr, false);
    DialogRunner run(dialog);
    TypeInto(run, dialog, "x", kColumnPlain, u"typed");
    // Steps off the typed cell, so that the picture shows its colour and, beside it, the highlight
    // of the current cell.
    run.PressKey(kIdItemList, Qt::Key_Right);
    dialog.show();
    // Positions are measured only once the window is really on screen and laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QImage shot = dialog.grab().toImage();
    QDir().mkpath(QStringLiteral(SAYVANE_TEST_OUTPUT_DIR));
    EXPECT_TRUE(shot.save(QString::fromStdString(std::string(SAYVANE_TEST_OUTPUT_DIR) + "/" + name)));
    // The buttons stand side by side above the status bar, Cancel at the right edge.
    const QRect cancel = dialog.Item(IDCANCEL).Widget()->geometry();
    // QRect::right() is the last column inside the rectangle: in a dialog 400 wide, a button
    // touching the edge gives 399. For the same reason, buttons without a gap differ by one below.
    EXPECT_EQ(cancel.right(), dialog.width() - 1);
    EXPECT_EQ(dialog.Item(IDOK).Widget()->geometry().right(), cancel.left() - 1);
    EXPECT_GT(cancel.top(), dialog.ItemList().geometry().bottom());
    // Drops the typed text unsaved, so the second language starts from the same file.
    run.Escape();
  }
}

}  // namespace
