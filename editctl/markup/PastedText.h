// Pasted plain text as the document's paragraphs.
//
// Text is read as TeX when the TeX interpreter is on and the text holds only characters
// TeX source can carry, unless reading it so would drop some of it ("%" comments out the
// rest of a line, an unpaired "$" swallows the rest); otherwise each line becomes a
// paragraph of the text as it stands. The document's paste and a table's paste read
// text the same way.
#pragma once

#include <string>
#include <string_view>

#include "platform/xml/Document.h"

namespace pasted_text {

struct Read {
  xml::Node body;              // the paragraphs; null when TeX reading yields none
  bool tex = false;            // read as TeX
  bool literalForTex = false;  // taken as it stands because TeX would have lost text
};

// The paragraphs of the text, their body made in holder.
Read ReadPastedText(xml::Document& holder, std::u16string_view text);

// Pasted TeX (UTF-8) as paragraphs: each line that is a formula written without "$"
// becomes that formula, not text with TeX commands in it.
bool InterpretPastedTex(const std::string& text, xml::Node* body);

}  // namespace pasted_text
