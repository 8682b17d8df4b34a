// OML formulas as Office Math (OMML), for the Word document.
//
// A formula block becomes `m:oMath` (inside `m:oMathPara` when displayed) with the
// structures of the block mapped one to one:
//   frac (upper over under)          m:f (m:num, m:den)
//   sqrt (under; index upper/lsup)   m:rad (m:deg hidden when there is no index)
//   rsub / rsup                      m:sSub / m:sSup / m:sSubSup; a second-level script
//                                    is a script of the first-level one
//   lsub / lsup                      m:sPre
//   a big operator with limits       m:nary (limits under and over; integrals at the side)
//   upper / under on other units     m:limLow / m:limUpp (lim, arrows with text)
//   accent (base in under)           m:acc; lines m:bar; braces m:groupChr
//   marray                           m:m rows and columns (cells split at Tab) in m:d
//   a matching bracket pair          m:d around what it encloses
//   tex, Japanese text               m:r with m:nor (normal text)
// Letters are italic (the OMML default); numbers, operators and function names are
// upright (m:sty p); bold and the double-struck, fraktur and script alphabets are run
// properties. Nothing from the document becomes markup (MarkupOut).
#pragma once

#include "converter/MarkupOut.h"
#include "platform/xml/Node.h"

namespace word {

// The block `mblock` (or `MathBlock`) as one `m:oMath` element.
void WriteOmml(const xml::Node& block, converter::MarkupOut& out);

}  // namespace word
