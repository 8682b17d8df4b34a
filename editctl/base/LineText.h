// The plain text of a line of markup, without an edit control: its formulas as TeX or as
// a placeholder. (The other services on single paragraphs: ParagraphExports.h.)
//
// These take DOM nodes, so they have C++ linkage; a DOM failure reaches the caller as
// xml::DomError.
#pragma once

#include <string>
#include <string_view>

#include "platform/xml/Dom.h"

// What stands for a formula whose text cannot be given, in the interface language
// ("《数式》", "<<Math>>").
std::u16string FormulaPlaceholder();

// The text of node's children: text nodes; `char`/`munit` as their character; the
// content of span, i, b, u, s, box, table, cell and read; a `p` between "[" and "]"; a
// ruby's base only; a formula as its cleaned TeX text (tex) or, when it has a script,
// fraction or root link or an array, as the placeholder; other elements give nothing.
std::u16string LineTextWithTex(const xml::Node& node, bool tex);

// The TeX text of a formula as it reads in a line: "\bm{...}" and "\mathrm{...}"
// unwrapped where their brace closes, "displaystyle" and "$" deleted, a backslash after
// a letter turned into a space and every other backslash deleted.
std::u16string CleanTexText(std::u16string_view tex);

// The TeX text of a math block from the converter library, without its "$" delimiters;
// false when it cannot be had (a conversion failure or a text past 2047 bytes), and the
// placeholder then stands.
bool MathBlockTexText(const xml::Node& mathBlock, std::u16string& tex);

// The length in bytes of the node's plain text (NodeToPlainText) as narrow (UTF-8)
// text. A buffer that is given is zeroed over length bytes and receives at most
// length - 1 bytes of the text, cut on a character boundary. The result does not
// depend on the buffer.
int Qlt_LineToText(const xml::Node& node, char* buffer, int length);
// LineTextWithTex of node as a new text node of node's document in *textNode (true);
// an empty text stores a null node and gives false. A null textNode gives false.
bool Qlt_LineToText2(const xml::Node& node, xml::Node* textNode, int tex);
