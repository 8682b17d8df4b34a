// The default font of new documents: the body font of the current version's template.
#pragma once

#include <cstdint>

// Sets `OrvaneDocument/body/@fontsize` to size followed by "pt" (when its leading
// number differs) and `@fontface` to face (when it differs) in a new document from the
// template of the current version, and saves that document over the template file.
// 1 when something changed and was saved; 0 for a null face, when no document could be
// made, when nothing changed, or when saving failed. Other DOM failures reach the
// caller as xml::DomError.
int Qlt_SetDefaultFont(const char* face, std::int16_t size);
