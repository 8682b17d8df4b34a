// The written long division: filling in its working from the divisor and dividend, and
// the small helpers of the markup side that live with it.
//
// A written long division is an aligned array node (NF_BASELINE) of code 7299. Its
// body's rows end at column separators (newline codes) and the closing Null node: row 0
// holds the divisor, row 1 the dividend, row 2 the quotient (then, after a tab, the
// remainder), and the rows after it the products and differences of each step.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/xml/Node.h"

class CCharNode;
class CCharNodes;

// What completing a long division asks of the edit control.
class ILongDivisionHost {
 public:
  virtual ~ILongDivisionHost() = default;
  // Records the node's whole line for undo, before it changes.
  virtual void RecordLineContents(CCharNode* node) = 0;
  // Lays the changed lines out again.
  virtual void Reformat() = 0;
  virtual void PutCaretOn(CCharNode* node) = 0;
  virtual void NotifyParent(int code) = 0;
};

// The operands are refused beyond these lengths: the divisor must keep every partial
// remainder x 10 + 9 within 64 bits, and the grid is dividend digits squared.
inline constexpr std::size_t kMaxDivisorDigits = 17;
inline constexpr std::size_t kMaxDividendDigits = 64;

// The texts of the working: divisor, dividend, the quotient row (with "\t" and the
// remainder when it is not 0), and two rows (product, difference) per non-zero
// quotient digit, each ending in "\n" but the last. Empty when an operand is empty,
// 0, not all digits or too long.
std::vector<std::string> BuildLongDivisionRows(std::string_view divisor, std::string_view dividend);

// The long division that node is, or lies in; null when none.
CCharNode* FindLongDivisionNode(CCharNode* node);

// Completes the long division of node (or the one it lies in): true when its body was
// rebuilt; false, changing nothing, when there is none or its operands are not usable.
bool CompleteLongDivision(ILongDivisionHost& host, CCharNode* node);

// Appends math nodes for each character: digits by their own character, space as
// "Space", tab as "cdots", newline as "NewLine", character 7 as "Null". False at the
// first other character or a missing entity (the nodes before it stay).
bool AppendPatternNodes(CCharNodes* seq, std::string_view text);

// 0-9 for "0"-"9", else 0.
int DigitValue(char16_t ch);

// Orders table cell elements by their "row" attribute, then by "col" (decimal, missing
// or unreadable as 0): a less-than comparator for sorting.
bool CompareCellsByRowCol(const xml::Node& a, const xml::Node& b);
