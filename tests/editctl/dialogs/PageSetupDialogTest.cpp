// The page setup dialog driven by the scripted runner: what OK copies, what Cancel keeps,
// the controls that follow the title, the paper information, the printer box without
// printers and the dialog without its title section.
#include <gtest/gtest.h>

#include <QDir>
#include <algorithm>
#include <QTimer>
#include <QWidget>
#include <QtTest/QTest>

#include "editctl/base/UiLanguage.h"
#include "editctl/dialogs/PageSetupDialog.h"
#include "editctl/markup/PrinterList.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/MessageTable.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/codetable/Glyphbank.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/ScriptError.h"

namespace {

using namespace page_setup;
using ui::DialogRunner;

CPageSettings ResetSettings() {
  CPageSettings s;
  s.paper = kPaperTable[kDefaultPaperRow];
  s.titleFontSize = kDefaultTitleFontSize;
  s.pageNumbers = true;
  s.margins = kDefaultPageMargins;
  return s;
}

class PageSetupDialogTest : public ::testing::Test {
 protected:
  // The Japanese interface unless a test says otherwise.
  void SetUp() override {
    SetJapaneseUiOverride(true);
    SetPrinterList(CPrinterList({{"Office", "USB001", false, {}}, {"Lab", "LPT1", true, {}}}));
  }
  void TearDown() override {
    SetJapaneseUiOverride(std::nullopt);
    FreePrinterList();
    SetPrinterSettingsPresenter(nullptr);
    Qlt_ShowPageTitleControl(1);
  }
};

TEST_F(PageSetupDialogTest, OkCopiesEveryField) {
  CPageSettings s = ResetSettings();
  s.printer = LibraryPrinterList().GetItem(0);
  CPageSetupDialog dialog(&s);
  DialogRunner run(dialog);
  EXPECT_EQ(dialog.Caption(), u"ページ設定");
  EXPECT_EQ(run.Item(kIdPrinterBox).ItemText(0), u"Office [USB001]");
  EXPECT_EQ(run.Item(kIdPrinterBox).CurSel(), 0);
  EXPECT_EQ(run.Item(kIdTitleSize).Count(), 5);
  EXPECT_EQ(run.Item(kIdTitleSize).ItemText(4), u"最大");
  EXPECT_EQ(run.Item(kIdTitleSize).CurSel(), 4);
  EXPECT_EQ(run.Item(kIdPaperList).Count(), 8);
  EXPECT_EQ(run.Item(kIdPaperList).CurSel(), 1);
  EXPECT_EQ(run.Item(kIdMarginBottom).Text(), u"20");
  EXPECT_EQ(run.Item(kIdPageNumbers).Check(), BST_CHECKED);

  run.Type(kIdTitle, u"Notes")
      .Select(kIdTitleSize, 1)
      .Click(kIdItalic)
      .Click(kIdBold)
      .Select(kIdPrinterBox, 1)
      .Select(kIdPaperList, 6)
      .Click(kIdTwoColumns)
      .Click(kIdPageNumbers)
      .Type(kIdMarginLeft, u"10")
      .Type(kIdMarginRight, u"11")
      .Type(kIdMarginTop, u"12")
      .Type(kIdMarginBottom, u"13")
      .Click(IDOK);

  EXPECT_EQ(run.Result(), IDOK);
  EXPECT_EQ(s.title, u"Notes");
  EXPECT_EQ(s.titleFontSize, 1);
  EXPECT_TRUE(s.italic);
  EXPECT_TRUE(s.bold);
  EXPECT_EQ(s.printer, LibraryPrinterList().GetItem(1));
  EXPECT_EQ(s.paper, kPaperTable[6]);
  EXPECT_EQ(s.GetSplitMode(), kSplitTwoColumns);
  EXPECT_FALSE(s.pageNumbers);
  EXPECT_EQ(s.margins.left, 10);
  EXPECT_EQ(s.margins.right, 11);
  EXPECT_EQ(s.margins.top, 12);
  EXPECT_EQ(s.margins.bottom, 13);
}

TEST_F(PageSetupDialogTest, CancelKeepsTheSettings) {
  CPageSettings s = ResetSettings();
  s.title = u"Kept";
  CPageSetupDialog dialog(&s);
  DialogRunner run(dialog);
  run.Type(kIdTitle, u"Changed").Select(kIdPaperList, 0).Click(IDCANCEL);
  EXPECT_EQ(run.Result(), IDCANCEL);
  EXPECT_EQ(s.title, u"Kept");
  EXPECT_EQ(s.paper, kPaperTable[1]);

  CPageSetupDialog without(nullptr);
  DialogRunner none(without);
  EXPECT_TRUE(none.Ended());
  EXPECT_EQ(none.Result(), IDCANCEL);
}

TEST_F(PageSetupDialogTest, EmptyTitleDisablesSizeAndStyle) {
  CPageSettings s = ResetSettings();
  CPageSetupDialog dialog(&s);
  DialogRunner run(dialog);
  for (int id : {kIdTitleSize, kIdItalic, kIdBold}) EXPECT_FALSE(run.Item(id).IsEnabled()) << id;
  EXPECT_THROW(run.Click(kIdItalic), ui::ScriptError);
  run.Type(kIdTitle, u"x");
  for (int id : {kIdTitleSize, kIdItalic, kIdBold}) EXPECT_TRUE(run.Item(id).IsEnabled()) << id;
  run.Type(kIdTitle, u"");
  for (int id : {kIdTitleSize, kIdItalic, kIdBold}) EXPECT_FALSE(run.Item(id).IsEnabled()) << id;
}

TEST_F(PageSetupDialogTest, PaperInformationAndPicture) {
  CPageSettings s = ResetSettings();
  CPageSetupDialog dialog(&s);
  DialogRunner run(dialog);
  EXPECT_EQ(run.Item(kIdPaperInfo).Text(), u"A4(タテ)\n210mm×297mm");
  run.Select(kIdPaperList, 5);
  EXPECT_EQ(run.Item(kIdPaperInfo).Text(), u"A4(ヨコ)\n297mm×210mm");
  run.Select(kIdPaperList, 3);
  EXPECT_EQ(run.Item(kIdPaperInfo).Text(), u"A5(タテ)\n148mm×210mm");

  const RECT item{0, 0, 100, 80};
  const RECT landscape = PaperPictureRect(item, kPaperTable[5]);
  EXPECT_EQ(landscape.right - landscape.left, 59);
  EXPECT_EQ(landscape.bottom - landscape.top, 42);
  EXPECT_EQ(landscape.left, 20);  // centred
  EXPECT_EQ(landscape.top, 19);
  const RECT portrait = PaperPictureRect(item, kPaperTable[1]);
  EXPECT_EQ(portrait.right - portrait.left, 42);
  EXPECT_EQ(portrait.bottom - portrait.top, 59);
}

// A double click on a paper acts as OK.
TEST_F(PageSetupDialogTest, DoubleClickOnPaperIsOk) {
  CPageSettings s = ResetSettings();
  CPageSetupDialog dialog(&s);
  DialogRunner run(dialog);
  run.DoubleClick(kIdPaperList, 4);
  EXPECT_EQ(run.Result(), IDOK);
  EXPECT_EQ(s.paper, kPaperTable[4]);
}

TEST_F(PageSetupDialogTest, RightToLeftModeIsKeptAndFollowsTheTwoColumnBox) {
  CPageSettings s = ResetSettings();
  s.SetSplitMode(kSplitRightToLeft);
  CPageSetupDialog dialog(&s);
  DialogRunner run(dialog);
  EXPECT_EQ(run.Item(kIdTwoColumns).Check(), BST_CHECKED);
  EXPECT_EQ(run.Item(kIdRightToLeft).Check(), BST_CHECKED);
  EXPECT_TRUE(run.Item(kIdRightToLeft).IsEnabled());
  EXPECT_FALSE(run.Item(kIdRightToLeft).IsVisible());
  run.Click(kIdTwoColumns);
  EXPECT_FALSE(run.Item(kIdRightToLeft).IsEnabled());
  run.Click(kIdTwoColumns);
  EXPECT_TRUE(run.Item(kIdRightToLeft).IsEnabled());
  run.Click(IDOK);
  EXPECT_EQ(s.GetSplitMode(), kSplitRightToLeft);
}

TEST_F(PageSetupDialogTest, NoPrintersShowsTheNoticeInADisabledBox) {
  FreePrinterList();
  CPageSettings s = ResetSettings();
  CPageSetupDialog dialog(&s);
  DialogRunner run(dialog);
  EXPECT_EQ(run.Item(kIdPrinterBox).Count(), 1);
  EXPECT_EQ(run.Item(kIdPrinterBox).Text(), u"利用可能なプリンタは有りません");
  EXPECT_FALSE(run.Item(kIdPrinterBox).IsEnabled());
  EXPECT_FALSE(run.Item(kIdPrinterSettings).IsEnabled());
  run.Click(IDOK);
  EXPECT_EQ(s.printer, nullptr);
}

// A printer that is no longer installed gives way to the default printer on OK.
TEST_F(PageSetupDialogTest, PrinterNotInTheListBecomesTheDefault) {
  CPageSettings s = ResetSettings();
  s.printer = std::make_shared<PrinterRecord>(PrinterRecord{"Gone", "X", false, {}});
  CPageSetupDialog dialog(&s);
  DialogRunner run(dialog);
  EXPECT_EQ(run.Item(kIdPrinterBox).CurSel(), CB_ERR);
  EXPECT_FALSE(run.Item(kIdPrinterSettings).IsEnabled());
  run.Click(IDOK);
  EXPECT_EQ(s.printer, LibraryPrinterList().FindDefaultPrinter());
}

TEST_F(PageSetupDialogTest, PrinterSettingsChangeTheListRecordOnlyWhenAccepted) {
  CPageSettings s = ResetSettings();
  s.printer = LibraryPrinterList().GetItem(1);
  bool accept = false;
  int asked = 0;
  SetPrinterSettingsPresenter([&](ui::Dialog&, PrinterRecord& printer) {
    ++asked;
    EXPECT_EQ(printer.printerName, "Lab");
    printer.devMode = {1, 2, 3};
    return accept;
  });
  CPageSetupDialog dialog(&s);
  DialogRunner run(dialog);
  ASSERT_TRUE(run.Item(kIdPrinterSettings).IsEnabled());
  run.Click(kIdPrinterSettings);
  EXPECT_TRUE(LibraryPrinterList().GetItem(1)->devMode.empty());
  accept = true;
  run.Click(kIdPrinterSettings);
  EXPECT_EQ(LibraryPrinterList().GetItem(1)->devMode, (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(asked, 2);

  // The default presenter shows nothing while a script runs the dialog.
  SetPrinterSettingsPresenter(nullptr);
  run.Click(kIdPrinterSettings);
  EXPECT_EQ(LibraryPrinterList().GetItem(1)->devMode, (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST_F(PageSetupDialogTest, WithoutPageTitleControlTheTitleSectionIsGone) {
  CPageSettings s = ResetSettings();
  CPageSetupDialog full(&s);
  DialogRunner fullRun(full);
  full.EnsureLaidOut();
  const int fullHeight = full.height();

  Qlt_ShowPageTitleControl(0);
  CPageSetupDialog shorter(&s);
  DialogRunner run(shorter);
  for (int id : {kIdTitleGroup, kIdTitle, kIdTitleSize, kIdItalic, kIdBold}) {
    EXPECT_FALSE(run.Item(id).IsVisible()) << id;
  }
  for (int id :
       {int{kIdPrinterBox}, int{kIdPaperList}, int{kIdMarginLeft}, int{kIdTwoColumns}, int{kIdPageNumbers}, IDOK}) {
    EXPECT_TRUE(run.Item(id).IsVisible()) << id;
  }
  EXPECT_LT(shorter.height(), fullHeight);
  EXPECT_LT(run.Item(kIdPrinterBox).Rect().top, full.Item(kIdPrinterBox).Rect().top);
  EXPECT_EQ(shorter.FocusItem(), run.Item(kIdPrinterBox));
  run.Type(kIdMarginTop, u"7").Click(IDOK);
  EXPECT_EQ(s.margins.top, 7);
}

TEST_F(PageSetupDialogTest, EveryControlHasAnAccessibleName) {
  CPageSettings s = ResetSettings();
  CPageSetupDialog dialog(&s);
  DialogRunner run(dialog);
  for (const ui::DialogItem& item : dialog.UnnamedItems()) ADD_FAILURE() << "unnamed control " << item.Id();
  EXPECT_EQ(run.Item(kIdPrinterBox).AccessibleName(), u"プリンタ");
  EXPECT_EQ(run.Item(kIdMarginLeft).AccessibleName(), u"左");
}

// The English interface's dialog: every text and name English, the papers' information too.
TEST_F(PageSetupDialogTest, TheEnglishInterfaceShowsAndNamesEverythingInEnglish) {
  SetJapaneseUiOverride(false);
  FreePrinterList();
  CPageSettings s = ResetSettings();
  CPageSetupDialog dialog(&s);
  DialogRunner run(dialog);
  EXPECT_EQ(dialog.Caption(), u"Page Setup");
  EXPECT_EQ(run.Item(kIdPaperInfo).Text(), u"A4 (portrait)\n210mm×297mm");
  EXPECT_EQ(run.Item(kIdPrinterBox).Text(), u"No printer is available");
  EXPECT_EQ(run.Item(kIdMarginLeft).AccessibleName(), u"Left");
  const auto japanese = [](std::u16string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](char16_t c) { return (c >= 0x3000 && c <= 0x9FFF) || (c >= 0xFF01 && c <= 0xFFEF); });
  };
  for (const ui::DialogItem& item : dialog.Items()) {
    EXPECT_FALSE(japanese(item.Text())) << item.Id();
    EXPECT_FALSE(japanese(item.AccessibleName())) << item.Id();
    for (int i = 0; i < item.Count(); ++i) EXPECT_FALSE(japanese(item.ItemText(i))) << item.Id() << " item " << i;
  }
}

// The page setup message runs the dialog on the control's settings and rebuilds the
// page title line from them; Cancel changes nothing.
class CodeTable : public ::testing::Environment {
 public:
  void SetUp() override { ASSERT_EQ(GlyphbankPack_Initialize(), 1) << GlyphbankPack_LastError(); }
  void TearDown() override { GlyphbankPack_Terminate(); }
};
const ::testing::Environment* const codeTable = ::testing::AddGlobalTestEnvironment(new CodeTable);

TEST_F(PageSetupDialogTest, PageSetupMessageRebuildsTheTitleLine) {
  CREATESTRUCTW create;
  create.style = 0;
  CEditCtrl control(nullptr, &create);
  const EditMessageRow* row = FindEditMessage(QLM_PAGESETUP);
  ASSERT_NE(row, nullptr);
  ASSERT_NE(row->handler, nullptr);

  ui::ScriptedDialogPresenter presenter;
  ui::ScopedDialogPresenter scope(presenter);
  presenter.Expect([](DialogRunner& run) { run.Type(kIdTitle, u"Head").Click(kIdItalic).Click(IDOK); });
  EXPECT_EQ(row->handler(control, 0, 0), 1);
  EXPECT_EQ(control.pageSettings.title, u"Head");
  EXPECT_TRUE(control.pageSettings.italic);
  ASSERT_GE(control.titleLine.GetCount(), 4);
  EXPECT_EQ(control.titleLine.GetItem(0)->GetCharCode(), u'H');
  EXPECT_EQ(control.titleLine.GetAlign(), 1);  // centred
  EXPECT_NE(control.styleWord & SW_MODIFIED, 0);
  EXPECT_EQ(control.pageSettings.printableRect.right, 737);

  const int count = control.titleLine.GetCount();
  presenter.Expect([](DialogRunner& run) { run.Type(kIdTitle, u"").Click(IDCANCEL); });
  EXPECT_EQ(row->handler(control, 0, 0), 0);
  EXPECT_EQ(control.pageSettings.title, u"Head");
  EXPECT_EQ(control.titleLine.GetCount(), count);

  presenter.Expect([](DialogRunner& run) { run.Type(kIdTitle, u"").Click(IDOK); });
  EXPECT_EQ(row->handler(control, 0, 0), 1);
  EXPECT_EQ(control.titleLine.GetCount(), 0);
  EXPECT_EQ(presenter.PendingScripts(), 0u);
}

// Shown for real under the offscreen platform and saved as a picture a person can look
// at: the title section, the paper pictures and the margins as a user meets them.
TEST_F(PageSetupDialogTest, ShownDialogIsSavedForALook) {
  CPageSettings settings = ResetSettings();
  settings.title = u"数学 第1章";
  CPageSetupDialog dialog(&settings);
  bool exposed = false;
  QTimer::singleShot(0, &dialog, [&] {
    exposed = QTest::qWaitForWindowExposed(&dialog);
    QDir().mkpath(QStringLiteral(SAYVANE_TEST_OUTPUT_DIR));
    dialog.grab().save(QStringLiteral(SAYVANE_TEST_OUTPUT_DIR "/page_setup_dialog.png"));
    dialog.EndDialog(IDCANCEL);
  });
  QTimer::singleShot(5000, &dialog, [&] {
    if (dialog.isVisible()) dialog.EndDialog(-2);  // never leave a test hanging
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_TRUE(exposed);
  EXPECT_EQ(settings.title, u"数学 第1章");
}

}  // namespace
