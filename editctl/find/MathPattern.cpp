#include "editctl/find/MathPattern.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "editctl/markup/LineBodyIO.h"
#include "editctl/markup/MarkupReader.h"
#include "editctl/markup/ParagraphWriter.h"
#include "editctl/model/CharNode.h"
#include "editctl/model/LineBlock.h"
#include "editctl/model/LineBlocks.h"
#include "editctl/window/CaretInfo.h"
#include "editctl/window/EditCtrl.h"
#include "platform/text/Encoding.h"
#include "platform/xml/DomError.h"
#include "platform/xml/NodeList.h"

namespace {

constexpr std::uint32_t kPictureOwnerFlag = 0x200;

CLineBlock* LineOfNode(const CEditCtrl& c, const CCharNode* node) {
  const NodePosition at = PositionOf(node);
  return at.line >= 0 ? c.lines.GetItem(at.line) : nullptr;
}

// The `ocrparam` numbers "l, t, r, b[, x]"; false unless four numbers are read.
bool ReadOcrRect(const std::u16string& value, RECT& out) {
  const std::string text = text::Utf16ToUtf8(value);
  int numbers[4] = {};
  const char* p = text.data();
  const char* end = text.data() + text.size();
  for (int i = 0; i < 4; ++i) {
    while (p < end && (*p == ' ' || *p == ',' || *p == '\t')) ++p;
    const auto [next, error] = std::from_chars(p, end, numbers[i]);
    if (error != std::errc()) return false;
    p = next;
  }
  out = RECT{numbers[0], numbers[1], numbers[2], numbers[3]};
  return true;
}

}  // namespace

xml::Document BuildSelectionPatternDocument(CEditCtrl& control) {
  CCharNode* a = control.GetSelectionStart();
  CCharNode* b = control.GetSelectionEnd();
  if (a == nullptr || b == nullptr) return xml::Document::null();
  control.lines.RefreshFlatNodes();
  CLineBlock* line = LineOfNode(control, a);
  if (line == nullptr) return xml::Document::null();
  if (LineOfNode(control, b) != line) b = line->GetLast();
  if (b == nullptr) return xml::Document::null();
  for (int i = a->flatIndex; i < b->flatIndex; ++i) {
    const CCharNode* n = line->GetFlatNode(i);
    if (n == nullptr || n->HasTable() || (n->flags & kPictureOwnerFlag) != 0) return xml::Document::null();
  }
  // Both ends must share a sequence for the range to be written as one.
  if (a->GetParentNodes() != b->GetParentNodes()) return xml::Document::null();
  try {
    xml::Node written;
    if (MakeParagraphElement(*a->GetParentNodes(), written, xml::Document::null(), a->index, b->index,
                             WriterOptions{}) != 0 ||
        written.isNull()) {
      return xml::Document::null();
    }
    xml::Document doc;
    if (!doc.loadXML(std::string_view("<OrvaneDocument><body><p/></body></OrvaneDocument>"))) {
      return xml::Document::null();
    }
    xml::Node p = doc.asNode().selectSingleNode(std::string_view("./OrvaneDocument/body/p"));
    for (xml::Node child = written.firstChild(); !child.isNull(); child = child.nextSibling()) {
      p.appendChild(child.cloneNode(true));
    }
    return doc;
  } catch (const xml::DomError&) {
    return xml::Document::null();
  }
}

std::unique_ptr<CLineBlock> MakePatternLine(const xml::Document& pattern) {
  auto line = std::make_unique<CLineBlock>(nullptr);
  if (pattern.isNull()) return line;
  const xml::NodeList paragraphs = pattern.asNode().selectNodes(std::string_view(".//p"));
  if (paragraphs.length() != 1) return line;
  CMarkupReader reader;
  if (!reader.ReadParagraph(*line, paragraphs.item(0))) return std::make_unique<CLineBlock>(nullptr);
  if (CCharNode* end = line->GetLast()) static_cast<void>(CCharNode::DeleteSelf(end, false, false));
  line->RebuildFlatNodes();
  return line;
}

CCharNode* NodeAfterRun(CCharNode* m, int n) {
  CCharNode* e = m;
  for (int i = 0; i < n && e != nullptr; ++i) e = e->GetNext(false, false);
  return e;
}

CCharNode* FindMathPattern(CCharNode* start, const CLineBlock& pattern) {
  const int n = pattern.GetCount();
  const CCharNode* first = pattern.GetFirst();
  if (n == 0 || first == nullptr) return nullptr;
  for (CCharNode* c = start; c != nullptr; c = c->GetNext(true, true)) {
    if (n == 1) {
      if (first->IsSameChar(c)) return c;
      continue;
    }
    const CCharNode* p = first;
    const CCharNode* d = c;
    int equal = 0;
    while (equal < n && p != nullptr && d != nullptr && p->IsSameTree(d)) {
      ++equal;
      p = p->GetNext(false, false);
      d = d->GetNext(false, false);
    }
    if (equal == n) return c;
  }
  return nullptr;
}

CCharNode* ReplaceNodeRun(CEditCtrl& control, CCharNode* start, int n, const CLineBlock& replacement) {
  if (start == nullptr || start->GetParentNodes() == nullptr) return nullptr;
  CCharNode* after = NodeAfterRun(start, n);
  // A run that ends its sequence has no node to stand after: it stays as it is.
  if (after == nullptr) return nullptr;
  CLineBlock* line = LineOfNode(control, start);
  if (replacement.GetCount() > 0) {
    xml::Document doc;
    if (!doc.loadXML(std::string_view("<body><p/></body>"))) return nullptr;
    xml::Node p;
    if (WriteParagraphAttributes(replacement, p, doc, -1, -1, WriterOptions{}) != 0 || p.isNull()) return nullptr;
    if (!p.getAttribute(std::string_view("style")).empty()) p.removeAttribute(std::string_view("style"));
    control.SetSelection(start, after, 0, 1);
    if (control.InsertFragment(CEditCtrl::kInsertAtCaret, p, false, nullptr, false) == 0) return nullptr;
  } else {
    control.SetSelection(start, after, 0, 1);
    if (!control.Delete(false, false, false)) return nullptr;
  }
  if (line != nullptr) {
    line->RebuildFlatNodes();
    line->MarkChanged();
  }
  control.lines.RefreshFlatNodes();
  control.SetSelection(after, after, 0, 1);
  control.Reformat(1, 1);
  control.lines.RenumberStyles();
  return after;
}

void UnionOcrParamRect(RECT* rectangle, const CCharNode& node, bool first) {
  if (rectangle == nullptr) return;
  // The node keeps its `ocrparam` attribute node from the markup it was read from.
  const xml::Node kept = node.GetElement();
  if (kept.isNull()) {
    if (first) *rectangle = RECT{-1, -1, -1, -1};
    return;
  }
  const std::u16string value =
      kept.nodeType() == xml::NodeType::Attribute ? kept.nodeValue() : kept.getAttribute(std::string_view("ocrparam"));
  RECT r{};
  if (!ReadOcrRect(value, r)) return;
  if (first) {
    *rectangle = r;
    return;
  }
  rectangle->left = std::min(rectangle->left, r.left);
  rectangle->top = std::min(rectangle->top, r.top);
  rectangle->right = std::max(rectangle->right, r.right);
  rectangle->bottom = std::max(rectangle->bottom, r.bottom);
}
