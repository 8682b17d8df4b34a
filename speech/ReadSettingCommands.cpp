#include "speech/ReadSettingCommands.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "platform/text/Encoding.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/OwnerWindow.h"
#include "platform/win/UiText.h"
#include "speech/FormulaReadDefine.h"
#include "speech/ReadSettingFiles.h"
#include "speech/ReadTableSelectDialog.h"
#include "speech/SpeechContext.h"
#include "speech/SpeechHelpers.h"
#include "speech/SpeechLibrary.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr char16_t kCaption[] = u"Sayvane";
// The questions about the library's files come before anything else on the screen.
constexpr UINT kOnTop = MB_TOPMOST | MB_TASKMODAL;

// The questions and notices about the read-setting files.
enum class Message { AddFile, AlreadyCurrent, Overwrite, OpenReadOnly, Enable, NoFiles };
constexpr UiText kMessages[] = {
    {u"この読み上げ定義ファイルを追加しますか？", u"Do you want to add this read-setting file?"},
    {u"この定義ファイルは、現在選択中の読み上げ定義ファイルです。", u"This is the read-setting file in use now."},
    {u"同じ名前の定義ファイルが既に存在します。上書きしますか？\n"
     u"[いいえ]をクリックすると、新しい名前でコピーします。\n",
     u"A read-setting file with the same name already exists. Do you want to replace it?\n"
     u"Choose [No] to copy it under a new name.\n"},
    {u"この定義ファイルは読み取り専用です。\nユーザーが編集することはできません。\n\n読み取り専用で開きますか？",
     u"This Setting file is read-only.\nuser can not be edited!\n\nOpen as read-only mode?"},
    {u"この読み上げ定義ファイルを有効にしますか？", u"Do you want to enable this Read-Setting?"},
    {u"読み上げ設定ファイルが見つかりません", u"Not Found Read Setting Files!"},
};

int Ask(Message message, UINT type) {
  const std::u16string text(UiTextOf(kMessages, message).In(IsJapaneseThreadLocale()));
  return MessageBoxW(nullptr, text.c_str(), kCaption, type);
}

std::u16string FoldedName(const fs::path& p) {
  std::u16string name = text::Utf8ToUtf16(p.filename().string());
  for (char16_t& c : name) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return name;
}

// Whether two paths name one existing file, however they are spelled.
bool SameFile(const fs::path& a, const fs::path& b) {
  if (a.empty() || b.empty()) return false;
  std::error_code ec;
  return fs::equivalent(a, b, ec) && !ec;
}

bool SpawnProgram(const std::vector<std::string>& argv, bool wait) {
  if (argv.empty()) return false;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
  const auto reap = [pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  };
  if (wait) {
    reap();
  } else {
    std::thread(reap).detach();  // no child is left a zombie
  }
  return true;
}

ProgramRunner& Runner() {
  static ProgramRunner runner = SpawnProgram;
  return runner;
}

fs::path& HostFolderOverride() {
  static fs::path folder;
  return folder;
}

// The listed file's name with "(2)", "(3)" ... before ".txt", the first that is free.
fs::path NumberedCopyName(const fs::path& listed) {
  for (int n = 2;; ++n) {
    fs::path candidate = listed.parent_path() / (listed.stem().string() + "(" + std::to_string(n) + ").txt");
    std::error_code ec;
    if (!fs::exists(candidate, ec)) return candidate;
  }
}

// The folder new files go to: that of the first listed file, else ReadSettings/ beside
// the library (made when missing), so a library without files can still be given one.
fs::path FolderForNewFile(const std::vector<ReadSettingFileStatus>& list) {
  if (!list.empty()) return list.front().path.parent_path();
  const fs::path folder = Speech().libraryFolder / "ReadSettings";
  std::error_code ec;
  fs::create_directories(folder, ec);
  return folder;
}

// Where the file should go, asking the user; empty when the user refused or the file is
// already the current one there.
fs::path ChooseTarget(const fs::path& source, const std::vector<ReadSettingFileStatus>& list, int& result) {
  const std::u16string name = FoldedName(source);
  const auto same =
      std::find_if(list.begin(), list.end(), [&](const ReadSettingFileStatus& r) { return FoldedName(r.path) == name; });
  if (same == list.end()) {
    if (Ask(Message::AddFile, MB_YESNO | MB_ICONQUESTION | kOnTop) != IDYES) return {};
    return FolderForNewFile(list) / source.filename();
  }
  if (SameFile(same->path, source)) {
    if (!SameFile(source, Speech().currentReadSetting)) {
      result = OfferReadSettingFile(same->path, true) ? 1 : 0;
    } else {
      Ask(Message::AlreadyCurrent, MB_OK | MB_ICONINFORMATION | kOnTop);
    }
    return {};
  }
  const int answer = Ask(Message::Overwrite, MB_YESNOCANCEL | MB_ICONQUESTION | kOnTop);
  if (answer == IDYES) return same->path;
  if (answer == IDNO) return NumberedCopyName(same->path);
  return {};
}

// Opens file in the user's editor; with reload and a moved modification time, the current
// file is loaded again with everything.
int EditFile(const fs::path& path, int reload) {
  std::error_code ec;
  const fs::path file = fs::absolute(path, ec);  // absolute: never taken for an editor option
  const fs::file_status status = fs::status(file, ec);
  if (ec || !fs::is_regular_file(status)) return 0;
  if ((status.permissions() & fs::perms::owner_write) == fs::perms::none) {
    if (Ask(Message::OpenReadOnly, MB_YESNO | MB_ICONQUESTION) != IDYES) return 0;
  }
  std::vector<std::string> argv = ReadSettingEditorCommand();
  const bool waits = fs::path(argv.front()).filename() != "xdg-open";
  argv.push_back(file.string());
  const fs::file_time_type before = fs::last_write_time(file, ec);
  if (!waits || !Runner()(argv, true)) {
    // The desktop opens the file on its own and returns at once: there is no end of the
    // editing to wait for, so nothing is reloaded.
    Runner()({"xdg-open", file.string()}, false);
    return 0;
  }
  std::error_code afterError;
  const fs::file_time_type after = fs::last_write_time(file, afterError);
  if ((reload & 0xFF) != 0 && !ec && !afterError && after > before) LoadReadSetting(Speech().currentReadSetting, true);
  return 0;
}

}  // namespace

bool OfferReadSettingFile(const fs::path& path, bool ask) {
  if (ask) {
    if (Ask(Message::Enable, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 | kOnTop) != IDYES) return false;
  }
  return LoadReadSetting(path, true);
}

void SetProgramRunner(ProgramRunner runner) { Runner() = runner ? std::move(runner) : ProgramRunner(SpawnProgram); }

std::vector<std::string> ReadSettingEditorCommand() {
  for (const char* variable : {"VISUAL", "EDITOR"}) {
    const char* value = std::getenv(variable);
    if (value == nullptr) continue;
    std::vector<std::string> argv;
    std::string word;
    for (const char* c = value;; ++c) {
      if (*c == '\0' || *c == ' ' || *c == '\t') {
        if (!word.empty()) argv.push_back(std::move(word));
        word.clear();
        if (*c == '\0') break;
      } else {
        word += *c;
      }
    }
    if (!argv.empty()) return argv;
  }
  return {"xdg-open"};
}

fs::path HostProgramFolder() {
  if (!HostFolderOverride().empty()) return HostFolderOverride();
  std::error_code ec;
  return fs::read_symlink("/proc/self/exe", ec).parent_path();
}

void SetHostProgramFolder(const fs::path& folder) { HostFolderOverride() = folder; }

int OrvaneVXR_AITalkGetPauseOptions(std::u16string* list, int* elementary) {
  if (elementary != nullptr) {
    *elementary = Speech().currentReadSetting.filename().string().find("小学校") != std::string::npos ? 1 : 0;
  }
  if (list == nullptr) return 0;
  list->clear();
  for (const std::u16string& option : CategoryOptionStrings()) {
    if (&option != &CategoryOptionStrings().front()) *list += u',';
    *list += option;
  }
  return 1;
}

extern "C" {

int OrvaneVXR_AppendReadSettingFile(HWND, const char* path) {
  if (path == nullptr) return 0;
  const fs::path source(path);
  std::error_code ec;
  if (!fs::is_regular_file(source, ec) ||
      !MatchesFilePattern(text::Utf8ToUtf16(source.filename().string()), u"ReadSetting_*.txt")) {
    return 0;
  }
  std::vector<ReadSettingFileStatus> list;
  ScanReadSettingFiles(list);
  int result = 0;
  const fs::path target = ChooseTarget(source, list, result);
  if (target.empty()) return result;
  fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
  // A copy that failed added nothing, and saying 1 would tell the host otherwise.
  if (ec) return 0;
  fs::last_write_time(target, fs::file_time_type::clock::now(), ec);
  OfferReadSettingFile(target, !SameFile(target, Speech().currentReadSetting));
  return 1;
}

int OrvaneVXR_ReadTableEdit(HWND, int reload) { return EditFile(Speech().currentReadSetting, reload); }

int OrvaneVXR_ChemicalReadTableEdit(HWND, int reload) {
  if (Speech().currentReadSetting.empty()) return 0;
  return EditFile(Speech().currentReadSetting.parent_path() / "ChemicalRead.txt", reload);
}

int OrvaneVXR_OpenReadTableDirectory(HWND) {
  std::error_code ec;
  const fs::path folder = fs::absolute(Speech().currentReadSetting, ec).parent_path();
  if (!Speech().currentReadSetting.empty()) Runner()({"xdg-open", folder.string()}, false);
  return 1;
}

bool OrvaneVXR_ReadTableSelect(HWND owner, const char16_t* pattern) {
  if (pattern != nullptr && owner == nullptr) return SelectReadSettingByPattern(pattern);
  std::vector<ReadSettingFileStatus> list;
  if (ScanReadSettingFiles(list) == 0) {
    Ask(Message::NoFiles, MB_OK | MB_ICONERROR | kOnTop);
    return false;
  }
  // An import the user enabled makes a file current as OK does, even when the dialog
  // is then cancelled: the caller takes over the new file either way.
  const fs::path before = Speech().currentReadSetting;
  CReadTableSelectDlg dialog(ui::ResolveOwner(owner));
  const bool chosen = dialog.DoModal() == IDOK;
  return chosen || Speech().currentReadSetting != before;
}

bool OrvaneVXR_ReloadMathReading() {
  CFormulaReadDefine& defines = MainFormulaDefines();
  defines.Free();
  ++Speech().readingGeneration;
  return defines.Load(Speech().currentReadSetting);
}

int OrvaneVXR_AITalkSetPauseOptions(const char16_t* list, int elementary) {
  if (list == nullptr) return 0;
  std::array<std::u16string, 12> options;
  std::u16string_view rest(list);
  for (std::size_t i = 0; i < options.size(); ++i) {
    const std::size_t comma = rest.find(u',');
    if (i + 1 == options.size() || comma == std::u16string_view::npos) {
      options[i] = rest;  // the twelfth piece keeps the rest, commas included
      break;
    }
    options[i] = rest.substr(0, comma);
    rest.remove_prefix(comma + 1);
  }
  SetCategoryOptionStrings(options);
  const char* name = elementary != 0 ? "ReadSetting_AITalk3_小学校.txt" : "ReadSetting_AITalk3_標準.txt";
  LoadReadSetting(HostProgramFolder() / "ReadSettings" / name, true);
  return 1;
}

}  // extern "C"
