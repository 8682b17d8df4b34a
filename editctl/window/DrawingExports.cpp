#include "editctl/window/DrawingExports.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "editctl/base/DomHelpers.h"
#include "editctl/markup/TableReading.h"
#include "editctl/render/LineLayout.h"
#include "editctl/render/NodeLayout.h"
#include "editctl/render/PictureData.h"
#include "editctl/tables/TableImage.h"
#include "editctl/tables/TableViewClass.h"
#include "editctl/window/EditBase.h"
#include "editctl/window/EditProc.h"
#include "editctl/window/HolderDrawing.h"
#include "platform/gdi/GdiHandles.h"
#include "platform/win/Rect.h"
#include "platform/text/Encoding.h"
#include "platform/xml/Document.h"

struct OmlDataObject {
  // Read-only and without a page frame: the object only measures and draws.
  static constexpr std::uint32_t kStyle = QLS_READONLY | QLS_NOPAGEFRAME;
  OmlDataObject() : holder(kStyle, 0) {}
  CEditBase holder;
};

namespace {

// Holders of DrawNodeToDC also read a single paragraph and hide control characters.
constexpr std::uint32_t kDrawStyle = QLS_READONLY | QLS_DIALOG | QLS_NOPAGEFRAME;
// DrawNodeToDC lays out large and lets the caller's viewport scale the drawing down.
constexpr int kDrawPointSize = 96;
// Table pictures are drawn at the size of a document's default text.
constexpr int kTablePointSize = 12;
constexpr int kHundredthsMmPerInch = 2540;
constexpr int kScreenDpi = 96;
// The area every layout here runs in, unless a width is given.
constexpr int kLayoutExtent = 100000;
constexpr std::u16string_view kBodyFontFacePath = u"/OrvaneDocument/body/@fontface";
constexpr COLORREF kNoColor = static_cast<COLORREF>(-1);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// The element to load from: a document's root element, or the element given. Null for
// a null node and a document without a root.
xml::Node MarkupRoot(const xml::Node* markup) {
  if (markup == nullptr || markup->isNull()) return {};
  if (markup->nodeType() == xml::NodeType::Document) return xml::Document::fromNode(*markup).documentElement();
  return markup->nodeType() == xml::NodeType::Element ? *markup : xml::Node();
}

// Fonts of the holder built for the screen's resolution.
void BuildScreenFonts(CEditBase& holder, int pointSize) {
  const gdi::OwnedDc screen(CreateCompatibleDC(nullptr));
  holder.CreateFonts(screen.get(), pointSize);
}

void LayOut(CEditBase& holder, HDC dc, int width) {
  // A control loading a document holds line layout off; these holders lay out regardless.
  const CLayoutSuspension layoutOn(false);
  holder.Layout(dc, 0, false, width > 0 ? width : kLayoutExtent, kLayoutExtent);
}

void LayOutOnScreen(CEditBase& holder) {
  const gdi::OwnedDc screen(CreateCompatibleDC(nullptr));
  LayOut(holder, screen.get(), kLayoutExtent);
}

// The union of the laid-out lines' rectangles; empty without lines.
RECT HolderBox(const CEditBase& holder) {
  RECT box{};
  for (int i = 0; i < holder.lines.GetCount(); ++i) {
    const CLineBlock* line = holder.lines.GetItem(i);
    if (!line->IsEmpty() && line->rect.right > line->rect.left && line->rect.bottom > line->rect.top) {
      ExtendRect(box, line->rect);
    }
  }
  return box;
}

bool HasLines(const CEditBase& holder) {
  const RECT box = HolderBox(holder);
  return box.right > box.left && box.bottom > box.top;
}

DrawOptions LineDrawOptions(bool printing) {
  DrawOptions options;
  options.printing = printing;
  options.childFlag = true;
  return options;
}

// The drawing's size as one value: height in the high word, width in the low word.
int PackDrawSize(const SIZE& size) {
  return static_cast<int>((static_cast<std::uint32_t>(size.cy) << 16) | (static_cast<std::uint32_t>(size.cx) & 0xFFFF));
}

SIZE SizeOf(const RECT& r) { return SIZE{r.right - r.left, r.bottom - r.top}; }

// The holder for a bitmap: fonts for the screen at pointSize, the body laid out at width
// on a screen-compatible device context, the given colours (the defaults for null).
void PrepareImageHolder(CEditBase& holder, HDC dc, const xml::Node& root, const tagQLCOLORINFO* colors, int width,
                        int pointSize) {
  const tagQLCOLORINFO defaults = DefaultColorInfo();
  holder.SetColorInfo(colors != nullptr ? colors : &defaults);
  holder.CreateFonts(dc, pointSize);
  holder.LoadBody(root);
  LayOut(holder, dc, width);
}

// A new bitmap of size filled with the holder's background, with every line drawn.
HBITMAP DrawHolderBitmap(CEditBase& holder, HDC dc, SIZE size) {
  size.cx = std::max<LONG>(size.cx, 1);
  size.cy = std::max<LONG>(size.cy, 1);
  // In the screen's colours: a bitmap compatible with a fresh memory context would be
  // monochrome, as its default bitmap is.
  HBITMAP bitmap = CreateBitmap(size.cx, size.cy, 1, 32, nullptr);
  if (bitmap == nullptr) return nullptr;
  {
    const gdi::ScopedSelect selected(dc, bitmap);
    const RECT all{0, 0, size.cx, size.cy};
    if (holder.background == kWhite) {
      FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    } else {
      const gdi::OwnedObject brush(CreateSolidBrush(holder.background));
      FillRect(dc, &all, static_cast<HBRUSH>(brush.get()));
    }
    const gdi::SavedDc saved(dc);
    SetBkMode(dc, TRANSPARENT);
    SetBkColor(dc, holder.background);
    DrawHolderLines(holder, dc, DrawScale{}, RECT{0, 0, kLayoutExtent, kLayoutExtent}, LineDrawOptions(false));
  }
  return bitmap;
}

// The size of Qlt_GetImageEx: the largest right and bottom edges of the lines.
SIZE LinesExtent(const CEditBase& holder) {
  SIZE size{};
  for (int i = 0; i < holder.lines.GetCount(); ++i) {
    const RECT& r = holder.lines.GetItem(i)->rect;
    size.cx = std::max(size.cx, r.right);
    size.cy = std::max(size.cy, r.bottom);
  }
  return size;
}

// The one line of a single-line holder placed so that its math axis is the middle row of
// the returned size: cut at its end-of-line mark, moved down when the axis lies nearer
// the top than the bottom.
SIZE CentreOnMathAxis(CEditBase& holder) {
  CLineBlock* line = holder.lines.GetItem(0);
  const CCharNode* mark = line->GetLast();
  const RECT box = line->rect;
  const int axis = (mark->rect.top + mark->rect.bottom) / 2;
  const int reach = std::max(axis - box.top, box.bottom - axis);
  if (axis < reach) {
    line->Offset(0, reach - axis);
    return SIZE{mark->rect.left, 2 * reach};
  }
  return SIZE{mark->rect.left, std::max<LONG>(box.bottom, 2 * axis)};
}

HBITMAP MakeImage(const xml::Node* document, const tagQLCOLORINFO* colors, int width, int pointSize,
                  bool centreOnAxis) {
  const xml::Node root = MarkupRoot(document);
  if (root.isNull()) return nullptr;
  CEditBase holder(OmlDataObject::kStyle, 0);
  const gdi::OwnedDc dc(CreateCompatibleDC(nullptr));
  PrepareImageHolder(holder, dc.get(), root, colors, width, pointSize);
  const bool single = holder.lines.GetCount() == 1 && holder.lines.GetItem(0)->GetLast() != nullptr;
  const SIZE size = centreOnAxis && single ? CentreOnMathAxis(holder) : LinesExtent(holder);
  return DrawHolderBitmap(holder, dc.get(), size);
}

// Builds an object's fonts and lays its lines out again.
void Rebuild(OmlDataObject& object, int pointSize, bool layOut) {
  BuildScreenFonts(object.holder, pointSize);
  if (!layOut) return;
  LayOutOnScreen(object.holder);
}

OmlDataObject* CreateObject(const xml::Node* markup, const std::string* faceName, int pointSize, bool exactMeasure) {
  auto object = std::make_unique<OmlDataObject>();
  CEditBase& holder = object->holder;
  holder.exactMeasure = exactMeasure;
  holder.halfwidthOffset = 0;  // text is drawn as it was measured
  const xml::Node root = MarkupRoot(markup);
  if (faceName != nullptr) {
    if (!faceName->empty()) holder.SetFaceName(*faceName);
  } else if (!root.isNull()) {
    const xml::Node face = root.selectSingleNode(kBodyFontFacePath);
    if (!face.isNull() && !face.nodeValue().empty()) holder.SetFaceName(text::Utf16ToUtf8(face.nodeValue()));
  }
  if (!root.isNull()) holder.LoadBody(root);
  Rebuild(*object, pointSize, !root.isNull());
  return object.release();
}

// Draws an object's lines with the mapping it asks for; the caller's state comes back.
int DrawObject(HDC dc, OmlDataObject* object, const POINT* at, int print) {
  if (dc == nullptr || object == nullptr) return 0;
  try {
    CEditBase& holder = object->holder;
    const gdi::SavedDc saved(dc);
    SetBkMode(dc, TRANSPARENT);
    if (holder.exactMeasure) SetMapMode(dc, MM_ANISOTROPIC);
    if (!HasLines(holder)) return 1;
    RECT area = HolderBox(holder);
    if (at != nullptr) {
      // The drawing moves, not the object: the window origin shifts so that the box's
      // top-left lands where (x, y) would.
      OffsetWindowOrgEx(dc, area.left - at->x, area.top - at->y, nullptr);
    } else if (holder.background != kNoColor && holder.background != kWhite) {
      const gdi::OwnedObject brush(CreateSolidBrush(holder.background));
      FillRect(dc, &area, static_cast<HBRUSH>(brush.get()));
    }
    DrawHolderLines(holder, dc, DrawScale{}, area, LineDrawOptions(print != 0));
    return 1;
  } catch (...) {
    return 0;
  }
}

// The size a table picture is shown at: the table's own display size, else the sums of
// its columns' widths and rows' heights, else the size it was drawn at. Sizes in other
// units than pixels are not summed.
SIZE TableDisplaySize(const xml::Node& table, SIZE drawn) {
  const int width = ReadAttributeInt(table, "disp_width", 0);
  const int height = ReadAttributeInt(table, "disp_height", 0);
  if (width > 0 && height > 0) return SIZE{width, height};
  const auto sum = [&table](const char* pattern, const char* name) {
    int total = 0;
    const xml::NodeList parts = table.selectNodes(std::string_view(pattern));
    for (std::size_t i = 0; i < parts.length(); ++i) {
      const xml::Node item = parts.item(i);
      const int part = ReadAttributeInt(item, name, 0);
      if (part <= 0 || item.getAttribute(std::string_view(name)).ends_with(u"mm")) return 0;
      total += part;
    }
    return total;
  };
  const int columns = sum("./col", "width");
  const int rows = sum("./row", "height");
  if (columns > 0 && rows > 0) return SIZE{columns, rows};
  return drawn;
}

}  // namespace

MarkupPicture DrawMarkupPicture(const xml::Node& document, const tagQLCOLORINFO& colors, int width, int pointSize,
                                long long maxPixels) {
  MarkupPicture out;
  const xml::Node root = MarkupRoot(&document);
  if (root.isNull()) return out;
  CEditBase holder(OmlDataObject::kStyle, 0);
  const gdi::OwnedDc dc(CreateCompatibleDC(nullptr));
  PrepareImageHolder(holder, dc.get(), root, &colors, width, pointSize);
  bool any = false;
  for (int l = 0; l < holder.lines.GetCount(); ++l) {
    CLineBlock* line = holder.lines.GetItem(l);
    const int count = line->GetFlatCount();
    for (int f = 0; f + 1 < count; ++f) {  // the last node is the line end
      const CCharNode* node = line->GetFlatNode(f);
      if (node == nullptr || node->IsNull() || node->IsTab() || node->HasCodeFlag0010() || IsRectEmpty(&node->rect)) {
        continue;
      }
      if (any) {
        UnionRect(&out.ink, &out.ink, &node->rect);
      } else {
        out.ink = node->rect;
        any = true;
      }
    }
  }
  if (!any || out.ink.right <= 0 || out.ink.bottom <= 0) return out;
  if (static_cast<long long>(out.ink.right) * out.ink.bottom > maxPixels) {
    out.tooLarge = true;
    return out;
  }
  out.bitmap = DrawHolderBitmap(holder, dc.get(), SIZE{out.ink.right, out.ink.bottom});
  return out;
}

namespace {

// A cell's content laid out by the control's own holder, as the table view draws it.
class OmlCellPicture : public CellContentPicture {
 public:
  explicit OmlCellPicture(OmlDataObject* object) : object_(object) {}
  ~OmlCellPicture() override { OmlData_Delete(object_); }
  OmlCellPicture(const OmlCellPicture&) = delete;
  OmlCellPicture& operator=(const OmlCellPicture&) = delete;

  SIZE Size() const override {
    SIZE size{};
    OmlData_GetDrawSize(object_, &size);
    return size;
  }
  void Draw(HDC dc, const CellPictureColors& colors) override {
    tagQLCOLORINFO info{};
    OmlData_GetColors(object_, &info);
    if (colors.background) info.background = *colors.background;
    info.text = colors.text;
    info.math = colors.math;
    OmlData_SetColors(object_, &info);
    const SIZE size = Size();
    if (colors.background && *colors.background != kWhite) {
      const RECT box{0, 0, size.cx, size.cy};
      const gdi::OwnedObject brush(CreateSolidBrush(*colors.background));
      FillRect(dc, &box, static_cast<HBRUSH>(brush.get()));
    }
    OmlData_DrawEx(dc, object_, 0, 0, 0);
  }

 private:
  OmlDataObject* object_;
};

// The table drawn as an in-line table would be: for a table the view cannot load, since
// it declares no size.
std::unique_ptr<IPictureData> DrawInLineTablePicture(const xml::Node& table) {
  try {
    if (table.isNull()) return nullptr;
    // The same table read as an in-line table, alone in a paragraph of its own.
    xml::Document doc;
    xml::Node root = doc.createElement(std::string_view("OrvaneDocument"));
    doc.appendChild(root);
    xml::Node body = root.appendChild(doc.createElement(std::string_view("body")));
    xml::Node p = body.appendChild(doc.createElement(std::string_view("p")));
    xml::Node inLine = p.appendChild(table.cloneNode(true));
    inLine.setAttribute(std::string_view("use_marray_data"), std::string_view("1"));
    CEditBase holder(kDrawStyle, 0);
    const gdi::OwnedDc screen(CreateCompatibleDC(nullptr));
    holder.CreateFonts(screen.get(), kTablePointSize);
    holder.LoadBody(root);
    LayOut(holder, screen.get(), kLayoutExtent);
    const CLineBlock* line = holder.lines.GetItem(0);
    const CCharNode* drawn = line != nullptr ? line->GetFirst() : nullptr;
    if (drawn == nullptr || !drawn->IsCode3976Node()) return nullptr;
    // The table alone, without the end of its line: the node keeps the table's height,
    // its cells reach on to where the line's end mark begins.
    const RECT box{std::min(drawn->rect.left, line->rect.left), std::min(drawn->rect.top, line->rect.top),
                   line->GetLast()->rect.left, std::max(drawn->rect.bottom, line->rect.bottom)};
    const SIZE extent = SizeOf(box);
    if (extent.cx <= 0 || extent.cy <= 0) return nullptr;
    const RECT frame{0, 0, MulDiv(extent.cx, kHundredthsMmPerInch, kScreenDpi),
                     MulDiv(extent.cy, kHundredthsMmPerInch, kScreenDpi)};
    HDC meta = CreateEnhMetaFileW(screen.get(), nullptr, &frame, nullptr);
    if (meta == nullptr) return nullptr;
    SetWindowOrgEx(meta, box.left, box.top, nullptr);
    IntersectClipRect(meta, box.left, box.top, box.right, box.bottom);
    SetBkMode(meta, TRANSPARENT);
    DrawHolderLines(holder, meta, DrawScale{}, box, LineDrawOptions(false));
    HENHMETAFILE metafile = CloseEnhMetaFile(meta);
    if (metafile == nullptr) return nullptr;
    auto picture = std::make_unique<CPictureData>(metafile);
    const SIZE shown = TableDisplaySize(table, extent);
    picture->SetDisplaySize(shown.cx, shown.cy, false);
    return picture;
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

CellContentRenderer TableCellContentRenderer() {
  return [](const xml::Document& content, int fontSize) -> std::unique_ptr<CellContentPicture> {
    const xml::Node node = content.asNode();
    OmlDataObject* object = OmlData_Create(&node, fontSize, 0);
    if (object == nullptr) return nullptr;
    // Control characters (paragraph ends) are drawn white: a cell shows its content only.
    tagQLCOLORINFO info{};
    OmlData_GetColors(object, &info);
    info.controlChars = kWhite;
    OmlData_SetColors(object, &info);
    return std::make_unique<OmlCellPicture>(object);
  };
}

std::unique_ptr<IPictureData> DrawTablePicture(const xml::Node& table) {
  try {
    if (table.isNull()) return nullptr;
    if (!table.hasAttribute(std::string_view("column_num")) || !table.hasAttribute(std::string_view("row_num"))) {
      return DrawInLineTablePicture(table);
    }
    int size[2] = {-1, -1};
    HENHMETAFILE metafile = CreateTableImage(table, EditControlInstance(), size);
    if (metafile == nullptr) return nullptr;
    auto picture = std::make_unique<CPictureData>(metafile);
    const SIZE shown = TableDisplaySize(table, SIZE{size[0], size[1]});
    picture->SetDisplaySize(shown.cx, shown.cy, false);
    return picture;
  } catch (...) {
    return nullptr;
  }
}

void InstallTableDrawingHook() {
  SetTableCellRenderer(TableCellContentRenderer());
  TableReadingHooks hooks = GetTableReadingHooks();
  hooks.drawTable = [](const xml::Node& table) { return DrawTablePicture(table); };
  SetTableReadingHooks(std::move(hooks));
}

int DrawNodeToDC(HDC dc, const xml::Node* document, SIZE* size, int, bool exactMeasure) {
  try {
    const xml::Node root = MarkupRoot(document);
    if (root.isNull() || dc == nullptr) return 0;
    CEditBase holder(kDrawStyle, 0);
    holder.exactMeasure = exactMeasure;
    holder.halfwidthOffset = 0;  // text is drawn as it was measured
    const gdi::OwnedDc screen(CreateCompatibleDC(nullptr));
    holder.CreateFonts(screen.get(), kDrawPointSize);
    holder.LoadBody(root);
    LayOut(holder, screen.get(), kLayoutExtent);
    const RECT box = HolderBox(holder);
    const SIZE extent = SizeOf(box);
    if (size != nullptr) *size = extent;
    if (extent.cx <= 0 || extent.cy <= 0) return 1;  // nothing to draw, and no extent to scale by

    const gdi::SavedDc saved(dc);
    const int previousMode = SetMapMode(dc, MM_ANISOTROPIC);
    if (previousMode == MM_TEXT) SetViewportExtEx(dc, extent.cx, extent.cy, nullptr);
    SetWindowOrgEx(dc, box.left, box.top, nullptr);
    SetWindowExtEx(dc, extent.cx, extent.cy, nullptr);
    SetBkMode(dc, TRANSPARENT);
    DrawHolderLines(holder, dc, DrawScale{}, box, LineDrawOptions(false));
    return 1;
  } catch (...) {
    return 0;
  }
}

int Qlt_Draw(HDC dc, const xml::Node* document, SIZE* size, int unused) {
  return DrawNodeToDC(dc, document, size, unused, false);
}

int Qlt_OleDraw(HDC dc, const xml::Node* document, SIZE* size, int unused) {
  return DrawNodeToDC(dc, document, size, unused, true);
}

HBITMAP Qlt_GetImage(const xml::Node* document, int width, int pointSize) {
  return Qlt_GetImageEx(document, nullptr, width, pointSize);
}

HBITMAP Qlt_GetImageEx(const xml::Node* document, const tagQLCOLORINFO* colors, int width, int pointSize) {
  try {
    return MakeImage(document, colors, width, pointSize, false);
  } catch (...) {
    return nullptr;
  }
}

HBITMAP Qlt_GetImageEx2(const xml::Node* document, const tagQLCOLORINFO* colors, int width, int pointSize) {
  try {
    return MakeImage(document, colors, width, pointSize, true);
  } catch (...) {
    return nullptr;
  }
}

OmlDataObject* OmlData_Create(const xml::Node* markup, int pointSize, unsigned char exactMeasure) {
  try {
    return CreateObject(markup, nullptr, pointSize, exactMeasure != 0);
  } catch (...) {
    return nullptr;
  }
}

OmlDataObject* OmlData_CreateEx(const xml::Node* markup, const char* faceName, int pointSize,
                                unsigned char exactMeasure) {
  try {
    const std::string face = faceName != nullptr ? faceName : "";
    return CreateObject(markup, &face, pointSize, exactMeasure != 0);
  } catch (...) {
    return nullptr;
  }
}

int OmlData_Delete(OmlDataObject* object) {
  if (object == nullptr) return 0;
  delete object;
  return 1;
}

int OmlData_Draw(HDC dc, OmlDataObject* object, int print) { return DrawObject(dc, object, nullptr, print); }

int OmlData_DrawEx(HDC dc, OmlDataObject* object, int x, int y, int print) {
  const POINT at{x, y};
  return DrawObject(dc, object, &at, print);
}

int OmlData_GetColors(OmlDataObject* object, tagQLCOLORINFO* out) {
  if (object == nullptr || out == nullptr) return 0;
  return object->holder.GetColorInfo(out) ? 1 : 0;
}

int OmlData_SetColors(OmlDataObject* object, const tagQLCOLORINFO* in) {
  if (object == nullptr) return 0;
  if (in != nullptr) object->holder.SetColorInfo(in);
  return 1;
}

int OmlData_GetDrawSize(OmlDataObject* object, SIZE* size) {
  if (object == nullptr) return -1;
  const SIZE extent = HasLines(object->holder) ? SizeOf(HolderBox(object->holder)) : SIZE{};
  if (size != nullptr) *size = extent;
  return PackDrawSize(extent);
}

int OmlData_GetDrawSizeEx(OmlDataObject* object, SIZE* size, int* baseline, int* lastNodeHeight) {
  if (object == nullptr || !HasLines(object->holder)) return 0;
  if (size != nullptr) *size = SizeOf(HolderBox(object->holder));
  const CLineBlock* first = object->holder.lines.GetItem(0);
  const CCharNode* mark = first->GetLast();
  if (mark == nullptr) return 0;
  if (baseline != nullptr) *baseline = mark->rect.bottom - first->rect.top;
  if (lastNodeHeight != nullptr) *lastNodeHeight = mark->rect.bottom - mark->rect.top;
  return 1;
}

int OmlData_GetFontSize(OmlDataObject* object) { return object != nullptr ? object->holder.PointSize() : 0; }

int OmlData_SetFontFace(OmlDataObject* object, const char* faceName) {
  if (object == nullptr) return 0;
  try {
    if (faceName != nullptr && *faceName != '\0') object->holder.SetFaceName(faceName);
    Rebuild(*object, object->holder.PointSize(), true);
  } catch (...) {
    // The object keeps what it had; the answer is 0 either way.
  }
  return 0;
}

int OmlData_SetFontSize(OmlDataObject* object, int pointSize) {
  if (object == nullptr) return 0;
  try {
    const int previous = object->holder.PointSize();
    Rebuild(*object, pointSize, object->holder.lines.GetCount() > 0);
    return previous;
  } catch (...) {
    return 0;
  }
}
