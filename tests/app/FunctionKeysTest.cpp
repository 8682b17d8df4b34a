// The function keys of the running program: the table written beside the program from the
// shipped data and read back, F5..F9 pressed as real key events inserting the table's
// skeletons in math mode only, the fraction-entry mode reaching the table and the edit
// control, and the palette in the status bar.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/FunctionKeyPalette.h"
#include "app/FunctionKeys.h"
#include "app/MainFrame.h"
#include "app/OrvaneEd2Doc.h"
#include "app/OrvaneEd2View.h"
#include "app/OrvaneEditApp.h"
#include "editctl/base/FractionMode.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/screenreader/RecordingBackend.h"
#include "platform/text/Encoding.h"
#include "platform/ui/ScriptedMessageBoxPresenter.h"
#include "platform/ui/UiConstants.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/QtHost.h"
#include "platform/win/VirtualKeys.h"
#include "platform/win/Window.h"
#include "tests/app/ProgramFixture.h"
#include "tests/support/StartedLibraries.h"

namespace fs = std::filesystem;

namespace {


std::string ReadFile(const fs::path& path) { return test_support::ReadWholeFile(path); }

void WriteFile(const fs::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

std::string Utf8(const std::u16string& text) { return text::Utf16ToUtf8(text); }

class FunctionKeysTest : public test_support::ProgramFixture {
 protected:
  FunctionKeysTest() : ProgramFixture("function-keys-") {}

  bool Start(bool show = false) { return ProgramFixture::Start({Fixture()}, show); }
  // between: runs after the end (which writes the settings back), before the new start.
  void Restart(const std::function<void()>& between = {}) {
    End();
    if (between) between();
    ASSERT_TRUE(Start());
  }
  fs::path TablePath() const { return libraries_ / app::kFunctionKeyTableName; }
  void SetMode(int mode) {
    SendMessageW(Control(), QLM_SETINPUTMODE, static_cast<WPARAM>(mode), 0);
    win::DispatchWaitingMessages();
    ASSERT_EQ(SendMessageW(Control(), QLM_GETINPUTMODE, 0, 0), mode);
  }
  // The window shown and active, the document focused: keys reach the frame as typed.
  void Key(BYTE vk) {
    SendMessageW(Control(), WM_KEYDOWN, vk, 0);
    SendMessageW(Control(), WM_KEYUP, vk, 0);
    win::DispatchWaitingMessages();
  }
  std::string CaretLine() {
    xml::Node line;
    SendMessageW(Control(), QLM_GETCARETLINEMARKUP, 0, reinterpret_cast<LPARAM>(&line));
    return line.isNull() ? std::string() : Utf8(line.xml());
  }
  std::string F5Links() {
    std::string links;
    for (const xml::Node& link : app_->GetFunctionKeyTable().selectNodes(u"//key[@label='F5']//MathLink")) {
      links += Utf8(link.getAttribute(std::string_view("type"))) + "=" + Utf8(link.getAttribute(std::string_view("cursor"))) + ";";
    }
    return links;
  }

};

// A table as a user might edit it: F8 without a caption, no F9.
constexpr char kEditedTable[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE functionkeys [
<!ENTITY sum "&#x2211;">
]>
<functionkeys lang="ja">
<key label="F5" caption="和"><MathBlock><MathUnit>&sum;<MathLink type="UNDER" cursor="1"/></MathUnit></MathBlock></key>
<key label="F6" caption="根号"><MathBlock><MathUnit>q</MathUnit></MathBlock></key>
<key label="F7" caption="総和"><MathBlock><MathUnit>s</MathUnit></MathBlock></key>
<key label="F8"><MathBlock><MathUnit>l</MathUnit></MathBlock></key>
</functionkeys>
)";

TEST_F(FunctionKeysTest, TableWrittenBesideTheProgramAndReadBack) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(fs::exists(TablePath()));
  xml::Document table = app_->GetFunctionKeyTable();
  ASSERT_FALSE(table.isNull());
  // The five keys in order with their Japanese captions, each with its skeleton.
  const char* const expected[][2] = {{"F5", "分数"}, {"F6", "根号"}, {"F7", "総和"}, {"F8", "極限"}, {"F9", "積分"}};
  const xml::NodeList keys = table.selectNodes(u"/functionkeys/key");
  ASSERT_EQ(keys.length(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(Utf8(keys.item(i).getAttribute(std::string_view("label"))), expected[i][0]);
    EXPECT_EQ(Utf8(keys.item(i).getAttribute(std::string_view("caption"))), expected[i][1]);
    EXPECT_EQ(keys.item(i).selectNodes(u"MathBlock/MathUnit/MathLink[@cursor='1']").length(), 1u) << i;
  }
  // The limit's lower link: x, the arrow and the infinity entity (a blank).
  const std::string limit = Utf8(table.selectSingleNode(u"//key[@label='F8']//MathLink").xml());
  EXPECT_NE(limit.find(">x<"), std::string::npos) << limit;
  EXPECT_NE(limit.find("&rightarrow;"), std::string::npos) << limit;
  EXPECT_NE(limit.find("&infty;"), std::string::npos) << limit;
  EXPECT_EQ(Utf8(table.selectSingleNode(u"//key[@label='F9']//MathUnit").text()), "∫");
  EXPECT_EQ(F5Links(), "UNDER=;UPPER=1;");
  EXPECT_EQ(app_->GetFunctionKeyTable(), table);  // loaded once, kept for the run

  // Written, read, written: the file is left as it is while it is current.
  const std::string written = ReadFile(TablePath());
  Restart();
  EXPECT_EQ(ReadFile(TablePath()), written);

  // The English program writes the table with its own captions.
  Restart([this] { settings_.WriteProfileString(app::settings::kLanguage.section, app::settings::kLanguage.name, u"English"); });
  EXPECT_EQ(Utf8(app_->GetFunctionKeyTable().selectSingleNode(u"//key[@label='F7']").getAttribute(std::string_view("caption"))), "Sum");
}

TEST_F(FunctionKeysTest, UsersTableNewerThanTheProgramIsKept) {
  fs::create_directories(libraries_);
  WriteFile(TablePath(), kEditedTable);
  fs::last_write_time(TablePath(), fs::file_time_type::clock::now() + std::chrono::hours(1));
  ASSERT_TRUE(Start());
  EXPECT_EQ(ReadFile(TablePath()), kEditedTable);
  EXPECT_TRUE(app::FunctionKeyElement(app_->GetFunctionKeyTable(), 9).isNull());
  // An older table is the program's own: written again.
  fs::last_write_time(TablePath(), fs::file_time_type::clock::now() - std::chrono::hours(24 * 365 * 20));
  Restart();
  EXPECT_NE(ReadFile(TablePath()), kEditedTable);
  EXPECT_FALSE(app::FunctionKeyElement(app_->GetFunctionKeyTable(), 9).isNull());
}

TEST_F(FunctionKeysTest, ShippedTextThatDoesNotParseIsShownAndNothingWritten) {
  fs::create_directories(root_ / "folder");
  ui::ScriptedMessageBoxPresenter boxes;
  boxes.Answer(IDOK);
  ui::ScopedMessageBoxPresenter scope(boxes);
  app::FunctionKeyTableSource source;
  source.folder = root_ / "folder";
  source.programFile = root_ / "docs";
  source.data = "<functionkeys><key label=\"F5\"></functionkeys>";
  EXPECT_TRUE(app::LoadFunctionKeyTable(source).isNull());
  ASSERT_EQ(boxes.Asked().size(), 1u);
  const std::string text = Utf8(boxes.Asked()[0].text);
  EXPECT_EQ(text.rfind("FunctionKey.tbl\nReason\n", 0), 0u) << text;
  EXPECT_NE(text.find("\nSource\n"), std::string::npos) << text;
  EXPECT_EQ(boxes.Asked()[0].type & 0xF, static_cast<UINT>(MB_OK));
  EXPECT_FALSE(fs::exists(source.folder / app::kFunctionKeyTableName));
}

TEST_F(FunctionKeysTest, KeysInsertTheirSkeletonsInMathModeOnly) {
  ASSERT_TRUE(Start(true));
  QWidget* host = ShowAndFocus();
  // Text mode: F7 inserts nothing.
  SetMode(0);
  const std::string before = CaretLine();
  QTest::keyClick(host, Qt::Key_F7);
  win::DispatchWaitingMessages();
  EXPECT_EQ(CaretLine(), before);
  // Math+TeX mode does not count as math: F5 inserts nothing.
  SetMode(5);
  QTest::keyClick(host, Qt::Key_F5);
  win::DispatchWaitingMessages();
  EXPECT_EQ(CaretLine(), before);

  // Math mode: each key inserts its skeleton and the caret lands in the marked link.
  struct Case {
    Qt::Key key;
    const char* typed;
    std::vector<std::string> inLine;
  };
  const Case cases[] = {
      {Qt::Key_F5, "3", {">frac<", ">3<"}},
      {Qt::Key_F6, "2", {">sqrt<", ">2<"}},
      {Qt::Key_F7, "i", {">sum<", ">i<"}},
      {Qt::Key_F8, "", {">lim<", "type=\"under\"", ">x<", "rightarrow"}},
      {Qt::Key_F9, "0", {">int<", ">0<"}},
  };
  for (const Case& c : cases) {
    SetMode(app::kMathInputMode);
    QTest::keyClick(host, c.key);
    if (*c.typed != 0) QTest::keyClicks(host, QString::fromUtf8(c.typed));
    win::DispatchWaitingMessages();
    const std::string line = CaretLine();
    for (const std::string& part : c.inLine) EXPECT_NE(line.find(part), std::string::npos) << part << " in " << line;
    // What was typed went into the marked link, not after the formula.
    if (*c.typed != 0) {
      const std::string marked = c.key == Qt::Key_F5 ? "upper" : c.key == Qt::Key_F9 ? "rsub" : "under";
      const auto link = line.find("type=\"" + marked + "\"");
      ASSERT_NE(link, std::string::npos) << line;
      EXPECT_NE(line.find(std::string(">") + c.typed + "<", link), std::string::npos) << line;
    }
    Key(VK_END);
  }
  EXPECT_TRUE(app_->Document()->IsModified());
}

TEST_F(FunctionKeysTest, FractionModeReachesTheTableAndTheControl) {
  settings_.WriteProfileInt(app::kSettingsSection, u"FracMode", 1);
  ASSERT_TRUE(Start());
  EXPECT_EQ(F5Links(), "UNDER=1;UPPER=;");
  EXPECT_EQ(Qlt_GetFracMode(), 1);
  // Denominator first: a new fraction takes the typed digit below the bar.
  SetMode(app::kMathInputMode);
  ASSERT_TRUE(Frame().ExecuteCommand(app::ID_FUNCTION_KEY_FIRST));
  SendMessageW(Control(), WM_CHAR, u'7', 0);
  win::DispatchWaitingMessages();
  EXPECT_NE(CaretLine().find("type=\"under\"><munit>7<"), std::string::npos) << CaretLine();
  const std::string written = ReadFile(TablePath());
  // Switching moves the mark in memory only and is stored for the next start.
  EXPECT_EQ(app_->SetFractionMode(0), 0);
  EXPECT_EQ(F5Links(), "UNDER=;UPPER=1;");
  EXPECT_EQ(Qlt_GetFracMode(), 0);
  EXPECT_EQ(settings_.GetProfileInt(app::kSettingsSection, u"FracMode", -1), 0);
  EXPECT_EQ(app_->SetFractionMode(2), 0);  // not a mode: nothing changes
  EXPECT_EQ(F5Links(), "UNDER=;UPPER=1;");
  EXPECT_EQ(ReadFile(TablePath()), written);

  // A stored 2 leaves the table as shipped.
  Restart([this] { settings_.WriteProfileInt(app::kSettingsSection, u"FracMode", 2); });
  EXPECT_EQ(F5Links(), "UNDER=;UPPER=1;");
}

TEST_F(FunctionKeysTest, PaletteShowsTheKeysInMathModeAndItsButtonsInsert) {
  ASSERT_TRUE(Start(true));
  ShowAndFocus();
  auto* palette = Frame().findChild<FunctionKeyPalette*>();
  ASSERT_NE(palette, nullptr);
  EXPECT_FALSE(palette->accessibleName().isEmpty());
  SetMode(0);
  EXPECT_TRUE(palette->isHidden());  // outside math mode it takes no space
  SetMode(app::kMathInputMode);
  EXPECT_FALSE(palette->isHidden());
  const char* const texts[] = {" F5: 分数", " F6: 根号", " F7: 総和", " F8: 極限", " F9: 積分"};
  for (int number = 5; number <= 9; ++number) {
    QPushButton* button = palette->Button(number);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text().toStdString(), texts[number - 5]);
    EXPECT_EQ(button->accessibleName().toStdString(), std::string(texts[number - 5]).substr(1).erase(2, 1));
  }
  // Clicking the second button inserts what F6 inserts.
  QTest::mouseClick(palette->Button(6), Qt::LeftButton);
  win::DispatchWaitingMessages();
  EXPECT_NE(CaretLine().find(">sqrt<"), std::string::npos) << CaretLine();
}

TEST_F(FunctionKeysTest, PaletteOfAnEditedTable) {
  fs::create_directories(libraries_);
  WriteFile(TablePath(), kEditedTable);
  fs::last_write_time(TablePath(), fs::file_time_type::clock::now() + std::chrono::hours(1));
  ASSERT_TRUE(Start(true));
  QWidget* host = ShowAndFocus();
  SetMode(app::kMathInputMode);
  auto* palette = Frame().findChild<FunctionKeyPalette*>();
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(palette->Button(8)->text().toStdString(), " F8: ");  // no caption: the label alone
  EXPECT_TRUE(palette->Button(9)->text().isEmpty());             // no key: an empty pane
  EXPECT_FALSE(palette->Button(9)->isEnabled());
  EXPECT_FALSE(palette->Button(9)->accessibleName().isEmpty());
  const std::string before = CaretLine();
  QTest::keyClick(host, Qt::Key_F9);  // does nothing
  win::DispatchWaitingMessages();
  EXPECT_EQ(CaretLine(), before);
}

}  // namespace
