// The editing keyboard of the control: WM_KEYDOWN's key table, the delayed reading after
// a caret move, Ctrl and Shift pressed alone, and Alt with the arrows.
//
// In the control the anchor is the end that moves: Shift with a movement key moves only
// the anchor, and the system caret stands at the anchor. Every move ends in
// FinishKeyMove, which removes an empty placeholder the caret left, selects, tells the
// parent about a new line and arms the reading for the key's release.
#include <optional>
#include <string>

#include "editctl/base/LibraryModes.h"
#include "editctl/base/ResourceStrings.h"
#include "editctl/contextmenu/ContextMenu.h"
#include "editctl/markup/LineBodyIO.h"
#include "editctl/markup/SpokenPhrases.h"
#include "editctl/model/CharNode.h"
#include "editctl/model/CharNodes.h"
#include "editctl/model/LineBlock.h"
#include "editctl/model/LineBlocks.h"
#include "editctl/tables/TabNavigation.h"
#include "editctl/tables/TabTable.h"
#include "editctl/window/EchoTexts.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/PrivateMessages.h"
#include "editctl/window/SpokenTexts.h"
#include "platform/text/Encoding.h"
#include "platform/win/Clock.h"
#include "platform/win/Ime.h"
#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Timers.h"
#include "platform/win/VirtualKeys.h"
#include "platform/win/Window.h"
#include "platform/xml/Document.h"
#include "speech/ReadStrings.h"
#include "speech/ReadingExports.h"
#include "speech/SpeechLibrary.h"
#include "speech/SpeechOutput.h"

namespace {

// Resource strings of Ctrl+F1.
constexpr unsigned kCaretPageAndLine = 23105;  // "%dページ %d行目"
constexpr unsigned kCaretLine = 23106;         // "%d行目"

// One WM_KEYDOWN with the modifiers as they were when it went down.
struct KeyPress {
  CEditCtrl& c;
  UINT key;
  int repeat;
  UINT scanCode;
  bool ctrl;
  bool shift;
  bool alt;
};

// What a row of the key table answers: a result, or nothing when the key (with these
// modifiers) is not the row's business and goes on to the keyboard layout.
using KeyResult = std::optional<LRESULT>;

CLineBlock* LineOf(const CCharNode* node) {
  return node != nullptr ? static_cast<CLineBlock*>(node->GetLineBlock()) : nullptr;
}

bool SpeechOn(const CEditCtrl& c) { return c.speechEcho && IsSpeechStarted(); }

// An empty script a move opened: a placeholder alone in a child sequence (not the closing
// slot of a fence).
bool IsLonePlaceholder(const CCharNode* n) {
  return n != nullptr && n->IsNull() && (n->flags & NF_ARRAYCLOSE) == 0 && n->GetParentNode() != nullptr &&
         n->parent->GetCount() == 1;
}

// Takes away an empty script the caret left, with its empty link, and marks its line
// for the next layout pass: the caller lays the lines out again, so that a table holding
// the script loses the height the script gave its row.
void DropPlaceholder(CCharNode* placeholder) {
  CLineBlock* line = LineOf(placeholder);
  CCharNode::DeleteSelf(placeholder, false, false);
  if (line != nullptr) line->MarkChanged();
}

CCharNode* TopLevel(CCharNode* node) {
  while (CCharNode* owner = node->GetParentNode()) node = owner;
  return node;
}

// The node after node in its sequence, else the next across lines.
CCharNode* After(CCharNode* node) {
  if (CCharNode* next = node->parent->GetItem(node->index + 1)) return next;
  return node->GetNext(true, true);
}

LRESULT PassOn(const KeyPress& k) {
  const LPARAM lParam = static_cast<LPARAM>((static_cast<DWORD>(k.scanCode & 0xFF) << 16) | (k.repeat & 0xFFFF));
  return DefWindowProcW(k.c.hwnd, WM_KEYDOWN, k.key, lParam);
}

void SetSwallow(CEditCtrl& c) { c.styleWord |= CEditCtrl::kSwallowNextChar; }

// --- rows of the key table ---

KeyResult BackspaceKey(const KeyPress& k) {
  k.c.Backspace();
  return 0;
}

KeyResult TabKey(const KeyPress& k) {
  CEditCtrl& c = k.c;
  CCharNode* caret = c.caretNode;
  if (!caret->IsInCode3976Node()) {
    // In a matrix Tab fills it cell by cell, Shift+Tab goes back; the cell reached is read.
    CCharNode* cell = c.HasSelection() ? nullptr : c.MoveToMatrixCell(caret, !k.shift);
    if (cell == nullptr) return std::nullopt;
    SetSwallow(c);
    const LRESULT result = c.FinishKeyMove(k.key, cell, cell);
    if (cell->IsTab() || cell->HasCodeFlag0010()) {
      SayEcho(c, EchoWord(EchoText::EmptyCell));  // the separator alone: nothing in the cell
    } else {
      c.ReadAfterKeyAs(k.shift ? VK_LEFT : VK_RIGHT);
    }
    return result;
  }
  SetSwallow(c);
  CCharNode* target = nullptr;
  if (k.shift && caret->index == 0 && caret->GetParentNode() != nullptr) {
    target = caret->GetParentNode();
  } else {
    target = GetTabTableBoundaryNode(caret, !k.shift, false);
  }
  if (target == nullptr) return 0;
  const LRESULT result = c.FinishKeyMove(k.key, target, target);
  // The move is heard: a cell reached by its place and content, as a step right onto it says
  // it; the table left behind by its end, as a step left onto the node after it says it (a
  // step right there reads that node alone).
  const bool leftTheTable = target->parent != nullptr && target->index > 0 &&
                            IsTabTableNode(target->parent->GetItem(target->index - 1));
  c.ReadAfterKeyAs(leftTheTable ? VK_LEFT : VK_RIGHT);
  return result;
}

KeyResult EnterKey(const KeyPress& k) { return k.c.OnEnterKey(k.ctrl, k.shift); }

KeyResult ShiftKey(const KeyPress&) { return 0; }

// Reads the anchor's line from the anchor's top-level node to the line's end.
void ReadRestOfLine(CEditCtrl& c) {
  CCharNode* top = TopLevel(c.anchorNode);
  CLineBlock* line = LineOf(top);
  if (line == nullptr) return;
  xml::Node p;
  if (WriteParagraphAttributes(*line, p, xml::Document::null(), top->index, -1, ParagraphReadingOptions()) != 0 ||
      p.isNull()) {
    return;
  }
  OrvaneVXR_ReadA(p, 1, nullptr, 1);
}

KeyResult EscapeKey(const KeyPress& k) {
  CEditCtrl& c = k.c;
  if (CCharNode* table = c.caretNode->IsInCode3976Node() ? c.caretNode->GetCode3976Node() : nullptr) {
    CCharNode* target = k.shift ? table : After(table);
    if (target == nullptr) target = table;
    return c.FinishKeyMove(k.key, target, target);
  }
  if (SpeechOn(c)) {
    if (OrvaneVXR_SoundStatus() != 0) {
      OrvaneVXR_ReadTextA(" ", 1, 1);  // cuts the reading under way short
    } else {
      ReadRestOfLine(c);
    }
  }
  return PassOn(k);
}

KeyResult PageKey(const KeyPress& k) {
  CEditCtrl& c = k.c;
  RECT client{};
  if (c.hwnd != nullptr) GetClientRect(c.hwnd, &client);
  const RECT& r = c.anchorNode->rect;
  const int height = client.bottom - client.top;
  // The caret's own edge, not the node's middle: from the middle the point falls in the
  // right half of the node below, and the caret moved one place on with every page.
  const int x = r.left;
  const int y = (r.top + r.bottom) / 2 + (k.key == VK_PRIOR ? -height : height);
  c.EnsurePlacedTo(y);  // the lines a page down reaches, when they wait
  CCharNode* target = c.NodeFromPoint(x, y, false);
  if (target == nullptr) {
    // No line a page further on: the caret stays, and the user hears why.
    SayEcho(c, EchoWord(k.key == VK_PRIOR ? EchoText::DocumentStart : EchoText::DocumentEnd));
    return 0;
  }
  const LRESULT result = c.FinishKeyMove(k.key, target, target);
  c.ReadAfterKeyAs(k.key == VK_PRIOR ? VK_UP : VK_DOWN);  // the line reached
  return result;
}

KeyResult EndKey(const KeyPress& k) {
  CEditCtrl& c = k.c;
  if (CCharNode* inCell = GetTabContentLevelNode(c.anchorNode)) {
    CCharNode* cellEnd = GetTabCellEndSeparator(inCell);
    if (cellEnd != nullptr && cellEnd != c.anchorNode) return c.FinishKeyMove(k.key, cellEnd, cellEnd);
  }
  CCharNode* target = nullptr;
  if (k.ctrl) {
    CLineBlock* last = c.lines.GetItem(c.lines.GetCount() - 1);
    target = last != nullptr ? last->GetLast() : nullptr;
  } else if (CLineBlock* line = LineOf(c.anchorNode)) {
    target = line->GetRowEnd(c.anchorNode);
  }
  if (target == nullptr) return 0;
  const LRESULT result = c.FinishKeyMove(k.key, k.shift ? c.caretNode : target, target);
  if (!k.ctrl) c.caretAtRowEnd = true;
  // Nothing stands at the caret to be read: the user hears where it went.
  if (!k.shift) SayEcho(c, EchoWord(k.ctrl ? EchoText::DocumentEnd : EchoText::EndOfLine));
  return result;
}

KeyResult HomeKey(const KeyPress& k) {
  CEditCtrl& c = k.c;
  if (CCharNode* inCell = GetTabContentLevelNode(c.anchorNode)) {
    CCharNode* cellStart = GetTabCellFirstNode(inCell);
    if (cellStart != nullptr && cellStart != c.anchorNode) return c.FinishKeyMove(k.key, cellStart, cellStart);
  }
  CCharNode* target = nullptr;
  if (k.ctrl) {
    CLineBlock* first = c.lines.GetItem(0);
    target = first != nullptr ? first->GetFirst() : nullptr;
  } else if (CLineBlock* line = LineOf(c.caretNode)) {
    target = line->GetRowStart(c.caretNode);
  }
  if (target == nullptr) return 0;
  const LRESULT result = c.FinishKeyMove(k.key, k.shift ? c.caretNode : target, target);
  if (SpeechOn(c) && !k.shift) c.ReadAloud(VK_HOME, k.ctrl, c.readOnMove);
  return result;
}

// Shift+Left / Shift+Right: the anchor steps; a step into a structure deeper than the
// caret climbs back to the caret's level, so that the selection holds whole structures.
CCharNode* ExtendHorizontally(const KeyPress& k) {
  CEditCtrl& c = k.c;
  CCharNode* target = c.MoveHorizontal(c.anchorNode, static_cast<int>(k.key), k.ctrl, k.shift);
  if (target == nullptr) return nullptr;
  const int level = c.caretNode->GetLevel(true);
  bool climbed = false;
  while (target->GetLevel(true) > level && target->GetParentNode() != nullptr) {
    target = target->GetParentNode();
    climbed = true;
  }
  if (climbed && k.key == VK_RIGHT) {
    if (CCharNode* next = After(target)) target = next;
  }
  return target;
}

KeyResult HorizontalKey(const KeyPress& k) {
  CEditCtrl& c = k.c;
  if ((k.ctrl || k.shift) && GetTabContentLevelNode(c.caretNode) != nullptr) {
    // The cells' selection leaves an empty script the caret stood in: it goes, as a
    // move out of it takes it.
    if (CCharNode* p = c.caretNode; IsLonePlaceholder(p) && c.anchorNode == p) {
      c.caretNode = c.anchorNode = p->GetParentNode();
      DropPlaceholder(p);
      c.lines.RebuildAllFlatNodes();
      c.Reformat(1, 1);
    }
    c.SelectTableCells(static_cast<int>(k.key), k.ctrl, k.shift);
    return 0;
  }
  const bool superMath = c.ctrlAndUpDownSuper && k.ctrl && c.caretNode->IsMathKind();
  if (k.shift && !superMath) {
    CCharNode* anchor = ExtendHorizontally(k);
    if (anchor == nullptr) return 0;
    return c.FinishKeyMove(k.key, c.caretNode, anchor);
  }
  CCharNode* target = nullptr;
  if (c.HasSelection()) {
    target = k.key == VK_LEFT ? c.GetSelectionStart() : c.GetSelectionEnd();
  } else {
    target = c.MoveHorizontal(c.caretNode, static_cast<int>(k.key), k.ctrl, k.shift);
  }
  if (target == nullptr) return 0;
  return c.FinishKeyMove(k.key, target, target);
}

// Up or Down that collapses the selection or moves caret and anchor together.
CCharNode* MoveBoth(const KeyPress& k) {
  CEditCtrl& c = k.c;
  const int key = static_cast<int>(k.key);
  if (c.HasSelection()) return key == VK_UP ? c.GetSelectionStart() : c.GetSelectionEnd();
  CCharNode* caret = c.caretNode;
  if (!c.ctrlAndUpDownSuper) return c.MoveVertical(caret, key, k.ctrl, k.shift, k.alt, true);
  if (!k.ctrl) {
    // Plain Up and Down move by lines: from the array row or the top-level node.
    CCharNode* from = caret;
    if (caret->IsInArray()) {
      while (from->GetLinkKind() != 0 && from->GetParentNode() != nullptr) from = from->GetParentNode();
    } else {
      from = TopLevel(caret);
    }
    return c.MoveVertical(from, key, false, k.shift, k.alt, false);
  }
  const bool shift = k.shift && !caret->IsMathKind();
  return c.MoveVertical(caret, key, false, shift, k.alt, true);
}

// Shift+Up / Shift+Down: the anchor moves by the goal x. A Down that lands no later than
// where it started (a structure's lower part drawn above its end) tries again from the
// structure, or from the following top-level nodes.
CCharNode* ExtendVertically(const KeyPress& k) {
  CEditCtrl& c = k.c;
  const int key = static_cast<int>(k.key);
  CCharNode* start = c.anchorNode;
  CCharNode* target = c.MoveVertical(start, key, k.ctrl, k.shift, k.alt, true);
  const auto behindStart = [start](const CCharNode* t) { return t == nullptr || !CCharNode::IsBefore(start, t); };
  if (key == VK_DOWN && target != nullptr && behindStart(target)) {
    if (CCharNode* owner = start->GetParentNode()) {
      target = c.MoveVertical(owner, key, k.ctrl, k.shift, k.alt, true);
    } else {
      for (CCharNode* from = start->parent->GetItem(start->index + 1); from != nullptr;
           from = from->parent->GetItem(from->index + 1)) {
        target = c.MoveVertical(from, key, k.ctrl, k.shift, k.alt, true);
        if (!behindStart(target)) break;
      }
    }
  }
  if (target != nullptr && target->IsInCode3976Node() && target->GetParentNode() != nullptr) {
    target = target->GetParentNode();
  }
  return target;
}

KeyResult VerticalKey(const KeyPress& k) {
  CEditCtrl& c = k.c;
  const bool superMath = c.ctrlAndUpDownSuper && k.ctrl && c.caretNode->IsMathKind();
  CCharNode* caret = nullptr;
  CCharNode* anchor = nullptr;
  if (!k.shift || superMath) {
    caret = anchor = MoveBoth(k);
  } else {
    caret = c.caretNode;
    anchor = ExtendVertically(k);
  }
  if (anchor == nullptr) {
    c.ReportEdge(k.key == VK_UP ? QLN_TOPEDGE : QLN_BOTTOMEDGE);
    SayEcho(c, EchoWord(k.key == VK_UP ? EchoText::DocumentStart : EchoText::DocumentEnd));
    return static_cast<LRESULT>(k.key);
  }
  return c.FinishKeyMove(k.key, caret, anchor);
}

KeyResult DeleteKey(const KeyPress& k) {
  // Only this key means a whole tab-table row (Shift) or column (Ctrl+Shift).
  using TD = CEditCtrl::TableDeletion;
  const TD whole = !k.shift ? TD::None : (k.ctrl ? TD::Column : TD::Row);
  CEditCtrl& c = k.c;
  if (!c.DeleteAndSay(false, whole) && !c.HasSelection() && After(c.caretNode) == nullptr &&
      c.caretNode->GetParentNode() == nullptr) {
    SayEcho(c, EchoWord(EchoText::DocumentEnd));  // nothing after the caret to delete
  }
  return 0;
}

// The table at the caret: its header rows and columns, or the table editor.
KeyResult LetterH(const KeyPress& k) {
  if (!k.ctrl || !k.shift || k.alt) return std::nullopt;
  k.c.ShowTableHeaderDialog();
  return 0;
}

KeyResult LetterT(const KeyPress& k) {
  if (!k.ctrl || !k.shift || k.alt) return std::nullopt;
  k.c.EditTableInTableEditor();
  return 0;
}

// Ctrl+A in a field of a dialog selects the field's whole text, as the program's Select
// All does in a document; the selection is said.
KeyResult LetterA(const KeyPress& k) {
  if (!k.ctrl || k.shift || k.alt || (k.c.styleFlags & QLS_DIALOG) == 0) return std::nullopt;
  k.c.SelectAllAndSay();
  return 0;
}

KeyResult LetterJ(const KeyPress& k) {
  if (!k.ctrl) return std::nullopt;
  k.c.ToggleCharWidth();
  return 1;
}

KeyResult LetterM(const KeyPress& k) {
  if (!k.ctrl || !k.shift || !SpeechOn(k.c)) return std::nullopt;
  TogglePlainReadMode();
  return 0;
}

// The multiplication and division signs typed as TeX commands; the character the key
// also gives is swallowed.
KeyResult InsertSign(CEditCtrl& c, const char* command) {
  SetSwallow(c);
  c.TextToFragment(command);
  return 0;
}

KeyResult NumpadMultiply(const KeyPress& k) { return InsertSign(k.c, "\\times"); }
KeyResult NumpadDivide(const KeyPress& k) { return InsertSign(k.c, "\\div"); }

KeyResult ColonKey(const KeyPress& k) {
  if (!k.ctrl || !k.shift || k.c.inputMode != IM_MATH) return std::nullopt;
  return InsertSign(k.c, "\\times");
}

KeyResult SlashKey(const KeyPress& k) {
  if (!k.ctrl || k.shift || k.c.inputMode != IM_MATH) return std::nullopt;
  return InsertSign(k.c, "\\div");
}

// The mode keys apply their mode to a selection as the mode command does: that changes
// the document, so it is recorded for undo.
KeyResult CaretKey(const KeyPress& k) {
  const int mode = k.c.inputMode;
  if (!k.ctrl || (mode != IM_TEXT && mode != IM_SUPERSCRIPT)) return std::nullopt;
  k.c.SetInputMode(mode == IM_TEXT ? IM_SUPERSCRIPT : IM_TEXT, true, true, true);
  return 0;
}

KeyResult BackslashKey(const KeyPress& k) {
  const int mode = k.c.inputMode;
  if (!k.ctrl || (mode != IM_TEXT && mode != IM_SUPERSCRIPT && mode != IM_SUBSCRIPT)) return std::nullopt;
  k.c.SetInputMode(mode == IM_SUBSCRIPT ? IM_TEXT : IM_SUBSCRIPT, true, true, true);
  return 0;
}

KeyResult F1Key(const KeyPress& k) {
  if (!k.ctrl || !SpeechOn(k.c) || LineOf(k.c.caretNode) == nullptr) return std::nullopt;
  k.c.SpeakCaretPlace(k.shift);
  return 1;
}

struct KeyRow {
  UINT key;
  KeyResult (*handler)(const KeyPress&);
};

constexpr KeyRow kKeyTable[] = {
    {VK_BACK, BackspaceKey},     {VK_TAB, TabKey},         {VK_RETURN, EnterKey},         {VK_SHIFT, ShiftKey},
    {VK_ESCAPE, EscapeKey},      {VK_PRIOR, PageKey},      {VK_NEXT, PageKey},            {VK_END, EndKey},
    {VK_HOME, HomeKey},          {VK_LEFT, HorizontalKey}, {VK_RIGHT, HorizontalKey},     {VK_UP, VerticalKey},
    {VK_DOWN, VerticalKey},      {VK_DELETE, DeleteKey},   {'J', LetterJ},                {'M', LetterM},
    {'A', LetterA},
    {'H', LetterH},              {'T', LetterT},
    {VK_MULTIPLY, NumpadMultiply}, {VK_DIVIDE, NumpadDivide}, {VK_OEM_1, ColonKey},       {VK_OEM_2, SlashKey},
    {VK_OEM_7, CaretKey},        {VK_OEM_102, BackslashKey}, {VK_F1, F1Key},
};

}  // namespace

LRESULT CEditCtrl::OnKeyDown(UINT key, int repeat, UINT scanCode, bool ctrl, bool shift, bool alt) {
  PayKeyRepaint();  // (a key whose character never came)
  NotifyParent(QLN_KEYDOWN);
  // The notification's repaint is paid when the key is done, unless the key goes on to
  // type a character, which repaints what it changes (OnChar).
  struct KeyRepaint {
    CEditCtrl& c;
    bool owedToCharacter = false;
    ~KeyRepaint() {
      if (!owedToCharacter) c.PayKeyRepaint();
    }
  } repaint{*this};
  shiftAlone = key == VK_SHIFT;
  if (key != VK_SHIFT && key != VK_CONTROL && key != VK_MENU) lastKeyDown = key;
  keyText.clear();
  styleWord &= static_cast<std::uint16_t>(~kSwallowNextChar);
  readAfterKey = false;

  if (ctrl && alt && key == 'H') {
    // The character at the caret in plain reading, whatever the read mode.
    if (SpeechOn(*this)) {
      const int mode = OrvaneVXR_GetReadMode();
      OrvaneVXR_SetReadMode(1, 0);
      ReadAloud(VK_LEFT, false, true);
      OrvaneVXR_SetReadMode(mode, 0);
    }
    return 1;
  }

  if (key == VK_UP || key == VK_DOWN) {
    const int step = key == VK_UP ? -1 : 1;
    const DWORD now = GetTickCount();
    const bool series = verticalRepeat * step > 0 && now - lastVerticalKeyTime <= kVerticalRepeatGap;
    verticalRepeat = series ? verticalRepeat + step : step;
    lastVerticalKeyTime = now;
  } else {
    verticalRepeat = 0;
  }

  if ((styleFlags & QLS_READONLY) != 0 && (key < VK_PRIOR || key > VK_DOWN)) return 0;

  if (key == VK_CONTROL) {
    styleWord |= SW_CTRLALONE;
  } else {
    styleWord &= static_cast<std::uint16_t>(~SW_CTRLALONE);
  }
  if (key != VK_UP && key != VK_DOWN) {
    goalX = -1;
    goalValid = false;
  }
  if (key != VK_CONTROL && key != VK_SHIFT) tableRowSelected = false;

  const KeyPress press{*this, key, repeat, scanCode, ctrl, shift, alt};
  if (caretNode == nullptr || anchorNode == nullptr) return PassOn(press);
  // Shift with a key that extends the selection is heard as the change of the selection
  // (a tab table's cells and rows say their own words); any other key ends such a run.
  const bool selecting = shift && (key == VK_END || key == VK_HOME || (key >= VK_LEFT && key <= VK_DOWN)) &&
                         GetTabContentLevelNode(caretNode) == nullptr;
  if (selecting) {
    NoteSelectionForEcho();
  } else if (key != VK_SHIFT && key != VK_CONTROL && key != VK_MENU) {
    selectionEchoPending = false;
  }
  for (const KeyRow& row : kKeyTable) {
    if (row.key != key) continue;
    const KeyResult result = row.handler(press);
    if (!result) break;
    if (selecting) {
      readAfterKey = true;
      readAfterKeyKey = key;
    }
    return *result;
  }
  repaint.owedToCharacter = UpdateKeyText(key, scanCode);
  return PassOn(press);
}

void CEditCtrl::Backspace() {
  if ((styleFlags & QLS_READONLY) != 0 || caretNode == nullptr) return;
  if (!HasSelection()) {
    CCharNode* caret = caretNode;
    CCharNode* previous = caret->GetPrev(true, true);
    // Inside a line the step stays in the caret's sequence: behind a structure it takes
    // the structure, not the last node drawn inside it.
    if (previous != nullptr && caret->flatIndex != 0 && previous->parent != caret->parent) {
      previous = caret->GetPrev(false, false);
    }
    if (previous == nullptr) {
      SayEcho(*this, EchoWord(EchoText::DocumentStart));  // nothing before the caret to delete
      return;
    }
    caretNode = anchorNode = previous;
  }
  if (!DeleteAndSay(true)) SetSelection(caretNode, anchorNode, 1, 0);
}

LRESULT CEditCtrl::FinishKeyMove(UINT key, CCharNode* t, CCharNode* a) {
  if (t == nullptr) return static_cast<LRESULT>(key);
  if (a == nullptr) a = t;
  CCharNode* old = caretNode;
  const CLineBlock* oldLine = LineOf(old);
  const bool oldLone = IsLonePlaceholder(old);
  if (oldLone && old != t) {
    // The caret leaves a placeholder a move made: it goes, and with it the empty link.
    if (a == old) a = t;
    caretNode = anchorNode = t;
    DropPlaceholder(old);
    lines.RebuildAllFlatNodes();
    Reformat(1, 1);
  }
  if (findReplaceRunning) {
    caretNode = t;
    anchorNode = a;
  } else {
    SetSelection(t, a, 1, 0);
    // A selection reaching out of the script takes its caret end to the script's owner:
    // the placeholder is left all the same, and the undo history counts no node a move
    // made.
    // So is an empty script the anchor's step opened, when the selection holds the
    // whole structure instead.
    const bool anchorLeft = a != old && a != t && IsLonePlaceholder(a) && caretNode != a && anchorNode != a;
    const bool oldLeft = oldLone && old == t && caretNode != old && anchorNode != old;
    for (CCharNode* left : {oldLeft ? old : nullptr, anchorLeft ? a : nullptr}) {
      if (left != nullptr) DropPlaceholder(left);
    }
    if (oldLeft || anchorLeft) {
      lines.RebuildAllFlatNodes();
      Reformat(1, 1);
    }
  }
  CLineBlock* line = LineOf(caretNode);
  if (line != oldLine) UpdateImeFont();
  UpdateWindow();
  if (key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN) {
    readAfterKey = true;
    readAfterKeyKey = key;
    readByWord = GetKeyState(VK_CONTROL) < 0;
  }
  if (line != nullptr) {
    line->GetFlatCount();
    const int row = line->GetRowOfNode(caretNode->flatIndex, true);
    if (key == VK_HOME || line->index != lastNotifiedLine || row != lastNotifiedRow) {
      lastNotifiedLine = line->index;
      lastNotifiedRow = row;
      NotifyParent(QLN_LINECHANGE);
    }
  }
  return static_cast<LRESULT>(key);
}

void CEditCtrl::UpdateImeFont() {
  if (imeContext == nullptr || caretNode == nullptr || EntryCount() == 0) return;
  const CLineBlock* line = LineOf(caretNode);
  if (line == nullptr) return;
  const int regularFace = EntryCount() - kFaceEntryCount;
  if (const FontEntry* entry = GetFontEntry(LevelOfStep(line->GetFontSizeStep()), 0, regularFace)) {
    ImmSetCompositionFontW(imeContext, &entry->LogFont());
  }
}

void CEditCtrl::ReportEdge(WORD code) {
  HWND parent = notifyWindow;
  if (parent == nullptr || notificationsSuppressed) return;
  NMHDR header{};
  header.hwndFrom = hwnd;
  header.idFrom = static_cast<UINT_PTR>(controlId);
  header.code = code;
  const LRESULT answer = SendMessageW(parent, WM_NOTIFY, static_cast<WPARAM>(controlId), reinterpret_cast<LPARAM>(&header));
  if (answer == 0) {
    SendMessageW(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(controlId), code), reinterpret_cast<LPARAM>(hwnd));
  }
}

void CEditCtrl::SpeakCaretPlace(bool lineOnly) {
  const CLineBlock* line = LineOf(caretNode);
  if (line == nullptr) return;
  std::string text;
  if (lineOnly || (styleFlags & QLS_NOPAGEFRAME) != 0) {
    text = FormatResourceStringA(kCaretLine, line->index + 1);
  } else {
    // The line's place among the lines of its page: the run of lines before it there.
    const int page = line->GetLayoutPage();
    int place = 1;
    for (int i = line->index - 1; i >= 0; --i) {
      const CLineBlock* before = lines.GetItem(i);
      if (before == nullptr || before->GetLayoutPage() != page) break;
      ++place;
    }
    text = FormatResourceStringA(kCaretPageAndLine, page + 1, place);
  }
  const char16_t* modeName = nullptr;
  switch (line->GetParagraphAttributeNumber("read_mode", -1, false)) {
    case 0: modeName = QRDSTR_ReadOptLineReadDetail; break;
    case 1: modeName = QRDSTR_ReadOptLineReadPlain; break;
    case 2: modeName = QRDSTR_ReadOptLineReadSmooth; break;
    default: break;
  }
  if (modeName != nullptr) text += " " + text::Utf16ToUtf8(modeName);
  if (!text.empty()) OrvaneVXR_ReadTextA(text.c_str(), 0, 1);
}

LRESULT CEditCtrl::MoveToDocumentEdge(bool end) {
  OnKeyDown(end ? VK_END : VK_HOME, 0, 0, true, false, false);
  return 0;
}

LRESULT CEditCtrl::OnKeyUp(UINT key, LPARAM) {
  if ((styleFlags & QLS_READONLY) != 0) return 0;
  // The menu key asks for the context menu, as the window system's default does.
  if (key == VK_APPS) return SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(-1, -1));
  // Letting go of Shift, Ctrl or Alt after the key they went with is part of that key:
  // the reading it started stays.
  const bool modifier = key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU;
  // The modifier may be let go first (Ctrl, then the arrow it went with): the arrow's own
  // release then keeps the reading the modifier's release started. Any other key's
  // release stops a pending reading.
  const bool samePress = readTimer != 0 && key == lastKeyDown;
  if (!modifier && !samePress) {
    if (readTimer != 0 && hwnd != nullptr) KillTimer(hwnd, kReadTimerId);
    readTimer = 0;
  }
  if (readAfterKey) {
    readAfterKey = false;
    if (SpeechOn(*this) && hwnd != nullptr) {
      if (readTimer != 0) KillTimer(hwnd, kReadTimerId);
      readTimerKey = readAfterKeyKey;
      readTimer = SetTimer(hwnd, kReadTimerId, kReadDelay, nullptr);
    }
  }
  const bool ctrlAlone = (styleWord & SW_CTRLALONE) != 0;
  styleWord &= static_cast<std::uint16_t>(~SW_CTRLALONE);
  if (key == VK_CONTROL) {
    // A second release within the double-click time is the second half of a double
    // press: the first one switched already.
    const DWORD now = GetTickCount();
    if (ctrlReleaseKept) {
      ctrlReleaseKept = false;
      if (now - ctrlReleaseTime < GetDoubleClickTime()) return 0;
    } else {
      ctrlReleaseKept = true;
      ctrlReleaseTime = now;
    }
  } else {
    ctrlReleaseKept = false;
  }
  if (shiftAlone) {
    shiftAlone = false;
    NotifyParent(QLN_SHIFTRELEASE);
  }
  if (key != VK_CONTROL || !ctrlAlone || (styleFlags & QLS_NOCTRLSWITCH) != 0) return 0;
  if (GetKeyState(VK_SHIFT) < 0) {
    chemicalInput = false;
    int mode = IM_TEXTTEX;
    if (inputMode == IM_TEXTTEX) mode = IM_TEXT;
    if (inputMode == IM_MATH) mode = IM_OTHER;
    if (inputMode == IM_OTHER) mode = IM_MATH;
    SetInputMode(mode, true, true, true);
  } else if (Qlt_GetMathModeKey() == 0) {
    SetInputMode(-2, true, true, true);
  }
  return 0;
}

void CEditCtrl::OnReadTimer(UINT_PTR) {
  if (hwnd != nullptr) KillTimer(hwnd, kReadTimerId);
  if (readTimer == 0) return;
  readTimer = 0;
  if (!SpeechOn(*this)) {
    selectionEchoPending = false;
  } else if (selectionEchoPending) {
    SaySelectionChange();
  } else {
    ReadAloud(static_cast<int>(readTimerKey), readByWord, readOnMove);
  }
}

LRESULT CEditCtrl::OnSysKeyDown(WPARAM wParam, LPARAM lParam) {
  if (wParam >= VK_LEFT && wParam <= VK_DOWN) {
    PostMessage(WM_KEYDOWN, wParam, lParam);
    return 0;
  }
  // Alt+Delete: the context menu's "Clear Formats and Styles", whose key it shows.
  if (wParam == VK_DELETE) {
    OnCommand(kClearFormatsCommand, 0, nullptr);
    return 0;
  }
  return DefWindowProcW(hwnd, WM_SYSKEYDOWN, wParam, lParam);
}

LRESULT CEditCtrl::OnSysKeyUp(WPARAM wParam, LPARAM lParam) {
  if (wParam >= VK_LEFT && wParam <= VK_DOWN) return 0;
  return DefWindowProcW(hwnd, WM_SYSKEYUP, wParam, lParam);
}
