#include "editctl/base/PaintTool.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "editctl/base/FrameUi.h"
#include "editctl/base/UiLanguage.h"
#include "platform/text/Encoding.h"
#include "platform/ui/FileDialog.h"
#include "platform/win/UiText.h"

namespace fs = std::filesystem;

namespace {

constexpr char16_t kSection[] = u"Settings";
constexpr char16_t kKey[] = u"PictureEditor";
// Where the dialog starts when no program was chosen yet.
constexpr char kProgramFolder[] = "/usr/bin/";

constexpr UiText kTitle = {u"ペイントツールを選択してください", u"Choose the picture editor"};
constexpr UiText kFilter = {u"アプリケーションプログラム (*)|*|", u"Programs (*)|*|"};

bool IsRegularFile(const std::string& path) {
  std::error_code error;
  return !path.empty() && fs::is_regular_file(fs::path(path), error);
}

}  // namespace

std::string PaintToolPath() {
  return text::Utf16ToUtf8(FrameUi().profile.GetProfileString(kSection, kKey, u""));
}

bool HasPaintTool() { return IsRegularFile(PaintToolPath()); }

void ClearPaintTool() { FrameUi().profile.WriteProfileString(kSection, kKey, u""); }

std::optional<std::string> ChoosePaintToolFile(HWND owner, const std::string& initialPath) {
  const bool japanese = IsJapaneseThreadLocale();
  ui::OpenFileRequest request;
  request.owner = owner;
  request.title = std::u16string(kTitle.In(japanese));
  request.filter = std::u16string(kFilter.In(japanese));
  request.fileName = text::Utf8ToUtf16(initialPath.empty() ? std::string(kProgramFolder) : initialPath);
  request.flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST;
  request.japanese = japanese;
  const ui::OpenFileAnswer answer = ui::ShowOpenFileDialog(request);
  if (!answer.ok || answer.paths.size() != 1) return std::nullopt;
  return answer.paths.front();
}

extern "C" {

int Qlt_GetPaintToolPath(char* buffer, int length) {
  const std::string path = PaintToolPath();
  if (buffer == nullptr || length < 1) return 0;
  // At most length - 1 bytes, cut on a character boundary.
  std::size_t count = std::min(path.size(), static_cast<std::size_t>(length - 1));
  while (count > 0 && count < path.size() && (static_cast<unsigned char>(path[count]) & 0xC0) == 0x80) --count;
  std::memcpy(buffer, path.data(), count);
  buffer[count] = '\0';
  return static_cast<int>(count);
}

bool Qlt_SetPaintToolPath(const char* path) {
  if (path == nullptr || !IsRegularFile(path)) return false;
  const std::string absolute = fs::absolute(fs::path(path)).lexically_normal().string();
  return FrameUi().profile.WriteProfileString(kSection, kKey, text::Utf8ToUtf16(absolute).c_str()) != FALSE;
}

int Qlt_SelectPaintTool(HWND owner, const char* initialPath) {
  const std::optional<std::string> chosen =
      ChoosePaintToolFile(owner, initialPath != nullptr ? std::string(initialPath) : PaintToolPath());
  return chosen && Qlt_SetPaintToolPath(chosen->c_str()) ? 1 : 0;
}

}  // extern "C"
