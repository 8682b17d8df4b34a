// The control's layout pass: every changed line laid out again at the column width (the
// holder's line layout), the others moved, the lines distributed over pages (or over
// one endless sheet in the plain display) row by row, and what moved repainted.
//
// What stays true after a pass: a line's rectangle is that of its nodes as laid out
// (its top is where its first row went), its rows are contiguous unless the pass broke
// it over a page or column (a later pass then lays it out again), and it knows its page
// and column. The rectangle a line repaints is its rectangle grown by a quarter of its
// height on every side (LineUpdateRect), so that glyphs reaching out of their boxes are
// repainted with it.
#include <algorithm>
#include <chrono>
#include <vector>

#include "editctl/model/CodeTableServices.h"
#include "editctl/model/LineBlock.h"
#include "editctl/model/LineBlocks.h"
#include "editctl/render/LineLayout.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Paint.h"
#include "platform/win/Rect.h"
#include "platform/win/ScrollBar.h"
#include "platform/win/Timers.h"
#include "platform/win/Window.h"

namespace {

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A gap between lines: the font height over its divisor (0 for a divisor of 0), grown
// by the extra line gap less one when that is positive.
int LineGap(int fontHeight, int divisor, int extraLineGap) {
  int gap = divisor != 0 ? fontHeight / divisor : 0;
  if (extraLineGap > 0) gap += extraLineGap - 1;
  return gap;
}

// Fewer lines than this below the view are placed at once: they take no noticeable time.
constexpr int kMinWaitingLines = 500;

// Rows more than this far apart (or a row above its predecessor) show a line the last
// pass broke over a page or a column.
constexpr int kBrokenRowDistance = 20;

bool RowsBroken(const CLineBlock& line) {
  for (std::size_t r = 1; r < line.rowRects.size(); ++r) {
    const RECT& previous = line.rowRects[r - 1];
    const RECT& row = line.rowRects[r];
    if (row.top > previous.bottom + kBrokenRowDistance || row.top < previous.top) return true;
  }
  return false;
}

// Whether the line's last row ends with a line break (the node before the line end).
// The answer is kept with the line until the line changes: reading the last nodes of
// every line below a change would cost a walk through memory far apart.
bool EndsWithLineBreak(CLineBlock& line) {
  if (line.lineBreakRevision == line.GetRevision()) return line.endsWithLineBreak;
  bool ends = false;
  for (int i = line.GetCount() - 1; i >= 0; --i) {
    const CCharNode* node = line.GetItem(i);
    if (IsLineEndNode(node)) continue;
    ends = !node->IsPicture() && HasCodeAttribute(node->CodeData(), CODEATTR_LINEBREAK);
    break;
  }
  line.endsWithLineBreak = ends;
  line.lineBreakRevision = line.GetRevision();
  return ends;
}

// A line whose line-style label is shown above it: a tagged line that starts its run,
// not a group or list line.
bool TakesLabelRoom(const CLineBlock& line) {
  if (!bShowLineStyleLabels || !line.HasLineTag() || line.IsExGroupOrList()) return false;
  return line.GetGroupMark() == kGroupMarkBegin || line.GetGroupMark() == kGroupMarkSingle;
}

// The plain display frames a group 4 pixels inside the text rectangle; the group's
// item and end lines keep this far in from both sides, so that the frame never runs
// through their text. (The start line lies outside the frame's clip and takes its own
// indent from the group's style.)
constexpr int kGroupContentRoom = 12;
constexpr int kGroupItemStyle = 6;
constexpr int kGroupEndStyle = 7;

int GroupContentRoom(const CLineBlock& line, bool plain) {
  const int style = line.GetLineStyle();
  return plain && !bShowLineStyleLabels && (style == kGroupItemStyle || style == kGroupEndStyle) ? kGroupContentRoom
                                                                                                 : 0;
}

// The bottom of the line's floating pictures (the first top-level nodes); the line's top
// when it has none.
int FloatsBottom(const CLineBlock& line) {
  int bottom = line.rect.top;
  for (int i = 0; i < line.floatingCount && i < line.GetCount(); ++i) bottom = std::max(bottom, line.GetItem(i)->rect.bottom);
  return bottom;
}

RECT UnionOfRows(const CLineBlock& line) {
  RECT r = line.rowRects.front();
  for (const RECT& row : line.rowRects) UnionRect(&r, &r, &row);
  return r;
}

// Where the next row goes: page, column, and the top and bottom of the column there.
class PageFlow {
 public:
  PageFlow(const CEditCtrl::PageFrame& frame, int firstTop) : frame_(frame), firstTop_(firstTop) {}

  int page() const { return page_; }
  int column() const { return column_; }
  int left() const { return frame_.columnLeft[column_]; }
  int top() const { return page_ == 0 ? firstTop_ : frame_.pageStride * page_ + frame_.text.top; }
  int bottom() const { return frame_.pageStride * page_ + frame_.text.bottom; }
  // Takes up the flow where a pass before stood.
  void Resume(int page, int column) {
    page_ = page;
    column_ = column;
  }
  // Continues after a row that a pass before placed and this one keeps.
  void ContinueAfter(const RECT& row) {
    page_ = frame_.pageStride > 0 ? std::max(0, static_cast<int>(row.top) / frame_.pageStride) : 0;
    column_ = frame_.twoColumns && row.left >= frame_.columnLeft[1] &&
                      row.left < frame_.columnLeft[1] + frame_.columnWidth
                  ? 1
                  : 0;
  }
  // The next column of a two-column page, else the next page.
  void Advance() {
    if (frame_.twoColumns && column_ == 0) {
      column_ = 1;
    } else {
      ++page_;
      column_ = 0;
    }
  }

 private:
  const CEditCtrl::PageFrame& frame_;
  int firstTop_;
  int page_ = 0;
  int column_ = 0;
};

// Moves rows from `row` on into the flow's next column or page while they pass its
// bottom (or, for the first row, when the line follows a page break). True when the
// line was broken (a later row moved apart from the earlier ones).
// The page and column of the line's first row are those the flow has after that row.
bool BreakRows(CLineBlock& line, PageFlow& flow, bool afterPageBreak, int labelRoom) {
  bool broken = false;
  for (std::size_t r = 0; r < line.rowRects.size(); ++r) {
    const RECT row = line.rowRects[r];
    const bool first = r == 0;
    const int rowTop = first ? row.top - labelRoom : row.top;
    // A row that already starts its column stays, however tall it is.
    const bool overflow = row.bottom > flow.bottom() && rowTop > flow.top();
    if (overflow || (first && afterPageBreak)) {
      const int oldLeft = flow.left();
      flow.Advance();
      const int dx = flow.left() - oldLeft;
      const int dy = flow.top() - rowTop;
      if (first) {
        line.Offset(dx, dy);
      } else {
        line.OffsetRowsFrom(static_cast<int>(r), dx, dy, true);
        broken = true;
      }
    }
    if (first) line.SetLayoutPage(flow.page(), flow.column() == 1);
  }
  if (broken) line.rect = UnionOfRows(line);
  return broken;
}

}  // namespace

RECT CEditCtrl::LineUpdateRect(const CLineBlock& line) {
  RECT r = line.rect;
  const int grow = (r.bottom - r.top) / 4;
  InflateRect(&r, grow, grow);
  return r;
}

CEditCtrl::PageFrame CEditCtrl::GetPageFrame() const {
  PageFrame f;
  f.plain = (styleFlags & QLS_NOPAGEFRAME) != 0;
  if (f.plain) {
    RECT client{};
    if (hwnd != nullptr) GetClientRect(hwnd, &client);
    f.paper = RECT{0, 0, client.right - client.left, kPlainSheetHeight};
    f.text = f.paper;
    InflateRect(&f.text, -pageSpacingX, -pageSpacingY);
  } else {
    f.paper = pageSettings.paperRect;
    f.text = pageSettings.printableRect;
  }
  // A window too narrow for its spacing still lays its lines out, one character a row.
  if (f.text.right <= f.text.left) f.text.right = f.text.left + 1;
  const int textWidth = f.text.right - f.text.left;
  f.twoColumns = !f.plain && pageSettings.IsTwoColumn() && textWidth > kColumnGap + 2;
  if (f.twoColumns) {
    f.columnWidth = (textWidth - kColumnGap) / 2;
    const int left = f.text.left;
    const int right = f.text.right - f.columnWidth;
    const bool reverse = pageSettings.GetSplitMode() == kSplitRightToLeft;
    f.columnLeft[0] = reverse ? right : left;
    f.columnLeft[1] = reverse ? left : right;
  } else {
    f.columnWidth = textWidth;
    f.columnLeft[0] = f.columnLeft[1] = f.text.left;
  }
  f.pageStride = (f.paper.bottom - f.paper.top) + kPageGap;
  return f;
}

void CEditCtrl::Reformat(int mode, int repaint) {
  if (!ReadingWaits() || placing_ || bLayoutSuspended) {
    ReformatPass(mode, repaint);
    return;
  }
  // The body is still being read: a pass that may leave lines waiting reads what it
  // needs (the caret's and the target lines, then the lines down to its limits, a
  // block at a time); any other pass needs the whole document.
  const WaitLimits limits = WaitLimitsNow(PageFrame{});
  if (!limits.mayWait) {
    FinishReading();
  } else {
    ReadWaitingLines(limits.lastNeededLine);
  }
  ReformatPass(mode, repaint);
  while (ReadingWaits() && caretNode != nullptr && lines.GetCount() > 0 && PlacedLineCount() >= lines.GetCount()) {
    ReadWaitingLines(lines.GetCount() - 1 + readBlock_);
    readBlock_ = std::min(readBlock_ * 2, kMaxReadBlock);
    ReformatPass(1, repaint);
  }
  if (ReadingWaits()) ScheduleWaitingBlock();
}

void CEditCtrl::ReformatPass(int mode, int repaint) {
  if (caretNode == nullptr || anchorNode == nullptr || lines.GetCount() == 0) return;
  NumberHeadings();
  if (bLayoutSuspended) return;  // the loader builds the lines; it lays them out when done
  const bool plain = (styleFlags & QLS_NOPAGEFRAME) != 0;
  if (plain) {
    scrollX = scrollY = 0;
    ShowVerticalBarBeforePlacing();
  } else if (IsRectEmpty(&pageSettings.paperRect)) {
    pageSettings.ComputePixelGeometry();
  }
  const PageFrame frame = GetPageFrame();
  // A change of width, or lines the holder's own pass stacked, lays every line out again.
  if (frame.columnWidth != layoutWidth || linePlacement != LinePlacement::Pages) mode = 0;
  linePlacement = LinePlacement::Pages;
  layoutWidth = frame.columnWidth;
  ++layoutPasses;
  if (mode == 0) ++fullLayoutPasses;

  HDC dc = hwnd != nullptr ? GetDC(hwnd) : CreateCompatibleDC(nullptr);
  const int oldPageCount = pageCount;
  pageCount = 0;
  const LineLayoutHolder holder = LineLayoutSettings();
  const int fontHeight = PixelHeight();
  const int gapX = LineGap(fontHeight, gapDivisorX, extraLineGap);
  const int gapY = LineGap(fontHeight, gapDivisorY, extraLineGap);

  std::vector<RECT> changed;  // old and new rectangles of lines laid out or moved (repaint)
  bool anyMoved = false;
  bool wholeRepaint = false;  // lines were put in or taken out: the client area is repainted
  int y = frame.text.top;
  if (titleLine.GetCount() > 0 && (styleFlags & QLS_NOTITLESPACE) == 0) {
    const RECT old = titleLine.rect;
    const int textWidth = frame.text.right - frame.text.left;
    if (LayoutLine(titleLine, holder, dc, frame.text.left + fontHeight / 10, frame.text.top, textWidth, 0, false,
                   nullptr) > 0) {
      const int width = titleLine.rect.right - titleLine.rect.left;
      const int height = titleLine.rect.bottom - titleLine.rect.top;
      titleLine.Offset(frame.text.left + (textWidth - width) / 2 - titleLine.rect.left, height);
      y = titleLine.rect.bottom + kTitleGap;
      anyMoved |= !SameRect(old, titleLine.rect);
      if (repaint != 0 && !SameRect(old, titleLine.rect)) {
        changed.push_back(old);
        changed.push_back(titleLine.rect);
      }
    }
  }

  // A pass over the changed lines visits only the lines from the first changed one to
  // the first line after the last changed one that the flow reaches as the pass before
  // left it: a line's place follows from the flow entering it and the line alone, so
  // the lines before the first changed one and from there on stand where they stood.
  // Anything else that moves lines (a change of the frame, gaps, title, labels or
  // style flags, lines added or removed, more changes than the list keeps) visits all.
  // A heading whose number changed was told by the numbering just done, as was a line
  // whose style or group mark changed. So a keystroke costs the same in a document of
  // any length, with headings or without.
  const int count = lines.GetCount();
  const std::vector<int> inputs{plain,
                                static_cast<int>(frame.text.left),
                                static_cast<int>(frame.text.top),
                                static_cast<int>(frame.text.right),
                                static_cast<int>(frame.text.bottom),
                                frame.twoColumns,
                                frame.columnWidth,
                                frame.columnLeft[0],
                                frame.columnLeft[1],
                                frame.pageStride,
                                y,
                                gapX,
                                gapY,
                                bShowLineStyleLabels,
                                static_cast<int>(styleFlags)};
  const int blocks = (count + kExtentBlock - 1) / kExtentBlock;
  std::vector<CLineBlock*> told;
  std::vector<CLineBlocks::LineSplice> splices;
  bool partial = lines.TakeChangedLines(told, &splices) && mode != 0 && (styleFlags & QLS_DIALOG) == 0 &&
                 inputs == passInputs_;
  int first = partial ? count : 0;
  int lastTold = count - 1;
  if (partial) {
    // Lines put in or taken out: the entries follow their lines. The flow entering a
    // line put in is the one leaving the line before it, so the pass starts there; the
    // flow entering the place of a line taken out is the one that entered that line (its
    // entry stays, the next line's goes). Every line after is visited: it has moved.
    // A run of lines put in one after another (a paste), or taken out at one place (its
    // undo), moves the entries after it once, not once a line.
    for (std::size_t k = 0; k < splices.size();) {
      const CLineBlocks::LineSplice& splice = splices[k];
      const auto size = std::ssize(lineEntries_);
      const auto at = lineEntries_.begin() + std::min<std::ptrdiff_t>(splice.position, size);
      std::size_t run = 1;
      if (splice.count > 0) {
        // (Each one put in within the entries the run has put in so far.)
        while (k + run < splices.size() && splices[k + run].count > 0 && splices[k + run].position >= splice.position &&
               splices[k + run].position <= splice.position + static_cast<int>(run)) {
          ++run;
        }
        lineEntries_.insert(at, run, LineEntry{});
        first = std::min(first, std::max(0, splice.position - 1));
        if (splice.position <= placedLines_) placedLines_ += static_cast<int>(run);
      } else {
        // (Each one the line after the place, while there is one after it.)
        while (k + run < splices.size() && splices[k + run].count <= 0 && splices[k + run].position == splice.position &&
               splice.position + 1 + static_cast<std::ptrdiff_t>(run) < size) {
          ++run;
        }
        if (at == lineEntries_.end()) {
          run = 1;
        } else if (at + 1 == lineEntries_.end()) {
          lineEntries_.erase(at);
          run = 1;
        } else {
          lineEntries_.erase(at + 1, at + 1 + static_cast<std::ptrdiff_t>(run));
        }
        first = std::min(first, splice.position);
        for (std::size_t r = 0; r < run; ++r) {
          if (splice.position < placedLines_) --placedLines_;
        }
      }
      k += run;
    }
    if (!splices.empty()) {
      blockExtents_.resize(static_cast<std::size_t>(blocks));
      lastTold = count - 1;
      anyMoved = true;
      if (repaint != 0) wholeRepaint = true;
    }
    partial = static_cast<int>(lineEntries_.size()) == count && static_cast<int>(blockExtents_.size()) == blocks;
  }
  placedLines_ = std::clamp(placedLines_, 0, count);
  if (partial) {
    if (splices.empty()) lastTold = -1;
    for (const CLineBlock* line : told) {
      if (lines.GetItem(line->index) != line) {
        partial = false;
        break;
      }
      // (A waiting line is laid out when its turn comes: it needs layout by its state.)
      if (line->index >= placedLines_) continue;
      first = std::min(first, line->index);
      lastTold = std::max(lastTold, line->index);
    }
  }
  if (!partial) {
    first = 0;
    lineEntries_.assign(static_cast<std::size_t>(count), LineEntry{});
    blockExtents_.assign(static_cast<std::size_t>(blocks), BlockExtent{});
    placedLines_ = 0;
  }
  passInputs_ = inputs;
  // Lines put in or taken out, or a pass over every line: the prints are of lines that
  // may stand elsewhere now.
  if (!partial || !splices.empty() || repaint == 0) linePrints_.clear();
  // Lines the pass leaves waiting below a full layout are laid out (not only moved)
  // when placed.
  if (mode == 0) waitingNeedLayout_ = true;
  const int placedBefore = placedLines_;
  const bool waitingLayout = waitingNeedLayout_ && mode != 0;
  first = std::min(first, placedBefore);
  // May the pass leave the lines from i on waiting? Only past a screen below the view,
  // the caret's and the anchor's lines and what was asked for.
  const WaitLimits limits = WaitLimitsNow(frame);
  auto mayWaitFrom = [&](int i, const LineEntry& entry) {
    if (!limits.mayWait || i <= limits.lastNeededLine || (count - i < kMinWaitingLines && !ReadingWaits())) {
      return false;
    }
    const int top = frame.twoColumns && frame.pageStride > 0 ? frame.pageStride * entry.page + frame.text.top : entry.y;
    return top > limits.bottom;
  };
  std::vector<CLineBlock*> unplaced;
  PageFlow flow(frame, y);
  bool afterPageBreak = false;
  if (first < count && first > 0) {
    const LineEntry& entry = lineEntries_[static_cast<std::size_t>(first)];
    y = entry.y;
    flow.Resume(entry.page, entry.column);
    afterPageBreak = entry.afterPageBreak;
  }
  // The extent's blocks are united again as the pass goes (while each line is at hand):
  // the block being united, and its rectangle so far.
  int extentBlock = -1;
  BlockExtent blockNow;
  auto uniteLines = [this](BlockExtent& block, int from, int to) {
    for (int k = from; k < to; ++k) UniteIntoExtent(block, *lines.GetItem(k));
  };
  auto uniteIntoBlock = [&](int i, const CLineBlock& line) {
    const int b = i / kExtentBlock;
    if (b != extentBlock) {
      if (extentBlock >= 0) blockExtents_[static_cast<std::size_t>(extentBlock)] = blockNow;
      extentBlock = b;
      blockNow = BlockExtent{};
      uniteLines(blockNow, b * kExtentBlock, i);  // lines of the block before the pass's first
    }
    UniteIntoExtent(blockNow, line);
  };
  int stop = count;
  int placedAfter = count;  // lines placed when the pass ends
  const bool mustPlaceWaiting =
      placedBefore < count && !mayWaitFrom(placedBefore, lineEntries_[static_cast<std::size_t>(placedBefore)]);
  placing_ = true;
  for (int i = first; i < count; ++i) {
    const LineEntry entry{y, flow.page(), flow.column(), afterPageBreak};
    LineEntry& kept = lineEntries_[static_cast<std::size_t>(i)];
    if (partial && i > lastTold && i <= placedBefore && entry == kept) {
      // From here on the lines stand where they stood, or wait where they waited.
      if (!mustPlaceWaiting) {
        stop = i;
        placedAfter = placedBefore;
        break;
      }
      if (i < placedBefore) {
        // The waiting lines are wanted: the pass goes on with them, where they start.
        const int b = i / kExtentBlock;
        if (extentBlock == b) uniteLines(blockNow, i, std::min(placedBefore, (b + 1) * kExtentBlock));
        i = placedBefore;
        const LineEntry& resume = lineEntries_[static_cast<std::size_t>(i)];
        y = resume.y;
        flow.Resume(resume.page, resume.column);
        afterPageBreak = resume.afterPageBreak;
      }
    }
    if (i >= count) break;
    const LineEntry here{y, flow.page(), flow.column(), afterPageBreak};
    if (mayWaitFrom(i, here)) {
      lineEntries_[static_cast<std::size_t>(i)] = here;
      stop = i;
      placedAfter = i;
      break;
    }
    lineEntries_[static_cast<std::size_t>(i)] = here;
    CLineBlock& line = *lines.GetItem(i);
    const bool relayout = mode == 0 || (waitingLayout && i >= placedBefore);
    const RECT old = line.rect;
    const int labelRoom = TakesLabelRoom(line) ? kLabelRoom : 0;
    // (A window too narrow to spare the room lays the line out over the whole width.)
    const int groupRoom = frame.columnWidth > 4 * kGroupContentRoom ? GroupContentRoom(line, plain) : 0;
    bool moved = false;
    // A line the last pass broke over a page or column is laid out again, unless it
    // starts just where it started then: it would break the same way.
    const bool broken = RowsBroken(line);
    const bool keptBroken = !relayout && broken && !LineNeedsLayout(line) && !afterPageBreak &&
                            line.rowRects.front().top == y + labelRoom && line.GetLayoutPage() == flow.page() &&
                            line.GetLayoutPageFlag() == (flow.column() == 1);
    const bool layOut = relayout || LineNeedsLayout(line) || (broken && !keptBroken);
    if (keptBroken) {
      flow.ContinueAfter(line.rowRects.back());
    } else if (layOut) {
      if (LayoutLine(line, holder, dc, flow.left() + groupRoom, y, frame.columnWidth - 2 * groupRoom, 0, plain,
                     nullptr) > 0) {
        ++linesLaidOut;
        line.ClearChanged();
        line.lineBreakRevision = 0;  // found again from the nodes just laid out
        if (line.GetPageMark() == kPageBreakAfter) {
          line.rect.left = flow.left();
          line.rect.right = flow.left() + frame.columnWidth;
          line.contentIndent = 0;
        }
        if (labelRoom != 0) line.Offset(0, labelRoom);
        moved = true;
      } else {
        unplaced.push_back(&line);
      }
    } else if (line.IsLayoutEnabled() && !line.IsEmpty() && !line.rowRects.empty()) {
      const int dx = flow.left() + groupRoom + line.contentIndent - line.rect.left;
      const int dy = y + labelRoom - line.rect.top;
      if (dx != 0 || dy != 0) {
        line.Offset(dx, dy);
        moved = true;
      }
    } else {
      unplaced.push_back(&line);
    }
    if (line.rowRects.empty()) {  // never laid out: nothing to place
      if (!linePrints_.empty()) RenewLinePrint(line, false);
      uniteIntoBlock(i, line);
      continue;
    }

    if (!keptBroken) moved |= BreakRows(line, flow, afterPageBreak, labelRoom) || !SameRect(old, line.rect);
    const RECT& last = line.rowRects.back();
    y = last.bottom + (EndsWithLineBreak(line) ? 10 + gapX : gapY);
    if (line.floatingCount > 0) y = std::max(y, FloatsBottom(line) + gapY);
    afterPageBreak = line.GetPageMark() == kPageBreakAfter;
    anyMoved |= moved;
    uniteIntoBlock(i, line);
    // A line laid out again after an edit repaints only the parts of its rows that changed.
    // (A line moved, or laid out where the pass cannot follow it, loses its print.)
    const bool printable = partial && layOut && moved && repaint != 0 && !wholeRepaint;
    std::optional<std::vector<RECT>> rowAreas;
    if ((moved || layOut) && (printable || !linePrints_.empty())) rowAreas = RenewLinePrint(line, printable);
    if (rowAreas) {
      // (Grown by a quarter of its height either side for glyphs that overhang, and a
      // little above and below for the bars under the text; not into the next rows.)
      for (RECT area : *rowAreas) {
        const int height = area.bottom - area.top;
        InflateRect(&area, height / 4, 1 + height / 24);
        changed.push_back(area);
      }
    } else if (repaint != 0 && moved && !wholeRepaint) {
      if (!IsRectEmpty(&old)) {
        RECT grown = old;
        const int grow = (old.bottom - old.top) / 4;
        InflateRect(&grown, grow, grow);
        changed.push_back(grown);
      }
      changed.push_back(LineUpdateRect(line));
    }
  }
  if (extentBlock >= 0) {
    // (The lines of the last block after the pass's last one.)
    uniteLines(blockNow, stop, std::min(count, (extentBlock + 1) * kExtentBlock));
    blockExtents_[static_cast<std::size_t>(extentBlock)] = blockNow;
  }
  placing_ = false;
  placedLines_ = placedAfter;
  linesWaiting_ = placedLines_ < count;
  const bool reachedEnd = stop == count && first < count;
  // A pass that laid every line out rebuilt every flat list on the way (the lines a
  // full layout left waiting were laid out when placed).
  if (reachedEnd && (mode == 0 ? first == 0 : waitingLayout)) {
    lines.AdoptRebuiltFlatLists();
    ++fullLayoutPasses;
  }
  if (placedLines_ >= count) waitingNeedLayout_ = false;
  if (placedLines_ < count) {
    // The pages so far, grown in proportion to the lines still waiting; exact once they
    // are placed.
    const LineEntry& next = lineEntries_[static_cast<std::size_t>(placedLines_)];
    const long long pages = next.page + 1;
    pageCount =
        static_cast<int>(std::max<long long>(pages, (pages * count + placedLines_ - 1) / std::max(placedLines_, 1)));
    ScheduleWaitingBlock();
  } else {
    // (A pass that stopped early, or visited nothing, ends as the pass before ended.)
    pageCount = reachedEnd ? flow.page() + 1 : passPageCount_;
  }
  passPageCount_ = pageCount;
  // Lines told while the pass ran were laid out by it, unless a line told about another
  // one it had passed: that one is told again, or (when the list lost count) the next
  // pass visits every line.
  if (lines.TakeChangedLines(told)) {
    for (CLineBlock* line : told) {
      if (LineNeedsLayout(*line)) unplaced.push_back(line);
    }
  } else {
    lineEntries_.clear();
  }
  for (CLineBlock* line : unplaced) lines.NoteLineChanged(*line);

  // A field in a dialog shows its line in the middle of the client area, never above it.
  if ((styleFlags & QLS_DIALOG) != 0 && hwnd != nullptr) {
    CLineBlock* first = lines.GetItem(0);
    RECT client{};
    GetClientRect(hwnd, &client);
    const int height = first->rect.bottom - first->rect.top;
    const int dy = std::max(0, (client.bottom - height) / 2) - first->rect.top;
    if (dy != 0) {
      for (int i = 0; i < lines.GetCount(); ++i) {
        CLineBlock* line = lines.GetItem(i);
        if (repaint != 0) changed.push_back(LineUpdateRect(*line));
        line->Offset(0, dy);
        if (repaint != 0) changed.push_back(LineUpdateRect(*line));
      }
      for (int b = 0; b < blocks; ++b) {
        BlockExtent& block = blockExtents_[static_cast<std::size_t>(b)];
        block = BlockExtent{};
        uniteLines(block, b * kExtentBlock, std::min(count, (b + 1) * kExtentBlock));
      }
      anyMoved = true;
    }
  }

  // The extent: the union of the blocks.
  extent = RECT{};
  for (const BlockExtent& block : blockExtents_) UnionRect(&extent, &extent, &block.rect);
  if (hwnd != nullptr) {
    ReleaseDC(hwnd, dc);
  } else {
    DeleteDC(dc);
  }
  if (quietPass_) {
    // The scroll bars follow from the queue.
    scrollInfoStale_ = hwnd != nullptr;
    ScheduleWaitingBlock();
    return;
  }

  if (hwnd == nullptr || (!anyMoved && pageCount == oldPageCount)) return;
  UpdateScrollInfo();
  if (repaint == 0) return;
  if (pageCount != oldPageCount || wholeRepaint) {
    InvalidateRect(nullptr, false);
  } else {
    // Only what is in view is repainted: the rectangles, shifted to the client area.
    const POINT origin = ViewOrigin();
    RECT client{};
    GetClientRect(hwnd, &client);
    for (RECT r : changed) {
      OffsetRect(&r, -origin.x, -origin.y);
      const RECT visible{std::max(r.left, client.left), std::max(r.top, client.top), std::min(r.right, client.right),
                         std::min(r.bottom, client.bottom)};
      if (!IsRectEmpty(&visible)) InvalidateRect(&visible, false);
    }
  }
  UpdateWindow();
}

std::optional<std::vector<RECT>> CEditCtrl::RenewLinePrint(const CLineBlock& line, bool laidOut) {
  const auto kept = std::find_if(linePrints_.begin(), linePrints_.end(),
                                 [&line](const LinePrint& print) { return print.line == &line; });
  std::optional<LinePrint> now = laidOut ? PrintLine(line) : std::nullopt;
  std::optional<std::vector<RECT>> areas;
  // Labels, page-break marks, group frames and the caret line's colour are drawn to the
  // line's width.
  const bool widthDrawn = bShowLineStyleLabels || line.GetLineStyle() != 0 || line.GetPageMark() == kPageBreakAfter ||
                          line.IsExGroupOrList() || (styleFlags & QLS_KEEPCARETLINE) != 0;
  if (kept != linePrints_.end() && now) areas = ChangedRowAreas(*kept, *now, widthDrawn);
  if (kept != linePrints_.end()) linePrints_.erase(kept);
  if (now) {
    if (linePrints_.size() >= kKeptLinePrints) linePrints_.erase(linePrints_.begin());
    linePrints_.push_back(std::move(*now));
  }
  return areas;
}

namespace {

// The index of the line holding node in lines; -1 when none does.
int LineIndexOf(const CLineBlocks& lines, const CCharNode* node) {
  if (node == nullptr) return -1;
  const auto* line = static_cast<const CLineBlock*>(node->GetLineBlock());
  return line != nullptr && lines.GetItem(line->index) == line ? line->index : -1;
}

// Lines the queue places at a time: as many as take about kBlockBudget (lines moved
// are quick, lines laid out slow), between kMinWaitingBlock and kMaxWaitingBlock.
constexpr int kMinWaitingBlock = 100;
constexpr int kMaxWaitingBlock = 8000;
constexpr std::chrono::microseconds kBlockBudget{8000};
// The same for the steps of a body's reading, which come one after another.
constexpr std::chrono::microseconds kReadBudget{16000};

// A block size that follows its budget: halved (not below least) after a step that took
// longer, doubled (not above most) after one that took under a quarter of it.
int NextBlockSize(int block, std::chrono::steady_clock::duration took, std::chrono::microseconds budget, int least,
                  int most) {
  if (took > budget) return std::max(least, block / 2);
  if (took < budget / 4) return std::min(most, block * 2);
  return block;
}

}  // namespace

CEditCtrl::WaitLimits CEditCtrl::WaitLimitsNow(const PageFrame&) const {
  WaitLimits limits;
  if (!placementMayWait || hwnd == nullptr || (styleFlags & QLS_DIALOG) != 0) return limits;
  RECT client{};
  GetClientRect(hwnd, &client);
  const int height = client.bottom - client.top;
  if (height <= 0) return limits;
  limits.mayWait = true;
  // (The line after the caret's too: moves and joins reach it.)
  limits.lastNeededLine =
      std::max({LineIndexOf(lines, caretNode), LineIndexOf(lines, anchorNode), placeTargetLine_}) + 1;
  // A screen past the view's bottom, for what a page down reaches.
  const int viewTop = passViewTop >= 0 ? passViewTop : static_cast<int>(ViewOrigin().y);
  limits.bottom = std::max(viewTop + 2 * height, placeTargetY_);
  return limits;
}

void CEditCtrl::ShowVerticalBarBeforePlacing() {
  // Only where a pass may wait: a document of that many lines (hundreds) outgrows any
  // screen unless its rows are a few pixels high, and then the bar is taken away again
  // after the pass, which lays the lines out anew: the result is the same either way.
  if (hwnd == nullptr || updatingScroll_ || !placementMayWait || (lines.GetCount() < kMinWaitingLines && !ReadingWaits()) ||
      (styleFlags & (QLS_NOVSCROLL | QLS_DIALOG)) != 0 || win::IsScrollBarVisible(hwnd, SB_VERT)) {
    return;
  }
  RECT client{};
  GetClientRect(hwnd, &client);
  const int height = client.bottom - client.top;
  if (height <= 0) return;
  // The bar's WM_SIZE must not start a pass of its own inside this one.
  updatingScroll_ = true;
  SCROLLINFO v = verticalScroll;
  v.fMask = SIF_ALL;
  v.nMin = 0;
  v.nMax = 2 * height;
  v.nPage = static_cast<UINT>(height);
  SetScrollInfo(SB_VERT, v, true);
  verticalScroll = v;
  updatingScroll_ = false;
  // The client area is narrower now: UpdateScrollInfo after the pass takes it over.
  scrollInfoStale_ = true;
}

int CEditCtrl::PlacedLineCount() const {
  const int count = lines.GetCount();
  return linesWaiting_ ? std::min(placedLines_, count) : count;
}

void CEditCtrl::PlaceWaitingTo(int index, int y, bool quiet) {
  struct Restore {
    CEditCtrl& c;
    bool mayWait;
    bool quiet;
    ~Restore() {
      c.placementMayWait = mayWait;
      c.placeTargetLine_ = -1;
      c.placeTargetY_ = -1;
      c.quietPass_ = quiet;
    }
  } restore{*this, placementMayWait, quietPass_};
  quietPass_ = quietPass_ || quiet;
  placementMayWait = true;
  placeTargetLine_ = index;
  placeTargetY_ = y;
  Reformat(1, 0);
}

void CEditCtrl::EnsurePlaced(int index, bool quiet) {
  if (placing_ || AllLinesPlaced() || index < PlacedLineCount()) return;
  PlaceWaitingTo(index, -1, quiet);
}

void CEditCtrl::EnsurePlacedTo(int y, bool quiet) {
  if (placing_ || AllLinesPlaced()) return;
  const int placed = PlacedLineCount();
  if (placed > 0 && lines.GetItem(placed - 1)->rect.top > y) return;
  PlaceWaitingTo(-1, y, quiet);
}

void CEditCtrl::EnsureAllPlaced() {
  if (placing_ || AllLinesPlaced()) return;
  FinishReading();
  const bool mayWait = placementMayWait;
  placementMayWait = false;
  Reformat(1, 0);
  placementMayWait = mayWait;
}

void CEditCtrl::ScheduleWaitingBlock(UINT delay) {
  if (hwnd == nullptr) return;
  // A window about to paint places its next block a while after it has painted
  // (PaintDone): the change is seen, and the keys that follow it are served, before the
  // lines below it are placed. The longer wait stands should no paint come.
  // (The body's reading does not wait for paints: each block of it asks for one.)
  const bool paintComing = !ReadingWaits() && IsWindowVisible(hwnd) && GetUpdateRect(hwnd, nullptr, FALSE);
  if (waitingBlockPosted_ && !paintComing) return;
  placeAfterPaint_ = paintComing;
  waitingBlockPosted_ = SetTimer(hwnd, kPlaceTimerId, paintComing ? kPlaceAfterPaintFallback : delay, nullptr) != 0;
}

void CEditCtrl::PaintDone() {
  if (!placeAfterPaint_) return;
  placeAfterPaint_ = false;
  waitingBlockPosted_ = false;
  ScheduleWaitingBlock(kPlaceAfterPaintDelay);
}

void CEditCtrl::PlaceWaitingBlock() {
  if (waitingBlockPosted_ && hwnd != nullptr) KillTimer(hwnd, kPlaceTimerId);
  waitingBlockPosted_ = false;
  placeAfterPaint_ = false;
  if (ReadingWaits()) {
    // A block of the body first, as many lines as take about the budget.
    const auto start = std::chrono::steady_clock::now();
    ReadWaitingLines(lines.GetCount() - 1 + readBlock_);
    readBlock_ = NextBlockSize(readBlock_, std::chrono::steady_clock::now() - start, kReadBudget,
                               std::min(kMinReadBlock, readBlockLines), kMaxReadBlock);
  }
  const auto start = std::chrono::steady_clock::now();
  EnsurePlaced(std::min(lines.GetCount() - 1, PlacedLineCount() + waitingBlockLines_));
  if (ReadingWaits()) ScheduleWaitingBlock();
  waitingBlockLines_ = NextBlockSize(waitingBlockLines_, std::chrono::steady_clock::now() - start, kBlockBudget,
                                     kMinWaitingBlock, kMaxWaitingBlock);
  if (scrollInfoStale_) UpdateScrollInfo();
}

int CEditCtrl::DocumentBottomEstimate() const {
  const int count = lines.GetCount();
  const CLineBlock* last = lines.GetItem(count - 1);
  if (last == nullptr) return 0;
  const int placed = PlacedLineCount();
  if (placed >= count || placed <= 0) return last->rect.bottom;
  // The waiting lines as tall, on average, as the placed ones.
  const int top = lines.GetItem(0)->rect.top;
  const int next = lineEntries_[static_cast<std::size_t>(placed)].y;
  const long long perLine = std::max(1LL, static_cast<long long>(next - top) / placed);
  return static_cast<int>(std::min<long long>(next + perLine * (count - placed), 1 << 30));
}

void CEditCtrl::UniteIntoExtent(BlockExtent& block, const CLineBlock& line) {
  UnionRect(&block.rect, &block.rect, &line.rect);
  block.widest = std::max(block.widest, static_cast<int>(line.rect.right));
  block.top = std::min(block.top, static_cast<int>(line.rect.top));
  block.bottom = std::max(block.bottom, static_cast<int>(line.rect.bottom));
  for (const RECT& row : line.rowRects) {
    block.top = std::min(block.top, static_cast<int>(row.top));
    block.bottom = std::max(block.bottom, static_cast<int>(row.bottom));
  }
  block.floating = block.floating || line.floatingCount > 0;
}

const std::vector<CEditCtrl::BlockExtent>* CEditCtrl::KnownBlockExtents() const {
  const int blocks = (lines.GetCount() + kExtentBlock - 1) / kExtentBlock;
  return static_cast<int>(blockExtents_.size()) == blocks && !lineEntries_.empty() ? &blockExtents_ : nullptr;
}

int CEditCtrl::PlacedLinesWidest() const {
  const int placed = PlacedLineCount();
  int widest = 0;
  int from = 0;
  // Whole blocks of placed lines answer from their extents; the rest line by line.
  if (const std::vector<BlockExtent>* extents = KnownBlockExtents()) {
    const int blocks = placed / kExtentBlock;
    for (int b = 0; b < blocks; ++b) widest = std::max(widest, (*extents)[static_cast<std::size_t>(b)].widest);
    from = blocks * kExtentBlock;
  }
  for (int i = from; i < placed; ++i) widest = std::max(widest, static_cast<int>(lines.GetItem(i)->rect.right));
  return widest;
}

int CEditCtrl::UpdateScrollInfo() {
  // SetScrollInfo shows or hides a bar, which sends WM_SIZE back here; the outer call
  // finishes the work.
  if (hwnd == nullptr || updatingScroll_) return 1;
  updatingScroll_ = true;
  scrollInfoStale_ = false;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{updatingScroll_};

  RECT client{};
  bool rangeChanged = false;
  bool sizeChanged = false;
  // The plain display follows the client width; a bar that appears or vanishes changes
  // that width once, and the lines then wrap in the new width (which cannot bring the
  // bar back: wider lines are never taller).
  for (int round = 0; round < 3; ++round) {
    GetClientRect(hwnd, &client);
    if (!SameRect(client, clientRect)) {
      sizeChanged = true;
      clientRect = client;
      EnsurePageBitmap(hwnd);
    }
    const bool plain = (styleFlags & QLS_NOPAGEFRAME) != 0;
    if (plain && layoutWidth >= 0 && GetPageFrame().columnWidth != layoutWidth) {
      Reformat(0, 0);
      InvalidateRect(nullptr, false);
    }
    const int clientWidth = client.right - client.left;
    const int clientHeight = client.bottom - client.top;
    SCROLLINFO v = verticalScroll;
    SCROLLINFO h = horizontalScroll;
    v.fMask = h.fMask = SIF_ALL;
    v.nMin = h.nMin = 0;
    if (plain) {
      const CLineBlock* last = lines.GetItem(lines.GetCount() - 1);
      const int bottom = DocumentBottomEstimate();
      int widest = PlacedLinesWidest();
      if ((styleFlags & QLS_DIALOG) != 0) {
        v.nMax = bottom;
        widest = last != nullptr && !last->rowRects.empty() ? last->rowRects.back().right : 0;
      } else {
        v.nMax = bottom + 50;
      }
      h.nMax = widest > clientWidth ? widest : 0;
    } else {
      const RECT& paper = pageSettings.paperRect;
      v.nMax = (paper.bottom - paper.top + kPageGap) * std::max(pageCount, 1);
      h.nMax = paper.right - paper.left + kPageGap;
    }
    v.nPage = static_cast<UINT>(std::max(clientHeight, 0));
    h.nPage = static_cast<UINT>(std::max(clientWidth, 0));

    const bool hadVertical = win::IsScrollBarVisible(hwnd, SB_VERT);
    const bool hadHorizontal = win::IsScrollBarVisible(hwnd, SB_HORZ);
    auto write = [&](int bar, SCROLLINFO& record, const SCROLLINFO& wanted, std::uint32_t noBarStyle) {
      if ((styleFlags & noBarStyle) != 0) {
        record = SCROLLINFO{};
        record.fMask = SIF_ALL;
        return;
      }
      if (record.nMin == wanted.nMin && record.nMax == wanted.nMax && record.nPage == wanted.nPage) return;
      if (record.nMax != wanted.nMax) rangeChanged = true;
      SCROLLINFO out = wanted;
      out.nPos = record.nPos;
      SetScrollInfo(bar, out, true);
      record = wanted;
      record.nPos = out.nPos;
      if (scrollBarLock == 0) {
        SCROLLINFO back;
        back.fMask = SIF_ALL;
        if (GetScrollInfo(hwnd, bar, &back)) record = back;
      }
    };
    write(SB_VERT, verticalScroll, v, QLS_NOVSCROLL);
    write(SB_HORZ, horizontalScroll, h, QLS_NOHSCROLL);
    if (hadVertical == win::IsScrollBarVisible(hwnd, SB_VERT) && hadHorizontal == win::IsScrollBarVisible(hwnd, SB_HORZ)) {
      break;
    }
    InvalidateRect(nullptr, false);
  }

  // Pages narrower or lower than the client area stand in its middle.
  const int clientWidth = client.right - client.left;
  const int clientHeight = client.bottom - client.top;
  if ((styleFlags & QLS_NOPAGEFRAME) != 0) {
    scrollX = scrollY = 0;
  } else {
    const int rangeX = horizontalScroll.nMax - horizontalScroll.nMin;
    const int rangeY = verticalScroll.nMax - verticalScroll.nMin;
    scrollX = rangeX < clientWidth ? (clientWidth - rangeX) / 2 + 10 : 10;
    scrollY = rangeY < clientHeight ? (clientHeight - rangeY) / 2 + 10 : 10;
  }

  SetSelection(caretNode, anchorNode, 0, 0);
  // The marks of the reading highlight follow the lines to where they now stand.
  if (highlightMode && speechEcho) SetMarkedRanges(markedRanges[0], markedRanges[1]);
  if (rangeChanged && !sizeChanged) InvalidateRect(nullptr, false);
  return IsRectEmpty(&client) ? 0 : 1;
}

bool CEditCtrl::EnsurePageBitmap(HWND window) {
  if (window == nullptr) return false;
  RECT client{};
  GetClientRect(window, &client);
  const int width = client.right - client.left;
  const int height = client.bottom - client.top;
  // Made a scroll bar larger each way, so that a bar coming or going keeps it.
  BITMAP info{};
  if (pageObject != nullptr && width > 0 && height > 0 && GetObjectW(pageObject, sizeof(info), &info) != 0 &&
      win::AreaServes({info.bmWidth, info.bmHeight}, width, height)) {
    return true;
  }
  if (pageObject != nullptr) DeleteObject(pageObject);
  pageObject = nullptr;
  if (width <= 0 || height <= 0) return false;
  HDC dc = GetDC(window);
  const win::PixelArea made = win::AreaWithScrollBars(width, height);
  pageObject = CreateCompatibleBitmap(dc, made.width, made.height);
  ReleaseDC(window, dc);
  return pageObject != nullptr;
}

POINT CEditCtrl::ViewOrigin() const { return POINT{horizontalScroll.nPos - scrollX, verticalScroll.nPos - scrollY}; }
