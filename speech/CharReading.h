// The words of single characters: a character's reading from the character tables of
// the current read-setting file (the chemical table first for a chemical formula), else
// its entity name; an operator's reading with the words the user put around its category;
// and the last tidying of a finished reading text.
#pragma once

#include <string>
#include <string_view>

struct tagCODEDATA;

// The reading of a character text (with its second key, the style name) in the current
// read mode; chemical 1 asks the chemical table first. A character in neither table whose
// entity is known (and is not the space) reads as its name between two spaces; anything
// else as nothing.
std::u16string LookupCharReading(std::u16string_view text, std::u16string_view secondKey, int chemical);
// The reading of a code record, wrapped, when asked, in the category option strings of a
// binary operator, relation, bracket, function or point (even when the reading is empty).
std::u16string ReadOperatorChar(const tagCODEDATA* record, std::string_view secondName, int chemical,
                                bool withCategoryWords);
bool IsFunctionCategory(const tagCODEDATA* record);
bool IsParenthesisCategory(const tagCODEDATA* record);
bool IsPointCategory(const tagCODEDATA* record);
// Spaces and commas folded (twice), white space trimmed unless the text is one space,
// and the digit-comma marks the formula reader leaves turned into " , ".
void TidyReadText(std::u16string& text);

extern "C" {
// Speaks the reading of one character or entity name, after the prefix when given;
// 1 when a reading was spoken, 0 when it has none. Nothing is remembered.
int OrvaneVXR_ReadEntityW(const char16_t* name, const char16_t* prefix, int wait);
int OrvaneVXR_ReadEntityA(const char* name, const char* prefix, int wait);
}
