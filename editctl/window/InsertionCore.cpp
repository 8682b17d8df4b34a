// The insertion core: every fragment of markup enters the document here (the
// insert-markup message, paste, typed commands, undo and redo of ranges).
//
// What must stay true:
//  - the caller's DOM never changes: the fragment is deep-cloned first;
//  - a fragment that cannot be inserted is refused before anything changes, so the
//    selection it would have replaced is still there;
//  - layout, redraw and the speech echo are given back on every path out;
//  - a single-line control ends with one line: lines the insertion made are joined
//    back into the first, never dropped with what they hold;
//  - the caret mark of the markup (`cursor`) is kept by this insertion's own reader,
//    so a mark left by an earlier reading can never move the caret.
#include <string>
#include <utility>
#include <vector>

#include "editctl/markup/MarkupReader.h"
#include "editctl/markup/OmlMarkup.h"
#include "editctl/model/CharNode.h"
#include "editctl/model/CharNodes.h"
#include "editctl/model/LineBlock.h"
#include "editctl/model/LineBlocks.h"
#include "editctl/window/CaretInfo.h"
#include "editctl/window/EchoTexts.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/SpokenTexts.h"
#include "platform/text/CharClass.h"
#include "platform/text/Encoding.h"
#include "platform/ui/MessageBox.h"
#include "platform/win/Messages.h"
#include "platform/win/VirtualKeys.h"
#include "platform/xml/Document.h"
#include "platform/xml/DomError.h"
#include "speech/SpeechOutput.h"

namespace {

using markup_read::AttrInt;
using markup_read::AttrText;

constexpr int kBoxStyleTableCell = 13;  // the table editor's box
constexpr int kBoxContentLink = 80;
constexpr char16_t kRowBreak = 10;

enum class Fragment { Block, Unit, Array, Link, Tex, Ruby, Body, Paragraph, Table, Unknown };

Fragment FragmentOf(const xml::Node& element) {
  const std::u16string name = element.nodeName();
  if (const auto math = oml::MathElementOf(name)) {
    switch (*math) {
      case oml::MathElement::Block: return Fragment::Block;
      case oml::MathElement::Unit: return Fragment::Unit;
      case oml::MathElement::Array: return Fragment::Array;
      case oml::MathElement::Link: return Fragment::Link;
      case oml::MathElement::Elem: return Fragment::Unknown;
    }
  }
  if (name == oml::kTex) return Fragment::Tex;
  if (name == oml::kRuby) return Fragment::Ruby;
  if (name == oml::kBody) return Fragment::Body;
  if (name == oml::kParagraph) return Fragment::Paragraph;
  if (name == oml::kTable) return Fragment::Table;
  return Fragment::Unknown;
}

CLineBlock* LineOf(const CCharNode* node) {
  return node != nullptr ? static_cast<CLineBlock*>(node->GetLineBlock()) : nullptr;
}

CCharNode* PrevSibling(const CCharNode* node) {
  return node != nullptr && node->parent != nullptr ? node->parent->GetItem(node->index - 1) : nullptr;
}

CCharNode* NextSibling(const CCharNode* node) {
  return node != nullptr && node->parent != nullptr ? node->parent->GetItem(node->index + 1) : nullptr;
}

CCharNode* TopLevelNode(CCharNode* node) {
  while (node != nullptr && node->GetParentNode() != nullptr) node = node->GetParentNode();
  return node;
}

// The part of a line that an insertion over start..end changes in place, rather than
// inserting a range into it: from `whole` up to (not including) `to`. A script link
// changes the node before where the deletion of the selection begins (with the
// selection); an insertion inside a structure changes the structure's top-level node.
struct ChangedNodes {
  CCharNode* whole = nullptr;
  CCharNode* to = nullptr;
};

ChangedNodes NodesTheInsertionChanges(Fragment kind, CCharNode* start, CCharNode* end) {
  const bool nested = start->GetParentNode() != nullptr;
  CCharNode* top = TopLevelNode(start);
  const bool insideOneStructure = nested && TopLevelNode(end) == top;
  if (kind == Fragment::Link && !insideOneStructure) {
    // A selection leaving a structure deletes the structure whole, and so does one
    // ending inside a structure.
    CCharNode* from = nested ? top : start;
    if (CCharNode* owner = PrevSibling(from); owner != nullptr) {
      return {owner, end->GetParentNode() == nullptr ? end : NextSibling(TopLevelNode(end))};
    }
    return {};
  }
  if (insideOneStructure && NextSibling(top) != nullptr) return {top, NextSibling(top)};
  return {};
}

// nearLine: where the search starts (see FindInLines).
bool IsInDocument(const CEditCtrl& c, const CCharNode* node, int nearLine = 0) {
  return FindInLines(c.lines, node, nearLine).line >= 0;
}

// What an insertion says, in place of the character behind it that the caret reached:
// where the caret stands when it went into what was inserted (the first slot of a
// skeleton), else what went in, read from the document (the markup as given may name a
// structure in an older form), else from the markup; as after the Left key when none of
// these reads as anything.
void SayInserted(CEditCtrl& c, const UndoRecord* record, const xml::Node& markup) {
  if (!IsSpeechStarted()) return;
  std::u16string inserted;
  if (c.caretNode == nullptr || c.caretNode->GetDisplayLevel() == 0) {
    if (record != nullptr && record->insertEndLine >= 0) {
      const CCharNode* first = c.GetNodeAt(record->startLine, record->startIndex);
      const CCharNode* end = c.GetNodeAt(record->insertEndLine, record->insertEndIndex);
      if (first != nullptr && end != nullptr && CCharNode::IsBefore(first, end)) {
        inserted = ReadingOfRange(c.lines, first, end);
      }
    }
    if (inserted.empty()) inserted = ReadingOfMarkup(markup);
  }
  if (inserted.empty()) {
    c.ReadAloud(VK_LEFT, false, false);
  } else {
    OrvaneVXR_ReadTextW(inserted.c_str(), 0, 1);
  }
}

// The state an insertion takes over and gives back however it ends: the speech echo
// is silent and line layout off while nodes are placed; window redraw is off for a
// user's insertion. Nested insertions (a body's paragraphs) leave layout to the
// outermost one.
class InsertionScope {
 public:
  InsertionScope(CEditCtrl& control, bool interactive)
      : c_(control), echo_(control.speechEcho), redrawOff_(interactive) {
    ++c_.insertionDepth;
    c_.speechEcho = false;
    c_.lines.SetAllFlatNodesDirty(false);
  }
  ~InsertionScope() {
    c_.speechEcho = echo_;
    if (--c_.insertionDepth == 0) c_.lines.SetAllFlatNodesDirty(true);
    if (redrawOff_ && redrawSwitchedOff_) c_.SetRedraw(true);
  }
  InsertionScope(const InsertionScope&) = delete;
  InsertionScope& operator=(const InsertionScope&) = delete;

  // Whether the speech echo was on when this insertion began: off inside a nested
  // insertion, so that only the outermost one reads at the caret.
  bool EchoWasOn() const { return echo_; }

  void SwitchRedrawOff() {
    if (redrawOff_ && !redrawSwitchedOff_) {
      c_.SetRedraw(false);
      redrawSwitchedOff_ = true;
    }
  }
  // Redraw back on before the final repaint.
  void RestoreRedraw() {
    if (redrawSwitchedOff_) c_.SetRedraw(true);
    redrawSwitchedOff_ = false;
  }

 private:
  CEditCtrl& c_;
  bool echo_;
  bool redrawOff_;
  bool redrawSwitchedOff_ = false;
};

// Moves both selection ends for the insertion mode (the caret stays for mode 0). For
// a new line, the line end of the line before it (where an undo joins the two again);
// null otherwise.
CCharNode* PlaceForMode(CEditCtrl& c, int mode) {
  if (c.caretNode == nullptr) return nullptr;
  switch (mode) {
    case CEditCtrl::kInsertAfterSelection:
      if (CCharNode* end = c.GetSelectionEnd()) c.caretNode = c.anchorNode = end;
      break;
    case CEditCtrl::kInsertAtLineEnd:
      if (CLineBlock* line = LineOf(c.caretNode); line != nullptr && line->GetLast() != nullptr) {
        c.SetSelection(line->GetLast(), nullptr, 0, 1);
      }
      break;
    case CEditCtrl::kInsertNewLine:
      if (CLineBlock* line = LineOf(c.caretNode); line != nullptr && line->GetLast() != nullptr) {
        line->MarkChanged();
        if (CLineBlock* next = line->SplitAt(line->GetLast()->index, false)) {
          next->MarkChanged();
          c.lines.RefreshFlatNodes();
          c.SetSelection(next->GetFirst(), nullptr, 0, 1);
          return line->GetLast();
        }
      }
      break;
    default:
      break;
  }
  return nullptr;
}

// Sets `type` "chemical" on the fragment's formula blocks, itself included.
void MarkChemicalBlocks(const xml::Node& element) {
  std::vector<xml::Node> blocks;
  if (oml::MathElementOf(element.nodeName()) == oml::MathElement::Block) blocks.push_back(element);
  for (const xml::Node& block : element.selectNodes(".//mblock|.//MathBlock")) blocks.push_back(block);
  for (xml::Node block : blocks) block.setAttribute(std::string_view("type"), std::string_view("chemical"));
}

// An accent or enclosing template applied to selected mathematics takes that
// mathematics into its link marked for the caret. The number of nodes moved in.
int WrapSelectionIntoTemplate(CEditCtrl& c, const xml::Node& element) {
  xml::Node selection;
  if (!c.GetSelectionXml(&selection) || selection.isNull()) return 0;
  const xml::NodeList blocks = selection.selectNodes(".//mblock|.//MathBlock");
  if (blocks.length() == 0) return 0;
  xml::Node link = element.selectSingleNode("./mlink[@cursor]|./MathLink[@cursor]");
  if (link.isNull()) return 0;
  link.removeAttribute(std::string_view("cursor"));
  int moved = 0;
  for (const xml::Node& block : blocks) {
    while (!block.firstChild().isNull()) {
      link.appendChild(block.firstChild());
      ++moved;
    }
  }
  return moved;
}

struct InsertionPoint {
  CCharNode* beforeStart = nullptr;  // the node before the selection start, before deletion
};

// What the caret does after the fragment was read: a node chosen by the case, or null
// to stay on the insertion point.
struct CaretChoice {
  CCharNode* node = nullptr;
  CCharNode* marked = nullptr;  // where a unit marked with `cursor` ended up
};

void InsertBlock(CEditCtrl& c, CMarkupReader& reader, const xml::Node& element, CaretChoice& caret) {
  TextRunStyle style;
  style.chemical = AttrText(element, "type") == oml::kChemicalType ? 1 : 0;
  CCharNodes* cursorSeq = nullptr;
  std::unique_ptr<CCharNodes> temp = reader.ReadSequence(element, nullptr, false, &cursorSeq, -1, &style);
  if (!temp) return;
  CCharNode* at = c.caretNode;
  for (int i = 0; i < temp->GetCount(); ++i) {
    CCharNode* source = temp->GetItem(i);
    CCharNode* node = at->InsertBefore(NK_MATH, 0);
    if (node == nullptr) continue;
    CCharNode::MoveFrom(*node, *source);
    if (reader.CursorNode() == source) caret.marked = node;  // the mark follows the node it named
  }
  if (CLineBlock* line = LineOf(at)) line->RebuildFlatNodes();
  if (cursorSeq != nullptr && cursorSeq != temp.get() && cursorSeq->GetCount() > 0) {
    const CCharNode* owner = cursorSeq->GetParent();
    caret.node = owner != nullptr && owner->GetBoxStyle() != kBoxStyleTableCell ? cursorSeq->GetFirst()
                                                                                   : cursorSeq->GetLast();
  }
}

void InsertUnit(CEditCtrl& c, CMarkupReader& reader, const xml::Node& element, Fragment kind, bool keepAllLinks,
                CaretChoice& caret) {
  CCharNodes* cursorSeq = nullptr;
  std::unique_ptr<CCharNode> temp = reader.ReadMathElement(element, nullptr, &cursorSeq, nullptr);
  if (!temp) return;
  if (c.GetChemicalInput()) temp->flags |= NF_CHEMICAL;
  // An empty array holds only its closing node: it gets a first row.
  if (CCharNodes* body = temp->links.FindLink(LK_ARRAY);
      body != nullptr && body->GetCount() == 1 && (temp->flags & NF_BASELINE) == 0 &&
      (body->GetFirst()->flags & (NF_ARRAYOPEN | NF_ARRAYCLOSE)) != 0) {
    if (body->GetFirst()->InsertBefore(NK_MATH, kRowBreak) == nullptr) {
      MessageBoxW(c.hwnd, u"CurNode Is Null", u"", MB_OK);
    }
  }
  if (temp->ch == 0 && temp->CodeData() == nullptr) return;
  CCharNode* at = c.caretNode;
  CCharNode* node = at->InsertBefore(NK_MATH, 0);
  if (node == nullptr) return;
  CCharNode::MoveFrom(*node, *temp);
  if (reader.CursorNode() == temp.get()) caret.marked = node;
  if (CLineBlock* line = LineOf(at)) line->RebuildFlatNodes();
  if (cursorSeq == nullptr || cursorSeq->GetCount() == 0 || !node->Contains(cursorSeq->GetFirst())) return;
  const bool first = node->IsEqnArray() || kind == Fragment::Array;
  caret.node = first ? cursorSeq->GetFirst() : cursorSeq->GetLast();
  if (keepAllLinks) return;
  // A template keeps only the link the caret stands in.
  for (int i = node->links.GetCount() - 1; i >= 0; --i) {
    const CCharNodes* link = node->links.GetItem(i);
    if (link != nullptr && link->FindNodeDeep(caret.node) == nullptr) node->links.RemoveAt(i);
  }
}

void InsertLink(CEditCtrl& c, CMarkupReader& reader, const xml::Node& element) {
  CCharNode* owner = PrevSibling(c.caretNode);
  if (owner == nullptr) return;
  if (owner->GetEffectiveKind() != NK_MATH) owner->ChangeKind(NK_MATH, false);
  owner->links.ReadLinkElement(element, -1, nullptr, reader);
  if (CLineBlock* line = LineOf(owner)) line->RebuildFlatNodes();
}

// The text of a `tex` element as TeX characters; "\c" marks the caret and "\n" breaks
// the line (at the top level only) when no letter follows them.
void InsertTex(CEditCtrl& c, const xml::Node& element, CaretChoice& caret) {
  const int kind = AttrText(element, "mode") == u"math" ? NK_MATHTEX : NK_TEXTTEX;
  const std::u16string text = element.text();
  CCharNode* at = c.caretNode;
  bool caretMarked = false;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == u'\\' && i + 1 < text.size() && (text[i + 1] == u'c' || text[i + 1] == u'n') &&
        (i + 2 >= text.size() || !text::IsAsciiLetter(text[i + 2]))) {
      if (text[i + 1] == u'c') {
        caretMarked = true;
      } else if (at->GetDisplayLevel() == 0) {
        CLineBlock* line = LineOf(at);
        if (line != nullptr && line->SplitAt(at->index, false) != nullptr && caretMarked) {
          caret.node = line->GetLast();
          caretMarked = false;
        }
      }
      i += 2;
      continue;
    }
    // One node per character: a character beyond U+FFFF is not split into its halves.
    CCharNode* node = at->InsertBefore(kind, nodechar::Next(text, i));
    if (node != nullptr && caretMarked) {
      caret.node = node;
      caretMarked = false;
    }
  }
  if (CLineBlock* line = LineOf(at)) line->RebuildFlatNodes();
}

// A line's alignment and font size set inside an insertion: the line is marked for the
// layout the insertion ends with, rather than laid out (with the document after it) at
// each setting; the parent is told of each change as at any other.
void SetAlignInInsertion(CEditCtrl& c, CLineBlock& line, int align) {
  if (line.SetAlign(align, false)) c.NotifyParent(QLN_ALIGNCHANGE);
}
void SetFontSizeStepInInsertion(CEditCtrl& c, CLineBlock& line, int step) {
  if (line.SetFontSizeStep(step, false)) c.NotifyParent(QLN_FONTSIZECHANGE);
}

void InsertParagraph(CEditCtrl& c, CMarkupReader& reader, const xml::Node& p, const InsertionPoint& point,
                     CCharNodes** cursorSequence) {
  CCharNode* anchor = c.anchorNode != nullptr ? c.anchorNode : c.caretNode;
  CLineBlock* line = LineOf(anchor);
  if (line == nullptr) return;
  line->ClearFlatNodes();
  if (p.hasAttribute(std::string_view("fontsize"))) {
    SetFontSizeStepInInsertion(c, *line, AttrInt(p, "fontsize", 0));
  }
  const std::u16string align = AttrText(p, "align");
  if (align == u"center") SetAlignInInsertion(c, *line, 1);
  if (align == u"right") SetAlignInInsertion(c, *line, 2);
  if (p.hasAttribute(std::string_view("style"))) {
    const int style = CQlLineStyles::GetStyleKind(text::Utf16ToUtf8(AttrText(p, "style")));
    if (style > 0) {
      line->SetLineStyle(style);
      const std::u16string groupStyle = AttrText(p, "groupstyle");
      if (style == 5 && !groupStyle.empty()) line->SetParagraphAttribute("groupstyle", groupStyle);
    }
  }
  line->MarkChanged();
  TextRunStyle style;
  if (!markup_read::FirstChildNamed(p, u"u").isNull()) {
    const bool before = point.beforeStart == nullptr || point.beforeStart->IsUnderline() ||
                        (c.styleWord & SW_TEXT_UNDERLINE) != 0;
    const bool here = c.caretNode->IsUnderline() || (anchor != nullptr && anchor->IsUnderline());
    if (before && here) style.underline = 1;
  }
  reader.InsertContent(*anchor, p, &style, cursorSequence);
  if (!c.loading) c.lines.RefreshFlatNodes();
}

bool InsertTable(CEditCtrl& c, CMarkupReader& reader, const xml::Node& table, CaretChoice& caret) {
  CCharNode* at = c.caretNode;
  if (at->GetDisplayLevel() != 0) return false;
  const bool asArray = AttrInt(table, "use_marray_data", 0) != 0;
  if (!asArray) {
    // The content reader makes the table object with its picture.
    xml::Document scratch;
    xml::Node holder = scratch.createElement(oml::kParagraph);
    scratch.asNode().appendChild(holder);
    holder.appendChild(table.cloneNode(true));
    reader.InsertContent(*at, holder, nullptr, nullptr);
  } else {
    std::unique_ptr<CCharNode> temp = reader.ReadMathElement(table, nullptr, nullptr, nullptr);
    CCharNode* node = temp ? at->InsertBefore(NK_MATH, 0) : nullptr;
    if (node == nullptr) return true;
    CCharNode::MoveFrom(*node, *temp);
    if (const CCharNodes* body = node->links.FindLink(LK_ARRAY); body != nullptr && body->GetFirst() != nullptr) {
      caret.node = body->GetFirst();
    }
  }
  if (CLineBlock* line = LineOf(at)) line->RebuildFlatNodes();
  return true;
}

// --- a body of paragraphs ---

int StyleKindOf(const xml::Node& p) {
  return CQlLineStyles::GetStyleKind(text::Utf16ToUtf8(AttrText(p, "style")));
}

// Group starts without their end, and ends without their start, lose their style.
void ValidateGroupMarkers(const std::vector<xml::Node>& paragraphs) {
  constexpr int kStart = 5;
  constexpr int kEnd = 7;
  std::size_t i = 0;
  while (i < paragraphs.size()) {
    xml::Node p = paragraphs[i];
    const int kind = StyleKindOf(p);
    if (kind == kEnd) {
      p.removeAttribute(std::string_view("style"));
    } else if (kind == kStart) {
      std::size_t j = i + 1;
      while (j < paragraphs.size() && StyleKindOf(paragraphs[j]) != kStart && StyleKindOf(paragraphs[j]) != kEnd) ++j;
      if (j < paragraphs.size() && StyleKindOf(paragraphs[j]) == kEnd) {
        i = j + 1;
        continue;
      }
      p.removeAttribute(std::string_view("style"));
    }
    ++i;
  }
}

std::vector<xml::Node> ElementChildrenNamed(const xml::Node& parent, std::initializer_list<std::u16string_view> names) {
  return markup_read::ChildrenNamed(parent, names);
}

// The alignment and font size of a line, which a split hands on to the line it makes.
struct LineLook {
  int align = 0;
  int fontSizeStep = 0;
  static LineLook Of(const CLineBlock& line) { return {line.GetAlign(), line.GetFontSizeStep()}; }
  void ApplyTo(CEditCtrl& c, CLineBlock& line) const {
    SetAlignInInsertion(c, line, align);
    SetFontSizeStepInInsertion(c, line, fontSizeStep);
  }
};

// Where paragraphs go in over several lines: whether a selection was deleted for them, and
// how the lines it began and ended in looked before the deletion joined them.
struct BodyPlace {
  bool selectionDeleted = false;
  LineLook startLook;
  LineLook endLook;
};

// Paragraphs put in over several lines: each line a paragraph fills takes that paragraph's
// own look, not the look the split carried over from the line above. The first line keeps
// the look of what stood before the insertion point (or of the selection's first line),
// the last the look of what followed it (or of the selection's last line); the paragraph's
// own attributes then apply over it. The look to start from, before paragraph `i` of
// `count` goes in.
LineLook StartingLook(std::size_t i, std::size_t count, bool headEmpty, bool tailEmpty, const LineLook& target,
                      const BodyPlace& place) {
  if (i == 0 && (!headEmpty || place.selectionDeleted)) return place.selectionDeleted ? place.startLook : target;
  if (i + 1 == count && (!tailEmpty || place.selectionDeleted)) return place.selectionDeleted ? place.endLook : target;
  return {};
}

void InsertBody(CEditCtrl& c, const xml::Node& body, const BodyPlace& place) {
  const std::vector<xml::Node> paragraphs = ElementChildrenNamed(body, {oml::kParagraph});
  ValidateGroupMarkers(paragraphs);

  CLineBlock* target = LineOf(c.GetSelectionStart());
  if (target == nullptr) return;
  bool firstStyled = false;
  bool temporaryReturn = false;
  if (bShowLineStyleLabels && !paragraphs.empty()) {
    firstStyled = paragraphs.front().hasAttribute(std::string_view("style"));
    temporaryReturn = paragraphs.front().hasAttribute(std::string_view("style_tmp_return"));
  }
  CLineBlock* previous = target->GetPrevLine();
  if (firstStyled && target->GetGroupMark() != kGroupMarkBegin && target->GetGroupMark() != kGroupMarkSingle) {
    if (target->GetGroupMark() == kGroupMarkEnd) {
      if (previous != nullptr) {
        previous->SetLineStyleAndGroupMark(target->GetLineStyle(),
                                           previous->GetGroupMark() != kGroupMarkBegin ? kGroupMarkEnd : kGroupMarkSingle);
      }
      target->SetGroupMark(kGroupMarkSingle);
    } else if (const CLineBlock* tagged = target->FindTaggedLine(true)) {
      const int style = tagged->GetLineStyle();
      target->SetLineStyleAndGroupMark(style, kGroupMarkBegin);
      if (previous != nullptr) {
        if (previous->GetGroupMark() != kGroupMarkBegin) {
          previous->SetLineStyleAndGroupMark(style, kGroupMarkEnd);
        } else {
          previous->SetGroupMark(kGroupMarkSingle);
        }
      }
    }
  }
  int firstMark = 2;
  int secondMark = 0;
  if (temporaryReturn) {
    switch (target->GetGroupMark()) {
      case kGroupMarkBegin: firstMark = 1; secondMark = 0; break;
      case kGroupMarkSingle: firstMark = 1; secondMark = 1; break;
      case kGroupMarkEnd: firstMark = 2; secondMark = 1; break;
      default: firstMark = 2; secondMark = 0; break;
    }
  }
  const int rememberedMark = target->GetGroupMark();
  int rememberedStyle = target->GetLineStyle();
  if (temporaryReturn && rememberedStyle == 0) {
    if (const CLineBlock* tagged = target->FindTaggedLine(true)) rememberedStyle = tagged->GetLineStyle();
  }
  const int targetIndex = target->index;
  // What the target line holds before and after the insertion point, and its look.
  const LineLook targetLook = LineLook::Of(*target);
  CCharNode* at = c.anchorNode != nullptr ? c.anchorNode : c.caretNode;
  const bool headEmpty = at != nullptr && at->parent == target && at->index == 0;
  const bool tailEmpty = at != nullptr && at->parent == target && IsLineEndNode(at);

  const std::vector<xml::Node> items = ElementChildrenNamed(body, {oml::kParagraph, oml::kPage});
  CCharNodes* sharedCursor = nullptr;
  int splits = 0;
  std::size_t paragraph = 0;
  // The lines the splits below make, put in at once before them: a paste of many
  // paragraphs moves and renumbers the lines after it once, not once a paragraph.
  int splitsAhead = 0;
  for (std::size_t i = 0; i + 1 < items.size() && at != nullptr && at->GetDisplayLevel() == 0; ++i) {
    if (items[i].nodeName() != oml::kPage) ++splitsAhead;
  }
  const CLineBlocks::LineReservation reserved(c.lines, targetIndex, splitsAhead);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const xml::Node& item = items[i];
    if (item.nodeName() == oml::kPage) {
      CLineBlock* anchorLine = LineOf(c.anchorNode);
      if (CLineBlock* before = anchorLine != nullptr ? anchorLine->GetPrevLine() : nullptr) {
        before->SetPageMark(kPageBreakAfter);
        before->MarkChanged();
      }
      continue;
    }
    if (paragraphs.size() > 1) {
      if (CLineBlock* line = LineOf(c.anchorNode)) {
        StartingLook(paragraph, paragraphs.size(), headEmpty, tailEmpty, targetLook, place).ApplyTo(c, *line);
      }
    }
    ++paragraph;
    c.InsertFragment(CEditCtrl::kInsertAtCaret, item, false, &sharedCursor, false);
    CCharNode* anchor = c.anchorNode;
    CLineBlock* anchorLine = LineOf(anchor);
    if (anchorLine == nullptr) continue;
    anchorLine->MarkChanged();
    if (anchor->GetDisplayLevel() == 0 && i + 1 < items.size()) {
      anchorLine->RebuildFlatNodes();
      if (CLineBlock* next = anchorLine->SplitAt(anchor->index, false)) {
        next->MarkChanged();
        ++splits;
      }
    }
  }

  CLineBlock* currentLine = LineOf(c.caretNode);
  const bool pageNumbers =
      body.selectNodes("./p[(@style='ページ番号')||(@style='PageNumber')]").length() > 0;
  auto styleNameAt = [&](std::size_t position) {
    return position < items.size() ? text::Utf16ToUtf8(AttrText(items[position], "style")) : std::string();
  };
  // The lines the splits made, the target first; the tail's line is the current one.
  const int lastCovered = currentLine != nullptr ? currentLine->index - 1 : targetIndex + splits - 1;
  if (!firstStyled && !pageNumbers) {
    if (temporaryReturn) {
      if (currentLine != nullptr) currentLine->SetLineStyleAndGroupMark(rememberedStyle, secondMark);
      for (int k = targetIndex; k <= lastCovered; ++k) {
        CLineBlock* line = c.lines.GetItem(k);
        if (line == nullptr) continue;
        if (k == targetIndex) {
          line->SetLineStyleAndGroupMark(rememberedStyle, firstMark);
        } else {
          line->SetLineStyleByName(styleNameAt(static_cast<std::size_t>(k - targetIndex)));
        }
      }
    }
  } else {
    if (currentLine != nullptr) currentLine->SetLineStyleAndGroupMark(rememberedStyle, rememberedMark);
    for (int k = targetIndex; k <= lastCovered; ++k) {
      if (CLineBlock* line = c.lines.GetItem(k)) line->SetLineStyleByName(styleNameAt(static_cast<std::size_t>(k - targetIndex)));
    }
  }
  c.lines.RenumberStyles();
  c.lines.RefreshFlatNodes();
  c.Reformat(1, 0);  // the lines it split or filled are marked changed
}

// A single-line control keeps one line: every later line is joined into the first.
void JoinIntoOneLine(CEditCtrl& c) {
  CLineBlock* first = c.lines.GetItem(0);
  if (first == nullptr || c.lines.GetCount() < 2) return;
  while (c.lines.GetCount() > 1) {
    CCharNode* seam = nullptr;
    if (first->MergeNextLine(&seam) == nullptr && c.lines.GetCount() > 1) {
      c.lines.RemoveAt(1);  // cannot be joined (never expected): dropping is the last resort
    }
  }
  c.lines.RefreshFlatNodes();
  if (!IsInDocument(c, c.caretNode)) c.caretNode = c.anchorNode = first->GetFlatNode(0);
}

}  // namespace

int CEditCtrl::InsertFragment(int mode, const xml::Node& fragment, bool reformat, CCharNodes** cursorSequence,
                              bool interactive) {
  if (fragment.isNull()) return 0;
  xml::Node source = fragment;
  if (source.nodeType() == xml::NodeType::Document) source = xml::Document::fromNode(source).documentElement();
  if (source.isNull()) return 0;
  xml::Node element = source.cloneNode(true);
  if ((styleFlags & QLS_READONLY) != 0) return 0;

  CMarkupReader reader;
  InsertionScope scope(*this, interactive);
  // A new line changes the line list before the record is made: the record keeps the
  // lines' attributes as they were before it.
  LineTagWindow tagsBeforeNewLine;
  std::vector<ParagraphSnapshot> paragraphBeforeNewLine;
  if (interactive && mode == kInsertNewLine) {
    // The split moves the line's page mark to the new line; the join of an undo drops it.
    if (const CLineBlock* line = LineOf(caretNode)) {
      tagsBeforeNewLine = lines.SnapshotLineTagWindow(line->index, line->index);
      paragraphBeforeNewLine.push_back(ParagraphSnapshot::Of(*line));
    }
  }
  CCharNode* joinAt = PlaceForMode(*this, mode);
  scope.SwitchRedrawOff();
  if (caretNode == nullptr) return 0;

  const bool isElement = element.nodeType() == xml::NodeType::Element;
  const Fragment kind = isElement ? FragmentOf(element) : Fragment::Unknown;
  CCharNode* start = GetSelectionStart();
  CCharNode* end = GetSelectionEnd();
  // The nodes the insertion leaves for the caret are looked for from its first line.
  const CLineBlock* insertLine = LineOf(start);
  const int nearLine = insertLine != nullptr ? insertLine->index : 0;
  // Refused before anything changes: the selection it would replace stays.
  if (isElement && kind == Fragment::Unknown) return 0;
  if (kind == Fragment::Table && start->GetDisplayLevel() != 0) return 0;

  UndoRecord* record = nullptr;
  CCharNode* wholeNode = nullptr;
  ChangedNodes changed;
  CaretChoice caret;
  if (isElement) {
    int movedFromSelection = 0;
    const bool accentTemplate = AttrInt(element, "accent", 0) != 0;
    if (accentTemplate && start != end) {
      try {
        movedFromSelection = WrapSelectionIntoTemplate(*this, element);
      } catch (const xml::DomError&) {
        movedFromSelection = 0;  // the template goes in without the selection
      }
    }
    if (interactive && joinAt != nullptr) {
      // The new line is part of the edit: the record starts at the line end before it,
      // so that undo joins the lines again, and redo makes the line again.
      record = undoManager.RecordInsertRange(joinAt, joinAt, element);
      undoManager.SetPendingNode(caretNode);
      if (record != nullptr) {
        record->value = mode;
        record->lineTags = std::move(tagsBeforeNewLine);
        record->paragraphs = std::move(paragraphBeforeNewLine);
      }
    } else if (interactive && (changed = NodesTheInsertionChanges(kind, start, end)).whole != nullptr &&
               changed.to != nullptr) {
      // The edit changes a node of the line rather than a range of it: the record takes
      // that node (with the selection after it, for a script link), and (below) the
      // changed node as what was inserted.
      wholeNode = changed.whole;
      CCharNode* to = changed.to;
      CCharNode* caret = caretNode;
      CCharNode* anchor = anchorNode;
      caretNode = to;
      anchorNode = wholeNode;
      record = undoManager.RecordInsertRange(wholeNode, to, element);
      undoManager.SetPendingNode(to);
      caretNode = caret;
      anchorNode = anchor;
    } else if (interactive) {
      record = undoManager.RecordInsertRange(start, end, element);
    }

    BodyPlace bodyPlace;
    bodyPlace.selectionDeleted = start != end;
    if (const CLineBlock* startLine = LineOf(start)) bodyPlace.startLook = LineLook::Of(*startLine);
    if (const CLineBlock* endLine = LineOf(end)) bodyPlace.endLook = LineLook::Of(*endLine);
    if (start != end) {
      // The deletion leaves both ends where the deleted range began. It may take more
      // than the selection (a structure holding an end goes whole), so nothing
      // remembered from inside the range is used after it.
      const bool inTable = start->IsInCode3976Node();
      const NodePosition at = PositionOf(start);
      if (!Delete(false, false, false)) {
        undoManager.DropRecord(record);
        return 0;
      }
      if (caretNode == nullptr && !inTable) caretNode = GetNodeAt(at.line, at.index);
      anchorNode = caretNode;
      if (wholeNode == nullptr) undoManager.SetPendingNode(caretNode);
      if (record != nullptr && caretNode != nullptr && wholeNode == nullptr) {
        // The deletion takes a structure holding an end whole, so the inserted
        // material begins where the deletion began, which may lie before the start.
        lines.RefreshFlatNodes();
        const NodePosition at = PositionOf(caretNode);
        record->startLine = at.line;
        record->startIndex = at.index;
      }
      if (caretNode == nullptr) {
        undoManager.CompleteInsertRecord(record);
        return 0;
      }
    }
    InsertionPoint point;
    point.beforeStart = PrevSibling(caretNode);
    if (GetChemicalInput()) MarkChemicalBlocks(element);

    switch (kind) {
      case Fragment::Block: InsertBlock(*this, reader, element, caret); break;
      case Fragment::Unit:
      case Fragment::Array:
        InsertUnit(*this, reader, element, kind, !accentTemplate || movedFromSelection > 0, caret);
        break;
      case Fragment::Link: InsertLink(*this, reader, element); break;
      case Fragment::Tex: InsertTex(*this, element, caret); break;
      case Fragment::Ruby: break;  // a ruby comes inside a paragraph
      case Fragment::Body: InsertBody(*this, element, bodyPlace); break;
      case Fragment::Paragraph: InsertParagraph(*this, reader, element, point, cursorSequence); break;
      case Fragment::Table: InsertTable(*this, reader, element, caret); break;
      case Fragment::Unknown: break;
    }
  }

  // --- the tail, for every handled fragment ---
  if (record != nullptr && wholeNode != nullptr && IsInDocument(*this, wholeNode, nearLine)) {
    // What a redo puts in place of the node and the selection: the node as it is now.
    CCharNode* caret = caretNode;
    CCharNode* anchor = anchorNode;
    caretNode = wholeNode;
    anchorNode = NextSibling(wholeNode);
    xml::Node changedMarkup;
    if (anchorNode != nullptr && GetSelectionXml(&changedMarkup)) record->insertedMarkup = changedMarkup;
    caretNode = caret;
    anchorNode = anchor;
  }
  if (record != nullptr) undoManager.CompleteInsertRecord(record);
  if (caret.node != nullptr && IsInDocument(*this, caret.node, nearLine)) caretNode = anchorNode = caret.node;
  if (CLineBlock* line = LineOf(caretNode)) {
    line->RebuildFlatNodes();
    line->MarkChanged();
  }
  if (insertionDepth == 1) lines.SetAllFlatNodesDirty(true);
  if (reformat) Reformat(1, 1);  // the lines it touched are marked changed
  if ((styleFlags & QLS_DIALOG) != 0) JoinIntoOneLine(*this);
  if (caretNode != nullptr && caretNode->GetBoxStyle() == kBoxStyleTableCell) {
    const CCharNodes* content = caretNode->links.FindLink(kBoxContentLink);
    const CCharNodes* firstLink = caretNode->links.GetItem(0);
    if (content != nullptr && content->GetCount() == 1 && firstLink != nullptr && firstLink->GetFirst() != nullptr) {
      caretNode = anchorNode = firstLink->GetFirst();
    }
  }
  // A unit marked for the caret: the caret goes onto it when it is still in the
  // document (a mark on a node that was only a reading shell is dropped).
  if (CCharNode* marked = caret.marked != nullptr ? caret.marked : reader.CursorNode(); marked != nullptr) {
    lines.RefreshFlatNodes();
    if (IsInDocument(*this, marked, nearLine)) caretNode = anchorNode = marked;
    reader.ClearCursorNode();
  }
  SetSelection(caretNode, caretNode, 0, interactive ? 0 : 1);
  NotifyParent(EN_UPDATE);
  if (scope.EchoWasOn()) SayInserted(*this, record, element);
  if (interactive) {
    scope.RestoreRedraw();
    InvalidateRect(nullptr, true);
    UpdateWindow();
  }
  return 1;
}

bool CEditCtrl::InsertParagraphsFragment(const xml::Node& markup) {
  if (markup.isNull()) return false;
  bool joined = false;
  for (xml::Node p : markup.selectNodes(".//p")) {
    for (xml::Node next = p.nextSibling(); !next.isNull() && next.nodeType() == xml::NodeType::Element &&
                                           next.nodeName() == oml::kParagraph;
         next = p.nextSibling()) {
      if (next.hasChildNodes()) p.appendChild(p.ownerDocument().createTextNode(u" "));
      while (!next.firstChild().isNull()) p.appendChild(next.firstChild());
      next.parentNode().removeChild(next);
      joined = true;
    }
  }
  return joined;
}
