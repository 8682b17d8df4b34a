// The binding of the edit-control library's formula drawing, made at the first export
// that has a formula. The library is opened by its file name from the converter's own
// folder only (never by a search path); the loaded library stays for the process. A
// failed binding is tried again at the next export, so a library installed later is found.
#pragma once

#include <string>

namespace xml {
class Node;
}

namespace htmlconv {

// Qlt_MathBlockToImage(document node, HTML path (UTF-8), colour record or null).
using MathBlockToImageFunction = int (*)(const xml::Node* document, const char* path, const void* colors);

// The bound function; null when the library or its export cannot be found.
MathBlockToImageFunction BindMathBlockToImage();
// For tests: the file name looked for beside the converter (default "libQuorlet.so");
// forgets the current binding.
void SetDrawingLibraryName(const std::u16string& fileName);

}  // namespace htmlconv
