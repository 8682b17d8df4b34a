// The formula reader's sequences: the content of a math block, a link or an array row
// read element by element (units, arrays, boxes with their box links, TeX runs, spans,
// reading annotations, ruby, pauses), and the mixed inline content of boxes and spans.
#pragma once

#include <string>

#include "platform/xml/Node.h"

// Appends the reading of the element's element children. The element is not changed (the
// reader works on a copy). With a holder (an element of the reading markup), the reading
// is also split into `element` entries of the holder at every Tab unit. A unit directly
// followed by a factor (a letter, digit, function, opening bracket, array ...) carries
// followed_by="factor" on the copy while it is read, for the formula reading definitions
// to test (a root is closed before a factor).
void ReadMathSequence(const xml::Node& element, std::u16string& output, int chemical, const xml::Node& holder);
// Appends the reading of every child node of the element.
void ReadMathInline(const xml::Node& element, std::u16string& output, int chemical);
// Marks f with a parenthesised superscript below the element's parent as a derivative
// (type "derivation"); true when a unit was marked.
bool MarkDerivatives(const xml::Node& element);
