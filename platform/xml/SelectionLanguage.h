// Which language a document's selections are written in: the XSL-pattern dialect
// (the default, see XslPattern.h) or XPath 1.0.
#pragma once

namespace xml {

enum class SelectionLanguage { XslPattern, XPath };

}  // namespace xml
