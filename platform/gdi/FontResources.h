// Private fonts of the process: stands in for AddFontResource (and AddFontMemResourceEx)
// with fonts that only this process sees.
#pragma once

// Adds the fonts of a font file for this process only (never removed); returns how many
// font families it added, 0 when the file holds none or text is not available (no GUI
// application).
int AddFontResourceW(const char16_t* path);
