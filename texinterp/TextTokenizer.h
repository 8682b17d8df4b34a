// The text-mode tokenizer and the small scanning routines that the parsers share.
//
// Text-side positions take an inclusive end: `end` is the last byte that may be read.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace texinterp {

// Kinds of text tokens. The numbers are shared with the parsers.
enum TextTokenKind : int {
  kTextPlain = 0,               // a run of ordinary bytes, one multi-byte character, or the byte at `end`
  kTextSpace = 1,               // one space
  kTextParagraphBreak = 2,      // two or more line ends in a row
  kTextCommand = 3,             // a control word or symbol with no rule of its own
  kTextInlineMath = 4,          // "$", "\(" or "\begin{math}"
  kTextDisplayDollars = 5,      // "$$"
  kTextDisplayEnvironment = 6,  // "\begin{equation}" and kin; token: the environment name
  kTextItalicGroup = 7,         // "{\it", "{\textit", "\it{", "\textit{"
  kTextBoldGroup = 8,           // the same with \bf and \textbf
  kTextCentredBlock = 9,        // reserved: no rule produces it
  kTextOpenBrace = 10,          // "{" opening no group of its own
  kTextCloseBrace = 11,         // "}"
  kTextIgnoredCommand = 12,     // a command of the ignored-command table
  kTextSymbol = 13,             // an escaped special character or a command of the entity table
  kTextComment = 14,            // from "%" up to the line end
  kTextLineEnd = 16,            // exactly one line end
  kTextForcedBreak = 17,        // "\\"
  kTextSpecialChar = 18,        // "&", "#", "~", "_", "^"
  kTextRightBlock = 19,         // reserved: no rule produces it
  kTextSection = 20,            // \part ... \subparagraph
  kTextFbox = 21,               // "\fbox"
  kTextSizeLarge = 22,          // "{\Large"
  kTextSizeLarger = 23,         // "{\large"
  kTextSizeSmall = 24,          // "{\small"
  kTextSizeFootnote = 25,       // "{\footnotesize"
  kTextSizeLargeBold = 26,      // "{\Large\bf"
  kTextSizeLargerBold = 27,     // "{\large\bf"
  kTextDisplayBracket = 30,     // "\["
  kTextVerbatim = 31,           // a span marked by the source pre-pass; token: its bytes without the marks
};

// Reads one token at pos (advanced) and returns its kind; `token` gets its text. Every
// call advances pos, by at least one character. `end` is clamped to the text; a call with
// pos already past it returns kTextPlain with an empty token and moves pos one byte on.
int nextTextToken(std::string_view text, std::size_t& pos, std::size_t end, std::string& token);

// Advances pos over spaces, tabs, LF and CR.
void skipBlanks(std::string_view text, std::size_t& pos);

// True when a "{...}" or "[...]" group starts at pos: `last` is then the index of the
// last byte inside it and pos has moved past the opening bracket. On failure pos and
// `last` are unchanged. Escaped brackets and verbatim spans do not count.
bool matchBracketGroup(std::string_view text, std::size_t& pos, std::size_t& last);

// True when "{" or "[" stands at pos and, after blanks, no closing bracket follows.
bool isNonEmptyGroup(std::string_view text, std::size_t pos);

// Finds the "}" closing a group whose content starts at pos (just after its "{", so pos is
// at least 1); `last` is the byte before it. Escaped braces and verbatim spans do not count.
bool findBraceEnd(std::string_view text, std::size_t pos, std::size_t end, std::size_t& last);

// Finds the end of a font group by tokens (moving pos past an opening "{"); `last` is
// the byte before the token that ends it.
bool findTextGroupEnd(std::string_view text, std::size_t& pos, std::size_t end, std::size_t& last);

}  // namespace texinterp
