#include "texinterp/TextTokenizer.h"

#include <algorithm>
#include <array>

#include "texinterp/SourcePrepass.h"
#include "texinterp/TexSource.h"
#include "texinterp/TexTables.h"

namespace texinterp {

namespace {

// Every look-ahead below is bounded by `limit`, the exclusive end: one past the caller's
// inclusive end, never past the text. No read can then leave the range or the text.
std::size_t ExclusiveLimit(std::string_view text, std::size_t end) {
  return end >= text.size() ? text.size() : end + 1;
}

bool StartsAt(std::string_view text, std::size_t pos, std::size_t limit, std::string_view prefix) {
  return pos <= limit && limit - pos >= prefix.size() && text.substr(pos, prefix.size()) == prefix;
}

// The length of the character at pos, cut at the limit (a character is never split
// unless the range itself ends inside it).
std::size_t CharLengthWithin(std::string_view text, std::size_t pos, std::size_t limit) {
  return std::min(CharLength(text, pos), limit - pos);
}

// The step over one item while matching brackets: a whole character, a backslash with
// the character it escapes (so "\{" and "\}" are not brackets), or a whole verbatim span.
std::size_t BracketScanStep(std::string_view text, std::size_t pos, std::size_t limit) {
  const char c = text[pos];
  if (c == kVerbatimOpen) return std::min(VerbatimSpanEnd(text, pos, limit) + 1, limit) - pos;
  if (c == '\\' && pos + 1 < limit) return 1 + CharLengthWithin(text, pos + 1, limit);
  return CharLengthWithin(text, pos, limit);
}

struct BraceGroupPrefix {
  std::string_view command;
  int kind;
};

// "{" followed by one of these opens a group of its own; tested as prefixes, in order
// (a size with "\bf" before the size alone), so «{\itshape» opens an italic group and
// «{\smallskip» a small one, the rest of the word left in the source.
constexpr std::array<BraceGroupPrefix, 10> kBraceGroupPrefixes{{
    {"\\it", kTextItalicGroup},
    {"\\textit", kTextItalicGroup},
    {"\\bf", kTextBoldGroup},
    {"\\textbf", kTextBoldGroup},
    {"\\Large\\bf", kTextSizeLargeBold},
    {"\\Large", kTextSizeLarge},
    {"\\large\\bf", kTextSizeLargerBold},
    {"\\large", kTextSizeLarger},
    {"\\small", kTextSizeSmall},
    {"\\footnotesize", kTextSizeFootnote},
}};

int ReadBraceGroupOpener(std::string_view text, std::size_t& pos, std::size_t limit, std::string& token) {
  const auto prefix = std::find_if(kBraceGroupPrefixes.begin(), kBraceGroupPrefixes.end(),
                                   [&](const BraceGroupPrefix& p) { return StartsAt(text, pos + 1, limit, p.command); });
  const std::size_t length = 1 + (prefix == kBraceGroupPrefixes.end() ? 0 : prefix->command.size());
  token.assign(text.substr(pos, length));
  pos += length;
  if (prefix == kBraceGroupPrefixes.end()) return kTextOpenBrace;
  if (pos < limit && text[pos] == ' ') ++pos;  // one space after the command belongs to it
  return prefix->kind;
}

constexpr std::array<std::string_view, 7> kSectioningCommands{
    "\\part", "\\chapter", "\\section", "\\subsection", "\\subsubsection", "\\paragraph", "\\subparagraph"};

constexpr std::array<std::string_view, 4> kDisplayEnvironments{"equation", "equation*", "eqnarray", "eqnarray*"};

// Classifies the control word in `token` (letters only); pos is on the byte after it.
int ClassifyControlWord(std::string_view text, std::size_t& pos, std::size_t limit, std::string& token) {
  if (IsIgnoredCommand(token)) return kTextIgnoredCommand;
  if (token == "\\begin") {
    if (StartsAt(text, pos, limit, "{math}")) {
      pos += 6;
      return kTextInlineMath;
    }
    for (const std::string_view name : kDisplayEnvironments) {
      if (pos + name.size() + 2 <= limit && text[pos] == '{' && text.substr(pos + 1, name.size()) == name &&
          text[pos + 1 + name.size()] == '}') {
        pos += name.size() + 2;
        token.assign(name);
        return kTextDisplayEnvironment;
      }
    }
    return kTextCommand;
  }
  const bool italic = token == "\\it" || token == "\\textit";
  if (italic || token == "\\bf" || token == "\\textbf") {
    if (pos < limit && text[pos] == '{') return italic ? kTextItalicGroup : kTextBoldGroup;
    if (pos < limit && text[pos] == ' ') ++pos;
    return kTextCommand;
  }
  if (std::find(kSectioningCommands.begin(), kSectioningCommands.end(), token) != kSectioningCommands.end())
    return kTextSection;
  if (token == "\\fbox") return kTextFbox;
  std::string name;
  return lookupEntityName(token, name) ? kTextSymbol : kTextCommand;
}

// A backslash with at least one byte after it inside the range.
int ReadBackslash(std::string_view text, std::size_t& pos, std::size_t limit, std::string& token) {
  const std::size_t start = pos;
  const char d = text[pos + 1];
  if (IsAsciiLetter(d)) {
    // A control word is letters only, as in TeX: «\ldots.» and «\alpha2» stop at the
    // non-letter, and a word at the very end is classified like any other.
    pos += 2;
    while (pos < limit && IsAsciiLetter(text[pos])) ++pos;
    token.assign(text.substr(start, pos - start));
    return ClassifyControlWord(text, pos, limit, token);
  }
  if (d == '\n' || d == '\r' || d == kVerbatimOpen) {
    // The line end stays to be counted, the verbatim span to be read whole.
    pos += 1;
    token.assign("\\");
    return kTextCommand;
  }
  const std::size_t length = 1 + CharLengthWithin(text, pos + 1, limit);
  token.assign(text.substr(start, length));
  pos += length;
  if (length > 2) return kTextCommand;  // a backslash before a multi-byte character
  switch (d) {
    case ' ': return kTextCommand;
    case '%': case '&': case '#': case '$': case '{': case '}': return kTextSymbol;
    case '\\': return kTextForcedBreak;
    case '(': return kTextInlineMath;
    case '[': return kTextDisplayBracket;
    default: break;
  }
  std::string name;
  return lookupEntityName(token, name) ? kTextSymbol : kTextCommand;
}

// One or more line ends of one shape (CR LF pairs, or single LFs) at pos.
int ReadLineEnds(std::string_view text, std::size_t& pos, std::size_t limit) {
  const std::string_view lineEnd = text[pos] == '\r' ? std::string_view("\r\n") : std::string_view("\n");
  int count = 0;
  while (StartsAt(text, pos, limit, lineEnd)) {
    pos += lineEnd.size();
    ++count;
  }
  return count >= 2 ? kTextParagraphBreak : kTextLineEnd;
}

int ReadComment(std::string_view text, std::size_t& pos, std::size_t limit, std::string& token) {
  std::size_t stop = pos;
  while (stop < limit && text[stop] != '\n' && !(text[stop] == '\r' && stop + 1 < limit && text[stop + 1] == '\n'))
    ++stop;
  // A verbatim span the pre-pass found inside a comment is comment text: drop its marks.
  token.clear();
  for (std::size_t i = pos; i < stop; ++i)
    if (text[i] != kVerbatimOpen && text[i] != kVerbatimClose) token.push_back(text[i]);
  pos = stop;
  return kTextComment;
}

bool EndsPlainRun(std::string_view text, std::size_t pos, std::size_t limit) {
  switch (text[pos]) {
    case '\\': case ' ': case '^': case '_': case '[': case '$': case '&': case '{': case '}': case '%': case '\n':
    case kVerbatimOpen:
      return true;
    case '\r':  // only a line end stops the run; a lone CR is text
      return pos + 1 < limit && text[pos + 1] == '\n';
    default:
      return false;
  }
}

// A plain run takes at least its first character, so that every call advances.
int ReadPlainRun(std::string_view text, std::size_t& pos, std::size_t limit, std::string& token) {
  const std::size_t start = pos;
  pos += CharLengthWithin(text, pos, limit);
  while (pos < limit && !EndsPlainRun(text, pos, limit)) pos += CharLengthWithin(text, pos, limit);
  token.assign(text.substr(start, pos - start));
  return kTextPlain;
}

}  // namespace

int nextTextToken(std::string_view text, std::size_t& pos, std::size_t end, std::string& token) {
  const std::size_t limit = ExclusiveLimit(text, end);
  if (pos >= limit) {
    token.clear();
    ++pos;
    return kTextPlain;
  }
  token.assign(text.substr(pos, std::min<std::size_t>(10, limit - pos)));
  const char c = text[pos];
  if (c == kVerbatimOpen) {
    token.assign(ReadVerbatimSpan(text, pos, limit));
    return kTextVerbatim;
  }
  if (IsLeadByte(static_cast<unsigned char>(c))) {
    const std::size_t length = CharLengthWithin(text, pos, limit);
    token.assign(text.substr(pos, length));
    pos += length;
    return kTextPlain;
  }
  switch (c) {
    case ' ':
      token.assign(" ");
      ++pos;
      return kTextSpace;
    case '%': return ReadComment(text, pos, limit, token);
    case '&': case '#': case '~': case '_': case '^':
      token.assign(1, c);
      ++pos;
      return kTextSpecialChar;
    case '{': return ReadBraceGroupOpener(text, pos, limit, token);
    case '}':
      token.assign("}");
      ++pos;
      return kTextCloseBrace;
    default: break;
  }
  if (pos + 1 == limit) {
    // The last byte of the range is text, whatever it is: a lone "\" or "$" opens nothing.
    token.assign(1, c);
    ++pos;
    return kTextPlain;
  }
  if (c == '\n' || (c == '\r' && text[pos + 1] == '\n')) return ReadLineEnds(text, pos, limit);
  if (c == '\\') return ReadBackslash(text, pos, limit, token);
  if (c == '$') {
    const bool display = text[pos + 1] == '$';
    token.assign(display ? "$$" : "$");
    pos += token.size();
    return display ? kTextDisplayDollars : kTextInlineMath;
  }
  return ReadPlainRun(text, pos, limit, token);
}

void skipBlanks(std::string_view text, std::size_t& pos) {
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n' || text[pos] == '\r')) ++pos;
}

bool matchBracketGroup(std::string_view text, std::size_t& pos, std::size_t& last) {
  if (pos + 1 >= text.size() || (text[pos] != '{' && text[pos] != '[')) return false;
  const char opener = text[pos];
  const char closer = static_cast<char>(opener + 2);
  int depth = 0;
  for (std::size_t i = pos + 1; i < text.size(); i += BracketScanStep(text, i, text.size())) {
    if (text[i] == opener) {
      ++depth;
    } else if (text[i] == closer) {
      if (depth == 0) {
        last = i - 1;
        ++pos;
        return true;
      }
      --depth;
    }
  }
  return false;
}

bool isNonEmptyGroup(std::string_view text, std::size_t pos) {
  if (pos >= text.size() || (text[pos] != '{' && text[pos] != '[')) return false;
  std::size_t next = pos + 1;
  skipBlanks(text, next);
  return next < text.size() && text[next] != '}' && text[next] != ']';
}

bool findBraceEnd(std::string_view text, std::size_t pos, std::size_t end, std::size_t& last) {
  const std::size_t limit = ExclusiveLimit(text, end);
  int depth = 0;
  for (std::size_t i = pos; i < limit; i += BracketScanStep(text, i, limit)) {
    if (text[i] == '{') {
      ++depth;
    } else if (text[i] == '}' && --depth < 0) {
      if (i == 0) return false;  // no content before it, nor a brace opening the group
      last = i - 1;
      return true;
    }
  }
  return false;
}

bool findTextGroupEnd(std::string_view text, std::size_t& pos, std::size_t end, std::size_t& last) {
  if (pos < text.size() && text[pos] == '{') ++pos;
  const std::size_t limit = ExclusiveLimit(text, end);
  std::string token;
  int depth = 0;
  for (std::size_t scan = pos; scan < limit;) {
    const std::size_t start = scan;
    const int kind = nextTextToken(text, scan, end, token);
    const bool endsGroup = kind == kTextCentredBlock || kind == kTextRightBlock ||
                           (kind >= kTextSizeLarge && kind <= kTextSizeLargerBold) ||
                           (kind == kTextCloseBrace && depth == 0);
    if (endsGroup) {
      if (start == 0) return false;
      last = start - 1;
      return true;
    }
    // "{\it" and "{\bf" open a nested font group as much as a bare "{" does.
    const bool opens = kind == kTextOpenBrace ||
                       ((kind == kTextItalicGroup || kind == kTextBoldGroup) && token.front() == '{');
    if (opens) ++depth;
    if (kind == kTextCloseBrace) --depth;
  }
  return false;
}

}  // namespace texinterp
