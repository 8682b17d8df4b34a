#include "editctl/render/ResizeHandles.h"

CResizeHandles::CResizeHandles() = default;
CResizeHandles::~CResizeHandles() = default;
