// The option sheet in the running program: each option command opens it at its page, and
// each page's OK or Apply reaches the profile, the edit control, the library and the
// document. The pages are run by scripts as a user would use them.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QStringList>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/AppSettings.h"
#include "app/AppUtility.h"
#include "app/MainFrame.h"
#include "app/OptionPageColor.h"
#include "app/OptionPageDVI.h"
#include "app/OptionPageGeneral.h"
#include "app/OptionPageLaTeXOut.h"
#include "app/OptionSheet.h"
#include "app/OrvaneEd2Doc.h"
#include "app/OrvaneEd2View.h"
#include "editctl/base/FractionMode.h"
#include "editctl/base/PaintTool.h"
#include "editctl/library/LibraryModeExports.h"
#include "editctl/window/MessageTable.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/text/Encoding.h"
#include "platform/ui/ColorDialog.h"
#include "platform/ui/DialogPresenter.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/ScriptedMessageBoxPresenter.h"
#include "platform/ui/UiConstants.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/SystemMetrics.h"
#include "tests/app/ProgramFixture.h"

namespace {

namespace s = app::settings;

class OptionSheetTest : public test_support::ProgramFixture {
 protected:
  OptionSheetTest() : ProgramFixture("option-sheet-") {}

  // Runs `command` with the sheet driven by `script`.
  void RunSheet(UINT command, const std::function<void(ui::PropertySheetRunner&)>& script) {
    ui::ScriptedDialogPresenter dialogs;
    ui::ScopedDialogPresenter scope(dialogs);
    dialogs.Expect([&](ui::DialogRunner& run) {
      ui::PropertySheetRunner sheet(run);
      script(sheet);
    });
    ASSERT_TRUE(Frame().ExecuteCommand(command));
    EXPECT_EQ(dialogs.PendingScripts(), 0u);
  }
  int Setting(const app::IntSetting& setting, int defaultValue = -99) {
    return static_cast<int>(settings_.GetProfileInt(setting.section, setting.name, defaultValue));
  }
  std::u16string Text(const app::TextSetting& setting) {
    return settings_.GetProfileString(setting.section, setting.name, u"(none)");
  }
  static bool ApplyEnabled(ui::PropertySheetRunner& sheet) { return sheet.Sheet().Item(ui::ID_APPLY_NOW).IsEnabled(); }
};

TEST_F(OptionSheetTest, EachCommandOpensTheSheetAtItsPageWithEveryControlNamed) {
  ASSERT_TRUE(Start({Fixture()}));
  const std::pair<UINT, int> cases[] = {{9313, 0}, {180, 0}, {181, 1}, {182, 2}, {183, 3}, {32803, 3}};
  for (const auto& [command, page] : cases) {
    RunSheet(command, [&, command = command, page = page](ui::PropertySheetRunner& sheet) {
      EXPECT_EQ(sheet.Sheet().Caption(), u"オプション設定");
      EXPECT_EQ(sheet.Sheet().GetPageCount(), 4);
      EXPECT_EQ(sheet.Sheet().GetActiveIndex(), page) << command;
      EXPECT_FALSE(ApplyEnabled(sheet));
      // Ctrl+Tab goes round all four pages and back.
      for (int i = 0; i < 4; ++i) sheet.NextPage();
      EXPECT_EQ(sheet.Sheet().GetActiveIndex(), page);
      EXPECT_TRUE(sheet.Sheet().UnnamedItemsOfAllPages().empty());
      sheet.Cancel();
    });
  }
  std::vector<std::u16string> titles;
  RunSheet(9313, [&](ui::PropertySheetRunner& sheet) {
    for (int i = 0; i < 4; ++i) titles.push_back(sheet.Sheet().GetPage(i)->Title());
    sheet.Cancel();
  });
  EXPECT_EQ(titles, (std::vector<std::u16string>{u"全般", u"色", u"DVI変換", u"LaTeX出力"}));
}

// With the English interface every text of the sheet and its pages, and every name a
// screen reader reads, is English.
TEST_F(OptionSheetTest, EnglishSheetShowsAndNamesNothingInJapanese) {
  settings_.WriteProfileString(s::kLanguage.section, s::kLanguage.name, u"English");
  ASSERT_TRUE(Start({Fixture()}));
  QStringList texts;
  RunSheet(9313, [&](ui::PropertySheetRunner& sheet) {
    EXPECT_EQ(sheet.Sheet().Caption(), u"Options");
    for (int i = 0; i < 4; ++i) sheet.SelectPage(i);
    for (QWidget* widget : sheet.Sheet().findChildren<QWidget*>()) {
      texts << widget->accessibleName() << widget->accessibleDescription();
      if (auto* list = qobject_cast<QListWidget*>(widget)) {
        for (int row = 0; row < list->count(); ++row) texts << list->item(row)->text();
      }
    }
    for (const ui::DialogItem& item : sheet.Sheet().Items()) texts << QString::fromStdU16String(item.Text());
    for (int i = 0; i < 4; ++i) {
      texts << QString::fromStdU16String(sheet.Sheet().GetPage(i)->Title());
      for (const ui::DialogItem& item : sheet.Sheet().GetPage(i)->Items())
        texts << QString::fromStdU16String(item.Text()) << QString::fromStdU16String(item.AccessibleName());
    }
    sheet.Cancel();
  });
  EXPECT_GT(texts.size(), 60);
  for (const QString& text : texts) {
    for (const char32_t c : text.toUcs4()) EXPECT_FALSE(c >= 0x3000 && c <= 0xFFEF) << text.toStdString();
  }
}

// Unchecking the three space checks sends space mode 0 and stores it; Apply is offered
// only once something changed. The hidden entity mode passes through as the control has it.
TEST_F(OptionSheetTest, GeneralPageAppliesSpacesFractionAndCtrlUpDownAndKeepsTheEntityMode) {
  ASSERT_TRUE(Start({Fixture()}));
  SendMessageW(Control(), QLM_SETSPACEMODE, 7, 0);
  const LRESULT entityMode = SendMessageW(Control(), QLM_GETENTITYMODE, 0, 0);
  RunSheet(9313, [&](ui::PropertySheetRunner& sheet) {
    ui::DialogRunner& page = sheet.Page();
    for (int id : {option_general::kTextSpaces, option_general::kMathSpaces, option_general::kTexSpaces})
      EXPECT_EQ(page.Item(id).Check(), BST_CHECKED) << id;
    EXPECT_FALSE(page.Item(option_general::kEntityNone).IsVisible());
    EXPECT_FALSE(page.Item(option_general::kDirectTableEdit).IsVisible());
    for (int id : {option_general::kTextSpaces, option_general::kMathSpaces, option_general::kTexSpaces})
      page.Click(id);
    EXPECT_TRUE(ApplyEnabled(sheet));
    page.Click(option_general::kDenominatorFirst).Click(option_general::kCtrlUpDown);
    sheet.Apply();
    EXPECT_FALSE(ApplyEnabled(sheet));
    EXPECT_EQ(SendMessageW(Control(), QLM_GETSPACEMODE, 0, 0) & 7, 0);
    EXPECT_EQ(Setting(s::kSpaceMode), 0);
    sheet.Ok();
  });
  EXPECT_EQ(Setting(s::kEntityMode), entityMode);
  EXPECT_EQ(SendMessageW(Control(), QLM_GETENTITYMODE, 0, 0), entityMode);
  EXPECT_EQ(Qlt_GetFracMode(), 1);
  EXPECT_EQ(static_cast<int>(settings_.GetProfileInt(app::kSettingsSection, s::kFracMode, -1)), 1);
  EXPECT_EQ(Setting(s::kCtrlAndUpDownSuper), 1);
  EXPECT_EQ(Setting(s::kEnableStyle), 0);
  EXPECT_EQ(Setting(s::kDirectTableEdit), 0);
}

// The caret's width: chosen in pixels, in force at once for the control's caret and kept
// across starts; "the desktop's width" stores 0. The picture editor: a path that names no
// program is refused with the page kept open, an existing program is stored for the
// paint-tool commands, and an emptied field forgets it.
TEST_F(OptionSheetTest, GeneralPageSetsTheCaretWidthAndThePictureEditor) {
  const std::filesystem::path editor = root_ / "docs" / "painter";
  std::ofstream(editor) << "#!/bin/sh\n";
  ASSERT_TRUE(Start({Fixture()}));
  ui::ScriptedMessageBoxPresenter boxes;
  ui::ScopedMessageBoxPresenter scope(boxes);
  boxes.Answer(IDOK);
  RunSheet(9313, [&](ui::PropertySheetRunner& sheet) {
    ui::DialogRunner& page = sheet.Page();
    EXPECT_EQ(page.Item(option_general::kCaretWidth).CurSel(), 0);
    EXPECT_EQ(page.Item(option_general::kCaretWidth).Count(), 1 + app::kWidestCaret);
    page.Select(option_general::kCaretWidth, 6);
    page.Type(option_general::kPictureEditor, u"/nowhere/painter");
    sheet.Apply();
    EXPECT_EQ(boxes.Asked().size(), 1u);  // refused: nothing of the page applied
    EXPECT_EQ(Setting(s::kCaretWidth), -99);
    page.Type(option_general::kPictureEditor, text::Utf8ToUtf16(editor.string()));
    sheet.Ok();
  });
  EXPECT_EQ(Setting(s::kCaretWidth), 6);
  EXPECT_EQ(EditCaretWidth(), 6u);
  EXPECT_EQ(PaintToolPath(), editor.string());
  EXPECT_TRUE(HasPaintTool());

  End();
  SystemParametersInfoW(SPI_SETCARETWIDTH, 1, nullptr, 0);
  ASSERT_TRUE(Start({Fixture()}));
  EXPECT_EQ(EditCaretWidth(), 6u);  // kept across starts
  RunSheet(9313, [&](ui::PropertySheetRunner& sheet) {
    ui::DialogRunner& page = sheet.Page();
    EXPECT_EQ(page.Item(option_general::kCaretWidth).CurSel(), 6);
    EXPECT_EQ(page.Item(option_general::kPictureEditor).Text(), text::Utf8ToUtf16(editor.string()));
    page.Select(option_general::kCaretWidth, 0);
    page.Type(option_general::kPictureEditor, u"");
    sheet.Ok();
  });
  EXPECT_EQ(Setting(s::kCaretWidth), 0);
  EXPECT_EQ(EditCaretWidth(), static_cast<DWORD>(app::CaretWidthFor(0)));
  EXPECT_FALSE(HasPaintTool());
}

// With the page frame on, turning the styles on shows the line-style labels and turns the
// frame off; an OK after the Apply does not store the page layout on again.
TEST_F(OptionSheetTest, StylesTurnedOnWithThePageFrameTurnTheFrameOff) {
  ASSERT_TRUE(Start({Fixture()}));
  COrvaneEd2Doc& document = *app_->Document();
  document.SetWysiwyg(true);
  settings_.WriteProfileInt(s::kPageLayout.section, s::kPageLayout.name, 1);
  settings_.WriteProfileInt(s::kWYSIWYG.section, s::kWYSIWYG.name, 1);
  SendMessageW(Control(), QLM_SETPAGEFRAME, TRUE, 0);
  document.SetModifiedFlag(false);
  RunSheet(9313, [&](ui::PropertySheetRunner& sheet) {
    sheet.Page().Click(option_general::kEnableStyle);
    sheet.SelectPage(3);  // the LaTeX output page shows the frame on, and stays untouched
    EXPECT_EQ(sheet.Page().Item(option_latexout::kWysiwyg).Check(), BST_CHECKED);
    sheet.Apply();
    sheet.Ok();
  });
  EXPECT_EQ(SendMessageW(Control(), QLM_GETLINESTYLELABELS, 0, 0), 1);
  EXPECT_EQ(Setting(s::kEnableStyle), 1);
  EXPECT_EQ(Setting(s::kPageLayout), 0);
  EXPECT_EQ(Setting(s::kWYSIWYG), 0);
  EXPECT_FALSE(document.Wysiwyg());
  EXPECT_TRUE(document.IsModified());
}

// The list's order differs from the record's: item 2 (formulas) is the fourth colour,
// item 3 (TeX in text) the third. Apply sends the record and stores its 48 bytes.
TEST_F(OptionSheetTest, ColorPageEditsTheRecordsFieldOfEachItemAndStoresFortyEightBytes) {
  ASSERT_TRUE(Start({Fixture()}));
  ui::ScriptedColorDialogPresenter colors;
  ui::ScopedColorDialogPresenter colorScope(colors);
  colors.Choose(0x112233).Choose(0x445566).Cancel();
  RunSheet(181, [&](ui::PropertySheetRunner& sheet) {
    ui::DialogRunner& page = sheet.Page();
    EXPECT_EQ(page.Item(option_color::kColorList).Count(), 12);
    EXPECT_EQ(page.Item(option_color::kColorList).ItemText(2), u"数式");
    page.DoubleClick(option_color::kColorList, 2).DoubleClick(option_color::kColorList, 3);
    page.DoubleClick(option_color::kColorList, 5);  // cancelled: nothing changes
    sheet.Ok();
  });
  tagQLCOLORINFO expected;
  Qlt_GetDefaultColorInfo(&expected);
  expected.math = 0x112233;
  expected.texInText = 0x445566;
  std::vector<BYTE> bytes;
  ASSERT_TRUE(settings_.GetProfileBinary(app::kSettingsSection, s::kColors, bytes));
  ASSERT_EQ(bytes.size(), 48u);
  EXPECT_EQ(std::memcmp(bytes.data(), &expected, 48), 0);
  ASSERT_EQ(colors.Asked().size(), 3u);
  tagQLCOLORINFO defaults;
  Qlt_GetDefaultColorInfo(&defaults);
  EXPECT_EQ(colors.Asked()[0].initial, defaults.math);
}

// A stored value of another length is ignored: the page shows, and OK stores, the
// library's colours; "Restore defaults" puts them back after a change.
TEST_F(OptionSheetTest, ColorValueOfAnotherLengthIsIgnoredAndDefaultsComeBack) {
  ASSERT_TRUE(Start({Fixture()}));
  const std::vector<BYTE> odd(47, 0x10);
  settings_.WriteProfileBinary(app::kSettingsSection, s::kColors, odd.data(), static_cast<UINT>(odd.size()));
  ui::ScriptedColorDialogPresenter colors;
  ui::ScopedColorDialogPresenter colorScope(colors);
  colors.Choose(0x0000FF);
  tagQLCOLORINFO defaults;
  Qlt_GetDefaultColorInfo(&defaults);
  RunSheet(181, [&](ui::PropertySheetRunner& sheet) {
    ui::DialogRunner& page = sheet.Page();
    EXPECT_EQ(static_cast<COLORREF>(page.Item(option_color::kColorList).ItemData(0)), defaults.background);
    page.DoubleClick(option_color::kColorList, 0);
    EXPECT_EQ(static_cast<COLORREF>(page.Item(option_color::kColorList).ItemData(0)), 0x0000FFu);
    page.Click(option_color::kDefaults);
    sheet.Ok();
  });
  std::vector<BYTE> bytes;
  ASSERT_TRUE(settings_.GetProfileBinary(app::kSettingsSection, s::kColors, bytes));
  ASSERT_EQ(bytes.size(), 48u);
  EXPECT_EQ(std::memcmp(bytes.data(), &defaults, 48), 0);
}

TEST(OptionPageDviProgram, ProgramNamesAndTheirReplacement) {
  using option_dvi::ProgramOf;
  using option_dvi::WithProgram;
  EXPECT_EQ(ProgramOf(u"dvipdfmx -V 4 %n.dvi"), u"dvipdfmx");
  EXPECT_EQ(ProgramOf(u"DVIPDFMX.EXE %n.dvi"), u"DVIPDFMX");
  EXPECT_EQ(ProgramOf(u"/usr/bin/dvipdfm %n.dvi"), u"dvipdfm");
  EXPECT_EQ(ProgramOf(u"dvipdfmx"), u"dvipdfmx");
  EXPECT_EQ(WithProgram(u"dvipdfmx.exe -V 4 %n.dvi", u"dvipdfm"), u"dvipdfm -V 4 %n.dvi");
  EXPECT_EQ(WithProgram(u"dvipdfmx", u"dvipdfm"), u"dvipdfmx");
}

// The program choice changes only the program: options and the file part stay; choosing
// the program the command already runs (".exe" or not) changes nothing.
TEST_F(OptionSheetTest, DviProgramChoiceKeepsOptionsAndDefaultsRestoreTheCommands) {
  ASSERT_TRUE(Start({Fixture()}));
  settings_.WriteProfileInt(s::kDviPdfmType.section, s::kDviPdfmType.name, 1);
  settings_.WriteProfileString(s::kDvipdfmCommand.section, s::kDvipdfmCommand.name, u"dvipdfmx.exe -V 4 %n.dvi");
  settings_.WriteProfileString(s::kDvipskCommand.section, s::kDvipskCommand.name, u"dvips -Ppdf %n.dvi");
  RunSheet(182, [&](ui::PropertySheetRunner& sheet) {
    ui::DialogRunner& page = sheet.Page();
    EXPECT_EQ(page.Item(option_dvi::kUseDvipdfmx).Check(), BST_CHECKED);
    EXPECT_EQ(page.Item(option_dvi::kPsCommand).Text(), u"dvips -Ppdf %n.dvi");
    EXPECT_FALSE(ApplyEnabled(sheet));
    page.Click(option_dvi::kUseDvipdfmx);
    EXPECT_EQ(page.Item(option_dvi::kPdfCommand).Text(), u"dvipdfmx.exe -V 4 %n.dvi");
    EXPECT_FALSE(ApplyEnabled(sheet));
    page.Click(option_dvi::kUseDvipdfm);
    EXPECT_EQ(page.Item(option_dvi::kPdfCommand).Text(), u"dvipdfm -V 4 %n.dvi");
    page.Click(option_dvi::kUseDvipdfmx);
    EXPECT_EQ(page.Item(option_dvi::kPdfCommand).Text(), u"dvipdfmx -V 4 %n.dvi");
    EXPECT_TRUE(ApplyEnabled(sheet));
    page.Click(option_dvi::kPsDefault).Click(option_dvi::kAutoPage);
    EXPECT_EQ(page.Item(option_dvi::kPsCommand).Text(), u"dvips -D 600 %n.dvi");
    sheet.Ok();
  });
  EXPECT_EQ(Text(s::kDvipdfmCommand), u"dvipdfmx -V 4 %n.dvi");
  EXPECT_EQ(Text(s::kDvipskCommand), u"dvips -D 600 %n.dvi");
  EXPECT_EQ(Setting(s::kDviAutoPageMode), 0);
  // The tool chain reads what the page stored.
  app::AppSettings chain;
  bool dvipdfmx = false;
  EXPECT_EQ(chain.GetDviToPdfCommand(&dvipdfmx), u"dvipdfmx -V 4 %n.dvi");
  EXPECT_TRUE(dvipdfmx);
}

// The edits take 127 typed characters, but a longer stored command is shown and kept
// whole through an OK: nothing is cut without the user's doing.
TEST_F(OptionSheetTest, StoredCommandLongerThanTheEditLimitIsKeptWhole) {
  ASSERT_TRUE(Start({Fixture()}));
  const std::u16string options(150, u'x');
  const std::u16string longCommand = u"dvips -o " + options + u" %n.dvi";
  settings_.WriteProfileString(s::kDvipskCommand.section, s::kDvipskCommand.name, longCommand.c_str());
  RunSheet(182, [&](ui::PropertySheetRunner& sheet) {
    ui::DialogRunner& page = sheet.Page();
    EXPECT_EQ(page.Item(option_dvi::kPsCommand).Text(), longCommand);
    EXPECT_FALSE(ApplyEnabled(sheet));
    page.Click(option_dvi::kAutoPage);
    sheet.Ok();
  });
  EXPECT_EQ(Text(s::kDvipskCommand), longCommand);
  // A new command typed in is held to the limit.
  RunSheet(182, [&](ui::PropertySheetRunner& sheet) {
    ui::DialogRunner& page = sheet.Page();
    page.Click(option_dvi::kPsDefault);
    auto* edit = qobject_cast<QLineEdit*>(page.Item(option_dvi::kPsCommand).Widget());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->maxLength(), option_dvi::kCommandLimit);
    sheet.Cancel();
  });
  EXPECT_EQ(Text(s::kDvipskCommand), longCommand);
}

// The DVI viewer check follows the compile check; the page frame turned on through this
// page stores both values and brings a new view up with the frame.
TEST_F(OptionSheetTest, LatexOutputPageStoresItsChecksAndTurnsThePageFrameOn) {
  ASSERT_TRUE(Start({Fixture()}));
  COrvaneEd2Doc& document = *app_->Document();
  ASSERT_FALSE(document.Wysiwyg());
  const HWND before = Control();
  RunSheet(32803, [&](ui::PropertySheetRunner& sheet) {
    ui::DialogRunner& page = sheet.Page();
    EXPECT_TRUE(page.Item(option_latexout::kShowDviViewer).IsEnabled());
    page.Click(option_latexout::kAutoCompile);
    EXPECT_FALSE(page.Item(option_latexout::kShowDviViewer).IsEnabled());
    page.Click(option_latexout::kRubySupport).Click(option_latexout::kOverwritePrompt).Click(option_latexout::kWysiwyg);
    sheet.Ok();
  });
  EXPECT_EQ(Setting(s::kAutoCompile), 0);
  EXPECT_EQ(Setting(s::kShowDVIViewer), 1);
  EXPECT_EQ(Setting(s::kTexRubySupport), 1);
  EXPECT_EQ(Setting(s::kOverWritePrompt), 0);
  EXPECT_EQ(Setting(s::kShowLateXConsole), 1);
  EXPECT_EQ(Setting(s::kWYSIWYG), 1);
  EXPECT_EQ(Setting(s::kPageLayout), 1);
  EXPECT_TRUE(document.Wysiwyg());
  EXPECT_NE(Control(), before);  // the view was made again
  EXPECT_FALSE(document.IsModified());

  RunSheet(183, [&](ui::PropertySheetRunner& sheet) {
    sheet.Page().Click(option_latexout::kWysiwyg);
    sheet.Ok();
  });
  EXPECT_EQ(Setting(s::kWYSIWYG), 0);
  EXPECT_EQ(Setting(s::kPageLayout), 0);
  EXPECT_FALSE(document.Wysiwyg());
}

// Cancel drops every change.
TEST_F(OptionSheetTest, CancelKeepsEverything) {
  ASSERT_TRUE(Start({Fixture()}));
  const int spaces = static_cast<int>(SendMessageW(Control(), QLM_GETSPACEMODE, 0, 0));
  const int storedSpaces = Setting(s::kSpaceMode);
  const int storedRuby = Setting(s::kTexRubySupport);
  RunSheet(9313, [&](ui::PropertySheetRunner& sheet) {
    sheet.Page().Click(option_general::kTextSpaces);
    sheet.SelectPage(3).Page().Click(option_latexout::kRubySupport);
    sheet.Cancel();
  });
  EXPECT_EQ(SendMessageW(Control(), QLM_GETSPACEMODE, 0, 0), spaces);
  EXPECT_EQ(Setting(s::kSpaceMode), storedSpaces);
  EXPECT_EQ(Setting(s::kTexRubySupport), storedRuby);
}

}  // namespace
