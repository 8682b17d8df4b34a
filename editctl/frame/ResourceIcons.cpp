#include "editctl/frame/ResourceIcons.h"

#include "platform/gdi/Gdi.h"

bool DrawResourceIcon(HDC, int, int, int, int) { return false; }

bool DrawAnchorImage(HDC, int, int, int) { return false; }
