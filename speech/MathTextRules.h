// Small text rules of the formula reader: reading annotations made full-width katakana,
// plain-number tests, digits spoken one by one, and the BEL 3 data block of a reading.
#pragma once

#include <string>
#include <string_view>

// The annotation without the angle brackets at its ends, hiragana made katakana, then
// half-width katakana and ASCII made full-width.
std::u16string NormaliseYomi(std::u16string_view text);
// Whether the text (commas dropped, "Space"/"space" read as blanks, optionally trimmed)
// is digits only, BEL-delimited marks skipped. An empty text is a number.
bool IsNumberText(std::u16string_view text, bool trimLeft, bool trimRight);
// Every ASCII digit followed by one space.
std::u16string SpaceOutDigits(std::u16string_view text);
// Without leading and trailing U+0020.
std::u16string TrimSpaces(std::u16string_view text);
// The first BEL, U+0003, ..., BEL block of the text, or the empty text.
std::u16string ExtractBel3Block(std::u16string_view text);
