#include "editctl/window/EditCtrl.h"

bool CEditCtrl::Paste(UINT) { return false; }
bool CEditCtrl::PasteCsv() { return false; }
bool CEditCtrl::PasteMarkupUnicode() { return false; }
bool CEditCtrl::PasteMarkup() { return false; }
bool CEditCtrl::PasteUnicodeText() { return false; }
bool CEditCtrl::PasteText() { return false; }
bool CEditCtrl::PasteBitmap() { return false; }
bool CEditCtrl::PasteEnhMetaFile() { return false; }
