// The mode exports that reach the library's upper folders: the default colours of an edit
// control, the fraction mode's edit of the extra-entity table, and the reset of every
// mode at the library's start. The modes themselves are in LibraryModes.h and
// FractionMode.h.
#pragma once

#include "editctl/base/FractionMode.h"
#include "editctl/base/LibraryModes.h"
#include "editctl/window/ColorInfo.h"

extern "C" {
// Clears the record and fills the twelve default colours; 0 for a null record.
int Qlt_GetDefaultColorInfo(tagQLCOLORINFO* info);
// With the extra-entity table loaded and its fraction command holding exactly two link
// types: the mode becomes 1 (mode not 0) with the types "UNDER", "UPPER" in document
// order, or 0 with "UPPER", "UNDER"; the result is 1. Otherwise nothing changes and the
// result is 0. A DOM failure reaches the caller as xml::DomError.
int Qlt_SetFracMode(int mode);
}

// Back to the values at load: every mode of LibraryModes.h, the fraction mode, no
// resource document, and the page-title control shown.
void ResetLibraryModes();
