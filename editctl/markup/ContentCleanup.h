// The content clean-up of a whole OML document, in place: nesting that older writers
// produced is brought into the shape the readers and the speech library expect.
//
// Eight steps in a fixed order, each collecting its matches first:
//   1. a formula block that is the whole base of a ruby moves outside the ruby;
//   2. (only after a change in 1) formula blocks around such rubies join their
//      neighbouring blocks;
//   3. every table gets a complete cell grid (Qlt_TableNormalization);
//   4. a reading span that only wraps an underline joins the neighbouring underline;
//   5. a box around a lone formula block moves inside it;
//   6. a `yoko` box around a lone script moves inside the script;
//   7. adjacent underlines become one;
//   8. HTML spans with elements inside are reduced to their text.
// Matches that do not have the shape a step expects are left alone.
//
// The caller keeps ownership of the document. A DOM failure in step 7 ends that step
// only; elsewhere it reaches the caller as xml::DomError, with the changes made so far
// kept.
#pragma once

#include "platform/xml/Document.h"

// False for a null document; otherwise true when step 1 moved a formula block or step
// 3 changed a table (the other steps do not count).
bool Qlt_TraceOmlContents(const xml::Document& document);
