// Services on single paragraphs of markup, without an edit control: the test whether a
// formula is only styled text with right scripts, and a paragraph turned into reading
// markup. (A line's plain text: LineText.h.)
//
// These take DOM nodes, so they have C++ linkage; a DOM failure reaches the caller of
// Qlt_ConvertReadOml as xml::DomError.
#pragma once

#include "editctl/base/LineText.h"
#include "platform/xml/Dom.h"

// 1 when the math block is text with right scripts only: no other link, no unit with
// both a superscript and a subscript, no array, no link inside a link, and every unit
// with `entity` or `style` is an entity of the current text-style encoding. 0
// otherwise, and on any DOM failure. The second argument is not used.
int Qlt_IsTextStyleFormula(const xml::Node& node, int unused);

// The `p` element read into a line and written as reading markup, the paragraph being
// the root of a new document handed out in *document; 1 on success. Any other node, a
// null document argument or a failure gives 0 and leaves *document untouched.
int Qlt_ConvertReadOml(const xml::Node& paragraph, xml::Document* document);
