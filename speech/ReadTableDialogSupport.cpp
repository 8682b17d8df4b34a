/*
 * Gives the read table dialogs their texts, their message boxes and their access to files and
 * settings. The texts are two constant sets, chosen by the thread's locale at each call. The error
 * boxes build their text and go through one function, which sets the owner, the caption and the
 * on-top flags. Paths are turned from UTF-8 to UTF-16 before they are shown or passed to the
 * profile calls, and questions about the same file go to the file system, not to the spelling.
 */
#include "speech/ReadTableDialogSupport.h"

#include <QWidget>

#include "platform/profile/PrivateProfile.h"
#include "platform/text/Encoding.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"
#include "speech/SpeechContext.h"
#include "speech/SpeechHelpers.h"

namespace {

// Filled by position: the entries must follow the field order of ReadTableDialogTexts, here and in
// the English set. Nearly all fields have the same type, so two swapped texts would still compile
// and show up in the wrong place.
constexpr ReadTableDialogTexts kJapanese{
    u"読み上げテーブルの選択",
    u"プロパティ(&P)",
    u"複製を作成(&C)",
    u"インポート(&I)",
    u"削除(&D)",
    u"OK",
    u"キャンセル",
    {u"定義名", u"言語", u"バージョン", u"ファイル名", u"日付"},
    u"読み上げテーブルの一覧",
    u"ステータスバー",
    u"読み取り専用",
    u"、",
    u"編集(&E)",
    u"フォルダーを開く(&O)",
    u"読み上げ定義ファイルのインポート",
    u"読み上げ定義ファイル|ReadSetting_*.txt|すべてのファイル(*.*)|*.*||",
    u"読み上げテーブルのプロパティ",
    u"定義名(&D)",
    u"言語(&L)",
    u"バージョン(&V)",
    u"ファイル名(&F)",
    u"この読み上げ定義は削除禁止です。",
    u"指定された読み上げ定義を削除しますか？",
    u"この読み上げ定義は現在選択中のため削除できません。\n別の読み上げ定義を選んでから削除してください。",
    u"定義名を新しく設定してください!",
    u"ファイル名を新しく設定してください!",
    u"既に同じ名前のファイルが存在します!",
    u"ファイル名を入力してください。",
    u"ファイル名に「/」「\\」「..」や制御文字は使えません。",
    u"読み上げ定義ファイルに書き込めません。",
};

constexpr ReadTableDialogTexts kEnglish{
    u"Read Table Select",
    u"&Property",
    u"&Create Clone",
    u"&Import",
    u"&Delete",
    u"&OK",
    u"&Cancel",
    {u"Description", u"Language", u"Version", u"File Name", u"Date"},
    u"Read tables",
    u"Status bar",
    u"read-only",
    u", ",
    u"&Edit",
    u"&Open Folder",
    u"Import Read-Setting File",
    u"Read Setting File|ReadSetting_*.txt|All Files(*.*)|*.*||",
    u"Read Table Property",
    u"&Description",
    u"&Language",
    u"&Version",
    u"&File Name",
    u"This Read-Setting must not be removed.",
    u"Do you want to delete the Read-Setting?",
    u"This Read-Setting is in use and cannot be deleted.\nChoose another Read-Setting first, then delete this one.",
    u"Please Set A New Description Name!",
    u"Please Set A New File Name!",
    u"A file with the same name already exists!",
    u"Please enter a file name.",
    u"A file name cannot contain \"/\", \"\\\", \"..\" or control characters.",
    u"The Read-Setting file cannot be written.",
};

constexpr char16_t kSettings[] = u"Settings";
// Longer than any value kept (255 bytes), so that a cut falls on a whole character.
constexpr DWORD kValueBuffer = 1024;

// Uses the title of the owner's top-level window, so a box asked for by a control inside a dialog
// carries the dialog's title.
std::u16string CaptionOf(QWidget* owner) {
  return owner != nullptr ? ui::ToU16(owner->window()->windowTitle()) : std::u16string(u"Sayvane");
}

}  // namespace

// Both sets are constants, so a dialog may keep the reference for its whole life.
const ReadTableDialogTexts& ReadTableTexts() { return IsJapaneseThreadLocale() ? kJapanese : kEnglish; }

int ReadTableMessageBox(QWidget* owner, const std::u16string& text, UINT type) {
  ui::MessageBoxRequest request;
  request.ownerWidget = owner;
  request.text = text;
  request.caption = CaptionOf(owner);
  // Callers pass just the buttons and the icon; the on-top and modal flags are added here.
  request.type = type | kReadTableBoxOnTop;
  return ui::ShowMessageBox(std::move(request)).id;
}

void ShowReadTableFileError(QWidget* owner, const std::error_code& error, const std::filesystem::path& file) {
  ReadTableMessageBox(owner, text::Utf8ToUtf16(error.message() + "\n" + file.string()), MB_OK | MB_ICONERROR);
}

void ShowReadTableWriteError(QWidget* owner, const std::filesystem::path& file) {
  ReadTableMessageBox(owner, std::u16string(ReadTableTexts().cannotWrite) + u"\n" + text::Utf8ToUtf16(file.string()),
                      MB_OK | MB_ICONERROR);
}

std::u16string FileNameOf(const std::filesystem::path& path) { return text::Utf8ToUtf16(path.filename().string()); }

bool IsSameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  // An empty path matches nothing, not even another empty one. The property dialog relies on this
  // for a clone, where it passes an empty path so that no file counts as its own.
  if (a.empty() || b.empty()) return false;
  std::error_code error;
  // Links to one file count as the same file. A path that cannot be looked up gives false.
  return std::filesystem::equivalent(a, b, error) && !error;
}

// To be asked before a file is renamed: afterwards the remembered path no longer leads to it.
// OnOKFile keeps the answer from before the move for this reason.
bool IsCurrentReadSetting(const std::filesystem::path& file) { return IsSameFile(file, Speech().currentReadSetting); }

std::u16string ReadSettingValue(const std::filesystem::path& file, const char16_t* key, std::u16string_view fallback,
                                std::size_t maxBytes) {
  const std::u16string path = text::Utf8ToUtf16(file.string());
  // Copied because the profile call needs a terminated text, which a view does not promise.
  const std::u16string defaultValue(fallback);
  std::u16string buffer(kValueBuffer, u'\0');
  const DWORD length =
      GetPrivateProfileStringW(kSettings, key, defaultValue.c_str(), buffer.data(), kValueBuffer, path.c_str());
  // The returned length leaves out the terminator, so this drops the unused rest of the buffer.
  // The fallback comes back the same way and is cut like a stored value.
  buffer.resize(length);
  return text::CutAtAnsiBytes(buffer, maxBytes);
}

bool WriteReadSettingValue(const std::filesystem::path& file, const char16_t* key, const std::u16string& value) {
  const std::u16string path = text::Utf8ToUtf16(file.string());
  // An empty value is passed as an empty text, not as null, which would delete the key.
  return WritePrivateProfileStringW(kSettings, key, value.c_str(), path.c_str()) != FALSE;
}
