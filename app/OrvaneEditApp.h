// The application object: the program's start and end, in the order its libraries need.
//
// Start: the speech library, the edit-control library, the TeX interpreter (a refusal is
// shown and spoken, the program goes on without TeX input), the optional libraries, the
// saved settings pushed into the edit-control and speech libraries, the frame with its
// document and view, the document of the command line (a missing file asks whether to
// go on), the main window shown. End: the libraries' current settings written back to
// Settings, the speech library terminated, the frame closed, the libraries detached.
// Where no screen can show a box (the offscreen and minimal platforms), each box is
// written to the error output and answered as Escape, or its default button, would.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "app/AppSettings.h"
#include "app/LibraryStart.h"
#include "platform/profile/AppProfile.h"
#include "platform/xml/Document.h"

class QTranslator;

class CMainFrame;
class COrvaneEd2Doc;

struct AppStartOptions {
  // The folder the libraries are started on; empty: each library's own folder (the
  // program's folder, where every library lies).
  std::filesystem::path libraryFolder;
  // The command-line arguments after the program's name.
  std::vector<std::string> arguments;
  // Show the main window at the end of the start (tests may keep it hidden).
  bool showWindow = true;
};


class COrvaneEditApp {
 public:
  explicit COrvaneEditApp(AppStartOptions options = {});
  ~COrvaneEditApp();
  COrvaneEditApp(const COrvaneEditApp&) = delete;
  COrvaneEditApp& operator=(const COrvaneEditApp&) = delete;

  // True when the main window is up; false ends the program.
  bool InitInstance();
  // The program's end; the exit code. Safe to call once after any start.
  int ExitInstance();

  CMainFrame* MainFrame() const { return frame_.get(); }
  COrvaneEd2Doc* Document() const { return document_.get(); }
  profile::AppProfile& Settings() { return settings_; }
  int GetInt(const app::IntSetting& setting) const;
  void WriteInt(const app::IntSetting& setting, int value);
  // The steps of the start and end, in the order they ran (for the log and tests).
  const std::vector<std::string>& Steps() const { return steps_; }
  // Whether the interface of this run is Japanese: the language the run started in, which
  // every text shown or spoken follows until the end of the run.
  bool IsJapanese() const { return interfaceJapanese_; }
  // Whether Japanese is the language chosen for the next start (the language menu's check).
  bool JapaneseChosen() const { return language_ == 17; }
  // The user-interface language (17 Japanese, 9 English), stored at once; the menus and
  // every other text take it at the next start. The end of the run then dates the language's data files back
  // (CodeMenu.tbl, the two document templates, FunctionKey.tbl) so the next start
  // writes them again in the language then in force.
  void SetLanguage(int language);
  bool LanguageChanged() const { return languageChanged_; }
  // Whether the TeX interpreter started (LaTeX input is offered only then).
  bool InterpreterStarted() const { return libraries_.interpreter; }

  // Application commands (New, Open, Save, Save As, Exit). True when served.
  bool OnCommand(unsigned id);
  // Asks about unsaved changes; false when the user cancelled.
  bool SaveModified();
  // Opens path as the document; false (after the messages) when it could not.
  bool OpenDocumentFile(const std::string& path);
  // The edit control met an internal failure and the user chose to save and quit
  // (QLN_SAVEANDQUIT): the user is told where the control's recovery copy lies
  // (recoveryCopy; empty when none could be written) and may save it under a name of
  // their own; the copy kept joins the recent-file list, so the next start opens it from
  // the File menu. Then the program ends without asking about the document, which the
  // damaged control can no longer be trusted to write.
  void SaveRecoveryAndQuit(const std::string& recoveryCopy);
  // A command let an exception out (the event guard caught it): the user is told, in the
  // interface language, that the command did not finish and the document is still open;
  // a recovery copy of the control's document is written first and its place told. The
  // document keeps its modified state and nothing ends.
  void OnCommandFailure();

  static COrvaneEditApp* Current();

  // The function-key table, loaded (and written beside the program when due) on first
  // use; null when it could not be. The application keeps it for the run.
  xml::Document GetFunctionKeyTable();
  // The user chose a reading table: it stays across starts while the interface keeps the
  // language it was chosen in (ReadSettingLanguage names that language).
  void RememberReadSettingChoice();

  // Fraction entry: 0 numerator first, 1 denominator first (other values do nothing).
  // Moves F5's caret mark in the table (in memory), sets the edit control's mode and
  // stores it as FracMode when the control took it. Always 0.
  int SetFractionMode(int mode);

 private:
  void Step(std::string name) { steps_.push_back(std::move(name)); }
  bool AttachLibraries();
  bool PushSettings();
  // On a first start, and on the first start after the interface language changed, the
  // speech library's reading table in that language.
  void ChooseReadSettingLanguage();
  void WriteSettingsBack();
  bool ProcessCommandLine();
  std::filesystem::path ProgramFolder() const;
  void StampLanguageFiles();
  // Qt's Japanese texts installed when the interface is Japanese.
  void LoadQtTexts();
  // Says that the document was saved, with its file's name.
  void SaySaved() const;

  AppStartOptions options_;
  profile::AppProfile settings_{app::kProfileName, app::kProfileName};
  std::vector<std::string> steps_;
  std::unique_ptr<COrvaneEd2Doc> document_;
  std::unique_ptr<CMainFrame> frame_;
  // Qt's own texts (the file dialogs' buttons, the standard buttons) in Japanese while the
  // interface is Japanese; none in English, where Qt's are English already.
  std::unique_ptr<QTranslator> qtTexts_;
  xml::Document functionKeys_ = xml::Document::null();
  int language_ = 17;
  bool interfaceJapanese_ = true;
  sayvane::StartedLibraries libraries_;
  bool started_ = false;
  bool languageChanged_ = false;    // the user chose a language during this run
  bool localeSet_ = false;  // the libraries' language was set from the setting
  bool ended_ = false;
};

// The Save As question: the path to save to (the current path offered), nullopt when the
// user cancelled. The program asks with the save dialog of the file-dialog presenter
// (platform/ui/FileDialog.h), which tests answer; an asker set here replaces it.
using SavePathAsker = std::function<std::optional<std::string>(const std::string& current)>;
void SetSavePathAsker(SavePathAsker asker);
// Where no window can be seen, the next message box is answered with this button id (a
// key script answers the boxes a walk meets).
void AnswerNextUnseenMessageBox(int id);
// The file dialogs' filter of the program's documents, in the language given.
std::u16string DocumentFilter(bool japanese);
// Where no window can be seen, each message box is also handed to the watcher (a key script
// tells a walk which boxes it met); an empty watcher stops it.
using UnseenMessageBoxWatcher = std::function<void(const std::u16string& caption, const std::u16string& text)>;
void WatchUnseenMessageBoxes(UnseenMessageBoxWatcher watcher);

// Speaks text (UTF-16) through the speech library, remembered as the last reading.
// remember: make it the last reading (F2 says it again).
void SpeakAppText(const std::u16string& text, bool remember = true);
