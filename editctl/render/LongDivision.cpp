/*
 * Works out a written long division as rows of text and replaces the body of a division array with
 * them. CompleteLongDivision climbs to the enclosing division, reads its first two rows as
 * operands, lets BuildLongDivisionRows do the arithmetic on a grid as wide as the dividend, and
 * turns the texts into nodes through AppendPatternNodes. The new nodes are gathered aside and
 * moved in only after the last check that can refuse them. The digit and cell comparison helpers
 * at the end stand apart from this path.
 */
#include "editctl/render/LongDivision.h"

#include <charconv>
#include <cstdint>
#include <memory>

#include "editctl/model/NodeGeometry.h"
#include "editctl/model/NodeModel.h"
#include "platform/text/Encoding.h"

namespace {

constexpr int kEnUpdate = 1024;

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Keeps the last character, so "000" becomes "0" and not an empty text.
std::string_view StripLeadingZeros(std::string_view s) {
  while (s.size() > 1 && s.front() == '0') s.remove_prefix(1);
  return s;
}

// The number written in the first `count` characters of row; spaces count as 0.
bool RowPrefixValue(const std::string& row, std::size_t count, std::uint64_t* out) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < count && i < row.size(); ++i) {
    // A space is an empty grid cell, so " 16" reads as 16.
    const int digit = row[i] == ' ' ? 0 : row[i] - '0';
    // Tested before the multiplication, so value cannot wrap; on refusal *out stays unwritten.
    if (value > (UINT64_MAX - 9) / 10) return false;
    value = value * 10 + static_cast<std::uint64_t>(digit);
  }
  *out = value;
  return true;
}

// Writes value right-aligned into the first `count` characters of row; 0 writes nothing.
void WriteRightAligned(std::string& row, std::size_t count, std::uint64_t value) {
  if (value == 0) return;
  const std::string text = std::to_string(value);
  // A number wider than the field leaves the row blank; the unsigned subtraction below would wrap
  // otherwise.
  if (text.size() > count) return;
  row.replace(count - text.size(), text.size(), text);
}

// The text of a body row: the characters of its nodes up to its separator.
bool RowDigits(const CCharNodes& body, int& position, std::string& out) {
  out.clear();
  for (; position < body.GetCount(); ++position) {
    const CCharNode* node = body.GetItem(position);
    if (IsColumnSeparator(*node)) {
      // Steps past the separator so that the next call starts on the following row.
      ++position;
      return true;
    }
    const char32_t ch = node->GetCharCode();
    if (ch < U'0' || ch > U'9' || node->links.GetCount() > 0) {
      // Anything but a bare digit becomes '?', which AllDigits refuses later, so a digit with
      // links of its own stops the completion.
      out += '?';
    } else {
      out += static_cast<char>(ch);
    }
  }
  return !out.empty();
}

}  // namespace

std::vector<std::string> BuildLongDivisionRows(std::string_view divisorText, std::string_view dividendText) {
  if (!AllDigits(divisorText) || !AllDigits(dividendText)) return {};
  const std::string_view dText = StripLeadingZeros(divisorText);
  const std::string_view gText = StripLeadingZeros(dividendText);
  if (dText.size() > kMaxDivisorDigits || gText.size() > kMaxDividendDigits) return {};
  std::uint64_t d = 0;
  std::from_chars(dText.data(), dText.data() + dText.size(), d);
  if (d == 0 || gText == "0") return {};

  // Quotient digit by digit: every partial remainder stays below d.
  const std::size_t n = gText.size();
  std::string quotient(n, ' ');
  std::uint64_t remainder = 0;
  bool leading = true;
  for (std::size_t i = 0; i < n; ++i) {
    remainder = remainder * 10 + static_cast<std::uint64_t>(gText[i] - '0');
    const std::uint64_t digit = remainder / d;
    remainder %= d;
    // Zeros before the first non-zero digit stay blank, but the last column is always filled: 5
    // divided by 7 gives the quotient "0" and remainder 5.
    if (digit != 0 || !leading || i + 1 == n) {
      quotient[i] = static_cast<char>('0' + digit);
      leading = false;
    }
  }

  const std::string dividendRow(gText);
  std::vector<std::string> steps;
  std::size_t current = 0;  // index of the current remainder row in steps, once started
  bool started = false;
  // For 816 / 4 the quotient is "204". Digit 2 adds "8  " and a blank difference, into which the 1
  // is brought down: " 1 ". Digit 0 adds no rows and only brings down the 6: " 16". Digit 4 reads
  // 16 from that row, adds " 16" and ends with a blank difference.
  for (std::size_t i = 0; i < n; ++i) {
    const int v = quotient[i] == ' ' ? 0 : quotient[i] - '0';
    if (v == 0) {
      // A zero digit after the first step still brings the next digit down.
      if (started && i + 1 < n) steps[current][i + 1] = dividendRow[i + 1];
      continue;
    }
    const std::string source = started ? steps[current] : dividendRow;
    std::uint64_t t = 0;
    // t is the same partial dividend the quotient digit was taken from, so product never exceeds t
    // and the difference cannot wrap.
    if (!RowPrefixValue(source, i + 1, &t)) return {};
    const std::uint64_t product = static_cast<std::uint64_t>(v) * d;
    steps.emplace_back(n, ' ');
    WriteRightAligned(steps.back(), i + 1, product);
    steps.emplace_back(n, ' ');
    WriteRightAligned(steps.back(), i + 1, t - product);
    if (i + 1 < n) steps.back()[i + 1] = dividendRow[i + 1];
    current = steps.size() - 1;
    started = true;
  }

  std::vector<std::string> rows;
  rows.push_back(std::string(dText) + "\n");
  rows.push_back(std::string(gText) + "\n");
  rows.push_back(quotient + (remainder != 0 ? "\t" + std::to_string(remainder) + "\n" : std::string("\n")));
  for (std::size_t k = 0; k < steps.size(); ++k) rows.push_back(steps[k] + (k + 1 < steps.size() ? "\n" : ""));
  return rows;
}

CCharNode* FindLongDivisionNode(CCharNode* node) {
  // Starts at node itself and climbs, so the innermost division wins when they are nested.
  for (CCharNode* at = node; at != nullptr; at = at->GetParentNode()) {
    if ((at->flags & NF_BASELINE) != 0 && IsCode(at->GetCodeDataForDisplay(false), CODE_HISSAN_DIV)) return at;
  }
  return nullptr;
}

bool CompleteLongDivision(ILongDivisionHost& host, CCharNode* node) {
  CCharNode* division = FindLongDivisionNode(node);
  if (division == nullptr) return false;
  CCharNodes* body = division->links.FindLink(LK_ARRAY);
  if (body == nullptr) return false;
  int position = 0;
  std::string divisor;
  std::string dividend;
  if (!RowDigits(*body, position, divisor) || !RowDigits(*body, position, dividend)) return false;
  const std::vector<std::string> rows = BuildLongDivisionRows(divisor, dividend);
  if (rows.empty()) return false;

  // Build the new body aside first, so that a failure leaves the array as it was.
  CCharNodes fresh;
  for (const std::string& row : rows) {
    if (!AppendPatternNodes(&fresh, row)) return false;
  }
  if (fresh.IsEmpty() || !fresh.GetLast()->IsNull()) {
    if (!AppendPatternNodes(&fresh, "\a")) return false;
  }

  // Undo is recorded only after every check has passed and before the first change. From here on
  // only division is used, because node may be one of the nodes being removed.
  host.RecordLineContents(division);
  body->RemoveAll();
  while (!fresh.IsEmpty()) {
    // Taking index 0 each time keeps the order and empties fresh, which ends the loop.
    std::unique_ptr<CCharNode> moved = fresh.DetachNode(0);
    body->AppendNode(std::move(moved));
  }
  body->RenumberNodes();
  if (CCharNodes* line = body->GetLineBlock()) {
    line->ClearFlatNodes();
    line->MarkChanged();
  }
  // The caret is placed after the new layout, and the parent hears of the change last.
  host.Reformat();
  host.PutCaretOn(division);
  host.NotifyParent(kEnUpdate);
  return true;
}

bool AppendPatternNodes(CCharNodes* seq, std::string_view text) {
  if (seq == nullptr) return false;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      if (seq->AppendNewNode(NK_MATH, static_cast<char32_t>(c)) == nullptr) return false;
      continue;
    }
    const char* entity = nullptr;
    switch (c) {
      case ' ': entity = "Space"; break;
      case '\t': entity = "cdots"; break;
      case '\n': entity = "NewLine"; break;
      case '\a': entity = "Null"; break;
      default: return false;
    }
    // Looks the entity up before a node is made from its name.
    if (FindEntityRecord(entity) == nullptr) return false;
    if (seq->AppendNode(CCharNode::FromEntity(entity, NK_MATH, seq)) == nullptr) return false;
  }
  return true;
}

// A result of 0 does not tell "0" from a character that is no digit.
int DigitValue(char16_t ch) { return ch >= u'0' && ch <= u'9' ? ch - u'0' : 0; }

namespace {
int IntAttribute(const xml::Node& element, std::string_view name) {
  const std::string value = text::Utf16ToUtf8(element.getAttribute(name));
  int out = 0;
  const char* begin = value.data();
  // std::from_chars does not accept a leading plus sign, so it is skipped here.
  if (!value.empty() && value.front() == '+') ++begin;
  // Trailing text is ignored ("12px" gives 12); a value outside the range of int gives 0.
  if (std::from_chars(begin, value.data() + value.size(), out).ec != std::errc()) return 0;
  return out;
}
}  // namespace

bool CompareCellsByRowCol(const xml::Node& a, const xml::Node& b) {
  const int rowA = IntAttribute(a, "row");
  const int rowB = IntAttribute(b, "row");
  if (rowA != rowB) return rowA < rowB;
  // Equal row and column give false both ways round, as a sort needs.
  return IntAttribute(a, "col") < IntAttribute(b, "col");
}
