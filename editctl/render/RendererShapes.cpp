#include "editctl/render/RendererShapes.h"

#include "editctl/model/NodeModel.h"
#include "platform/gdi/Gdi.h"

bool DrawAccentShape(const ShapeContext&, CCharNode&, const RECT&) { return false; }

bool DrawFontShape(const ShapeContext&, CCharNode&, const RECT&) { return false; }

void DrawExtensibleArrow(HDC, const CCharNode&, const RECT&, const RenderHolder&, bool) {}
