// QLM_COPYASPICTURE: the selection on the clipboard as one picture, black on white at twice
// the screen size, cropped to its ink.
//
// What must stay true:
//  - the document and the selection stay as they were; only the clipboard changes;
//  - the bitmap drawn is capped: a selection that would need more than kMaxPicturePixels
//    is refused with a message, before anything is allocated for it.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "editctl/base/UiLanguage.h"
#include "editctl/window/ColorInfo.h"
#include "editctl/window/DrawingExports.h"
#include "editctl/window/EchoTexts.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/MathBlockImages.h"
#include "platform/clipboard/Clipboard.h"
#include "platform/clipboard/ClipboardFormats.h"
#include "platform/gdi/Gdi.h"
#include "platform/imagekit/ImageKit.h"
#include "platform/ui/MessageBox.h"
#include "platform/win/Messages.h"
#include "platform/win/UiText.h"
#include "platform/win/Window.h"
#include "platform/xml/Document.h"

namespace {

// The largest bitmap drawn, in pixels before the crop and the halving: 64 MB at 32 bits.
constexpr long long kMaxPicturePixels = 16LL * 1024 * 1024;
constexpr int kMinimumLayoutWidth = 100;
constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kWhite = 0xFFFFFF;

enum class Text { TooLarge };
constexpr UiText kTexts[] = {
    {u"選択範囲が大きすぎるため、画像としてコピー出来ません。\n範囲を小さくして下さい。",
     u"The selection is too large to be copied as a picture.\nPlease select less."},
};

// Black on white; control characters vanish into the page.
tagQLCOLORINFO PictureColors() {
  tagQLCOLORINFO colors = DefaultColorInfo();
  colors.background = kWhite;
  colors.text = colors.texInText = colors.math = colors.texInMath = kBlack;
  colors.ruby = colors.reading = kBlack;
  colors.controlChars = kWhite;
  return colors;
}

bool IsEmptyParagraph(const xml::Node& n) {
  return n.nodeType() == xml::NodeType::Element && !n.hasChildNodes();
}

// Empty paragraphs at either end draw nothing: they go. False when nothing is left.
bool TrimEmptyParagraphs(xml::Node& body) {
  while (!body.firstChild().isNull() && IsEmptyParagraph(body.firstChild())) body.removeChild(body.firstChild());
  while (!body.lastChild().isNull() && IsEmptyParagraph(body.lastChild())) body.removeChild(body.lastChild());
  return !body.firstChild().isNull();
}

}  // namespace

bool CEditCtrl::CopyAsPicture(bool fine, int width) {
  xml::Node body;
  if (!GetSelectionXml(&body) || !TrimEmptyParagraphs(body)) {
    SayEcho(*this, EchoWord(EchoText::NothingToCopy));
    return false;
  }
  const bool plain = (styleFlags & QLS_NOPAGEFRAME) != 0;
  if (plain) {
    // The plain display's lines are as wide as its horizontal scroll range.
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    width = hwnd != nullptr && GetScrollInfo(hwnd, SB_HORZ, &info) ? info.nMax : clientRect.right - clientRect.left;
  } else if (width == 0) {
    const RECT& text = pageSettings.printableRect;
    width = text.right - text.left;
  }
  const int scale = fine ? 4 : 2;
  xml::Document doc;
  doc.setPreserveWhiteSpace(true);
  if (!doc.loadXML("<OrvaneDocument><head/></OrvaneDocument>")) return false;
  body.setAttribute("fontface", FaceName());
  doc.documentElement().appendChild(body);
  const MarkupPicture picture = DrawMarkupPicture(doc.asNode(), PictureColors(),
                                                  std::max(width, kMinimumLayoutWidth) * scale, PointSize() * scale,
                                                  kMaxPicturePixels);
  if (picture.tooLarge) {
    ui::MessageBoxRequest box;
    box.owner = hwnd;
    box.text = std::u16string(UiTextOf(kTexts, Text::TooLarge).In(IsJapaneseThreadLocale()));
    box.type = MB_OK | MB_ICONWARNING;
    ui::ShowMessageBox(std::move(box));
    return false;
  }
  if (picture.bitmap == nullptr) return true;  // nothing could be drawn: the clipboard stays
  IKImagePtr image(IKDibFromBitmap(picture.bitmap));
  DeleteObject(picture.bitmap);
  if (image == nullptr) return true;
  if (IKImagePtr cut(IKSelectImageEx(image.get(), picture.ink)); cut != nullptr) image = std::move(cut);
  if (fine) {
    // Drawn at four times the size and halved: twice the screen size, edges smoothed.
    IKImage half = ScaleImage(image.get(), 0.5, false);
    if (half != image.get()) image.reset(half);
  }
  std::vector<std::uint8_t> png;
  if (!IKPngFileSaveMem(image.get(), &png)) return true;
  if (OpenClipboard(hwnd) == FALSE) return true;
  EmptyClipboard();
  SetClipboardBytes(CF_DIB, std::string(png.begin(), png.end()));
  CloseClipboard();
  return true;
}
