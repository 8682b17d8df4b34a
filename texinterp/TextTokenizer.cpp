#include "texinterp/TextTokenizer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "texinterp/GroupIndex.h"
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
  const auto prefix =
      std::find_if(kBraceGroupPrefixes.begin(), kBraceGroupPrefixes.end(),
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

// Environments whose body is mathematics, as amsmath and LaTeX define them (alignat's
// argument, its number of columns, stays with its opening).
constexpr std::array<std::string_view, 15> kDisplayEnvironments{
    "equation",  "equation*", "eqnarray", "eqnarray*", "displaymath", "gather",  "gather*",  "align",
    "align*",    "multline",  "multline*", "flalign",  "flalign*",    "alignat", "alignat*"};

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
    // The line end stays to be counted, the verbatim span to be read whole. A backslash
    // before a line end is TeX's control space, the line end being a space.
    pos += 1;
    token.assign(d == kVerbatimOpen ? "\\" : "\\ ");
    return kTextCommand;
  }
  const std::size_t length = 1 + CharLengthWithin(text, pos + 1, limit);
  token.assign(text.substr(start, length));
  pos += length;
  if (length > 2) return kTextCommand;  // a backslash before a multi-byte character
  switch (d) {
    case ' ':
      return kTextCommand;
    case '%':
    case '&':
    case '#':
    case '$':
    case '{':
    case '}':
      return kTextSymbol;
    case '\\':
      return kTextForcedBreak;
    case '(':
      return kTextInlineMath;
    case '[':
      return kTextDisplayBracket;
    default:
      break;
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
    case '\\':
    case ' ':
    case '^':
    case '_':
    case '~':
    case '[':
    case '$':
    case '&':
    case '{':
    case '}':
    case '%':
    case '\n':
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

// Kinds that end a font group at any depth, and the tokens that open a nested one:
// "{\it" and "{\bf" open a nested font group as much as a bare "{" does.
bool EndsTextGroup(int kind) {
  return kind == kTextCentredBlock || kind == kTextRightBlock ||
         (kind >= kTextSizeLarge && kind <= kTextSizeLargerBold);
}
bool OpensTextGroup(int kind, const std::string& token) {
  return kind == kTextOpenBrace || ((kind == kTextItalicGroup || kind == kTextBoldGroup) && token.front() == '{');
}

// The scans of one pass over a text that wait for their answer, each standing for the
// stretch of positions that ends at one breakpoint (its number in `answers`). A scan
// waits for a closer at the depth it started at; those started at one depth are
// answered together, and the waiting depths never exceed the current one, so they form
// a stack.
class PendingScans {
 public:
  explicit PendingScans(std::vector<std::uint32_t>& answers) : answers_(answers) {}

  void add(std::uint32_t stretch) {
    if (levels_.empty() || levels_.back().depth != depth_) levels_.push_back({depth_, waiting_.size()});
    waiting_.push_back(stretch);
  }
  void open() { ++depth_; }
  // A closer at `pos` answers the scans waiting at the current depth.
  void close(std::uint32_t pos) {
    if (!levels_.empty() && levels_.back().depth == depth_) {
      answer(levels_.back().first, pos);
      levels_.pop_back();
    }
    --depth_;
  }
  void step(char c, char opener, std::uint32_t pos) {
    if (c == opener) open();
    if (c == opener + 2) close(pos);
  }
  void resolveAll(std::uint32_t answer) {
    this->answer(0, answer);
    levels_.clear();
  }

 private:
  struct Level {
    long depth;
    std::size_t first;  // its first scan in waiting_
  };
  void answer(std::size_t first, std::uint32_t pos) {
    for (std::size_t i = first; i < waiting_.size(); ++i) answers_[waiting_[i]] = pos;
    waiting_.resize(first);
  }

  std::vector<std::uint32_t>& answers_;
  std::vector<std::uint32_t> waiting_;
  std::vector<Level> levels_;
  long depth_ = 0;
};

enum class IndexAnswer { kFound, kNone, kUnknown };

// Goes on with a scan that stands at `at`, a position where the pass stood, with
// `depth` nested openers still open: each closer the index names brings it one level
// out. The answers are those of a scan to the text's end; within `limit` they hold as
// long as the answering token lies wholly inside it (a scan reads every token before
// the limit alike, and a token cut by the limit holds no closer). kUnknown leaves `at`
// and `depth` where a scan can take over.
IndexAnswer FollowClosers(const PassAnswers& answers, std::size_t& at, int& depth, std::size_t limit,
                          std::size_t& found) {
  for (;;) {
    if (at >= limit) return IndexAnswer::kNone;
    const std::uint32_t closer = answers[at];
    if (closer == GroupIndex::kUnclosed || closer >= limit) return IndexAnswer::kNone;
    if (depth == 0) {
      found = closer;
      return IndexAnswer::kFound;
    }
    --depth;
    at = closer + 1;
  }
}

// The same for a font group scan, whose answers are closers or tokens that end the
// group at any depth.
IndexAnswer FollowGroupEnds(const GroupIndex& index, std::size_t& at, int& depth, std::size_t limit,
                            std::size_t& found) {
  const std::string_view text = index.text;
  for (;;) {
    if (at >= limit) return IndexAnswer::kNone;
    const std::uint32_t end = index.groupEnd[at];
    if (end == GroupIndex::kUnclosed || end >= limit) return IndexAnswer::kNone;
    if (text[end] != '}') {
      std::size_t after = end;
      std::string token;
      nextTextToken(text, after, text.size() - 1, token);
      if (after > limit) return IndexAnswer::kUnknown;
      found = end;
      return IndexAnswer::kFound;
    }
    if (depth == 0) {
      found = end;
      return IndexAnswer::kFound;
    }
    --depth;
    at = end + 1;
  }
}

// The closer ("}" or "]") at depth 0 of a scan from `from`, or npos before `limit`.
std::size_t ScanToCloser(std::string_view text, std::size_t from, std::size_t limit, char opener) {
  const char closer = static_cast<char>(opener + 2);
  const GroupIndex* index = GroupIndexScope::forText(text);
  const PassAnswers* answers =
      index == nullptr ? nullptr : (opener == '{' ? &index->braceCloser : &index->bracketCloser);
  int depth = 0;
  for (std::size_t i = from; i < limit; i += BracketScanStep(text, i, limit)) {
    if (answers != nullptr && (*answers)[i] != GroupIndex::kNotVisited) {
      std::size_t found = 0;
      return FollowClosers(*answers, i, depth, limit, found) == IndexAnswer::kFound ? found : std::string_view::npos;
    }
    if (text[i] == opener) {
      ++depth;
    } else if (text[i] == closer) {
      if (depth == 0) return i;
      --depth;
    }
  }
  return std::string_view::npos;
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
    case '%':
      return ReadComment(text, pos, limit, token);
    case '&':
    case '#':
    case '~':
    case '_':
    case '^':
      token.assign(1, c);
      ++pos;
      return kTextSpecialChar;
    case '{':
      return ReadBraceGroupOpener(text, pos, limit, token);
    case '}':
      token.assign("}");
      ++pos;
      return kTextCloseBrace;
    default:
      break;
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
  const std::size_t closer = ScanToCloser(text, pos + 1, text.size(), text[pos]);
  if (closer == std::string_view::npos) return false;
  last = closer - 1;
  ++pos;
  return true;
}

bool isNonEmptyGroup(std::string_view text, std::size_t pos) {
  if (pos >= text.size() || (text[pos] != '{' && text[pos] != '[')) return false;
  std::size_t next = pos + 1;
  skipBlanks(text, next);
  return next < text.size() && text[next] != '}' && text[next] != ']';
}

bool findBraceEnd(std::string_view text, std::size_t pos, std::size_t end, std::size_t& last) {
  const std::size_t closer = ScanToCloser(text, pos, ExclusiveLimit(text, end), '{');
  if (closer == std::string_view::npos || closer == 0)
    return false;  // no content before it, nor a brace opening the group
  last = closer - 1;
  return true;
}

bool findTextGroupEnd(std::string_view text, std::size_t& pos, std::size_t end, std::size_t& last) {
  if (pos < text.size() && text[pos] == '{') ++pos;
  const std::size_t limit = ExclusiveLimit(text, end);
  const GroupIndex* index = GroupIndexScope::forText(text);
  std::string token;
  int depth = 0;
  for (std::size_t scan = pos; scan < limit;) {
    if (index != nullptr && index->groupEnd[scan] != GroupIndex::kNotVisited) {
      std::size_t found = 0;
      switch (FollowGroupEnds(*index, scan, depth, limit, found)) {
        case IndexAnswer::kFound:
          if (found == 0) return false;
          last = found - 1;
          return true;
        case IndexAnswer::kNone:
          return false;
        case IndexAnswer::kUnknown:
          index = nullptr;  // scan and depth stand where the index left off
          continue;
      }
    }
    const std::size_t start = scan;
    const int kind = nextTextToken(text, scan, end, token);
    if (EndsTextGroup(kind) || (kind == kTextCloseBrace && depth == 0)) {
      if (start == 0) return false;
      last = start - 1;
      return true;
    }
    if (OpensTextGroup(kind, token)) ++depth;
    if (kind == kTextCloseBrace) --depth;
  }
  return false;
}

void BuildGroupIndex(std::string_view text, GroupIndex& index) {
  const std::size_t size = text.size();
  index.text = text;
  index.braceCloser.reset(size);
  index.bracketCloser.resetStandingAs(index.braceCloser);
  index.groupEnd.reset(size);
  index.mathEndFailures.reset(size);

  // Each pass waits with one stretch per breakpoint: the positions since the one before
  // wait at the same depth as the breakpoint's own scan.
  PendingScans braces(index.braceCloser.stretchAnswers());
  PendingScans brackets(index.bracketCloser.stretchAnswers());
  for (std::size_t i = 0; i < size; i += BracketScanStep(text, i, size)) {
    const auto at = static_cast<std::uint32_t>(i);
    index.braceCloser.standAt(i);
    const char c = text[i];
    if (c == '{' || c == '}') {
      braces.add(index.braceCloser.addBreak(at));
      braces.step(c, '{', at);
    } else if (c == '[' || c == ']') {
      brackets.add(index.bracketCloser.addBreak(at));
      brackets.step(c, '[', at);
    }
  }
  braces.resolveAll(GroupIndex::kUnclosed);
  brackets.resolveAll(GroupIndex::kUnclosed);

  PendingScans groups(index.groupEnd.stretchAnswers());
  std::string token;
  for (std::size_t scan = 0; scan < size;) {
    const auto at = static_cast<std::uint32_t>(scan);
    index.groupEnd.standAt(scan);
    const int kind = nextTextToken(text, scan, size - 1, token);
    if (EndsTextGroup(kind)) {
      groups.add(index.groupEnd.addBreak(at));
      groups.resolveAll(at);
    } else if (kind == kTextCloseBrace) {
      groups.add(index.groupEnd.addBreak(at));
      groups.close(at);
    } else if (OpensTextGroup(kind, token)) {
      groups.add(index.groupEnd.addBreak(at));
      groups.open();
    }
  }
  groups.resolveAll(GroupIndex::kUnclosed);
  index.braceCloser.finish();
  index.bracketCloser.finish();
  index.groupEnd.finish();
}

}  // namespace texinterp
