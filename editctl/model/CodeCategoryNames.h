// COrvaneCodeDataCategorys: the library-wide map from a code-table category name to
// its number (tagOrvaneCodeDataCategorys), with which the node model decides, for
// example, whether a math character may take a text style, and the reading-markup
// writer classifies characters.
//
// Keys are the lower-case category names of data/codetable/categories.tsv; a lookup
// lower-cases the name first, so "Greek" and "greek" are the same category. The map is
// constant data: a name that is not in it answers 0 and is not added, so asking never
// changes the map.
#pragma once

#include <span>
#include <string_view>

struct tagCODEDATA;

enum tagOrvaneCodeDataCategorys : int {
  OCDC_NONE = 0,
  OCDC_ROMAN = 1,
  OCDC_NUMERIC = 2,
  OCDC_LATIN = 3,
  OCDC_GREEK = 4,
  OCDC_GERMAN = 5,
  OCDC_CYRILLIC = 6,
  OCDC_CALLIGRAPHIC = 7,
  OCDC_SCRIPT = 8,
  OCDC_TYPEWRITER = 9,
  OCDC_NUMERIC_TYPEWRITER = 10,
  OCDC_LATIN_EX = 11,
  OCDC_BLACKBOARD_BOLD = 12,
  OCDC_LIGATURE = 13,
  OCDC_SYMBOL_PIECE = 14,
  OCDC_EXAMINATION = 15,
  OCDC_RELATIVE_OPERATOR = 16,
  OCDC_BINARY_OPERATOR = 17,
  OCDC_BIGSYMBOL = 18,
  OCDC_ARROW = 19,
  OCDC_ACCENT = 20,
  OCDC_PARENTHESIS = 21,
  OCDC_OTHERSYMBOLS = 22,
  OCDC_POINT = 23,
  OCDC_TEXTSUPERSCRIPT = 24,
  OCDC_TEXTSUBSCRIPT = 25,
  OCDC_FUNCTION = 26,
  OCDC_CONTROL_KEY = 27,
  OCDC_STRUCTURE = 28,
};

class COrvaneCodeDataCategorys {
 public:
  struct Entry {
    std::string_view key;  // lower case
    tagOrvaneCodeDataCategorys value;
  };

  // The number of a category name, letter case ignored (ASCII); OCDC_NONE when unknown.
  tagOrvaneCodeDataCategorys Lookup(std::string_view name) const;
  tagOrvaneCodeDataCategorys operator[](std::string_view name) const { return Lookup(name); }
  // The number of a record's category; OCDC_NONE for a null record.
  tagOrvaneCodeDataCategorys CategoryOf(const tagCODEDATA* record) const;

  // Every entry, in number order.
  static std::span<const Entry> Entries();
};

// The library-wide instance.
const COrvaneCodeDataCategorys& OrvaneCodeDataCategorys();
