// How the parsers write source text into the document.
//
// Source text that reaches the document whole (a command with its groups, a box's
// content, a character read as a script) may hold the private marks of verbatim spans;
// they are dropped on the way, so the document only ever receives the author's text.
#pragma once

#include <string>
#include <string_view>

#include "platform/xml/Dom.h"
#include "texinterp/SourcePrepass.h"

namespace texinterp {

inline std::string WithoutVerbatimMarks(std::string_view source) {
  std::string out;
  out.reserve(source.size());
  for (const char c : source) {
    if (c != kVerbatimOpen && c != kVerbatimClose) out += c;
  }
  return out;
}

// A text node with the source; nothing for an empty one.
inline void appendSourceText(xml::Node element, std::string_view source) {
  const std::string clean = WithoutVerbatimMarks(source);
  if (!clean.empty()) element.appendNewText(clean);
}

// A `tex` element holding the source as it stands; nothing for an empty one.
inline void appendTex(xml::Node element, std::string_view source) {
  const std::string clean = WithoutVerbatimMarks(source);
  if (!clean.empty()) element.appendNewElement(std::string_view("tex")).appendNewText(clean);
}

}  // namespace texinterp
