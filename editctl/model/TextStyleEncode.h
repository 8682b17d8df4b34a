// The text-style-encode tables: which code-table entities may be written in a text
// style, under the library-wide text-style-encode mode that host programs set.
//
// Modes 0 and 3 select the short table, 1 and 2 the long table (the short one and 230
// more names); any other mode selects none, so nothing is stylable. An entity with a
// style name is looked up as "entity_style" (`dagger_sup`). Names match exactly,
// byte-wise: the tables hold the code table's entity names letter for letter.
#pragma once

#include <span>
#include <string_view>

struct tagCODEDATA;

// The table of a mode (sorted byte-wise); empty for a mode outside 0-3.
std::span<const std::string_view> TextStyleTable(int mode);

// The entity (joined with its style name when that is non-empty) is in the table of
// the current mode. A null or empty entity name is never stylable.
bool IsStyledEntity(const char* entityName, const char* styleName);
// IsStyledEntity with the record's entity and style names; false for a null record.
bool IsStyledCodeData(const tagCODEDATA* code);

extern "C" {
// The current text-style-encode mode (0 when the library is loaded).
int Qlt_GetTextStyleEncode();
// Stores the mode unchecked and returns 1; 0 when it already had that value. Nothing
// is laid out again: the mode holds for every later test.
int Qlt_SetTextStyleEncode(int mode);
}
