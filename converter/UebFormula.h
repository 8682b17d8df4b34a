// UEB technical notation of formulas, for the Unified English Braille export
// (UebWriter.cpp), and the liblouis translation that formulas and text share.
//
// Runs of plain symbols (letters, digits, operators, Greek) go through the grade 1
// table, which carries liblouis's UEB mathematics and so places the numeric and grade 1
// indicators; the structures liblouis cannot see in a linear text are ours: fractions
// (open, line, close indicators; the complex ones around a fraction that holds a
// fraction), roots (open and close, the index as a superscript after the opening),
// scripts (level indicators, grouped when more than one item; primes stay on the base
// level), limits (directly below, directly above), function names (a space before
// their argument, as in print), equation numbers (a space apart from the formula) and
// arrays (on the formula's own line a row a line, each between the array's brackets).
//
// Braille is braille ASCII (the upper form). A character the tables do not know is
// written as a transcriber-defined sign of its own, never as liblouis's escape text.
#pragma once

#include <liblouis/liblouis.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/xml/Node.h"

namespace converter::ueb {

// Indicators the text writer shares, in braille ASCII.
inline constexpr std::string_view kSuperscript = "9";
inline constexpr std::string_view kSubscript = "5";
inline constexpr std::string_view kGrade1Word = ";;";
inline constexpr std::string_view kGrade1Symbol = ";";

// The transcriber-defined print sign of the index-th character no braille table covers
// (in order of first use): UEB's seven signs (dots 4, 45, 456, 5, 46, 56 or 6 before
// 3456), then signs of two of those prefix cells (the eighth dots 4, 4, 3456), of three,
// and so on. One sign stands for one character throughout a file; the closing
// transcriber's note names each.
const std::string& TranscriberSign(std::size_t index);

// Where some cells stand in a translation.
struct Span {
  std::size_t start = 0;
  std::size_t length = 0;
};

// One piece of a line: cells that stay together, or a space between words.
struct Piece {
  std::string cells;
  bool space = false;
  bool math = false;     // a formula's symbol: a break before it takes the continuation indicator
  bool grade1 = false;   // a contraction could misread it: in grade 2 its sequence is a grade 1 word
  bool lineEnd = false;  // the line ends here (between the rows of an array)
  bool breakBefore = false;  // a comparison or operation sign: a long formula breaks best before it
};

// The braille ASCII of text through the table list; false when liblouis fails. A
// character the tables do not know is added to unknown (once, in order of first use) and
// written as the transcriber-defined sign of its place there; in contracted (grade 2)
// text the first sign takes the grade 1 symbol indicator, since it reads as a
// contraction. forms is empty or holds the emphasis (liblouis typeform bits) of each
// UTF-16 unit of text. signs, when given, receives where each sign stands in out.
bool Translate(const char* tables, std::u16string_view text, std::string& out, std::u32string& unknown,
               const std::vector<formtype>& forms = {}, bool contracted = false, std::vector<Span>* signs = nullptr);

// The text nodes of a node.
std::u16string OwnText(const xml::Node& node);

// A code-table entity as its character; a name the table does not know stays as it is.
std::u16string EntityCharacter(const std::u16string& name, const xml::Node& element);

// Whether a box is an equation number: 1 "eqno" (on the right), -1 "leqno" (on the
// left), else 0.
int NumberSide(const xml::Node& box);

// The pieces of a formula, which a line may break between. Also the braille of a word
// of text with print scripts, built from its text runs and levels.
class UebFormula {
 public:
  UebFormula(const char* tables, std::u32string& unknown) : tables_(tables), unknown_(unknown) {}
  // A formula block (mblock).
  void Block(const xml::Node& block) { Sequence(block); }
  // Text of a word, as it is printed.
  void Text(std::u16string_view text) { run_ += text; }
  // A print sub- or superscript of a word: the level indicator covers one item, so
  // anything more is grouped.
  void Level(std::string_view indicator, const std::u16string& content);

  // The pieces so far; false when a translation failed.
  bool Finish(std::vector<Piece>& out);

 private:
  // An indicator; an opening one (a script's level, a group's, a fraction's, a root's
  // opening) stays on the line of what it opens.
  void Emit(std::string_view cells, bool opening = false);

  void Push(std::string cells, bool grade1 = false);
  void Space();
  void LineEnd();

  // A translated run as its symbols: prefix cells with the cell they modify, a number
  // with its numeric indicator and all of its digits, a letter with its primes, a
  // transcriber-defined sign alone. A whole run (a function name) is one symbol. A
  // letter a-j right after a number takes the grade 1 indicator, or it would read as a
  // digit.
  void FlushRun(bool whole = false);

  // The children of a node in order. A function name stands apart from an argument
  // that follows it (sin x), not from a bracket or an operator (sin(x), sin + ...). A
  // comma before a number separates items ({1, 2, 3}): a space follows it, so that the
  // next number takes its own numeric indicator and the two do not read as 1,2.
  void Sequence(const xml::Node& node);
  // Siblings from first up to stop (a null stop: to the last).
  void Children(const xml::Node& first, const xml::Node& stop);

  // The content of a link, one level in from the formula's own line.
  void Link(const xml::Node& link);

  // Whether the element was a function name.
  bool Element(const xml::Node& element);

  // A link's content, between grouping indicators unless it is one item.
  void Grouped(const xml::Node& link);

  // A script covers one item: what follows it is back on the base level, so the run
  // ends with it (a digit after a numeric script starts a number of its own).
  void Script(std::string_view indicator, const xml::Node& link);

  // A simple numeric fraction: the numeric indicator, the digits, the fraction line.
  void NumericFraction(const std::u16string& numerator, const std::u16string& denominator);

  // A fraction: the simple numeric form for digits over digits, else the general
  // indicators, or the complex ones when the numerator or denominator holds a fraction.
  void Fraction(const xml::Node& upper, const xml::Node& under);

  // An equation number, in parentheses as printed, a space apart from its formula.
  void EquationNumber(const xml::Node& box, int side);

  // One row of an array: its cells (parted by Tab units) and its equation number.
  struct Row {
    std::vector<std::vector<Piece>> cells;
    std::vector<Piece> number;
    int numberSide = 0;
  };

  // The pieces a node writes, apart from the formula's own.
  template <typename Write>
  std::vector<Piece> Apart(Write write);

  Row ArrayRow(const xml::Node& elem);

  // An array's rows. In the formula's own line a row is a line of its own, between the
  // array's brackets, its cells a space apart; the rows of an equation array or a
  // written calculation are each one expression. Inside a script or a fraction the rows
  // stay on the line, each grouped. The brackets of an array of more than one row are
  // print's tall ones, UEB's enlarged grouping enclosures (dot 6 before each).
  void Array(const xml::Node& array);

  // Whether the unit was a function name.
  bool Unit(const xml::Node& unit);

  const char* tables_;
  std::u32string& unknown_;
  std::vector<Piece> pieces_;
  std::u16string run_;
  std::string prefix_;    // opening indicators waiting for what they open
  bool numeric_ = false;  // the last piece ends in numeric mode
  int depth_ = 0;         // links entered: 0 on the formula's own line
  bool ok_ = true;
};

}  // namespace converter::ueb
