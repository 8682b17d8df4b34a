// Formulas in the Japanese mathematical braille notation, as Unicode braille cells
// (U+2800 + dot bits, as KanaToBraille gives them).
//
// The notation of Japanese mathematics braille: the formula indicator before a formula
// that does not begin with a numeral sign; digits with the numeral sign; Latin letters
// bare inside a formula, capitals with the capital sign (two or more capitals with the
// double capital sign); Greek letters with the Greek sign (capital Greek with the
// capital Greek sign); the operators and relations of the symbol table
// (data/braille/ja-math.tsv); fractions in fraction brackets, numerator first;
// roots and roots with an index; right upper and lower scripts (a script of more than
// one item in block brackets; a numeric subscript of a letter as lowered digits);
// big operators and limits with their limits as scripts; function names; accents
// before their base; matrices and arrays a row to a braille line between the matrix
// bracket pieces.
//
// Beyond the notation's own rules, these choices hold (one form for one thing):
//   - after every big operator (with or without limits) its operand follows after a blank;
//     after a function name or lim with its limit, too;
//   - a run of capitals (AB) is one item; a script that carries a script of its own
//     (e^{x^2}) is bracketed; the base of an accent of more than one item is bracketed;
//   - iint and iiint repeat the integral sign; a determinant (vert array) has the bar at
//     both ends of every row, a norm the norm bar (never two absolute value bars, so that
//     |a||b| and a norm differ);
//   - a binomial coefficient (two rows of one cell in parentheses) is the combination nCk;
//   - a written calculation (plus/minus/times/div array) has its operator before the
//     last row;
//   - text of a formula that is not Japanese is written as the formula's own symbols;
//     Japanese text goes between the text marks as kana braille (its reading is the
//     caller's work: a kanji is a full cell);
//   - the equation number is written as a number between round brackets;
//   - the rows of a matrix line up: each cell takes its column's width, and each row
//     begins under the first;
//   - a script holding only a ring or the degree sign (60^\circ) is the degree sign.
// A symbol with no braille becomes the full cell (U+283F) and is listed in
// `unconverted`, never dropped.
#pragma once

#include <string>

#include "platform/xml/Node.h"

namespace braille {

// The line-break mark inside `cells`: a matrix or an array of several rows puts each row
// on a braille line of its own. The blank cells after the mark put the row under the
// first one (counted from the formula's first cell), its columns lined up with those of
// the rows above. A caller writing one line (the braille line) puts one blank cell in
// the place of the mark and its blanks.
inline constexpr char32_t kFormulaLineBreak = U'\n';

struct MathBrailleResult {
  std::u32string cells;         // with kFormulaLineBreak between the rows of arrays
  std::u16string unconverted;   // symbols written as the full cell, in order
  bool ok() const { return unconverted.empty(); }
};

struct MathBrailleOptions {
  // Put the formula indicator (dots 5-6) first unless the formula begins with a
  // numeral sign; the document walk asks for it for every formula it meets.
  bool formulaIndicator = true;
};

// formula: an `mblock` (or `MathBlock`), or any formula element (unit, array, element)
// whose content is written as one formula.
MathBrailleResult FormulaToJapaneseBraille(const xml::Node& formula, const MathBrailleOptions& options = {});

}  // namespace braille
