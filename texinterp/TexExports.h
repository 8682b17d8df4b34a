// The interpreter's exports: pasted TeX text and LaTeX files become OML paragraphs.
//
// Narrow text here is UTF-8. A DOM failure leaves these functions as xml::DomError.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/xml/Dom.h"

// Interprets pasted TeX text into the `body` element of a new document of its own,
// stored in *body when it has at least one paragraph (true); else false, *body kept.
bool interpretTEXSTRtoXMLDOM(const char* text, xml::Node* body);

// Imports a TeX or LaTeX file (UTF-8 or CP932) into the paragraphs of the caller's
// document body: its `p` children are replaced, other children stay. *preamble
// receives the text before \begin{document} (free it with interpreterDeletePreamble),
// or nullptr when there is none. False, with nothing changed, when the file cannot be
// read.
bool interpretTEXtoXMLDOM(const char* path, xml::Document* doc, xml::Node* body, char** preamble);

// The offsets of the bytes of the last file imported that are no UTF-8, when the file
// was read as UTF-8 all the same (each is U+FFFD in the document); empty otherwise.
std::vector<std::size_t> interpreterInvalidBytes();

// How many times the last text interpreted (by either export above) nested deeper than
// the interpreter follows: each time, what lay deeper was kept as TeX source. 0 when the
// text was read whole.
std::size_t interpreterNestingCuts();

// What the user is told when the last text interpreted had such cuts, in the host's
// interface language; empty when it had none.
std::u16string interpreterNestingNotice(bool japanese);

// Frees a preamble from interpretTEXtoXMLDOM and sets the pointer to nullptr.
void interpreterDeletePreamble(char** preamble);

namespace texinterp {
// Cuts the text at \end{document} and splits off the preamble before \begin{document}
// (true when found; the text then starts after the command).
bool splitPreamble(std::string& text, std::string& preamble);
}  // namespace texinterp
