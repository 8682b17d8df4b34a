// Formula classification of reading markup: refines the `munit` elements that the
// paragraph writer wrote with a `category` so the speech library can group and voice
// them: runs of letters and digits (`uniform_position`, `uniform_text`), signs that
// belong to a number, plain parenthesis pairs (`type`="simple"), primes merged into
// one unit, the shape of each script (`digit`, `simple`, `polynomial`) and so on.
//
// Works in place on a caller's DOM in the short element names (`mblock`, `munit`,
// `mlink`, `box`); nothing survives between calls. Categories compare whole and
// case-sensitively; a missing attribute reads as "". DOM failures throw
// xml::DomError; attributes written before stay written.
#pragma once

#include <string>
#include <string_view>

#include "platform/xml/Node.h"

// Refines element and everything below it. counter is incremented on entry and after
// every child visited; it numbers the temporary box-script copies. flag is handed on.
void ClassifyMathUnits(xml::Node element, int flag, int* counter);
// Marks single digits and the comma or point between two numbers as numeric, then
// classifies. 0 when node is null or has no children; 1 after the work.
int Qlt_SetMathUnitAttributes(xml::Node node, int flag);
// The unit's text is `minus`, `plus` or "+" and a `box` stands before it or before its
// parent.
bool IsSignAfterBox(xml::Node unit);
// A `roman` or `chemical` unit whose text is one lower-case letter; the text in out.
bool IsSingleRomanLetterUnit(xml::Node unit, std::u16string& out);
// The next sibling of node when it is a single-letter unit without left scripts, with
// its text; otherwise null and an empty text.
xml::Node GetCategoryElement(xml::Node node, std::u16string& out);
// The element's own text (its first direct text); empty for a non-element.
std::u16string OwnText(xml::Node n);
// Replaces the unit's own text, leaving its scripts in place.
void SetOwnText(xml::Node unit, std::u16string_view value);
