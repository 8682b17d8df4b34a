#include "editctl/window/RecognizePaste.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "editctl/base/FrameUi.h"
#include "editctl/base/UiLanguage.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/PrivateFolder.h"
#include "platform/clipboard/Clipboard.h"
#include "platform/clipboard/ClipboardFormats.h"
#include "platform/imagekit/ImageKit.h"
#include "platform/shell/Process.h"
#include "platform/text/Encoding.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MessageBox.h"
#include "platform/win/Cursor.h"
#include "platform/win/UiText.h"
#include "platform/xml/Document.h"

namespace fs = std::filesystem;

namespace {

constexpr char16_t kSection[] = u"Settings";
constexpr char16_t kProgramKey[] = u"OcrProgram";
constexpr char16_t kTimeLimitKey[] = u"OcrTimeLimit";
constexpr int kDefaultTimeLimitSeconds = 120;
constexpr int kPasteCommand = 57637;
constexpr int kDeleteCommand = 57632;

enum class Text {
  WithJapanese,
  WithoutJapanese,
  FormulasOnly,
  SaveError,
  Failed,
  TimedOut,
  NoResult,
  LoadError,
  FormatError,
  Caption
};
constexpr UiText kTexts[] = {
    {u"認識して貼り付け（日本語あり）(&J)", u"Recognize and Paste (with &Japanese)"},
    {u"認識して貼り付け（日本語なし）(&W)", u"Recognize and Paste (&without Japanese)"},
    {u"認識して貼り付け（数式のみ）(&F)", u"Recognize and Paste (&formulas only)"},
    {u"画像を保存できませんでした。", u"Bitmap Image Save Error!"},
    {u"認識できませんでした。", u"Recognition failed"},
    {u"認識が %d 秒以内に終わらなかったため、停止しました。",
     u"Recognition did not finish within %d seconds and was stopped."},
    {u"認識結果のファイルがありません。", u"Not Found Recognition Result File!"},
    {u"認識結果のファイルを読み込めませんでした。", u"Result File Load Error!"},
    {u"認識結果のファイルの形式が正しくありません。", u"Result File Format Error!"},
    {u"画像認識", u"Image Recognition"},
};

std::u16string Words(Text which) { return std::u16string(UiTextOf(kTexts, which).In(IsJapaneseThreadLocale())); }

bool Fail(HWND owner, std::u16string text) {
  MessageBoxW(owner, text.c_str(), Words(Text::Caption).c_str(), MB_ICONERROR | MB_TASKMODAL | MB_TOPMOST);
  return false;
}

}  // namespace

std::string OcrProgramSetting() {
  return text::Utf16ToUtf8(FrameUi().profile.GetProfileString(kSection, kProgramKey, u""));
}

std::vector<std::string> OcrArguments(const std::string& workFolder, int kind) {
  std::vector<std::string> arguments = {workFolder, "TEMP.BMP", "-f", "oml"};
  if (kind == 1) arguments.insert(arguments.end(), {"-l", "japanese"});
  if (kind == 2) arguments.insert(arguments.end(), {"-l", "english"});
  if (kind == 3) arguments.insert(arguments.end(), {"-areatype", "math"});
  return arguments;
}

bool InsertRecognizePasteMenuItems(ui::Menu& menu, bool skip) {
  if (OcrProgramSetting().empty() || skip || menu.PositionOf(kPasteCommand) < 0) return false;
  for (int id : {kRecognizeWithJapanese, kRecognizeWithoutJapanese, kRecognizeFormulas}) {
    const int at = menu.PositionOf(id);
    if (at >= 0) menu.RemoveAt(static_cast<std::size_t>(at));
  }
  if (!IsClipboardFormatAvailable(CF_BITMAP)) return false;
  const std::pair<int, Text> items[] = {{kRecognizeWithJapanese, Text::WithJapanese},
                                        {kRecognizeWithoutJapanese, Text::WithoutJapanese},
                                        {kRecognizeFormulas, Text::FormulasOnly}};
  for (const auto& [id, text] : items) {
    const int at = menu.PositionOf(kDeleteCommand);
    menu.InsertAt(at >= 0 ? static_cast<std::size_t>(at) : menu.Count(), ui::MenuItem::Command(id, Words(text)));
  }
  return true;
}

bool RecognizeAndPaste(CEditCtrl& control, int kind) {
  const std::string program = OcrProgramSetting();
  const std::optional<std::string> png = GetClipboardBytes(CF_BITMAP);
  if (program.empty() || !png || png->empty()) return false;
  const HWND owner = control.hwnd;
  PrivateFolder folder("sayvane-recognition");
  const fs::path picture = folder.Path() / "TEMP.BMP";
  const fs::path result = folder.Path() / "TEMP.OML";
  {
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(png->data()), png->size());
    IKImagePtr image(IKFileLoadMem(bytes));
    if (folder.Path().empty() || image == nullptr || !IKBmpFileSave(picture.string(), image.get()))
      return Fail(owner, Words(Text::SaveError));
  }
  int seconds = static_cast<int>(FrameUi().profile.GetProfileInt(kSection, kTimeLimitKey, kDefaultTimeLimitSeconds));
  if (seconds <= 0) seconds = kDefaultTimeLimitSeconds;
  shell::ProcessRequest request;
  request.program = program;
  request.arguments = OcrArguments(folder.Path().string(), kind);
  request.workingFolder = folder.Path();
  request.timeLimit = std::chrono::seconds(seconds);
  shell::ProcessOutcome outcome;
  {
    const HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    outcome = shell::RunProcess(request, {});
    SetCursor(previous);
  }
  if (outcome.timedOut) {
    std::u16string text = Words(Text::TimedOut);
    text.replace(text.find(u"%d"), 2, text::Utf8ToUtf16(std::to_string(seconds)));
    return Fail(owner, text);
  }
  if (!outcome.Succeeded()) return Fail(owner, Words(Text::Failed));
  if (!fs::is_regular_file(result)) return Fail(owner, Words(Text::NoResult));
  xml::Document document;
  document.setPreserveWhiteSpace(true);
  if (!document.load(result.string())) return Fail(owner, Words(Text::LoadError));
  xml::Node body = document.selectSingleNode(std::string_view("/OrvaneDocument/body"));
  if (!body) return Fail(owner, Words(Text::FormatError));
  // A result that ends with an empty paragraph adds no empty line at the caret.
  if (const xml::Node last = body.lastChild(); last && last.isElementNamed(u"p") && !last.hasChildNodes())
    body.removeChild(last);
  return control.InsertFragment(CEditCtrl::kInsertAtCaret, body, true, nullptr, true) != 0;
}
