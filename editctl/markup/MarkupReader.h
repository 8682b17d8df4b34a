// CMarkupReader: reads OML markup (OmlMarkup.h) into the node model.
//
// Four readers share one object, because they call each other:
//   ReadMathElement     one structured element (unit, array, box, span, cell-form table)
//                       into one free node with everything below it;
//   ReadSequence        a whole child sequence from a link, box, ruby part, span or block;
//   AppendRun           the nodes of one formula element appended to a sequence;
//   InsertContent       mixed content inserted in front of an anchor node;
//   BuildNodes          paragraph content appended to a sequence, and ReadParagraph,
//                       which turns a `p` (or `page`) element into a line.
// The model calls the readers through IModelMarkupReader.
//
// What must stay true:
//  - Reading never changes the caller's document. Where a reading needs a changed tree
//    (an array element closed by a line end, a box whose `u` is dissolved, a box that
//    takes its following `blink`, a ruby without `rb`) it reads an unattached copy.
//  - One faulty element does not end the reading: a DOM failure, an unreadable number
//    or an element that cannot be built is read as far as it can be (or skipped), the
//    rest is read, and the fault is recorded in Faults() and, with the element's name
//    and the line being read, in Problems(). Only the caller decides whether a reading
//    with faults counts.
//  - The caret marks of the markup are kept per reader (CursorNode), not library-wide.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "editctl/markup/LoadProblem.h"
#include "editctl/model/NodeModel.h"
#include "platform/text/Encoding.h"
#include "platform/xml/Dom.h"
#include "platform/xml/NodeValueUtf8.h"

class CLineBlock;

class CMarkupReader : public IModelMarkupReader {
 public:
  CMarkupReader();
  ~CMarkupReader() override;

  // --- IModelMarkupReader ---
  void InsertMarkupContent(CCharNode& at, const xml::Node& element, const TextRunStyle* style) override;
  std::unique_ptr<CCharNodes> ReadChildSequence(const xml::Node& element, CCharNode& owner, int linkKind,
                                                const TextRunStyle* style) override;

  // --- the readers ---
  // One node from a structured element; an empty node (kind 0, no code) for any other
  // element or node. `parent` only sets the node's level and parent pointer; the caller
  // places the node. *cursorSequence receives the sequence marked by a `cursor`.
  std::unique_ptr<CCharNode> ReadMathElement(const xml::Node& element, CCharNodes* parent,
                                             CCharNodes** cursorSequence, const TextRunStyle* style);
  // A child sequence of owner (may be null) from the children of element; linkKind -1:
  // from the element only. With appendNull the sequence ends with a Null node.
  std::unique_ptr<CCharNodes> ReadSequence(const xml::Node& element, CCharNode* owner, bool appendNull,
                                           CCharNodes** cursorSequence, int linkKind, const TextRunStyle* style);
  // Appends the nodes of one formula element to seq; the last node it made (see the
  // .cpp), or null. *cursorNode receives a unit or array that carries `cursor`.
  CCharNode* AppendRun(CCharNodes& seq, const xml::Node& element, CCharNode** cursorNode);
  // Reads every child of element in front of anchor, in document order.
  void InsertContent(CCharNode& anchor, const xml::Node& element, const TextRunStyle* style,
                     CCharNodes** cursorSequence);
  // Appends nodes for the children of element to the end of seq.
  void BuildNodes(CCharNodes& seq, const xml::Node& element, const TextRunStyle& style, bool inMath);
  // Turns a `p` (or another element, read as a bare line end; `page` also sets the
  // page mark) into line. False for a null or non-element node.
  bool ReadParagraph(CLineBlock& line, const xml::Node& node);

  // --- settings and results ---
  // Tables are read as tab tables rather than pictures (the old conversion).
  void SetOldTableConversion(bool on) { oldTableConversion_ = on; }
  // The screen's vertical pixels per inch, for the scaling of table pictures.
  void SetScreenDpi(int dpi) { screenDpi_ = dpi > 0 ? dpi : 96; }
  // A paragraph's content, and the text before it, are freed from the caller's DOM once
  // its nodes are built (its element and attributes stay): a large document then never
  // sits in memory twice.
  void SetFreeReadContent(bool on) { freeReadContent_ = on; }
  bool FreesReadContent() const { return freeReadContent_; }
  // The node of the last unit read with a non-zero `cursor`; the caller clears it.
  CCharNode* CursorNode() const { return cursorNode_; }
  void ClearCursorNode() { cursorNode_ = nullptr; }
  // What could not be read, one line each ("element: what"), in reading order.
  const std::vector<std::string>& Faults() const { return faults_; }
  // The same faults with their element and line.
  const std::vector<LoadProblem>& Problems() const { return problems_; }
  void ClearFaults() {
    faults_.clear();
    problems_.clear();
  }
  // The line that the faults reported from now on belong to (a body reader sets it
  // before each paragraph); -1: none.
  void SetCurrentLine(int line) { currentLine_ = line; }
  // A fault of the element named element (may be empty).
  void AddProblem(std::string element, std::string what);
  void AddFault(std::string message) { AddProblem(std::string(), std::move(message)); }

 private:
  // math elements
  void ReadUnit(CCharNode& node, const xml::Node& element, bool shortForm, CCharNodes** cursorSequence,
                const TextRunStyle* style);
  void ReadArray(CCharNode& node, const xml::Node& element, CCharNodes** cursorSequence);
  void ReadBox(CCharNode& node, const xml::Node& element);
  void ReadSpan(CCharNode& node, const xml::Node& element, const TextRunStyle* style);
  void ReadTable(CCharNode& node, const xml::Node& element);
  // content helpers
  void InsertContentChild(CCharNode& anchor, const xml::Node& child, const TextRunStyle& style,
                          CCharNodes** cursorSequence);
  void InsertContentElement(CCharNode& anchor, const xml::Node& child, const TextRunStyle& style,
                            CCharNodes** cursorSequence);
  void ReadSequenceChild(CCharNodes& seq, CCharNode* owner, const xml::Node& element, const xml::Node& child,
                         bool chemical, CCharNodes** cursorSequence, const TextRunStyle* style);
  void BuildNodesChild(CCharNodes& seq, const xml::Node& child, const TextRunStyle& style, bool inMath);
  void BuildNodesElement(CCharNodes& seq, const xml::Node& child, const TextRunStyle& style, bool inMath);
  void BuildTablePicture(CCharNodes& seq, const xml::Node& table);
  // Places a node read aside (a formula's unit, a span, a ruby) at index of seq: the node
  // itself, never a copy, which would cost a second tree and leave out what copying
  // leaves out (a unit's recognition cost, a caret mark inside it). Null when it could
  // not be placed; it is then freed, and a caret mark inside it forgotten.
  CCharNode* PlaceReadNode(CCharNodes& seq, int index, std::unique_ptr<CCharNode> node);
  // Appends pause nodes for a `pause` element; forced: the kind change is forced.
  void AppendPauses(CCharNodes& seq, const xml::Node& pause, bool forced, const TextRunStyle* style);

  // A reading ruby (`type` "yomi" or "yomy") lacking its `rb` or `rt` is reported;
  // true then, and the caller reads only its base text.
  bool IsBrokenReadingRuby(const xml::Node& ruby);
  // Gives box its `style` (null: absent). A word style that the node cannot hold (the
  // style numbers run out) leaves a plain box and is reported: the tag would be lost on
  // the next save.
  void ApplyBoxStyle(CCharNode& box, const std::u16string* style);
  // Reports a picture element that is not kept: no picture reader is installed
  // (readable false), or the picture it names could not be read.
  void ReportUnreadPicture(const xml::Node& img, bool readable);
  // Reports a `char` whose text names no character of the code table and is longer
  // than one character: only its first character is read.
  void CheckUnknownCharName(const std::u16string& text);
  // Reports a script link (`mlink`, `MathLink`) met where no reader takes it: a link
  // belongs inside the unit or array it scripts, and anywhere else it is dropped (a
  // fraction whose parts stand beside its unit loses them on the next save).
  void ReportMisplacedLink(const xml::Node& link);

  CCharNode* cursorNode_ = nullptr;
  std::vector<std::string> faults_;
  std::vector<LoadProblem> problems_;
  int currentLine_ = -1;
  bool oldTableConversion_ = false;
  int screenDpi_ = 96;
  bool freeReadContent_ = false;
  int depth_ = 0;  // nesting of element readings, bounded against hostile input
  friend class ReadDepthGuard;
};

// Shared by the reader's parts.
namespace markup_read {

// The characters of a text node (or any node with a value), for a range-for, decoded from the tree's own
// UTF-8 without a copy: the characters nodechar::Chars(node.nodeValue()) gives (an
// ill-formed byte reads as U+FFFD there and here alike). The node must not change
// during the loop.
class TextChars {
 public:
  explicit TextChars(const xml::Node& node) : data_(xml::nodeValueUtf8(node)) {}

  class Iterator {
   public:
    Iterator(std::string_view data, std::size_t pos) : data_(data), next_(pos) { Advance(); }
    char32_t operator*() const { return current_; }
    Iterator& operator++() {
      Advance();
      return *this;
    }
    bool operator!=(const Iterator& other) const { return at_ != other.at_; }

   private:
    void Advance() {
      at_ = next_;
      if (next_ >= data_.size()) return;
      const auto byte = static_cast<unsigned char>(data_[next_]);
      if (byte < 0x80) {
        current_ = byte;
        ++next_;
      } else {
        current_ = text::NextCodePoint(data_, next_);
      }
    }
    std::string_view data_;
    std::size_t at_ = 0;
    std::size_t next_ = 0;
    char32_t current_ = 0;
  };
  Iterator begin() const { return Iterator(data_, 0); }
  Iterator end() const { return Iterator(data_, data_.size()); }

 private:
  std::string_view data_;
};

// Kind of text characters under style: 1 for a TeX run (5 with inMath), 2 sup, 3 sub, else 0.
int TextKind(const TextRunStyle& style, bool inMath);
// Kind of a line-break character: in a TeX run it is part of the run's source and is
// written back inside the run (TextKind); elsewhere it breaks the paragraph (0).
inline int NewLineKind(const TextRunStyle& style, bool inMath) { return style.tex ? TextKind(style, inMath) : NK_TEXT; }
// The pieces of a pause `type`: kind 5 for "long" (any case), else 1; empty pieces
// dropped. Absent `type` gives one short pause.
std::vector<int> PauseKinds(const xml::Node& pause);
// The `rb` of a ruby, or an unattached one made from its text (or "(？)") when it has
// none; the document is not changed.
xml::Node RubyBase(const xml::Node& ruby);
// The element's attribute as a string, or none when absent.
std::unique_ptr<std::u16string> AttributeVariant(const xml::Node& element, std::string_view name);
// Attribute readers without the selection machinery (the readers' hot path): the
// value, or the default when the node or attribute is absent; AttrInt reads the leading
// decimal digits with an optional sign, 0 when there are none.
std::u16string AttrText(const xml::Node& element, std::string_view name, std::u16string_view fallback = u"");
int AttrInt(const xml::Node& element, std::string_view name, int fallback);
// The children that are elements of one of the names, or text nodes when withText is
// set, in document order (a walk of the children: no selection engine).
std::vector<xml::Node> ChildrenNamed(const xml::Node& element, std::initializer_list<std::u16string_view> names,
                                     bool withText = false);
// The name of an element, in UTF-8; empty for a null node or one of another type.
std::string ElementName(const xml::Node& node);
// A node's name as nodeName() gives it, held in place when it is a short ASCII element
// name (the names the readers dispatch on), so that asking makes no string on the heap.
class NodeName {
 public:
  explicit NodeName(const xml::Node& node);
  NodeName(const NodeName&) = delete;
  NodeName& operator=(const NodeName&) = delete;
  operator std::u16string_view() const { return other_.empty() ? std::u16string_view(short_, size_) : other_; }
  bool operator==(std::u16string_view name) const { return std::u16string_view(*this) == name; }

 private:
  static constexpr std::size_t kShort = 16;
  char16_t short_[kShort];
  std::size_t size_ = 0;
  std::u16string other_;  // any other name (prefixed, long, beyond ASCII, not an element)
};
// The first element child of the name, or null.
xml::Node FirstChildNamed(const xml::Node& element, std::u16string_view name);
// The first text child, or null.
xml::Node FirstTextChild(const xml::Node& element);
// The run style with the marks a `char` carries itself (`bold`, `underline`, `strike`
// "1", as the node writer writes a named character) added; true when that adds any.
bool AddCharMarks(TextRunStyle& style, const xml::Node& charElement);
// The text of a `char`: an entity reference in it stands for its name (the 2.4 form
// `<char>&leq;</char>`), not for the replacement text the document type gives it.
std::u16string CharElementText(const xml::Node& element);
// Strict integer: the whole trimmed text is a decimal number; false otherwise.
bool ParseStrictInt(std::u16string_view text, long long& value);
// A record of one of the three space widths that pauses and spacing use.
bool IsSpaceCode(const tagCODEDATA* record);
// The node takes the italic, bold, underline and strike state of the run.
void TakeRunStyle(CCharNode& node, const TextRunStyle& style);
// A `char` "HalfSpace" with `pause` "short" or "long" is a pause of that length: kind 1
// or 5 whatever the run says (its code would refuse the kind change). Other nodes and
// characters are left alone.
void ApplyPauseLength(CCharNode& node, const xml::Node& charElement);
// A `char` whose `grapheme_cluster` is a nonzero number: its text is one grapheme
// cluster, read as one text node holding it whole.
bool IsGraphemeClusterChar(const xml::Node& charElement);

}  // namespace markup_read

// Bounds the nesting of element readings: markup nested deeper than kMaxReadDepth is
// skipped (and reported) rather than read by ever deeper recursion.
class ReadDepthGuard {
 public:
  static constexpr int kMaxReadDepth = 200;
  explicit ReadDepthGuard(CMarkupReader& reader);
  ~ReadDepthGuard() { --reader_.depth_; }
  ReadDepthGuard(const ReadDepthGuard&) = delete;
  ReadDepthGuard& operator=(const ReadDepthGuard&) = delete;
  explicit operator bool() const { return ok_; }

 private:
  CMarkupReader& reader_;
  bool ok_;
};
