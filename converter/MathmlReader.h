// MathML into OML: the reverse of the XHTML+MathML export (MathmlWriter), for the
// MathML file import.
//
// Input is a MathML file (a `math` root) or an XHTML/HTML page that is well-formed XML;
// every `math` element becomes an `mblock`, the text around it paragraphs (`p`):
// block elements (p, div, h1-h6, li, td...) and `br` end a paragraph, white space is
// collapsed as a browser does, and `head`, `script` and `style` are left out. A formula
// shown as a block (display="block", or a `math` root) has a paragraph of its own.
//
// Presentation MathML is mapped back through the same tables the writer uses:
//   mi, mo, mn, mtext, ms   units: ASCII and unknown characters plain, others by the
//                           entity forms' characters (entity="1"), mathematical
//                           alphanumerics as their letter with bold/italic/style
//   mfrac                   frac (upper over under)      msqrt / mroot  sqrt (index: upper)
//   msub, msup, msubsup     rsub / rsup on the base's last unit
//   munder, mover, munderover  under / upper limits; an accent (accent="true", or an
//                           accent character) becomes the accent unit over its base
//   mmultiscripts           rsub, rsup, lsub, lsup
//   mtable / mtr / mtd      marray, cells split by Tab units, type from the fences
//                           around it (parenthesis, bracket, curly, angle, vert, norm)
//   mfenced                 its fences and separators as units (around a table: marray)
//   mspace                  a Space unit;  mstyle displaystyle  span displaystyle
// annotations, mphantom and the invisible operators (U+2061-U+2064) are left out.
//
// Nothing is half-read: the paragraphs are added to the body only when the whole input
// was read. Reading never resolves external entities, DTDs or the network; a DOCTYPE is
// skipped and the HTML entities a page may use are replaced by their characters.
#pragma once

#include <string>
#include <string_view>

#include "platform/xml/Node.h"

namespace converter {

enum class MathmlReadStatus {
  Ok,
  CannotOpen,     // the file cannot be read
  NotWellFormed,  // the input is not well-formed XML (line and reason given)
  NoFormula,      // the input holds no `math` element
};

struct MathmlReadResult {
  MathmlReadStatus status = MathmlReadStatus::Ok;
  long line = 0;          // NotWellFormed: where, counted from 1
  std::u16string reason;  // NotWellFormed: the parser's words
  int formulas = 0;       // Ok: the `math` elements read
  int paragraphs = 0;     // Ok: the paragraphs added
  explicit operator bool() const { return status == MathmlReadStatus::Ok; }
};

// Reads the MathML or XHTML text (UTF-8) into paragraphs appended to `body`, an element
// of an OML document. On failure the body is unchanged.
MathmlReadResult ReadMathmlText(std::string_view utf8, xml::Node body);
// The same for a file.
MathmlReadResult ReadMathmlFile(const std::string& path, xml::Node body);

}  // namespace converter
