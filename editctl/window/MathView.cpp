#include "editctl/window/MathView.h"

#include <string_view>

#include "editctl/markup/LineBodyIO.h"
#include "editctl/markup/MarkupReader.h"
#include "editctl/model/LineBlock.h"
#include "editctl/render/NodeLayout.h"
#include "editctl/tables/TabTableLayout.h"
#include "editctl/window/EditProc.h"
#include "editctl/window/HolderDrawing.h"
#include "platform/gdi/GdiHandles.h"
#include "platform/win/Paint.h"
#include "platform/win/SystemMetrics.h"
#include "platform/xml/Document.h"

namespace {

// A lone math element is shown as the paragraph it would stand in: a block directly in
// a `p`, a unit or array inside the block of its own markup generation.
struct Wrapper {
  std::u16string_view element;
  std::string_view markup;  // the paragraph around it
  std::u16string_view slot; // where the copy goes: "" for the paragraph itself
};
constexpr Wrapper kWrappers[] = {
    {u"MathBlock", "<p/>", u""},
    {u"mblock", "<p/>", u""},
    {u"MathUnit", "<p><MathBlock/></p>", u"MathBlock"},
    {u"MathArray", "<p><MathBlock/></p>", u"MathBlock"},
    {u"munit", "<p><mblock/></p>", u"mblock"},
    {u"marray", "<p><mblock/></p>", u"mblock"},
};

xml::Node WrapInParagraph(const xml::Node& element) {
  for (const Wrapper& w : kWrappers) {
    if (!element.isElementNamed(w.element)) continue;
    xml::Document paragraph;
    if (!paragraph.loadXML(w.markup)) return {};
    const xml::Node p = paragraph.documentElement();
    xml::Node slot = w.slot.empty() ? p : p.selectSingleNode(w.slot);
    slot.appendChild(element.cloneNode(true));
    return p;
  }
  return {};
}

// The paragraph markup names: a document's first `p`; an element's first `p` below it,
// else the element itself as a `p` or wrapped in one; null when it names none.
xml::Node ChooseParagraph(const xml::Node& markup) {
  if (markup.isNull()) return {};
  if (markup.nodeType() == xml::NodeType::Document) return markup.selectSingleNode(u"//p");
  if (markup.nodeType() != xml::NodeType::Element) return {};
  if (xml::Node p = markup.selectSingleNode(u".//p"); !p.isNull()) return p;
  if (markup.isElementNamed(u"p")) return markup;
  return WrapInParagraph(markup);
}

// The window's device context for the scope, or one for the screen when the window has
// none to give.
class ViewDc {
 public:
  explicit ViewDc(HWND hwnd) : hwnd_(hwnd), dc_(hwnd != nullptr ? GetDC(hwnd) : nullptr) {
    if (dc_ == nullptr) screen_.reset(CreateCompatibleDC(nullptr));
  }
  ~ViewDc() {
    if (dc_ != nullptr) ReleaseDC(hwnd_, dc_);
  }
  ViewDc(const ViewDc&) = delete;
  ViewDc& operator=(const ViewDc&) = delete;
  HDC get() const { return dc_ != nullptr ? dc_ : screen_.get(); }

 private:
  HWND hwnd_;
  HDC dc_;
  gdi::OwnedDc screen_;
};

}  // namespace

COrvaneView::COrvaneView(HWND window) : CEditBase(0, 0), hwnd(window) {
  const tagQLCOLORINFO defaults = DefaultColorInfo();
  SetColorInfo(&defaults);
  controlChars = background;  // control characters are not shown
  SetFaceName(kDefaultFaceName);
  const ViewDc dc(hwnd);
  CreateFonts(dc.get(), kPointSize);
}

CLineBlock* COrvaneView::Line() const { return lines.GetItem(0); }

void COrvaneView::SetMarkup(const xml::Node& markup) {
  caretNode = anchorNode = nullptr;
  lines.RemoveAll();
  const xml::Node paragraph = ChooseParagraph(markup);
  if (paragraph.isNull()) return;
  CMarkupReader reader;
  if (!AddLineFromElement(lines, paragraph, reader)) return;
  CLineBlock* line = Line();
  if (line == nullptr) return;
  // The end-of-line mark belongs to editing; a view shows the paragraph's content only.
  if (IsLineEndNode(line->GetLast())) line->DeleteNodeAt(line->GetCount() - 1, false, false);
  if (line->GetCount() == 0) return;

  LayoutHolder holder;
  holder.fonts = this;
  holder.textSpacing = textSpacing;
  holder.mathSpacing = secondSpacing;
  InstallTabTableLayout(holder);
  const ViewDc dc(hwnd);
  int x = 0;
  int y = 0;
  LayoutCharNodes(holder, dc.get(), line, &x, &y, 0, true, false, nullptr);
  Centre();
}

void COrvaneView::Centre() {
  CLineBlock* line = Line();
  RECT client{};
  if (line == nullptr || line->GetCount() == 0 || hwnd == nullptr || !GetClientRect(hwnd, &client)) return;
  const RECT box = line->rect;
  const int left = (client.right - client.left - (box.right - box.left)) / 2;
  const int top = (client.bottom - client.top - (box.bottom - box.top)) / 2;
  if (left != box.left || top != box.top) line->Offset(left - box.left, top - box.top);
}

void COrvaneView::Paint(HDC dc, const RECT& area) {
  DrawOptions options;
  options.childFlag = true;
  DrawHolderLines(*this, dc, DrawScale{}, area, options);
}

LRESULT OrvaneMathViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  COrvaneView* view = GetMathView(hwnd);
  try {
    switch (message) {
      case WM_CREATE: {
        COrvaneView* made = nullptr;
        try {
          made = new COrvaneView(hwnd);
        } catch (...) {
          made = nullptr;  // the window stays, empty
        }
        SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(made));
        return 0;
      }
      case WM_SETFONT:
        return 0;
      case WM_DESTROY:
        SetWindowLongPtrW(hwnd, 0, 0);
        delete view;
        return 0;
      case WM_SIZE:
        if (view != nullptr) view->Centre();
        return 0;
      case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd, &paint);
        if (view != nullptr && dc != nullptr) view->Paint(dc, paint.rcPaint);
        EndPaint(hwnd, &paint);
        return 0;
      }
      case MVM_SETMARKUP: {
        const auto* markup = reinterpret_cast<const xml::Node*>(lParam);
        if (view != nullptr && markup != nullptr) view->SetMarkup(*markup);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
      }
      default:
        break;
    }
  } catch (...) {
    // A markup that could not be read leaves the view as far as it got; it still repaints.
    InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

bool RegisterMathViewClass() {
  WNDCLASSEXW existing;
  if (GetClassInfoExW(EditControlInstance(), kMathViewClassName, &existing) != 0) return true;
  WNDCLASSEXW wc;
  wc.style = CS_HREDRAW | CS_VREDRAW | CS_GLOBALCLASS;
  wc.lpfnWndProc = OrvaneMathViewProc;
  wc.cbWndExtra = sizeof(LONG_PTR);
  wc.hInstance = EditControlInstance();
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::intptr_t>(COLOR_WINDOW + 1));
  wc.lpszClassName = kMathViewClassName;
  return RegisterClassExW(&wc) != 0;
}

void UnregisterMathViewClass() { UnregisterClassW(kMathViewClassName, EditControlInstance()); }

COrvaneView* GetMathView(HWND hwnd) {
  char16_t name[64] = {};
  if (GetClassNameW(hwnd, name, 64) == 0 || std::u16string_view(name) != kMathViewClassName) return nullptr;
  return reinterpret_cast<COrvaneView*>(GetWindowLongPtrW(hwnd, 0));
}
