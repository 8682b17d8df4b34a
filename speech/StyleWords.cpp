/*
 * Finds a styled run's start and end strings by scanning a small constant table for its tag.
 */
#include "speech/StyleWords.h"

#include <array>

#include "speech/ReadStrings.h"

namespace {

const std::array<StyleWords, 7> kStyleWords = {{
    {u"i", &QRDSTR_ReadIStart, &QRDSTR_ReadIEnd},
    {u"b", &QRDSTR_ReadBStart, &QRDSTR_ReadBEnd},
    {u"u", &QRDSTR_ReadUStart, &QRDSTR_ReadUEnd},
    {u"s", &QRDSTR_ReadSStart, &QRDSTR_ReadSEnd},
    {u"sup", &QRDSTR_ReadSupStart, &QRDSTR_ReadSupEnd},
    {u"sub", &QRDSTR_ReadSubStart, &QRDSTR_ReadSubEnd},
    {u"tex", &QRDSTR_ReadTexStart, &QRDSTR_ReadTexEnd},
}};

}  // namespace

// The whole tag must match, case included: "sub" passes "s" and "sup", while "SUB" gives null. The
// result points into the static table, so callers never free it.
const StyleWords* FindStyleWords(std::u16string_view tag) {
  for (const StyleWords& style : kStyleWords) {
    if (style.tag == tag) return &style;
  }
  return nullptr;
}
