#include "editctl/render/RowPrints.h"

#include <algorithm>

#include "editctl/model/CharNode.h"
#include "editctl/model/CharNodes.h"
#include "editctl/model/LineBlock.h"
#include "editctl/render/Renderer.h"
#include "platform/win/Rect.h"

namespace {

// One step of a 64-bit FNV-1a digest, a word at a time.
constexpr std::uint64_t kDigestStart = 14695981039346656037ull;
std::uint64_t Mix(std::uint64_t digest, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) {
    digest ^= (value >> (8 * i)) & 0xFF;
    digest *= 1099511628211ull;
  }
  return digest;
}
std::uint64_t MixRect(std::uint64_t digest, const RECT& r) {
  digest = Mix(digest, static_cast<std::uint32_t>(r.left) | (std::uint64_t{static_cast<std::uint32_t>(r.top)} << 32));
  return Mix(digest, static_cast<std::uint32_t>(r.right) | (std::uint64_t{static_cast<std::uint32_t>(r.bottom)} << 32));
}
std::uint64_t MixText(std::uint64_t digest, const char16_t* text, int length) {
  digest = Mix(digest, static_cast<std::uint64_t>(length));
  for (int i = 0; text != nullptr && i < length; ++i) digest = Mix(digest, text[i]);
  return digest;
}

// Whether the node draws what the rows cannot follow node by node: a picture, a table,
// an equation array numbered at the margin.
bool DrawnWhole(const CCharNode& node) {
  if (node.IsPicture() || node.TableData() != nullptr) return true;
  for (int k = 0; k < node.links.GetCount(); ++k) {
    const CCharNodes* link = node.links.GetItem(k);
    if (link != nullptr && link->IsNumberedEqnArray()) return true;
  }
  return false;
}

std::uint64_t NodeDigest(const CCharNode& node) {
  std::uint64_t digest = Mix(kDigestStart, reinterpret_cast<std::uintptr_t>(&node));
  digest = MixRect(digest, node.rect);
  digest = Mix(digest, node.flags);
  digest = Mix(digest, static_cast<std::uint64_t>(node.ch) | (std::uint64_t{node.kind} << 32) |
                           (std::uint64_t{node.level} << 40));
  digest = Mix(digest, reinterpret_cast<std::uintptr_t>(node.CodeData()));
  int length = 0;
  const char16_t* text = node.GetUnicodeText(&length);
  digest = MixText(digest, text, length);
  const std::optional<std::u16string>& ruby = node.RubyText();
  digest = Mix(digest, ruby.has_value() ? 1 : 0);
  if (ruby.has_value()) digest = MixText(digest, ruby->data(), static_cast<int>(ruby->size()));
  digest = Mix(digest, static_cast<std::uint8_t>(node.RubyLevel()));
  digest = Mix(digest, reinterpret_cast<std::uintptr_t>(node.SpanData()));
  return digest;
}

// What the line draws of its own beside its nodes.
std::uint64_t LineDigest(const CLineBlock& line) {
  std::uint64_t digest = Mix(kDigestStart, static_cast<std::uint64_t>(line.GetLineStyle()));
  digest = Mix(digest, static_cast<std::uint64_t>(line.GetPageMark()));
  digest = Mix(digest, static_cast<std::uint64_t>(line.contentIndent));
  digest = Mix(digest, static_cast<std::uint64_t>(line.GetParagraphAttributeNumber("read_mode", -1, false)));
  for (const char* name : {"sumiji", "nabcc", "braille", "braille_modified"}) {
    digest = Mix(digest, line.FindParagraphAttribute(name) ? 1 : 0);
  }
  return digest;
}

// A node's box as far as what it draws may reach: a zero-width mark (a line end, a
// separator) draws beside its place, as wide as it is high.
RECT Reach(const RECT& box) {
  RECT reach = box;
  if (reach.right <= reach.left) reach.right = reach.left + (reach.bottom - reach.top);
  return reach;
}


}  // namespace

std::optional<LinePrint> PrintLine(const CLineBlock& line) {
  const int rows = line.GetRowCount();
  if (rows <= 0 || static_cast<int>(line.rowRects.size()) != rows || line.rowStarts.back() != line.GetFlatCount()) {
    return std::nullopt;
  }
  LinePrint print;
  print.line = &line;
  print.rect = line.rect;
  print.rowRects = line.rowRects;
  print.lineDigest = LineDigest(line);
  print.rows.resize(static_cast<std::size_t>(rows));
  for (int r = 0; r < rows; ++r) {
    const int from = line.rowStarts[static_cast<std::size_t>(r)];
    const int to = line.rowStarts[static_cast<std::size_t>(r) + 1];
    if (from > to) return std::nullopt;
    std::vector<RowPrint::Node>& nodes = print.rows[static_cast<std::size_t>(r)].nodes;
    nodes.reserve(static_cast<std::size_t>(to - from));
    for (int f = from; f < to; ++f) {
      const CCharNode* node = line.GetFlatNode(f);
      if (node == nullptr || DrawnWhole(*node)) return std::nullopt;
      nodes.push_back(RowPrint::Node{NodeDigest(*node), node->links.GetCount() > 0 ? HeldBox(*node) : node->rect});
    }
  }
  return print;
}

std::optional<std::vector<RECT>> ChangedRowAreas(const LinePrint& before, const LinePrint& now, bool widthDrawn) {
  const auto sameHeight = [](const RECT& a, const RECT& b) { return a.top == b.top && a.bottom == b.bottom; };
  if (before.line != now.line || !sameHeight(before.rect, now.rect) || before.lineDigest != now.lineDigest ||
      (widthDrawn && before.rect != now.rect) || before.rowRects.size() != now.rowRects.size() ||
      before.rows.size() != now.rows.size() ||
      !std::equal(before.rowRects.begin(), before.rowRects.end(), now.rowRects.begin(), sameHeight)) {
    return std::nullopt;
  }
  std::vector<RECT> areas;
  for (std::size_t r = 0; r < now.rows.size(); ++r) {
    const std::vector<RowPrint::Node>& a = before.rows[r].nodes;
    const std::vector<RowPrint::Node>& b = now.rows[r].nodes;
    // The nodes alike at the start and at the end of the row stand as they stood.
    std::size_t head = 0;
    while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
    std::size_t tail = 0;
    while (tail < a.size() - head && tail < b.size() - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) ++tail;
    RECT area{};
    for (std::size_t i = head; i < a.size() - tail; ++i) {
      const RECT reach = Reach(a[i].box);
      UnionRect(&area, &area, &reach);
    }
    for (std::size_t i = head; i < b.size() - tail; ++i) {
      const RECT reach = Reach(b[i].box);
      UnionRect(&area, &area, &reach);
    }
    if (!IsRectEmpty(&area)) areas.push_back(area);
  }
  return areas;
}
