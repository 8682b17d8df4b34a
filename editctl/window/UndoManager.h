// CUndoManager: the undo and redo history of one edit control. Each undoable editing
// command records one UndoRecord just before it changes the lines; EM_UNDO moves the
// newest record to the redo stack after undoing it, QLM_REDO moves it back.
//
// What must stay true:
//  - a record never points at a node: places are (line index, flat index), so a record
//    stays meaningful while nodes are deleted and re-created;
//  - each stack holds at most kUndoCapacity records; a push onto a full stack drops the
//    oldest record;
//  - recording empties the redo stack; Undo and Redo never do, and never record;
//  - a record whose start position names no node is refused: it stays on its stack and
//    nothing changes;
//  - a command that fails half-way leaves no record and no change behind: it holds an
//    UndoTransaction, which undoes the recorded change unless the command commits.
//
// Kinds served here: the ranges (1, 5), line contents (3), inserted node (4: nested
// nodes and line ends too), deleted
// node (2, main sequence, not a line end), the character flags (6-9), alignment (11),
// line style (13), font-size step (14), node code (15), picture (16), line break (17) and
// input mode (18). The others belong to
// commands this control does not have yet; their recorders are not offered, so nothing
// records a change that cannot be replayed.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "editctl/model/LineBlocks.h"
#include "platform/xml/Node.h"

class CCharNode;
class CCharNodes;
class CEditCtrl;
class IPictureData;
class CLineBlock;
struct tagCODEDATA;

enum UndoKind : int {
  UNDO_NONE = 0,
  UNDO_DELETE_RANGE = 1,
  UNDO_DELETE_NODE = 2,
  UNDO_LINE_CONTENTS = 3,
  UNDO_INSERT_NODE = 4,
  UNDO_INSERT_RANGE = 5,
  UNDO_ITALIC = 6,
  UNDO_BOLD = 7,
  UNDO_UNDERLINE = 8,
  UNDO_STRIKEOUT = 9,
  UNDO_LINE_ALIGN = 11,
  UNDO_LINE_STYLE = 13,
  UNDO_LINE_FONT_SIZE = 14,
  UNDO_NODE_CODE = 15,
  UNDO_PICTURE = 16,
  UNDO_LINE_BREAK = 17,
  UNDO_INPUT_MODE = 18,
};

// The value of an UNDO_LINE_BREAK record: what the break made.
enum LineBreakKind : int {
  LINE_BREAK_SPLIT = 0,     // the line split in two (Enter)
  LINE_BREAK_SOFT = 1,      // a soft line break node in the line (Shift+Enter)
  LINE_BREAK_PAGE = 2,      // the line split, the first half ending its page
  LINE_BREAK_TWO_ROWS = 3,  // two row-break nodes in an array
  LINE_BREAK_ROW = 4,       // one row-break node in an array
};

inline constexpr int kUndoCapacity = 50;

// One paragraph as a range record keeps it: what belongs to the line rather than to its
// characters. A range over several lines deletes the inner and last lines whole, and
// the markup that puts their text back brings only some of this back; undo gives it
// back from here.
struct ParagraphSnapshot {
  xml::Node element;  // the line element, a deep clone (null when the line had none)
  int style = 0;
  int groupMark = 0;
  int align = 0;
  int fontSizeStep = 0;
  int pageMark = -1;
  std::intptr_t itemData = 0;

  static ParagraphSnapshot Of(const CLineBlock& line);
  // Gives the line back what was kept (the line setters' rules apply, as for the
  // snapshot of line attributes).
  void ApplyTo(CLineBlock& line) const;
};

// One undoable change. Positions are -1 when unset. values holds one value per flat
// position / line of the range, by kind; lineTags the line snapshot of the kinds that
// give the lines' tags back.
struct UndoRecord {
  int kind = UNDO_NONE;
  int startLine = -1;
  int startIndex = -1;
  int endLine = -1;
  int endIndex = -1;
  int inputMode = 0;       // the control's input mode when recorded (kinds 1-5), else 0
  int parentIndex = -1;
  int linkKind = -1;
  std::unique_ptr<CCharNode> nodeCopy;  // deep copy (kinds 2, 4, 15; 16: holding the previous picture)
  std::unique_ptr<IPictureData> picture;  // kind 16: the new picture; null otherwise
  // Kind 3: the line's nodes as the other side of the change has them (before it while
  // the record is on the undo stack, after it on the redo stack); replaying swaps them
  // with the line's. Null otherwise.
  std::unique_ptr<CCharNodes> lineCopy;
  std::vector<int> values;
  // Kinds 1, 2, 4, 5, 13 and 17: the tags of the lines the change touches (and of the
  // groups around them, with line tags enabled) before the change; null when none were
  // kept. Kind 17 swaps them with the lines' as it swaps the lines.
  LineTagWindow lineTags;
  // Kinds 6-9 when the command changed only some nodes of the range: the flags as the
  // command left them, one per flat position, which redo gives back (empty: every node
  // of the range takes value).
  std::vector<int> afterValues;
  int value = 0;                        // the new value of the change (kind 5: the insertion mode of a new line;
                                        // kind 2: 1 when the deletion also took the script it emptied)
  const tagCODEDATA* code = nullptr;    // the new code (kind 15); not owned
  // Kinds 1 and 5: the selection as markup before it was deleted or replaced (null
  // when it was empty); kind 5: the fragment inserted, and the place, after the
  // insertion, of the node that followed the inserted material (-1 when unset); kinds
  // 2 and 17: the place of the caret the change left.
  xml::Node markup;
  xml::Node insertedMarkup;
  int insertEndLine = -1;
  int insertEndIndex = -1;
  // Kinds 1 and 5: the paragraphs of lines startLine.. as they were when recorded.
  std::vector<ParagraphSnapshot> paragraphs;
  // Kind 1: the nodes of each line startLine..endLine as they were before the deletion,
  // one count per line in keptLineSizes (lineCopy holds them one after another). Undo
  // gives the lines back exactly, whatever the markup of the selection leaves out.
  std::vector<int> keptLineSizes;

  UndoRecord();
  ~UndoRecord();
  UndoRecord(UndoRecord&&) noexcept;
  UndoRecord& operator=(UndoRecord&&) noexcept;
  void Reset();
};

// A bounded stack of records; the newest is last.
class UndoStack {
 public:
  // A new empty record on top; the oldest is dropped when the stack is full.
  UndoRecord& Push();
  // A record moved on top as it is (the oldest is dropped when the stack is full).
  void PushRecord(std::unique_ptr<UndoRecord> record);
  // The newest record taken off the stack; null when it is empty.
  std::unique_ptr<UndoRecord> TakeTop();
  bool DropTop();
  void Clear() { records_.clear(); }
  bool Empty() const { return records_.empty(); }
  int Count() const { return static_cast<int>(records_.size()); }
  UndoRecord* Top() { return records_.empty() ? nullptr : records_.back().get(); }
  const UndoRecord* At(int i) const { return records_[static_cast<std::size_t>(i)].get(); }

 private:
  std::deque<std::unique_ptr<UndoRecord>> records_;
};

class CUndoManager {
 public:
  explicit CUndoManager(CEditCtrl& owner) : owner_(owner) {}
  CUndoManager(const CUndoManager&) = delete;
  CUndoManager& operator=(const CUndoManager&) = delete;

  // --- recording (each returns the new record, or null when nothing was recorded) ---
  UndoRecord* RecordInsertedNode(CCharNode* node);
  // Any node; a line end only when a next line follows (the deletion joins it). A nested
  // node or a line end keeps its line (and the joined line) whole for undo; redo runs
  // the deletion again.
  UndoRecord* RecordDeleteNode(CCharNode* node);
  UndoRecord* RecordItalic(CCharNode* start, CCharNode* end, bool on);
  UndoRecord* RecordBold(CCharNode* start, CCharNode* end, bool on);
  UndoRecord* RecordUnderline(CCharNode* start, CCharNode* end, bool on);
  UndoRecord* RecordStrikeout(CCharNode* start, CCharNode* end, bool on);
  // After a command changed the flags of a record of kinds 6-9: keeps them as they are
  // now for redo.
  void CompleteFlagRecord(UndoRecord* record);
  UndoRecord* RecordLineAlign(CCharNode* start, CCharNode* end, int alignment);
  UndoRecord* RecordLineFontSize(CCharNode* start, CCharNode* end, int step);
  // style is the style the command really applies.
  UndoRecord* RecordLineStyle(CCharNode* start, CCharNode* end, int style);
  UndoRecord* RecordNodeCode(CCharNode* node, const tagCODEDATA* newCode);
  // Before the nodes start..end (the end not included) take the kind of mode: keeps each
  // node's kind and chemical mark; the chemical switch the change applies with goes with
  // the mode (value: the mode, plus kInputModeChemical when the switch is on).
  UndoRecord* RecordInputMode(CCharNode* start, CCharNode* end, int mode, bool chemical);
  static constexpr int kInputModeChemical = 0x100;
  // After the picture of node was changed in place: previous is the picture as it was.
  // Undo puts previous back, redo the picture the node holds now. Null for a node
  // without a picture or a null previous.
  UndoRecord* RecordPicture(CCharNode* node, std::unique_ptr<IPictureData> previous);
  // Before a change of line's nodes that no other kind describes (a column separator
  // of an aligned array): the line's nodes are kept whole. at: the node the caret
  // goes back to (the line's first node when it lies elsewhere).
  UndoRecord* RecordLineContents(CLineBlock& line, CCharNode* at);
  // The same for every line from start's to end's, as one step; undo and redo select
  // start..end again. For changes that keep each line's node count (the width toggle).
  UndoRecord* RecordLinesContents(CCharNode* start, CCharNode* end);
  // The same, the lines' paragraphs (attributes, style, alignment) kept as well.
  UndoRecord* RecordLinesAndParagraphs(CCharNode* start, CCharNode* end);
  // Before a break of breakKind (LineBreakKind) goes in before node, the caret node.
  // The line is kept whole (with its paragraph and the line tags): undo gives it back
  // as it was and joins a split; redo gives back the lines the break made, carried
  // alignment and styles included. Complete it with the caret the break left.
  UndoRecord* RecordLineBreak(CCharNode* node, int breakKind);
  void CompleteLineBreak(UndoRecord* record, CCharNode* caret);
  // After a deletion that recorded kind 2: the caret it left, which redo gives back
  // (Backspace leaves it behind a structure, Delete on what followed the node).
  void CompleteDeleteNode(CCharNode* caret);
  // After that deletion also took the script it emptied (a Backspace from behind the
  // structure): redo takes it again.
  void MarkScriptDropped();
  // Call while start..end is the selection about to be deleted; null when an end is null.
  UndoRecord* RecordDeleteRange(CCharNode* start, CCharNode* end);
  // Before an insertion over start..end (equal when nothing is selected); end becomes
  // the pending node whose place CompleteInsertRecord stores.
  UndoRecord* RecordInsertRange(CCharNode* start, CCharNode* end, const xml::Node& fragment);
  bool CompleteInsertRecord(UndoRecord* record);
  // The node that follows the material being inserted; the insertion core moves it
  // when it deletes the selection.
  void SetPendingNode(CCharNode* node) { pending_ = node; }
  // Takes back a record that the command recorded but did not carry out; false when it
  // is not the newest record.
  bool DropRecord(UndoRecord* record);
  void ClearAll();

  bool Undo();
  bool Redo();
  bool CanUndo() const { return !undo_.Empty(); }
  bool CanRedo() const { return !redo_.Empty(); }
  const UndoStack& UndoRecords() const { return undo_; }
  const UndoStack& RedoRecords() const { return redo_; }

 private:
  friend class UndoTransaction;
  UndoRecord* NewRecord(int kind, CCharNode* start, CCharNode* end);
  UndoRecord* RecordFlags(int kind, CCharNode* start, CCharNode* end, bool on);
  UndoRecord* RecordLineValues(int kind, CCharNode* start, CCharNode* end, int value);
  // Replays the top record of from and moves it onto to; false, changing nothing, when
  // from is empty or the record names no node.
  bool Step(UndoStack& from, UndoStack& to, bool forwards);
  // Applies r backwards (undo) or forwards (redo); false when r names no node.
  bool Replay(UndoRecord& r, bool forwards);
  // Undoes the top record of the undo stack and drops it, leaving the redo stack alone.
  void Revert();

  // Kind 4 of a nested node (forwards: put back into its owner's sequence) and of a
  // line end (backwards: the line joins the next; forwards: it splits again).
  bool ReplayNestedNode(UndoRecord& r, bool forwards, CCharNode* h, CCharNode*& placed);
  // Undo of kind 4: the node about to go becomes the record's copy, for redo.
  static void KeepForRedo(UndoRecord& r, const CCharNode& h);
  bool ReplayLineEnd(UndoRecord& r, bool forwards);
  // Kinds 1 and 5 (UndoRangeRecords.cpp).
  bool ReplayRange(UndoRecord& r, bool forwards, CCharNode* h, CCharNode*& caret);
  // Kind 2 of a nested node or a line end (lineCopy kept; parentIndex: where the joined
  // line's nodes begin in it, -1 without a join).
  bool ReplayWholeLineDelete(UndoRecord& r, bool forwards, CCharNode* h, CCharNode*& caret);
  // Kind 17 and kind 3 over several lines: the lines of the record's side take the kept
  // nodes and the record keeps theirs.
  bool ReplayLineBreak(UndoRecord& r, bool forwards, CCharNode*& caret);
  bool ReplayLinesContents(UndoRecord& r);
  // Undo of kind 1 with its lines kept: the line the deletion joined becomes the kept
  // lines again.
  bool RestoreKeptLines(UndoRecord& r);

  CEditCtrl& owner_;
  CCharNode* pending_ = nullptr;
  long long recorded_ = 0;  // records pushed by recording, ever
  UndoStack undo_;
  UndoStack redo_;
};

// The scope of one undoable command. Begin it before recording; the command calls
// Commit() when its change is complete. Leaving the scope without Commit (an early
// return or an exception) undoes whatever was recorded inside it, drops those records
// and gives back the redo history the recording emptied. (A record the full stack
// dropped to make room is not brought back.)
class UndoTransaction {
 public:
  explicit UndoTransaction(CUndoManager& manager);
  ~UndoTransaction();
  UndoTransaction(const UndoTransaction&) = delete;
  UndoTransaction& operator=(const UndoTransaction&) = delete;
  void Commit() { committed_ = true; }
  // Something was recorded since the transaction began.
  bool Recorded() const { return manager_.recorded_ != recordedAtBegin_; }

 private:
  CUndoManager& manager_;
  long long recordedAtBegin_;
  UndoStack savedRedo_;
  bool committed_ = false;
};
