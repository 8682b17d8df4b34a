#include "app/SpeechCommands.h"

#include <QClipboard>
#include <QGuiApplication>
#include <filesystem>

#include "app/MainFrame.h"
#include "app/OptionalLibraries.h"
#include "app/OrvaneEd2Doc.h"
#include "app/OrvaneEd2View.h"
#include "app/OrvaneEditApp.h"
#include "app/RecentFiles.h"
#include "app/SpokenConfirmations.h"
#include "editctl/library/LibraryInitialize.h"
#include "editctl/window/AccessibleRunText.h"
#include "editctl/window/AccessibleText.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/shell/Shell.h"
#include "platform/text/Encoding.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiConstants.h"
#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/UiText.h"
#include "platform/win/Window.h"
#include "speech/ReadSettingCommands.h"
#include "speech/ReadingExports.h"
#include "speech/ReadSettingFiles.h"
#include "speech/ReadStrings.h"
#include "speech/SpeechLibrary.h"
#include "speech/SpeechOutput.h"

namespace app {
namespace {

namespace fs = std::filesystem;


bool Held(int virtualKey, Qt::KeyboardModifier modifier) {
  return GetKeyState(virtualKey) < 0 || (QGuiApplication::keyboardModifiers() & modifier) != 0;
}
bool CtrlHeld() { return Held(VK_CONTROL, Qt::ControlModifier); }
bool ShiftHeld() { return Held(VK_SHIFT, Qt::ShiftModifier); }

std::string ExistingInProgramFolder(const char* name) {
  const fs::path path = ProgramFolder() / name;
  std::error_code error;
  return fs::is_regular_file(path, error) ? path.string() : std::string();
}

// The owner window of the speech library's dialogs: the view's window, none without one.
HWND OwnerWindow(COrvaneEditApp& app) {
  CMainFrame* frame = app.MainFrame();
  return frame != nullptr && frame->GetActiveView() != nullptr ? frame->GetActiveView()->Window() : nullptr;
}

void Check(ui::CommandUpdate& update, bool on) { update.SetCheck(on ? BST_CHECKED : BST_UNCHECKED); }

// The library announces a change only: a mode chosen again is said as well, so that no
// choice goes unheard.
void SayUnchanged(bool changed, const char16_t* announcement) {
  if (!changed && announcement != nullptr && *announcement != u'\0') OrvaneVXR_ReadTextW(announcement, 1, 0);
}

// One handler for both ranges, as the commands share the speech library's state. The
// second argument 1 makes the library announce the change.
void OnSpeechOption(int id) {
  switch (id) {
    case ID_SPEECH_CYCLE_READ_MODE: {
      // detailed (0) -> plain (1) -> smooth (2) -> detailed
      const int mode = OrvaneVXR_GetReadMode();
      OrvaneVXR_SetReadMode(mode == 0 ? 1 : mode == 1 ? 2 : 0, 1);
      break;
    }
    case ID_SPEECH_NEXT_MATH_READ_MODE: OrvaneVXR_SetMathReadMode((OrvaneVXR_GetMathReadMode() + 1) % 3, 1); break;
    case ID_SPEECH_LINE_END: {
      const int on = OrvaneVXR_GetReturnReadMode() != 0 ? 0 : 1;
      OrvaneVXR_SetReturnReadMode(on, 1);
      OrvaneVXR_SetMathSpaceReadMode(on, 1);
      break;
    }
    case ID_SPEECH_PULL_DOWN: OrvaneVXR_SetReadPullDownList(OrvaneVXR_GetReadPullDownList() != 0 ? 0 : 1); break;
    case ID_SPEECH_FRAC_DENOMINATOR: SayUnchanged(OrvaneVXR_SetFracReadMode(0, 1) != 0, QRDSTR_ReadOptFracModeOff); break;
    case ID_SPEECH_FRAC_NUMERATOR: SayUnchanged(OrvaneVXR_SetFracReadMode(1, 1) != 0, QRDSTR_ReadOptFracModeOn); break;
    case ID_SPEECH_MATH_READ_0:
    case ID_SPEECH_MATH_READ_0 + 1:
    case ID_SPEECH_MATH_READ_0 + 2: OrvaneVXR_SetMathReadMode(id - ID_SPEECH_MATH_READ_0, 1); break;
    case ID_SPEECH_READ_PLAIN:
    case ID_SPEECH_READ_DETAILED:
    case ID_SPEECH_READ_SMOOTH: {
      const int mode = id == ID_SPEECH_READ_PLAIN ? 1 : id == ID_SPEECH_READ_DETAILED ? 0 : 2;
      const char16_t* const names[] = {QRDSTR_ReadOptReadDetailMode, QRDSTR_ReadOptReadPlainMode,
                                       QRDSTR_ReadOptReadSmoothMode};
      SayUnchanged(OrvaneVXR_SetReadMode(mode, 1) != 0, names[mode]);
      // The edit-control library takes over the read mode only when started again.
      Qlt_Initialize();
      break;
    }
    case ID_SPEECH_KEY_ECHO: OrvaneVXR_SetKeyEchoMode(OrvaneVXR_GetKeyEchoMode() != 0 ? 0 : 1, 1); break;
    case ID_SPEECH_TABLE_SETTING:
      // A reading changed in the character table is the speech library's at once; the
      // edit control's words follow when its library re-syncs.
      if (OrvaneVXR_TableSetting(0) != 0) Qlt_Initialize();
      break;
    default: break;
  }
}

// The reading tables' dialog. A table made current reaches the edit control's words at
// once (its library re-syncs with the speech library), and the choice is the user's from
// now on: the next start keeps it while the interface language stays.
void ChooseReadingTable(COrvaneEditApp& app) {
  if (!OrvaneVXR_ReadTableSelect(OwnerWindow(app), nullptr)) return;
  Qlt_Initialize();
  app.RememberReadSettingChoice();
}

void UpdateSpeechOption(ui::CommandUpdate& update) {
  const int id = update.Id();
  switch (id) {
    case ID_SPEECH_PULL_DOWN: Check(update, OrvaneVXR_GetReadPullDownList() != 0); break;
    case ID_SPEECH_FRAC_DENOMINATOR: Check(update, OrvaneVXR_GetFracReadMode() == 0); break;
    case ID_SPEECH_FRAC_NUMERATOR: Check(update, OrvaneVXR_GetFracReadMode() != 0); break;
    case ID_SPEECH_MATH_READ_0:
    case ID_SPEECH_MATH_READ_0 + 1:
    case ID_SPEECH_MATH_READ_0 + 2: Check(update, OrvaneVXR_GetMathReadMode() == id - ID_SPEECH_MATH_READ_0); break;
    case ID_SPEECH_READ_PLAIN: Check(update, OrvaneVXR_GetReadMode() == 1); break;
    case ID_SPEECH_READ_DETAILED: Check(update, OrvaneVXR_GetReadMode() == 0); break;
    case ID_SPEECH_READ_SMOOTH: Check(update, OrvaneVXR_GetReadMode() == 2); break;
    case ID_SPEECH_KEY_ECHO: Check(update, OrvaneVXR_GetKeyEchoMode() != 0); break;
    default: break;
  }
}

// The notices of the language and recent-file commands ("%s" a file's path).
enum class Text { RestartForLanguage, RecentFileGone };
constexpr UiText kTexts[] = {
    {u"言語を変更するにはアプリケーションの再起動が必要です。", u"Restart the program to change the language."},
    {u"ファイル %s が見つかりません。最近使ったファイルの一覧から削除します。",
     u"The file %s was not found. It is removed from the recent-file list."},
};

// In the language of this run's interface, whatever language was chosen for the next.
std::u16string Words(const COrvaneEditApp& app, Text which) {
  return std::u16string(UiTextOf(kTexts, which).In(app.IsJapanese()));
}

void OnLanguage(COrvaneEditApp& app, int id) {
  const std::u16string notice = Words(app, Text::RestartForLanguage);
  app.SetLanguage(id == ID_LANGUAGE_JAPANESE ? kLanguageIdJapanese : kLanguageIdEnglish);
  MessageBoxW(nullptr, notice.c_str(), u"Sayvane", MB_OK);
}

// Without Ctrl the entry is opened; with Ctrl its path goes to the clipboard, with Shift
// too its folder is shown. A file that is gone (and has no backup to restore it from)
// leaves the list with a word to the user, instead of failing again at every try.
void OnRecentFile(COrvaneEditApp& app, int id) {
  const int index = id - ID_FILE_MRU_FIRST;
  const std::vector<std::string> entries = RecentFiles(app.Settings());
  if (index < 0 || index >= static_cast<int>(entries.size())) return;
  const std::string& path = entries[static_cast<std::size_t>(index)];
  if (CtrlHeld()) {
    if (ShiftHeld()) {
      // The file selected in its folder; a file that is gone shows its folder at least.
      if (!shell::ShowInFolder(path)) shell::OpenFolder(fs::path(path).parent_path());
    } else {
      QGuiApplication::clipboard()->setText(QString::fromStdString(path));
    }
    return;
  }
  std::error_code error;
  if (!fs::exists(path, error) && !fs::exists(COrvaneEd2Doc::BackupPathOf(path), error)) {
    std::u16string text = Words(app, Text::RecentFileGone);
    text.replace(text.find(u"%s"), 2, text::Utf8ToUtf16(path));
    MessageBoxW(nullptr, text.c_str(), u"Sayvane", MB_OK | MB_ICONEXCLAMATION);
    RemoveRecentFile(app.Settings(), index);
    return;
  }
  app.OpenDocumentFile(path);
}

void OpenWithDesktop(const std::string& path) {
  if (!path.empty()) shell::OpenWithDesktop(path);
}

}  // namespace

std::string ManualPath() { return ExistingInProgramFolder("Sayvane-Manual.doc"); }
std::string HelpPath() { return ExistingInProgramFolder("OrvaneEdiList.chm"); }


void AddAppCommands(ui::CommandTarget& target, COrvaneEditApp& app) {
  target.OnRange(9103, 9109, OnSpeechOption);
  target.OnRange(9400, 9499, OnSpeechOption);
  target.OnUpdateRange(9400, 9499, UpdateSpeechOption);
  target.On(ID_SPEECH_CHOOSE_READ_SETTING, [&app](int) { ChooseReadingTable(app); });
  // A screen reader's text of the document gives formulas as words (the default) or as
  // LaTeX source; the choice is kept for the next start and said.
  target.On(ID_SCREEN_READER_LATEX, [&app](int) {
    const bool latex = Qlt_GetAccessibleFormulaForm() != kAccessibleFormulaLatex;
    Qlt_SetAccessibleFormulaForm(latex ? kAccessibleFormulaLatex : kAccessibleFormulaWords);
    app.Settings().WriteProfileInt(settings::kScreenReaderFormulas.section, settings::kScreenReaderFormulas.name,
                                   latex ? kAccessibleFormulaLatex : kAccessibleFormulaWords);
    SayConfirmation(latex ? Confirmation::SwitchedOn : Confirmation::SwitchedOff,
                    CommandName(static_cast<unsigned>(ID_SCREEN_READER_LATEX)));
  });
  target.OnUpdate(ID_SCREEN_READER_LATEX, [](ui::CommandUpdate& update) {
    Check(update, Qlt_GetAccessibleFormulaForm() == kAccessibleFormulaLatex);
  });

  target.On(ID_SPEECH_EDIT_MATH_READING, [&app](int) {
    if (CtrlHeld()) {
      OrvaneVXR_OpenReadTableDirectory(OwnerWindow(app));
    } else {
      OrvaneVXR_ReadTableEdit(OwnerWindow(app), 1);
    }
  });
  // Reading the tables again changes nothing the user sees: the user hears it was done.
  target.On(ID_SPEECH_RELOAD_TABLE, [](int) {
    OrvaneVXR_ReadTableReload();
    SayConfirmation(Confirmation::ReadingReloaded);
  });
  target.On(ID_SPEECH_RELOAD_MATH_READING, [](int) {
    OrvaneVXR_ReloadMathReading();
    SayConfirmation(Confirmation::ReadingReloaded);
  });

  target.OnRange(ID_LANGUAGE_JAPANESE, ID_LANGUAGE_ENGLISH, [&app](int id) { OnLanguage(app, id); });
  target.OnUpdate(ID_LANGUAGE_JAPANESE, [&app](ui::CommandUpdate& update) {
    update.Enable(true);
    Check(update, app.JapaneseChosen());
  });
  target.OnUpdate(ID_LANGUAGE_ENGLISH, [&app](ui::CommandUpdate& update) { Check(update, !app.JapaneseChosen()); });

  // The manual and the quick reference are not installed with this program: their
  // commands stay disabled unless the files lie in the program's folder.
  target.On(ID_HELP_MANUAL, [](int) { OpenWithDesktop(ManualPath()); });
  target.OnUpdate(ID_HELP_MANUAL, [](ui::CommandUpdate& update) { update.Enable(!ManualPath().empty()); });
  target.On(ID_HELP_QUICK_REFERENCE, [](int) { OpenWithDesktop(HelpPath()); });
  target.OnUpdate(ID_HELP_QUICK_REFERENCE, [](ui::CommandUpdate& update) { update.Enable(!HelpPath().empty()); });

  target.OnRange(ID_FILE_MRU_FIRST, ID_FILE_MRU_LAST, [&app](int id) { OnRecentFile(app, id); });
  target.OnUpdateRange(ID_FILE_MRU_FIRST, ID_FILE_MRU_LAST, [&app](ui::CommandUpdate& update) {
    update.Enable(update.Id() - ID_FILE_MRU_FIRST < static_cast<int>(RecentFiles(app.Settings()).size()));
  });
}

}  // namespace app
