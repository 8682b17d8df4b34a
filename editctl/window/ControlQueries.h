// The query and setting messages of the control that read or set one value of the
// control or of the node under the caret, and the records they exchange with hosts.
// Each handler takes the message's two parameters as the message table passes them.
#pragma once

#include <cstdint>

#include "platform/win/Window.h"

class CEditCtrl;

// QLM_GETCARETFORMAT fills this record: the input mode, the text italic and bold bits of
// the style word, and the font size step and alignment of the anchor's line.
struct QLCARETFORMAT {
  std::int32_t inputMode = 0;
  std::uint8_t italic = 0;
  std::uint8_t bold = 0;
  std::int32_t fontSizeStep = 0;
  std::int32_t align = 0;
  std::int32_t reserved = 0;
};

// QLM_GETSELRANGE / QLM_SETSELRANGE: the wide form of EM_GETSEL / EM_SETSEL. EM_GETSEL and
// EM_SETSEL pack each position into 16 bits; documents with longer lines or more lines
// use this record, whose positions are whole ints. -1 in all four selects everything.
struct QLSELRANGE {
  std::int32_t caretLine = 0;
  std::int32_t caretIndex = 0;
  std::int32_t anchorLine = 0;
  std::int32_t anchorIndex = 0;
};

// The largest position the 16-bit forms carry; 0xFFFF stands for -1 in EM_SETSEL.
inline constexpr int kNarrowPositionMax = 0xFFFE;

LRESULT QueryGetSel(CEditCtrl& c, WPARAM wParam, LPARAM lParam);
LRESULT QueryGetSelRange(CEditCtrl& c, WPARAM wParam, LPARAM lParam);
LRESULT QuerySetSelRange(CEditCtrl& c, WPARAM wParam, LPARAM lParam);
LRESULT QuerySetMouseTimer(CEditCtrl& c, WPARAM wParam, LPARAM lParam);
LRESULT QuerySetPageSpacing(CEditCtrl& c, WPARAM wParam, LPARAM lParam);
LRESULT QuerySetFont(CEditCtrl& c, WPARAM wParam, LPARAM lParam);
LRESULT QueryGetZoom(CEditCtrl& c, WPARAM wParam, LPARAM lParam);
LRESULT QuerySetZoom(CEditCtrl& c, WPARAM wParam, LPARAM lParam);
LRESULT QuerySetSpeechEcho(CEditCtrl& c, WPARAM wParam, LPARAM lParam);
LRESULT QueryGetCaretFormat(CEditCtrl& c, WPARAM wParam, LPARAM lParam);
LRESULT QueryGetSelectionRect(CEditCtrl& c, WPARAM wParam, LPARAM lParam);
LRESULT QueryIsInTable(CEditCtrl& c, WPARAM wParam, LPARAM lParam);
LRESULT QueryIsInPhrase(CEditCtrl& c, WPARAM wParam, LPARAM lParam);
LRESULT QueryGetScriptStyle(CEditCtrl& c, WPARAM wParam, LPARAM lParam);
LRESULT QueryGotoAnchor(CEditCtrl& c, WPARAM wParam, LPARAM lParam);
LRESULT QuerySetPageFrame(CEditCtrl& c, WPARAM wParam, LPARAM lParam);
LRESULT QueryGetRecoveryPath(CEditCtrl& c, WPARAM wParam, LPARAM lParam);
LRESULT QueryWriteRecoveryCopy(CEditCtrl& c, WPARAM wParam, LPARAM lParam);
LRESULT QueryCanPaste(CEditCtrl& c, WPARAM wParam, LPARAM lParam);
// The markup getters store a `p` element in the xml::Node at lParam (a handle: the
// caller's copy keeps the element and its document alive); FALSE leaves it untouched.
LRESULT QueryGetLineMarkup(CEditCtrl& c, WPARAM wParam, LPARAM lParam);
// QLM_GETREADSTRING: the first line as a `p` (a deep copy) in the xml::Node at wParam
// and its reading text in the std::u16string at lParam, each when not null; FALSE when
// both are null, the document has no line or the writing or reading fails.
LRESULT QueryGetReadString(CEditCtrl& c, WPARAM wParam, LPARAM lParam);
LRESULT QueryGetCaretLineMarkup(CEditCtrl& c, WPARAM wParam, LPARAM lParam);
LRESULT QueryGetCaretLineMarkupEx(CEditCtrl& c, WPARAM wParam, LPARAM lParam);
LRESULT QuerySetUnderline(CEditCtrl& c, WPARAM wParam, LPARAM lParam);
LRESULT QuerySetStrikeout(CEditCtrl& c, WPARAM wParam, LPARAM lParam);
LRESULT QueryGetCaretNodeText(CEditCtrl& c, WPARAM wParam, LPARAM lParam);
