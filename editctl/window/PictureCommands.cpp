// The picture commands of the control: the resize handles around a selected picture, the
// resize drag with its undo step, the undo step of a picture changed in place, and the
// insert-picture command.
//
// What must stay true:
//  - a picture is selected when the caret stands on it and the anchor on the node right
//    after it; only then, and only in an editable control, are the handles shown;
//  - every change of a picture records one undo step holding the picture as it was;
//  - a picture enters the document only as markup through the insertion core, so its
//    reading, sizes, undo and layout are those of every other insertion;
//  - an inserted file's picture is its own: its bytes go into the markup, so the reader
//    decodes it and sizes it from its pixels and resolution when no size is given.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "editctl/base/Base64.h"
#include "editctl/base/UiLanguage.h"
#include "editctl/model/CharNode.h"
#include "editctl/model/LineBlock.h"
#include "editctl/model/LineBlocks.h"
#include "editctl/window/EchoTexts.h"
#include "editctl/window/EditCtrl.h"
#include "platform/imagekit/ImageKit.h"
#include "platform/text/Encoding.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/win/Caret.h"
#include "platform/win/Cursor.h"
#include "platform/win/Focus.h"
#include "platform/win/Messages.h"
#include "platform/win/Rect.h"
#include "platform/win/UiText.h"
#include "platform/xml/Document.h"

namespace {

// The picture commands' messages, and the alternative text given to each frame of an
// animation ("%s" a file's name, "%d" the frame's number).
enum class Text { CannotInsertHere, BadPictureFormat, FrameAlt };
constexpr UiTextA kTexts[] = {
    {"ここに画像を挿入することは出来ません。", "A picture cannot be inserted here."},
    {"%sは画像のフォーマットが不正です。", "%s is not a picture of a format that can be read."},
    {"フレーム %d,", "frame %d,"},
};

std::string Words(Text which) { return std::string(UiTextOf(kTexts, which).In(IsJapaneseThreadLocale())); }
constexpr char kMillimetres[] = "mm";
constexpr char kFileTypeError[] = "File Type Error\n";
constexpr std::size_t kBase64LineLength = 80;

// The boxes of the command: error icon, OK and Cancel, no caption.
int AskPictureError(HWND owner, const std::u16string& text) {
  return MessageBoxW(owner, text.c_str(), nullptr, MB_ICONERROR | MB_OKCANCEL);
}

// Byte-wise, ASCII letters compared without case: the order of the chosen files.
bool LessIgnoringCase(const std::string& a, const std::string& b) {
  const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; };
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [&](char x, char y) {
    return lower(static_cast<unsigned char>(x)) < lower(static_cast<unsigned char>(y));
  });
}

std::string FrameAlt(int number) {
  char text[64];
  std::snprintf(text, sizeof text, Words(Text::FrameAlt).c_str(), number);
  return text;
}

CLineBlock* LineOfNode(const CCharNode& node) { return static_cast<CLineBlock*>(node.GetLineBlock()); }

// Puts the picture file the user chose into img: its name as `filename`, its bytes as
// the Base64 text, as a saved document holds an embedded picture. A `src` naming the
// file would not be read: the reader takes a `src` only from inside the folder of the
// document that holds the element, and this fragment belongs to no file; the user's
// own choice is what makes this file fit to read. False when it cannot be read.
bool EmbedPictureFile(const xml::Document& doc, xml::Node& img, const std::string& path) {
  std::optional<std::string> data = Base64EncodeFile(path, kBase64LineLength);
  if (!data || data->empty()) return false;
  std::erase(*data, '\r');  // line ends as a parsed document holds them
  img.setAttribute(std::string_view("filename"), std::filesystem::path(path).filename().string());
  img.appendChild(doc.createTextNode(std::string_view(*data)));
  return true;
}

}  // namespace

// --- selection and handles ---

CCharNode* CEditCtrl::SelectedPictureNode() const {
  if ((styleFlags & QLS_READONLY) != 0 || caretNode == nullptr || anchorNode == nullptr) return nullptr;
  // The picture alone in the selection, whichever end moved: a click puts the caret on
  // it, Shift+Right from before it the anchor after it, Shift+Left from after it the
  // anchor on it.
  for (CCharNode* picture : {caretNode, anchorNode}) {
    CCharNode* other = picture == caretNode ? anchorNode : caretNode;
    if (picture->IsPicture() && picture->Picture() != nullptr && other == picture->GetNext(false, false)) {
      return picture;
    }
  }
  return nullptr;
}

void CEditCtrl::UpdatePictureHandles() {
  CCharNode* node = SelectedPictureNode();
  if (node == nullptr || hwnd == nullptr) {
    resizeHandles.Hide(hwnd);
    return;
  }
  RECT frame = node->rect;
  const POINT origin = ViewOrigin();
  OffsetRect(&frame, -origin.x, -origin.y);
  if (resizeHandles.IsVisible() && resizeHandles.GetFrame() == frame) return;
  const bool wasShown = resizeHandles.IsVisible();
  resizeHandles.Hide(hwnd);
  resizeHandles.SetFrame(frame, false);
  if (!resizeHandles.IsVisible()) return;  // not laid out yet
  InvalidateRect(&resizeHandles.GetFrame(), false);
  // The frame stands where the caret would: the caret goes while the picture is selected.
  if (!wasShown && win::GetCaretState().owner == hwnd) HideCaret(hwnd);
}

bool CEditCtrl::SetPictureCursor(int x, int y) {
  HCURSOR cursor = resizeHandles.HitTest(x, y);
  if (cursor == nullptr) return false;
  SetCursor(cursor);
  return true;
}

CCharNode* CEditCtrl::PictureNodeAt(int x, int y) {
  const POINT origin = ViewOrigin();
  const int px = x + origin.x;
  const int py = y + origin.y;
  for (int i = 0; i < lines.GetCount(); ++i) {
    CLineBlock* line = lines.GetItem(i);
    if (line == nullptr || py < line->rect.top || py >= line->rect.bottom) continue;
    for (int f = 0; f < line->GetFlatCount(); ++f) {
      CCharNode* node = line->GetFlatNode(f);
      if (node == nullptr || !node->IsPicture()) continue;
      const RECT& r = node->rect;
      if (px >= r.left && px < r.right && py >= r.top && py < r.bottom) return node;
    }
  }
  return nullptr;
}

// --- mouse ---

bool CEditCtrl::PictureButtonDown(int x, int y) {
  if (resizeHandles.IsVisible()) {
    HCURSOR cursor = resizeHandles.HitTest(x, y);
    if (cursor != nullptr && cursor != LoadCursorW(nullptr, IDC_ARROW)) {
      CCharNode* node = SelectedPictureNode();
      const POINT start{x, y};
      if (node != nullptr && resizeHandles.TrackDrag(hwnd, &start)) ResizePictureToFrame(*node);
      return true;
    }
    if (cursor != nullptr) return true;  // inside the frame: the picture stays selected
  }
  CCharNode* picture = PictureNodeAt(x, y);
  if (picture == nullptr) return false;
  SetSelection(picture, picture->GetNext(false, false), 1, 0);
  return true;
}

bool CEditCtrl::ResizePictureToFrame(CCharNode& node) {
  auto* picture = dynamic_cast<CPictureData*>(node.Picture());
  const RECT frame = resizeHandles.GetFrame();
  // A frame dragged flat would give the picture no size at all: it keeps its size.
  if (picture == nullptr || IsRectEmpty(&frame)) {
    UpdatePictureHandles();
    return false;
  }
  auto previous = std::make_unique<CPictureData>(*picture);
  picture->SetDisplaySize(frame.right - frame.left, frame.bottom - frame.top, true);
  if (picture->Equals(*previous)) {
    // Back to where it was: the handles go back around the picture.
    resizeHandles.SetFrame(RECT{}, false);
    UpdatePictureHandles();
    InvalidateRect(nullptr, true);
    return false;
  }
  node.rect.right = node.rect.left + picture->m_nWidth;
  node.rect.bottom = node.rect.top + picture->m_nHeight;
  undoManager.RecordPicture(&node, std::move(previous));
  if (CLineBlock* line = LineOfNode(node)) line->MarkChanged();
  Reformat(1, 1);
  resizeHandles.SetFrame(RECT{}, false);  // placed anew from the laid-out node
  UpdatePictureHandles();
  InvalidateRect(nullptr, true);
  NotifyParent(EN_UPDATE);
  return true;
}

void CEditCtrl::PictureChanged(CPictureData& picture, std::unique_ptr<CPictureData> previous) {
  // The node that owns the picture: usually the selected one.
  CCharNode* owner = nullptr;
  if (caretNode != nullptr && caretNode->Picture() == &picture) owner = caretNode;
  for (int i = 0; owner == nullptr && i < lines.GetCount(); ++i) {
    CLineBlock* line = lines.GetItem(i);
    for (int f = 0; line != nullptr && owner == nullptr && f < line->GetFlatCount(); ++f) {
      CCharNode* node = line->GetFlatNode(f);
      if (node != nullptr && node->Picture() == &picture) owner = node;
    }
  }
  if (owner == nullptr) return;
  undoManager.RecordPicture(owner, std::move(previous));
  if (CLineBlock* line = LineOfNode(*owner)) line->MarkChanged();
  Reformat(1, 1);
  resizeHandles.SetFrame(RECT{}, false);
  UpdatePictureHandles();
  InvalidateRect(nullptr, true);
  NotifyParent(EN_UPDATE);
}

// --- insert picture ---

bool CEditCtrl::ChoosePictureFiles(std::vector<std::string>* paths) {
  ui::OpenFileRequest request;
  request.owner = hwnd;
  request.filter = PictureFileFilter() + u"|";
  request.flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_ALLOWMULTISELECT;
  const ui::OpenFileAnswer answer = ui::ShowOpenFileDialog(request);
  if (!answer.ok) return false;
  for (const std::string& path : answer.paths) {
    IKFileInfo info;
    if (IKFileType(path, &info)) {
      paths->push_back(path);
      continue;
    }
    char text[1024];
    std::snprintf(text, sizeof text, Words(Text::BadPictureFormat).c_str(),
                  std::filesystem::path(path).filename().string().c_str());
    if (AskPictureError(hwnd, text::Utf8ToUtf16(text)) == IDCANCEL) return false;
  }
  return true;
}

int CEditCtrl::InsertPicture(const char* path, double widthMm, double heightMm) {
  if ((styleFlags & QLS_READONLY) != 0) return 0;
  if (caretNode == nullptr || caretNode->GetDisplayLevel() != 0) {
    AskPictureError(hwnd, text::Utf8ToUtf16(Words(Text::CannotInsertHere)));
    return 0;
  }
  xml::Document doc;
  xml::Node paragraph = doc.createElement(std::string_view("p"));
  xml::Node img = doc.createElement(std::string_view("img"));
  if (path != nullptr) {
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::path(path), error)) return 0;
    IKFileInfo info;
    if (!IKFileType(path, &info)) {
      MessageBoxA(hwnd, (kFileTypeError + std::string(path)).c_str(), nullptr, MB_OK);
      return 0;
    }
    if (!EmbedPictureFile(doc, img, path)) return 0;
    if (widthMm > 0 && heightMm > 0) {
      img.setAttribute(std::string_view("width"), FormatNumberWithUnit(widthMm, kMillimetres));
      img.setAttribute(std::string_view("height"), FormatNumberWithUnit(heightMm, kMillimetres));
    }
  } else {
    std::vector<std::string> files;
    if (!ChoosePictureFiles(&files) || files.empty()) return 0;
    // Several files: an animation whose picture is the first file and whose frames are
    // the further ones.
    if (files.size() > 1) std::sort(files.begin(), files.end(), LessIgnoringCase);
    if (!EmbedPictureFile(doc, img, files.front())) return 0;
    if (files.size() > 1) img.setAttribute(std::string_view("alt"), FrameAlt(1));
    for (std::size_t i = 1; i < files.size(); ++i) {
      xml::Node frame = doc.createElement(std::string_view("img"));
      if (!EmbedPictureFile(doc, frame, files[i])) continue;
      frame.setAttribute(std::string_view("alt"), FrameAlt(static_cast<int>(i) + 1));
      img.appendChild(frame);
    }
  }
  paragraph.appendChild(img);
  {
    // The picture is named below, not the character after it that the caret reaches.
    const EchoSilence silence(*this);
    InsertFragment(kInsertAtCaret, paragraph, true, nullptr, true);
  }
  const CCharNode* picture = caretNode != nullptr ? caretNode->GetPrev(false, false) : nullptr;
  SayEcho(*this, EchoWithReading(EchoText::Inserted, picture != nullptr ? ReadingOfNode(*picture) : u""));
  return 1;
}
