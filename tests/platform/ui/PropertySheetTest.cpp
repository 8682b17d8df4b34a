// Property sheets: pages initialised on first activation, validation on leaving a page,
// Apply following SetModified, OK and Cancel reaching every initialised page, a refusing
// page shown, the keyboard moving between pages in a shown sheet, and spoken names.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/DialogRunner.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/ScriptError.h"

namespace {

constexpr int kName = 1001;
constexpr int kBold = 1002;
constexpr int kSize = 1003;

// A page that logs its callbacks ("<page>:<callback>").
class LoggingPage : public ui::PropertyPage {
 public:
  LoggingPage(std::u16string_view title, std::vector<std::string>& log) : PropertyPage(title), log_(log) {}
  void OnInitPage() override { Log("init"); }
  bool OnSetActive() override {
    Log("set");
    return true;
  }
  bool OnKillActive() override {
    Log("kill");
    return killResult;
  }
  bool OnApply() override {
    Log("apply");
    return applyResult;
  }
  bool OnQueryCancel() override {
    Log("query");
    return queryCancelResult;
  }
  void OnCancel() override { Log("cancel"); }

  bool killResult = true;
  bool applyResult = true;
  bool queryCancelResult = true;

 protected:
  void Log(const char* what) { log_.push_back(std::string(QString::fromStdU16String(Title()).toStdString()) + ":" + what); }
  std::vector<std::string>& log_;
};

// Text options: a name and a bold check box; a change makes the page modified.
class TextPage : public LoggingPage {
 public:
  explicit TextPage(std::vector<std::string>& log) : LoggingPage(u"Text", log) {
    auto* label = AddStatic(ui::IDC_STATIC, u"&Name:");
    AddEdit(kName);
    SetLabel(kName, label);
    AddCheckBox(kBold, u"&Bold");
    OnCommand(kName, EN_CHANGE, [this] { SetModified(); });
    OnClicked(kBold, [this] { SetModified(); });
  }
};

// A size that must lie in 1..99 to leave the page.
class SizePage : public LoggingPage {
 public:
  explicit SizePage(std::vector<std::string>& log) : LoggingPage(u"Size", log) {
    auto* label = AddStatic(ui::IDC_STATIC, u"&Size:");
    AddEdit(kSize, ui::EditOptions{.numberOnly = true});
    SetLabel(kSize, label);
  }
  bool OnKillActive() override {
    LoggingPage::OnKillActive();
    const int size = Item(kSize).Text().empty() ? 0 : std::stoi(QString::fromStdU16String(Item(kSize).Text()).toStdString());
    return size >= 1 && size <= 99;
  }
};

class PropertySheetTest : public ::testing::Test {
 protected:
  std::vector<std::string> log_;
  TextPage text_{log_};
  SizePage size_{log_};
  ui::ScriptedDialogPresenter presenter_;
  ui::ScopedDialogPresenter scope_{presenter_};
};

TEST_F(PropertySheetTest, PagesStartLazilyRefuseInvalidInputAndApplyFollowsChanges) {
  ui::PropertySheet sheet(u"Options", nullptr, 1);
  sheet.AddPage(text_);
  sheet.AddPage(size_);
  bool applyEnabledAfterTyping = false;
  bool applyEnabledAfterApply = true;
  presenter_.Expect([&](ui::DialogRunner& runner) {
    ui::PropertySheetRunner pages(runner);
    EXPECT_EQ(pages.Sheet().GetActiveIndex(), 1);
    EXPECT_FALSE(text_.IsInitialised());
    EXPECT_FALSE(runner.Item(ui::ID_APPLY_NOW).IsEnabled());
    // An invalid size keeps the page, by key and by tab alike.
    pages.Page().Type(kSize, u"0");
    pages.NextPage();
    pages.SelectPage(0);
    EXPECT_EQ(pages.Sheet().GetActiveIndex(), 1);
    pages.Page().Type(kSize, u"12");
    pages.NextPage();  // wraps to the first page
    EXPECT_EQ(pages.Sheet().GetActiveIndex(), 0);
    pages.Page().Type(kName, u"Heading");
    applyEnabledAfterTyping = runner.Item(ui::ID_APPLY_NOW).IsEnabled();
    pages.Apply();
    applyEnabledAfterApply = runner.Item(ui::ID_APPLY_NOW).IsEnabled();
    EXPECT_FALSE(runner.Ended());
    pages.Ok();
  });
  EXPECT_EQ(sheet.DoModal(), IDOK);
  EXPECT_EQ(presenter_.Captions(), std::vector<std::u16string>{u"Options"});
  EXPECT_TRUE(applyEnabledAfterTyping);
  EXPECT_FALSE(applyEnabledAfterApply);
  const std::vector<std::string> expected = {
      "Size:init", "Size:set",                                // the start page only
      "Size:kill", "Size:kill",                               // two refusals
      "Size:kill", "Text:init", "Text:set",                   // Ctrl+Tab
      "Text:kill", "Text:apply", "Size:apply",                // Apply
      "Text:kill", "Text:apply", "Size:apply"};               // OK
  EXPECT_EQ(log_, expected);
  EXPECT_EQ(text_.Item(kName).Text(), u"Heading");
}

TEST_F(PropertySheetTest, CancelReachesOnlyInitialisedPagesAndCanBeRefused) {
  ui::PropertySheet sheet(u"Options");
  sheet.AddPage(text_);
  sheet.AddPage(size_);
  presenter_.Expect([&](ui::DialogRunner& runner) {
    ui::PropertySheetRunner pages(runner);
    text_.queryCancelResult = false;
    pages.Cancel();
    EXPECT_FALSE(runner.Ended());
    text_.queryCancelResult = true;
    runner.Escape();
  });
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
  EXPECT_EQ(log_, (std::vector<std::string>{"Text:init", "Text:set", "Text:query", "Text:query", "Text:cancel"}));
}

TEST_F(PropertySheetTest, APageRefusingToApplyIsShownAndTheSheetStays) {
  ui::PropertySheet sheet(u"Options");
  sheet.AddPage(text_);
  sheet.AddPage(size_);
  presenter_.Expect([&](ui::DialogRunner& runner) {
    ui::PropertySheetRunner pages(runner);
    pages.NextPage();
    pages.Page().Type(kSize, u"5");
    pages.NextPage(false);
    text_.applyResult = false;
    pages.SelectPage(1).Ok();
    EXPECT_FALSE(runner.Ended());
    EXPECT_EQ(pages.Sheet().GetActiveIndex(), 0);
    text_.applyResult = true;
    pages.Ok();
  });
  EXPECT_EQ(sheet.DoModal(), IDOK);
}

TEST_F(PropertySheetTest, EveryControlHasASpokenNameAndTheFontReachesThePages) {
  ui::PropertySheet sheet(u"オプション設定", nullptr, 0, true);
  sheet.AddPage(text_);
  sheet.AddPage(size_);
  presenter_.Expect([&](ui::DialogRunner& runner) {
    ui::PropertySheetRunner pages(runner);
    pages.NextPage();
    EXPECT_TRUE(pages.Sheet().UnnamedItemsOfAllPages().empty());
    EXPECT_EQ(runner.Item(ui::AFX_IDC_TAB_CONTROL).AccessibleName(), u"ページ");
    EXPECT_EQ(runner.Item(IDCANCEL).AccessibleName(), u"キャンセル");
    EXPECT_EQ(size_.Item(kSize).AccessibleName(), u"Size:");
    EXPECT_EQ(size_.font().pointSize(), 9);
    pages.Page().Type(kSize, u"7");
    pages.Cancel();
  });
  EXPECT_EQ(sheet.DoModal(u"MS UI Gothic", 9), IDCANCEL);
}

// A sheet class holding its pages as members: the pages go before the sheet's base does.
class OptionSheet : public ui::PropertySheet {
 public:
  explicit OptionSheet(std::vector<std::string>& log) : PropertySheet(u"Options"), text_(log), size_(log) {
    AddPage(text_);
    AddPage(size_);
  }
  TextPage text_;
  SizePage size_;
};

TEST_F(PropertySheetTest, PagesAndSheetMayGoInEitherOrder) {
  {
    OptionSheet sheet(log_);
    presenter_.Expect([](ui::DialogRunner& runner) { ui::PropertySheetRunner(runner).Ok(); });
    EXPECT_EQ(sheet.DoModal(), IDOK);
  }
  auto sheet = std::make_unique<ui::PropertySheet>(u"Options");
  {
    std::vector<std::string> log;
    TextPage early(log);
    sheet->AddPage(early);
    sheet->AddPage(size_);
  }
  EXPECT_EQ(sheet->GetPageCount(), 1);
  EXPECT_EQ(sheet->GetPage(0), &size_);
  sheet.reset();
  EXPECT_EQ(size_.Sheet(), nullptr);
}

TEST(PropertySheetShown, CtrlTabAndCtrlPageKeysMoveBetweenPagesAndEscapeCancels) {
  std::vector<std::string> log;
  TextPage text(log);
  SizePage size(log);
  ui::PropertySheet sheet(u"Options", nullptr, 0, false);
  sheet.AddPage(text);
  sheet.AddPage(size);
  std::vector<int> seen;
  QTimer::singleShot(0, &sheet, [&] {
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, Qt::Key_Tab, Qt::ControlModifier);
    seen.push_back(sheet.GetActiveIndex());
    // Leaving the empty size is refused; a valid size lets Ctrl+Page Up through.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp, Qt::ControlModifier);
    seen.push_back(sheet.GetActiveIndex());
    QTest::keyClicks(size.Item(kSize).Widget(), QStringLiteral("30"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp, Qt::ControlModifier);
    seen.push_back(sheet.GetActiveIndex());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown, Qt::ControlModifier);
    seen.push_back(sheet.GetActiveIndex());
    seen.push_back(static_cast<QTabBar*>(sheet.Item(ui::AFX_IDC_TAB_CONTROL).Widget())->currentIndex());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  });
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
  EXPECT_EQ(seen, (std::vector<int>{1, 1, 0, 1, 1}));
  EXPECT_EQ(size.Item(kSize).Text(), u"30");
}

}  // namespace
