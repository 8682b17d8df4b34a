// OML formulas as MathML Core presentation markup, for the XHTML export.
//
// A formula block becomes
//   <math display="inline|block"><semantics><mrow>...</mrow>
//     <annotation encoding="application/x-tex">its LaTeX</annotation></semantics></math>
// with the structures of the block mapped one to one:
//   frac (upper over under)         mfrac
//   sqrt (under; index upper/lsup)  msqrt / mroot
//   rsub / rsup                     msub / msup / msubsup; a second-level script
//                                   (`mode` 2) is a script of the first-level one
//   lsub / lsup                     mmultiscripts with mprescripts
//   upper / under on an operator    munderover / munder / mover (integrals: msubsup)
//   accent (base in under)          mover accent="true" (underline, underbrace: munder)
//   marray                          mtable in stretchy mo delimiters; rows split at Tab
//   tex, text                       mtext
// Tokens come from the entity forms (mi/mo/mn/mtext), else from the code table's
// character; styled letters use the Unicode mathematical alphanumerics, since MathML
// Core keeps only mathvariant="normal".
#pragma once

#include <string>
#include <string_view>

#include "converter/MarkupOut.h"
#include "platform/xml/Node.h"

namespace converter {

// The block `mblock` (or `MathBlock`) as one `math` element.
void WriteMathml(const xml::Node& block, bool display, MarkupOut& out);

// The text an entity name stands for in running text (UTF-8): the entity form's
// character, else the code table's; empty when the name has neither.
std::string EntityCharacter(std::string_view name, bool italic = false, bool bold = false);

}  // namespace converter
