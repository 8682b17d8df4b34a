// The bracket pairs at which a highlighted reading is split: two texts of equal length,
// character i of the left text pairing with character i of the right. Read from
// HighlightSplitPars.txt beside the library (section DATA, one pair a line, backslashes
// dropped); the usual Japanese and ASCII brackets when the file gives none.
#pragma once

#include <filesystem>

extern "C" {

// Null until loaded, and again after unloading.
extern const char16_t* OrvaneVXR_SplitLeftPars;
extern const char16_t* OrvaneVXR_SplitRightPars;

void OrvaneVXR_LoadHighlightSplitPars();
void OrvaneVXR_UnloadHighlightSplitPars();
// 1 when the low 16 bits of ch are not 0 and name a left (right) bracket; 0 otherwise and
// while nothing is loaded.
int OrvaneVXR_IsSplitLeftPar(int ch);
int OrvaneVXR_IsSplitRightPar(int ch);

}  // extern "C"

// Loads the pairs from HighlightSplitPars.txt in folder (the library's own folder for
// OrvaneVXR_LoadHighlightSplitPars).
void LoadHighlightSplitParsFrom(const std::filesystem::path& folder);
