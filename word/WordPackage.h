// An OML document as a Word document (Office Open XML, .docx): a ZIP package with
//   [Content_Types].xml, _rels/.rels, docProps/core.xml (the title),
//   word/document.xml, word/styles.xml, word/_rels/document.xml.rels, word/media/*.
// The body, line by line:
//   p                     w:p; the title style as Title, section..subsubsection as
//                         Heading1..3; center/right alignment as w:jc
//   i b u s sup sub       run properties          br, char NewLine   w:br
//   ruby (rb, rt)         w:ruby; a reading ruby (type yomi) is its base only
//   mblock                m:oMath (OmmlWriter.h); m:oMathPara for a displayed formula
//   table                 w:tbl with spans (gridSpan, vMerge), between the lines around it
//   img                   an inline picture (the file of src, or the embedded Base64),
//                         its alt text as the description; a picture that cannot be read
//                         is written as its alt text in brackets
//   char, entities        their characters       tex   its text
//   box                   its text; equation numbers as "(n)"
//   page                  a page break           section   its lines
// Nothing from the document becomes markup (MarkupOut).
#pragma once

#include <optional>
#include <string>

#include "platform/xml/Document.h"

namespace word {

// The package's bytes; nothing when the document has no OML root or the package cannot
// be built. The code table and the converter's entity forms must be started.
std::optional<std::string> BuildWordPackage(const xml::Document& document);

}  // namespace word
