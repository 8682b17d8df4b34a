// CCharNode: one character, code symbol, structure symbol, picture or run of own text.
// The map of the model (kinds, flags, links, ownership) is in NodeModel.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "editctl/model/CharLinks.h"
#include "editctl/model/CodeTableServices.h"
#include "editctl/model/LinkKind.h"
#include "editctl/model/NodeChar.h"
#include "editctl/model/NodeParts.h"
#include "editctl/model/SpanData.h"
#include "platform/win/types.h"
#include "platform/xml/Node.h"

struct tagCODEDATA;
class CCharNodes;
class IModelMarkupReader;

// Node kinds.
enum NodeKind : int {
  NK_TEXT = 0,     // text character
  NK_TEXTTEX = 1,  // character of a TeX run in text (HalfSpace: a short pause)
  NK_TEXTSUP = 2,  // text superscript
  NK_TEXTSUB = 3,  // text subscript
  NK_MATH = 4,     // mathematics
  NK_MATHTEX = 5,  // character of a TeX run in a formula (HalfSpace: a long pause)
};

// Flag bits of CCharNode::flags.
inline constexpr std::uint32_t NF_MARK = 1u << 0;
inline constexpr std::uint32_t NF_BOLD = 1u << 1;
inline constexpr std::uint32_t NF_ITALIC = 1u << 2;
inline constexpr std::uint32_t NF_UNDERLINE = 1u << 3;
inline constexpr std::uint32_t NF_STRIKE = 1u << 4;
inline constexpr std::uint32_t NF_ARRAYOPEN = 1u << 6;
inline constexpr std::uint32_t NF_ARRAYCLOSE = 1u << 7;
inline constexpr std::uint32_t NF_INBOX = 1u << 8;
inline constexpr std::uint32_t NF_PICTURE = 1u << 9;
inline constexpr std::uint32_t NF_TEXT = 1u << 10;
inline constexpr std::uint32_t NF_ROWSTART = 1u << 11;
inline constexpr int NF_BOXSTYLE_SHIFT = 12;
inline constexpr std::uint32_t NF_BOXSTYLE_MASK = 0x3Fu << NF_BOXSTYLE_SHIFT;  // bits 12-17
inline constexpr std::uint32_t NF_ANSWERBOX = 1u << 18;
inline constexpr std::uint32_t NF_ERROR = 1u << 19;
inline constexpr std::uint32_t NF_BASELINE = 1u << 20;
inline constexpr std::uint32_t NF_EXHISSAN = 1u << 21;
inline constexpr std::uint32_t NF_SPAN = 1u << 22;
inline constexpr std::uint32_t NF_VERTICALREAD = 1u << 23;
inline constexpr int NF_SPLIT_SHIFT = 24;
inline constexpr std::uint32_t NF_SPLIT_MASK = 3u << NF_SPLIT_SHIFT;  // bits 24-25
inline constexpr std::uint32_t NF_COMBINE = 1u << 26;
inline constexpr std::uint32_t NF_CHEMICAL = 1u << 27;
// While any of these is set the bold, italic and kind setters do nothing.
inline constexpr std::uint32_t NF_READCONTROL_MASK = NF_SPLIT_MASK | NF_COMBINE;

// Box styles (bits 12-17). Word styles are numbered from QLBOX_FIRSTWORD: the defined
// word tags first, then the names met in documents. They start after the ruby box, so
// that no word style can ever be taken for a ruby (the numbers are never stored; markup
// keeps the style's name).
enum BoxStyle : int {
  QLBOX_NONE = 0,
  QLBOX_NORMAL = 1,
  QLBOX_DOUBLE = 2,
  QLBOX_ROUND = 3,
  QLBOX_BROUND = 4,
  QLBOX_SHADOW = 5,
  QLBOX_CIRCLE = 6,
  QLBOX_HIDE = 7,  // step-by-step answer box
  QLBOX_YOKO = 8,
  QLBOX_YOKOBOX = 9,
  QLBOX_WAKA_REMARK = 10,
  QLBOX_EQNO = 11,
  QLBOX_LEQNO = 12,
  QLBOX_TEMPORARY = 13,
  QLBOX_ADDITIONALSTART = 14,
  QLBOX_RUBY = 15,
  QLBOX_FIRSTWORD = 16,
  QLBOX_MAX = 63,  // the widest value the six bits hold
};

// What a node deletion did; see CCharNodes::DeleteNodeAt and CCharNode::DeleteSelf.
enum class NodeDeletion {
  Refused,          // bad index: nothing changed
  Deleted,          // the node is gone; its sequence still holds nodes
  SequenceEmpty,    // the sequence is empty now and still exists: its owner removes it
  SequenceRemoved,  // the emptied child sequence was removed from its owner node
};

class CCharNode;

class CCharNode {
 public:
  static constexpr int kMaxLevel = 255;
  // A free node: no parent, no character, kind 0.
  CCharNode();
  // A character node (U+2002, U+2003, U+2009 are stored as a space); its kind follows
  // the math-context rule. The node is not inserted into parent.
  CCharNode(char32_t ch, int kind, CCharNodes* parent);
  ~CCharNode();
  CCharNode(const CCharNode&) = delete;
  CCharNode& operator=(const CCharNode&) = delete;

  // A code node of the entity's record (kind given at level 0 or for kind 5, else 4).
  static std::unique_ptr<CCharNode> FromEntity(const char* entityName, int kind, CCharNodes* parent);
  // A code node of the record (same kind rule); bits 22 and 23 cleared.
  static std::unique_ptr<CCharNode> FromCode(const tagCODEDATA* code, int kind, CCharNodes* parent);
  // A text node holding own text; its kind follows the text-context rule.
  static std::unique_ptr<CCharNode> FromText(std::u16string_view text, int kind, CCharNodes* parent);
  // A ruby box read from the `rb` and `rt` elements of a `ruby` element; classValue is
  // the `class` attribute when it is a string. Throws xml::DomError on DOM failures.
  static std::unique_ptr<CCharNode> FromRuby(const xml::Node& rb, const xml::Node& rt, const std::u16string* classValue,
                                             int kind, const TextRunStyle& style, IModelMarkupReader& reader,
                                             CCharNodes* parent);

  // --- copying (see CharNode.cpp for what each takes) ---
  void CopyFrom(const CCharNode& src);
  void AssignFrom(const CCharNode& src);
  static bool MoveFrom(CCharNode& dst, CCharNode& src);

  // --- setters ---
  const tagCODEDATA* SetCodeData(const tagCODEDATA* code);
  const tagCODEDATA* AssignCodeData(const tagCODEDATA* code) { return SetCodeData(code); }
  IPictureData* SetPicture(std::unique_ptr<IPictureData> picture);
  const tagCODEDATA* SetChar(char32_t ch);
  int SetIndex(int i);
  // The level saturates at kMaxLevel (a nesting deeper than any document reaches).
  void SetLevel(int newLevel) {
    level = static_cast<std::uint16_t>(newLevel < 0 ? 0 : (newLevel > kMaxLevel ? kMaxLevel : newLevel));
  }
  // Keeps newElement (a copy in the model's document when it comes from another: see
  // KeptMarkup.h); a null element changes nothing. True when the node has one.
  bool SetElement(const xml::Node& newElement);
  bool SetBold(bool on);
  bool SetItalic(bool on);
  bool SetUnderline(bool on);
  bool SetStrike(bool on);
  int SetBoxStyle(int style);
  int SetBoxStyleByName(const char* name);
  // The `style`-like value of a box: the narrow form of a string value, or null.
  int SetBoxStyleFromVariant(const std::u16string* value);
  int ChangeKind(int newKind, bool force);
  static CCharNode* SetKindRecursive(CCharNode* node, int kind);
  void ApplyTextStyle(const TextRunStyle& style, bool inMath);
  bool SetVerticalReadMark(bool on);
  bool SetYomi(const std::u16string* reading, bool accentControl);
  static void SetAnswerBoxMark(CCharNodes* seq, bool on);
  bool RemoveEmptyLinks();
  bool ConvertCharForm(bool toFullWidth);
  void ClearRects();

  // --- placing and removing, on the node's own sequence ---
  CCharNode* InsertAfter(int newKind, char32_t newCh);
  CCharNode* InsertBefore(int newKind, char32_t newCh);
  CCharNode* InsertCopyBefore(const CCharNode& src);
  CCharNode* InsertPictureBefore(int newKind, std::unique_ptr<IPictureData> newPicture);
  // Deletes node from its sequence. A child sequence left empty is removed from its
  // owner node (SequenceRemoved); a line or free sequence left empty is reported
  // (SequenceEmpty) for its owner list to remove. Static: the node is gone afterwards.
  static NodeDeletion DeleteSelf(CCharNode* node, bool allowUnwrap, bool unwrapNull);

  // --- queries the node model itself relies on (node queries) ---
  CCharNodes* GetParentNodes() const { return parent; }
  CCharNode* GetParentNode() const;
  // The LinkKind of the sequence holding the node (where the caret stands in its owner);
  // -1 for a node in no sequence.
  int GetLinkKind() const;
  // This node is other, or other lies below it.
  bool Contains(const CCharNode* other) const;
  // The box style the node shows: the stored bits on a framed box (0 read as 1), 6 on
  // a framed circle, the stored bits on a picture, 0 on a ruby box and on any other
  // node. NormalizeBoxStyle also stores that answer in the bits.
  int GetBoxStyle() const;
  int NormalizeBoxStyle();
  int StoredBoxStyle() const { return static_cast<int>((flags & NF_BOXSTYLE_MASK) >> NF_BOXSTYLE_SHIFT); }
  bool IsRubyBox() const { return StoredBoxStyle() == QLBOX_RUBY; }
  bool IsPicture() const { return (flags & NF_PICTURE) != 0; }
  bool IsTextNode() const { return (flags & NF_TEXT) != 0; }
  bool IsSpanNode() const { return (flags & NF_SPAN) != 0; }
  // Not a picture or text node and has a code record.
  bool IsCodeNode() const { return !IsPicture() && !IsTextNode() && CodeData() != nullptr; }
  bool IsMathNode() const { return IsCodeNode() && kind == NK_MATH; }
  bool IsNull() const;
  bool IsBold() const;
  bool IsItalic() const;
  bool IsUnderline() const;
  bool IsStrike() const;
  // A control code other than the ordinary space.
  bool IsControl() const { return IsCodeNode() && CodeData()->IsControl() && CodeData()->code != CODE_SPACE; }
  // IsItalic, IsBold, IsUnderline and IsStrike in one answer, as kStyle* bits: for a
  // walk that asks all four of every character.
  static constexpr unsigned kStyleItalic = 1;
  static constexpr unsigned kStyleBold = 2;
  static constexpr unsigned kStyleUnderline = 4;
  static constexpr unsigned kStyleStrike = 8;
  unsigned StyleBits() const;
  // IsItalic and IsBold, as kStyleItalic | kStyleBold, of a node that is no picture,
  // table, ruby box or span: the record's style where it decides it, else the node's bit.
  unsigned OwnStyleBits() const;
  bool IsAccentOrFlagged() const;
  bool IsCode3976Node() const;
  bool IsInCode3976Node() const;
  bool IsAnchor() const { return SpanData() != nullptr && SpanData()->IsAnchor(); }
  bool HasYomi() const { return SpanData() != nullptr && SpanData()->HasKey("yomi"); }
  bool HasTable() const { return TableData() != nullptr && !TableData()->element.isNull(); }
  bool HasElement() const { return !Extra(&NodeExtras::element).isNull(); }
  int GetEffectiveKind() const;
  bool IsMathKind() const;
  bool IsEqnArray() const;
  bool IsNumberedEqnArray() const;
  const tagCODEDATA* GetCodeDataForDisplay(bool textForm) const;
  char32_t GetCharCode() const;
  const char* GetEntityName() const;
  // Plain text of the node and its descendants (UTF-8): control characters as
  // themselves, other codes as "<entity>", plain characters and own text as themselves.
  void GetText(std::string& out) const;
  bool IsSameChar(const CCharNode* other) const;
  bool IsSameTree(const CCharNode* other) const;
  static bool IsEqual(const CCharNode* a, const CCharNode* b, bool strict);

  // --- structure and ancestry ---
  // The top node reached by climbing owners.
  CCharNode* GetRootNode() const;
  // The sequence of the root node when it is a line; null otherwise.
  CCharNodes* GetLineBlock() const;
  // The stored level, or (count) the number of owners above the node.
  int GetLevel(bool count) const;
  // `level`, one less (at least 0) inside the array body of a tab table.
  int GetDisplayLevel() const;
  // Some sequence on the way up, own sequence first, is an array body.
  bool IsInArray() const;
  CCharNode* GetCode3976Node() const;
  CCharNode* GetCode3976Child() const;
  // Document order: line position first, then flat position; false when either is null.
  static bool IsBefore(const CCharNode* a, const CCharNode* b);
  CCharNode* GetDeepestLastNode() const;
  // The node's sequence is the body of an array that carries NF_BASELINE.
  bool IsInAlignedArray() const;

  // --- kinds and marks ---
  bool IsKind1Or5() const { return kind == NK_TEXTTEX || kind == NK_MATHTEX; }
  bool IsKind2() const { return kind == NK_TEXTSUP; }
  bool IsKind3() const { return kind == NK_TEXTSUB; }
  // True when the highlight-split mark is set; *noPause then tells whether it is not 1.
  bool GetReadControl(bool* noPause) const;
  bool IsNoRead() const;
  bool HasFlagBit26() const { return (flags & NF_COMBINE) != 0; }

  // --- code families (false for pictures and text nodes) ---
  bool IsBigSymbol() const;
  bool IsExtraLim() const;
  bool IsFunction() const;
  bool IsStructur() const;
  bool IsAccentNode() const;
  bool IsWideAccent() const;
  bool IsOverUnderStructure() const;
  bool IsNumeric() const;
  bool IsEggEntity() const;
  bool IsCode6593() const;
  bool HasCodeFlag0001() const { return HasAnyKindCodeFlag(0x0001); }
  bool HasCodeFlag0002() const { return HasAnyKindCodeFlag(0x0002); }
  bool HasCodeFlag0008() const { return HasAnyKindCodeFlag(0x0008); }
  bool HasCodeFlag0010() const { return HasAnyKindCodeFlag(0x0010); }
  bool HasCodeFlag4000() const { return HasAnyKindCodeFlag(0x4000); }
  bool HasCodeFlag8000() const { return HasAnyKindCodeFlag(0x8000); }
  bool HasCodeFlag0020() const { return HasMathCodeFlag(0x0020); }
  bool HasCodeFlag0040() const { return HasMathCodeFlag(0x0040); }
  bool HasCodeFlag0080() const { return HasMathCodeFlag(0x0080); }
  bool HasCodeFlag0400() const { return HasMathCodeFlag(0x0400); }
  bool HasCodeFlag0800() const { return HasMathCodeFlag(0x0800); }
  bool HasCodeFlag1000() const { return HasMathCodeFlag(0x1000); }
  bool HasCodeFlag2000() const { return HasMathCodeFlag(0x2000); }

  // --- characters ---
  bool IsTab() const;
  bool IsWideChar() const { return ch >= 256; }
  bool IsCjkChar() const { return CodeData() == nullptr && ch >= 0x3400 && ch <= 0xFEEF; }
  bool IsDigitChar(bool comma, bool period) const;
  bool IsMathDigit(bool comma, bool period) const;
  bool IsHtmlSpan() const;
  bool IsSilentFullWidthSpace() const;
  // -1 unless IsSilentFullWidthSpace; 1 for `level` "2"; else 0.
  int GetSilentSpaceLevel() const;
  xml::Node GetElement() const { return Extra(&NodeExtras::element); }
  bool IsFloatingPicture() const;
  // The node is boxed, and every flat node after it up to its next sibling is
  // mathematics or boxed.
  bool IsBoxedThroughNext() const;
  bool IsTextStylable() const;

  // --- texts ---
  // The node's text as shown and read: valid until the next call (one buffer for the
  // thread of the control) or a constant. *length gets its length when asked.
  const char16_t* GetUnicodeText(int* length) const;
  void GetDisplayName(std::u16string& out) const;
  // The buffer forms below write at most `size` bytes, terminator included, cut on a
  // character boundary, and return the length written (0 for a null buffer or size < 1).
  int GetYomi(char* buffer, int size, bool inherit) const;
  const std::u16string* GetYomiText() const;
  bool IsSameYomi(const char16_t* reading, bool accentControl) const;
  int GetRubyText(char* buffer, int size, bool inherit) const;
  int GetPictureAltText(char* buffer, int size) const;
  int GetPictureTitle(char* buffer, int size) const;
  int GetPictureSize(int* second) const;

  // --- size and font (layout) ---
  // -1..2: -1 the full size of a line, up to 2 for the smallest script.
  int GetSizeLevel() const;
  // 0..3: how scripts and limits of the node are placed.
  int GetLimitPlacement() const;
  // The index in the font set: code fonts first, the editor's own fonts after them.
  int GetFontIndex() const;

  // --- navigation (NodeNavigation.cpp) ---
  CCharNode* GetNext(bool lineOrder, bool flat) const;
  CCharNode* GetPrev(bool lineOrder, bool flat) const;
  // The node the caret goes to for VK_UP or VK_DOWN keeping x (-1: the left edge).
  CCharNode* FindVerticalNeighbor(int key, int x) const;
  int GetWrapRow() const;
  double DistanceToPoint(const POINT& p) const;

  // --- geometry and aligned columns (NodeGeometry.cpp) ---
  void GetRectWithLinks(RECT& out) { AccumulateRect(out, true, false); }
  // r becomes (replace) or grows by the node's rectangle, then by its child sequences
  // (right scripts left out when asked), whose rectangles are recomputed on the way.
  void AccumulateRect(RECT& r, bool replace, bool skipRightScripts);
  void OffsetRect(int dx, int dy);
  // The number of separators before the node in an aligned-array body; -1 elsewhere.
  int GetColumnIndex() const;
  CCharNode* MoveToNextColumn();
  // For a node that shows a table, or a tab-table node, marked NF_VERTICALREAD: draws
  // the 16-pixel vertical-read icon at the node's top-left corner and answers true.
  bool DrawVerticalReadIcon(HDC dc) const;

  // --- the rarely used fields, kept in the side record (NodeExtras) ---
  // Each reads as empty (null) while the node has none.
  bool HasSideRecord() const { return links.Extras() != nullptr; }
  IPictureData* Picture() const { return Extra(&NodeExtras::picture).get(); }
  // The picture alone, flags untouched (SetPicture also makes the node a picture node).
  void SetPictureData(std::unique_ptr<IPictureData> newPicture);
  // The own text; meaningful while NF_TEXT is set.
  const std::u16string& Text() const;
  void SetText(std::u16string_view newText);
  // The ruby text of a ruby box; none when absent.
  const std::optional<std::u16string>& RubyText() const;
  void SetRubyText(std::optional<std::u16string> newRubyText);
  TableNodeData* TableData() const { return Extra(&NodeExtras::tableData).get(); }
  void SetTableData(std::unique_ptr<TableNodeData> newTableData);
  CSpanData* SpanData() const { return Extra(&NodeExtras::spanData).get(); }
  void SetSpanData(std::unique_ptr<CSpanData> newSpanData);

  // Nodes come from a pool of node-sized blocks (NodePool.h); every unique_ptr and
  // delete of a node goes through these.
  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size) noexcept;

  // The code record: not owned; null for a plain character. Kept in the word of `links`
  // (CharLinks.h), so that it costs a node nothing of its own.
  const tagCODEDATA* CodeData() const { return links.Code(); }
  // Stores the record alone; SetCodeData also settles the character, the picture and
  // the style bits by it.
  void SetCodeRecord(const tagCODEDATA* code) { links.SetCode(code); }
  // The node that embeds links as its `links`.
  static CCharNode* OwnerOfLinks(const CCharLinks* embedded);

  // --- fields (see the map in NodeModel.h) ---
  // Ordered and sized so that a node takes 48 bytes: a document holds one per character.
  // The measured text size of layout is not kept (it serves only while the node is laid
  // out).
  CCharNodes* parent = nullptr;  // the sequence holding the node; null for a free node
  CCharLinks links{this};        // child sequences, the side record and the code record
  RECT rect{};
  int index = -1;      // position in parent; -1 until placed
  int flatIndex = -1;  // position in the owning line's flat list; -1 until built
  std::uint32_t flags = 0;
  // One Unicode scalar value (NodeChar.h); a character beyond U+FFFF keeps no code record.
  char32_t ch : 21 = 0;
  std::uint16_t kind : 3 = NK_TEXT;  // NodeKind
  std::uint16_t level : 8 = 0;       // nesting depth: 0 in a line; at most kMaxLevel (SetLevel)

  // Rarely used, so kept in the side record: they read 0 while the node has none, and
  // setting 0 on such a node makes none.
  // The recognition cost of a character read from OCR.
  std::uint8_t Cost() const { return Extra(&NodeExtras::cost); }
  void SetCost(std::uint8_t value) { SetExtra(&NodeExtras::cost, value); }
  // A ruby box's level: 0 none, 1..7, -1 an explicit level 0.
  std::int8_t RubyLevel() const { return Extra(&NodeExtras::rubyLevel); }
  void SetRubyLevel(std::int8_t value) { SetExtra(&NodeExtras::rubyLevel, value); }

 private:
  // A field of the side record, or an empty one of its type while there is none.
  template <class T>
  const T& Extra(T NodeExtras::*field) const {
    static const T kNone{};
    const NodeExtras* extras = links.Extras();
    return extras != nullptr ? extras->*field : kNone;
  }
  NodeExtras& Extras() { return links.EnsureExtras(); }
  // Stores value in the field; an empty value on a node without a side record makes none.
  template <class T>
  void SetExtra(T NodeExtras::*field, T value) {
    if (links.Extras() == nullptr && value == T{}) return;
    Extras().*field = std::move(value);
  }
  // The field's value, leaving it empty.
  template <class T>
  T TakeExtra(T NodeExtras::*field) {
    NodeExtras* extras = links.Extras();
    return extras != nullptr ? std::exchange(extras->*field, T{}) : T{};
  }

  bool HasAnyKindCodeFlag(std::uint16_t bit) const;
  bool HasMathCodeFlag(std::uint16_t bit) const;
  void InitLevelFrom(CCharNodes* parentSeq);
  void SettleMathKind(int givenKind);
  void SettleTextKind(int givenKind);
  void FreePictureAndTable();
  void CopyPosition(const CCharNode& src);
  bool TakeStyleVariant(bool boldRole, bool on);
  CCharNode* OwnerOfSequence() const;
};
