/*
 * Maps category names to numbers by scanning one constant table, which the lookup by name, the
 * lookup by record and the entry list all share.
 */
#include "editctl/model/CodeCategoryNames.h"

#include <array>

#include "platform/codetable/CodeData.h"
#include "platform/text/CharClass.h"

namespace {

using Entry = COrvaneCodeDataCategorys::Entry;

// Entries must stay in number order, because Entries hands the table out as it stands. The array
// size is written out, so a new category needs it raised as well.
constexpr std::array<Entry, 28> kEntries = {{
    {"roman", OCDC_ROMAN},
    {"numeric", OCDC_NUMERIC},
    {"latin", OCDC_LATIN},
    {"greek", OCDC_GREEK},
    {"german", OCDC_GERMAN},
    {"cyrillic", OCDC_CYRILLIC},
    {"calligraphic", OCDC_CALLIGRAPHIC},
    {"script", OCDC_SCRIPT},
    {"type writer", OCDC_TYPEWRITER},
    {"numeric type writer", OCDC_NUMERIC_TYPEWRITER},
    {"latin ex", OCDC_LATIN_EX},
    {"blackboard bold", OCDC_BLACKBOARD_BOLD},
    {"ligature", OCDC_LIGATURE},
    {"symbol piece", OCDC_SYMBOL_PIECE},
    {"examination", OCDC_EXAMINATION},
    {"relative operator", OCDC_RELATIVE_OPERATOR},
    {"binary operator", OCDC_BINARY_OPERATOR},
    {"bigsymbol", OCDC_BIGSYMBOL},
    {"arrow", OCDC_ARROW},
    {"accent", OCDC_ACCENT},
    {"parenthesis", OCDC_PARENTHESIS},
    {"othersymbols", OCDC_OTHERSYMBOLS},
    {"point", OCDC_POINT},
    {"textsuperscript", OCDC_TEXTSUPERSCRIPT},
    {"textsubscript", OCDC_TEXTSUBSCRIPT},
    {"function", OCDC_FUNCTION},
    {"control key", OCDC_CONTROL_KEY},
    {"structure", OCDC_STRUCTURE},
}};

const COrvaneCodeDataCategorys kInstance;

}  // namespace

// Compares whole names, inner spaces included: "Type Writer" gives OCDC_TYPEWRITER, but
// "typewriter" gives OCDC_NONE.
tagOrvaneCodeDataCategorys COrvaneCodeDataCategorys::Lookup(std::string_view name) const {
  for (const Entry& entry : kEntries) {
    if (text::EqualsIgnoreAsciiCase(entry.key, name)) return entry.value;
  }
  return OCDC_NONE;
}

// The null test comes before the record is read; a null record and an unknown category name give
// the same answer.
tagOrvaneCodeDataCategorys COrvaneCodeDataCategorys::CategoryOf(const tagCODEDATA* record) const {
  return record == nullptr ? OCDC_NONE : Lookup(record->CategoryName());
}

// The span refers to static storage, so it stays valid and the caller frees nothing.
std::span<const COrvaneCodeDataCategorys::Entry> COrvaneCodeDataCategorys::Entries() { return kEntries; }

const COrvaneCodeDataCategorys& OrvaneCodeDataCategorys() { return kInstance; }
