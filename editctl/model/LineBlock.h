// CLineBlock: one paragraph line of a document: its top-level nodes (the base sequence)
// and what belongs to the paragraph rather than to a character: line style, group mark,
// alignment, font-size step, page mark, section numbers, the markup attributes carried
// through unchanged (the line element), the flat list of all its nodes, and the rows
// and float areas that layout leaves.
//
// Line styles: 0 none; 1 "section", 2 "subsection", 3 "subsubsection" (headings:
// numbered, with a label); 4 "pagetitle"; 5-7 group styles, 8-10 list styles; 11 never
// accepted; 12 + i the defined line tag lineTagName[i]; 12 + lineTagNameNumber + j the
// undefined tag undefineLineTagName[j] (names met in documents, missing from the file).
//
// Group marks: 0 first line of a tagged group ("begin"), 1 a group of one line, 2 last
// line ("end"), 3 inside line, 4 not marked. A tagged line has a tag style and mark 0-2.
//
// The flat list holds every node of the line, nested ones included, depth first: a
// node, then the whole content of its first link, then its second link, ... After a
// rebuild each node's flatIndex is its position there; flat positions are how caret,
// selection, undo and reading address nodes. Most of a line's nodes are its top-level
// ones, so the list is kept as the line's own node list plus the nodes below them
// (NestedFlatList): a line without nesting keeps nothing more. The list is emptied by
// every change of the nodes below the line (the item arrays end each change in
// ClearFlatNodes, so no caller has to remember it) and collected again on first access
// while layout is enabled; while it is disabled an emptied list stays empty, never stale.
//
// Rows: rowStarts holds the flat position of the first node of each display row and one
// closing entry (the flat end); the row count is its size minus one. Being flat
// positions, the row starts go with the flat list: a change of the nodes empties them
// until the next layout (row rectangles, like node rectangles, stay as they were).
//
// The last top-level node of a well-formed line is its line-end node (a kind-0 node of
// U+000D, recognised by the line-end bit of its code record).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editctl/model/CharNodes.h"
#include "editctl/model/LineNavigation.h"
#include "platform/win/types.h"
#include "platform/xml/Node.h"

class CLineBlocks;
class ILineBlockHolder;

// The built-in line styles by name: "section" 1 ... "ExListEnd" 10.
class CQlLineStyles {
 public:
  // 1..10 for a built-in name (exact comparison), 0 for an empty or any other name.
  static int GetStyleKind(std::string_view name);
  // The name of a built-in style 1..10; null otherwise.
  static const char* GetStyleName(int style);
};

// Notification codes a line setter sends through its holder.
inline constexpr int QLN_ALIGNCHANGE = 0x1015;
inline constexpr int QLN_FONTSIZECHANGE = 0x1016;

inline constexpr int kLineStyleMaxBuiltIn = 10;
inline constexpr int kGroupMarkBegin = 0;
inline constexpr int kGroupMarkSingle = 1;
inline constexpr int kGroupMarkEnd = 2;
inline constexpr int kGroupMarkInside = 3;
inline constexpr int kGroupMarkNone = 4;
inline constexpr int kNoPageMark = -1;
inline constexpr int kPageBreakAfter = 3;

// The style number of a style name as the markup readers see it: the headings and the
// page title, the defined tags (also as "begin.T" / "end.T", "end" in any case), and
// any other name (or the part after its last dot) as an undefined tag, added when
// absent. False for a defined tag with another prefix, for an empty name, and when the
// undefined table cannot grow. The group and list styles are not recognised here.
bool ParseLineStyleName(std::string_view name, int* style);

// Whether node is a line-end node.
bool IsLineEndNode(const CCharNode* node);

class CLineBlock : public CCharNodes, public ILineNavigation {
 public:
  // An empty line of owner: style 0, left, step 0, no page mark, group mark 4.
  explicit CLineBlock(CLineBlocks* owner);
  ~CLineBlock() override;

  CLineBlocks* GetOwner() const { return owner_; }
  void SetOwner(CLineBlocks* owner);
  // Asks the owner list to remove (and delete) this line.
  bool RemoveFromOwner();
  CLineBlock* GetNextLine() const;
  CLineBlock* GetPrevLine() const;

  // --- line styles and tags ---
  int GetLineStyle() const { return lineStyle_; }
  int GetStyleNumber() const { return lineStyle_; }
  // Null for 0 and for a stale number that no table names any more.
  const char* GetLineStyleName() const;
  bool IsHeading() const { return lineStyle_ >= 1 && lineStyle_ <= 3; }
  bool IsExGroup() const { return lineStyle_ >= 5 && lineStyle_ <= 7; }
  bool IsExList() const { return lineStyle_ >= 8 && lineStyle_ <= 10; }
  bool IsExGroupOrList() const { return lineStyle_ >= 5 && lineStyle_ <= 10; }
  bool HasLineTag() const;
  bool IsTaggedLine() const;
  bool SetLineStyle(int style);
  bool SetLineStyleAndGroupMark(int style, int mark);
  int GetGroupMark() const { return groupMark_; }
  void SetGroupMark(int mark);
  void SetLineStyleByName(std::string_view name);
  bool GetLineTagName(std::string& out) const;
  CLineBlock* FindTaggedLine(bool backwards) const;

  // --- section numbers and label ---
  bool SetSectionNumbers(int first, int second, int third);
  int GetSectionNumber(int level) const;  // level 0..2
  std::string GetStyleLabel() const;
  void SetLabelPosition(int x, int y) { labelPosition_ = POINT{x, y}; }
  POINT GetLabelPosition() const { return labelPosition_; }

  // --- alignment and font size ---
  int GetAlign() const { return alignment_; }
  bool SetAlign(int alignment, bool redraw);
  int GetFontSizeStep() const { return fontSizeStep_; }
  bool SetFontSizeStep(int step, bool redraw);

  // --- page and layout bookkeeping ---
  int GetPageMark() const { return pageMark_; }
  void SetPageMark(int mark) { pageMark_ = mark; }
  void SetLayoutPage(int page, bool flag) {
    layoutPage_ = page;
    layoutPageFlag_ = flag;
  }
  int GetLayoutPage() const { return layoutPage_; }
  bool GetLayoutPageFlag() const { return layoutPageFlag_; }
  // The layout switch: the line's own, or its list's when the list set every line's
  // later (CLineBlocks::SetAllFlatNodesDirty).
  bool IsLayoutEnabled() const;
  void SetLayoutEnabled(bool enabled);
  bool IsChanged() const { return changed_; }
  void ClearChanged() { changed_ = false; }
  // Changes with every change below the line and every mark for layout (MarkChanged,
  // ClearFlatNodes), and is never the same for two lines (one counter serves them all,
  // starting at 1): what a reader built from a line is current while this stays.
  std::uint64_t GetRevision() const { return revision_; }
  std::intptr_t GetItemData() const { return itemData_; }
  std::intptr_t SetItemData(std::intptr_t value);
  void Reset();
  // The framed-box family at the top level follows its content: a math box holding
  // text becomes text, a text box holding no text becomes math (part of layout).
  void UpdateSwitchKindNodes();

  // --- paragraph attributes (the line element) ---
  bool FindParagraphAttribute(std::string_view name, xml::Node* attribute = nullptr) const;
  int GetParagraphAttributeNumber(std::string_view name, int fallback, bool hexadecimal) const;
  std::u16string GetParagraphAttributeText(std::string_view name, std::u16string_view fallback) const;
  // Empty value: removes the attribute. Creates the line element when missing. May throw
  // xml::DomError.
  bool SetParagraphAttribute(std::string_view name, std::u16string_view value);
  bool SetParagraphAttributeNumber(std::string_view name, int value);
  bool RemoveParagraphAttribute(std::string_view name);
  const xml::Node& GetLineElement() const { return lineElement_; }
  // Replaces the line element (null: the line has none); the line keeps the node given.
  void SetLineElement(const xml::Node& element) { lineElement_ = element; }

  // Whether the line has the default tags: style 0, no group mark, alignment and
  // font-size step 0 (what a line snapshot need not record one by one).
  bool HasDefaultTags() const {
    return lineStyle_ == 0 && groupMark_ == kGroupMarkNone && alignment_ == 0 && fontSizeStep_ == 0;
  }

  // --- flat list (CCharNodes hooks) ---
  // Marks the line for layout; the list is told the first time (NoteLineChanged).
  void MarkChanged() override;
  // Forgets the flat list and the rows: the line is told to its list as needing layout.
  void ClearFlatNodes() override;
  void RebuildFlatNodes() override;
  bool IsFlatRebuilt() const { return flatRebuilt_; }
  // Whether the flat list is collected (a line without nodes never has one); a line
  // without nesting is its own flat list.
  bool HasFlatNodes() const { return flatState_ != FlatState::None; }
  int GetFlatCount() const;
  CCharNode* GetFlatNode(int position) const;
  RECT GetFlatRangeRect(int start, int end) const;
  // Appends the nodes below seq to list, depth first. With renumber, each sequence on the
  // way is renumbered and gives back its spare storage (the rebuild after a read or a
  // change of structure, when a sequence has stopped growing).
  static void CollectFlatNodes(CCharNodes& seq, std::vector<CCharNode*>& list, bool renumber);

  // --- rows (positions are flat positions) ---
  int GetRowCount() const { return rowStarts.empty() ? 0 : static_cast<int>(rowStarts.size()) - 1; }
  CCharNode* GetRowStart(CCharNode* node) const;
  CCharNode* GetRowEnd(CCharNode* node) const;
  CCharNode* GetRowFirstNode(int row) const;
  CCharNode* GetRowLastNode(int row) const;
  // The row holding the node at position (a flat position with flat set, else a
  // top-level index); -1 when no row holds it.
  int GetRowOfNode(int position, bool flat) const;
  bool IsRowStart(int position) const;
  RECT* OffsetRowsFrom(int row, int dx, int dy, bool allFollowing);
  void Offset(int dx, int dy);
  void OffsetNodeRange(int start, int end, int dx, int dy);
  void OffsetFlatRange(int start, int end, int dx, int dy);

  // --- ILineNavigation ---
  int FlatNodeCount() override { return GetFlatCount(); }
  CCharNode* FlatNodeAt(int position) override { return GetFlatNode(position); }
  int WrapRowCount() override { return GetRowCount(); }
  int WrapRowStart(int row) override;
  CCharNodes* NextLine() override { return GetNextLine(); }
  CCharNodes* PrevLine() override { return GetPrevLine(); }
  IColumnEditHost* OwnerControl() override;

  // --- split, merge and clean-up ---
  CLineBlock* SplitAt(int position, bool flat);
  CLineBlock* MergeNextLine(CCharNode** caret);
  void PruneEmptyLinks();

  // Results of layout, read and written by the layout pass.
  RECT leftFloatArea{};
  RECT rightFloatArea{};
  std::vector<RECT> rowRects;
  std::vector<int> rowStarts;
  int contentIndent = 0;
  int floatingCount = 0;
  int nonFloatingCount = 0;
  bool equationNumberFlag = false;
  // Whether the last row ends with a line break, as found at revision lineBreakRevision
  // (0: not found yet); the pass that places every line below a change reads it instead
  // of the line's last nodes.
  bool endsWithLineBreak = false;
  std::uint64_t lineBreakRevision = 0;

 private:
  ILineBlockHolder* Holder() const;
  void RedrawThroughHolder(int notification);
  void EnsureFlatNodes() const;
  // Collects the flat list (see CollectFlatNodes for renumber).
  void FillFlatNodes(bool renumber) const;
  // CollectFlatNodes numbering each node's flatIndex from offset + its place in list.
  static void CollectFlatNodesFrom(CCharNodes& seq, std::vector<CCharNode*>& list, int offset, bool renumber);
  int RowOfFlatPosition(int position) const;
  void MoveLabelY(int start, int dy);
  int SplitReadingSpan(CCharNode* node);
  // Tells the list when the tags left or came back to the defaults (wasDefault: before
  // the change).
  void NoteTagsChange(bool wasDefault);

  // What the flat list is while collected: the node list itself (Items: no node has a
  // node below it), or the node list with nestedFlat_ (Nested).
  enum class FlatState : std::uint8_t { None, Items, Nested };
  // The nodes below the top-level ones (LineBlock.cpp); made for a line that has some.
  struct NestedFlatList;

  // Ordered widest first: a document holds one line per paragraph.
  CLineBlocks* owner_ = nullptr;
  std::intptr_t itemData_ = 0;
  std::uint64_t revision_;
  std::uint64_t layoutSwitchStamp_;  // when layoutEnabled_ was set (CLineBlocks::NextSwitchStamp)
  xml::Node lineElement_;
  mutable std::unique_ptr<NestedFlatList> nestedFlat_;
  int pageMark_ = kNoPageMark;
  int lineStyle_ = 0;
  int alignment_ = 0;
  int layoutPage_ = 0;
  int sectionNumbers_[3] = {0, 0, 0};
  POINT labelPosition_{};
  int groupMark_ = kGroupMarkNone;
  std::int16_t fontSizeStep_ = 0;
  bool layoutPageFlag_ = false;
  bool changed_ = false;
  bool layoutEnabled_ = true;
  mutable FlatState flatState_ = FlatState::None;
  // The flat list was collected by a renumbering rebuild and no change has emptied it
  // since: rebuilding it again would give the same list (RefreshFlatNodes skips it).
  mutable bool flatRebuilt_ = false;
};
