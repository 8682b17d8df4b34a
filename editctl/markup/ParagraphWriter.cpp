#include "editctl/markup/ParagraphWriter.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "editctl/base/DomHelpers.h"
#include "editctl/base/OmlTemplates.h"
#include "editctl/markup/LineBodyIO.h"
#include "editctl/markup/MarkupReader.h"
#include "editctl/markup/OmlMarkup.h"
#include "editctl/markup/ReadingPasses.h"
#include "editctl/markup/SpanNormaliser.h"
#include "editctl/markup/TableReading.h"
#include "editctl/model/CodeTableServices.h"
#include "editctl/model/LineBlocks.h"
#include "editctl/model/NodeModel.h"
#include "editctl/model/NodeQueryServices.h"
#include "platform/text/CharClass.h"
#include "platform/text/Encoding.h"

namespace {

constexpr char16_t kIdeographicSpace = 0x3000;
constexpr char16_t kYen = 0x00A5;
constexpr char16_t kRightSingleQuote1252 = 0x0092;  // written as an apostrophe
constexpr char16_t kLeftRightArrow = 0x2194;

std::u16string IntText(long long n) { return text::Utf8ToUtf16(std::to_string(n)); }

bool IsElementNamed(const xml::Node& n, std::u16string_view name) { return n.isElementNamed(name); }

int LineIndexOf(const CCharNode& node) {
  const CCharNodes* line = node.GetLineBlock();
  return line != nullptr ? line->index : -1;
}

// Whether a node of the sequence before position `index` is bold and not a plain space.
bool HasBoldBefore(const CCharNodes& seq, int index) {
  for (int k = index - 1; k >= 0; --k) {
    const CCharNode* before = seq.GetItem(k);
    if (before->IsBold() && before->GetCharCode() != u' ') return true;
  }
  return false;
}

// A pause character (HalfSpace) of a TeX run in mathematics: a long pause.
bool IsLongPause(const CCharNode& n) {
  return !n.IsPicture() && !n.IsTextNode() && IsCode(n.CodeData(), CODE_HALFSPACE) &&
         n.GetEffectiveKind() == NK_MATHTEX;
}

// A node that a formula block holds: mathematics or a TeX run in mathematics.
bool IsFormulaNode(const CCharNode& n) {
  const int effective = n.GetEffectiveKind();
  return effective == NK_MATH || effective == NK_MATHTEX;
}

// Whether the long pause at position e stands between text: the run of long pauses it is
// part of has no other formula node on either side. Such a pause is written as a TeX run
// of the text; a block of its own would make the text around it read as a formula.
bool IsLongPauseInText(const CCharNodes& seq, int e) {
  if (!IsLongPause(*seq.GetItem(e))) return false;
  int before = e - 1;
  while (before >= 0 && IsLongPause(*seq.GetItem(before))) --before;
  int after = e + 1;
  while (after < seq.GetCount() && IsLongPause(*seq.GetItem(after))) ++after;
  return (before < 0 || !IsFormulaNode(*seq.GetItem(before))) &&
         (after >= seq.GetCount() || !IsFormulaNode(*seq.GetItem(after)));
}

// The ocrparam value of rules 4.2 and 4.4; empty when none is written.
std::u16string OcrParamValue(const CCharNode& node, const WriterOptions& o) {
  if (node.HasElement() && o.keepOcrData) return node.GetElement().nodeValue();
  if (o.ocrMode == 1) return std::u16string(oml::kOcrParamDummy);
  return {};
}

// A table shown as a picture is placed as its picture is: the picture's alignment
// code gives `align` (0 top, 1 middle, 3 left, 4 right; the others write nothing).
void SetTablePlacement(const CCharNode& n, xml::Node table) {
  const auto* info = n.IsPicture() ? dynamic_cast<const IPictureInfo*>(n.Picture()) : nullptr;
  if (info == nullptr) return;
  constexpr std::u16string_view kAlignNames[] = {u"top", u"middle", {}, u"left", u"right"};
  const int code = info->GetAlignment();
  if (code >= 0 && code < 5 && !kAlignNames[code].empty()) table.setAttribute(oml::kAttrAlign, kAlignNames[code]);
}

// Every item of a selection, taken before any of them changes.
std::vector<xml::Node> Items(const xml::Node& from, std::string_view pattern) {
  std::vector<xml::Node> items;
  for (xml::Node n : from.selectNodes(pattern)) items.push_back(n);
  return items;
}

// The copy of a picture table handed to the speech library: named characters that have
// a printable character are that character; each formula of a cell paragraph is
// rewritten as reading markup (its pauses as long HalfSpace TeX characters); empty cells
// are marked.
void PrepareTableForReading(xml::Node table, const xml::Document& doc) {
  for (xml::Node c : Items(table, ".//char")) {
    const std::u16string name = c.text();
    if (name.size() < 2) continue;
    const tagCODEDATA* record = FindEntity(text::Utf16ToUtf8(name).c_str(), 0, 0, nullptr, 0);
    if (record == nullptr || !text::IsPrint(record->unicode)) continue;
    std::u16string character;
    text::AppendCodePoint(character, record->unicode);
    c.parentNode().replaceChild(doc.createTextNode(character), c);
  }
  for (xml::Node block : Items(table, ".//p/mblock")) {
    xml::Node source = doc.createElement(oml::kParagraph);
    source.appendChild(block.cloneNode(true));
    CLineBlocks lines;
    CMarkupReader reader;
    if (!AddLineFromElement(lines, source, reader) || lines.GetCount() == 0) continue;
    WriterOptions reading;
    reading.readMode = 1;
    xml::Node written;
    if (WriteParagraphAttributes(*lines.GetItem(0), written, doc, 0, -1, reading) != 0) continue;
    while (xml::Node child = block.firstChild()) block.removeChild(child);
    for (xml::Node item : Items(written, ".//read/mblock|.//read/pause")) {
      if (item.nodeName() == oml::kPause) {
        const std::u16string type = item.getAttribute(oml::kAttrType);
        if (type.empty()) continue;
        std::size_t start = 0;
        while (start <= type.size()) {
          const std::size_t comma = std::min(type.find(u',', start), type.size());
          if (comma > start) {
            xml::Node halfSpace = AppendNewElement(AppendNewElement(block, oml::kTex), oml::kChar);
            halfSpace.setAttribute(oml::kAttrPause, oml::kPauseLong);
            halfSpace.setText(oml::kCharHalfSpace);
          }
          start = comma + 1;
        }
        continue;
      }
      while (xml::Node child = item.firstChild()) block.appendChild(child);
    }
  }
  CollectCellReadingUnits(table);
}

// Writes a range of a sequence into p, node by node.
//
// Characters of equal style are written as one run: the wrappers of the previous
// character (`i`, `b`, `u`, `s`, `sup`, `sub`, `tex`) stay open while the next one
// needs the same outer ones, and their texts gather into one text node. That is the
// shape the normaliser gives to the one-wrapper-per-character form (it joins like
// neighbours, joins texts and drops empty texts that follow a child), built directly
// instead of by thousands of joins. It is done only where the normaliser settles the
// container afterwards: in `p` and in the reading unit, not in a `line` element (a lone
// `line` is left as written). A run is never opened onto a like element that someone
// else wrote before it: the normaliser joins such an element one character at a time,
// and the result can depend on that, so those characters are written one by one.
class ParagraphWalk {
 public:
  ParagraphWalk(const CCharNodes& seq, xml::Node p, xml::Document doc, const WriterOptions& o)
      : seq_(seq), p_(p), doc_(std::move(doc)), o_(o), persistent_(p) {
    run_.reserve(kMostWrappers);  // container_ may point into it
  }

  void Run(int start, int end) {
    boldBefore_ = HasBoldBefore(seq_, start);
    try {
      for (int e : WritingOrder(start, end)) {
        at_ = e;
        WriteNode(e, start);
        NoteBold(*seq_.GetItem(e));
      }
      EndRun();
    } catch (...) {
      // What was written so far stays, the text of the open run included.
      try {
        FlushText();
      } catch (...) {
      }
      throw;
    }
  }

  // The reading unit this walk created (reading mode 1 and a range that is not empty).
  const xml::Node& Unit() const { return unit_; }

 private:
  static constexpr std::size_t kMostWrappers = 6;  // i b u s sup sub

  // The wrappers of a character, outermost first: i b u s sup sub, or u s tex.
  enum class Wrap : unsigned char { Italic, Bold, Underline, Strike, Sup, Sub, Tex };
  static std::u16string_view WrapName(Wrap w) {
    switch (w) {
      case Wrap::Italic: return oml::kItalicRun;
      case Wrap::Bold: return oml::kBoldRun;
      case Wrap::Underline: return oml::kUnderlineRun;
      case Wrap::Strike: return oml::kStrikeRun;
      case Wrap::Sup: return oml::kSup;
      case Wrap::Sub: return oml::kSub;
      case Wrap::Tex: return oml::kTex;
    }
    return {};
  }

  // The order the nodes of the range are written in: the sequence's own, except that in
  // a whole line of the document the floating pictures the layout put first go back to
  // the places they had (the line's end stays last).
  std::vector<int> WritingOrder(int start, int end) const {
    std::vector<int> order;
    std::vector<std::pair<int, int>> homes;  // (home, index)
    order.reserve(static_cast<std::size_t>(end - start));
    for (int e = start; e < end; ++e) {
      const CCharNode& n = *seq_.GetItem(e);
      const auto* info = n.IsPicture() ? dynamic_cast<const IPictureInfo*>(n.Picture()) : nullptr;
      const int home = info != nullptr && n.IsFloatingPicture() ? info->GetLineHome() : -1;
      if (home >= 0 && o_.readMode == 0 && seq_.isLine && start == 0 && end == seq_.GetCount()) {
        homes.emplace_back(home, e);
      } else {
        order.push_back(e);
      }
    }
    std::stable_sort(homes.begin(), homes.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [home, e] : homes) {
      const std::size_t last = order.empty() ? 0 : order.size() - 1;  // before the line's end
      order.insert(order.begin() + static_cast<std::ptrdiff_t>(std::min(static_cast<std::size_t>(home), last)), e);
    }
    return order;
  }

  // One wrapper of the open run.
  struct Wrapper {
    Wrap wrap;
    xml::Node element;
  };

  // Appends a new element to the current container (after the text waiting there).
  xml::Node Append(std::u16string_view name) {
    FlushText();
    return container_->appendNewElement(name);
  }

  xml::Node Attach(const xml::Node& child) {
    FlushText();
    return container_->appendChild(child);
  }

  // Appends an item of its own to the persistent container: the open run ends.
  xml::Node AppendItem(const xml::Node& item) {
    EndRun();
    container_ = &persistent_;
    return persistent_.appendChild(item);
  }
  xml::Node AppendItem(std::u16string_view name) {
    EndRun();
    container_ = &persistent_;
    return persistent_.appendNewElement(name);
  }

  // Starts a new persistent container (a reading unit or a line element).
  void SetPersistent(const xml::Node& element) {
    persistent_ = element;
    container_ = &persistent_;
    runs_ = persistent_ == p_ || persistent_ == unit_;
  }

  void WriteNode(int e, int start) {
    const CCharNode& n = *seq_.GetItem(e);
    container_ = &persistent_;
    if (unitPerWalk_ || marksLines_) StartContainer(n, e, start);
    if (IsPlainCharacter(n)) return WriteTextCharacter(n);
    WriteOtherNode(n, e);
  }

  // The reading unit of the walk, or a `line` element where a row of the line starts.
  [[gnu::noinline]] void StartContainer(const CCharNode& n, int e, int start) {
    if (unitPerWalk_ && e == start) {
      EndRun();
      unit_ = AppendNewElement(p_, u"read");
      unit_.setAttribute(std::u16string_view(u"line_index"), IntText(LineIndexOf(n)));
      unit_.setAttribute(std::u16string_view(u"node_index"), IntText(n.flatIndex));
      SetPersistent(unit_);
    }
    if (marksLines_ && (e == 0 || (n.flags & NF_ROWSTART))) {
      EndRun();
      SetPersistent(AppendNewElement(p_, oml::kCaretLine));
    }
  }

  // Any node but a plain character. Apart from WriteNode, so that the plain character's
  // path needs no large frame.
  [[gnu::noinline]] void WriteOtherNode(const CCharNode& n, int e) {
    if (o_.readMode != 0 && n.IsKind1Or5() && !n.IsPicture() &&
        (IsCode(DrawingRecord(n), CODE_HALFSPACE) || IsCode(DrawingRecord(n), CODE_DOUBLESPACE))) {
      AppendItem(oml::kPause).setAttribute(oml::kAttrType,
                                           n.GetEffectiveKind() == NK_MATHTEX ? oml::kPauseLong : oml::kPauseShort);
      return;
    }
    const std::uint32_t split = (n.flags & NF_SPLIT_MASK) >> NF_SPLIT_SHIFT;
    if (split != 0) {
      if (o_.readMode == 0) {
        xml::Node c = AppendItem(oml::kChar);
        c.setText(oml::kCharHighlightSplit);
        if (split >= 2) c.setAttribute(oml::kAttrNoPause, u"true");
        if (n.flags & NF_UNDERLINE) WrapInElement(c, oml::kUnderlineRun);
      } else {
        xml::Node before = container_->previousSibling();
        if (IsElementNamed(before, u"read")) before.setAttribute(std::u16string_view(u"highlight_split_before"), u"1");
      }
      return;
    }
    if (n.flags & NF_COMBINE) {
      if (o_.readMode == 0) AppendItem(oml::kChar).setText(oml::kCharHighlightCombine);
      return;
    }
    // A table shown as a picture; a tab table is the same code with an array body. A
    // table whose picture could not be drawn keeps its table this way too.
    if (n.HasTable() && (!n.IsCode3976Node() || n.links.FindLink(LK_ARRAY) == nullptr)) return WriteTable(n);
    if (n.IsCode3976Node() || (o_.readMode != 0 && n.IsEqnArray())) return void(AppendNodeItem(n, nullptr));
    if (n.IsSpanNode()) return WriteSpanNode(n);
    if (n.IsRubyBox()) return void(ConsolidateTextStyle(AppendNodeItem(n, nullptr), o_.readMode));
    const bool emptyPlaceholder = IsCode(n.CodeData(), CODE_NULL) ||
                                  (n.CodeData() == nullptr && n.ch == 0 && !n.IsPicture() && !n.IsTextNode());
    if (emptyPlaceholder && (n.flags & (NF_ARRAYOPEN | NF_ARRAYCLOSE)) == 0) return;
    const int effective = n.GetEffectiveKind();
    if (n.HasCodeFlag4000() || n.HasCodeFlag8000()) {
      xml::Node box = AppendNodeItem(n, nullptr);
      if (effective == NK_MATH) ConsolidateTextStyle(box, o_.readMode);
      return;
    }
    // (The long names of 2.4 have no mark of a long pause: there it keeps its block.)
    if (o_.readMode == 0 && !longNames_ && IsLongPauseInText(seq_, e)) {
      return WriteCharacter(n);
    }
    if (effective == NK_MATH || effective == NK_MATHTEX) return WriteFormula(n);
    if (n.HasCodeFlag0010()) {
      xml::Node br = AppendItem(oml::kBr);
      if (o_.ocrMode == 1) SetPositionAttribute(br, n);
      return;
    }
    if (n.HasCodeFlag0008() || emptyPlaceholder) {
      if (o_.markLines && o_.caretNode == &n) AppendItem(oml::kCaretMark);
      return;
    }
    WriteCharacter(n);
  }

  // A character of text and nothing more, which the checks below would all pass on to
  // WriteCharacter: no mark, picture, own text, span, ruby or box, no side record (so no
  // table or kept item) and no child sequence; a text kind (no formula, TeX run or
  // pause); and either no code record (then not the empty placeholder) or one that is no
  // table, placeholder, box, break or line end. Nearly every node of a document is one,
  // so these few reads of the node stand in for the checks.
  static bool IsPlainCharacter(const CCharNode& n) {
    constexpr std::uint32_t kMarks = NF_PICTURE | NF_TEXT | NF_SPAN | NF_READCONTROL_MASK | NF_BOXSTYLE_MASK;
    if ((n.flags & kMarks) != 0 || n.HasSideRecord() || !n.links.IsEmpty()) return false;
    if (n.kind != NK_TEXT && n.kind != NK_TEXTSUP && n.kind != NK_TEXTSUB) return false;
    const tagCODEDATA* r = n.CodeData();
    if (r == nullptr) return n.ch != 0;
    constexpr std::uint16_t kItemCodes = CODEATTR_LINEEND | CODEATTR_LINEBREAK | CODEATTR_FBOX | CODEATTR_FCIRCLE;
    return r->code != CODE_TABLE && r->code != CODE_NULL && (r->attribute & kItemCodes) == 0;
  }

  // Writes n with the node writer and appends its item.
  xml::Node AppendNodeItem(const CCharNode& n, const CCharNode* caret) {
    WriterOptions nested = o_;
    nested.caretNode = caret;
    xml::Node item;
    if (GetNodeXml(n, item, doc_, true, nested) != 0) return {};
    AppendItem(item);
    return item;
  }

  // The kept table element is written, never changed: the placement of its picture is
  // set on what is written.
  void WriteTable(const CCharNode& n) {
    const xml::Node kept = n.TableData()->element;
    if (ReadAttributeInt(kept, "use_marray_data_mode", 0) != 0) {
      xml::Node x = AppendNodeItem(n, nullptr);
      if (x && x.nodeType() == xml::NodeType::Element) {
        for (xml::Node a : kept.attributes()) x.setAttribute(a.nodeName(), a.nodeValue());
        SetTablePlacement(n, x);
      }
      return;
    }
    xml::Node copy = AppendItem(kept.cloneNode(true));
    SetTablePlacement(n, copy);
    if (n.flags & NF_VERTICALREAD) {
      copy.setAttribute(std::string_view("read_direction"), std::string_view("vertical"));
    } else {
      copy.removeAttribute(std::string_view("read_direction"));
    }
    if (o_.readMode != 0) PrepareTableForReading(copy, doc_);
  }

  void WriteSpanNode(const CCharNode& n) {
    xml::Node x = AppendNodeItem(n, nullptr);
    if (!x || x.nodeType() != xml::NodeType::Element) return;
    const std::u16string units = x.getAttribute(oml::kAttrSubReadBlock);
    if (!units.empty() && units != u"0" && units[0] != u'-') {
      n.SpanData()->WriteToElement(*container_, false);
      container_->setAttribute(oml::kAttrSubReadBlock, units);
    }
    if (oml::MathElementOf(x.nodeName()) == oml::MathElement::Block && x.getAttribute(oml::kAttrTextStyle) == u"not") {
      MarkNeighbourBlocksNotRead(x, true);
    }
  }

  std::u16string_view BlockName() const { return oml::MathElementName(oml::MathElement::Block, version_); }
  // The `type` a formula node's block is written with.
  static std::u16string_view BlockType(const CCharNode& n) {
    return (n.flags & NF_CHEMICAL) != 0 ? oml::kChemicalType : std::u16string_view();
  }

  // Whether a plain formula node's unit would go into the block before it: that block is
  // the last item of the paragraph (nothing written since), of the same type, and no
  // decoration of this node's formula would go around its block.
  bool ContinuesBlock(const CCharNode& n) {
    if (!openBlock_) return false;
    EndRun();
    const FormulaDecorations& whole = DecorationsOfFormulaAt(at_);
    if (persistent_.lastChild() == openBlock_ && MathBlocksJoin(openBlockType_, BlockType(n)) && !whole.underline &&
        !whole.strike) {
      return true;
    }
    openBlock_ = {};
    return false;
  }

  // Each formula node is written as a block of its own, which the normaliser then joins
  // to the like block before it. In document markup a plain unit or array (no decoration
  // of the whole formula) goes straight into the block before it instead: the shape the join
  // gives, built directly, so that the paragraph usually needs no normalising at all.
  void WriteFormula(const CCharNode& n) {
    const bool continues = ContinuesBlock(n);
    xml::Node block = continues ? xml::Node() : AppendItem(BlockName());
    WriterOptions nested = o_;
    xml::Node item;
    const bool written = GetNodeXml(n, item, doc_, true, nested) == 0;
    // A unit or an array: what a block of the walk's own holds and the normaliser keeps.
    const bool plain = written && (IsElementNamed(item, oml::MathElementName(oml::MathElement::Unit, version_)) ||
                                   IsElementNamed(item, oml::MathElementName(oml::MathElement::Array, version_)));
    if (continues) {
      if (plain) {
        openBlock_.appendChild(item);
        return;
      }
      block = AppendItem(BlockName());
    }
    openBlock_ = {};
    if (!written) return;
    block.appendChild(item);
    if (n.flags & NF_CHEMICAL) block.setAttribute(oml::kAttrType, oml::kChemicalType);
    ConsolidateTextStyle(block, o_.readMode);
    // Decorations of the whole formula are written around its block; a decoration of
    // only some of its units stays on them, or the block would split the formula.
    const FormulaDecorations& whole = DecorationsOfFormulaAt(at_);
    // Only blocks of the paragraph itself are joined by its normaliser; the short names
    // are the ones it joins.
    if (o_.readMode == 0 && !longNames_ && persistent_ == p_ && !whole.underline && !whole.strike && plain) {
      openBlock_ = block;
      openBlockType_ = BlockType(n);
    }
    for (const auto& [attr, wrapper, all] : {std::tuple{oml::kAttrUnderline, oml::kUnderlineRun, whole.underline},
                                             std::tuple{oml::kAttrStrike, oml::kStrikeRun, whole.strike}}) {
      if (!all) continue;
      for (xml::Node c = block.firstChild(); c; c = c.nextSibling()) {
        const auto kind = c.nodeType() == xml::NodeType::Element ? oml::MathElementOf(c.nodeName()) : std::nullopt;
        if ((kind == oml::MathElement::Unit || kind == oml::MathElement::Array) && c.hasAttribute(attr)) {
          xml::Node wrapped = block;
          WrapInElement(wrapped, wrapper);
          c.removeAttribute(attr);
          break;
        }
      }
    }
    // An underlined half space: the underline goes around the block.
    xml::Node u = block.firstChild();
    if (IsElementNamed(u, oml::kUnderlineRun) && !u.nextSibling() && !u.previousSibling()) {
      xml::Node t = u.firstChild();
      if (IsElementNamed(t, oml::kTex) && !t.nextSibling()) {
        xml::Node c = t.firstChild();
        if (IsElementNamed(c, oml::kChar) && c.text() == oml::kCharHalfSpace) {
          xml::Node outer = block.parentNode();
          block.removeChild(u);
          while (xml::Node child = u.firstChild()) block.appendChild(child);
          outer.replaceChild(u, block);
          u.appendChild(block);
        }
      }
    }
  }

  // Whether every node of the formula around position e (the run of formula nodes it is
  // part of) is underlined, struck out. Measured once per formula, as the walk enters it.
  struct FormulaDecorations {
    int end = -1;  // the formula's last position
    bool underline = false;
    bool strike = false;
  };
  const FormulaDecorations& DecorationsOfFormulaAt(int e) {
    if (e <= formula_.end) return formula_;
    int first = e;
    while (first > 0 && IsFormulaNode(*seq_.GetItem(first - 1))) --first;
    int last = e;
    while (last + 1 < seq_.GetCount() && IsFormulaNode(*seq_.GetItem(last + 1))) ++last;
    formula_ = FormulaDecorations{last, true, true};
    for (int k = first; k <= last; ++k) {
      const CCharNode& m = *seq_.GetItem(k);
      formula_.underline = formula_.underline && m.IsUnderline();
      formula_.strike = formula_.strike && m.IsStrike();
    }
    return formula_;
  }

  void WriteCharacter(const CCharNode& n) {
    if (n.IsPicture()) {
      WriterOptions nested = o_;
      nested.caretNode = &n == o_.caretNode ? &n : nullptr;
      xml::Node item;
      if (GetNodeXml(n, item, doc_, true, nested) != 0) return;
      AppendItem(item);
      return;
    }
    if (n.IsKind1Or5()) {
      std::array<Wrap, kMostWrappers> wrappers;
      std::size_t count = 0;
      if (o_.readMode == 1 && IsCode(DrawingRecord(n), CODE_HALFSPACE)) {
        AppendItem(oml::kPause).setAttribute(oml::kAttrType, oml::kPauseShort);
        return;
      }
      if (n.IsUnderline()) wrappers[count++] = Wrap::Underline;
      if (n.IsStrike()) wrappers[count++] = Wrap::Strike;
      wrappers[count++] = Wrap::Tex;
      return WriteWrapped(n, std::span(wrappers.data(), count));
    }
    WriteTextCharacter(n);
  }

  // A character of text: no picture and no character of a TeX run.
  void WriteTextCharacter(const CCharNode& n) {
    std::array<Wrap, kMostWrappers> wrappers;
    std::size_t count = 0;
    const unsigned style = n.StyleBits();
    if (style & CCharNode::kStyleItalic) wrappers[count++] = Wrap::Italic;
    if (WritesBold(n, (style & CCharNode::kStyleBold) != 0)) wrappers[count++] = Wrap::Bold;
    if (style & CCharNode::kStyleUnderline) wrappers[count++] = Wrap::Underline;
    if (style & CCharNode::kStyleStrike) wrappers[count++] = Wrap::Strike;
    if (n.IsKind2()) wrappers[count++] = Wrap::Sup;
    if (n.IsKind3()) wrappers[count++] = Wrap::Sub;
    WriteWrapped(n, std::span(wrappers.data(), count));
  }

  void WriteWrapped(const CCharNode& n, std::span<const Wrap> wrappers) {
    const bool alone = OpenWrappers(wrappers);
    WriteText(n);
    if (alone) EndRun();
  }

  // Makes the innermost of these wrappers the current container, keeping the open run's
  // wrappers as far as they agree. True when this character must be written alone.
  bool OpenWrappers(std::span<const Wrap> wanted) {
    std::size_t kept = 0;
    if (runs_) {
      while (kept < run_.size() && kept < wanted.size() && run_[kept].wrap == wanted[kept]) ++kept;
    } else {
      EndRun();
    }
    if (kept == run_.size() && kept == wanted.size()) {
      container_ = run_.empty() ? &persistent_ : &run_.back().element;
      return !runs_;
    }
    FlushText();
    run_.resize(kept);
    container_ = run_.empty() ? &persistent_ : &run_.back().element;
    bool alone = !runs_;
    for (std::size_t k = kept; k < wanted.size(); ++k) {
      const std::u16string_view name = WrapName(wanted[k]);
      if (k == 0 && IsElementNamed(persistent_.lastChild(), name)) alone = true;
      run_.push_back({wanted[k], Append(name)});
      container_ = &run_.back().element;
    }
    return alone;
  }

  // The open run ends: its text is written and its wrappers are closed.
  void EndRun() {
    FlushText();
    run_.clear();
  }

  void AppendText(std::u16string_view t) {
    if (!runs_) {
      container_->appendChild(doc_.createTextNode(t));
      return;
    }
    if (textParent_ != nullptr && textParent_ != container_) FlushText();
    textParent_ = container_;
    // Piece by piece, as separate text nodes would be converted (a lone surrogate
    // stays a replacement character).
    for (std::size_t at = 0; at < t.size();) {
      if (t[at] < 0x80) {
        text_.push_back(static_cast<char>(t[at++]));
      } else {
        text::AppendCodePoint(text_, text::NextCodePoint(t, at));
      }
    }
  }

  // Writes the text gathered for the current container as one text node. An empty text
  // after other content is what the normaliser would drop; a first one it keeps.
  void FlushText() {
    if (textParent_ == nullptr) return;
    xml::Node* parent = textParent_;
    textParent_ = nullptr;
    if (!text_.empty() || !parent->hasChildNodes()) parent->appendNewText(std::string_view(text_));
    text_.clear();
  }

  // Whether a node before the one being written in this sequence is bold and not a
  // plain space; read by the rule for a bold U+3000.
  void NoteBold(const CCharNode& n) {
    if (boldBefore_) return;
    const bool bold = &n == boldAsked_ ? boldAnswer_ : n.IsBold();
    boldBefore_ = bold && n.GetCharCode() != u' ';
  }

  // The `b` of a bold U+3000 is written only after an earlier bold node of the same
  // sequence that is not a plain space. bold: n.IsBold().
  bool WritesBold(const CCharNode& n, bool bold) {
    boldAsked_ = &n;
    boldAnswer_ = bold;
    if (!boldAnswer_) return false;
    if (n.GetCharCode() != kIdeographicSpace || n.parent == nullptr) return true;
    return n.parent == &seq_ && n.index == at_ ? boldBefore_ : HasBoldBefore(*n.parent, n.index);
  }

  // A text character (not a text node, control or picture) holding a printable ASCII
  // character other than a double quote: its shown text is that character.
  static bool IsPlainAsciiText(const CCharNode& n) {
    return n.kind == NK_TEXT && n.ch >= 0x20 && n.ch < 0x7F && n.ch != u'"' && !n.IsTextNode() && !n.IsPicture() &&
           (n.CodeData() == nullptr || !n.IsControl());
  }

  xml::Node AppendMarkedChar(const CCharNode& n, std::u16string_view t, bool withCost) {
    xml::Node c = Append(oml::kChar);
    c.setText(t);
    const std::u16string param = OcrParamValue(n, o_);
    if (!param.empty()) c.setAttribute(oml::kAttrOcrParam, param);
    if (withCost && n.Cost() != 0 && n.HasElement() && o_.keepOcrData) c.setAttribute(oml::kAttrCost, IntText(n.Cost()));
    if (o_.caretNode == &n) c.setAttribute(oml::kAttrCurPos, u"1");
    if (o_.ocrMode == 1) SetPositionAttribute(c, n);
    return c;
  }

  // Whether the character is written as a `char` element carrying marks: the caret, or
  // the recognition data asked for.
  bool IsMarked(const CCharNode& n) const {
    return o_.caretNode == &n || (recognition_ && (o_.ocrMode == 1 || (n.HasElement() && o_.keepOcrData)));
  }

  void AppendEntity(const tagCODEDATA* r) {
    xml::Node reference;
    try {
      reference = doc_.createEntityReference(std::string_view(r->entityName));
    } catch (const xml::DomError&) {
      return;  // an unknown entity writes nothing
    }
    Attach(reference);
  }

  void WriteText(const CCharNode& n) {
    // Nearly every character: plain ASCII text, no marks, and no record or one that is no
    // placeholder and writes the character as typed (the steps of WriteShownText would
    // all come to this). Only a backslash filed under another character's record takes
    // the long way.
    if (IsPlainAsciiText(n) && !IsMarked(n)) {
      const char16_t plain = static_cast<char16_t>(n.ch);
      const tagCODEDATA* r = n.CodeData();
      if (r == nullptr || (r->code != CODE_NULL && (plain != u'\\' || r->unicode == plain))) {
        return AppendText(std::u16string_view(&plain, 1));
      }
    }
    WriteShownText(n);
  }

  // Apart from WriteText, so that its common case needs no large frame.
  [[gnu::noinline]] void WriteShownText(const CCharNode& n) {
    std::u16string_view t;
    char16_t plain = 0;
    if (IsPlainAsciiText(n)) {
      // Shown as its own character: the text query would answer just that.
      plain = static_cast<char16_t>(n.ch);
      t = std::u16string_view(&plain, 1);
    } else {
      int length = 0;
      // The node's own buffer: valid until its next text query, and none is made below.
      const char16_t* shown = n.GetUnicodeText(&length);
      t = std::u16string_view(shown, static_cast<std::size_t>(length));
    }
    const tagCODEDATA* r = TextRecord(n);
    const bool longNames = longNames_;
    if (n.IsTextNode() && IsClusterText(n, o_)) {
      // As plain text the cluster would read back as separate characters.
      AppendMarkedChar(n, t, false).setAttribute(oml::kAttrGraphemeCluster, u"1");
      return;
    }
    if (!t.empty() && t[0] == u'"') {
      if (o_.ocrMode == 1) {
        xml::Node c = Append(oml::kChar);
        c.setAttribute(oml::kAttrOcrParam, oml::kOcrParamDummy);
        SetPositionAttribute(c, n);
        c.setText(t);
      } else {
        AppendText(t);
      }
      return;
    }
    if (r == nullptr) {
      if (!IsMarked(n)) {
        AppendText(t);
      } else {
        AppendMarkedChar(n, t, false);
      }
      return;
    }
    if (r->code == CODE_NULL) return;
    if (r->code == CODE_HALFSPACE && n.IsKind1Or5() && o_.ocrMode != 1) {
      // A pause is written by name: its character would read back as a plain space.
      if (longNames) return AppendEntity(r);
      Append(oml::kChar).setText(EntityText(r->entityName));
      container_->lastChild().setAttribute(oml::kAttrPause,
                                          n.GetEffectiveKind() == NK_MATHTEX ? oml::kPauseLong : oml::kPauseShort);
      return;
    }
    if (IsMarked(n)) {
      xml::Node c = AppendMarkedChar(n, EntityText(r->entityName), true);
      if (r->styleName != nullptr && r->styleName[0] != '\0') c.setAttribute(oml::kAttrStyle, EntityText(r->styleName));
      return;
    }
    // A plain ASCII character that the code table files under a record of another
    // character ("-" under minus, "~" under sim) is written as it was typed.
    if (n.ch != r->unicode && n.ch >= 0x20 && n.ch < 0x7F && n.ch != u'\\') {
      const char16_t own = static_cast<char16_t>(n.ch);
      return AppendText(std::u16string_view(&own, 1));
    }
    const char16_t u = r->unicode;
    // Printable ASCII is asked of no character table. A backslash is written as one: the
    // written document is Unicode, where it reads back as a backslash, not a yen sign.
    if (u != kYen && u != 0 && ((u >= 0x20 && u < 0x7F) || text::IsPrint(u))) {
      return AppendText(std::u16string_view(&u, 1));
    }
    if (u == 0x2212) return AppendText(u"-");
    if (u == kRightSingleQuote1252) return AppendText(u"'");
    if (u == kYen) {
      if (longNames) return AppendEntity(r);
      xml::Node c = Append(oml::kChar);
      c.setAttribute(oml::kAttrEntity, u"1");
      c.setText(EntityText(r->entityName));
      return;
    }
    if (longNames) return AppendEntity(r);
    const char32_t c = n.GetCharCode();
    bool usedDefault = false;
    const std::string narrow = c != 0 ? text::Utf16ToCp932(nodechar::Text(c), &usedDefault) : std::string();
    if (c == kLeftRightArrow || (c != 0 && !usedDefault && narrow.size() == 2)) return AppendText(nodechar::Text(c));
    xml::Node e = Append(oml::kChar);
    e.setText(EntityText(r->entityName));
    if (r->styleName != nullptr && r->styleName[0] != '\0') e.setAttribute(oml::kAttrStyle, EntityText(r->styleName));
  }

  const CCharNodes& seq_;
  xml::Node p_;
  xml::Document doc_;
  const WriterOptions& o_;
  xml::Node persistent_;
  xml::Node* container_ = &persistent_;  // persistent_ or the innermost wrapper of run_
  xml::Node unit_;
  bool runs_ = true;  // characters are written in runs (see above)
  std::vector<Wrapper> run_;
  // Text of the run waiting to become one text node at the end of *textParent_ (null:
  // none waiting), in UTF-8.
  std::string text_;
  xml::Node* textParent_ = nullptr;
  bool boldBefore_ = false;  // for the node at at_
  // The last node asked whether it is bold, and its answer (the model does not change
  // while it is written).
  const CCharNode* boldAsked_ = nullptr;
  bool boldAnswer_ = false;
  int at_ = 0;
  FormulaDecorations formula_;  // of the formula the walk is in or last left
  // The markup version does not change while a paragraph is written.
  int version_ = Qlt_GetCurrentOmlVersion();
  bool longNames_ = oml::UsesLongNames(version_);
  // The block the next formula node's unit may go into (see WriteFormula), and its type.
  xml::Node openBlock_;
  std::u16string_view openBlockType_;
  // Options that do not change during the walk, tested once.
  const bool unitPerWalk_ = o_.readMode == 1;  // the walk opens a reading unit
  const bool marksLines_ = seq_.linkKind == LK_VOID && seq_.isLine && o_.markLines;  // `line` elements
  const bool recognition_ = o_.ocrMode == 1 || o_.keepOcrData;  // characters may carry recognition data
};

}  // namespace

namespace {

// Writes and normalises; true in *settled when normalising again would change nothing.
int WriteContent(const CCharNodes& seq, xml::Node p, xml::Document doc, int start, int end,
                 const WriterOptions& options, bool* settled) {
  if (!p) return 1;
  if (!doc) doc = p.ownerDocument();
  const int count = seq.GetCount();
  if (start < 0) start = 0;
  if (end < 0 || end > count) end = count;
  ParagraphWalk walk(seq, p, WriterDocument(std::move(doc)), options);
  walk.Run(start, end);
  xml::Node unit = walk.Unit();
  if (options.readMode == 1) FinishReadingUnitsBeforeNormalising(p, unit, unit ? seq.GetItem(end - 1)->flatIndex + 1 : 0);
  if (unit && seq.GetItem(end - 1)->HasCodeFlag0008()) {
    unit.setAttribute(std::u16string_view(u"end_of_line"), u"1");
    // A line that holds nothing but its end is heard as a blank line, as the whole
    // document reads it, not as a line break.
    if (options.readMode == 1 && seq.isLine && start == 0 && end == 1) {
      unit.setAttribute(std::u16string_view(u"empty_line"), u"1");
    }
  }
  bool fixed = IsNormalSpanMarkup(p);
  if (!fixed) fixed = NormalizeSpanMarkupSettled(p);
  if (options.readMode == 1) FinishReadingUnitsAfterNormalising(p);
  if (options.readMode == 1 || options.readMode == 3) {
    MarkFormulaCategories(p);
    fixed = false;  // the passes may leave neighbours the normaliser joins
  }
  if (settled != nullptr) *settled = fixed;
  return 0;
}

// A caller's document a paragraph can be built in directly, because it reads and
// selects exactly as a new document of the writer's would: white space kept (text()
// does not trim), no document type (an entity reference refers to no declaration),
// the default selection language.
bool BuildsLikeANewDocument(const xml::Document& doc) {
  return doc.preserveWhiteSpace() && doc.doctype().isNull() &&
         doc.selectionLanguage() == xml::SelectionLanguage::XslPattern;
}

}  // namespace

int WriteParagraphContent(const CCharNodes& seq, xml::Node p, xml::Document doc, int start, int end,
                          const WriterOptions& options) {
  return WriteContent(seq, std::move(p), std::move(doc), start, end, options, nullptr);
}

int MakeParagraphElement(const CCharNodes& seq, xml::Node& out, xml::Document doc, int start, int end,
                         const WriterOptions& options) {
  // Any other document gets a paragraph built in a new document and moved in, as if made
  // there.
  const bool direct = doc && BuildsLikeANewDocument(doc);
  xml::Document build = direct ? doc : WriterDocument(xml::Document());
  xml::Node p = build.createElement(oml::kParagraph);
  bool settled = false;
  if (WriteContent(seq, p, build, start, end, options, &settled) != 0) return 1;
  // The paragraph is normalised once more, unless that is known to change nothing.
  if (!settled) NormalizeSpanMarkup(p);
  if (doc && !direct) {
    xml::Node holder = doc.createElement(oml::kParagraph);
    holder.appendChild(p);
    holder.removeChild(p);
  }
  out = p;
  return 0;
}
