// Cell content pictures made by the library's rendering objects (OmlData_*), as the
// table view makes them: the document renderer that draws the control's lines.
#pragma once

#include <memory>

#include "editctl/tables/TableDrawing.h"
#include "editctl/window/DrawingExports.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiHandles.h"

namespace table_drawing_test {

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
    if (colors.background && *colors.background != RGB(255, 255, 255)) {
      const RECT box{0, 0, size.cx, size.cy};
      const gdi::OwnedObject brush(CreateSolidBrush(*colors.background));
      FillRect(dc, &box, static_cast<HBRUSH>(brush.get()));
    }
    OmlData_DrawEx(dc, object_, 0, 0, 0);
  }

 private:
  OmlDataObject* object_;
};

// Control characters (paragraph ends) are drawn white, so that a cell shows only its
// content.
inline CellContentRenderer OmlCellRenderer() {
  return [](const xml::Document& content, int fontSize) -> std::unique_ptr<CellContentPicture> {
    const xml::Node node = content.asNode();
    OmlDataObject* object = OmlData_Create(&node, fontSize, 0);
    if (object == nullptr) return nullptr;
    tagQLCOLORINFO info{};
    OmlData_GetColors(object, &info);
    info.controlChars = RGB(255, 255, 255);
    OmlData_SetColors(object, &info);
    return std::make_unique<OmlCellPicture>(object);
  };
}

}  // namespace table_drawing_test
