/*
 * Serves the edit control's messages from one constant table, in which a row ties a number to its
 * name, the texts for its parameters and result, and a handler taking the control, wParam and
 * lParam. FindEditMessage turns a number into its row or null; the handler in a row can be null
 * too, so a dispatcher needs both tests before it calls. The handlers are thin: they unpack words
 * and pointers from the two parameters, then read or change the CEditCtrl they are given or pass
 * the work to it, and keep no state of their own. Notification rows only describe codes that go
 * outwards, and FindEditNotification looks them up separately. Handlers can be entered again from
 * within one another, because changing the window style sends a further message to the same
 * control.
 */
#include "editctl/window/MessageTable.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "editctl/base/OmlTemplates.h"
#include "editctl/contextmenu/CaretEntity.h"
#include "editctl/model/LineBlock.h"
#include "editctl/model/LineBlocks.h"
#include "editctl/window/AccessibleText.h"
#include "editctl/window/CaretInfo.h"
#include "editctl/window/ControlQueries.h"
#include "editctl/window/DocumentIO.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/EditProc.h"
#include "editctl/window/PageJump.h"
#include "editctl/window/PrivateMessages.h"
#include "editctl/window/SpokenTexts.h"
#include "platform/gdi/Gdi.h"
#include "platform/text/Encoding.h"
#include "platform/win/Caret.h"
#include "platform/win/Input.h"
#include "platform/win/SystemMetrics.h"
#include "platform/win/VirtualKeys.h"
#include "speech/ReadStrings.h"
#include "speech/SpeechOutput.h"

namespace {

// Two overloads, one for the unsigned type of wParam and one for the signed type of lParam, so a
// handler can write Ptr with either parameter. The number is taken as an address unchanged: zero
// becomes null, and nothing checks that the type named in the call is the one the sender really
// passed.
template <typename T>
T* Ptr(std::uintptr_t value) {
  return reinterpret_cast<T*>(value);
}
template <typename T>
T* Ptr(LPARAM value) {
  return reinterpret_cast<T*>(value);
}
// Reduces a flag to exactly TRUE or FALSE, so that a host comparing the answer with TRUE gets what
// it expects.
LRESULT Bool(bool value) { return value ? TRUE : FALSE; }

// The caret is held as a node, not as a line number, so its line is worked out anew on each call.
// A negative line gives null, and the handlers that use this test for null before they touch the
// line.
CLineBlock* CaretLine(const CEditCtrl& c) {
  const NodePosition at = PositionOf(c.caretNode);
  return at.line >= 0 ? c.lines.GetItem(at.line) : nullptr;
}

// Copies UTF-8 text into a caller buffer of `size` bytes, cut on a character boundary and
// always terminated. Returns the length copied; -1 when it did not fit whole.
int CopyText(const std::string& text, char* buffer, int size) {
  // Even an empty text needs one byte for its terminator. Without this test a size of 0 would make
  // size - 1 negative, which as an unsigned length is huge, and the copy would no longer be
  // limited by the buffer.
  if (buffer == nullptr || size < 1) return -1;
  // One byte is kept for the terminator, and the loop then steps back while the first byte left
  // out is a UTF-8 continuation byte. Example: "abé" is the four bytes 61 62 C3 A9. With size 4, n
  // starts as 3; byte 3 is A9, a continuation, so n becomes 2; byte 2 is C3, which starts a
  // character, so the loop stops and "ab" is copied.
  std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
  while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  // An empty text that was copied whole gives 0, so callers must test for a negative result to
  // find a cut text, not for zero.
  return n == text.size() ? static_cast<int>(n) : -1;
}

// A row with this handler counts as served and does nothing, which is different from a row whose
// handler is null.
LRESULT Zero(CEditCtrl&, WPARAM, LPARAM) { return 0; }
// The answer to WM_ERASEBKGND. Nonzero tells the system that the background has been dealt with,
// so nothing is cleared before WM_PAINT and the painting has to cover the whole area itself.
LRESULT One(CEditCtrl&, WPARAM, LPARAM) { return 1; }

// --- standard messages ---

LRESULT OnSetFocus(CEditCtrl& c, WPARAM, LPARAM) {
  // The bit is set before the parent is told and before the selection is set again, so that both
  // steps already find the control marked as focused.
  c.styleWord |= SW_FOCUS;
  c.NotifyParent(EN_SETFOCUS);
  // The caret is placed again; the selection itself is what it was: no QLN_SELCHANGE.
  if (c.caretNode != nullptr) c.SetSelection(c.caretNode, c.anchorNode, 0, 0);
  return 0;
}

// Undoes what OnSetFocus did, in the same order: first the bit, then the word to the parent, then
// the caret. wParam is the window that receives the focus and can be null when no window does.
LRESULT OnKillFocus(CEditCtrl& c, WPARAM wParam, LPARAM) {
  const HWND gaining = reinterpret_cast<HWND>(wParam);
  // While a child window has the focus the control still counts as focused: the bit stays, the
  // parent hears nothing and the caret is not destroyed. When the focus comes back from the child,
  // OnSetFocus runs again, so a parent can receive EN_SETFOCUS twice with no EN_KILLFOCUS between.
  if (gaining != nullptr && IsChild(c.hwnd, gaining)) return 0;  // the control's own field
  // The complement is computed as an int with all its upper bits set; the cast brings it back to
  // the 16 bits of the style word, so that only the focus bit is cleared.
  c.styleWord &= static_cast<std::uint16_t>(~SW_FOCUS);
  c.NotifyParent(EN_KILLFOCUS);
  // A thread has one caret, and DestroyCaret takes no window argument: it destroys whatever caret
  // there is. The owner is compared because another window may have made its own caret by now, for
  // instance while the parent handled EN_KILLFOCUS.
  if (win::GetCaretState().owner == c.hwnd) {
    HideCaret(c.hwnd);
    DestroyCaret();
  }
  return 0;
}

// The caret is made again in the system's new width where it stands.
LRESULT OnWinIniChange(CEditCtrl& c, WPARAM wParam, LPARAM) {
  // wParam names the system setting that changed, and only the caret width matters here;
  // EditCaretWidth at the end reads that setting. Without a caret node there is no place to put a
  // caret, so nothing is done.
  if (wParam == SPI_SETCARETWIDTH && c.caretNode != nullptr) c.SetSelection(c.caretNode, c.anchorNode, 0, 1);
  return 0;
}

LRESULT OnWmGetFont(CEditCtrl& c, WPARAM, LPARAM) {
  FontEntry* entry = c.GetFontEntry(2, 0, 1);
  // By the convention of WM_GETFONT an answer of 0 means the system font, so a sender must be
  // ready for it and not select the handle unseen.
  return entry != nullptr ? reinterpret_cast<LRESULT>(entry->GetFont()) : 0;
}

// Keeps styleFlags, the control's own copy of the window style, in step with the window. The other
// handlers test the copy and not the window.
LRESULT OnStyleChanged(CEditCtrl& c, WPARAM wParam, LPARAM lParam) {
  const auto* change = Ptr<const STYLESTRUCT>(lParam);
  // The same message also reports changes of the extended style, with another index in wParam.
  // Taking those bits over would replace the copy with unrelated flags, hence the comparison with
  // GWL_STYLE.
  if (static_cast<int>(wParam) == GWL_STYLE && change != nullptr) c.styleFlags = change->styleNew;
  return 0;
}

// Decides key by key whether the control keeps a key or the dialog around it gets it. The tests go
// from the strongest to the weakest: styles that give a key away outright, then Tab, then Return
// and Escape, where the place of the caret decides; whatever is left belongs to the control.
LRESULT OnGetDlgCode(CEditCtrl& c, WPARAM wParam, LPARAM lParam) {
  const MSG* msg = Ptr<const MSG>(lParam);
  // The dialog manager also asks in general, with no message in lParam. Both that question and one
  // about anything other than a key press get the answer that the control wants all keys.
  if (msg == nullptr || msg->message != WM_KEYDOWN) return DLGC_WANTALLKEYS;
  const WPARAM key = msg->wParam;
  const std::uint32_t style = c.styleFlags;
  // Leaves the decision to the default procedure, with the parameters as they came, so that the
  // key gets its usual meaning in a dialog.
  auto toDialog = [&] { return DefWindowProcW(c.hwnd, WM_GETDLGCODE, wParam, lParam); };
  // These two styles hold wherever the caret stands, so they are tested before the caret's
  // surroundings are looked at.
  if (((style & QLS_TABTODIALOG) != 0 && key == VK_TAB) || ((style & QLS_ENTERTODIALOG) != 0 && key == VK_RETURN)) {
    return toDialog();
  }
  // Null both when there is no caret node and when the caret node has no parent. The tests below
  // treat the two cases alike, as a caret that is not inside any structure.
  const CCharNode* parent = c.caretNode != nullptr ? c.caretNode->GetParentNode() : nullptr;
  if (key == VK_TAB && (style & (QLS_READONLY | QLS_DIALOG)) != 0) {
    // In a read-only or dialog control Tab stays with the control only when the caret's parent is
    // something other than a span. In a span, or with no parent, Tab moves on through the dialog.
    // The conditional takes in the whole "and" expression before it, so a null parent also ends at
    // toDialog.
    return parent != nullptr && (parent->flags & NF_SPAN) == 0 ? DLGC_WANTALLKEYS : toDialog();
  }
  // GetKeyState is negative while a key is down, so both comparisons together ask for neither
  // Control nor Shift. Return or Escape with one of them held skips this branch and stays with the
  // control.
  if ((key == VK_RETURN || key == VK_ESCAPE) && (style & QLS_DIALOG) != 0 && GetKeyState(VK_CONTROL) >= 0 &&
      GetKeyState(VK_SHIFT) >= 0) {
    // Here any parent keeps the key, a span included, which differs from the Tab rule above. Only
    // a caret outside every structure lets Return and Escape reach the dialog.
    return parent != nullptr ? DLGC_WANTALLKEYS : toDialog();
  }
  return DLGC_WANTALLKEYS;
}


// The modifiers are those of the key's own moment (the thread's key state as of this
// message); lParam carries the repeat count and the scan code.
LRESULT OnWmKeyDown(CEditCtrl& c, WPARAM wParam, LPARAM lParam) {
  // The low word of lParam is the repeat count and bits 16 to 23 are the scan code. Example:
  // 0x001E0001 gives a count of 1 and scan code 0x1E. The extended-key flag in bit 24 is masked
  // off and does not reach OnKeyDown.
  const auto bits = static_cast<DWORD>(lParam);
  // OnKeyDown takes three flags in a row, Control, Shift and Alt (VK_MENU). They are all plain
  // bools, so a changed order would still compile and would only show as wrong shortcuts.
  return c.OnKeyDown(static_cast<UINT>(wParam), LOWORD(bits), (bits >> 16) & 0xFF, GetKeyState(VK_CONTROL) < 0,
                     GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_MENU) < 0);
}

// The delayed reading's timer and the next block of waiting lines; the step-box timers
// run their own procedures and never arrive here.
LRESULT OnWmTimer(CEditCtrl& c, WPARAM wParam, LPARAM lParam) {
  // The timer id in wParam tells the control's two timers apart; both are answered with 0 once
  // their work is done.
  if (wParam == CEditCtrl::kReadTimerId) {
    c.OnReadTimer(wParam);
    return 0;
  }
  if (wParam == CEditCtrl::kPlaceTimerId) {
    c.PlaceWaitingBlock();
    return 0;
  }
  // An id that is neither of the two is handed to the default procedure instead of being swallowed
  // here.
  return DefWindowProcW(c.hwnd, WM_TIMER, wParam, lParam);
}

// A 16-bit half of EM_SETSEL; 0xFFFF stands for -1. Positions past 0xFFFE cannot be
// named in 16 bits: QLM_SETSELRANGE takes them whole.
int Half(WORD value) { return value == 0xFFFF ? -1 : static_cast<int>(value); }

LRESULT OnSetSel(CEditCtrl& c, WPARAM wParam, LPARAM lParam) {
  const auto l = static_cast<std::uintptr_t>(lParam);
  return Bool(SelectPositions(c, Half(LOWORD(wParam)), Half(HIWORD(wParam)), Half(LOWORD(l)), Half(HIWORD(l))));
}

LRESULT OnGetModify(CEditCtrl& c, WPARAM, LPARAM) { return Bool((c.styleWord & SW_MODIFIED) != 0); }

// Sets or clears the modified flag and answers the new state. Nothing else happens here: the
// parent is not notified and the undo history stays as it is.
LRESULT OnSetModify(CEditCtrl& c, WPARAM wParam, LPARAM) {
  if (wParam != 0) {
    c.styleWord |= SW_MODIFIED;
  } else {
    c.styleWord &= static_cast<std::uint16_t>(~SW_MODIFIED);
  }
  return Bool(wParam != 0);
}

// --- private messages ---

// Documents: lParam of QLM_LOADDOCUMENT is an xml::Node* (a document node or a `body`;
// a QLLOADWATCHED* holding it with QLLOAD_WATCHREAD),
// of QLM_SAVEDOCUMENT an xml::Document* to fill, of QLM_GETRANGEDOCUMENT an
// xml::Document* that receives the new document.
LRESULT OnNewDocument(CEditCtrl& c, WPARAM, LPARAM) {
  // A new document takes the same way as a loaded one: Qlt_GetOrvaneDoc fills doc and LoadDocument
  // reads its body 0. When the filling answers 0 the handler leaves before LoadDocument, so the
  // document now in the control is not touched.
  xml::Document doc;
  if (Qlt_GetOrvaneDoc(&doc) == 0) return FALSE;
  return Bool(LoadDocument(c, doc.asNode(), 0) != 0);
}
LRESULT OnLoadDocument(CEditCtrl& c, WPARAM wParam, LPARAM lParam) {
  // A negative index (no body) carries no flags.
  const WPARAM flags = static_cast<int>(wParam) < 0 ? 0 : wParam & (QLLOAD_FREECONTENT | QLLOAD_WATCHREAD);
  const bool freeContent = (flags & QLLOAD_FREECONTENT) != 0;
  // wParam carries the body index and the flags in one number; taking out the flag bits that were
  // found leaves the index. Example: 2 combined with QLLOAD_FREECONTENT gives back 2. A negative
  // number such as -1 has all its upper bits set and would look as if it carried every flag, which
  // is why flags is 0 for it and the index arrives here whole.
  const int bodyIndex = static_cast<int>(wParam & ~flags);
  // The flag changes what lParam points to: a QLLOADWATCHED record instead of the node itself.
  // Flag and pointer must therefore match, since nothing in the pointer shows which of the two it
  // is.
  if ((flags & QLLOAD_WATCHREAD) != 0) {
    const auto* watched = Ptr<const QLLOADWATCHED>(lParam);
    // The record and the node inside it are tested separately, as either can be null. The
    // beforeRead member is passed on untested.
    if (watched == nullptr || watched->node == nullptr) return FALSE;
    return Bool(LoadDocument(c, *watched->node, bodyIndex, freeContent, watched->beforeRead) != 0);
  }
  const auto* node = Ptr<const xml::Node>(lParam);
  if (node == nullptr) return FALSE;
  return Bool(LoadDocument(c, *node, bodyIndex, freeContent) != 0);
}
LRESULT OnSaveDocument(CEditCtrl& c, WPARAM, LPARAM lParam) {
  auto* doc = Ptr<xml::Document>(lParam);
  return doc != nullptr ? Bool(WriteDocument(c, *doc) != 0) : FALSE;
}
// The answer is what InsertFragment returns, not reduced to TRUE or FALSE as in the neighbouring
// document handlers.
LRESULT OnInsertMarkup(CEditCtrl& c, WPARAM wParam, LPARAM lParam) {
  const auto* fragment = Ptr<const xml::Node>(lParam);
  if (fragment == nullptr) return FALSE;
  return c.InsertFragment(static_cast<int>(wParam), *fragment, true, nullptr, true);
}
LRESULT OnGetSelectionMarkup(CEditCtrl& c, WPARAM, LPARAM lParam) {
  auto* out = Ptr<xml::Node>(lParam);
  return out != nullptr ? Bool(c.GetSelectionXml(out)) : FALSE;
}
LRESULT OnPageSetup(CEditCtrl& c, WPARAM, LPARAM) { return Bool(c.UpdateTitleLine(true)); }

LRESULT OnPrint(CEditCtrl& c, WPARAM, LPARAM lParam) {
  // The name is UTF-8 and optional: null becomes an empty name. The control's own window is the
  // owner, and the final true stands where OnPrintEx passes the print member of its record.
  const char* name = reinterpret_cast<const char*>(lParam);
  return Bool(c.Print(c.hwnd, name != nullptr ? text::Utf8ToUtf16(name) : std::u16string(), true));
}

// The form of QLM_PRINT in which the host also chooses the owner window and the print switch. A
// null record is refused, while a null document name inside it only means an empty name.
LRESULT OnPrintEx(CEditCtrl& c, WPARAM, LPARAM lParam) {
  const auto* job = reinterpret_cast<const QLPRINTPARAM*>(lParam);
  if (job == nullptr) return FALSE;
  const std::u16string name = job->documentName != nullptr ? text::Utf8ToUtf16(job->documentName) : std::u16string();
  return Bool(c.Print(job->owner, name, job->print != FALSE));
}
LRESULT OnPageJump(CEditCtrl& c, WPARAM, LPARAM) { return JumpToPage(c); }
LRESULT OnPhraseList(CEditCtrl& c, WPARAM, LPARAM) { return c.ShowPhraseList(); }
LRESULT OnRegisterPhrase(CEditCtrl& c, WPARAM, LPARAM) { return c.RegisterSelectionAsPhrase(); }
// wParam packs two values. Example: 0x00010002 asks for range 2 and, because the high word is not
// zero, for the caret to be moved past it.
LRESULT OnGetRangeDocument(CEditCtrl& c, WPARAM wParam, LPARAM lParam) {
  const auto w = static_cast<std::uintptr_t>(wParam);
  return Bool(ExportDocument(c, Ptr<xml::Document>(lParam), LOWORD(w), HIWORD(w) != 0) != 0);
}
LRESULT OnGetLinesDocument(CEditCtrl& c, WPARAM wParam, LPARAM lParam) {
  // The record goes both ways: count comes in as the number of lines wanted and goes out as the
  // number written, and total is filled in as well.
  auto* lines = Ptr<QLLINESDOCUMENT>(lParam);
  if (lines == nullptr) return FALSE;
  // A body still being read is read past the lines asked for: the count then tells that
  // more follow.
  c.ReadWaitingLines(static_cast<int>(wParam) + std::max(lines->count, 0));
  lines->total = c.lines.GetCount();
  const int written = ExportLines(c, lines->document, static_cast<int>(wParam), lines->count);
  // This overwrites the number of lines asked for. A host that fetches a document in pieces has to
  // set count again before each call, or a short piece would limit the next one.
  lines->count = written;
  return Bool(written > 0);
}

// Turns the line parameter of the item data messages into a line. wParam is cut to an int first,
// so a sender's -1 arrives as -1 although the parameter is unsigned. Any index below -1 gives null
// without the list being asked.
CLineBlock* LineOf(CEditCtrl& c, WPARAM wParam) {
  const int index = static_cast<int>(wParam);
  if (index == -1) return CaretLine(c);  // -1: the caret's line
  return index >= 0 ? c.lines.GetItem(index) : nullptr;
}

// An answer of 0 can mean that there is no such line, but also that the line held 0 before.
LRESULT OnSetLineItemData(CEditCtrl& c, WPARAM wParam, LPARAM lParam) {
  CLineBlock* line = LineOf(c, wParam);
  return line != nullptr ? line->SetItemData(lParam) : 0;
}
// As with the setter, 0 stands both for a stored 0 and for a line that does not exist; a host that
// has to tell them apart should store only nonzero values.
LRESULT OnGetLineItemData(CEditCtrl& c, WPARAM wParam, LPARAM) {
  CLineBlock* line = LineOf(c, wParam);
  return line != nullptr ? line->GetItemData() : 0;
}

// Low word the point size; the face is copied, cut and terminated, when a buffer is given.
LRESULT OnGetFont(CEditCtrl& c, WPARAM wParam, LPARAM lParam) {
  // The face is optional and the size is not: without a buffer, or with a wParam that is not
  // positive, only the size is answered. The result of CopyText is not looked at, so a face name
  // that was cut is not reported.
  char* buffer = Ptr<char>(lParam);
  if (buffer != nullptr && static_cast<int>(wParam) > 0) CopyText(c.FaceName(), buffer, static_cast<int>(wParam));
  return MAKELONG(static_cast<WORD>(c.PointSize()), 0);
}

LRESULT OnSetColorInfo(CEditCtrl& c, WPARAM, LPARAM lParam) {
  // The colours are taken over first. When they are refused the handler leaves here, with the old
  // brush still in place and nothing repainted.
  if (!c.SetColorInfo(Ptr<const tagQLCOLORINFO>(lParam))) return FALSE;
  // The brush is a GDI object held by the control, so the old one has to be deleted before its
  // handle is overwritten, or one brush would leak with every change of colours.
  if (c.backgroundBrush != nullptr) DeleteObject(c.backgroundBrush);
  // Made from the background member, which SetColorInfo has already had the chance to change;
  // building the brush earlier would keep the former colour.
  c.backgroundBrush = CreateSolidBrush(c.background);
  c.InvalidateRect(nullptr, true);
  return TRUE;
}
LRESULT OnGetColorInfo(CEditCtrl& c, WPARAM, LPARAM lParam) {
  return Bool(c.GetColorInfo(Ptr<tagQLCOLORINFO>(lParam)));
}

LRESULT OnGetCaretInfo(CEditCtrl& c, WPARAM, LPARAM lParam) {
  auto* info = Ptr<QLCARETINFO>(lParam);
  return info != nullptr ? Bool(FillCaretInfo(c, *info)) : FALSE;
}
LRESULT OnSetCaretInfo(CEditCtrl& c, WPARAM, LPARAM lParam) {
  const auto* info = Ptr<const QLCARETINFO>(lParam);
  // The caret line must be an existing one, from 0 to the count minus 1; so -1, which EM_SETSEL
  // lets through to SelectPositions, is refused here. The index and the anchor are not tested at
  // this point and go on as they are.
  if (info == nullptr || info->caretLine < 0 || info->caretLine >= c.lines.GetCount()) return FALSE;
  return Bool(SelectPositions(c, info->caretLine, info->caretIndex, info->anchorLine, info->anchorIndex));
}
LRESULT OnGetCaretLevel(CEditCtrl& c, WPARAM, LPARAM) {
  // Without a caret node the answer is -1.
  return c.caretNode != nullptr ? c.caretNode->GetDisplayLevel() : -1;
}
// Tells only whether lParam is nonzero; the pointer is not followed.
LRESULT OnIsValidParam(CEditCtrl&, WPARAM, LPARAM lParam) { return Bool(lParam != 0); }
LRESULT OnGetInputMode(CEditCtrl& c, WPARAM, LPARAM) { return c.inputMode; }

// --- undo and redo ---
LRESULT OnUndo(CEditCtrl& c, WPARAM, LPARAM) { return Bool(c.undoManager.Undo()); }
LRESULT OnRedo(CEditCtrl& c, WPARAM, LPARAM) { return Bool(c.undoManager.Redo()); }
LRESULT OnClear(CEditCtrl& c, WPARAM, LPARAM) { return Bool(c.ClearCommand()); }

// --- clipboard ---
// The confirmation of a clipboard command that did something: a reading string, so that
// it is said in the language of the read-setting file.
void SayDone(const CEditCtrl& c, const char16_t* text) {
  // Three conditions must hold: the control's own echo switch is on, speech output has been
  // started, and there is a text to say. The callers come here only after their command has
  // succeeded, so a failed copy, cut or paste stays silent and just answers FALSE.
  if (c.speechEcho && IsSpeechStarted() && text != nullptr && *text != u'\0') OrvaneVXR_ReadTextW(text, 1, 1);
}
// wParam and lParam both -1: the whole document.
LRESULT OnCopy(CEditCtrl& c, WPARAM wParam, LPARAM lParam) {
  // The usual WM_COPY comes with 0 in both parameters. They are passed on as signed numbers, so
  // that the pair of -1 keeps its meaning.
  if (!c.CopySelection(static_cast<int>(wParam), static_cast<int>(lParam))) return FALSE;
  SayDone(c, QRDSTR_EditCopy);
  return TRUE;
}
LRESULT OnCut(CEditCtrl& c, WPARAM, LPARAM) {
  // Cutting is a single call of Delete, not a copy followed by a removal, so there is one result
  // to test and the confirmation is spoken only after the whole cut.
  if (!c.Delete(true, true, false)) return FALSE;
  SayDone(c, QRDSTR_EditCut);
  return TRUE;
}
// Confirmed only when the clipboard's contents went into the document.
LRESULT OnPaste(CEditCtrl& c, WPARAM wParam, LPARAM) {
  if (!c.Paste(static_cast<UINT>(wParam))) return FALSE;
  SayDone(c, QRDSTR_EditPaste);
  return TRUE;
}
LRESULT OnCanUndo(CEditCtrl& c, WPARAM, LPARAM) { return Bool(c.undoManager.CanUndo()); }
LRESULT OnCanRedo(CEditCtrl& c, WPARAM, LPARAM) { return Bool(c.undoManager.CanRedo()); }

// The style-word bit of a format for the current mode.
LRESULT FormatBit(const CEditCtrl& c, std::uint16_t textBit, std::uint16_t mathBit) {
  // The style word has separate bits for text and for math, and the input mode picks which of them
  // is reported; every mode other than IM_MATH reads the text bit. The setters for italic and bold
  // answer the text bit in any mode, so in math mode their answer can differ from what these
  // getters report.
  return Bool((c.styleWord & (c.inputMode == IM_MATH ? mathBit : textBit)) != 0);
}
LRESULT OnGetItalic(CEditCtrl& c, WPARAM, LPARAM) { return FormatBit(c, SW_TEXT_ITALIC, SW_MATH_ITALIC); }
LRESULT OnGetBold(CEditCtrl& c, WPARAM, LPARAM) { return FormatBit(c, SW_TEXT_BOLD, SW_MATH_BOLD); }
LRESULT OnGetUnderline(CEditCtrl& c, WPARAM, LPARAM) { return FormatBit(c, SW_TEXT_UNDERLINE, SW_MATH_UNDERLINE); }
LRESULT OnGetStrikeout(CEditCtrl& c, WPARAM, LPARAM) { return FormatBit(c, SW_TEXT_STRIKE, SW_MATH_STRIKE); }

// Answers the new value and not the previous one, as the option flag, read-on-move, select-on-jump
// and user flag setters below do too.
LRESULT OnSetCtrlUpDownSuper(CEditCtrl& c, WPARAM wParam, LPARAM) {
  c.ctrlAndUpDownSuper = wParam != 0;
  return Bool(c.ctrlAndUpDownSuper);
}
LRESULT OnGetCtrlUpDownSuper(CEditCtrl& c, WPARAM, LPARAM) { return Bool(c.ctrlAndUpDownSuper); }

LRESULT OnMoveCaret(CEditCtrl& c, WPARAM wParam, LPARAM lParam) {
  // The kind is in the low word of wParam and the option in the high word, while lParam is the
  // signed number of lines. MoveCaret wants the count first. Example: wParam 0x00000001 with
  // lParam 3 becomes MoveCaret(3, 1, 0), a move by three lines without the option.
  const auto w = static_cast<DWORD>(wParam);
  return Bool(c.MoveCaret(static_cast<int>(lParam), LOWORD(w), HIWORD(w)));
}
LRESULT OnHtmlSpanMessage(CEditCtrl& c, WPARAM wParam, LPARAM) { return Bool(c.OnHtmlSpan(wParam != 0)); }
LRESULT OnRemoveAnchor(CEditCtrl& c, WPARAM, LPARAM) { return Bool(c.UnwrapAnchor()); }
LRESULT OnLinkMessage(CEditCtrl& c, WPARAM, LPARAM) { return Bool(c.OnLink()); }
LRESULT OnCopyAsPicture(CEditCtrl& c, WPARAM wParam, LPARAM lParam) {
  return Bool(c.CopyAsPicture(wParam != 0, static_cast<int>(lParam)));
}
LRESULT OnIsInHtmlSpan(CEditCtrl& c, WPARAM, LPARAM) {
  // Only the node at the start of the selection is judged; a selection that begins outside an HTML
  // span and runs into one answers FALSE.
  const CCharNode* start = c.GetSelectionStart();
  return Bool(start != nullptr && start->IsHtmlSpan());
}
// With no caret line the answer is 0, which is also the number for left alignment. The two
// handlers after this one answer 0 in the same case, so a host cannot tell an absent line from a
// line with that value.
LRESULT OnGetAlign(CEditCtrl& c, WPARAM, LPARAM) {
  const CLineBlock* line = CaretLine(c);
  return line != nullptr ? line->GetAlign() : 0;
}
LRESULT OnGetFontSize(CEditCtrl& c, WPARAM, LPARAM) {
  const CLineBlock* line = CaretLine(c);
  return line != nullptr ? line->GetFontSizeStep() : 0;
}
LRESULT OnGetLineStyle(CEditCtrl& c, WPARAM, LPARAM) {
  const CLineBlock* line = CaretLine(c);
  return line != nullptr ? line->GetLineStyle() : 0;
}

LRESULT OnGetSpaceMode(CEditCtrl& c, WPARAM, LPARAM) { return c.spaceMode; }
LRESULT OnSetSpaceMode(CEditCtrl& c, WPARAM wParam, LPARAM lParam) {
  // Only the low three bits count, so a wParam of 9 sets mode 1.
  const auto mode = static_cast<std::uint16_t>(wParam & 0x7);
  const bool changed = mode != c.spaceMode;
  c.spaceMode = mode;
  // The mode has been stored by now in any case. FALSE means that no repaint was made, either
  // because the mode was the same or because lParam did not ask for one; it does not mean that the
  // mode was refused.
  if (!changed || lParam == 0) return FALSE;
  c.InvalidateRect(nullptr, true);
  return TRUE;
}
LRESULT OnGetEntityMode(CEditCtrl& c, WPARAM, LPARAM) { return c.entityMode; }
LRESULT OnSetEntityMode(CEditCtrl& c, WPARAM wParam, LPARAM) {
  // wParam is unsigned, so this one comparison refuses negative numbers as well: -1 arrives as the
  // largest value there is.
  if (wParam > 2) return FALSE;
  c.entityMode = static_cast<int>(wParam);
  c.InvalidateRect(nullptr, true);
  return TRUE;
}

// The spacing is reported only while QLS_NOPAGEFRAME is set. Otherwise the answer is 0, although
// pageSpacingX still holds its value.
LRESULT OnGetPageSpacing(CEditCtrl& c, WPARAM, LPARAM) {
  return (c.styleFlags & QLS_NOPAGEFRAME) != 0 ? c.pageSpacingX : 0;
}
LRESULT OnSetSectionStart(CEditCtrl& c, WPARAM wParam, LPARAM) {
  // The number is stored before NumberHeadings runs, so that the headings are numbered with the
  // new start, and the repaint comes last to show the result.
  c.firstSectionNumber = static_cast<int>(wParam);
  c.NumberHeadings();
  c.InvalidateRect(nullptr, true);
  return c.firstSectionNumber;
}

LRESULT OnGetMouseTimer(CEditCtrl& c, WPARAM, LPARAM) { return c.mouseTimerPeriod; }

// Answers whether the window differs from the one set before, so setting the same window twice
// gives FALSE the second time. Null is accepted and takes the notification window away.
LRESULT OnSetNotifyWindow(CEditCtrl& c, WPARAM wParam, LPARAM) {
  const HWND window = reinterpret_cast<HWND>(wParam);
  const bool changed = window != c.notifyWindow;
  c.notifyWindow = window;
  return Bool(changed);
}
LRESULT OnGetNotifyWindow(CEditCtrl& c, WPARAM, LPARAM) { return reinterpret_cast<LRESULT>(c.notifyWindow); }

LRESULT OnSetHighlightLevel(CEditCtrl& c, WPARAM wParam, LPARAM) {
  // Only the low byte is kept: 0x102 sets level 2.
  c.highlightLevel = static_cast<std::uint8_t>(wParam & 0xFF);
  c.InvalidateRect(nullptr, true);
  return 0;
}
// The labels' style bit set or cleared; the switch follows the style (shown only in the
// plain display).
LRESULT OnSetLineStyleLabels(CEditCtrl& c, WPARAM wParam, LPARAM) {
  // Only the labels' bit changes: the control's other flags (the page frame among them,
  // which QLM_SETPAGEFRAME keeps in the control alone) stay as they are.
  const auto labels = [wParam](std::uint32_t style) {
    return wParam != 0 ? style | QLS_LINESTYLELABELS : style & ~static_cast<std::uint32_t>(QLS_LINESTYLELABELS);
  };
  // Worked out from the control's copy before the window is touched. Setting GWL_STYLE below makes
  // the system send WM_STYLECHANGED, and OnStyleChanged then replaces styleFlags with the window's
  // bits; computed after that, the flags held only in the control would be lost.
  const std::uint32_t flags = labels(c.styleFlags);
  // The window's own style is read and changed by itself, with the same one-bit edit, so that
  // neither style word is copied over the other.
  if (c.hwnd != nullptr) {
    SetWindowLongPtrW(c.hwnd, GWL_STYLE,
                      static_cast<LONG_PTR>(labels(static_cast<std::uint32_t>(GetWindowLongPtrW(c.hwnd, GWL_STYLE)))));
  }
  // Puts the control's own flags back after OnStyleChanged may have replaced them during the call
  // above. UpdateLineStyleLabels comes afterwards, as it has to find the final bits.
  c.styleFlags = flags;
  c.UpdateLineStyleLabels();
  return 0;
}
// Reads the shared switch and not the style bit of the control that was asked; the two are
// different things, since the labels can be asked for in the style and still not be shown.
LRESULT OnGetLineStyleLabels(CEditCtrl&, WPARAM, LPARAM) { return Bool(bShowLineStyleLabels); }
LRESULT OnGetSpeechEcho(CEditCtrl& c, WPARAM, LPARAM) { return Bool(c.speechEcho); }
// The readings on request speak only while the speech echo is on, as every reading of
// the control.
LRESULT OnSpeakSelection(CEditCtrl& c, WPARAM, LPARAM) {
  if (c.speechEcho && c.HasSelection()) c.ReadSelectionInLine();
  return 0;
}
LRESULT OnSpeakDocument(CEditCtrl& c, WPARAM, LPARAM) {
  if (c.speechEcho) c.ReadWholeDocument();
  return 0;
}
// The answer is TRUE even when the echo is off and nothing was read, so it does not tell whether
// anything was spoken.
LRESULT OnSpeakCaretChar(CEditCtrl& c, WPARAM, LPARAM) {
  if (c.speechEcho) ReadCaretCharInDetail(c);
  return TRUE;
}
LRESULT OnSetHighlightMode(CEditCtrl& c, WPARAM wParam, LPARAM) {
  c.highlightMode = wParam != 0;
  c.InvalidateRect(nullptr, true);
  return 0;
}
LRESULT OnGetHighlightMode(CEditCtrl& c, WPARAM, LPARAM) { return Bool(c.highlightMode); }
LRESULT OnYomi(CEditCtrl& c, WPARAM, LPARAM) { return Bool(c.OnYomiCommand()); }
LRESULT OnRuby(CEditCtrl& c, WPARAM, LPARAM) { return Bool(c.OnRubyCommand()); }
LRESULT OnCombinePhrase(CEditCtrl& c, WPARAM, LPARAM lParam) { return Bool(c.CombinePhrase(lParam != 0)); }
// The three cue messages share InsertReadingCue: its first argument is true only for the combining
// cue, and its second only for the Ex form of the split.
LRESULT OnInsertHighlightSplit(CEditCtrl& c, WPARAM, LPARAM) { return Bool(c.InsertReadingCue(false, false)); }
LRESULT OnInsertHighlightSplitEx(CEditCtrl& c, WPARAM, LPARAM) { return Bool(c.InsertReadingCue(false, true)); }
LRESULT OnInsertHighlightCombine(CEditCtrl& c, WPARAM, LPARAM) { return Bool(c.InsertReadingCue(true, false)); }

// Writes one marked range as six 32-bit numbers: start line, start index, end line, end index and
// the two kept values. The message carries no buffer size, so the sender must provide room for all
// six. Null skips the range, which lets a host ask for only one of the two.
void CopyMarks(const MarkedRange& range, std::int32_t* out) {
  if (out == nullptr) return;
  const std::array<std::int32_t, 6> values{range.startLine, range.startIndex, range.endLine,
                                           range.endIndex,  range.kept[0],    range.kept[1]};
  std::copy(values.begin(), values.end(), out);
}
// Both parameters are output pointers here, wParam for the first range and lParam for the second.
// The answer is TRUE whatever was filled in.
LRESULT OnGetMarks(CEditCtrl& c, WPARAM wParam, LPARAM lParam) {
  CopyMarks(c.markedRanges[0], Ptr<std::int32_t>(wParam));
  CopyMarks(c.markedRanges[1], Ptr<std::int32_t>(lParam));
  return TRUE;
}

// Shared by both layout options; value refers to the member of the control that holds the option.
// The answer tells whether the switch changed, not its new state, so setting an option to the
// value it already has gives FALSE.
LRESULT SetLayoutSwitch(CEditCtrl& c, bool& value, WPARAM wParam, LPARAM lParam) {
  const bool on = wParam != 0;
  // Leaving early spares a new layout of the whole document when nothing changes.
  if (on == value) return FALSE;
  // Stored before Reformat, so that the lines are laid out under the new setting. lParam only
  // decides the second argument of Reformat; the window is invalidated with or without it.
  value = on;
  c.Reformat(0, lParam != 0 ? 1 : 0);
  c.InvalidateRect(nullptr, true);
  return TRUE;
}
LRESULT OnSetLayoutOption1(CEditCtrl& c, WPARAM w, LPARAM l) { return SetLayoutSwitch(c, c.layoutSwitch1, w, l); }
LRESULT OnGetLayoutOption1(CEditCtrl& c, WPARAM, LPARAM) { return Bool(c.layoutSwitch1); }
LRESULT OnSetLayoutOption2(CEditCtrl& c, WPARAM w, LPARAM l) { return SetLayoutSwitch(c, c.layoutSwitch2, w, l); }
LRESULT OnGetLayoutOption2(CEditCtrl& c, WPARAM, LPARAM) { return Bool(c.layoutSwitch2); }

LRESULT OnGetCaretYomi(CEditCtrl& c, WPARAM wParam, LPARAM lParam) {
  if (c.caretNode == nullptr) return 0;
  // The buffer comes from lParam and its size from wParam, so they are passed in the opposite
  // order to the message's own. The title and alternative text handlers below do the same.
  return c.caretNode->GetYomi(Ptr<char>(lParam), static_cast<int>(wParam), true);
}
LRESULT OnGetPictureSize(CEditCtrl& c, WPARAM wParam, LPARAM) {
  // The picture's size is two numbers but a message has one result, so the first is answered and
  // the second goes through the pointer in wParam, which may be null. Without a caret node the
  // second is written as 0 instead of being left alone, so the sender does not read an old value.
  int second = 0;
  const int first = c.caretNode != nullptr ? c.caretNode->GetPictureSize(&second) : 0;
  if (auto* out = Ptr<int>(wParam); out != nullptr) *out = c.caretNode != nullptr ? second : 0;
  return first;
}
LRESULT OnGetPictureTitle(CEditCtrl& c, WPARAM wParam, LPARAM lParam) {
  return c.caretNode != nullptr ? c.caretNode->GetPictureTitle(Ptr<char>(lParam), static_cast<int>(wParam)) : 0;
}
LRESULT OnGetPictureAlt(CEditCtrl& c, WPARAM wParam, LPARAM lParam) {
  return c.caretNode != nullptr ? c.caretNode->GetPictureAltText(Ptr<char>(lParam), static_cast<int>(wParam)) : 0;
}

// wParam the attribute name, lParam a QLTEXTBUFFER. FALSE when the attribute is missing
// or its value does not fit (the buffer then holds an empty text).
LRESULT OnGetLineAttribute(CEditCtrl& c, WPARAM wParam, LPARAM lParam) {
  const char* name = Ptr<const char>(wParam);
  auto* out = Ptr<QLTEXTBUFFER>(lParam);
  if (name == nullptr || out == nullptr || out->text == nullptr || out->size < 1) return FALSE;
  // Emptied before the line is looked up, so that the ways out below leave a terminated, empty
  // text behind.
  out->text[0] = '\0';
  const CLineBlock* line = CaretLine(c);
  // The attribute is looked for before its text is fetched, which separates an absent attribute
  // from an empty one: the first answers FALSE, the second TRUE with an empty text.
  if (line == nullptr || !line->FindParagraphAttribute(name)) return FALSE;
  const std::string value = text::Utf16ToUtf8(line->GetParagraphAttributeText(name, u""));
  // CopyText leaves the part that fitted in the buffer, and it is wiped here so that a host cannot
  // take a cut value for the whole. The size must include the terminator: the value "left" needs 5
  // bytes, and with 4 the answer is FALSE.
  if (CopyText(value, out->text, out->size) < 0) {
    out->text[0] = '\0';
    return FALSE;
  }
  return TRUE;
}
LRESULT OnGetLineReadMode(CEditCtrl& c, WPARAM, LPARAM) {
  const CLineBlock* line = CaretLine(c);
  return line != nullptr ? line->GetParagraphAttributeNumber("read_mode", -1, false) : -1;
}

LRESULT OnSetOptionFlag(CEditCtrl& c, WPARAM wParam, LPARAM) {
  c.optionFlag = wParam != 0;
  return Bool(c.optionFlag);
}
LRESULT OnGetOptionFlag(CEditCtrl& c, WPARAM, LPARAM) { return Bool(c.optionFlag); }
LRESULT OnSetChemicalMode(CEditCtrl& c, WPARAM wParam, LPARAM) { return Bool(c.SetChemicalInput(wParam != 0)); }
LRESULT OnGetChemicalMode(CEditCtrl& c, WPARAM, LPARAM) { return Bool(c.GetChemicalInput()); }

LRESULT OnModifyStyle(CEditCtrl& c, WPARAM wParam, LPARAM lParam) {
  const auto style = static_cast<std::uint32_t>(GetWindowLongPtrW(c.hwnd, GWL_STYLE));
  // Bits are removed first and added afterwards, so a bit named in both parameters ends up set.
  // Example: style 5, remove 1, add 2 gives 4 and then 6.
  const std::uint32_t changed = (style & ~static_cast<std::uint32_t>(wParam)) | static_cast<std::uint32_t>(lParam);
  SetWindowLongPtrW(c.hwnd, GWL_STYLE, static_cast<LONG_PTR>(changed));
  // The starting point was the window's style, and the copy is now made equal to it, unlike in
  // OnSetLineStyleLabels, where the control's own flags are kept apart. The labels are updated
  // after this because they follow the copy.
  c.styleFlags = changed;
  c.UpdateLineStyleLabels();
  return TRUE;
}
LRESULT OnIsLineInList(CEditCtrl& c, WPARAM, LPARAM) {
  const CLineBlock* line = CaretLine(c);
  return Bool(line != nullptr && line->IsExList());
}
LRESULT OnIsInSpan(CEditCtrl& c, WPARAM, LPARAM) {
  const CCharNode* caret = c.caretNode;
  if (caret == nullptr) return FALSE;
  const CCharNode* parent = caret->GetParentNode();
  // Looks at the caret node and its direct parent only; an anchor further up is not found.
  return Bool(caret->IsAnchor() || (parent != nullptr && parent->IsAnchor()));
}
LRESULT OnSetSpacing(CEditCtrl& c, WPARAM, LPARAM lParam) {
  // lParam points to two 32-bit numbers, the extra line gap and then the text spacing. No size
  // comes with the message, so the array must hold both; OnGetSpacing writes them back in the same
  // order.
  const auto* values = Ptr<const std::int32_t>(lParam);
  if (values == nullptr) return FALSE;
  c.extraLineGap = values[0];
  c.textSpacing = values[1];
  // Runs once, after both values are stored, so that the document is laid out a single time with
  // the final pair.
  c.Reformat(0, 1);
  return TRUE;
}
LRESULT OnGetSpacing(CEditCtrl& c, WPARAM, LPARAM lParam) {
  auto* values = Ptr<std::int32_t>(lParam);
  if (values == nullptr) return FALSE;
  values[0] = c.extraLineGap;
  values[1] = c.textSpacing;
  return TRUE;
}
LRESULT OnSetReadOnMove(CEditCtrl& c, WPARAM wParam, LPARAM) {
  c.readOnMove = wParam != 0;
  return Bool(c.readOnMove);
}
LRESULT OnGetReadOnMove(CEditCtrl& c, WPARAM, LPARAM) { return Bool(c.readOnMove); }
LRESULT OnSetSelectOnJump(CEditCtrl& c, WPARAM wParam, LPARAM) {
  c.selectOnJump = wParam != 0;
  return Bool(c.selectOnJump);
}
LRESULT OnGetSelectOnJump(CEditCtrl& c, WPARAM, LPARAM) { return Bool(c.selectOnJump); }
LRESULT OnSetUserFlag(CEditCtrl& c, WPARAM wParam, LPARAM) {
  c.userFlag = wParam != 0;
  return Bool(c.userFlag);
}
LRESULT OnGetUserFlag(CEditCtrl& c, WPARAM, LPARAM) { return Bool(c.userFlag); }

// The new size in the parameters is not used; UpdateScrollInfo gets only the control and supplies
// the answer.
LRESULT OnSize(CEditCtrl& c, WPARAM, LPARAM) { return c.UpdateScrollInfo(); }
LRESULT OnPaint(CEditCtrl& c, WPARAM, LPARAM) { return c.OnPaint(); }
// Only the request in the low word is passed on. For thumb messages the high word holds a position
// of 16 bits, which is not handed to OnScroll, here or in the horizontal case.
LRESULT OnVScroll(CEditCtrl& c, WPARAM wParam, LPARAM) { return c.OnScroll(true, LOWORD(wParam)); }
LRESULT OnHScroll(CEditCtrl& c, WPARAM wParam, LPARAM) { return c.OnScroll(false, LOWORD(wParam)); }

// The mouse messages with a point: x and y (signed) from lParam, the keys in wParam.
template <LRESULT (CEditCtrl::*Handler)(int, int, WPARAM)>
LRESULT MouseAt(CEditCtrl& c, WPARAM wParam, LPARAM lParam) {
  // The handler is a template argument, so each use in the table is an ordinary function of the
  // table's handler type. The signed macros matter when the mouse is captured and leaves the
  // window: an x of 0xFFFD must arrive as -3, not as 65533.
  return (c.*Handler)(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), wParam);
}
LRESULT OnMouseWheel(CEditCtrl& c, WPARAM wParam, LPARAM lParam) {
  // The wheel distance is the high word taken as a signed number: 0xFF88 is -120, one notch
  // towards the user, and without the cast it would read as 65416. The point of a wheel message is
  // in screen coordinates, unlike that of the other mouse messages, which is relative to the
  // client area.
  const auto delta = static_cast<std::int16_t>(HIWORD(wParam));
  return c.OnMouseWheel(LOWORD(wParam), delta, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
}
LRESULT OnInsertPicture(CEditCtrl& c, WPARAM, LPARAM) { return c.InsertPicture(nullptr, 0, 0); }

LRESULT OnGetInstance(CEditCtrl&, WPARAM, LPARAM) { return reinterpret_cast<LRESULT>(EditControlInstance()); }

// The document's text for the host's accessibility; 0 for any other object.
LRESULT OnGetObject(CEditCtrl& c, WPARAM, LPARAM lParam) {
  // Object ids are 32-bit numbers, so the parameter is cut to that width before the comparison;
  // the result is then the same however the upper half was filled.
  if (static_cast<LONG>(lParam) != win::kObjIdTextProvider) return 0;
  // The cast to the provider type comes before the address is turned into a number, because the
  // receiver will read the number as a pointer to exactly that type. With a derived class the base
  // part may lie at another address than the object itself.
  return reinterpret_cast<LRESULT>(static_cast<win::AccessibleTextProvider*>(&c.AccessibleText()));
}

// Find and replace (editctl/find/).
LRESULT OnFindReplace(CEditCtrl& c, WPARAM wParam, LPARAM) {
  return c.RunFindReplaceDialog(static_cast<UINT>(wParam));
}
LRESULT OnMathFindDialog(CEditCtrl& c, WPARAM, LPARAM) { return c.RunMathFindDialog(); }
LRESULT OnMathReplaceDialog(CEditCtrl& c, WPARAM, LPARAM) { return c.RunMathReplaceDialog(); }
LRESULT OnClearMarks(CEditCtrl& c, WPARAM, LPARAM) {
  c.ClearMarkedRanges(true, true);
  return 0;
}

// One row per number: name, parameters, result and the handler (null: not served yet).
constexpr EditMessageRow kRows[] = {
    // --- standard messages ---
    {WM_CREATE, EditMessageKind::Standard, "WM_CREATE", "CREATESTRUCT*", "", "0 made, -1 refused", nullptr},
    {WM_DESTROY, EditMessageKind::Standard, "WM_DESTROY", "0", "", "0", nullptr},
    {WM_SIZE, EditMessageKind::Standard, "WM_SIZE", "client size", "", "0 for an empty client area, else 1", OnSize},
    {WM_SETFOCUS, EditMessageKind::Standard, "WM_SETFOCUS", "window losing focus", "", "0", OnSetFocus},
    {WM_KILLFOCUS, EditMessageKind::Standard, "WM_KILLFOCUS", "window gaining focus", "", "0", OnKillFocus},
    {WM_PAINT, EditMessageKind::Standard, "WM_PAINT", "0", "", "0", OnPaint},
    {WM_ERASEBKGND, EditMessageKind::Standard, "WM_ERASEBKGND", "HDC", "", "1", One},
    {WM_WININICHANGE, EditMessageKind::Standard, "WM_WININICHANGE", "SPI action", "", "0", OnWinIniChange},
    {WM_DRAWITEM, EditMessageKind::Standard, "WM_DRAWITEM", "control id", "DRAWITEMSTRUCT*", "TRUE when drawn", [](CEditCtrl& c, WPARAM w, LPARAM l) -> LRESULT { return c.OnDrawItem(static_cast<int>(w), Ptr<const DRAWITEMSTRUCT>(l)); }},
    {WM_MEASUREITEM, EditMessageKind::Standard, "WM_MEASUREITEM", "MEASUREITEMSTRUCT*", "", "0", Zero},
    {WM_GETFONT, EditMessageKind::Standard, "WM_GETFONT", "0", "", "HFONT", OnWmGetFont},
    {WM_COMPAREITEM, EditMessageKind::Standard, "WM_COMPAREITEM", "-", "", "0", Zero},
    {WM_INITMENUPOPUP, EditMessageKind::Standard, "WM_INITMENUPOPUP", "-", "", "0", Zero},
    {QLM_IDLE1031, EditMessageKind::Standard, "QLM_IDLE1031", "-", "", "0", Zero},
    {WM_CONTEXTMENU, EditMessageKind::Standard, "WM_CONTEXTMENU", "HWND, screen point", "", "0", [](CEditCtrl& c, WPARAM, LPARAM) -> LRESULT { return c.OnContextMenu(); }},
    {WM_STYLECHANGED, EditMessageKind::Standard, "WM_STYLECHANGED", "STYLESTRUCT*", "", "0", OnStyleChanged},
    {WM_GETDLGCODE, EditMessageKind::Standard, "WM_GETDLGCODE", "MSG*", "", "DLGC_*", OnGetDlgCode},
    {WM_GETOBJECT, EditMessageKind::Standard, "WM_GETOBJECT", "flags", "object id", "the text provider for kObjIdTextProvider, else 0", OnGetObject},
    {EM_GETSEL, EditMessageKind::Standard, "EM_GETSEL", "out DWORD* caret, out DWORD* anchor", "", "BOOL; -1 when a position passes 16 bits (QLM_GETSELRANGE)", QueryGetSel},
    {EM_SETSEL, EditMessageKind::Standard, "EM_SETSEL", "MAKELONG(line, index) caret, anchor", "", "BOOL", OnSetSel},
    {EM_GETMODIFY, EditMessageKind::Standard, "EM_GETMODIFY", "0", "", "BOOL", OnGetModify},
    {EM_SETMODIFY, EditMessageKind::Standard, "EM_SETMODIFY", "BOOL", "", "BOOL", OnSetModify},
    {EM_CANUNDO, EditMessageKind::Standard, "EM_CANUNDO", "0", "", "BOOL", OnCanUndo},
    {EM_UNDO, EditMessageKind::Standard, "EM_UNDO", "0", "", "BOOL", OnUndo},
    {WM_KEYDOWN, EditMessageKind::Standard, "WM_KEYDOWN", "virtual key", "", "0", OnWmKeyDown},
    {WM_KEYUP, EditMessageKind::Standard, "WM_KEYUP", "virtual key", "", "0", [](CEditCtrl& c, WPARAM w, LPARAM l) -> LRESULT { return c.OnKeyUp(static_cast<UINT>(w), l); }},
    {WM_CHAR, EditMessageKind::Standard, "WM_CHAR", "character", "", "0", [](CEditCtrl& c, WPARAM w, LPARAM l) -> LRESULT { return c.OnChar(w, LOWORD(static_cast<DWORD>(l)), l); }},
    {WM_DEADCHAR, EditMessageKind::Standard, "WM_DEADCHAR", "character", "", "0", [](CEditCtrl& c, WPARAM w, LPARAM l) -> LRESULT { return c.OnDeadChar(w, l); }},
    {WM_SYSKEYDOWN, EditMessageKind::Standard, "WM_SYSKEYDOWN", "virtual key", "", "0", [](CEditCtrl& c, WPARAM w, LPARAM l) -> LRESULT { return c.OnSysKeyDown(w, l); }},
    {WM_SYSKEYUP, EditMessageKind::Standard, "WM_SYSKEYUP", "virtual key", "", "0", [](CEditCtrl& c, WPARAM w, LPARAM l) -> LRESULT { return c.OnSysKeyUp(w, l); }},
    {WM_IME_COMPOSITION, EditMessageKind::Standard, "WM_IME_COMPOSITION", "last character", "GCS_* parts", "0 for a result string, else DefWindowProc", [](CEditCtrl& c, WPARAM w, LPARAM l) -> LRESULT { return c.OnImeComposition(w, l); }},
    {WM_IME_NOTIFY, EditMessageKind::Standard, "WM_IME_NOTIFY", "IMN_* command", "command data", "1 read-only open-status change, 0 closed for the candidate box, else DefWindowProc", [](CEditCtrl& c, WPARAM w, LPARAM l) -> LRESULT { return c.OnImeNotify(w, l); }},
    {WM_COMMAND, EditMessageKind::Standard, "WM_COMMAND", "LOWORD command id, HIWORD notification code", "control window", "per command; 0 when not served", [](CEditCtrl& c, WPARAM w, LPARAM l) -> LRESULT { return c.OnCommand(LOWORD(static_cast<DWORD>(w)), HIWORD(static_cast<DWORD>(w)), reinterpret_cast<HWND>(l)); }},
    {WM_TIMER, EditMessageKind::Standard, "WM_TIMER", "timer id", "", "0", OnWmTimer},
    {WM_HSCROLL, EditMessageKind::Standard, "WM_HSCROLL", "request", "", "0", OnHScroll},
    {WM_VSCROLL, EditMessageKind::Standard, "WM_VSCROLL", "request", "", "0", OnVScroll},
    {WM_CTLCOLOREDIT, EditMessageKind::Standard, "WM_CTLCOLOREDIT", "HDC", "field", "HBRUSH", [](CEditCtrl& c, WPARAM w, LPARAM l) -> LRESULT { return c.OnCtlColorEdit(reinterpret_cast<HDC>(w), reinterpret_cast<HWND>(l)); }},
    {WM_MOUSEMOVE, EditMessageKind::Standard, "WM_MOUSEMOVE", "keys, point", "", "0", MouseAt<&CEditCtrl::OnMouseMove>},
    {WM_LBUTTONDOWN, EditMessageKind::Standard, "WM_LBUTTONDOWN", "keys, point", "", "1", MouseAt<&CEditCtrl::OnLButtonDown>},
    {WM_LBUTTONUP, EditMessageKind::Standard, "WM_LBUTTONUP", "keys, point", "", "1", MouseAt<&CEditCtrl::OnLButtonUp>},
    {WM_LBUTTONDBLCLK, EditMessageKind::Standard, "WM_LBUTTONDBLCLK", "keys, point", "", "0", MouseAt<&CEditCtrl::OnLButtonDblClk>},
    {WM_RBUTTONDOWN, EditMessageKind::Standard, "WM_RBUTTONDOWN", "keys, point", "", "0", MouseAt<&CEditCtrl::OnRButtonDown>},
    {WM_RBUTTONUP, EditMessageKind::Standard, "WM_RBUTTONUP", "keys, point", "", "0", MouseAt<&CEditCtrl::OnRButtonUp>},
    {WM_RBUTTONDBLCLK, EditMessageKind::Standard, "WM_RBUTTONDBLCLK", "keys, point", "", "0", MouseAt<&CEditCtrl::OnRButtonDblClk>},
    {WM_MOUSEWHEEL, EditMessageKind::Standard, "WM_MOUSEWHEEL", "keys, delta", "", "0", OnMouseWheel},
    {WM_CUT, EditMessageKind::Standard, "WM_CUT", "0", "", "BOOL", OnCut},
    {WM_COPY, EditMessageKind::Standard, "WM_COPY", "-1 with lParam -1: the whole document", "-1 with wParam -1", "BOOL", OnCopy},
    {WM_PASTE, EditMessageKind::Standard, "WM_PASTE", "clipboard format or 0", "", "BOOL", OnPaste},
    {WM_CLEAR, EditMessageKind::Standard, "WM_CLEAR", "0", "", "BOOL", OnClear},
    // --- private messages ---
    {QLM_CANPASTE, EditMessageKind::Private, "QLM_CANPASTE", "0", "0", "BOOL", QueryCanPaste},
    {QLM_REDO, EditMessageKind::Private, "QLM_REDO", "0", "0", "BOOL", OnRedo},
    {QLM_CANREDO, EditMessageKind::Private, "QLM_CANREDO", "0", "0", "BOOL", OnCanRedo},
    {QLM_NEWDOCUMENT, EditMessageKind::Private, "QLM_NEWDOCUMENT", "0", "0", "BOOL", OnNewDocument},
    {QLM_LOADDOCUMENT, EditMessageKind::Private, "QLM_LOADDOCUMENT", "index of the body (0), QLLOAD_ flags", "xml::Node* (document or body); QLLOADWATCHED* with QLLOAD_WATCHREAD", "BOOL", OnLoadDocument},
    {QLM_SAVEDOCUMENT, EditMessageKind::Private, "QLM_SAVEDOCUMENT", "ignored", "xml::Document*", "BOOL", OnSaveDocument},
    {QLM_INSERTMARKUP, EditMessageKind::Private, "QLM_INSERTMARKUP", "passed to the insertion core (0)", "xml::Node* fragment", "BOOL", OnInsertMarkup},
    {QLM_GETSELECTIONMARKUP, EditMessageKind::Private, "QLM_GETSELECTIONMARKUP", "0", "out xml::Node* (a `body`)", "BOOL", OnGetSelectionMarkup},
    {QLM_GETLINEMARKUP, EditMessageKind::Private, "QLM_GETLINEMARKUP", "line index (-1: the caret line)", "out xml::Node* (a `p`)", "BOOL", QueryGetLineMarkup},
    {QLM_SETLINEITEMDATA, EditMessageKind::Private, "QLM_SETLINEITEMDATA", "line index", "value", "previous value", OnSetLineItemData},
    {QLM_GETLINEITEMDATA, EditMessageKind::Private, "QLM_GETLINEITEMDATA", "line index", "0", "value", OnGetLineItemData},
    {QLM_SETFONT, EditMessageKind::Private, "QLM_SETFONT", "size in points", "char* face or NULL", "0", QuerySetFont},
    {QLM_GETFONT, EditMessageKind::Private, "QLM_GETFONT", "buffer size", "char* buffer or NULL", "size", OnGetFont},
    {QLM_SETCOLORINFO, EditMessageKind::Private, "QLM_SETCOLORINFO", "0", "tagQLCOLORINFO*", "BOOL", OnSetColorInfo},
    {QLM_GETCOLORINFO, EditMessageKind::Private, "QLM_GETCOLORINFO", "0", "out tagQLCOLORINFO*", "BOOL", OnGetColorInfo},
    {QLM_GETCARETINFO, EditMessageKind::Private, "QLM_GETCARETINFO", "0", "out QLCARETINFO*", "BOOL", OnGetCaretInfo},
    {QLM_GETCARETLEVEL, EditMessageKind::Private, "QLM_GETCARETLEVEL", "0", "0", "level", OnGetCaretLevel},
    {QLM_GETCARETLINEMARKUP, EditMessageKind::Private, "QLM_GETCARETLINEMARKUP", "nonzero: the whole line; 0: the caret's row segment", "out xml::Node* (a `p`)", "BOOL", QueryGetCaretLineMarkup},
    {QLM_GETCARETLINEMARKUPEX, EditMessageKind::Private, "QLM_GETCARETLINEMARKUPEX", "nonzero: the whole line; 0: the caret's row segment", "out xml::Node* (a `p`, the caret marked)", "BOOL", QueryGetCaretLineMarkupEx},
    {QLM_SETCARETINFO, EditMessageKind::Private, "QLM_SETCARETINFO", "0", "QLCARETINFO*", "BOOL", OnSetCaretInfo},
    {QLM_MOVECARET, EditMessageKind::Private, "QLM_MOVECARET", "low word kind (0 start, 1 by lines, 2 end), high word option", "line count", "BOOL", OnMoveCaret},
    {QLM_ISVALIDPARAM, EditMessageKind::Private, "QLM_ISVALIDPARAM", "-", "pointer", "BOOL", OnIsValidParam},
    {QLM_GETCARETFORMAT, EditMessageKind::Private, "QLM_GETCARETFORMAT", "0", "out format record", "BOOL", QueryGetCaretFormat},
    {QLM_SETINPUTMODE, EditMessageKind::Private, "QLM_SETINPUTMODE", "mode 0-5, or -2 / -3 to cycle forward / backward", "0", "the new mode; 0 when refused; 1 after a cycle", [](CEditCtrl& c, WPARAM w, LPARAM) -> LRESULT { return c.SetInputMode(static_cast<int>(w), true, true, true); }},
    {QLM_GETINPUTMODE, EditMessageKind::Private, "QLM_GETINPUTMODE", "0", "0", "mode", OnGetInputMode},
    {QLM_SETITALIC, EditMessageKind::Private, "QLM_SETITALIC", "BOOL", "0", "the text italic bit (bit 2 of the style word), in every mode", [](CEditCtrl& c, WPARAM w, LPARAM) -> LRESULT { return c.SetItalicInput(w != 0, false, true, true); }},
    {QLM_GETITALIC, EditMessageKind::Private, "QLM_GETITALIC", "0", "0", "BOOL", OnGetItalic},
    {QLM_SETBOLD, EditMessageKind::Private, "QLM_SETBOLD", "BOOL", "0", "the text bold bit (bit 3 of the style word), in every mode", [](CEditCtrl& c, WPARAM w, LPARAM) -> LRESULT { return c.SetBoldInput(w != 0, false, true, true); }},
    {QLM_GETBOLD, EditMessageKind::Private, "QLM_GETBOLD", "0", "0", "BOOL", OnGetBold},
    {QLM_SETCTRLUPDOWNSUPER, EditMessageKind::Private, "QLM_SETCTRLUPDOWNSUPER", "BOOL", "0", "value", OnSetCtrlUpDownSuper},
    {QLM_GETCTRLUPDOWNSUPER, EditMessageKind::Private, "QLM_GETCTRLUPDOWNSUPER", "0", "0", "BOOL", OnGetCtrlUpDownSuper},
    {QLM_SETUNDERLINE, EditMessageKind::Private, "QLM_SETUNDERLINE", "BOOL", "0", "bit 4 of the style word", QuerySetUnderline},
    {QLM_GETUNDERLINE, EditMessageKind::Private, "QLM_GETUNDERLINE", "0", "0", "BOOL", OnGetUnderline},
    {QLM_SETSTRIKEOUT, EditMessageKind::Private, "QLM_SETSTRIKEOUT", "BOOL", "0", "bit 5 of the style word", QuerySetStrikeout},
    {QLM_GETSTRIKEOUT, EditMessageKind::Private, "QLM_GETSTRIKEOUT", "0", "0", "BOOL", OnGetStrikeout},
    {QLM_GETSELECTIONRECT, EditMessageKind::Private, "QLM_GETSELECTIONRECT", "0", "out RECT", "BOOL", QueryGetSelectionRect},
    {QLM_HTMLSPAN, EditMessageKind::Private, "QLM_HTMLSPAN", "nonzero: make HTML spans; 0: remove them", "not read", "BOOL", OnHtmlSpanMessage},
    {QLM_ISINHTMLSPAN, EditMessageKind::Private, "QLM_ISINHTMLSPAN", "0", "0", "BOOL", OnIsInHtmlSpan},
    {QLM_PRINT, EditMessageKind::Private, "QLM_PRINT", "0", "char* document name", "BOOL", OnPrint},
    {QLM_PAGESETUP, EditMessageKind::Private, "QLM_PAGESETUP", "not read", "0", "BOOL", OnPageSetup},
    {QLM_PAGEJUMP, EditMessageKind::Private, "QLM_PAGEJUMP", "0", "0", "BOOL", OnPageJump},
    {QLM_PRINTEX, EditMessageKind::Private, "QLM_PRINTEX", "0", "QLPRINTPARAM*", "BOOL", OnPrintEx},
    {QLM_SETALIGN, EditMessageKind::Private, "QLM_SETALIGN", "0 left, 1 centre, 2 right", "0", "0", [](CEditCtrl& c, WPARAM w, LPARAM) -> LRESULT { c.SetAlignment(static_cast<int>(w)); return 0; }},
    {QLM_GETALIGN, EditMessageKind::Private, "QLM_GETALIGN", "0", "0", "alignment", OnGetAlign},
    {QLM_SETFONTSIZE, EditMessageKind::Private, "QLM_SETFONTSIZE", "step -2..2", "0", "BOOL", [](CEditCtrl& c, WPARAM w, LPARAM) -> LRESULT { return Bool(c.SetFontSizeOfSelection(static_cast<int>(w))); }},
    {QLM_GETFONTSIZE, EditMessageKind::Private, "QLM_GETFONTSIZE", "0", "0", "step", OnGetFontSize},
    {QLM_SETBOXSTYLE, EditMessageKind::Private, "QLM_SETBOXSTYLE", "box kind", "nonzero: put the caret into the box afterwards", "the kind when it acted, else 0", [](CEditCtrl& c, WPARAM w, LPARAM l) -> LRESULT { return c.SetBoxStyle(static_cast<int>(w), l != 0); }},
    {QLM_GETBOXSTYLE, EditMessageKind::Private, "QLM_GETBOXSTYLE", "0", "0", "box kind", [](CEditCtrl& c, WPARAM, LPARAM) -> LRESULT { return c.GetBoxStyleAtSelection(); }},
    {QLM_GETSPACEMODE, EditMessageKind::Private, "QLM_GETSPACEMODE", "0", "0", "mode", OnGetSpaceMode},
    {QLM_SETSPACEMODE, EditMessageKind::Private, "QLM_SETSPACEMODE", "mode (low 3 bits)", "BOOL repaint", "BOOL", OnSetSpaceMode},
    {QLM_GETENTITYMODE, EditMessageKind::Private, "QLM_GETENTITYMODE", "0", "0", "mode", OnGetEntityMode},
    {QLM_SETENTITYMODE, EditMessageKind::Private, "QLM_SETENTITYMODE", "mode 0-2", "0", "BOOL", OnSetEntityMode},
    {QLM_INSERTPICTURE, EditMessageKind::Private, "QLM_INSERTPICTURE", "0", "0", "BOOL", OnInsertPicture},
    {QLM_INSERTTABLE, EditMessageKind::Private, "QLM_INSERTTABLE", "ignored", "0", "BOOL", [](CEditCtrl& c, WPARAM, LPARAM) -> LRESULT { return Bool(c.InsertNewTable()); }},
    {QLM_ISINTABLE, EditMessageKind::Private, "QLM_ISINTABLE", "0", "0", "BOOL", QueryIsInTable},
    {QLM_INSERTTABLEROW, EditMessageKind::Private, "QLM_INSERTTABLEROW", "BOOL side", "0", "BOOL", [](CEditCtrl& c, WPARAM w, LPARAM) -> LRESULT { return Bool(c.InsertTableRow(w != 0)); }},
    {QLM_DELETETABLEROW, EditMessageKind::Private, "QLM_DELETETABLEROW", "0", "0", "BOOL", [](CEditCtrl& c, WPARAM, LPARAM) -> LRESULT { return Bool(c.DeleteTableRow()); }},
    {QLM_INSERTTABLECOLUMN, EditMessageKind::Private, "QLM_INSERTTABLECOLUMN", "BOOL side", "0", "BOOL", [](CEditCtrl& c, WPARAM w, LPARAM) -> LRESULT { return Bool(c.InsertTableColumn(w != 0)); }},
    {QLM_DELETETABLECOLUMN, EditMessageKind::Private, "QLM_DELETETABLECOLUMN", "0", "0", "BOOL", [](CEditCtrl& c, WPARAM, LPARAM) -> LRESULT { return Bool(c.DeleteTableColumn()); }},
    {QLM_INSERTPAGEBREAK, EditMessageKind::Private, "QLM_INSERTPAGEBREAK", "0", "0", "BOOL", [](CEditCtrl& c, WPARAM, LPARAM) -> LRESULT { return c.InsertPageBreak() ? TRUE : FALSE; }},
    {QLM_FINDREPLACE, EditMessageKind::Private, "QLM_FINDREPLACE", "kind 0-5", "0", "BOOL", OnFindReplace},
    {QLM_GETPAGESPACING, EditMessageKind::Private, "QLM_GETPAGESPACING", "0", "0", "spacing", OnGetPageSpacing},
    {QLM_SETPAGESPACING, EditMessageKind::Private, "QLM_SETPAGESPACING", "horizontal", "vertical (negative: same as horizontal)", "0", QuerySetPageSpacing},
    {QLM_SETLINESTYLE, EditMessageKind::Private, "QLM_SETLINESTYLE", "line style index", "BOOL exclusive", "0", [](CEditCtrl& c, WPARAM w, LPARAM l) -> LRESULT { c.SetLineStyle(static_cast<int>(w), l != 0, true); return 0; }},
    {QLM_GETLINESTYLE, EditMessageKind::Private, "QLM_GETLINESTYLE", "0", "0", "index", OnGetLineStyle},
    {QLM_SETSECTIONSTART, EditMessageKind::Private, "QLM_SETSECTIONSTART", "first section number", "0", "the number", OnSetSectionStart},
    {QLM_GETTITLELINE, EditMessageKind::Private, "QLM_GETTITLELINE", "0", "out xml::Node* (a `p`) or NULL", "line index, -1 for none", [](CEditCtrl& c, WPARAM, LPARAM l) -> LRESULT { return c.GetTitleLine(reinterpret_cast<xml::Node*>(l)); }},
    {QLM_SETMOUSETIMER, EditMessageKind::Private, "QLM_SETMOUSETIMER", "period in ms", "0", "previous period", QuerySetMouseTimer},
    {QLM_GETMOUSETIMER, EditMessageKind::Private, "QLM_GETMOUSETIMER", "0", "0", "period", OnGetMouseTimer},
    {QLM_SHOWALLSTEPS, EditMessageKind::Private, "QLM_SHOWALLSTEPS", "FALSE: hide, TRUE: show", "0", "0", [](CEditCtrl& c, WPARAM w, LPARAM) -> LRESULT { c.ShowAllSteps(w != 0); return 0; }},
    {QLM_COPYASPICTURE, EditMessageKind::Private, "QLM_COPYASPICTURE", "BOOL fine: drawn at four times the font size and halved (smoothed) instead of drawn at twice the size", "layout width in screen pixels, used only in the page display (0: the page's text width); the plain display takes the width from the horizontal scroll range", "BOOL", OnCopyAsPicture},
    {QLM_SETNOTIFYWINDOW, EditMessageKind::Private, "QLM_SETNOTIFYWINDOW", "HWND", "0", "BOOL", OnSetNotifyWindow},
    {QLM_GETNOTIFYWINDOW, EditMessageKind::Private, "QLM_GETNOTIFYWINDOW", "0", "0", "HWND", OnGetNotifyWindow},
    {QLM_SETPAGEFRAME, EditMessageKind::Private, "QLM_SETPAGEFRAME", "BOOL show pages", "0", "TRUE", QuerySetPageFrame},
    {QLM_FINDDIALOG, EditMessageKind::Private, "QLM_FINDDIALOG", "0", "0", "0", OnMathFindDialog},
    {QLM_REPLACEDIALOG, EditMessageKind::Private, "QLM_REPLACEDIALOG", "0", "0", "0", OnMathReplaceDialog},
    {QLM_SETLINESTYLELABELS, EditMessageKind::Private, "QLM_SETLINESTYLELABELS", "BOOL", "0", "0", OnSetLineStyleLabels},
    {QLM_GETCARETENTITY, EditMessageKind::Private, "QLM_GETCARETENTITY", "out QlCaretEntity*", "-", "BOOL", [](CEditCtrl& c, WPARAM w, LPARAM) -> LRESULT { return Bool(c.GetCaretEntity(Ptr<QlCaretEntity>(w))); }},
    {QLM_SETHIGHLIGHTLEVEL, EditMessageKind::Private, "QLM_SETHIGHLIGHTLEVEL", "level (low byte)", "0", "0", OnSetHighlightLevel},
    {QLM_GETLINESTYLELABELS, EditMessageKind::Private, "QLM_GETLINESTYLELABELS", "0", "0", "BOOL", OnGetLineStyleLabels},
    {QLM_GETRANGEDOCUMENT, EditMessageKind::Private, "QLM_GETRANGEDOCUMENT", "low word range (DocumentRange), high word nonzero: move the caret past it", "out xml::Document*", "BOOL", OnGetRangeDocument},
    {QLM_GETLINESDOCUMENT, EditMessageKind::Private, "QLM_GETLINESDOCUMENT", "index of the first line", "in/out QLLINESDOCUMENT*", "BOOL", OnGetLinesDocument},
    {QLM_SETSPEECHECHO, EditMessageKind::Private, "QLM_SETSPEECHECHO", "BOOL", "0", "BOOL", QuerySetSpeechEcho},
    {QLM_GETSPEECHECHO, EditMessageKind::Private, "QLM_GETSPEECHECHO", "0", "0", "BOOL", OnGetSpeechEcho},
    {QLM_SETHIGHLIGHTMODE, EditMessageKind::Private, "QLM_SETHIGHLIGHTMODE", "BOOL", "0", "0", OnSetHighlightMode},
    {QLM_GETHIGHLIGHTMODE, EditMessageKind::Private, "QLM_GETHIGHLIGHTMODE", "0", "0", "BOOL", OnGetHighlightMode},
    {QLM_CLEARMARKS, EditMessageKind::Private, "QLM_CLEARMARKS", "0", "0", "0", OnClearMarks},
    {QLM_GETMARKS, EditMessageKind::Private, "QLM_GETMARKS", "out first marked range or NULL", "out second marked range or NULL", "TRUE", OnGetMarks},
    {QLM_SPEAKSELECTION, EditMessageKind::Private, "QLM_SPEAKSELECTION", "not read (the main program passes 1)", "0", "0", OnSpeakSelection},
    {QLM_SPEAKDOCUMENT, EditMessageKind::Private, "QLM_SPEAKDOCUMENT", "0", "0", "0", OnSpeakDocument},
    {QLM_MOVETODOCSTART, EditMessageKind::Private, "QLM_MOVETODOCSTART", "0", "0", "0", [](CEditCtrl& c, WPARAM, LPARAM) -> LRESULT { return c.MoveToDocumentEdge(false); }},
    {QLM_MOVETODOCEND, EditMessageKind::Private, "QLM_MOVETODOCEND", "0", "0", "0", [](CEditCtrl& c, WPARAM, LPARAM) -> LRESULT { return c.MoveToDocumentEdge(true); }},
    {QLM_RUBY, EditMessageKind::Private, "QLM_RUBY", "ignored", "NULL, or a QLRUBYPRESET* (no sender of the system passes one)", "BOOL", OnRuby},
    {QLM_YOMI, EditMessageKind::Private, "QLM_YOMI", "ignored", "NULL, or a QLYOMIPRESET* (no sender of the system passes one)", "BOOL", OnYomi},
    {QLM_SETLAYOUTOPTION1, EditMessageKind::Private, "QLM_SETLAYOUTOPTION1", "BOOL", "BOOL redraw", "BOOL", OnSetLayoutOption1},
    {QLM_GETLAYOUTOPTION1, EditMessageKind::Private, "QLM_GETLAYOUTOPTION1", "0", "0", "BOOL", OnGetLayoutOption1},
    {QLM_SETLAYOUTOPTION2, EditMessageKind::Private, "QLM_SETLAYOUTOPTION2", "BOOL", "BOOL redraw", "BOOL", OnSetLayoutOption2},
    {QLM_GETLAYOUTOPTION2, EditMessageKind::Private, "QLM_GETLAYOUTOPTION2", "0", "0", "BOOL", OnGetLayoutOption2},
    {QLM_GETCARETNODETEXT, EditMessageKind::Private, "QLM_GETCARETNODETEXT", "buffer size", "char* buffer", "length", QueryGetCaretNodeText},
    {QLM_GETCARETYOMI, EditMessageKind::Private, "QLM_GETCARETYOMI", "buffer size", "char* buffer", "length", OnGetCaretYomi},
    {QLM_GETPICTURESIZE, EditMessageKind::Private, "QLM_GETPICTURESIZE", "out int", "0", "value", OnGetPictureSize},
    {QLM_GETPICTURETITLE, EditMessageKind::Private, "QLM_GETPICTURETITLE", "buffer size", "char* buffer", "length", OnGetPictureTitle},
    {QLM_GETPICTUREALT, EditMessageKind::Private, "QLM_GETPICTUREALT", "buffer size", "char* buffer", "length", OnGetPictureAlt},
    {QLM_REMOVEFORMATS, EditMessageKind::Private, "QLM_REMOVEFORMATS", "removal mask (-1: ask with the dialog)", "option, ignored", "0, always", [](CEditCtrl& c, WPARAM w, LPARAM l) -> LRESULT { return c.RemoveFormats(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(l)); }},
    {QLM_SETLINEATTRIBUTE, EditMessageKind::Private, "QLM_SETLINEATTRIBUTE", "char* name", "char* value", "BOOL", [](CEditCtrl& c, WPARAM w, LPARAM l) -> LRESULT { return c.SetLineAttribute(reinterpret_cast<const char*>(w), reinterpret_cast<const char*>(l)) ? TRUE : FALSE; }},
    {QLM_GETLINEATTRIBUTE, EditMessageKind::Private, "QLM_GETLINEATTRIBUTE", "char* name", "out buffer", "BOOL", OnGetLineAttribute},
    {QLM_SETLINEATTRIBUTEAT, EditMessageKind::Private, "QLM_SETLINEATTRIBUTEAT", "line index", "char* name, then a tab, CR or LF, then the value", "BOOL", [](CEditCtrl& c, WPARAM w, LPARAM l) -> LRESULT { return c.SetLineAttributeAt(static_cast<int>(w), reinterpret_cast<const char*>(l)) ? TRUE : FALSE; }},
    {QLM_GETZOOM, EditMessageKind::Private, "QLM_GETZOOM", "0", "0", "percent", QueryGetZoom},
    {QLM_SETZOOM, EditMessageKind::Private, "QLM_SETZOOM", "nonzero: relative", "percent or step", "new zoom", QuerySetZoom},
    {QLM_SETLINEREADMODE, EditMessageKind::Private, "QLM_SETLINEREADMODE", "mode", "0", "BOOL", [](CEditCtrl& c, WPARAM w, LPARAM) -> LRESULT { return c.SetLineReadMode(static_cast<int>(w)) ? TRUE : FALSE; }},
    {QLM_GETLINEREADMODE, EditMessageKind::Private, "QLM_GETLINEREADMODE", "0", "0", "mode", OnGetLineReadMode},
    {QLM_SETSCRIPTSTYLE, EditMessageKind::Private, "QLM_SETSCRIPTSTYLE", "0 standard, 1 second level, any other value toggles", "0", "BOOL", [](CEditCtrl& c, WPARAM w, LPARAM) -> LRESULT { return Bool(c.SetScriptStyle(static_cast<int>(w))); }},
    {QLM_GETSCRIPTSTYLE, EditMessageKind::Private, "QLM_GETSCRIPTSTYLE", "0", "0", "0, 1 or -1", QueryGetScriptStyle},
    {QLM_INSERTHIGHLIGHTSPLIT, EditMessageKind::Private, "QLM_INSERTHIGHLIGHTSPLIT", "ignored", "0", "BOOL", OnInsertHighlightSplit},
    {QLM_INSERTHIGHLIGHTSPLITEX, EditMessageKind::Private, "QLM_INSERTHIGHLIGHTSPLITEX", "ignored", "0", "BOOL", OnInsertHighlightSplitEx},
    {QLM_INSERTHIGHLIGHTCOMBINE, EditMessageKind::Private, "QLM_INSERTHIGHLIGHTCOMBINE", "0", "0", "BOOL", OnInsertHighlightCombine},
    {QLM_SETOPTIONFLAG, EditMessageKind::Private, "QLM_SETOPTIONFLAG", "BOOL", "0", "BOOL", OnSetOptionFlag},
    {QLM_GETOPTIONFLAG, EditMessageKind::Private, "QLM_GETOPTIONFLAG", "0", "0", "BOOL", OnGetOptionFlag},
    {QLM_SETCHEMICALMODE, EditMessageKind::Private, "QLM_SETCHEMICALMODE", "BOOL", "0", "BOOL", OnSetChemicalMode},
    {QLM_GETCHEMICALMODE, EditMessageKind::Private, "QLM_GETCHEMICALMODE", "0", "0", "BOOL", OnGetChemicalMode},
    {QLM_EXECCOMMAND, EditMessageKind::Private, "QLM_EXECCOMMAND", "command id (9100, 9102, 9103, 9104, 9107, 9108, 9110, 9111)", "0", "BOOL: the command acted", [](CEditCtrl& c, WPARAM w, LPARAM) -> LRESULT { return Bool(c.ExecCommand(static_cast<int>(w))); }},
    {QLM_MODIFYSTYLE, EditMessageKind::Private, "QLM_MODIFYSTYLE", "bits to remove", "bits to add", "TRUE", OnModifyStyle},
    {QLM_SELECTWORD, EditMessageKind::Private, "QLM_SELECTWORD", "0", "0", "BOOL",
     [](CEditCtrl& c, WPARAM, LPARAM) -> LRESULT {
       // When no word could be selected the handler leaves before any repaint, as nothing on the
       // screen has changed.
       if (!c.SelectWordAtCaret()) return FALSE;
       c.InvalidateRect(nullptr, true);
       // Invalidating only marks the area, and its painting would wait until the message queue is
       // otherwise empty. UpdateWindow has it painted now, so the selected word is visible before
       // the sender gets its answer.
       c.UpdateWindow();
       return TRUE;
     }},
    {QLM_TOGGLEGROUPBOX, EditMessageKind::Private, "QLM_TOGGLEGROUPBOX", "0", "0", "BOOL", [](CEditCtrl& c, WPARAM, LPARAM) -> LRESULT { return Bool(c.ToggleGroupBox()); }},
    {QLM_ISINGROUP, EditMessageKind::Private, "QLM_ISINGROUP", "0", "0", "BOOL", [](CEditCtrl& c, WPARAM, LPARAM) -> LRESULT { return Bool(c.IsCaretInExGroup()); }},
    {QLM_EDITGROUPSTYLE, EditMessageKind::Private, "QLM_EDITGROUPSTYLE", "0", "0", "BOOL", [](CEditCtrl& c, WPARAM, LPARAM) -> LRESULT { return Bool(c.EditGroupStyle()); }},
    {QLM_TOGGLELIST, EditMessageKind::Private, "QLM_TOGGLELIST", "0", "0", "TRUE", [](CEditCtrl& c, WPARAM, LPARAM) -> LRESULT { return Bool(c.ToggleList()); }},
    {QLM_ISLINEINLIST, EditMessageKind::Private, "QLM_ISLINEINLIST", "0", "0", "BOOL", OnIsLineInList},
    {QLM_COMBINEPHRASE, EditMessageKind::Private, "QLM_COMBINEPHRASE", "ignored", "nonzero: repaint after a change", "BOOL", OnCombinePhrase},
    {QLM_ISINPHRASE, EditMessageKind::Private, "QLM_ISINPHRASE", "0", "0", "BOOL", QueryIsInPhrase},
    {QLM_SPEAKCARETCHAR, EditMessageKind::Private, "QLM_SPEAKCARETCHAR", "0", "0", "TRUE", OnSpeakCaretChar},
    {QLM_GETREADSTRING, EditMessageKind::Private, "QLM_GETREADSTRING", "out xml::Node* or NULL", "out std::u16string* or NULL", "BOOL", QueryGetReadString},
    {QLM_PHRASELIST, EditMessageKind::Private, "QLM_PHRASELIST", "0", "0", "BOOL: a phrase was inserted", OnPhraseList},
    {QLM_REGISTERPHRASE, EditMessageKind::Private, "QLM_REGISTERPHRASE", "0", "0", "BOOL: the selection was stored as a phrase", OnRegisterPhrase},
    {QLM_OMLXUPDATE, EditMessageKind::Private, "QLM_OMLXUPDATE", "0", "pointer", "0", Zero},
    {QLM_LINK, EditMessageKind::Private, "QLM_LINK", "not read", "not read", "BOOL", OnLinkMessage},
    {QLM_ISINSPAN, EditMessageKind::Private, "QLM_ISINSPAN", "0", "0", "BOOL", OnIsInSpan},
    {QLM_REMOVEANCHOR, EditMessageKind::Private, "QLM_REMOVEANCHOR", "0", "0", "BOOL", OnRemoveAnchor},
    {QLM_GOTOANCHOR, EditMessageKind::Private, "QLM_GOTOANCHOR", "0", "char* anchor name", "BOOL", QueryGotoAnchor},
    {QLM_SETSPACING, EditMessageKind::Private, "QLM_SETSPACING", "0", "two i32 {extra line gap, text character spacing}", "BOOL", OnSetSpacing},
    {QLM_GETSPACING, EditMessageKind::Private, "QLM_GETSPACING", "0", "out two i32", "BOOL", OnGetSpacing},
    {QLM_SETREADONMOVE, EditMessageKind::Private, "QLM_SETREADONMOVE", "BOOL", "0", "BOOL", OnSetReadOnMove},
    {QLM_GETREADONMOVE, EditMessageKind::Private, "QLM_GETREADONMOVE", "0", "0", "BOOL", OnGetReadOnMove},
    {QLM_SETSELECTONJUMP, EditMessageKind::Private, "QLM_SETSELECTONJUMP", "BOOL", "0", "BOOL", OnSetSelectOnJump},
    {QLM_GETSELECTONJUMP, EditMessageKind::Private, "QLM_GETSELECTONJUMP", "0", "0", "BOOL", OnGetSelectOnJump},
    {QLM_SETUSERFLAG, EditMessageKind::Private, "QLM_SETUSERFLAG", "BOOL", "0", "BOOL", OnSetUserFlag},
    {QLM_GETUSERFLAG, EditMessageKind::Private, "QLM_GETUSERFLAG", "0", "0", "BOOL", OnGetUserFlag},
    {QLM_GETSELRANGE, EditMessageKind::Private, "QLM_GETSELRANGE", "0", "out QLSELRANGE*", "BOOL", QueryGetSelRange},
    {QLM_SETSELRANGE, EditMessageKind::Private, "QLM_SETSELRANGE", "0", "QLSELRANGE*", "BOOL", QuerySetSelRange},
    {QLM_GETRECOVERYPATH, EditMessageKind::Private, "QLM_GETRECOVERYPATH", "buffer size", "char* buffer", "length, 0 when none", QueryGetRecoveryPath},
    {QLM_WRITERECOVERYCOPY, EditMessageKind::Private, "QLM_WRITERECOVERYCOPY", "buffer size", "char* buffer", "length, 0 when none", QueryWriteRecoveryCopy},
    {QLM_FOLLOWLINK, EditMessageKind::Private, "QLM_FOLLOWLINK", "0", "0", "BOOL", [](CEditCtrl& c, WPARAM, LPARAM) -> LRESULT { return Bool(c.FollowLinkAtCaret()); }},
    {QLM_LINKBACK, EditMessageKind::Private, "QLM_LINKBACK", "0", "0", "BOOL", [](CEditCtrl& c, WPARAM, LPARAM) -> LRESULT { return Bool(c.GoBackFromLink()); }},
    {QLM_MARKREADRANGE, EditMessageKind::Private, "QLM_MARKREADRANGE", "range kind (DocumentRange)", "0", "BOOL", [](CEditCtrl& c, WPARAM w, LPARAM) -> LRESULT { return Bool(c.MarkReadRange(static_cast<int>(w))); }},
    {QLM_GETINSTANCE, EditMessageKind::Private, "QLM_GETINSTANCE", "0", "0", "HINSTANCE", OnGetInstance},
    // --- notification codes ---
    {0x0100, EditMessageKind::Notification, "EN_SETFOCUS", "NotifyParent", "", "", nullptr},
    {0x0200, EditMessageKind::Notification, "EN_KILLFOCUS", "NotifyParent", "", "", nullptr},
    {0x0400, EditMessageKind::Notification, "EN_UPDATE", "NotifyParent", "", "", nullptr},
    {0x0601, EditMessageKind::Notification, "EN_HSCROLL", "NotifyParent", "", "", nullptr},
    {0x0602, EditMessageKind::Notification, "EN_VSCROLL", "NotifyParent", "", "", nullptr},
    {0x0702, EditMessageKind::Notification, "QLN_SELCHANGE", "NotifyParent", "", "", nullptr},
    {0x1000, EditMessageKind::Notification, "QLN_MODECHANGE", "NotifyParent", "", "", nullptr},
    {0x1001, EditMessageKind::Notification, "QLN_FORMATCHANGE", "NotifyParent", "", "", nullptr},
    {0x1002, EditMessageKind::Notification, "QLN_DOUBLECLICK", "NotifyParent", "", "", nullptr},
    {0x1005, EditMessageKind::Notification, "QLN_FINDNOMATCH", "WM_NOTIFY to the owner window of the find dialogs, wParam = control id", "", "", nullptr},
    {0x1006, EditMessageKind::Notification, "QLN_FINDMATCH", "WM_NOTIFY to the owner window of the find dialogs, wParam = control id", "", "", nullptr},
    {0x1007, EditMessageKind::Notification, "QLN_MOUSESELECT", "WM_COMMAND posted (PostMessage) to the parent", "", "", nullptr},
    {0x1008, EditMessageKind::Notification, "QLN_LINECHANGE", "NotifyParent", "", "", nullptr},
    {0x1009, EditMessageKind::Notification, "QLN_KEYDOWN", "NotifyParent", "", "", nullptr},
    {0x100A, EditMessageKind::Notification, "QLN_ZOOMCHANGE", "NotifyParent", "", "", nullptr},
    {0x100B, EditMessageKind::Notification, "QLN_POINTERMOVE", "NotifyParent; after an internal failure SendMessage to the notification window", "", "", nullptr},
    {0x1010, EditMessageKind::Notification, "QLN_TOPEDGE", "WM_NOTIFY to the parent, wParam = control id, record = the NMHDR alone; when the parent answers 0, WM_COMMAND to the parent", "", "", nullptr},
    {0x1011, EditMessageKind::Notification, "QLN_BOTTOMEDGE", "as 0x1010", "", "", nullptr},
    {0x1015, EditMessageKind::Notification, "QLN_ALIGNCHANGE", "NotifyParent", "", "", nullptr},
    {0x1016, EditMessageKind::Notification, "QLN_FONTSIZECHANGE", "NotifyParent", "", "", nullptr},
    {0x1017, EditMessageKind::Notification, "QLN_LINESPLIT", "NotifyParent", "", "", nullptr},
    {0x103B, EditMessageKind::Notification, "QLN_RUBYOTHERDOCUMENTS", "WM_NOTIFY to the parent, wParam = control id", "", "", nullptr},
    {0x103C, EditMessageKind::Notification, "QLN_RUBYREFUSED", "WM_NOTIFY to the parent, wParam = control id", "", "", nullptr},
    {0x104B, EditMessageKind::Notification, "QLN_YOMIOTHERDOCUMENTS", "WM_NOTIFY to the parent, wParam = control id", "", "", nullptr},
    {0x1051, EditMessageKind::Notification, "QLN_RUBYNOTFOUND", "WM_NOTIFY to the parent, wParam = control id", "", "", nullptr},
    {0x1052, EditMessageKind::Notification, "QLN_YOMINOTFOUND", "WM_NOTIFY to the parent, wParam = control id", "", "", nullptr},
    {0x1061, EditMessageKind::Notification, "QLN_ANCHORNOTFOUND", "WM_NOTIFY to the parent, wParam = 0x1061 (the code, not the control id); the record continues with the link target as a zero-terminated narrow text", "", "", nullptr},
    {0x1070, EditMessageKind::Notification, "QLN_SHIFTRELEASE", "NotifyParent", "", "", nullptr},
    {QLN_SAVEANDQUIT, EditMessageKind::Notification, "QLN_SAVEANDQUIT", "SendMessage WM_COMMAND to the notification window (the parent when none)", "", "", nullptr},
    {QLN_VERSIONCHANGE, EditMessageKind::Notification, "QLN_VERSIONCHANGE", "never sent by the control", "", "", nullptr},
};

}  // namespace

// The whole table in the order written, notifications included. The rows are constants that live
// as long as the program, so the span and pointers to its rows may be kept.
std::span<const EditMessageRow> EditMessageTable() { return kRows; }

// Finds the row for a message by binary search, or null for a number without a row. The sorted
// index is built in the first call and reused by the later ones; the language lets only one thread
// build it.
const EditMessageRow* FindEditMessage(UINT number) {
  // Sorted once by number; notification codes are kept apart since they share numbers
  // with messages.
  static const std::vector<const EditMessageRow*> sorted = [] {
    // The index holds pointers into kRows, not copies, so the table keeps its own order and the
    // pointer handed out stays valid.
    std::vector<const EditMessageRow*> rows;
    for (const EditMessageRow& row : kRows) {
      // Example of the clash: EN_SETFOCUS is 0x0100, the number of WM_KEYDOWN, and EN_KILLFOCUS is
      // 0x0200, that of WM_MOUSEMOVE. With both kinds in one index, a key press could find the
      // notification's row, which has no handler.
      if (row.kind != EditMessageKind::Notification) rows.push_back(&row);
    }
    // The sort does not keep equal elements in order, so a message number should appear in only
    // one row; with two, it would be open which of them is found.
    std::sort(rows.begin(), rows.end(), [](auto* a, auto* b) { return a->number < b->number; });
    return rows;
  }();
  // The search stops at the first row whose number is not smaller, which need not be the one
  // wanted. Example: WM_SYSCHAR, 0x0106, has no row, so the search stops at a row with a greater
  // number, and the comparison below turns that into null.
  auto it = std::lower_bound(sorted.begin(), sorted.end(), number, [](auto* row, UINT n) { return row->number < n; });
  return it != sorted.end() && (*it)->number == number ? *it : nullptr;
}

// Walks the whole table and looks at notification rows only, so a code that is also a message
// number finds its notification. The first match is returned, null when there is none.
const EditMessageRow* FindEditNotification(UINT code) {
  for (const EditMessageRow& row : kRows) {
    if (row.kind == EditMessageKind::Notification && row.number == code) return &row;
  }
  return nullptr;
}

// The caret width set in the system, in pixels. When the setting cannot be read, or is reported as
// 0, the width is 1, so the result is at least one pixel.
DWORD EditCaretWidth() {
  DWORD width = 0;
  return SystemParametersInfoW(SPI_GETCARETWIDTH, 0, &width, 0) != 0 && width > 0 ? width : 1;
}
