// The pass over an imported file before it is cut into paragraphs: every verbatim span
// (a \verb or \verb* span, a short verbatim span such as «|\sqrt|» after
// \MakeShortVerb{\|}, and each line of a verbatim environment) is enclosed in two
// private bytes, kVerbatimOpen before and kVerbatimClose after, so that the tokenizers
// hand it on whole and unchanged and no brace or dollar inside it is ever interpreted.
//
// The marks are unambiguous only because the callers strip every 0x0E and 0x0F byte from
// the source before this pass runs. A mark never encloses a line end: a verbatim
// environment is marked line by line (its \begin and \end lines included, an empty line
// as an empty span), so the line structure of the file stays visible to the parsers.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace texinterp {

inline constexpr char kVerbatimOpen = 0x0E;
inline constexpr char kVerbatimClose = 0x0F;

// The index of the mark closing the verbatim span whose opening mark stands at pos, or
// `limit` (exclusive) when it is not closed before it.
inline std::size_t VerbatimSpanEnd(std::string_view text, std::size_t pos, std::size_t limit) {
  if (limit > text.size()) limit = text.size();
  const std::size_t close = text.find(kVerbatimClose, pos + 1);
  return close < limit ? close : limit;
}

// Reads the verbatim span whose opening mark stands at pos: returns its bytes without
// the marks and moves pos past the closing mark (to `limit` when it is not closed).
inline std::string_view ReadVerbatimSpan(std::string_view text, std::size_t& pos, std::size_t limit) {
  const std::size_t close = VerbatimSpanEnd(text, pos, limit);
  const std::string_view span = text.substr(pos + 1, close - pos - 1);
  pos = close < limit ? close + 1 : close;
  return span;
}

// The short verbatim characters a preamble leaves in force: those of its
// \MakeShortVerb commands not taken back by \DeleteShortVerb, and "|" of the classes that
// make it one (amsldoc, amsdtx, ltxguide, ltxdoc).
std::string ShortVerbsOfPreamble(std::string_view preamble);

// Appends text[start, end) to out with verbatim spans marked. shortVerbs: the short
// verbatim characters in force at start ("|" of «|\sqrt|»); \MakeShortVerb and
// \DeleteShortVerb in the text change them from where they stand.
void prepareTexSource(std::string_view text, std::size_t start, std::size_t end, std::string& out,
                      std::string_view shortVerbs = {});

}  // namespace texinterp
