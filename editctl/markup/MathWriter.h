// The math forms of the node writer: math units, arrays with their elements, the math
// links that carry scripts, fractions, roots and other child sequences of a math node,
// and the `text_style` mark that tells the speech library whether a formula may be
// read as styled text. Names follow the current markup version (see NodeWriter.h).
#pragma once

#include <string_view>

#include "editctl/markup/NodeWriter.h"

// The `type` of an array for its opening code, and the `rightpar` kind of a closing
// code; empty when the code names no kind.
std::u16string_view ArrayOpeningType(int code);
std::u16string_view ArrayClosingType(int code);

// A `munit` (`MathUnit` under 240) for a math node without array body.
xml::Node WriteMathUnit(const CCharNode& node, xml::Document doc, const WriterOptions& options);
// A `marray` (`MathArray`) with its `melem` rows for a node whose array body is body.
xml::Node WriteMathArray(const CCharNode& node, const CCharNodes& body, xml::Document doc,
                         const WriterOptions& options);
// An equation array in reading markup (reading mode 1): a `table` of `cell` elements,
// one per Tab-separated cell of each row, each a `p` with its reading unit; every level
// is marked `eqnarray` (2 numbered, 1 not), and a numbered array gains a last column
// whose units read the equation numbers "(1)", "(2)", ... after each row.
xml::Node WriteEqnArrayReadingTable(const CCharNode& node, const CCharNodes& body, xml::Document doc,
                                    const WriterOptions& options);
// Appends an `mlink` (`MathLink`) to item for every child sequence of the node other
// than the array body that writes at least one item.
void AppendMathLinks(const CCharNode& node, xml::Node item, xml::Document doc,
                     const WriterOptions& options);
// Sets `text_style` ("safe" or "not") on the written element of a math node.
void SetMathTextStyle(const CCharNode& node, xml::Node item);
