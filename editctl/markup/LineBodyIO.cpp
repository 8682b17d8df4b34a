#include "editctl/markup/LineBodyIO.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "editctl/markup/DocumentParts.h"
#include "editctl/markup/MarkupReader.h"
#include "editctl/markup/OmlMarkup.h"
#include "editctl/markup/ParagraphWriter.h"
#include "editctl/model/LineBlock.h"
#include "editctl/model/LineBlocks.h"
#include "editctl/model/NodePool.h"
#include "platform/text/Encoding.h"

namespace {

// Lines read before a body counts as long enough to have its node memory made ready
// beside the reading.
constexpr int kLinesBeforeSupply = 256;

xml::Document NewBodyDocument(bool keepWhiteSpace) {
  xml::Document doc;
  doc.setPreserveWhiteSpace(keepWhiteSpace);
  if (!doc.loadXML(std::string_view("<body/>"))) return xml::Document::null();
  return doc;
}

// The options every body writer writes its lines with.
WriterOptions BodyOptions() {
  WriterOptions options;
  options.keepOcrData = true;
  options.embedPictures = true;
  return options;
}

// A list item's leading voice span is cut at its first Tab into a label span and a body
// span, with a bare Tab between them.
void SplitListLabel(xml::Node& p, const xml::Document& doc) {
  xml::Node span = p.firstChild();
  if (span.isNull() || !span.isElementNamed(oml::kSpan) ||
      !span.hasAttribute(oml::kAttrVoice)) {
    return;
  }
  for (xml::Node child = span.firstChild(); !child.isNull(); child = child.nextSibling()) {
    if (child.nodeType() != xml::NodeType::Text) continue;
    const std::u16string value = child.nodeValue();
    const std::size_t tab = value.find(u'\t');
    if (tab == std::u16string::npos) continue;
    child.setNodeValue(std::u16string_view(value).substr(0, tab));
    xml::Node copy = span.cloneNode(false);
    const std::u16string after = value.substr(tab + 1);
    if (!after.empty()) copy.appendChild(doc.createTextNode(after));
    for (xml::Node later = child.nextSibling(); !later.isNull();) {
      xml::Node following = later.nextSibling();
      copy.appendChild(later);
      later = following;
    }
    const xml::Node next = span.nextSibling();
    p.insertBefore(doc.createTextNode(std::u16string_view(u"\t")), next);
    p.insertBefore(copy, next);
    return;
  }
}

std::vector<xml::Node> ParagraphChildren(const xml::Node& body) {
  std::vector<xml::Node> out;
  for (xml::Node child = body.firstChild(); !child.isNull(); child = child.nextSibling()) {
    if (child.isElementNamed(oml::kParagraph)) out.push_back(child);
  }
  return out;
}

// Switches a line's layout on for the time of a writing, and back.
class LayoutOn {
 public:
  explicit LayoutOn(CLineBlock& line) : line_(line), before_(line.IsLayoutEnabled()) { line.SetLayoutEnabled(true); }
  ~LayoutOn() { line_.SetLayoutEnabled(before_); }
  LayoutOn(const LayoutOn&) = delete;
  LayoutOn& operator=(const LayoutOn&) = delete;

 private:
  CLineBlock& line_;
  bool before_;
};

// The node and its owners up to the top-level node, top-level first.
std::vector<const CCharNode*> OwnerChain(const CCharNode* node) {
  std::vector<const CCharNode*> chain;
  for (; node != nullptr; node = node->parent != nullptr ? node->parent->parent : nullptr) chain.push_back(node);
  std::reverse(chain.begin(), chain.end());
  return chain;
}

// Writes the part of line between flat positions a and b (b clipped to the flat end)
// as a bare `p`: from the innermost sequence that holds both ends, the structures that
// hold an end written whole. 0 on success.
int WritePartialLine(CLineBlock& line, int a, int b, xml::Node& p, const xml::Document& doc,
                     const WriterOptions& options) {
  const int count = line.GetFlatCount();
  if (count == 0) return MakeParagraphElement(line, p, doc, 0, 0, options);
  const CCharNode* first = line.GetFlatNode(std::min(a, count - 1));
  if (first == nullptr) return 1;
  const std::vector<const CCharNode*> ca = OwnerChain(first);
  if (b >= count) return MakeParagraphElement(line, p, doc, ca.front()->index, -1, options);
  const CCharNode* last = line.GetFlatNode(b);
  if (last == nullptr) return 1;
  const std::vector<const CCharNode*> cb = OwnerChain(last);
  std::size_t k = 0;
  while (ca[k] == cb[k] && k + 1 < ca.size() && k + 1 < cb.size() && ca[k + 1]->parent == cb[k + 1]->parent) ++k;
  const CCharNodes* seq = ca[k]->parent;
  if (seq == nullptr || seq != cb[k]->parent) return 1;
  const int from = ca[k]->index;
  // The end node itself is not part of the range; a structure holding it is.
  const int to = k + 1 == cb.size() ? cb[k]->index : cb[k]->index + 1;
  if (to < from) return 1;
  return MakeParagraphElement(*seq, p, doc, from, to, options);
}

bool TagName(const CLineBlock* line, std::string& name) { return line != nullptr && line->GetLineTagName(name); }

void SetStyle(xml::Node& p, const std::string& value) { p.setAttribute(std::string_view("style"), value); }

// Keeps a `style` of a written range only when it is a "begin." marker, a page name or
// a built-in style.
void CleanUpStyles(const xml::Node& body) {
  for (xml::Node& p : ParagraphChildren(body)) {
    if (!p.hasAttribute(oml::kAttrStyle)) continue;
    const std::string style = text::Utf16ToUtf8(p.getAttribute(oml::kAttrStyle));
    const bool keep = style.find("begin.") != std::string::npos || style.find("ページ") != std::string::npos ||
                      style.find("page") != std::string::npos || CQlLineStyles::GetStyleKind(style) != 0;
    if (!keep) p.removeAttribute(oml::kAttrStyle);
  }
}

// Marks the group a range of whole lines (first .. lastWhole) cuts into; true when every
// attempted marker could be written (the clean-up is then not needed).
bool MarkWholeLineRange(const xml::Node& body, const CLineBlock& first, const CLineBlock& lastWhole) {
  std::string name;
  if (&first == &lastWhole && first.GetGroupMark() == kGroupMarkSingle) return TagName(&first, name);
  if (first.IsExGroupOrList()) return false;
  const int fm = first.GetGroupMark();
  const int lm = lastWhole.GetGroupMark();
  if ((fm == kGroupMarkBegin || fm == kGroupMarkSingle) && (lm == kGroupMarkEnd || lm == kGroupMarkSingle)) {
    return TagName(&lastWhole, name);
  }
  std::vector<xml::Node> ps = ParagraphChildren(body);
  if (ps.empty()) return false;
  bool allWritten = true;
  if (fm == kGroupMarkEnd) {
    if (TagName(&first, name)) SetStyle(ps.front(), name); else allWritten = false;
  } else if (fm == kGroupMarkInside || fm == kGroupMarkNone) {
    if (TagName(first.FindTaggedLine(false), name)) SetStyle(ps.front(), "begin." + name); else allWritten = false;
  }
  // The last `p` is the empty start of the end line; the one before it is lastWhole's.
  xml::Node& chosen = ps.size() >= 2 ? ps[ps.size() - 2] : ps.front();
  if (lm == kGroupMarkBegin) {
    if (TagName(&lastWhole, name)) SetStyle(chosen, name); else allWritten = false;
  } else if (lm == kGroupMarkInside || lm == kGroupMarkNone) {
    if (TagName(lastWhole.FindTaggedLine(true), name)) SetStyle(chosen, "end." + name); else allWritten = false;
  }
  return allWritten;
}

// Reads element into a new line appended to lines, without the normalisation (the
// body reader normalises once at the end). The new line, or null. told: the line is
// told to the list as put in (CLineBlocks::AppendReadLine).
CLineBlock* AppendReadLine(CLineBlocks& lines, const xml::Node& element, CMarkupReader& reader, bool told = false) {
  if (element.isNull()) return nullptr;
  auto line = std::make_unique<CLineBlock>(&lines);
  if (!reader.ReadParagraph(*line, element)) return nullptr;
  if (told) return lines.AppendReadLine(std::move(line));
  CLineBlock* added = line.get();
  if (!lines.Add(std::move(line))) return nullptr;
  added->SetOwner(&lines);
  added->index = lines.GetCount() - 1;
  return added;
}

// A `p` or `page` child of a body, from node on; null when there is none.
xml::Node NextBodyLine(xml::Node node) {
  for (; !node.isNull(); node = node.nextSibling()) {
    if (node.nodeType() != xml::NodeType::Element) continue;
    const markup_read::NodeName name(node);
    if (name == oml::kParagraph || name == oml::kPage) return node;
  }
  return node;
}

// Reads one `p` or `page` of a body into lines; a `page` marks the line before it.
void ReadBodyLine(CLineBlocks& lines, const xml::Node& element, CMarkupReader& reader, bool& fontSizeSeen,
                  bool& alignSeen, bool told) {
  reader.SetCurrentLine(lines.GetCount());  // the line this element is read into (or marks)
  if (element.isElementNamed(oml::kPage)) {
    if (lines.GetCount() > 0) {
      lines.GetItem(lines.GetCount() - 1)->SetPageMark(kPageBreakAfter);
    } else {
      // Kept as an empty first line that ends its page: writing back keeps the break.
      AppendReadLine(lines, element, reader, told);
    }
    return;
  }
  CLineBlock* line = AppendReadLine(lines, element, reader, told);
  if (line == nullptr) return;
  if (line->IsEmpty()) {
    if (told) {
      lines.RemoveLines(line->index, 1);
    } else {
      lines.CItemArray<CLineBlock>::RemoveAt(line->index);
    }
    return;
  }
  // The paragraph reader applied `style`, `fontsize` and `align`; the holder is told.
  const std::u16string fontSize = markup_read::AttrText(element, "fontsize");
  fontSizeSeen = fontSizeSeen || (!fontSize.empty() && fontSize != u"0");
  alignSeen = alignSeen || element.hasAttribute(oml::kAttrAlign);
}

}  // namespace

bool AddLineFromElement(CLineBlocks& lines, const xml::Node& element, CMarkupReader& reader) {
  if (AppendReadLine(lines, element, reader) == nullptr) return false;
  lines.RenumberLines();
  lines.RenumberStyles();
  return true;
}

CBodyReading::CBodyReading(CLineBlocks& lines, CMarkupReader& reader) : lines_(lines), reader_(reader) {}

CBodyReading::~CBodyReading() = default;

bool CBodyReading::Start(const xml::Node& body, std::vector<std::unique_ptr<CLineBlock>>* previous) {
  retired_.clear();
  nextRetired_ = 0;
  if (previous != nullptr) retired_ = std::move(*previous);
  for (std::unique_ptr<CLineBlock>& line : lines_.TakeAll()) retired_.push_back(std::move(line));
  // They belong to no list now: freed while the new lines are read, they tell it nothing.
  for (const std::unique_ptr<CLineBlock>& line : retired_) {
    if (line) line->SetOwner(nullptr);
  }
  next_ = xml::Node();
  if (body.isNull() || !body.isElementNamed(oml::kBody)) {
    retired_.clear();
    return false;
  }
  body_ = body;
  single_ = (lines_.HolderOptions() & kHolderSingleLine) != 0;
  // A reader that frees what it has read also takes each element out of the body once
  // it is read: what the paragraphs leave of a large document does not stay in memory
  // beside its lines, and the body's freed memory lies in one piece for the nodes.
  freeing_ = reader_.FreesReadContent();
  fontSizeSeen_ = alignSeen_ = false;
  read_ = 0;
  next_ = NextBodyLine(body.firstChild());
  return true;
}

bool CBodyReading::Read(int untilLines, bool told) {
  // A long body has its node memory made ready beside the reading (NodePool::SlabSupply).
  std::optional<NodePool::SlabSupply> supply;
  int readNow = 0;
  // (A `page` goes with the line before it: the break it sets is there before the line
  // is placed.)
  while (!next_.isNull() && (lines_.GetCount() <= untilLines || next_.isElementNamed(oml::kPage))) {
    xml::Node element = std::move(next_);
    // Found before the element is read: a freeing read takes the text before it away.
    next_ = single_ ? xml::Node() : NextBodyLine(element.nextSibling());
    ++read_;
    if (++readNow == kLinesBeforeSupply && !next_.isNull()) supply.emplace();
    if (nextRetired_ < retired_.size()) retired_[nextRetired_++].reset();
    if (beforeRead_) beforeRead_(element);
    if (convertRubies_) ConvertYomiRubyToSpans(element);
    ReadBodyLine(lines_, element, reader_, fontSizeSeen_, alignSeen_, told);
    if (freeing_) body_.removeChild(element);
  }
  reader_.SetCurrentLine(-1);
  return next_.isNull();
}

void CBodyReading::Finish() {
  body_ = xml::Node();
  retired_.clear();
  nextRetired_ = 0;
  lines_.EnsureAllFlatNodes();
  const std::uint32_t options = lines_.HolderOptions();
  if ((options & kHolderFormulaOnly) != 0) {
    for (int i = 0; i < lines_.GetCount(); ++i) {
      CLineBlock* line = lines_.GetItem(i);
      for (int n = 0; n < line->GetCount(); ++n) line->GetItem(n)->ChangeKind(NK_MATH, false);
    }
  }
  lines_.RenumberStyles();
  // A long reading is over: the node pool's last slab is partly used, and its rest,
  // touched ahead of the reading, need not stay resident. (Small bodies, a formula's
  // picture among them, come and go too often to pay for it.)
  if (read_ >= kLinesBeforeSupply) NodePool::GiveBackSparePages();
  TellHolder();
}

void CBodyReading::TellHolder() {
  // The holder's selection may still point into the lines just deleted, so it is only
  // told; it lays out and places its selection after the load.
  if (ILineBlockHolder* holder = lines_.owner) {
    if (fontSizeSeen_) holder->NotifyParent(QLN_FONTSIZECHANGE);
    if (alignSeen_) holder->NotifyParent(QLN_ALIGNCHANGE);
  }
  fontSizeSeen_ = alignSeen_ = false;
}

bool ReadBody(CLineBlocks& lines, const xml::Node& body, CMarkupReader* reader,
              std::vector<std::unique_ptr<CLineBlock>>* previous) {
  CMarkupReader ownReader;
  CBodyReading reading(lines, reader != nullptr ? *reader : ownReader);
  if (!reading.Start(body, previous)) return false;
  reading.Read(INT_MAX);
  reading.Finish();
  return true;
}

int WriteParagraphAttributes(const CLineBlock& line, xml::Node& out, xml::Document doc, int start, int end,
                             const WriterOptions& options) {
  xml::Node p;
  if (MakeParagraphElement(line, p, doc, start, end, options) != 0 || p.isNull()) return 1;
  const xml::Document owner = p.ownerDocument();
  if (p.nodeName() == oml::kParagraph) {
    if (line.GetFontSizeStep() != 0) {
      p.setAttribute(std::string_view("fontsize"), std::to_string(line.GetFontSizeStep()));
    }
    if (line.GetAlign() == 1) p.setAttribute(oml::kAttrAlign, oml::kAlignCenter);
    if (line.GetAlign() == 2) p.setAttribute(oml::kAttrAlign, oml::kAlignRight);
    if (const char* name = line.GetLineStyleName()) p.setAttribute(std::string_view("style"), std::string_view(name));
    if (line.GetPageMark() == kPageBreakAfter && options.readMode == 1) {
      p.setAttribute(std::string_view("page"), std::string_view("1"));
    }
    if (options.ocrMode == 1) {
      const int count = line.GetFlatCount();
      const CCharNode* last = line.GetLast();
      const int flat = last != nullptr && last->flatIndex >= 0 ? last->flatIndex : count - 1;
      p.setAttribute(std::string_view("return_code_position"),
                     std::to_string(line.index) + "," + std::to_string(flat));
    }
    if (!line.GetLineElement().isNull()) {
      xml::NodeList attributes = line.GetLineElement().attributes();
      for (std::size_t i = 0; i < attributes.length(); ++i) {
        const xml::Node attribute = attributes.item(i);
        const std::u16string name = attribute.nodeName();
        if (name == oml::kAttrGroupStyle && line.GetLineStyle() != 5) continue;
        p.setAttribute(name, attribute.nodeValue());
      }
    }
    if (line.IsExList()) SplitListLabel(p, owner);
  }
  out = p;
  return 0;
}

namespace {

// While a body is built in a caller's document, the document reads and selects as the
// writer's own would (white space kept, the default selection language); its settings
// come back however the build ends. What the writer builds does not depend on them
// otherwise, so the body is the same as one built aside and moved in.
class WriterReading {
 public:
  explicit WriterReading(xml::Document doc)
      : doc_(std::move(doc)), preserve_(doc_.preserveWhiteSpace()), language_(doc_.selectionLanguage()) {
    doc_.setPreserveWhiteSpace(true);
    doc_.setSelectionLanguage(xml::SelectionLanguage::XslPattern);
  }
  ~WriterReading() {
    doc_.setPreserveWhiteSpace(preserve_);
    doc_.setSelectionLanguage(language_);
  }
  WriterReading(const WriterReading&) = delete;
  WriterReading& operator=(const WriterReading&) = delete;

 private:
  xml::Document doc_;
  bool preserve_;
  xml::SelectionLanguage language_;
};

// Lines [first, first + count) (count < 0: to the end) into body, one child per
// indented line.
int WriteLines(CLineBlocks& lines, xml::Node& body, const xml::Document& doc, int first, int count) {
  lines.RenumberStyles();
  const WriterOptions options = BodyOptions();
  const int end = count < 0 ? lines.GetCount() : std::min(lines.GetCount(), first + count);
  for (int i = std::max(first, 0); i < end; ++i) {
    const CLineBlock* line = lines.GetItem(i);
    xml::Node p;
    if (WriteParagraphAttributes(*line, p, doc, -1, -1, options) != 0) return kBodyFailed;
    body.appendNewText(std::string_view("\n\t"));
    body.appendChild(p);
    if (line->GetPageMark() == kPageBreakAfter) {
      body.appendNewText(std::string_view("\n\t"));
      body.appendNewElement(oml::kPage);
    }
  }
  body.appendNewText(std::string_view("\n"));
  return kBodyWritten;
}

// Lines [first, first + count) (count < 0: to the end) as a body in a document of its own
// that keeps white space, so that the paragraphs are built in it directly. Made, not
// parsed: a parse costs as much as many paragraphs.
int WriteBodyAside(CLineBlocks& lines, xml::Node& out, int first, int count) {
  xml::Document doc;
  doc.setPreserveWhiteSpace(true);
  xml::Node body = doc.appendChild(doc.createElement(oml::kBody));
  const int result = WriteLines(lines, body, doc, first, count);
  if (result == kBodyWritten) out = body;
  return result;
}

}  // namespace

int WriteBodyText(CLineBlocks& lines, xml::Node& out) { return WriteBodyAside(lines, out, 0, -1); }

int WriteBodyLines(CLineBlocks& lines, xml::Node& out, const xml::Document& into, int first, int count) {
  // A document type changes how entity references read: such a document gets a body
  // built aside, which the caller's append moves in.
  if (into.isNull() || !into.doctype().isNull()) return WriteBodyAside(lines, out, first, count);
  WriterReading reading(into);
  xml::Node body = into.createElement(oml::kBody);
  const int result = WriteLines(lines, body, into, first, count);
  if (result == kBodyWritten) out = body;
  return result;
}

int WriteBodyText(CLineBlocks& lines, xml::Node& out, const xml::Document& into) {
  return WriteBodyLines(lines, out, into, 0, -1);
}

int WriteBody(CLineBlocks& lines, xml::Node& out, const CCharNode* start, const CCharNode* end) {
  if (start == end) return kBodyNothing;
  if (start == nullptr || end == nullptr) return kBodyFailed;
  auto* startLine = static_cast<CLineBlock*>(start->GetLineBlock());
  auto* endLine = static_cast<CLineBlock*>(end->GetLineBlock());
  if (startLine == nullptr || endLine == nullptr || lines.GetItem(startLine->index) != startLine ||
      lines.GetItem(endLine->index) != endLine || startLine->index > endLine->index) {
    return kBodyFailed;
  }
  lines.RenumberStyles();
  xml::Document doc = NewBodyDocument(true);
  if (doc.isNull()) return kBodyNothing;
  xml::Node body = doc.documentElement();
  const WriterOptions options = BodyOptions();
  const int first = startLine->index;
  const int last = endLine->index;
  startLine->GetFlatCount();
  endLine->GetFlatCount();
  const int startFlat = start->flatIndex;
  const int endFlat = end->flatIndex;
  if (startFlat < 0 || endFlat < 0 || (first == last && endFlat < startFlat)) return kBodyFailed;
  for (int li = first; li <= last; ++li) {
    CLineBlock& line = *lines.GetItem(li);
    LayoutOn layout(line);
    const int count = line.GetFlatCount();
    const int a = li == first ? startFlat : 0;
    const int b = li == last ? endFlat : count;
    xml::Node p;
    if ((li != first && li != last) || (a == 0 && b == count)) {
      if (WriteParagraphAttributes(line, p, doc, -1, -1, options) != 0) return kBodyFailed;
    } else if (WritePartialLine(line, a, b, p, doc, options) != 0) {
      return kBodyFailed;
    }
    body.appendChild(p);
    if (line.GetPageMark() == kPageBreakAfter) body.appendChild(doc.createElement(oml::kPage));
  }

  bool markersComplete = false;
  if (startFlat == 0 && endFlat == 0 && last > first) {
    markersComplete = MarkWholeLineRange(body, *startLine, *lines.GetItem(last - 1));
  } else if (startFlat == 0) {
    std::vector<xml::Node> ps = ParagraphChildren(body);
    std::string name;
    const int written =
        ps.empty() ? 0 : CQlLineStyles::GetStyleKind(text::Utf16ToUtf8(ps.front().getAttribute(oml::kAttrStyle)));
    const int fm = startLine->GetGroupMark();
    if (!ps.empty() && (written < 5 || written > 10) && (fm == kGroupMarkBegin || fm == kGroupMarkEnd) &&
        TagName(startLine, name)) {
      SetStyle(ps.front(), name);
      markersComplete = true;
    }
  }
  if (!(markersComplete && bShowLineStyleLabels)) CleanUpStyles(body);
  out = body;
  return kBodyWritten;
}
