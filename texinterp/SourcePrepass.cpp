#include "texinterp/SourcePrepass.h"

#include <algorithm>

#include "texinterp/TexSource.h"

namespace texinterp {

namespace {

constexpr std::string_view kBeginVerbatim = "\\begin{verbatim}";
constexpr std::string_view kEndVerbatim = "\\end{verbatim}";

bool StartsAt(std::string_view text, std::size_t pos, std::size_t end, std::string_view prefix) {
  return end - pos >= prefix.size() && text.substr(pos, prefix.size()) == prefix;
}

std::size_t StepChar(std::string_view text, std::size_t pos, std::size_t end) {
  return std::min(CharLength(text, pos), end - pos);
}

void AppendMarked(std::string& out, std::string_view span) {
  out.push_back(kVerbatimOpen);
  out.append(span);
  out.push_back(kVerbatimClose);
}

// The index of the "\end{verbatim}" closing an environment whose content starts at
// pos, or `end` when there is none.
std::size_t FindVerbatimEnd(std::string_view text, std::size_t pos, std::size_t end) {
  for (; pos < end; pos += StepChar(text, pos, end))
    if (StartsAt(text, pos, end, kEndVerbatim)) return pos;
  return end;
}

// Marks the environment [begin, close + 14) line by line; line ends stay between the
// marks, so an empty line becomes an empty span.
void MarkVerbatimEnvironment(std::string_view text, std::size_t begin, std::size_t close, std::string& out) {
  const std::size_t stop = close + kEndVerbatim.size();
  std::size_t lineStart = begin;
  for (std::size_t i = begin + kBeginVerbatim.size(); i < close; i += StepChar(text, i, close)) {
    std::size_t lineEnd = 0;
    if (text[i] == '\n') lineEnd = 1;
    if (text[i] == '\r' && i + 1 < close && text[i + 1] == '\n') lineEnd = 2;
    if (lineEnd == 0) continue;
    AppendMarked(out, text.substr(lineStart, i - lineStart));
    out.append(text.substr(i, lineEnd));
    i += lineEnd - 1;
    lineStart = i + 1;
  }
  AppendMarked(out, text.substr(lineStart, stop - lineStart));
}

bool IsVerbDelimiter(char c) {
  // Any byte but a letter, a blank, a line end or the first byte of a multi-byte
  // character (a one-byte comparison could not find its end again).
  return !IsAsciiLetter(c) && c != ' ' && c != '\r' && c != '\n' && static_cast<unsigned char>(c) < 0x80;
}

// The end (exclusive) of a \verb or \verb* span starting at pos, or 0 when none starts
// there. A span left open ends before the line end (or at the end of the text): its text
// stays verbatim and the line structure stays as written.
std::size_t VerbSpanEnd(std::string_view text, std::size_t pos, std::size_t end) {
  std::size_t delimiterAt = pos + 5;
  if (delimiterAt < end && text[delimiterAt] == '*') ++delimiterAt;
  // LaTeX passes over spaces after \verb and \verb*, as after any command.
  while (delimiterAt < end && text[delimiterAt] == ' ') ++delimiterAt;
  if (delimiterAt >= end || !IsVerbDelimiter(text[delimiterAt])) return 0;
  const char delimiter = text[delimiterAt];
  for (std::size_t i = delimiterAt + 1; i < end; i += StepChar(text, i, end)) {
    if (text[i] == delimiter) return i + 1;
    if (text[i] == '\n' || text[i] == '\r') return i;
  }
  return end;
}

// The end (exclusive) of a short verbatim span whose delimiter stands at pos: the next
// delimiter on the line, or 0 when the line ends first (TeX would stop with an error).
std::size_t ShortVerbSpanEnd(std::string_view text, std::size_t pos, std::size_t end) {
  for (std::size_t i = pos + 1; i < end; i += StepChar(text, i, end)) {
    if (text[i] == text[pos]) return i + 1;
    if (text[i] == '\n' || text[i] == '\r') return 0;
  }
  return 0;
}

// The character a \MakeShortVerb or \DeleteShortVerb at pos names («{\|}», «*{\|}»,
// «\|»), and pos moved behind the command; 0 when none is named.
char ShortVerbNamed(std::string_view text, std::size_t& pos, std::size_t end, std::size_t length) {
  std::size_t at = pos + length;
  if (at < end && text[at] == '*') ++at;
  const bool group = at < end && text[at] == '{';
  if (group) ++at;
  if (at + 1 >= end || text[at] != '\\' || IsAsciiLetter(text[at + 1]) ||
      static_cast<unsigned char>(text[at + 1]) >= 0x80 || text[at + 1] == ' ' || text[at + 1] == '\n') {
    return 0;
  }
  const char c = text[at + 1];
  at += 2;
  if (group) {
    if (at >= end || text[at] != '}') return 0;
    ++at;
  }
  pos = at;
  return c;
}

// Follows the short verbatim commands at pos; true when one stood there (pos behind it).
bool FollowShortVerbCommand(std::string_view text, std::size_t& pos, std::size_t end, std::string& shortVerbs) {
  static constexpr std::string_view kMake = "\\MakeShortVerb";
  static constexpr std::string_view kDelete = "\\DeleteShortVerb";
  const bool make = StartsAt(text, pos, end, kMake);
  if (!make && !StartsAt(text, pos, end, kDelete)) return false;
  std::size_t at = pos;
  const char c = ShortVerbNamed(text, at, end, make ? kMake.size() : kDelete.size());
  if (c == 0) return false;
  const std::size_t known = shortVerbs.find(c);
  if (make && known == std::string::npos) shortVerbs.push_back(c);
  if (!make && known != std::string::npos) shortVerbs.erase(known, 1);
  pos = at;
  return true;
}

}  // namespace

std::string ShortVerbsOfPreamble(std::string_view preamble) {
  std::string shortVerbs;
  // LaTeX's own guides (ltxguide, ltxdoc) and the AMS documentation classes.
  for (const std::string_view cls : {"{amsldoc}", "{amsdtx}", "{ltxguide}", "{ltxdoc}"}) {
    const std::size_t at = preamble.find(cls);
    if (at != std::string_view::npos && preamble.substr(0, at).rfind("\\documentclass") != std::string_view::npos) {
      shortVerbs.push_back('|');
    }
  }
  for (std::size_t pos = 0; pos < preamble.size();) {
    if (preamble[pos] == '%') {
      while (pos < preamble.size() && preamble[pos] != '\n') ++pos;
    } else if (preamble[pos] != '\\') {
      pos += StepChar(preamble, pos, preamble.size());
    } else if (!FollowShortVerbCommand(preamble, pos, preamble.size(), shortVerbs)) {
      pos += 1 + (pos + 1 < preamble.size() ? CharLength(preamble, pos + 1) : 0);
    }
  }
  return shortVerbs;
}

void prepareTexSource(std::string_view text, std::size_t start, std::size_t end, std::string& out,
                      std::string_view shortVerbsAtStart) {
  end = std::min(end, text.size());
  if (start >= end) return;
  std::string shortVerbs(shortVerbsAtStart);
  std::size_t copied = start;
  std::size_t pos = start;
  bool comment = false;  // short verbatim characters in a comment are the comment's text
  while (pos < end) {
    const char c = text[pos];
    if (c == '\n') comment = false;
    if (c == '%' && !shortVerbs.empty()) comment = true;
    if (c != '\\' && !comment && !shortVerbs.empty() && shortVerbs.find(c) != std::string::npos) {
      if (const std::size_t spanEnd = ShortVerbSpanEnd(text, pos, end); spanEnd != 0) {
        out.append(text.substr(copied, pos - copied));
        AppendMarked(out, text.substr(pos, spanEnd - pos));
        pos = copied = spanEnd;
        continue;
      }
    }
    if (c != '\\') {
      pos += StepChar(text, pos, end);
      continue;
    }
    if (!comment && FollowShortVerbCommand(text, pos, end, shortVerbs)) continue;
    if (!shortVerbs.empty() && pos + 1 < end && !IsAsciiLetter(text[pos + 1]) && text[pos + 1] != '\\') {
      // An escaped character («\|», «\%») is no delimiter and opens no comment.
      pos += 1 + StepChar(text, pos + 1, end);
      continue;
    }
    if (StartsAt(text, pos, end, kBeginVerbatim)) {
      const std::size_t close = FindVerbatimEnd(text, pos + kBeginVerbatim.size(), end);
      if (close < end) {
        out.append(text.substr(copied, pos - copied));
        MarkVerbatimEnvironment(text, pos, close, out);
        pos = copied = close + kEndVerbatim.size();
        continue;
      }
    } else if (StartsAt(text, pos, end, "\\verb")) {
      if (const std::size_t spanEnd = VerbSpanEnd(text, pos, end); spanEnd != 0) {
        out.append(text.substr(copied, pos - copied));
        AppendMarked(out, text.substr(pos, spanEnd - pos));
        pos = copied = spanEnd;  // the next byte may start a further span
        continue;
      }
    }
    // "\\" is one control symbol: its second backslash starts nothing («\\verb|x|» is a
    // line break and text).
    pos += pos + 1 < end && text[pos + 1] == '\\' ? 2 : 1;
  }
  out.append(text.substr(copied, end - copied));
}

}  // namespace texinterp
