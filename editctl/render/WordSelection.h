// The word at the caret: the run of nodes a word-selection command selects.
#pragma once

class CCharNode;

// The run around caret, within its sequence: neighbouring math nodes when the caret is
// on math; for a text node the neighbouring text nodes (kind 0) with printable
// characters, apostrophes (character 146 and U+2019) inside the word included, spaces
// and apostrophes at the ends given back. False when the run is only the caret node
// or the caret is on neither.
bool FindWordAtCaret(const CCharNode* caret, CCharNode** first, CCharNode** last);
