#include "app/OrvaneEditApp.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <QWidget>
#include <deque>
#include <filesystem>

#include "app/AppUtility.h"
#include "app/CommandImages.h"
#include "app/FunctionKeys.h"
#include "app/LibraryStart.h"
#include "app/MainFrame.h"
#include "app/OptionalLibraries.h"
#include "app/OrvaneEd2Doc.h"
#include "app/OrvaneEd2View.h"
#include "app/RecentFiles.h"
#include "app/SpokenConfirmations.h"
#include "editctl/base/FractionMode.h"
#include "editctl/base/LibraryModes.h"
#include "editctl/base/OmlTemplates.h"
#include "editctl/library/LibraryInitialize.h"
#include "editctl/library/LibraryModeExports.h"
#include "editctl/library/QuorletLibrary.h"
#include "editctl/window/AccessibleText.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/profile/ProfilePaths.h"
#include "platform/text/Encoding.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtMessageBoxPresenter.h"
#include "platform/ui/UiConstants.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/win/ThreadLocale.h"
#include "platform/win/UiText.h"
#include "speech/ReadSettingFiles.h"
#include "speech/SpeechLibrary.h"
#include "speech/SpeechOutput.h"
#include "texinterp/TexInterpreterLibrary.h"

namespace {

COrvaneEditApp* g_current = nullptr;
SavePathAsker g_savePathAsker;

constexpr char16_t kAppTitle[] = u"Sayvane";
constexpr int kLanguageJapanese = 17;
constexpr int kLanguageEnglish = 9;

// The application's texts: the file dialogs' filter and the question about a document
// named on the command line that does not exist ("%s" its name).
// After an internal failure: where the recovery copy lies ("%s"), or that there is none,
// and what became of it.
// After a command failed and the document stays open: where the recovery copy lies
// ("%s"), or that there is none.
enum class Text {
  DocumentFilter,
  MissingFile,
  RecoveryCopy,
  NoRecoveryCopy,
  RecoveryNotSaved,
  CommandFailedCopy,
  CommandFailedNoCopy
};
constexpr UiText kTexts[] = {
    {u"Sayvane文書 (*.oml)|*.oml|すべてのファイル (*.*)|*.*||", u"Sayvane documents (*.oml)|*.oml|All files (*.*)|*.*||"},
    {u"指定されたファイル(%s)は存在しません!\nアプリケーションの起動を続行しますか？",
     u"The file (%s) does not exist.\nDo you want to go on starting the program?"},
    {u"編集中に内部エラーが起きたため、Sayvaneを終了します。\n文書の復旧用コピーを次の場所に保存しました:\n%s\n\n"
     u"復旧用コピーを名前を付けて保存しますか?\n(保存しない場合も、復旧用コピーは次回「最近使ったファイル」から開けます。)",
     u"An internal error occurred while editing, so Sayvane will end.\nA recovery copy of the document was saved at:\n%s\n\n"
     u"Do you want to save the recovery copy under a name you choose?\n(Otherwise you can open the recovery copy from the "
     u"recent files the next time.)"},
    {u"編集中に内部エラーが起きたため、Sayvaneを終了します。\n文書の復旧用コピーは作れませんでした。\n\n"
     u"文書を名前を付けて保存しますか?",
     u"An internal error occurred while editing, so Sayvane will end.\nNo recovery copy of the document could be made.\n\n"
     u"Do you want to save the document under a name you choose?"},
    {u"復旧用コピーを保存できませんでした。復旧用コピーは次の場所に残っています:\n%s",
     u"The recovery copy could not be saved. It remains at:\n%s"},
    {u"内部エラーのため、直前のコマンドを最後まで実行できませんでした。\n"
     u"文書は開いたままで、内容は失われていません。このまま作業を続けて保存できます。\n"
     u"念のため、文書の復旧用コピーを次の場所に保存しました:\n%s",
     u"Sayvane could not finish the last command because of an internal error.\n"
     u"Your document is still open and nothing in it was lost: you can go on working and save it.\n"
     u"To be safe, a recovery copy of the document was saved at:\n%s"},
    {u"内部エラーのため、直前のコマンドを最後まで実行できませんでした。\n"
     u"文書は開いたままで、内容は失われていません。このまま作業を続けて保存できます。\n"
     u"復旧用コピーは作れませんでした。早めに文書を保存してください。",
     u"Sayvane could not finish the last command because of an internal error.\n"
     u"Your document is still open and nothing in it was lost: you can go on working and save it.\n"
     u"No recovery copy could be made: please save the document soon."},
};

std::u16string Words(Text which, bool japanese) { return std::u16string(UiTextOf(kTexts, which).In(japanese)); }

// The save dialog of the file-dialog presenter (tests answer it like the open dialog).
std::optional<std::string> AskSavePath(const std::string& current) {
  const COrvaneEditApp* app = COrvaneEditApp::Current();
  ui::SaveFileRequest request;
  request.filter = DocumentFilter(app == nullptr || app->IsJapanese());
  request.defaultExtension = u"oml";
  request.fileName = text::Utf8ToUtf16(current);
  request.flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
  request.japanese = app == nullptr || app->IsJapanese();
  const ui::SaveFileAnswer answer = ui::ShowSaveFileDialog(request);
  if (!answer.ok || answer.paths.empty()) return std::nullopt;
  return answer.paths.front();
}

int Ask(const std::u16string& text, UINT type) { return MessageBoxW(nullptr, text.c_str(), kAppTitle, type); }

std::u16string Format(std::u16string pattern, const std::u16string& value) {
  const auto at = pattern.find(u"%s");
  if (at != std::u16string::npos) pattern.replace(at, 2, value);
  return pattern;
}

int ZeroOrOne(int value) { return value != 0 ? 1 : 0; }

std::deque<int>& UnseenAnswers() {
  static std::deque<int> answers;
  return answers;
}
UnseenMessageBoxWatcher& UnseenWatcher() {
  static UnseenMessageBoxWatcher watcher;
  return watcher;
}

// Where no window can be seen (the offscreen and minimal platforms), a modal box would
// wait for an answer nobody can give: each box is written to the error output and
// answered with the answer a key script gave for it, else as Escape would, or with its
// default button when Escape does nothing.
class UnseenMessageBoxPresenter final : public ui::MessageBoxPresenter {
 public:
  ui::MessageBoxAnswer Present(const ui::MessageBoxRequest& request) override {
    const ui::MessageBoxButtons buttons = ui::MessageBoxButtonsOf(request.type);
    ui::MessageBoxAnswer answer;
    answer.id = buttons.escapeId != 0 ? buttons.escapeId : buttons.defaultId;
    if (!UnseenAnswers().empty()) {
      answer.id = UnseenAnswers().front();
      UnseenAnswers().pop_front();
    }
    qWarning("%s: %s (answered %d: no visible screen)", QString::fromStdU16String(request.caption).toUtf8().constData(),
             QString::fromStdU16String(request.text).toUtf8().constData(), answer.id);
    if (UnseenWatcher()) UnseenWatcher()(request.caption, request.text);
    return answer;
  }
};

bool NoVisibleScreen() {
  const QString platform = QGuiApplication::platformName();
  return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

}  // namespace

void AnswerNextUnseenMessageBox(int id) { UnseenAnswers().push_back(id); }
void WatchUnseenMessageBoxes(UnseenMessageBoxWatcher watcher) { UnseenWatcher() = std::move(watcher); }

std::u16string DocumentFilter(bool japanese) { return Words(Text::DocumentFilter, japanese); }

void SetSavePathAsker(SavePathAsker asker) { g_savePathAsker = std::move(asker); }

void SpeakAppText(const std::u16string& text, bool remember) { OrvaneVXR_ReadTextW(text.c_str(), 0, remember ? 1 : 0); }

COrvaneEditApp* COrvaneEditApp::Current() { return g_current; }

COrvaneEditApp::COrvaneEditApp(AppStartOptions options) : options_(std::move(options)) {
  settings_.SetRegistryKey(app::kRegistryKey);
}

COrvaneEditApp::~COrvaneEditApp() { ExitInstance(); }

int COrvaneEditApp::GetInt(const app::IntSetting& setting) const {
  return static_cast<int>(settings_.GetProfileInt(setting.section, setting.name, setting.defaultValue));
}

void COrvaneEditApp::WriteInt(const app::IntSetting& setting, int value) {
  settings_.WriteProfileInt(setting.section, setting.name, value);
}

bool COrvaneEditApp::InitInstance() {
  g_current = this;
  if (NoVisibleScreen() && dynamic_cast<ui::QtMessageBoxPresenter*>(&ui::CurrentMessageBoxPresenter()) != nullptr) {
    // For the rest of the process: presenters that tests scope later nest above it.
    static UnseenMessageBoxPresenter unseen;
    static ui::ScopedMessageBoxPresenter scope(unseen);
  }
  // The language the user chose; on a first start the desktop's. It becomes the thread
  // locale before the libraries start, so their messages, the texts they write (the
  // document templates) and the reading table they choose are in that language too.
  const std::u16string storedLanguage =
      settings_.GetProfileString(app::settings::kLanguage.section, app::settings::kLanguage.name, u"");
  if (storedLanguage == u"English" || storedLanguage == u"Japanese") {
    language_ = storedLanguage == u"English" ? kLanguageEnglish : kLanguageJapanese;
  } else {
    language_ = IsJapaneseLocale(EnvironmentThreadLocale()) ? kLanguageJapanese : kLanguageEnglish;
  }
  interfaceJapanese_ = language_ == kLanguageJapanese;
  SetThreadLocale(interfaceJapanese_ ? kLocaleJapanese : kLocaleEnglishUs);
  localeSet_ = true;
  LoadQtTexts();
  // Every box the program or its libraries show is said as it opens, in the interface
  // language, and remembered as the last reading.
  ui::SetMessageBoxSpeaker([](const std::u16string& spoken) { SpeakAppText(spoken); });
  if (!AttachLibraries()) return false;
  if (!PushSettings()) return false;
  sayvane::LoadCommandImages();

  Step("frame");
  document_ = std::make_unique<COrvaneEd2Doc>(settings_);
  frame_ = std::make_unique<CMainFrame>(*this, *document_);
  document_->onTitleChanged = [this](const std::u16string&) {
    if (frame_ != nullptr) frame_->UpdateTitle();
  };
  // The document says which path names join the list: an .oml file opened or saved,
  // never the name an imported file will be saved under.
  document_->onAddToRecentFiles = [this](const std::string& path) { app::AddRecentFile(settings_, path); };
  document_->saveAsChooser = [](const std::string& proposed) {
    const SavePathAsker& asker = g_savePathAsker ? g_savePathAsker : SavePathAsker(&AskSavePath);
    return asker(proposed).value_or(std::string());
  };
  if (frame_->GetActiveView() == nullptr || !frame_->GetActiveView()->IsCreated()) return false;
  // The stored fraction mode reaches the table's F5 key as well as the control; a value
  // other than 0 or 1 leaves both as shipped.
  GetFunctionKeyTable();
  SetFractionMode(static_cast<int>(settings_.GetProfileInt(app::kSettingsSection, app::settings::kFracMode, -1)));

  Step("command line");
  if (!ProcessCommandLine()) return false;
  frame_->UpdateTitle();
  frame_->RefreshBars(true);
  if (options_.showWindow) {
    frame_->show();
    Step("shown");
  }
  started_ = true;
  return true;
}

bool COrvaneEditApp::AttachLibraries() {
  sayvane::LibraryStartHooks hooks;
  hooks.step = [this](const char* name) { Step(name); };
  hooks.afterSpeech = [this] { ChooseReadSettingLanguage(); };
  libraries_ = sayvane::StartLibraries(options_.libraryFolder, hooks);
  if (!libraries_.editControl) return false;  // no GUI application: nothing can be shown
  if (!libraries_.interpreter) {
    // The program goes on without TeX input; the user hears and sees why.
    const std::u16string why = QXMLInterpreterStartError(IsJapanese());
    MessageBoxW(nullptr, why.c_str(), kAppTitle, MB_ICONERROR);
  }
  Step("optional libraries");
  // Each binds only from the program's folder; an absent one leaves its feature out.
  app::BindReadRewrite();
  app::BindYomizaReadText();
  app::BindKXRESAPI();
  app::BindPresentation();
  app::BindCalculation();
  app::BindHandWriting();
  app::BindOML25();
  app::BindBrailleConverter();
  app::BindEpsConverter();
  return true;
}

namespace {
const char16_t* ReadSettingLanguageName(bool japanese) { return japanese ? u"Japanese" : u"English"; }
}  // namespace

void COrvaneEditApp::ChooseReadSettingLanguage() {
  // The choice is the user's own, kept with the program's settings: the speech library's
  // settings lie beside it and are shared by everyone who starts this copy of it.
  const app::TextSetting& language = app::settings::kReadSettingLanguage;
  const app::TextSetting& file = app::settings::kReadSettingFile;
  const std::u16string chosenFile = settings_.GetProfileString(file.section, file.name, file.defaultValue);
  if (settings_.GetProfileString(language.section, language.name, language.defaultValue) ==
      ReadSettingLanguageName(IsJapanese())) {
    if (chosenFile.empty() || SelectReadSettingByName(chosenFile)) return;
  }
  if (SelectReadSettingForLanguage(IsJapanese())) RememberReadSettingChoice();
}

void COrvaneEditApp::RememberReadSettingChoice() {
  const app::TextSetting& language = app::settings::kReadSettingLanguage;
  const app::TextSetting& file = app::settings::kReadSettingFile;
  settings_.WriteProfileString(language.section, language.name, ReadSettingLanguageName(IsJapanese()));
  settings_.WriteProfileString(file.section, file.name, CurrentReadSettingName().c_str());
}

bool COrvaneEditApp::PushSettings() {
  Step("settings");
  const std::u16string version = settings_.GetProfileString(app::settings::kOmlVersion.section,
                                                           app::settings::kOmlVersion.name,
                                                           app::settings::kOmlVersion.defaultValue);
  Qlt_SetCurrentOmlVersion(version == u"2.6" ? 260 : 250);
  Qlt_EnableVoiceChangeMenu(0);
  if (Qlt_Initialize() == kQltInitializeFailed) return false;
  const auto settingOr = [this](const char16_t* name, int libraryValue) {
    return static_cast<int>(settings_.GetProfileInt(app::kSettingsSection, name, libraryValue));
  };
  Qlt_SetDisplayLevel(settingOr(app::settings::kDisplayLevel, Qlt_GetDisplayLevel()));
  Qlt_SetArrayTableMode(GetInt(app::settings::kDirectTableEdit) != 0 ? 1 : 0);
  Qlt_SetMathModeKey(settingOr(app::settings::kMathChangeKey, Qlt_GetMathModeKey()));
  Qlt_SetTextBackslashMode(settingOr(app::settings::kTextBackslashMode, Qlt_GetTextBackslashMode()));
  Qlt_SetFracMode(settingOr(app::settings::kFracMode, Qlt_GetFracMode()));
  Qlt_SetAccessibleFormulaForm(GetInt(app::settings::kScreenReaderFormulas));
  // The caret's width the user chose, else the desktop's: every edit control reads it.
  app::ApplyCaretWidth(app::CaretWidthFor(GetInt(app::settings::kCaretWidth)), nullptr);

  OrvaneVXR_Initialize(0);
  OrvaneVXR_SetKeyEchoMode(ZeroOrOne(GetInt(app::settings::kVxrKeyEchoMode)), 0);
  const int readMode = GetInt(app::settings::kVxrReadMode);
  const int fraction = ZeroOrOne(GetInt(app::settings::kVxrFracReadMode));
  const int pullDown = ZeroOrOne(GetInt(app::settings::kVxrPullDownRead));
  const int lineEnd = ZeroOrOne(GetInt(app::settings::kVxrLineEndReturnRead));
  const int mathSpace = ZeroOrOne(GetInt(app::settings::kVxrMathSpaceRead));
  // Any other stored read mode leaves the speech library's own.
  if (readMode >= 0 && readMode <= 2) OrvaneVXR_SetReadMode(readMode, 0);
  // Again, so that the edit-control library takes over the read mode now in force.
  Qlt_Initialize();
  // The formula reading the user chose last time; a stored value that is no mode gives
  // the default.
  const int mathRead = GetInt(app::settings::kVxrMathReadMode);
  OrvaneVXR_SetMathReadMode(mathRead >= 0 && mathRead <= 2 ? mathRead : app::settings::kVxrMathReadMode.defaultValue, 0);
  OrvaneVXR_SetFracReadMode(fraction, 0);
  OrvaneVXR_SetReadPullDownList(pullDown);
  OrvaneVXR_SetReturnReadMode(lineEnd, 0);
  OrvaneVXR_SetMathSpaceReadMode(mathSpace, 0);
  return true;
}

bool COrvaneEditApp::ProcessCommandLine() {
  std::string path;
  for (const std::string& argument : options_.arguments) {
    if (!argument.empty() && argument[0] != '-') {
      path = argument;
      break;
    }
  }
  if (!path.empty() && !std::filesystem::exists(path)) {
    const std::u16string name = text::Utf8ToUtf16(std::filesystem::path(path).filename().string());
    if (Ask(Format(Words(Text::MissingFile, IsJapanese()), name), MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
    path.clear();
  }
  if (path.empty()) return document_->NewDocument();
  // A file that cannot be opened has said why; the program starts with a new document.
  // No event guard is up yet at the start: a failure the open lets out is told here.
  try {
    if (OpenDocumentFile(path)) return true;
  } catch (const std::exception& failure) {
    qWarning("Sayvane: the open failed: %s", failure.what());
    OnCommandFailure();
  }
  return document_->NewDocument();
}

bool COrvaneEditApp::OpenDocumentFile(const std::string& path) {
  // The document tells the user why an open failed.
  if (!document_->OpenDocument(path)) return false;
  if (frame_ != nullptr) {
    frame_->UpdateTitle();
    frame_->RefreshBars(true);
  }
  return true;
}

void COrvaneEditApp::SaveRecoveryAndQuit(const std::string& recoveryCopy) {
  // A second failure while the program is ending asks nothing more.
  if (document_ == nullptr || (frame_ != nullptr && frame_->IsQuitting())) return;
  const bool japanese = IsJapanese();
  const SavePathAsker& asker = g_savePathAsker ? g_savePathAsker : SavePathAsker(&AskSavePath);
  std::string proposed = document_->GetPathName();
  if (proposed.empty()) proposed = text::Utf16ToUtf8(document_->GetTitle()) + ".oml";
  // "No" is the default: where no box can be seen, the copy stays and nothing waits.
  const UINT question = MB_YESNO | MB_ICONERROR | MB_DEFBUTTON2;
  if (recoveryCopy.empty()) {
    const std::u16string text = Words(Text::NoRecoveryCopy, japanese);
    if (Ask(text, question) == IDYES) {
      if (const std::optional<std::string> path = asker(proposed)) document_->DoSave(*path);
    }
  } else {
    const std::u16string text = Format(Words(Text::RecoveryCopy, japanese), text::Utf8ToUtf16(recoveryCopy));
    std::string kept = recoveryCopy;
    if (Ask(text, question) == IDYES) {
      if (const std::optional<std::string> path = asker(proposed); path && !path->empty()) {
        std::error_code error;
        std::filesystem::copy_file(recoveryCopy, *path, std::filesystem::copy_options::overwrite_existing, error);
        if (!error) {
          kept = *path;
          app::SayConfirmation(app::Confirmation::Saved, std::filesystem::path(*path).filename().u16string());
        } else {
          Ask(Format(Words(Text::RecoveryNotSaved, japanese), text::Utf8ToUtf16(recoveryCopy)), MB_OK | MB_ICONERROR);
        }
      }
    }
    app::AddRecentFile(settings_, kept);
  }
  // The document is not asked about again: what could be kept was kept.
  document_->SetModifiedFlag(false);
  if (frame_ != nullptr) frame_->QuitWithoutQuestion();
}

void COrvaneEditApp::OnCommandFailure() {
  // What the control holds is the user's work: it stays open, and a copy of it goes to
  // the recovery folder in case the failure left more damage than it shows.
  std::string copy;
  if (frame_ != nullptr && frame_->GetActiveView() != nullptr) {
    if (const HWND control = frame_->GetActiveView()->Control()) {
      char path[4096] = {};
      if (SendMessageW(control, QLM_WRITERECOVERYCOPY, sizeof path, reinterpret_cast<LPARAM>(path)) > 0) copy = path;
      if (SendMessageW(control, EM_GETMODIFY, 0, 0) != 0 && document_ != nullptr) document_->SetModifiedFlag(true);
    }
  }
  const std::u16string text = copy.empty() ? Words(Text::CommandFailedNoCopy, IsJapanese())
                                           : Format(Words(Text::CommandFailedCopy, IsJapanese()), text::Utf8ToUtf16(copy));
  Ask(text, MB_OK | MB_ICONERROR);
  if (frame_ != nullptr) frame_->UpdateTitle();
}

bool COrvaneEditApp::SaveModified() {
  if (document_ == nullptr) return true;
  if (frame_ != nullptr && frame_->GetActiveView() != nullptr && frame_->GetActiveView()->Control() != nullptr &&
      SendMessageW(frame_->GetActiveView()->Control(), EM_GETMODIFY, 0, 0) != 0) {
    document_->SetModifiedFlag(true);
  }
  return document_->SaveModified();
}

bool COrvaneEditApp::OnCommand(unsigned id) {
  if (document_ == nullptr) return false;
  switch (id) {
    case ID_FILE_NEW:
      if (document_->NewDocument() && frame_ != nullptr) {
        frame_->UpdateTitle();
        frame_->RefreshBars(true);
      }
      return true;
    case ID_FILE_OPEN: {
      ui::OpenFileRequest request;
      request.filter = DocumentFilter(IsJapanese());
      request.japanese = IsJapanese();
      request.defaultExtension = u"oml";
      request.flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
      const ui::OpenFileAnswer answer = ui::ShowOpenFileDialog(request);
      if (answer.ok && !answer.paths.empty()) OpenDocumentFile(answer.paths.front());
      return true;
    }
    case ID_FILE_SAVE:
      if (document_->DoFileSave()) SaySaved();
      return true;
    case ID_FILE_SAVE_AS:
      if (document_->OnFileSaveAs()) SaySaved();
      return true;
    case ID_APP_EXIT:
      if (frame_ != nullptr) frame_->close();
      return true;
    default: return false;
  }
}

// A save happens out of sight: the user hears that it was done, and under which name.
void COrvaneEditApp::SaySaved() const {
  const std::filesystem::path saved(document_->GetPathName());
  app::SayConfirmation(app::Confirmation::Saved, saved.filename().u16string());
}

xml::Document COrvaneEditApp::GetFunctionKeyTable() {
  if (!functionKeys_.isNull()) return functionKeys_;
  app::FunctionKeyTableSource source;
  source.folder = profile::DataFolderFor(ProgramFolder());
  source.programFile = QCoreApplication::applicationFilePath().toStdString();
  source.language = language_;
  functionKeys_ = app::LoadFunctionKeyTable(source);
  return functionKeys_;
}

int COrvaneEditApp::SetFractionMode(int mode) {
  if (mode != 0 && mode != 1) return 0;
  app::MarkFractionEntry(functionKeys_, mode);
  Qlt_SetFracMode(mode);
  if (Qlt_GetFracMode() == mode) settings_.WriteProfileInt(app::kSettingsSection, app::settings::kFracMode, mode);
  return 0;
}

void COrvaneEditApp::WriteSettingsBack() {
  Step("settings written back");
  WriteInt(app::settings::kPmlSupport, GetInt(app::settings::kPmlSupport));
  settings_.WriteProfileInt(app::kSettingsSection, app::settings::kDisplayLevel, Qlt_GetDisplayLevel());
  const std::pair<const char16_t*, int> speech[] = {
      {app::settings::kVxrKeyEchoMode.name, OrvaneVXR_GetKeyEchoMode()},
      {app::settings::kVxrReadMode.name, OrvaneVXR_GetReadMode()},
      {app::settings::kVxrMathReadMode.name, OrvaneVXR_GetMathReadMode()},
      {app::settings::kVxrFracReadMode.name, OrvaneVXR_GetFracReadMode()},
      {app::settings::kVxrPullDownRead.name, OrvaneVXR_GetReadPullDownList()},
      {app::settings::kVxrLineEndReturnRead.name, OrvaneVXR_GetReturnReadMode()},
      {app::settings::kVxrMathSpaceRead.name, OrvaneVXR_GetMathSpaceReadMode()}};
  for (const auto& [name, value] : speech) settings_.WriteProfileInt(app::kSettingsSection, name, value);
  Step("speech terminated");
  OrvaneVXR_Terminate(0);
  settings_.WriteProfileInt(app::kSettingsSection, app::settings::kMathChangeKey, Qlt_GetMathModeKey());
  settings_.WriteProfileInt(app::kSettingsSection, app::settings::kTextBackslashMode, Qlt_GetTextBackslashMode());
  settings_.WriteProfileString(app::settings::kLanguage.section, app::settings::kLanguage.name,
                               language_ == kLanguageJapanese ? u"Japanese" : u"English");
}

void COrvaneEditApp::SetLanguage(int language) {
  language_ = language == kLanguageEnglish ? kLanguageEnglish : kLanguageJapanese;
  languageChanged_ = true;
  settings_.WriteProfileString(app::settings::kLanguage.section, app::settings::kLanguage.name,
                               language_ == kLanguageJapanese ? u"Japanese" : u"English");
}

void COrvaneEditApp::LoadQtTexts() {
  if (!interfaceJapanese_ || QCoreApplication::instance() == nullptr) return;
  auto translator = std::make_unique<QTranslator>();
  // Without the Qt translations installed Qt's texts stay English.
  if (!translator->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) return;
  QCoreApplication::installTranslator(translator.get());
  qtTexts_ = std::move(translator);
}

int COrvaneEditApp::ExitInstance() {
  if (ended_ || g_current != this) return 0;
  ended_ = true;
  // The frame goes first (it writes its bars and placement; the view its display modes),
  // while the libraries it uses are still attached.
  if (frame_ != nullptr) {
    Step("frame closed");
    frame_->SaveFrameSettings();
    frame_.reset();
  }
  if (document_ != nullptr) {
    document_->OnCloseDocument();  // the hidden backup goes with the open document
    document_.reset();
  }
  if (libraries_.editControl && started_) {
    WriteSettingsBack();
    if (languageChanged_) StampLanguageFiles();
  }
  functionKeys_ = xml::Document::null();
  Step("libraries detached");
  sayvane::StopLibraries(libraries_);
  if (localeSet_) ResetThreadLocale();
  if (qtTexts_ != nullptr) QCoreApplication::removeTranslator(qtTexts_.get());
  qtTexts_.reset();
  ui::SetMessageBoxSpeaker({});
  g_current = nullptr;
  return 0;
}

std::filesystem::path COrvaneEditApp::ProgramFolder() const {
  // The program's folder is where its libraries lie (the folder the libraries start on).
  return !options_.libraryFolder.empty() ? options_.libraryFolder
                                         : std::filesystem::path(QCoreApplication::applicationDirPath().toStdString());
}

void COrvaneEditApp::StampLanguageFiles() {
  // The data files in the user-interface language, dated so far back that the next start
  // writes them again (their writers replace a file older than its library or program).
  // The code menu lies in the data-file folder of the library that writes it: the
  // program's folder, or the user's data folder when the program's is not writable. A
  // file that cannot be stamped is left as it is.
  Step("language files stamped");
  const std::time_t old = app::OldDataFileTime();
  const std::filesystem::path folder = profile::DataFolderFor(ProgramFolder());
  for (std::string_view name : {std::string_view(kCodeMenuFileName), kOrvane24DocFileName, kOrvane25DocFileName,
                                std::string_view(app::kFunctionKeyTableName)}) {
    app::StampFileTime(folder / name, old);
  }
}
