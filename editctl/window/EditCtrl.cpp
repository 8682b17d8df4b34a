/*
 * Creates and tears down the control's state and carries the parts that reach outside it: parent
 * notifications, text output and the thin window wrappers. The constructor reads the window style
 * once, prepares fonts and brush, then leaves one empty line with the caret on it. Selection
 * queries order the caret and anchor by document position, since either may come first. A content
 * change reaches NotifyParent, which settles the repaint, the modified bit and the message to the
 * parent, in that order. The wrappers do nothing while hwnd is null, so the same code runs without
 * a window.
 */
#include "editctl/window/EditCtrl.h"

#include <string>
#include <utility>

#include "editctl/contextmenu/ContextMenu.h"
#include "editctl/markup/TableReading.h"
#include "editctl/model/ModelServices.h"
#include "editctl/render/FontFaces.h"
#include "editctl/window/AccessibleText.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/gdi/Gdi.h"
#include "platform/text/CharClass.h"
#include "platform/text/Encoding.h"
#include "platform/win/Ime.h"
#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/win/Paint.h"

namespace {

SCROLLINFO FreshScrollInfo() {
  SCROLLINFO info;
  info.fMask = SIF_ALL;
  return info;
}

// Document order of a node: its line's index, then its flat position there.
std::pair<int, int> DocumentPosition(CCharNode* node) {
  auto* line = static_cast<CLineBlock*>(node->parent != nullptr ? node->parent->GetLineBlock() : nullptr);
  // A node in no line gets {-1, -1} and so sorts before every placed node. Pairs compare by line
  // first: {2, 7} comes before {3, 0}.
  if (line == nullptr) return {-1, -1};
  line->GetFlatCount();  // collects the flat list when an edit emptied it
  return {line->index, node->flatIndex};
}

bool IsBefore(CCharNode* a, CCharNode* b) { return DocumentPosition(a) < DocumentPosition(b); }

// What the node model asks of the window: the Shift key as the input being handled
// has it (the kind switch turns a few typed signs into codes while it is held); the
// rest as the library answers by default.
class WindowModelServices final : public DefaultModelServices {
 public:
  // GetKeyState sets the high bit while the key is down, which makes its SHORT result negative.
  bool IsShiftKeyDown() const override { return GetKeyState(VK_SHIFT) < 0; }
};

// The first control installs the window's services for the library's life. Services
// someone else installed (a test's own) stay in place.
void InstallWindowModelServices() {
  static WindowModelServices services;
  // Installing returns the services that were there, and a non-null result is put straight back.
  // For a second control that result is this same static object, so nothing changes.
  if (IModelServices* previous = SetModelServices(&services); previous != nullptr) SetModelServices(previous);
}

}  // namespace

CEditCtrl::CEditCtrl(HWND window, const CREATESTRUCTW* create)
    : CEditBase(0, 0), verticalScroll(FreshScrollInfo()), horizontalScroll(FreshScrollInfo()) {
  InstallWindowModelServices();
  const std::uint32_t style = create != nullptr ? static_cast<std::uint32_t>(create->style) : 0;
  speechEcho = (style & QLS_NOSPEECHECHO) == 0;
  // The base was constructed with style 0, so the real flags must be stored here before anything
  // below reads them.
  styleFlags = style;
  UpdateMargins();
  SetFaceName(kDefaultFaceName);

  hwnd = window;
  if (hwnd != nullptr) {
    imeContext = ImmGetContext(hwnd);
    controlId = GetDlgCtrlID(hwnd);
    notifyWindow = dialogOwner = GetParent(hwnd);
  }
  inputMode = previousInputMode = (style & QLS_MATHINPUT) != 0 ? IM_MATH : IM_TEXT;

  backgroundBrush = CreateSolidBrush(background);
  for (MarkedRange& range : markedRanges) {
    range.startLine = range.startIndex = range.endLine = range.endIndex = -1;
  }

  HDC screen = CreateCompatibleDC(nullptr);
  CreateFonts(screen, kControlPointSize);
  DeleteDC(screen);
  NewDocument();
  pageSettings.SetOwner(this);
  ResetPageSetup(true, true);

  // The label switch is shared by the whole library. A dialog field leaves it alone, or opening
  // one would turn off the labels of the document behind it.
  if ((style & QLS_DIALOG) == 0) UpdateLineStyleLabels();
}

CEditCtrl::~CEditCtrl() {
  // Both ends point into the lines, so they are cleared before the nodes are destroyed.
  caretNode = anchorNode = nullptr;
  lines.RemoveAll();
  if (hwnd != nullptr && imeContext != nullptr) ImmReleaseContext(hwnd, imeContext);
  imeContext = nullptr;
  for (HGDIOBJ object : {static_cast<HGDIOBJ>(backgroundBrush), selectionObjects[0], selectionObjects[1], pageObject,
                         selectionPartObject}) {
    if (object != nullptr) DeleteObject(object);
  }
  backgroundBrush = nullptr;
}

void CEditCtrl::NewDocument() {
  undoManager.ClearAll();  // the history names places of the document it replaces
  caretNode = anchorNode = nullptr;
  lines.RemoveAll();
  CLineBlock* line = lines.AddLine(std::make_unique<CLineBlock>(&lines));
  // Without a line the caret stays null, a state the selection queries accept.
  if (line == nullptr) return;
  CCharNode* lineEnd = line->AppendNewNode(NK_TEXT, u'\r');
  // Gives the new node its flat position, by which the selection ends are compared.
  line->RebuildFlatNodes();
  caretNode = anchorNode = lineEnd;
}

void CEditCtrl::RecordLineChange(CCharNodes& line) {
  CLineBlock* block = lines.GetItem(line.index);
  // The line found by number must be the very object passed in. A sequence that merely carries the
  // number of some line is not recorded.
  if (block == nullptr || block != &line) return;
  undoManager.RecordLineContents(*block, caretNode);
}

bool CEditCtrl::UpdateLineStyleLabels() {
  const bool show = (styleFlags & QLS_NOPAGEFRAME) != 0 && (styleFlags & QLS_LINESTYLELABELS) != 0;
  if (show == bShowLineStyleLabels) return false;
  // Set before the steps below, because table pictures and the context menu are built from the new
  // value.
  bShowLineStyleLabels = show;
  // A table draws its cells' line styles by the switch: its picture is drawn again.
  RebuildTablePictures();
  // The context menu offers the line styles only while their labels are shown.
  ReloadContextMenu(nullptr);
  // Must precede Reformat, so that the labels are laid out with their new numbers.
  if (show) lines.RenumberStyles();
  Reformat(0, 1);
  InvalidateRect(nullptr, true);
  return true;
}

namespace {

void RebuildTablePicturesIn(CCharNodes& sequence, const TableReadingHooks& hooks) {
  for (int i = 0; i < sequence.GetCount(); ++i) {
    CCharNode* node = sequence.GetItem(i);
    if (node->HasTable()) {
      // When drawing gives no picture, the node keeps the one it has.
      if (std::unique_ptr<IPictureData> picture = hooks.drawTable(node->TableData()->element)) {
        node->SetPicture(std::move(picture));
      }
    }
    // Child sequences are walked too, so tables nested inside other structures are also redrawn.
    for (int k = 0; k < node->links.GetCount(); ++k) RebuildTablePicturesIn(*node->links.GetItem(k), hooks);
  }
}

}  // namespace

void CEditCtrl::RebuildTablePictures() {
  const TableReadingHooks& hooks = GetTableReadingHooks();
  if (!hooks.drawTable) return;
  for (int l = 0; l < lines.GetCount(); ++l) {
    CLineBlock* line = lines.GetItem(l);
    RebuildTablePicturesIn(*line, hooks);
    line->MarkChanged();
  }
}

bool CEditCtrl::IsItalicInput() const {
  // Only IM_MATH reads the math bit; the script modes use the text one. The initial style word
  // 0x40 therefore gives italic in math mode and upright text elsewhere.
  return (styleWord & (inputMode == IM_MATH ? SW_MATH_ITALIC : SW_TEXT_ITALIC)) != 0;
}

bool CEditCtrl::IsBoldInput() const { return (styleWord & (inputMode == IM_MATH ? SW_MATH_BOLD : SW_TEXT_BOLD)) != 0; }

// --- slots ---

void CEditCtrl::NotifyParent(int code) {
  // The flag serves one notification: the exchange clears it, so the next one repaints again.
  if (std::exchange(pictureCurrent, false)) {
    // (The caller repainted what changed.)
  } else if (code == QLN_KEYDOWN) {
    keyRepaintOwed = true;
  } else {
    InvalidateRect(nullptr, true);
  }
  // Suppression comes after the repaint but before the rest: a suppressed change neither marks the
  // document modified nor reaches accessibility or the parent.
  if (notificationsSuppressed) return;
  if (code == EN_UPDATE) NotifyAccessibility(true);
  // Changes of the content or of a line's format mark the document modified; focus,
  // scrolling and selection codes do not.
  if (code == EN_UPDATE || code == QLN_ALIGNCHANGE || code == QLN_FONTSIZECHANGE) styleWord |= SW_MODIFIED;
  if (notifyWindow != nullptr) {
    SendMessageW(notifyWindow, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(controlId), static_cast<WORD>(code)),
                 reinterpret_cast<LPARAM>(hwnd));
  }
}

void CEditCtrl::PayKeyRepaint() {
  if (std::exchange(keyRepaintOwed, false)) InvalidateRect(nullptr, true);
}

CCharNode* CEditCtrl::GetSelectionStart() const {
  if (caretNode == nullptr) return nullptr;
  if (anchorNode == nullptr) return caretNode;
  return IsBefore(caretNode, anchorNode) ? caretNode : anchorNode;
}

CCharNode* CEditCtrl::GetSelectionEnd() const {
  if (caretNode == nullptr) return nullptr;
  if (anchorNode == nullptr) return caretNode;
  return IsBefore(caretNode, anchorNode) ? anchorNode : caretNode;
}

int CEditCtrl::TextOutEx(HDC dc, int x, int y, UINT options, const RECT* rect, const char16_t* text, int count,
                         bool skip) {
  const bool topAligned = (options & kTextOutTopAligned) != 0;
  // Every other option is dropped here, ETO_CLIPPED included, so top-aligned text is never clipped
  // below.
  if (topAligned) options = kTextOutTopAligned;
  // With skip set, a single U+03B1 takes this path, while U+0061 and U+3042 fall outside the range
  // and go to DrawTextExW.
  if (skip && text != nullptr && count == 1 && text[0] >= 0x0100 && text[0] <= 0x2FFF) {
    // Drawn off-screen and copied, so that the character's cell is painted exactly.
    std::u16string drawn(1, text[0]);
    HGDIOBJ font = GetCurrentObject(dc, OBJ_FONT);
    HFONT narrow = nullptr;
    if (narrowFont && text[0] <= 0x1000 && font != nullptr) {
      LOGFONTW lf{};
      GetObjectW(font, sizeof(lf), &lf);
      if (text::EqualsIgnoreCase(gdi::FaceName(lf), kSerifFace)) {
        gdi::SetFaceName(lf, kNarrowFace);
        lf.lfCharSet = DEFAULT_CHARSET;
        narrow = CreateFontIndirectW(&lf);
        // The round trip through CP932 may change the string, so measuring and drawing below use
        // drawn.size() rather than count.
        drawn = text::Cp932ToUtf16(text::Utf16ToCp932(drawn));
      }
    }
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ previousFont = SelectObject(memory, narrow != nullptr ? narrow : font);
    SIZE size{};
    GetTextExtentPoint32W(memory, drawn.data(), static_cast<int>(drawn.size()), &size);
    // Made compatible with dc, not memory: a new memory DC holds a monochrome bitmap, and the
    // colours would be lost. An empty extent still gets one pixel.
    HBITMAP bitmap = CreateCompatibleBitmap(dc, size.cx > 0 ? size.cx : 1, size.cy > 0 ? size.cy : 1);
    HGDIOBJ previousBitmap = SelectObject(memory, bitmap);
    SetTextColor(memory, GetTextColor(dc));
    SetBkColor(memory, GetBkColor(dc));
    ExtTextOutW(memory, 0, 0, ETO_OPAQUE, nullptr, drawn.data(), static_cast<UINT>(drawn.size()), nullptr);
    StretchBlt(dc, x, y, size.cx, size.cy, memory, 0, 0, size.cx, size.cy, SRCCOPY);
    // The old objects go back first, because a bitmap or font must not be deleted while selected
    // into a DC.
    SelectObject(memory, previousBitmap);
    SelectObject(memory, previousFont);
    DeleteObject(bitmap);
    if (narrow != nullptr) DeleteObject(narrow);
    DeleteDC(memory);
    return 1;
  }
  UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX;
  if ((options & ETO_CLIPPED) != 0) format &= ~DT_NOCLIP;
  if (topAligned) format &= ~DT_VCENTER;
  // Without a rectangle the box is a point: x 10, y 20 gives {10, 20, 10, 20}. The text is centred
  // on it and shows only because DT_NOCLIP lets it spill out.
  RECT box = rect != nullptr ? *rect : RECT{x, y, x, y};
  DrawTextExW(dc, text, count, &box, format, nullptr);
  return 1;
}

// --- window wrappers ---

void CEditCtrl::InvalidateRect(const RECT* rect, bool erase) {
  if (hwnd != nullptr) ::InvalidateRect(hwnd, rect, erase ? TRUE : FALSE);
}

void CEditCtrl::InvalidateRgn(HRGN region, bool erase) {
  if (hwnd != nullptr) ::InvalidateRgn(hwnd, region, erase ? TRUE : FALSE);
}

LRESULT CEditCtrl::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return hwnd != nullptr ? SendMessageW(hwnd, message, wParam, lParam) : 0;
}

void CEditCtrl::SetRedraw(bool on) { SendMessage(WM_SETREDRAW, on ? TRUE : FALSE, 0); }

void CEditCtrl::UpdateWindow() {
  if (hwnd != nullptr) ::UpdateWindow(hwnd);
}

void CEditCtrl::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (hwnd != nullptr) PostMessageW(hwnd, message, wParam, lParam);
}

void CEditCtrl::ScrollWindow(int dx, int dy) {
  if (hwnd != nullptr) ::ScrollWindow(hwnd, dx, dy, nullptr, nullptr);
}

void CEditCtrl::SetScrollInfo(int bar, const SCROLLINFO& info, bool redraw) {
  if (hwnd != nullptr && scrollBarLock == 0) ::SetScrollInfo(hwnd, bar, &info, redraw ? TRUE : FALSE);
}

void CEditCtrl::Redraw(bool flag) {
  if (hwnd == nullptr || !flag) return;
  // Only marks the area; UpdateWindow then has it painted before this returns.
  InvalidateRect(nullptr, false);
  UpdateWindow();
}
