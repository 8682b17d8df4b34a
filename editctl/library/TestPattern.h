// The test pattern document: every character of the code table, one table per
// category, then a 16 x 16 code chart of each of the system's code fonts
// ("Orvane Font 1" to "Orvane Font 7"), with the date and size of each font file found.
//
// Layout of the body (OML):
//   per category (table order; a category named like the one just before it, and
//   "Symbol Piece", are skipped):
//     p fontsize=1 "name", p > table (ceil(count / 10) rows x 10 columns), empty p
//   page
//   p fontsize=2 > i > b "Orvane Font List"
//   per font f = 1..7:
//     p fontsize=1 "Orvane Font f", [p fontsize=0 "File Date : ...", p fontsize=0
//     "File Size : ... bytes"], p fontsize=(-1 for font 3, else 0) > table 17 x 17
//     (labels "00".."0F" along row 1 and column 1), empty p
// A cell holds one centred p; a character is mblock > munit entity=1 [style] "entity".
#pragma once

#include <filesystem>

#include "platform/xml/Dom.h"

// The document in *document (1); 0 with nothing stored when no empty document could be
// made (or document is null). The font files are looked for in fontsFolder. A DOM
// failure reaches the caller as xml::DomError, with nothing stored.
int CreateTestPatternDocument(xml::Document* document, const std::filesystem::path& fontsFolder);

// The same with the library's own "fonts" folder (beside the library).
int Qlt_CreateTestPatternDocument(xml::Document* document);
