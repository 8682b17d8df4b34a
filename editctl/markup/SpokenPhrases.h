// The pieces the edit control speaks as the caret moves: the phrase that says into which
// part of a structure the caret has entered (inside phrase), the phrase that says which
// part it is leaving (end phrase), the reading of the node or the word at the caret, and
// the reading of a line from a node to the end of that line's current stretch.
//
// The phrases are built from the speech library's reading strings (QRDSTR_*) alone, never
// from words of their own, so that they are said in the language of the read-setting file
// (the joiner between a symbol and its part included); the strings are read at the
// moment of use so that a read-setting file chosen later takes effect at once; the
// readings are markup written here (a fresh document per reading, never the caller's)
// and handed to the speech library, which reads it and speaks. Nothing here changes the
// model.
//
// What must stay true: each call speaks at most once; a write that fails speaks nothing;
// an empty text is never handed over as an utterance. DOM failures throw xml::DomError
// to the caller (the control's window procedure reports them).
#pragma once

#include <string>
#include <string_view>

class CCharNode;
class CLineBlock;
struct WriterOptions;

// The phrase for a caret that has entered the part of a structure that holds node; empty
// for a null node, a node at display level 0, and the parts without a phrase.
std::u16string BuildInsidePhrase(const CCharNode* node);
// The phrase for a caret that reaches the empty placeholder closing a part of a
// structure; empty for every other node, and for a placeholder whose previous node has
// no display code.
std::u16string BuildEndPhrase(const CCharNode* node);
// Speaks node's line from node (from the top-level node that holds it) up to the next
// column separator or inner line mark, or the line's end. leadingEmptyText puts an empty
// text first in the paragraph read (the reading then starts as after a line start).
void ReadLineFromNode(const CCharNode* node, bool leadingEmptyText);
// Speaks the node at the caret: with byWord, the word that begins there (when one does);
// else the node alone, after its end phrase (withEndPhrase) and its bold or italic style
// (withFontStyle).
void ReadNodeAtCaret(const CCharNode* caret, const CLineBlock& line, bool byWord, bool withEndPhrase,
                     bool withFontStyle);

// The writer options of markup handed to the speech library as a document: document
// markup (the speech library makes its own reading units), data of recognition kept,
// pictures embedded.
WriterOptions DocumentReadingOptions();
// The writer options of a paragraph or part of one that is read aloud: reading markup,
// whose formulas carry the classes the readings depend on (a number read whole, a bar
// as an absolute value, a degree sign), with data of recognition kept and pictures
// embedded. Document markup would be read character by character.
WriterOptions ParagraphReadingOptions();

// The optional reading-text library, as the spoken texts ask it: whether its readings are
// switched on, and the reading of a UTF-8 text (empty: none). The library's start binds
// it; while it is not bound both answer as for a missing library (off, no reading), and a
// missing library and an empty reading are treated alike.
bool SpokenReadingTextEnabled();
std::string SpokenReadingTextOf(std::string_view utf8);
