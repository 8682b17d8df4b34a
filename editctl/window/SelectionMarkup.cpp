// The selection written as markup: a `body` holding one `p` per selected line or part
// of a line, in a document of its own. The undo record of a deleted range, the range
// document of the selection and QLM_GETSELECTIONMARKUP all take it from here, so that
// what they keep is exactly what the deletion removes.
#include "editctl/markup/LineBodyIO.h"
#include "editctl/window/EditCtrl.h"
#include "platform/xml/DomError.h"

bool CEditCtrl::GetSelectionXml(xml::Node* out) {
  if (out == nullptr || !HasSelection()) return false;
  CCharNode* start = GetSelectionStart();
  CCharNode* end = GetSelectionEnd();
  if (start == nullptr || end == nullptr || start == end) return false;
  xml::Node body;
  try {
    if (WriteBody(lines, body, start, end) != kBodyWritten || body.isNull()) return false;
  } catch (const xml::DomError&) {
    return false;
  }
  *out = body;
  return true;
}
