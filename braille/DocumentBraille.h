// A whole OML document, or one of its lines, in Japan Braille Code.
//
// Paragraphs (`p`) are read in document order. Their text goes through BrailleReading
// (MeCab with the NAIST dictionary) and KanaToBraille; the reading of a `ruby` (its `rt`)
// and of a `span` with a `yomi` attribute is given to BrailleReading, so MeCab never
// re-reads it. Formulas (`mblock`) go through FormulaToJapaneseBraille with a blank cell
// before and after them inside text. Tables are written a row to a line, their cells
// parted by a blank; pictures by their alternative text when they have one.
//
// The file form breaks the cells into lines of at most `lineCells` cells, between words
// (at blank cells) where it can and, inside a word longer than a line, between two
// symbols, never inside a prefix and its cell: a line never ends in a cell that governs
// the next one (a cell of dots 4, 5 and 6 only: capital, foreign-letter, formula, voiced,
// semi-voiced, contracted and Greek signs, script indicators, the first cell of two-cell
// signs; the numeral sign; the fraction and root openers; an opening bracket). Each
// paragraph begins on a new line indented by two blank cells, as Japanese braille
// paragraphs are; a continued line, a `br`, a table row and an array row begin at the
// margin. Blanks are never written at a line's end nor at a continued line's start.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/xml/Dom.h"

namespace braille {

struct DocumentBrailleOptions {
  std::size_t lineCells = 32;   // the Japanese braille page's 32 cells to a line
  std::string dictionaryDir;    // MeCab dictionary; empty for the system's NAIST dictionary
};

struct DocumentBrailleResult {
  std::vector<std::u32string> lines;  // Unicode braille cells, one entry per braille line
  std::u16string unconverted;         // characters and symbols written as the full cell
  std::string error;                  // why the document could not be converted at all
  bool ok() const { return error.empty(); }
};

// The document's body as braille lines of at most options.lineCells cells.
DocumentBrailleResult DocumentToJapaneseBraille(const xml::Document& document,
                                                const DocumentBrailleOptions& options = {});

// One line of the document (a `p`, or any node holding inline content) as one unbroken
// run of cells: lines[0] only, no indentation, array rows parted by a blank cell.
DocumentBrailleResult LineToJapaneseBraille(const xml::Node& line, const DocumentBrailleOptions& options = {});

}  // namespace braille
