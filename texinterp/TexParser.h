// The parsers: source text becomes OML content below a paragraph element.
//
// The text parser fills one `p` (or an `i`, `b` below it) from the source, one source
// line to a paragraph; the math parser writes a formula's `munit`, `mlink`, `box`, `br`
// and `tex` elements. Text-side ends are inclusive (the last byte that may be read);
// math-side ends are exclusive. Nesting deeper than kMaxNestingDepth is not followed
// further: what lies deeper is kept as TeX source.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/xml/Dom.h"

namespace texinterp {

inline constexpr int kMaxNestingDepth = 64;

// Link types of the script reader.
enum ScriptCode : int { kScriptUpper = 0, kScriptRsup = 1, kScriptRsub = 2, kScriptUnder = 3, kScriptLsub = 4, kScriptLsup = 5 };

// --- text parser (TextParser.cpp) ---
// size: 0, 2, 1, -1, -2; alignment: 0 none, 1 centred, 2 right.
void interpretParagraph(xml::Node element, std::string_view text, std::size_t& pos, std::size_t end, int size,
                        int alignment);
void interpretTextRange(xml::Node element, std::string_view text, std::size_t& pos, std::size_t end);
// math: the command stands in a formula, where a line end inside what it takes is a space
// (the editor holds a formula on one line), unless a comment ends there.
void interpretCommand(xml::Node element, std::string_view text, std::size_t& pos, std::string_view token,
                      bool math = false);

// --- math parser (MathParser.cpp) ---
void interpretMathSpan(xml::Node parent, std::string_view text, std::size_t& pos);
std::size_t findMathEnd(std::string_view text, std::size_t pos, std::size_t& after);
void mathRun(xml::Node parent, std::string_view text, std::size_t& pos, std::size_t end);
void interpretMath(xml::Node parent, std::string_view text, std::size_t& pos, std::size_t end);
void attachScript(xml::Node base, std::string_view text, std::size_t& pos, std::size_t end, int code);

}  // namespace texinterp
