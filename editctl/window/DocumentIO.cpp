#include "editctl/window/DocumentIO.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "editctl/base/OmlTemplates.h"
#include "editctl/markup/DocumentHead.h"
#include "editctl/markup/DocumentParts.h"
#include "editctl/markup/LineBodyIO.h"
#include "editctl/markup/MarkupReader.h"
#include "editctl/markup/NodeWriter.h"
#include "editctl/markup/OmlMarkup.h"
#include "editctl/markup/PageSettings.h"
#include "editctl/markup/PrinterList.h"
#include "editctl/model/LineBlock.h"
#include "editctl/model/LineBlocks.h"
#include "editctl/render/LineLayout.h"
#include "editctl/window/CaretInfo.h"
#include "editctl/window/EditCtrl.h"
#include "platform/gdi/Gdi.h"
#include "platform/text/Encoding.h"
#include "platform/win/VirtualKeys.h"
#include "platform/xml/DomError.h"

namespace {

xml::Node LastChildNamed(const xml::Node& parent, std::u16string_view name) {
  xml::Node found;
  for (const xml::Node& child : ElementChildren(parent)) {
    if (child.nodeName() == name) found = child;
  }
  return found;
}

// The title line follows the head just read. Loading is no edit: the rebuild's update
// notice must not mark the new document modified, so notices are held back meanwhile.
class NoticesHeld {
 public:
  explicit NoticesHeld(CEditCtrl& control) : control_(control), before_(control.notificationsSuppressed) {
    control_.notificationsSuppressed = true;
  }
  ~NoticesHeld() { control_.notificationsSuppressed = before_; }
  NoticesHeld(const NoticesHeld&) = delete;
  NoticesHeld& operator=(const NoticesHeld&) = delete;

 private:
  CEditCtrl& control_;
  bool before_;
};

// The leading decimal digits of text ("12pt" gives 12); -1 when there are none.
int LeadingNumber(std::u16string_view text) {
  int value = 0;
  std::size_t i = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9' && value < 100000; ++i) value = value * 10 + (text[i] - u'0');
  return i == 0 ? -1 : value;
}

// Body font attributes: size and face, fonts rebuilt when either was given.
void ApplyBodyFont(CEditCtrl& control, const xml::Node& body) {
  const bool hasSize = body.hasAttribute(oml::kAttrFontSize);
  const bool hasFace = body.hasAttribute(oml::kAttrFontFace);
  if (!hasSize && !hasFace) return;
  int points = control.PointSize();
  if (hasSize) {
    const int read = LeadingNumber(body.getAttribute(oml::kAttrFontSize));
    if (read > 0) points = read;
  }
  if (hasFace) {
    const std::u16string face = body.getAttribute(oml::kAttrFontFace);
    if (!face.empty()) control.SetFaceName(text::Utf16ToUtf8(face));
  }
  HDC screen = CreateCompatibleDC(nullptr);
  control.CreateFonts(screen, points);
  DeleteDC(screen);
}

// Loading state held for the whole load and given back on every path out.
class LoadScope {
 public:
  explicit LoadScope(CEditCtrl& control) : control_(control) {
    control_.loading = true;
    control_.SetRedraw(false);
  }
  ~LoadScope() {
    control_.lines.SetAllFlatNodesDirty(true);
    control_.SetRedraw(true);
    control_.loading = false;
    // The caret stands at the top: the pass places what the view will show there. The
    // pass paints nothing: the whole window is painted once, when it next paints.
    control_.passViewTop = 0;
    control_.Reformat(0, 0);
    control_.passViewTop = -1;
    control_.InvalidateRect(nullptr, true);
  }
  LoadScope(const LoadScope&) = delete;
  LoadScope& operator=(const LoadScope&) = delete;

 private:
  CEditCtrl& control_;
};

// The first element at or under node carrying the caret mark; null when none.
xml::Node FindCaretMark(const xml::Node& node) {
  for (const xml::Node& child : ElementChildren(node)) {
    if (child.hasAttribute(oml::kAttrCurPos)) return child;
    if (xml::Node found = FindCaretMark(child); !found.isNull()) return found;
  }
  return {};
}

// Removes everything in p before the item that is or holds the caret mark. False when
// the paragraph holds no mark (it is then left whole).
bool StartAtCaret(xml::Node p) {
  xml::Node item = FindCaretMark(p);
  if (item.isNull()) return false;
  while (!item.parentNode().isNull() && !(item.parentNode() == p)) item = item.parentNode();
  while (!item.previousSibling().isNull()) p.removeChild(item.previousSibling());
  return true;
}

CLineBlock* LineOfNode(const CEditCtrl& control, const CCharNode* node) {
  if (node == nullptr) return nullptr;
  auto* line = static_cast<CLineBlock*>(node->GetLineBlock());
  return line != nullptr && control.lines.GetItem(line->index) == line ? line : nullptr;
}

// The node the caret moves to after a line: the first of the next line, or the last of
// this one when it is the last.
CCharNode* AfterLine(const CEditCtrl& control, const CLineBlock& line) {
  if (const CLineBlock* next = control.lines.GetItem(line.index + 1)) return next->GetFirst();
  return line.GetFlatCount() > 0 ? line.GetFlatNode(line.GetFlatCount() - 1) : nullptr;
}

// The wrapped row holding the caret as nodes [start, end) of its line's main sequence.
// Lines not laid out yet are laid out first, at the width text takes: the client
// area without the page frame, else the printable width of the page.
bool CaretRowRange(CEditCtrl& control, const CLineBlock& line, int& start, int& end) {
  if (line.GetRowCount() == 0) {
    int width = 0;
    RECT client{};
    if ((control.styleFlags & QLS_NOPAGEFRAME) != 0 && control.hwnd != nullptr && GetClientRect(control.hwnd, &client)) {
      width = client.right - client.left;
    }
    if (width <= 0) {
      control.pageSettings.ComputePixelGeometry();
      width = control.pageSettings.printableRect.right - control.pageSettings.printableRect.left;
    }
    HDC screen = CreateCompatibleDC(nullptr);
    control.Layout(screen, 0, false, width, 0);
    DeleteDC(screen);
  }
  const int row = line.GetRowOfNode(PositionOf(control.caretNode).index, true);
  const CCharNode* first = line.GetRowFirstNode(row);
  const CCharNode* last = line.GetRowLastNode(row);
  auto topLevel = [&line](const CCharNode* node) {
    while (node != nullptr && node->parent != &line) node = node->GetParentNode();
    return node;
  };
  first = topLevel(first);
  last = topLevel(last);
  if (first == nullptr || last == nullptr || last->index < first->index) return false;
  start = first->index;
  end = last->index + 1;
  return true;
}

CCharNode* LastOfDocument(const CEditCtrl& control) {
  const CLineBlock* last = control.lines.GetItem(control.lines.GetCount() - 1);
  return last != nullptr && last->GetFlatCount() > 0 ? last->GetFlatNode(last->GetFlatCount() - 1) : nullptr;
}

}  // namespace

// The reading of a body under way (CEditCtrl::ReadingWaits).
struct CEditCtrl::WaitingBody {
  WaitingBody(CLineBlocks& lines, const xml::Node& loaded) : document(loaded), reading(lines, reader) {}
  xml::Node document;  // what was loaded: what the DOM layer cut is read from it at the end
  CMarkupReader reader;
  CBodyReading reading;
};

void CEditCtrl::ReadWaitingLines(int untilLines) {
  if (!waitingBody_ || readingLines_ || lines.GetCount() > untilLines) return;
  const std::shared_ptr<WaitingBody> body = waitingBody_;
  bool done = false;
  {
    readingLines_ = true;
    struct Reset {
      bool& flag;
      ~Reset() { flag = false; }
    } reset{readingLines_};
    CLayoutSuspension suspended;
    done = body->reading.Read(untilLines, true);
  }
  if (!done) return;
  // The body is read: it ends as a whole reading ends. The holder is told of the font
  // sizes and alignments met since the load, which is no edit: the modified state stays.
  waitingBody_.reset();
  const std::uint16_t modified = styleWord & SW_MODIFIED;
  {
    CLayoutSuspension suspended;
    body->reading.Finish();
  }
  styleWord = static_cast<std::uint16_t>((styleWord & ~SW_MODIFIED) | modified);
  loadProblems.insert(loadProblems.end(), body->reader.Problems().begin(), body->reader.Problems().end());
  const std::vector<LoadProblem> cut = DocumentWarnings(body->document);
  loadProblems.insert(loadProblems.end(), cut.begin(), cut.end());
}

void CEditCtrl::FinishReading() { ReadWaitingLines(INT_MAX); }

const std::vector<LoadProblem>& LastLoadProblems(CEditCtrl& control) {
  control.FinishReading();
  return control.loadProblems;
}

int LoadDocument(CEditCtrl& control, const xml::Node& node, int bodyIndex, bool freeContent,
                 std::function<void(const xml::Node&)> beforeRead) {
  // A reading still under way belongs to the document being replaced.
  control.waitingBody_.reset();
  LoadScope scope(control);
  control.ResetPageSetup(true, true);
  // A loaded document starts with no history: records name positions in the old lines.
  control.undoManager.ClearAll();
  for (MarkedRange& range : control.markedRanges) {
    range.startLine = range.startIndex = range.endLine = range.endIndex = -1;
  }
  control.caretNode = control.anchorNode = nullptr;
  // The column kept through Ups and Downs was the old document's.
  control.goalX = -1;
  control.goalValid = false;
  // The old lines leave the control now; the body reader frees them as it reads the new
  // ones (and they are freed on every other way out).
  std::vector<std::unique_ptr<CLineBlock>> previous = control.lines.TakeAll();
  control.lines.SetAllFlatNodesDirty(false);
  control.styleWord &= static_cast<std::uint16_t>(~SW_MODIFIED);
  control.inputMode = (control.styleFlags & QLS_MATHINPUT) != 0 ? IM_MATH : IM_TEXT;

  const DocumentParts parts = FindDocumentParts(node, bodyIndex);
  std::vector<LoadProblem> headProblems;
  ReadDocumentHead(control.pageSettings, parts.head, LibraryPrinterList(), &headProblems);
  {
    NoticesHeld held(control);
    control.UpdateTitleLine(false);
  }
  control.loadProblems = std::move(headProblems);
  // What the DOM layer cut while the document was read (entity text past its bounds)
  // or when it was loaded is part of what this load could not read.
  auto addDocumentWarnings = [&control, &node] {
    const std::vector<LoadProblem> cut = DocumentWarnings(node);
    control.loadProblems.insert(control.loadProblems.end(), cut.begin(), cut.end());
  };
  if (parts.body.isNull()) {
    addDocumentWarnings();
    return 0;
  }

  // The rest of the body may wait when the caller has handed its content over (it is
  // taken out as it is read) to a window whose pass may leave lines waiting, unless the
  // document's lines are normalised as a whole (tagged groups, a formula field).
  const bool mayWait = freeContent && control.placementMayWait && control.hwnd != nullptr &&
                       (control.styleFlags & (QLS_DIALOG | QLS_MATHINPUT | QLS_LINESTYLELABELS)) == 0;
  // (Content handed over is converted a paragraph at a time, as it is read.)
  if (!mayWait) {
    // The whole body changes now.
    if (beforeRead && freeContent) beforeRead(parts.body.lastChild());
    ConvertYomiRubyToSpans(parts.body);
  }
  ApplyBodyFont(control, parts.body);
  {
    CLayoutSuspension suspended;
    auto waiting = std::make_shared<CEditCtrl::WaitingBody>(control.lines, node);
    CMarkupReader& reader = waiting->reader;
    reader.SetFreeReadContent(freeContent);
    waiting->reading.SetConvertReadingRubies(mayWait);
    if (mayWait) waiting->reading.SetBeforeRead(std::move(beforeRead));
    const bool started = waiting->reading.Start(parts.body, &previous);
    // The first screen's lines and a few more (the pass reads on, a block at a time,
    // down to what it places).
    if (started && mayWait && !waiting->reading.Read(std::max(1, control.readBlockLines))) {
      // The holder hears of what the lines read so far set, as after a whole reading.
      waiting->reading.TellHolder();
      control.waitingBody_ = std::move(waiting);
      control.readBlock_ = std::max(1, control.readBlockLines);
    } else {
      if (started) {
        waiting->reading.Read(INT_MAX);
        waiting->reading.Finish();
      }
      control.loadProblems.insert(control.loadProblems.end(), reader.Problems().begin(), reader.Problems().end());
      addDocumentWarnings();
      if (!started) return 0;
    }
  }
  control.lines.EnsureAllFlatNodes();
  if (const CLineBlock* first = control.lines.GetItem(0)) control.caretNode = control.anchorNode = first->GetFirst();
  if (control.caretNode != nullptr) control.SetSelection(control.caretNode, control.anchorNode, 1, 0);
  // The loaded document is read from its first line, as after the Down key.
  if (control.speechEcho && control.lines.GetCount() > 0) control.ReadAloud(VK_DOWN, false, false);
  return 1;
}

int WriteDocument(CEditCtrl& control, xml::Document& document, bool omitPictureData) {
  return WriteDocumentLines(control, document, omitPictureData, 0, -1);
}

int WriteDocumentLines(CEditCtrl& control, xml::Document& document, bool omitPictureData, int first, int count) {
  if (document.isNull()) return 0;
  COmitPictureData omit(omitPictureData || bOmitPictureData);
  // The body is built unattached: the caller's document changes only on success.
  xml::Node body;
  try {
    if (WriteBodyLines(control.lines, body, document, first, count) != kBodyWritten || body.isNull()) return 0;
  } catch (const xml::DomError&) {
    return 0;
  }
  body.setAttribute(oml::kAttrFontSize, text::Utf8ToUtf16(std::to_string(control.PointSize()) + "pt"));
  body.setAttribute(std::u16string(oml::kAttrFontFace), text::Utf8ToUtf16(control.FaceName()));

  xml::Node root = document.documentElement();
  if (root.isNull()) {
    root = document.createElement(oml::kOrvaneDocument);
    root.setAttribute("version", "1.1");
    document.asNode().appendChild(root);
  }
  xml::Node head = LastChildNamed(root, oml::kHead);
  if (head.isNull()) head = root.appendChild(document.createElement(oml::kHead));
  for (const xml::Node& old : ElementChildren(root)) {
    if (old.nodeName() == oml::kBody) root.removeChild(old);
  }
  root.appendChild(body);
  WriteDocumentHead(control.pageSettings, head);
  return 1;
}

int ExportLines(CEditCtrl& control, xml::Document* out, int first, int count) {
  const int total = control.lines.GetCount();
  if (out == nullptr || first < 0 || first >= total || count < 1) return 0;
  count = std::min(count, total - first);
  xml::Document doc;
  xml::Node head;
  xml::Node body;
  if (Qlt_GetOrvaneDocEx(&doc, &head, &body, 1) == 0 || body.isNull()) return 0;
  if (WriteDocumentLines(control, doc, false, first, count) == 0) return 0;
  *out = doc;
  return count;
}

int ExportDocument(CEditCtrl& control, xml::Document* out, int kind, bool moveCaret) {
  if (out == nullptr) return 0;
  xml::Document doc;
  xml::Node head;
  xml::Node body;
  if (Qlt_GetOrvaneDocEx(&doc, &head, &body, 1) == 0 || body.isNull()) return 0;
  CCharNode* target = nullptr;
  switch (kind) {
    case kRangeDocument:
    case kRangeDocumentForReading:
      if (WriteDocument(control, doc, kind == kRangeDocumentForReading) == 0) return 0;
      target = LastOfDocument(control);
      break;
    case kRangeLine:
    case kRangeLineFromCaret:
    case kRangeRow:
    case kRangeRowFromCaret:
    case kRangeRowForReading: {
      const CLineBlock* line = LineOfNode(control, control.caretNode);
      if (line == nullptr) return 0;
      const bool row = kind == kRangeRow || kind == kRangeRowFromCaret || kind == kRangeRowForReading;
      const bool fromCaret = kind == kRangeLineFromCaret || kind == kRangeRowFromCaret;
      int start = -1;
      int end = -1;
      if (row && !CaretRowRange(control, *line, start, end)) return 0;
      WriterOptions options;
      if (fromCaret) options.caretNode = control.caretNode;
      COmitPictureData omit(kind == kRangeRowForReading || bOmitPictureData);
      xml::Node p;
      if (WriteParagraphAttributes(*line, p, doc, start, end, options) != 0 || p.isNull()) return 0;
      body.appendChild(p);
      if (fromCaret) StartAtCaret(p);
      if (!row) target = AfterLine(control, *line);
      break;
    }
    case kRangeSelection: {
      xml::Node selection;
      if (!control.GetSelectionXml(&selection)) return 0;
      xml::Node root = doc.documentElement();
      root.replaceChild(selection, body);
      target = control.GetSelectionEnd();
      break;
    }
    default:
      return 0;
  }
  *out = doc;
  if (moveCaret && target != nullptr) control.SetSelection(target, target, 1, 0);
  return 1;
}
