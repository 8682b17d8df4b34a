// Two conversions of a caller's paragraph and table markup, in place.
//
// Qlt_SpanTagConvert passes one `p` of document markup through the node model and
// hands it back as reading markup: read into a temporary line, written again by the
// paragraph writer with reading units (reading mode 1), its spans normalised; what the
// model does not carry for tables is then restored from the input (their `col` and
// `row` definitions, `mathml_text`, and the absence of cells the input did not have).
//
// Qlt_TableNormalization completes the cell grid of cell-form tables: every grid
// position no cell covers gets a default cell (`info`="appended"), and a changed
// table's children are put in the order cells (by row, then column), `row`, `col`,
// then every other child in its own order (nothing of the table is dropped).
//
// Limits: the grid of covered positions is allocated only for tables of at most
// kMaxNormalizedRows rows, kMaxNormalizedColumns columns and kMaxNormalizedCells
// positions; a larger declared size is refused (the table is left exactly as it is and
// counts as unchanged), whatever cells it really holds. Completing such a grid would add
// one element per missing position: a table that declares 100000000 by 100000000
// positions would ask for more memory than any machine has. A caller sees the result
// false and the table as it was, as for a table that needs no completion.
//
// The caller keeps ownership of its nodes. DOM failures reach the caller as
// xml::DomError; what was changed before the failure stays.
#pragma once

#include "platform/xml/Node.h"

// A table declares its grid; completing it adds one default cell (with its empty `p`,
// some kilobytes of DOM: about 6 KB each in the sanitiser build) per position no cell
// covers. The bounds keep the worst a document can ask for to about 300 MB (less
// outside the sanitiser): at most as many positions as the table editor's largest grid (500 rows by
// 100 columns), laid out in at most 10000 rows or 10000 columns (a long list of a few
// columns still fits).
inline constexpr int kMaxNormalizedRows = 10000;
inline constexpr int kMaxNormalizedColumns = 10000;
inline constexpr long long kMaxNormalizedCells = 50000;

// Rewrites paragraph (an element named `p`) as reading markup. With out given, the
// result is a new `p` of the same document carrying paragraph's attributes, handed to
// the caller, and paragraph is unchanged; without it, paragraph's content is replaced.
// drop: spans lose their `line_index`, `node_index` and `next_index`. False, with
// nothing changed, when paragraph is null or not a `p`, or it cannot be read or written.
bool Qlt_SpanTagConvert(const xml::Node& paragraph, xml::Node* out, bool drop);

// Completes node's cell grid when node is a `table` with `row_num` and `column_num` of
// at least 1 (and within the limits above); with recurse, every `table` below node too.
// True when at least one table was changed.
bool Qlt_TableNormalization(const xml::Node& node, bool recurse);
