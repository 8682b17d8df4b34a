// The edit control's phrase commands: the phrase list, and the selection registered
// as a phrase through the list in its registration mode.
#include "editctl/base/OmlTemplates.h"
#include "editctl/phrases/PhraseInsertList.h"
#include "editctl/window/EditCtrl.h"
#include "platform/xml/DomError.h"

BOOL CEditCtrl::ShowPhraseList() { return RunPhraseInsertList(this, xml::Document::null()) ? TRUE : FALSE; }

BOOL CEditCtrl::RegisterSelectionAsPhrase() {
  if (caretNode == nullptr || anchorNode == nullptr || !HasSelection()) return FALSE;
  xml::Node fragment;
  if (!GetSelectionXml(&fragment) || fragment.isNull()) return FALSE;
  xml::Document phrase;
  xml::Node body;
  try {
    if (Qlt_GetOrvaneDocEx(&phrase, nullptr, &body, 1) == 0 || body.isNull()) return FALSE;
    bool any = false;
    for (xml::Node child = fragment.firstChild(); !child.isNull(); child = child.nextSibling()) {
      if (!child.isElementNamed(u"p")) continue;
      body.appendChild(child.cloneNode(true));
      any = true;
    }
    if (!any) return FALSE;
  } catch (const xml::DomError&) {
    return FALSE;
  }
  return RunPhraseInsertList(this, phrase) ? TRUE : FALSE;
}
