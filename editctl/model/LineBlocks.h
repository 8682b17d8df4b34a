// CLineBlocks: the ordered list of the lines of one document, and ILineBlockHolder, the
// holder control as the lines see it.
//
// The list owns its lines. Invariants kept by every operation that adds or removes a
// line: each line's `index` equals its position and its owner is this list. Reading and
// writing bodies, the group-mark normalisation and the undo records of line attributes
// belong to the body reader and writer, which build on this list.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "editctl/model/ItemArray.h"

class CCharNode;
class CLineBlock;
class IColumnEditHost;

// What a line asks of the control that holds its list (the model knows no window):
// after a change that needs a redraw, the line asks it to lay out again, to place its
// selection again and to tell its parent window.
class ILineBlockHolder {
 public:
  virtual ~ILineBlockHolder() = default;
  virtual void Reformat(int mode, int redraw) = 0;
  virtual void NotifyParent(int code) = 0;
  // anchor null: the same node as caret.
  virtual bool SetSelection(CCharNode* caret, CCharNode* anchor, int reserved, int flag) = 0;
  virtual CCharNode* GetCaretNode() const = 0;
  virtual CCharNode* GetAnchorNode() const = 0;
  // What node navigation asks of the control when it inserts a column separator; null
  // while the control offers none.
  virtual IColumnEditHost* GetColumnEditHost() { return nullptr; }
  // The holder's option bits the list reads (kHolder* below); 0 for a plain holder.
  virtual std::uint32_t GetLineHolderOptions() const { return 0; }
};

// Holder options read by the list and the body reader and writers.
inline constexpr std::uint32_t kHolderSingleLine = 0x2;    // only one paragraph is read
inline constexpr std::uint32_t kHolderFormulaOnly = 0x8;   // every top-level node is mathematics
inline constexpr std::uint32_t kHolderLineTags = 0x400;    // line tags and tagged groups

// The line styles of a group's start and end lines (ExGroupStart, ExGroupEnd).
inline constexpr int kLineStyleGroupStart = 5;
inline constexpr int kLineStyleGroupEnd = 7;

// One line's attributes in an undo record: kLineTagRecordSize ints per line, in order
// the line index, the packed alignment (bits 0-7), font-size step + 2 (bits 8-15) and
// group mark (bits 16-23), and the line style whole (tag styles go past 255).
inline constexpr int kLineTagRecordSize = 3;

// Library-wide: the line-style labels are shown (a control with both the page frame
// hidden and line tags enabled sets it). Read by the range writer and the insertion
// core; saved and restored around table drawing.
extern bool bShowLineStyleLabels;

extern template class CItemArray<CLineBlock>;

// Every line's tags as CLineBlocks::CollectLineTags gives them, shared by the undo
// records taken while no line's tags and no line changed. Never null where a record
// holds one.
using LineTagSnapshot = std::shared_ptr<const std::vector<int>>;

// The tags of a run of lines as an undo record keeps them: the lines from `first` up to
// the last `tail` lines of the list, kLineTagWindowSize ints each (the packed alignment,
// font-size step + 2 and group mark as in a line tag record, and the line style). A
// change of lines inside the run (a split, a join, lines pasted) moves the lines after
// it as a whole, so the same first and tail name the run on both sides of the change.
struct LineTagWindow {
  int first = -1;  // -1: nothing kept
  int tail = 0;
  std::vector<int> tags;
  bool IsNull() const { return first < 0; }
  int LineCount() const;
};
inline constexpr int kLineTagWindowSize = 2;

class CLineBlocks : public CItemArray<CLineBlock> {
 public:
  CLineBlocks();
  ~CLineBlocks() override;

  // Appends line (null when the array cannot grow) and makes this list its owner.
  CLineBlock* AddLine(std::unique_ptr<CLineBlock> line);
  // Appends line as a reading that goes on after the lines before it were laid out
  // adds it: told as a line put in at the end (TakeChangedLines), so that the holder's
  // next pass visits the new lines only. No normalisation (the reader's end does it).
  // Null when the array cannot grow.
  CLineBlock* AppendReadLine(std::unique_ptr<CLineBlock> line);
  // A new empty line at position index + 1; null for an index outside the list.
  CLineBlock* InsertNewLineAfter(int index) { return InsertNewLinesAfter(index, 1); }
  // count new empty lines from position index + 1 on, put in at once (the lines after
  // them move and are renumbered once); the first of them, null for an index outside
  // the list or a count below 1.
  CLineBlock* InsertNewLinesAfter(int index, int count);
  // Deletes the line at index and renumbers; false for a bad index.
  bool RemoveAt(int index) override { return RemoveLines(index, 1); }

  // Empty lines put in ahead of a run of splits (the paragraphs of a paste): while it
  // stands, a line put in right before the first of them (the split of the line above)
  // is that line instead, so that the run costs one insertion and one renumbering, not
  // one per line. The lines not handed on are taken out when it ends.
  class LineReservation {
   public:
    LineReservation(CLineBlocks& lines, int after, int count);
    ~LineReservation();
    LineReservation(const LineReservation&) = delete;
    LineReservation& operator=(const LineReservation&) = delete;

   private:
    CLineBlocks& lines_;
  };
  // Deletes count lines from index on at once; false for a run outside the list.
  bool RemoveLines(int index, int count);
  // Renumbers the lines and rebuilds every flat list; the sum of the flat counts.
  int RebuildAllFlatNodes();
  // What RebuildAllFlatNodes leaves, for the lines a change emptied since (the lines
  // and their flat lists otherwise stay as the last rebuild left them); after lines were
  // added, removed or moved, or when too many were emptied, every line is rebuilt. The
  // per-edit call (an undo record, an insertion): its cost follows the change, not the
  // document.
  void RefreshFlatNodes();
  // Called by a line of this list whose rebuilt flat list a change emptied.
  void NoteFlatEmptied(CLineBlock& line);
  // After a pass that rebuilt the lines' flat lists one by one (a layout of every line):
  // when every line's list is a renumbering rebuild's, RefreshFlatNodes need rebuild
  // only what a change empties from now on (not every line at its next call).
  void AdoptRebuiltFlatLists();
  // Whether any line has a line style (not 0); counted again only after a line's style
  // or the list of lines changed, so that the per-keystroke question costs nothing.
  bool AnyStyledLine() const;
  // Called by a line of this list whose style changed.
  void NoteStyleChanged() {
    styledLinesKnown_ = false;
    headingsNumbered_ = false;
  }
  // Whether the headings' numbers may be out of date: a line's style changed, or a
  // styled line or the whole list changed, since the holder last numbered them. Asked
  // at every pass, so that an edit among plain lines does not visit every line.
  bool HeadingsNeedNumbering() const { return !headingsNumbered_; }
  void NoteHeadingsNumbered() { headingsNumbered_ = true; }
  // Renumbers the lines and rebuilds the flat lists that a change has emptied (a list
  // still held is current: every change below a line empties its list); the sum of the
  // flat counts. What a reader of many lines calls, so that each list is built once.
  int EnsureAllFlatNodes();
  // Sets the layout-enabled switch of every line (at once: a line reads the list's
  // switch when the list set it after the line's own).
  void SetAllFlatNodesDirty(bool enabled);
  bool AllLayoutEnabled() const { return allLayoutEnabled_; }
  std::uint64_t LayoutSwitchStamp() const { return allLayoutStamp_; }
  // One counter orders every setting of a layout switch, a line's or a list's (from 1).
  static std::uint64_t NextSwitchStamp();
  void RenumberLines() { RenumberLinesFrom(0); }
  // The lines from position from on take their positions (those before it have them).
  void RenumberLinesFrom(int from);

  // One line put in or taken out since the last take: at position (as the list stood
  // then), count +1 or -1.
  struct LineSplice {
    int position = 0;
    int count = 0;
  };
  // The lines told as needing layout (marked changed, or their rows forgotten) since
  // the last call: true with them in out (unordered, maybe repeated) and, when splices
  // is given, the lines put in or taken out one by one (InsertNewLineAfter, RemoveAt)
  // in order; false, with both empty, when the list does not know them all: lines were
  // added, removed or moved otherwise (or splices were made and not asked for), or more
  // were told than it keeps. Then only each line's own state tells. Starts over either
  // way. A holder's layout pass over the changed lines reads it.
  bool TakeChangedLines(std::vector<CLineBlock*>& out, std::vector<LineSplice>* splices = nullptr);
  // Called by a line of this list; a line elsewhere (taken out) is not kept.
  void NoteLineChanged(CLineBlock& line);

  // The holder's options; 0 without a holder.
  std::uint32_t HolderOptions() const;
  bool LineTagsEnabled() const { return (HolderOptions() & kHolderLineTags) != 0; }

  // Normalises the group marks (only with line tags enabled): every line belongs to a
  // group whose first line carries the tag (mark 0, or 1 alone), whose inside lines
  // carry none (mark 3) and whose last line repeats it (mark 2). A line that starts
  // no group and lies in none starts one with the default tag.
  void RenumberStyles();
  // Empties out, then appends one record per line (kLineTagRecordSize ints); while every
  // line has the default tags (style 0, no mark, alignment and font-size step 0), the
  // one value -(count + 1) stands for the count lines' records instead, so that the
  // snapshot an undo record takes of each keystroke costs nothing in a plain document.
  void CollectLineTags(std::vector<int>& out) const;
  // The same values, shared: collected again only after a line's tags or the list of
  // lines changed, so that the record each keystroke makes in a styled document costs
  // no copy of every line's tags.
  LineTagSnapshot SnapshotLineTags() const;
  // Every line gets style 0 and mark 4, then each complete record for an existing line
  // is applied through the line setters (their rules apply); normalise: RenumberStyles.
  // The one-value form gives the first count lines the default tags.
  void ApplyLineTags(const std::vector<int>& tags, bool normalise);
  // The same for a shared snapshot; while it is still the lines' current one (no tag and
  // no line changed since), the lines have those tags already and only normalise runs.
  void ApplyLineTagSnapshot(const LineTagSnapshot& tags, bool normalise);
  // The partner line of a group start (forwards to its end) or of a group end
  // (backwards to its start), nested groups counted; null for another line or when there
  // is none.
  CLineBlock* GroupPartner(const CLineBlock& line) const;
  // The tags of the lines first..last: what an undo record of a change of those lines
  // keeps, whatever the length of the document. The run takes in what such a change may
  // set besides: the line on either side (a join or a split moves their group marks),
  // the partners of the group starts and ends in it (a group losing one side loses the
  // other), and with line tags enabled the groups on either side, whose marks the
  // normalisation may change.
  LineTagWindow SnapshotLineTagWindow(int first, int last) const;
  // The tags of the run the window names, as the lines have them now (null for a null
  // window).
  LineTagWindow LineTagsNow(const LineTagWindow& window) const;
  // Gives the run's lines their kept tags (the line setters' rules apply; a line whose
  // tags are those kept is left alone); normalise: RenumberStyles.
  void ApplyLineTagWindow(const LineTagWindow& window, bool normalise);
  // Called by a line of this list whose tags were set (changed or not).
  void NoteTagsSet() { tagSnapshot_.reset(); }
  // Called by a line of this list whose tags left or came back to the defaults.
  void NoteDefaultTags(const CLineBlock& line, bool nowDefault);

  ILineBlockHolder* owner = nullptr;  // the holder control; not owned

 protected:
  void ItemsChanged() override;

 private:
  static constexpr std::size_t kMaxChangedLines = 1024;
  // Records a line put in at (+1) or about to be taken out at (-1) position: what is
  // known of changed and emptied lines stays known (a line taken out leaves both).
  // takenOut: where the line taken out stands now.
  void NoteSplice(int position, int count, int takenOut);
  void NoteSplice(int position, int count) { NoteSplice(position, count, position); }

  // The empty lines of a LineReservation not handed on yet: [reservedAt_, + reserved_).
  std::vector<CLineBlock*> reservedLines_;
  int reservedAt_ = 0;
  // Follows a splice of lines around the reserved ones; false when it would break them
  // apart (the reservation then ends first).
  bool KeepReservationAround(int position, int count);
  void EndReservation();
  // Every line's index is its position, unless the items changed otherwise than
  // through the line operations here.
  bool indicesKnown_ = false;
  std::vector<CLineBlock*> changedLines_;
  bool changedLinesKnown_ = false;  // changedLines_ holds every line told since the last take
  std::vector<LineSplice> splices_;  // with changedLines_, while it is known
  // The lines whose flat list a change emptied since the last rebuild of every line;
  // known only while the list of lines itself is unchanged since (line indices current).
  std::vector<CLineBlock*> emptiedFlatLines_;
  bool emptiedFlatLinesKnown_ = false;
  bool allLayoutEnabled_ = true;
  std::uint64_t allLayoutStamp_ = 0;  // 0: the list never set its lines' switches
  mutable bool styledLinesKnown_ = false;
  bool headingsNumbered_ = false;
  // How many lines have tags other than the defaults; counted again when not known.
  int NonDefaultTagLines() const;
  mutable int nonDefaultTagLines_ = 0;
  mutable bool nonDefaultTagLinesKnown_ = false;
  mutable bool anyStyledLine_ = false;
  // The lines' tags as last collected; null when a tag or the list changed since.
  mutable LineTagSnapshot tagSnapshot_;
};
