// Editing a selected picture in the user's own picture editor.
//
// The program that runs is the one the user named in the library's settings
// ([Settings] PictureEditor, PaintTool.h); nothing in a document (a picture's description or
// metadata) ever chooses it. The picture's bytes are written to a file in a private
// folder made for this one edit (mode 0700, removed afterwards whatever happens), the
// editor gets that file's path as its only argument (no shell sees it), and the control
// waits for it up to [Settings] PictureEditorTimeLimit seconds (default 600). When the
// editor ends successfully and the file changed, the file becomes the picture's image,
// with the picture's place, display size and texts kept, as one undo step. An editor that
// cannot start, fails, runs too long or leaves a file that is no picture is told, and the
// picture stays as it was.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "editctl/base/FrameUi.h"
#include "editctl/base/PaintTool.h"
#include "editctl/base/UiLanguage.h"
#include "editctl/model/CharNode.h"
#include "editctl/render/PictureData.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/PrivateFolder.h"
#include "platform/imagekit/ImageKit.h"
#include "platform/shell/Process.h"
#include "platform/text/Encoding.h"
#include "platform/ui/MessageBox.h"
#include "platform/win/Cursor.h"
#include "platform/win/UiText.h"

namespace fs = std::filesystem;

namespace {

constexpr char16_t kEditorSection[] = u"Settings";
constexpr char16_t kTimeLimitKey[] = u"PictureEditorTimeLimit";
constexpr int kDefaultTimeLimitSeconds = 600;

enum class Text { NotStarted, Failed, TimedOut, NotAPicture, NoBytes, Caption };
constexpr UiTextA kTexts[] = {
    {"画像エディタ %s を起動できませんでした。画像は変更していません。",
     "The picture editor %s could not be started. The picture was not changed."},
    {"画像エディタ %s がエラーで終了しました。画像は変更していません。",
     "The picture editor %s ended with an error. The picture was not changed."},
    {"画像エディタ %s が %d 秒以内に終了しなかったため、停止しました。画像は変更していません。",
     "The picture editor %s did not finish within %d seconds and was stopped. The picture was not changed."},
    {"画像エディタが残したファイルは読み込める画像ではありません。画像は変更していません。",
     "The file the picture editor left is not a picture that can be read. The picture was not changed."},
    {"この画像は画像エディタで編集できません。", "This picture cannot be edited in the picture editor."},
    {"画像の編集", "Edit Picture"},
};

std::string Words(Text which) { return std::string(UiTextOf(kTexts, which).In(IsJapaneseThreadLocale())); }

std::string Filled(std::string pattern, const std::string& name, int number = 0) {
  if (const auto at = pattern.find("%s"); at != std::string::npos) pattern.replace(at, 2, name);
  if (const auto at = pattern.find("%d"); at != std::string::npos) pattern.replace(at, 2, std::to_string(number));
  return pattern;
}

void Tell(HWND owner, const std::string& text) {
  const std::u16string wide = text::Utf8ToUtf16(text);
  const std::u16string caption = text::Utf8ToUtf16(Words(Text::Caption));
  MessageBoxW(owner, wide.c_str(), caption.c_str(), MB_OK | MB_ICONERROR);
}

const char* ExtensionOf(int kind) {
  switch (kind) {
    case kPictureKindBmp:
      return ".bmp";
    case kPictureKindJpeg:
    case kPictureKindJpegExif:
      return ".jpg";
    case kPictureKindGif:
      return ".gif";
    case kPictureKindEmf:
      return ".emf";
    case kPictureKindWmf:
      return ".wmf";
    default:
      return ".png";
  }
}

// The picture as file bytes: its own bytes, else its image encoded as PNG.
bool PictureBytes(const CPictureData& picture, std::vector<std::uint8_t>& bytes, const char*& extension) {
  if (picture.HasData()) {
    bytes = picture.m_data;
    extension = ExtensionOf(picture.m_nKind);
    return true;
  }
  extension = ".png";
  return picture.m_image != nullptr && IKPngFileSaveMem(picture.m_image.get(), &bytes);
}

bool WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

bool CEditCtrl::EditPictureWithApplication() {
  const std::string editor = PaintToolPath();
  if (editor.empty() || (styleFlags & QLS_READONLY) != 0) return false;
  CCharNode* node = SelectedPictureNode();
  if (node == nullptr || !resizeHandles.IsVisible() || node->HasTable()) return false;
  auto* picture = dynamic_cast<CPictureData*>(node->Picture());
  if (picture == nullptr) return false;
  const std::string editorName = fs::path(editor).filename().string();

  std::vector<std::uint8_t> before;
  const char* extension = ".png";
  if (!PictureBytes(*picture, before, extension)) {
    Tell(hwnd, Words(Text::NoBytes));
    return true;
  }
  PrivateFolder folder("sayvane-picture");
  const fs::path file = folder.Path() / (std::string("picture") + extension);
  if (folder.Path().empty() || !WriteBytes(file, before)) {
    Tell(hwnd, Filled(Words(Text::NotStarted), editorName));
    return true;
  }

  int seconds =
      static_cast<int>(FrameUi().profile.GetProfileInt(kEditorSection, kTimeLimitKey, kDefaultTimeLimitSeconds));
  if (seconds <= 0) seconds = kDefaultTimeLimitSeconds;
  shell::ProcessRequest request;
  request.program = editor;
  request.arguments = {file.string()};
  request.workingFolder = folder.Path();
  request.timeLimit = std::chrono::seconds(seconds);
  shell::ProcessOutcome outcome;
  {
    const HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    outcome = shell::RunProcess(request, {});
    SetCursor(previous);
  }
  if (!outcome.started) {
    Tell(hwnd, Filled(Words(Text::NotStarted), editorName));
    return true;
  }
  if (outcome.timedOut) {
    Tell(hwnd, Filled(Words(Text::TimedOut), editorName, seconds));
    return true;
  }
  if (!outcome.Succeeded()) {
    Tell(hwnd, Filled(Words(Text::Failed), editorName));
    return true;
  }
  if (ReadBytes(file) == before) return true;  // saved unchanged, or not saved

  auto edited = std::make_unique<CPictureData>(*picture);
  if (!edited->LoadFromFile(file.string())) {
    Tell(hwnd, Words(Text::NotAPicture));
    return true;
  }
  // The edited image takes the old one's place: where it stands, how large it shows and
  // what it says to the reader stay; its name keeps the old stem. The element as it was
  // read stays too, so the size goes back in the document's own words (20mm, not the
  // pixel count turned back into millimetres) and nothing is written that was not there.
  edited->m_asRead = picture->m_asRead;
  edited->m_nWidth = picture->m_nWidth;
  edited->m_nHeight = picture->m_nHeight;
  edited->m_nAlign = picture->m_nAlign;
  edited->m_bstrAlt = picture->m_bstrAlt;
  edited->m_bstrTitle = picture->m_bstrTitle;
  edited->m_bstrReadText = picture->m_bstrReadText;
  edited->m_bstrReadOml = picture->m_bstrReadOml;
  if (!picture->m_pszFileName.empty())
    edited->m_pszFileName = fs::path(picture->m_pszFileName).replace_extension(fs::path(file).extension()).string();
  auto previous = std::make_unique<CPictureData>(*picture);
  picture->Assign(*edited);
  PictureChanged(*picture, std::move(previous));
  return true;
}
