// The passes that finish reading markup after the paragraph writer's walk, in place on
// the written `p`:
//   - unit passes (reading mode 1): where line breaks and trailing pauses go, how voice
//     spans with units of their own and tables are split out, which units are empty,
//     which is the last;
//   - category passes (reading modes 1 and 3): decimal separators, chemical charges and
//     element symbols, degrees, derivatives, simple superscripts, fractions,
//     absolute-value bars and formulas that are not read;
//   - ConsolidateTextStyle, which settles whether one written formula block is read.
// The paragraph writer runs them in this order: units before normalising, `end_of_line`,
// the span normaliser, units after normalising, categories.
//
// Element names are the short forms of reading markup (`read`, `mblock`, `munit`,
// `mlink`). DOM failures throw xml::DomError to the writer's caller; passes already
// done stay applied (the derivative pass alone drops its errors).
#pragma once

#include "platform/xml/Node.h"

// Unit passes before normalising: line breaks out of units (speech setting
// nNewLineReadMode 1), a last unit of pauses merged into the one before it
// (nLastPauseMode 1), units holding voice spans with units replaced by those units, and
// `next_index` = nextIndex on the call's own unit (when there is one).
void FinishReadingUnitsBeforeNormalising(xml::Node p, xml::Node unit, int nextIndex);
// Unit passes after normalising: pauses between like wrappers joined into them, TAB-only
// units as `tab`, units around voice-span units dissolved, empty units dropped,
// equation-array tables lifted out, in-line tables bracketed, `last_block` on the last.
void FinishReadingUnitsAfterNormalising(xml::Node p);
// The category passes on every formula below p.
void MarkFormulaCategories(xml::Node p);

// In reading markup (readMode not 0), a formula block (`mblock`) that holds any part
// marked not to be read becomes text_style="not" and passes that on to the formula
// blocks next to it (across pauses); any other block becomes "safe". The parts below
// the block lose their `text_style`. True when the block was marked "not".
bool ConsolidateTextStyle(xml::Node block, int readMode);

// Marks text_style="not" on the formula blocks next to item, walking back and then
// forward for as long as the siblings are formula blocks (or pauses, with
// acrossPauses).
void MarkNeighbourBlocksNotRead(xml::Node item, bool acrossPauses);
