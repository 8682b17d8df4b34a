// CEditCtrl: the object behind one edit-control window. It adds to the holder the
// window, the input state, the scroll state, its GDI resources, the page title line and
// the display options. The window procedure creates it at WM_CREATE and deletes it at
// WM_DESTROY; the editing commands are its methods and act on this state.
//
// The style word (styleWord): bit 0 document modified, bit 1 focus; bits 2-5 italic,
// bold, underline, strike-out of the text modes; bits 6-9 the same for math mode.
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editctl/markup/LoadProblem.h"
#include "editctl/markup/PageSettings.h"
#include "editctl/render/PictureData.h"
#include "editctl/render/ResizeHandles.h"
#include "editctl/render/RowPrints.h"
#include "editctl/window/EditBase.h"
#include "editctl/window/UndoManager.h"
#include "platform/win/ScrollBar.h"
#include "platform/win/Timers.h"
#include "platform/win/Window.h"
#include "platform/xml/Node.h"

class CCharNodes;
class DocumentAccessibleText;
struct QlCaretEntity;
namespace ui {
class Menu;
}
enum class Applied : int;
struct AnnotationRange;

// Input modes.
enum InputMode : int {
  IM_TEXT = 0,
  IM_TEXTTEX = 1,
  IM_SUPERSCRIPT = 2,
  IM_SUBSCRIPT = 3,
  IM_MATH = 4,
  IM_OTHER = 5,
};

// Bits of the style word.
inline constexpr std::uint16_t SW_MODIFIED = 0x1;
inline constexpr std::uint16_t SW_FOCUS = 0x2;
inline constexpr std::uint16_t SW_TEXT_ITALIC = 0x4;
inline constexpr std::uint16_t SW_TEXT_BOLD = 0x8;
inline constexpr std::uint16_t SW_TEXT_UNDERLINE = 0x10;
inline constexpr std::uint16_t SW_TEXT_STRIKE = 0x20;
inline constexpr std::uint16_t SW_MATH_ITALIC = 0x40;
inline constexpr std::uint16_t SW_MATH_BOLD = 0x80;
inline constexpr std::uint16_t SW_MATH_UNDERLINE = 0x100;
inline constexpr std::uint16_t SW_MATH_STRIKE = 0x200;

// The options marker of TextOutEx: draw the text top-aligned.
inline constexpr UINT kTextOutTopAligned = 0x10000000;

class CEditCtrl;

// For VK_DOWN: among the nodes of node's sequence, the nearest one below it (its centre
// below node's bottom; distance from node's centre to the candidate's top centre, the
// first of equals winning); null for any other key or when there is none.
CCharNode* FindNearestVerticalNode(int key, CCharNode* node);

// Pieces of painting: the crop marks at the corners of a text rectangle (each corner two
// strokes, reaching 20 pixels out and 10 in), and the mark of a page-break line.
void DrawCropMarks(HDC dc, const RECT& rect, HPEN pen);
void DrawPageBreakMark(HDC dc, const RECT& line, const CEditCtrl& control);

class CEditCtrl : public CEditBase, public IPictureHost {
 public:
  static constexpr int kControlPointSize = 12;
  static constexpr int kDefaultPageSpacing = 10;
  static constexpr int kDefaultMouseTimer = 100;  // ms
  static constexpr std::uint16_t kDefaultSpaceMode = 4;
  static constexpr int kDefaultEntityMode = 2;

  // window may be null (a control driven without a window, as in tests).
  CEditCtrl(HWND window, const CREATESTRUCTW* create);
  ~CEditCtrl() override;

  // --- overridden slots ---
  void Reformat(int mode, int redraw) override;
  void NotifyParent(int code) override;
  bool SetSelection(CCharNode* caret, CCharNode* anchor, int reserved, int flag) override;
  CCharNode* GetSelectionStart() const override;
  CCharNode* GetSelectionEnd() const override;
  int TextOutEx(HDC dc, int x, int y, UINT options, const RECT* rect, const char16_t* text, int count,
                bool skip) override;
  // The line's nodes are kept whole for undo before the column command changes them.
  void RecordLineChange(CCharNodes& line) override;

  // Empties the document and the undo history: one line holding its line-end node, the
  // caret on it.
  void NewDocument();
  // Hands the caret's line, as markup with line marks and a `cursor` where the caret
  // stands, to the plug-in's MoveCursor entry; true when the entry took it. False
  // without an entry or a caret.
  bool BuildCaretLineXml();
  // Brings the library-wide line-style-label switch up to date from the style flags
  // (labels only in the plain display with the labels' style). When it changed: the
  // tables' pictures are drawn again, the context menu is built again (its line-style
  // entries follow the switch), the line styles renumbered when labels are now shown, and
  // the lines relaid out and repainted. True when it changed.
  bool UpdateLineStyleLabels();
  // Every table node's picture drawn again from its table element.
  void RebuildTablePictures();
  bool IsItalicInput() const;
  bool IsBoldInput() const;

  // --- character input and input modes (CharacterInput.cpp, InputModes.cpp) ---
  // Style-word bit set by the key handler when it consumed a key whose WM_CHAR must be
  // ignored; the next WM_CHAR clears it.
  static constexpr std::uint16_t kSwallowNextChar = 0x400;
  // WM_CHAR: one byte of CP932 (a lead byte waits for its trail byte in this control),
  // or one UTF-16 unit above 0xFF. 0, or 1 after a prime.
  LRESULT OnChar(WPARAM character, int repeat, LPARAM flags);
  // WM_DEADCHAR: keeps the accent the dead key gives for the next character.
  LRESULT OnDeadChar(WPARAM wParam, LPARAM lParam);
  // The prime typed in mathematics right after a mathematical character: it goes to the end
  // of that character's superscript (made when it has none), so x' is x with a superscript
  // prime and x'' two primes there; the caret stays where it was. One undo step, said once.
  // False, changing nothing, where the prime stands in the line (after a blank, at a line's
  // start, in a read-only control).
  bool InsertPrime();
  // The key text of the key message being handled; false (and empty) when the layout
  // gives none.
  bool UpdateKeyText(UINT virtualKey, UINT scanCode);
  // mode 0-5, or -2 / -3 to cycle forward / backward. The new mode; 0 when refused; 1
  // after a cycle.
  int SetInputMode(int mode, bool speak, bool apply, bool record);
  // Both return the text bit (italic / bold) in every mode.
  int SetItalicInput(bool state, bool notify, bool apply, bool record);
  int SetBoldInput(bool state, bool notify, bool apply, bool record);
  // Alignment 0 left, 1 centre, 2 right of the selected lines (or the caret's tab-table
  // cell); true when anything changed.
  bool SetAlignment(int alignment);
  // A paragraph attribute of the caret's line; false without a caret or line.
  bool SetLineAttribute(const char* name, const char* value);
  // text: "name" (removes it) or name, a tab, CR or LF, and the value.
  bool SetLineAttributeAt(int index, const char* text);
  // The caret line's "read_mode": 0-2, -1 / 3 step, -2 remove, -3 remove from every line.
  bool SetLineReadMode(int mode);
  // Takes the kinds of format_removal's mask out of the selection as one undo step and
  // says so; mask 0xFFFFFFFF asks with the remove-formats dialog. Always 0.
  int RemoveFormats(std::uint32_t mask, std::uint32_t option);
  // Box kind (0 takes the box out) for the selected box, the box holding the caret, or round the
  // selection; enterBox puts the caret into the box afterwards (or keeps a removed box's content
  // selected). The kind when it acted, else 0.
  int SetBoxStyle(int kind, bool enterBox);
  // The box kind of the selection start, or of the box holding it; 0 outside a box.
  int GetBoxStyleAtSelection() const;
  // Groups of lines (LineGroups.cpp). ToggleGroupBox takes away the group holding the selection, or
  // frames the selected lines (two at least) in the style the group box dialog asks for; false when
  // nothing changed. EditGroupStyle asks for a new style of the group holding the selection.
  // ToggleList makes the selected lines a list, or plain lines when the first already is one.
  // The selected lines: from the selection start's line to the end's, the end's left out when the
  // selection only reaches its first node. False without a caret or a line.
  bool GetSelectedLines(int* first, int* last) const;
  bool IsCaretInExGroup() const;
  bool ToggleGroupBox();
  bool EditGroupStyle();
  bool ToggleList();
  void FinishLineGroupChange();
  // The font size step (-2 to 2) of the selected lines; false when none changed.
  bool SetFontSizeOfSelection(int step);
  // --- line styles and line tags (LineStyles.cpp) ---
  // The line style (0 clears it: a heading, the slide title 4 or a line tag) of the selected lines;
  // exclusive: no other line keeps it (title tags excepted). A slide title ends the page before it
  // unless the line before already does; a centred tag centres the lines; the index tag builds the
  // index instead. With undo one undo step. Says the result; true when anything changed.
  bool SetLineStyle(int style, bool exclusive, bool undo);
  // The index built over the lines first..last: each entry's heading and page numbers boxed.
  bool BuildIndex(int first, int last, bool undo);
  // The context menu's commands 7200-7300: 7200 clears the line style, 7300 takes the character box
  // out, the ids between apply a line tag or a word tag box and become the last used tag.
  bool OnLineStyleCommand(int command);
  // A word tag box of kind (0 takes the character box out) over the selection, said with the tag's
  // name; true when it changed.
  bool SetWordTagBox(int kind, const std::u16string& name);
  // The context menu's "last used tag" item: its command (kNoLastUsedTag until a tag is used) and
  // the text it shows.
  static constexpr int kNoLastUsedTag = 7400;
  struct LastUsedTag {
    int command = kNoLastUsedTag;
    std::u16string text;
  };
  const LastUsedTag& GetLastUsedTag() const { return lastUsedTag; }
  std::u16string LastUsedTagItemText() const;
  // QLM_GETTITLELINE: the first line in the title tag (page-number lines skipped), else the first
  // line with content other than HTML spans, written as a `p` into *out when out is not null; its
  // index, or -1 when there is none.
  int GetTitleLine(xml::Node* out);
  LastUsedTag lastUsedTag;
  // The script holding the caret to its standard level (0), its second level (1) or turned over
  // (any other value), said; false when the caret is in no script or the script already is so.
  bool SetScriptStyle(int level);
  // Hides the content of every step-by-step box (false) or shows everything (true).
  void ShowAllSteps(bool show);
  std::u16string keyText;        // the last key as the keyboard layout gives it
  std::u16string combiningText;  // the accent of a dead key, until the next character
  bool scriptReturn = false;     // ^ or _ opened a script: the next character leaves it
  // The next notification leaves the window's picture as it is: the layout pass has
  // repainted what a typed character changed.
  bool pictureCurrent = false;
  // The whole window's repaint that a key's notification asks for, held back while the
  // key may only type a character, which repaints what it changes itself (FinishTyping
  // clears it); anything else pays it (PayKeyRepaint), at the latest before the next paint.
  bool keyRepaintOwed = false;
  void PayKeyRepaint();
  std::uint16_t pendingLeadByte = 0;  // CP932 lead byte waiting for its trail byte
  char16_t pendingHighSurrogate = 0;  // first half of a character beyond the basic plane
  bool imeOpenInTextMode = false;
  bool imeOpenInMathMode = false;

  // --- caret, selection and mouse (CaretSelection.cpp) ---
  // Bit 12 of the style word: a press and the pointer's moves extend the selection.
  static constexpr std::uint16_t SW_MOUSEEXTEND = 0x1000;
  // The selection is kept within 40 pixels of the client area's edges.
  static constexpr int kScrollMargin = 40;
  // The step-by-step display timer.
  static constexpr UINT_PTR kStepTimerId = 100;
  // WM_LBUTTONUP: stops a step timer and a drag; a drag that selected tells the parent
  // QLN_MOUSESELECT. 1.
  LRESULT OnLButtonUp(int x, int y, WPARAM keys);
  // WM_LBUTTONDBLCLK with the keys held now; also what Enter does on a selected picture
  // or table. Ends in QLN_DOUBLECLICK unless a special double click took it. 0.
  LRESULT OnLButtonDblClk(int x, int y, WPARAM keys);
  LRESULT OnRButtonDown(int x, int y, WPARAM keys);
  LRESULT OnRButtonUp(int x, int y, WPARAM keys);
  LRESULT OnRButtonDblClk(int x, int y, WPARAM keys);
  // WM_CONTEXTMENU (the right button, the menu key): the picture menu on a selected
  // picture, else the edit menu, opened at the caret (at the mouse for a picture chosen
  // with the right button); before the menus are loaded the user hears that there is
  // none. Nothing in a read-only control or without a caret. 0.
  LRESULT OnContextMenu();
  // WM_MOUSEWHEEL; delta in WHEEL_DELTA units, negative towards the user. 0.
  LRESULT OnMouseWheel(WPARAM keys, int delta, int x, int y);
  // Shows (forward) or hides the next part of the step box under the pointer, or all of
  // it; false when nothing changed.
  bool StepBox(bool forward, bool all);
  // The step timer's procedures: one step each period while the button is held.
  static void StepForwardTimerProc(HWND window, UINT message, UINT_PTR id, DWORD time);
  static void StepBackTimerProc(HWND window, UINT message, UINT_PTR id, DWORD time);
  bool caretAtRowEnd = false;       // the caret stands at the end of a wrap row (End)
  bool tableRowSelected = false;    // a tab-table selection covers whole cell rows (SelectTableCells selected a whole row)
  bool dragEnded = false;           // a drag selection has just ended
  CCharNode* stepBoxNode = nullptr; // the step-by-step box under the pointer
  UINT_PTR stepTimer = 0;           // the running step timer, 0 when none

  // --- caret movement and deletion (CaretMovement.cpp, Deletion.cpp) ---
  // One step left (VK_LEFT) or right (VK_RIGHT) from node: the new caret node, or null.
  // The first form reads Ctrl and Shift from the keyboard as they are now.
  CCharNode* MoveHorizontal(CCharNode* node, int key);
  CCharNode* MoveHorizontal(CCharNode* node, int key, bool ctrl, bool shift);
  // One step up (VK_UP) or down (VK_DOWN) from node; null at the document's edge.
  // scripts false: no script is entered or made. Only the first step of a series (the
  // goal-valid flag clear) and never with Shift enters or leaves scripts.
  CCharNode* MoveVertical(CCharNode* node, int key, bool ctrl, bool shift, bool alt, bool scripts);
  // The child sequence of that link kind; when missing and create is set, it is made
  // with one placeholder and the control laid out again.
  CCharNodes* FindOrAddLink(CCharNode* node, int kind, bool create);
  // FindOrAddLink that makes the link without laying out.
  CCharNodes* EnsureLink(CCharNode* node, int kind);
  // Ctrl: the next or previous cell; Shift: the cell, or at a row's edge the row, as the
  // selection. False when the anchor is in no tab table or nothing applies.
  bool SelectTableCells(int key, bool ctrl, bool shift);
  // Tab (forward) or Shift+Tab in a matrix: the first node of the next or previous cell,
  // past the last cell the node after the matrix, before the first the matrix itself;
  // null when node lies in no matrix or in a bracket of one cell.
  CCharNode* MoveToMatrixCell(CCharNode* node, bool forward);
  int goalX = -1;            // the horizontal position kept through a series of Up and Down
  bool goalValid = false;    // set by the first Up or Down of a series
  int verticalRepeat = 0;    // -1, -2, .. for repeated Up; 1, 2, .. for Down; 0 otherwise

  enum class TableDeletion { None, Row, Column };
  // WM_CLEAR: deletes the selection (or the node at the caret) without copying, with an
  // undo record, and says the Edit menu's delete word with what went.
  bool ClearCommand();
  // The Delete and Backspace keys: Delete with an undo record, then the delete word with
  // what went (a whole table row or column by its own word); false and silent when
  // nothing went.
  bool DeleteAndSay(bool backspace, TableDeletion whole = TableDeletion::None);
  // What a deletion at the caret would take, as it is heard.
  std::u16string DeletionReading(TableDeletion whole);

  // --- table commands (TableCommands.cpp) ---
  // Rows and columns of the tab table at the caret, each one undo step holding the
  // caret's line; the caret goes to the cell the edit leaves it in, and the change is
  // said while the speech echo is on. False, changing nothing, outside a tab table, on a
  // read-only control, and for the only row or column.
  bool InsertTableRow(bool below);
  bool DeleteTableRow();
  bool InsertTableColumn(bool after);
  bool DeleteTableColumn();
  // QLM_INSERTTABLE: the new-table dialog, then its table inserted at the caret as one
  // undo step, in line or as a picture by the array-table mode the dialog set. False
  // without a dialog when read-only, without a caret or inside a formula; false on Cancel.
  bool InsertNewTable();
  // Whole selected lines with Tab-separated cells made into one table (editorTable: a
  // table picture for the table editor; else a tab table in the line), one undo step.
  // False after an error message when the selection cannot be converted.
  bool ConvertTabLinesToTable(bool editorTable);
  // The header dialog and the table editor on the table at the caret (Ctrl+Shift+H,
  // 3412; Ctrl+Shift+T, 3400). True when the table changed.
  bool ShowTableHeaderDialog();
  bool EditTableInTableEditor();

  // --- key handler (KeyHandler.cpp) ---
  // Style-word bit 11: Ctrl went down and no other key since (Ctrl pressed alone).
  static constexpr std::uint16_t SW_CTRLALONE = 0x800;
  // The delayed reading after a caret move: 200 ms after the key is released.
  static constexpr UINT_PTR kReadTimerId = 123;
  static constexpr UINT kReadDelay = 200;  // ms
  // Repeated Up or Down presses further apart than this start a new series.
  static constexpr DWORD kVerticalRepeatGap = 500;  // ms
  // WM_KEYDOWN with the modifiers as they were when the key went down: 0 or 1 for keys
  // it handled, the key for moves, DefWindowProc's answer for keys it passes on.
  LRESULT OnKeyDown(UINT key, int repeat, UINT scanCode, bool ctrl, bool shift, bool alt);
  // WM_KEYUP: the delayed reading, Shift and Ctrl released alone. 0.
  LRESULT OnKeyUp(UINT key, LPARAM lParam);
  // WM_TIMER for kReadTimerId: reads what the last move brought the caret to.
  void OnReadTimer(UINT_PTR id);
  // WM_SYSKEYDOWN / WM_SYSKEYUP: Alt with an arrow acts as the arrow.
  LRESULT OnSysKeyDown(WPARAM wParam, LPARAM lParam);
  LRESULT OnSysKeyUp(WPARAM wParam, LPARAM lParam);
  // The Backspace key: with nothing selected the node before the caret goes.
  void Backspace();
  // The common ending of every key that moves the caret: t the new caret, a the new
  // anchor (null: the same as t). Removes an empty placeholder left behind, selects,
  // updates the IME font, sets the read-after-key flag for the arrows, and notifies a
  // line change. Returns key.
  LRESULT FinishKeyMove(UINT key, CCharNode* t, CCharNode* a);
  // The IME composition font follows the caret line's font size.
  void UpdateImeFont();
  bool readAfterKey = false;        // the caret moved: read its surroundings at key up
  UINT readAfterKeyKey = 0;         // the key that moved it
  bool readByWord = false;          // Ctrl went with it: the reading takes the word
  // A key other than an arrow moved the caret: it is read when the key is let go, as
  // after the arrow given.
  void ReadAfterKeyAs(UINT arrow) {
    readAfterKey = true;
    readAfterKeyKey = arrow;
    readByWord = false;
  }
  UINT_PTR readTimer = 0;           // the pending delayed reading, 0 when none
  UINT readTimerKey = 0;            // the key that started it
  UINT lastKeyDown = 0;             // the last key pressed that is no Shift, Ctrl or Alt
  // The selection change of Shift moves, heard by the delayed reading (SelectionEcho.cpp).
  struct NodePlace {
    int line = -1;
    int index = -1;  // flat index in the line
  };
  NodePlace echoBaseStart;  // the selection before the first Shift move not heard yet
  NodePlace echoBaseEnd;
  bool selectionEchoPending = false;
  // Before a Shift move: keeps the selection as it is, unless a run of moves not yet
  // heard has kept it already.
  void NoteSelectionForEcho();
  // Says what the selection gained and lost since NoteSelectionForEcho; ends the run.
  void SaySelectionChange();
  // Selects the whole document and says what the selection gained (Ctrl+A in a field of
  // a dialog; a find field opening on its last text).
  void SelectAllAndSay();
  int lastNotifiedLine = -1;        // where QLN_LINECHANGE last reported the caret
  int lastNotifiedRow = -1;
  bool shiftAlone = false;          // the last key down was Shift
  bool ctrlReleaseKept = false;     // a Ctrl release is remembered at ctrlReleaseTime
  DWORD ctrlReleaseTime = 0;
  DWORD lastVerticalKeyTime = 0;    // when the last Up or Down went down
  bool findReplaceRunning = false;  // a find or replace dialog of the control is open
  // QLM_MOVETODOCSTART / QLM_MOVETODOCEND: exactly Ctrl+Home / Ctrl+End. 0.
  LRESULT MoveToDocumentEdge(bool end);
  // Ctrl+F1: says the page and line (or the line alone) of the caret and its read mode.
  void SpeakCaretPlace(bool lineOnly);
  // QLN_TOPEDGE / QLN_BOTTOMEDGE: as WM_NOTIFY, and as WM_COMMAND when the parent
  // answers 0.
  void ReportEdge(WORD code);

  // --- line, page and row breaks (LineBreaks.cpp) ---
  // The Enter key with its modifiers: line, page, row and cell breaks, or the step out
  // of a structure. 0, or what FinishKeyMove answers for a move.
  LRESULT OnEnterKey(bool ctrl, bool shift);
  // QLM_INSERTPAGEBREAK: the line split before the selection start, the first half ending
  // its page. False where no break may go.
  bool InsertPageBreak();
  // The selected characters between full-width and half-width form, as one undo step.
  // False in a read-only control, without a selection, or when nothing changed.
  bool ToggleCharWidth();
  // The parts of Enter: inside a structure (n nested), and at the top level.
  LRESULT NestedEnter(CCharNode* n, bool ctrl, bool shift);
  LRESULT TopLevelEnter(CCharNode* c, bool ctrl, bool shift);
  // After Enter split line: what the new line next takes over (alignment, font-size
  // step, line style), wasFirst: the split stood before the line's first node.
  void CarrySplitLineSettings(CLineBlock& line, CLineBlock& next, bool wasFirst);
  // The recorded page break before the top-level node p; the caret on the new line's
  // first node. False (nothing recorded) when the line cannot split there.
  bool SplitForPageBreak(CCharNode* p);

  // --- the context menu's side (contextmenu/ControlContextMenu.cpp) ---
  // QLM_GETCARETENTITY: the caret character's code, names and forms; false without a
  // record, without a caret, or on a picture or table.
  bool GetCaretEntity(QlCaretEntity* entity) const;
  // As a menu opens, while line styles are shown: the last-used-tag entry behind the style
  // submenu shows the tag last applied, enabled once there is one.
  void EnableStyleMenuItem(ui::Menu& popup) const;

  // --- commands (ControlCommands.cpp) ---
  // WM_COMMAND sent to the control: context-menu and relayed edit commands, table and
  // picture commands, and the candidate box's notifications (id kCandidateBoxId).
  LRESULT OnCommand(int id, int code, HWND control);
  // QLM_EXECCOMMAND: one of the commands a host may run by number; TRUE when it acted.
  bool ExecCommand(int id);
  // The entry accepted in the candidate box (its text, with its leading backslash):
  // style words, TeX and upright forms, the structures of written calculations, or the
  // command's text inserted at the caret. False when nothing was inserted or switched.
  bool InsertCandidateText(const std::string& text);
  // The candidate box's notification codes (CBN_*); 1 where the box's code asks for it,
  // else 0.
  LRESULT OnCandidateNotification(int code, HWND box);
  // The picture settings dialog on the selected picture; true when OK changed it.
  bool EditPictureSettingsCommand();
  bool lastCandidateWasStructure = false;  // the last accepted entry inserted a written calculation

  // --- formula-input candidate box (CandidateBox.cpp) ---
  static constexpr int kCandidateBoxId = 2000;
  // Builds the box on first use, places it at the caret and drops its list down with
  // "\" in its edit field. 1.
  BOOL ShowCandidateBox();
  // Hides the box and gives the focus back to the control.
  void HideCandidateBox();
  // WM_DRAWITEM for the candidate list: the kind label and the caption of one entry.
  LRESULT OnDrawItem(int id, const DRAWITEMSTRUCT* item);
  // WM_CTLCOLOREDIT: the candidate box's edit field in the command-input colour.
  LRESULT OnCtlColorEdit(HDC dc, HWND field);
  // Subclass procedures of the box's edit field (Return and Space accept, Escape
  // cancels) and of the box (the entry moved to is copied into the field and spoken).
  static LRESULT CandidateEditProc(HWND field, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CandidateComboProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam);
  bool candidatePending = false;  // the box is open and no entry accepted yet
  bool candidateLosingFocus = false;  // the edit field is handing the focus on

  // --- input method (ImeInput.cpp) ---
  // WM_IME_COMPOSITION: a finished composition is inserted as one undo step and spoken.
  LRESULT OnImeComposition(WPARAM wParam, LPARAM lParam);
  // WM_IME_NOTIFY: the open state kept per input mode.
  LRESULT OnImeNotify(WPARAM command, LPARAM lParam);
  // Builds the fragment for text in the current input mode and styles (as a DOM: the
  // text stays text) and inserts it as one undo step; text beginning with a backslash
  // goes in as TeX. False when nothing was inserted (read-only, refused).
  bool InsertImeText(const std::u16string& text);
  // The control closes the input method itself while the candidate box is shown; that
  // close leaves the per-mode open options as they were.
  bool closingImeForCandidateBox = false;

  // --- query and setting messages (ControlQueries.cpp) ---
  // The node under a point (client coordinates, or document ones when clientCoordinates
  // is false); null without lines. A point above or below the document counts as in the
  // nearest line. A floating picture under the point comes first; then the rows, from
  // the last line up: in the row holding the point the first node holding it (a box
  // giving way to a node after it, a tab table asking its cell, a character giving way
  // to its successor in its right three fifths), else the row's nearest node; a point in
  // no row takes the nearest node (no ruby box) of the row nearest by vertical centre.
  // With Alt-key mode 1 and Alt up, or mode 2 and Alt down, a node inside a structure
  // gives the structure's outermost node (not inside a span, nor a node with a reading,
  // nor math right inside a ruby box).
  CCharNode* NodeFromPoint(int x, int y, bool clientCoordinates);
  // Both underline bits of the style word (text and math) / the strike-out bit of the
  // current input kind set to on; apply: the selection's nodes at the display level of
  // its first node take it too (record: as one undo step). 0 in a read-only control;
  // else the text bit (underline: bit 4, strike-out: bit 5). notify: QLN_FORMATCHANGE.
  int SetUnderline(bool on, bool notify, bool apply, bool record);
  int SetStrikeout(bool on, bool notify, bool apply, bool record);
  // Stores each valid range (four positions and its second kept value not negative) and
  // rebuilds its region, invalidating the old and new regions; an invalid first range
  // deletes the first region. With select-on-jump the first range is also selected.
  // A first range whose first kept value is not negative names the frame its start
  // node's animated or layered picture shows while the regions are built.
  void SetMarkedRanges(const MarkedRange& first, const MarkedRange& second);
  // QLM_MARKREADRANGE: the range the host reads aloud (a DocumentRange kind: the document,
  // the caret's line or row, from the caret on, or the selection) becomes the first
  // marked range, so that the reading highlight shows what is read. False when the range
  // is empty or has no place in the lines.
  bool MarkReadRange(int kind);
  // The region of a range in client coordinates, from its start node's rectangle to its
  // end node; null when the start names no node. The caller owns it.
  HRGN BuildMarkRegion(const MarkedRange& range);
  // Where "save and quit" wrote the recovery copy (UTF-8); empty when none was written.
  std::string recoveryPath;

  // --- accessibility (AccessibleText.cpp) ---
  // The document as screen readers and braille displays read it; made when a host first
  // asks for it (WM_GETOBJECT).
  DocumentAccessibleText& AccessibleText();
  // After an edit (textChanged) or a caret or selection move: when a host has asked for
  // the text, keeps it current and tells the host, which posts the accessibility events.
  // Costs nothing while no host has asked.
  void NotifyAccessibility(bool textChanged);

  // --- find and replace (editctl/find/) ---
  // QLM_FINDREPLACE: kinds 0 and 1 the find and replace dialog (1 after OK), 2-5 the plain
  // dialogs (their match count); a read-only control refuses kinds 3 and 5 (0).
  int RunFindReplaceDialog(UINT kind);
  // QLM_CLEARMARKS: the marked ranges asked for are emptied and their areas repainted.
  void ClearMarkedRanges(bool first, bool second);
  // QLM_FINDDIALOG and QLM_REPLACEDIALOG: the formula dialogs, then the run from match to
  // match with its questions. 0.
  int RunMathFindDialog();
  int RunMathReplaceDialog();

  // --- page settings (PageSetup.cpp) ---
  // Printer (the default one), title, its style, split mode and page numbers when the
  // first switch is on; the margins when the second is; always A4 portrait and title size 4.
  void ResetPageSetup(bool resetPrinterAndTitle, bool resetMargins);
  // With showDialog the page setup dialog runs first (false on Cancel, nothing changed);
  // then the title line is rebuilt from the settings and the pages laid out again.
  bool UpdateTitleLine(bool showDialog);

  // --- printing (Printing.cpp) ---
  // Prints the pages as the page display shows them. Without `print` only the question on
  // hidden boxes is asked. True when the pages went out; false when there was nothing to
  // do, the user cancelled, or the job failed (the user is told which). Neither the
  // document nor its modified state changes.
  bool Print(HWND owner, const std::u16string& documentName, bool print);

  // --- editing ---
  // Where InsertFragment puts the fragment.
  enum InsertMode : int {
    kInsertAtCaret = 0,        // at the caret, replacing the selection
    kInsertAfterSelection = 1, // after the selection (it collapses to its later end)
    kInsertAtLineEnd = 2,      // at the end of the caret's line
    kInsertNewLine = 3,        // in a new line after the caret's line
  };
  // The one road by which markup enters the document (InsertionCore.cpp). The fragment
  // is deep-cloned; the caller's DOM never changes. 1 when handled (also when there was
  // nothing to insert); 0 when refused: a null fragment, a read-only control, no caret,
  // an unknown element, a table inside a formula.
  int InsertFragment(int mode, const xml::Node& fragment, bool reformat, CCharNodes** cursorSequence,
                     bool interactive);
  // For a single-line control: joins the pasted paragraphs under markup into one. True
  // when anything was joined.
  bool InsertParagraphsFragment(const xml::Node& markup);
  // Deletes the selection, or the node at the caret when nothing is selected
  // (Deletion.cpp); record: make the undo records. True when something was deleted.
  // whole: the caller means a whole tab-table row or column when the caret stands in a
  // tab table (the Delete key with Shift, Ctrl for the column); only it passes one.
  bool Delete(bool cut, bool record, bool backspace, TableDeletion whole = TableDeletion::None);
  // Phrases (PhraseSpans.cpp): the selection made one phrase, or the phrase around it
  // split at the selection's ends, or removed when the selection covers it (also a
  // reading or ruby that is exactly a phrase's content). One undo step; false when
  // refused or read-only; true and no change inside a structure that is no phrase.
  // repaint: update the window after a change.
  bool CombinePhrase(bool repaint);
  // The phrase's content put back in its place, the phrase gone.
  bool UnwrapPhrase(CCharNode& phrase);
  // paragraph's content inserted over [first, after) (after null: to the sequence's end).
  bool PutOverNodes(CCharNode* first, CCharNode* after, const xml::Node& paragraph);
  // The reading command (ReadingAnnotation.cpp): the reading dialog over the selection,
  // or the caret's reading span, or the run of CJK characters from the caret; its answer
  // applied as one undo step. With several readings selected it offers to remove them
  // all instead. True when the dialog closed by Apply.
  bool OnYomiCommand();
  // The range a reading goes on; false when there is none.
  bool FindReadingTarget(CCharNode*& start, CCharNode*& end);
  // reading (empty: none) on [start, end), or on start when it carries a reading: one
  // undo step; an unchanged reading changes nothing. accent: the accent control.
  bool ApplyReading(CCharNode* start, CCharNode* end, const std::u16string& reading, bool accent);
  // The reading and ruby dialogs' step on one range (ReadingAnnotation.cpp,
  // RubyAnnotation.cpp): record makes it an undo step of its own (Apply all records
  // its run once); an unchanged annotation changes nothing.
  Applied PutReading(const AnnotationRange& range, const std::u16string& reading, bool accent, bool record);
  Applied PutRuby(const AnnotationRange& range, const std::u16string& ruby, int level, bool record);
  // The ruby command: the ruby dialog over the selection, the ruby at the caret, or the
  // run of CJK characters there; a range mixing kinds is refused (QLN_RUBYREFUSED) and
  // the reason said. With several rubies selected it offers to remove them all instead.
  // True when the dialog closed by a step other than Cancel.
  bool OnRubyCommand();
  // The range a ruby goes on; false when there is none (refusal: the reason, 0 when
  // the command simply does not apply there).
  bool FindRubyTarget(CCharNode*& start, CCharNode*& end, int* refusal);
  // Reading cues (ReadingCues.cpp): a split (noPause: with no pause) or a join inserted
  // at the caret, one undo step; with no selection the split command switches the
  // reading control of the caret node, or of the node before it, instead. False when
  // the caret's place takes no cue.
  bool InsertReadingCue(bool combine, bool noPause);
  bool SwitchReadControl(CCharNode& node);
  // The selection as a new `body` element (SelectionMarkup.cpp); false when nothing is
  // selected or writing fails (*out untouched).
  bool GetSelectionXml(xml::Node* out);
  // Phrases (editctl/phrases/PhraseCommands.cpp): the phrase list over this control,
  // TRUE when a phrase was inserted (QLM_PHRASELIST); the selection offered to the list
  // as a phrase to register, TRUE when it was stored (QLM_REGISTERPHRASE). Without a
  // selection that gives a paragraph, FALSE and no dialog.
  BOOL ShowPhraseList();
  BOOL RegisterSelectionAsPhrase();
  // Copy (ClipboardCopy.cpp): the selection, or the whole document when a and b are both
  // -1, on the clipboard as markup (Unicode and CP932), TeX text, plain text and, for a
  // single picture, the picture. False when nothing is selected or no markup could be
  // written; the selection is left as it was on every path.
  bool CopySelection(int a, int b);
  // Paste (ClipboardPaste.cpp): the named clipboard format, or the richest one on the
  // clipboard when format is 0 or not there, inserted at the caret as one undo step.
  // True when something was pasted.
  bool Paste(UINT format);
  bool PasteCsv();
  bool PasteMarkupUnicode();
  bool PasteMarkup();
  bool PasteUnicodeText();
  bool PasteText();
  bool PasteBitmap();
  bool PasteEnhMetaFile();
  // Turns typed text or a backslash command into a fragment and inserts it (TypedText.cpp).
  bool TextToFragment(const char* text);

  // --- pictures (PictureCommands.cpp) ---
  // The picture node the selection selects (one end on a picture, the other on the node
  // right after it, whichever moved) in a control that is not read-only; else null.
  CCharNode* SelectedPictureNode() const;
  // Shows the resize handles around the selected picture, hiding the system caret, or
  // hides them when no picture is selected.
  void UpdatePictureHandles();
  // The cursor of a resize handle (or the arrow inside the frame) for a client point;
  // true when one was set.
  bool SetPictureCursor(int x, int y);
  // The picture part of a press: on a handle of the shown frame it resizes the picture by
  // a drag; inside the frame it keeps the picture selected; on a picture it selects it.
  // True when the press was taken.
  bool PictureButtonDown(int x, int y);
  // A click leaves an empty placeholder alone in its sequence (an empty script): it goes
  // through the deletion, with the undo record it needs, unless its owner keeps it
  // (NF_BASELINE). True when it went.
  bool LeaveEmptyPlaceholder();
  // WM_LBUTTONDOWN (CaretSelection.cpp): the caret to the clicked node, a drag selecting
  // while the button is held, pictures, links and step boxes. Always 1.
  LRESULT OnLButtonDown(int x, int y, WPARAM keys);
  // WM_MOUSEMOVE (CaretSelection.cpp): the pointer-move notification, the drag that
  // extends the selection, and the cursor. 0.
  LRESULT OnMouseMove(int x, int y, WPARAM keys);
  // Inserts the picture file at path (UTF-8), or with a null path the files the user
  // chooses (several make one animation). Sizes in millimetres are written only when both
  // are above 0. 1 when a fragment was inserted, else 0.
  int InsertPicture(const char* path, double widthMm, double heightMm);
  // IPictureHost: conversions of a picture record their undo step here.
  HWND PictureOwnerWindow() const override { return hwnd; }
  void PictureChanged(CPictureData& picture, std::unique_ptr<CPictureData> previous) override;

  // The selected picture edited in the user's picture editor (the paint tool of
  // PaintTool.h; PictureEditing.cpp). False, nothing done, when no editor is
  // set or no picture is selected; true once it ran, whatever the editor did.
  bool EditPictureWithApplication();

  // QLM_COPYASPICTURE (PictureCopy.cpp): the selection on the clipboard as one picture,
  // black on white at twice the font size (fine: drawn at four times and halved), cropped
  // to its ink. width: the page display's layout width in screen pixels (0: the page's
  // text width). False without a selection, or one too large to draw (said in a box).
  bool CopyAsPicture(bool fine, int width);

  // --- caret jumps, HTML spans and anchors (AnchorCommands.cpp) ---
  // QLM_MOVECARET: kind 0 the document start; kind 1 by count lines (option 0) or display
  // rows (option not 0, count not below 0); kind 2 the last line (option not 0: its last
  // row). False when the target is outside the document; the caret then stays.
  bool MoveCaret(int count, int kind, int option);
  // QLM_REMOVEANCHOR: the anchor at or above the caret gives way to its content (an
  // empty one is deleted), as one undo step. False without an anchor.
  bool UnwrapAnchor();
  // QLM_HTMLSPAN: make puts each selected paragraph's content into an HTML span (a new
  // "<>" at the caret without a selection); else the selection's HTML spans become plain
  // text. False without a caret, or when the selection cannot be written for making.
  bool OnHtmlSpan(bool make);
  // QLM_LINK: with the caret on or in an anchor, Ctrl opens its web or mail link (false),
  // else the anchor dialog edits it in place; elsewhere the dialog makes a new anchor of
  // the selection (an empty one at the caret). True when an anchor was made or edited.
  bool OnLink();
  bool EditAnchor(CCharNode& anchor);
  bool MakeAnchor();
  // Ctrl+click on an anchor with a target: a web or mail link opens on the desktop; the
  // anchor of that name in the document is selected ("moved to anchor …" said, the place
  // left kept for GoBackFromLink), or the parent told it is missing.
  void FollowLink(CCharNode& link);
  // QLM_FOLLOWLINK, and Enter on a link's text: follows the link the caret is on or in.
  // False, said, when there is none there.
  bool FollowLinkAtCaret();
  // The link anchor (an anchor with a target) the caret stands on or in; null when none.
  CCharNode* LinkAtCaret() const;
  // QLM_LINKBACK: the place the last followed link was left from, selected again as it
  // was, and said. False, said, when no followed link is left to go back to (or its place
  // is gone with an edit).
  bool GoBackFromLink();
  // QLM_GOTOANCHOR: selects the anchor with this id, from it to the node after it; false,
  // the caret staying, when the document has none.
  bool GoToAnchor(std::u16string_view id);

  // --- spoken texts (SpokenTexts.cpp; see SpokenTexts.h) ---
  // Reads at the caret (the later selection end) what the reading command has brought it
  // to; byWord: Ctrl is held (the word that begins there); withFontStyle: say bold and
  // italic first. 1 when the table reading took the command, and always for VK_HOME;
  // else 0.
  int ReadAloud(int command, bool byWord, bool withFontStyle);
  // Reads every line, joined by a pause; 0.
  int ReadWholeDocument();
  // Reads the selection when both ends lie in one line (nested ends count as the
  // top-level nodes that hold them); 0.
  int ReadSelectionInLine();

  // --- layout pass, painting and scrolling (EditCtrlLayout.cpp, EditCtrlPaint.cpp,
  // EditCtrlScroll.cpp) ---
  // Where the lines go: the paper and the text rectangle of page 0 (document pixels),
  // the columns, and how far apart pages lie. The plain display is one endless sheet as
  // wide as the client area.
  struct PageFrame {
    bool plain = false;
    RECT paper{};
    RECT text{};
    bool twoColumns = false;
    int columnWidth = 0;
    int columnLeft[2] = {0, 0};  // the column filled first, then the other
    int pageStride = 0;          // page i lies pageStride * i below page 0
  };
  static constexpr int kPageGap = 20;            // between pages, and a plain sheet's successor
  static constexpr int kColumnGap = 60;          // between the two columns of a page
  static constexpr int kPlainSheetHeight = 100000;
  static constexpr int kTitleGap = 20;           // between the page title line and the first line
  static constexpr int kLabelRoom = 20;          // above a line whose line-style label is shown
  static constexpr int kScrollLine = 20;         // SB_LINEUP / SB_LINEDOWN, in pixels
  PageFrame GetPageFrame() const;
  // The area a line repaints: its rectangle grown by a quarter of its height all round.
  static RECT LineUpdateRect(const CLineBlock& line);
  // The WM_SIZE body: the scroll ranges of the laid-out document, the centring offsets
  // and the caret. 0 when the client area is empty, else 1.
  int UpdateScrollInfo();
  // Makes the off-screen bitmap painting goes through cover the client area, keeping
  // the one there is when it does (and is not much larger). False without a window or
  // with an empty client area.
  bool EnsurePageBitmap(HWND window);
  // Document coordinates of the client area's top-left corner.
  POINT ViewOrigin() const;
  // Lines below what the window shows wait to be placed until something asks where one
  // of them stands: a pass allowed to wait (inside a load or a message that needs no
  // more, see PlacementMayWait in EditProc.cpp) places the lines down to a screen past the view and
  // the caret, and marks the rest. These place the waiting lines up to the one asked
  // for: through line index, down to document y, or all of them; each costs nothing
  // when the lines are placed already.
  // quiet: the scroll bars are left alone (while painting).
  void EnsurePlaced(int index, bool quiet = false);
  void EnsurePlacedTo(int y, bool quiet = false);
  void EnsureAllPlaced();
  // Lines [0, PlacedLineCount()) stand where they belong; the others wait.
  int PlacedLineCount() const;
  bool AllLinesPlaced() const { return !ReadingWaits() && PlacedLineCount() >= lines.GetCount(); }
  // The body of a document the host opened (QLM_LOADDOCUMENT with QLLOAD_FREECONTENT)
  // is read as its lines are placed: the load reads the paragraphs the first screen
  // needs, and the rest of the body waits, read a block at a time from the queue with
  // the placing (PlaceWaitingBlock), by a pass that needs lines further down, or at once
  // by whatever must see the whole document (FinishReading: EnsureAllPlaced, and every
  // message that edits). The lines not read yet are always the last of the document.
  // (DocumentIO.cpp)
  bool ReadingWaits() const { return waitingBody_ != nullptr; }
  // Reads on until more than untilLines lines are read, or the body is read.
  void ReadWaitingLines(int untilLines);
  void FinishReading();
  struct WaitingBody;
  std::shared_ptr<WaitingBody> waitingBody_;  // the reading under way; null: none
  // Lines the load reads before its pass, and the first step of the reading after it
  // (the steps grow while they are quick); tests make it small.
  static constexpr int kFirstReadBlock = 48;
  int readBlockLines = kFirstReadBlock;
  int readBlock_ = kFirstReadBlock;  // lines the next step reads
  // Whether a pass may leave lines waiting (set for a message's or a load's length).
  bool placementMayWait = false;
  // The view's top for the pass to place from (-1: where the view stands).
  int passViewTop = -1;
  // The waiting lines are placed a block at a time from the message queue, so that the
  // window answers keys meanwhile: each block on the timer kPlaceTimerId, which comes
  // after the paint the change asked for and after the keys and timers already waiting
  // (QLM_PLACEWAITINGLINES places a block too).
  void PlaceWaitingBlock();
  static constexpr UINT_PTR kPlaceTimerId = 124;
  // WM_PAINT: the pages (or the plain sheet) meeting the update area, through the page
  // bitmap.
  LRESULT OnPaint();
  // WM_VSCROLL (vertical) and WM_HSCROLL; request is the low word of wParam.
  LRESULT OnScroll(bool vertical, int request);
  // Scrolls to position (kept within the range) as a scroll request does: the pixels,
  // what is kept in client coordinates, the caret and EN_VSCROLL / EN_HSCROLL. False when
  // the position stayed.
  bool ScrollToPosition(bool vertical, int position);

  // --- window wrappers (nothing without a window) ---
  void InvalidateRect(const RECT* rect, bool erase);
  void InvalidateRgn(HRGN region, bool erase);
  LRESULT SendMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void SetRedraw(bool on);
  void UpdateWindow();
  void PostMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void ScrollWindow(int dx, int dy);
  void SetScrollInfo(int bar, const SCROLLINFO& info, bool redraw);
  // Invalidates and updates the window when it exists and `flag` is set.
  void Redraw(bool flag);

  // --- window ---
  HWND hwnd = nullptr;
  int controlId = 0;
  HIMC imeContext = nullptr;
  HWND notifyWindow = nullptr;
  HWND dialogOwner = nullptr;
  HWND candidateWindows[2] = {nullptr, nullptr};
  bool candidateShown = false;

  // --- input state ---
  int inputState = 0;
  int inputMode = IM_TEXT;
  int previousInputMode = IM_TEXT;
  int inputReserved = 0;
  std::uint16_t styleWord = SW_MATH_ITALIC;
  int keyHandlerState[3] = {0, 0, 0};
  bool loading = false;
  bool uprightLetters = false;
  int insertionDepth = 0;
  std::vector<LoadProblem> loadProblems;  // what the last load could read only in part  // nesting of InsertFragment (a body inserts its paragraphs through it)

  // --- caret, scrolling and drawing resources ---
  RECT caretRect{};
  SCROLLINFO verticalScroll;
  SCROLLINFO horizontalScroll;
  HBRUSH backgroundBrush = nullptr;  // owned
  HGDIOBJ selectionObjects[2] = {nullptr, nullptr};  // owned
  HGDIOBJ pageObject = nullptr;      // owned
  HGDIOBJ selectionPartObject = nullptr;  // owned

  // --- page ---
  CLineBlock titleLine{nullptr};  // the title drawn at the top of each page
  CPageSettings pageSettings;     // owner: this control
  bool pageState = false;
  int pageCount = 0;
  int scrollX = 0;  // centring offsets: the client origin is at scroll position - offset
  int scrollY = 0;
  RECT clientRect{};     // the client area the page bitmap was made for
  int layoutWidth = -1;  // the text width of the last pass (-1: none yet)
  int layoutPasses = 0;  // passes of Reformat that laid anything out (tests, benchmarks)
  // Layouts of every line: a pass that laid every line out again, or the last of the
  // passes that laid out the lines one left waiting.
  int fullLayoutPasses = 0;
  int linesLaidOut = 0;  // lines the passes laid out (tests, benchmarks)

  // --- display modes and options ---
  std::uint16_t spaceMode = kDefaultSpaceMode;
  int entityMode = kDefaultEntityMode;
  int displayReserved = 0;
  std::uint16_t charKeyWord = 0;
  bool charKeyFlag = false;
  int charKeyValue = -1;
  bool charKeyFlag2 = false;
  int pageSpacingX = kDefaultPageSpacing;
  int pageSpacingY = kDefaultPageSpacing;
  bool mouseState = false;
  int mousePoint[2] = {0, 0};
  int mouseTimerPeriod = kDefaultMouseTimer;
  std::uint16_t scrollBarLock = 0;  // SetScrollInfo is skipped while non-zero
  bool ctrlAndUpDownSuper = false;
  bool deadKeyState[2] = {false, false};
  bool speechEcho = true;
  bool optionFlag = true;
  bool readOnMove = false;  // the readings after a move (Home, the delayed reading) say bold and italic first
  bool selectOnJump = false;
  // The places links were followed from, the last one last (FollowLink, GoBackFromLink):
  // the caret's and the anchor's line and flat position.
  struct LinkReturn {
    int caretLine, caretIndex, anchorLine, anchorIndex;
  };
  std::vector<LinkReturn> linkReturns;
  bool userFlag = false;
  std::uint16_t keyWord = 0;
  bool keyFlag = false;
  int rememberedColumns[2] = {-1, -1};
  int keyUpState[2] = {0, 0};
  bool timerFlags[2] = {false, false};
  int timerState[2] = {0, 0};

  // --- the message being dispatched ---
  HWND currentWindow = nullptr;
  UINT currentMessage = 0;
  WPARAM currentWParam = 0;
  LPARAM currentLParam = 0;
  int dispatchState[3] = {0, 0, 0};

  std::array<char, 64> charBuffer{};

  CUndoManager undoManager{*this};  // the edit history; dies with the control
  CResizeHandles resizeHandles;      // the frame around a selected picture (client coordinates)

 private:
  // --- layout pass (EditCtrlLayout.cpp) ---
  // What the passes leave for the next one, so that a pass over a few changed lines
  // starts at the first of them and stops at the first line after the last of them
  // that the flow reaches as the pass before left it (from there on nothing can move):
  // the inputs the placement of lines depends on, the flow entering each line, and the
  // union of the rectangles of each block of kExtentBlock lines (the extent).
  struct LineEntry {
    int y = 0;
    int page = 0;
    int column = 0;
    bool afterPageBreak = false;
    bool operator==(const LineEntry&) const = default;
  };
  static constexpr int kExtentBlock = 64;
  std::vector<int> passInputs_;
  std::vector<LineEntry> lineEntries_;  // one per line; empty when unknown
  // A block's extent: the union of its lines' rectangles; the rightmost right edge among
  // them (the widest line, for the horizontal scroll range); the top and bottom between
  // which every line and row of it lies, empty ones too (a hit test passes over a block
  // that cannot hold the point nor come nearer than a row found); whether a line of it
  // has floating pictures.
  struct BlockExtent {
    RECT rect{};
    int widest = 0;
    int top = INT_MAX;
    int bottom = INT_MIN;
    bool floating = false;
  };
  std::vector<BlockExtent> blockExtents_;
  static void UniteIntoExtent(BlockExtent& block, const CLineBlock& line);
  // The blocks of the last pass when they follow the lines as they stand; null when not.
  const std::vector<BlockExtent>* KnownBlockExtents() const;
  // The rightmost right edge of the placed lines, read from the blocks.
  int PlacedLinesWidest() const;
  int passPageCount_ = 0;
  // The prints of the lines the last few edits laid out (RowPrints.h): a pass that lays
  // one of them out again repaints only the parts of its rows that changed.
  std::vector<LinePrint> linePrints_;
  static constexpr std::size_t kKeptLinePrints = 4;
  // After line was laid out (laidOut) or moved by a pass over the changed lines: its
  // print is renewed, or forgotten when the pass cannot follow it; the areas to repaint
  // when a print of it was kept and it differs only in parts of its rows.
  std::optional<std::vector<RECT>> RenewLinePrint(const CLineBlock& line, bool laidOut);
  // Lines [0, placedLines_) are placed; while fewer than all, lineEntries_[placedLines_]
  // is the flow entering the first waiting line and pageCount an estimate.
  int placedLines_ = 0;
  bool linesWaiting_ = false;  // the last pass left lines waiting
  // What a pass must place at least, beyond the view and the caret: a line index and a
  // document y (set by the Ensure calls for their pass).
  int placeTargetLine_ = -1;
  int placeTargetY_ = -1;
  // A pass that may wait, placing at least through line index and down to document y
  // (-1: no such target); the switches and targets are restored after it.
  void PlaceWaitingTo(int index, int y, bool quiet);
  bool placing_ = false;            // a pass is placing lines (no pass starts inside it)
  bool waitingNeedLayout_ = false;  // the waiting lines wait below a full layout
  bool quietPass_ = false;          // the pass leaves the scroll bars alone (painting)
  bool scrollInfoStale_ = false;    // a quiet pass moved lines the scroll bars do not know of
  // How far a pass must place: the last line it must place and the document y the
  // lines must reach; mayWait false: every line.
  struct WaitLimits {
    bool mayWait = false;
    int lastNeededLine = 0;
    int bottom = 0;
  };
  WaitLimits WaitLimitsNow(const PageFrame& frame) const;
  // Before a pass of the plain display that may leave lines waiting: shows the vertical
  // bar of a document long enough to need it, so the lines are laid out once, in the
  // width they keep.
  void ShowVerticalBarBeforePlacing();
  // The pass itself (Reformat reads what it needs of a body still being read first).
  void ReformatPass(int mode, int repaint);
  static constexpr int kMinReadBlock = 16;
  // (Below what a line list keeps of the lines put in, so that a pass after a step
  // visits the new lines only.)
  static constexpr int kMaxReadBlock = 1000;
  bool readingLines_ = false;  // ReadWaitingLines is reading (no reading starts inside it)
  bool waitingBlockPosted_ = false;  // the timer of the next block is set
  bool placeAfterPaint_ = false;     // the next block waits for the paint under way
  int waitingBlockLines_ = 1000;     // lines the next block places (PlaceWaitingBlock)
  static constexpr UINT kPlaceAfterPaintDelay = 50;      // ms, from a paint to the next block
  static constexpr UINT kPlaceAfterPaintFallback = 200;  // ms, should the paint not come
  // Sets the timer of the next block unless it is set: in delay ms, or a while after
  // the window has painted what it is about to paint.
  void ScheduleWaitingBlock(UINT delay = USER_TIMER_MINIMUM);
  // After a paint: the next block of waiting lines when it waited for the paint.
  void PaintDone();
  // Lines placed a pass left waiting: the bottom of the last placed line, for the
  // estimate of the document's height.
  int DocumentBottomEstimate() const;

  // After a drag of the handles: the picture takes the frame's size, the step is
  // recorded and the document laid out again. False when nothing changed.
  bool ResizePictureToFrame(CCharNode& node);
  // The picture node whose box holds the client point; null when none.
  CCharNode* PictureNodeAt(int x, int y);
  // The files chosen, as paths of known picture formats; false when the dialog was
  // cancelled or the user stopped at a file of an unknown format.
  bool ChoosePictureFiles(std::vector<std::string>* paths);

  // --- caret, selection and mouse (CaretSelection.cpp) ---
  // Scrolls so that the anchor lies kScrollMargin inside the client area.
  void ScrollAnchorIntoView();
  // Creates and places the system caret at the anchor while the control has the focus.
  void PlaceSystemCaret();
  // QLN_POINTERMOVE when the pointer stands somewhere new.
  void SendPointerMove(int x, int y);
  // The drag from a press on node: selects from its start to the pointer until the
  // button is released. extend: the selection keeps its caret end (Shift).
  void DragSelection(CCharNode* node, bool extend);
  // Whether a client point lies on a page (always on the plain sheet).
  bool OverPage(int x, int y) const;
  void StopStepTimer();
  // The settings dialog on the selected picture (not one that shows a table); an OK that
  // changed it is one undo step. False when no picture is selected.
  bool EditSelectedPictureSettings();
  // Fills in the working of the written long division node is or lies in, as one undo
  // step. False when there is none or its operands are not usable.
  bool CompleteLongDivisionAt(CCharNode* node);

  bool updatingScroll_ = false;  // UpdateScrollInfo is running (its SetScrollInfo sends WM_SIZE)
  std::unique_ptr<DocumentAccessibleText> accessibleText_;  // null until a host asks
};

// Removes owner's script of kind when it holds nothing but its empty placeholder
// (Deletion.cpp). True when it went.
bool DropEmptiedScript(CCharNode* owner, int kind);
