#include "texinterp/MathTokenizer.h"

#include <algorithm>
#include <array>

#include "texinterp/SourcePrepass.h"
#include "texinterp/TexSource.h"
#include "texinterp/TexTables.h"
#include "texinterp/TextTokenizer.h"

namespace texinterp {

namespace {

constexpr std::array<std::string_view, 9> kLimitsOperators{"\\sum", "\\lim",    "\\sup",    "\\inf", "\\max",
                                                           "\\min", "\\liminf", "\\limsup", "\\prod"};
// Accents over their argument (the accented part goes below the accent's unit); the
// table names the accent each stands for ("\\bar" is the overline).
constexpr std::array<std::string_view, 18> kAccentsAbove{
    "\\overline", "\\acute",     "\\check",      "\\hat",       "\\tilde",          "\\vec",
    "\\grave",    "\\breve",     "\\dot",        "\\ddot",      "\\dddot",          "\\bar",
    "\\widehat",  "\\widetilde", "\\mathring",   "\\overbrace", "\\overrightarrow", "\\overleftarrow"};
// Accents under their argument (the accented part goes above the accent's unit).
constexpr std::array<std::string_view, 2> kAccentsBelow{"\\underline", "\\underbrace"};

// Sizes of a delimiter: like \left and \right they leave the delimiter after them, which
// the export stretches again where it encloses something tall.
constexpr std::array<std::string_view, 18> kDelimiterSizes{
    "\\big",  "\\Big",  "\\bigg",  "\\Bigg",  "\\bigl",  "\\Bigl",  "\\biggl",  "\\Biggl",  "\\bigr",  "\\Bigr",
    "\\biggr", "\\Biggr", "\\bigm", "\\Bigm", "\\biggm", "\\Biggm", "\\left", "\\right"};

// What follows "\\dots" decides its dots, as amsmath does: before a binary operator or a
// relation they stand on the axis (\\cdots), else on the line (\\ldots).
constexpr std::string_view kCentredDotsBefore = "+-=<>*";
constexpr std::array<std::string_view, 26> kCentredDotsCommands{
    "\\cdot", "\\times", "\\pm",    "\\mp",     "\\le",    "\\leq",   "\\ge",     "\\geq",    "\\ne",
    "\\neq",  "\\equiv", "\\approx", "\\sim",   "\\simeq", "\\cup",   "\\cap",    "\\oplus",  "\\otimes",
    "\\to",   "\\wedge", "\\vee",    "\\circ",  "\\ast",   "\\sum",   "\\int",    "\\prod"};

bool IsOneOf(std::string_view word, const auto& list) { return std::find(list.begin(), list.end(), word) != list.end(); }

// The styled alphabets whose letters the code table holds: the style name of an
// alphabet command and whether it has capitals only.
struct Alphabet {
  std::string_view command;
  const char* style;
  bool capitalsOnly;
};
constexpr std::array<Alphabet, 5> kAlphabets{{{"\\mathbb", "Bbb", true},
                                              {"\\Bbb", "Bbb", true},
                                              {"\\mathcal", "cal", true},
                                              {"\\mathfrak", "frak", false},
                                              {"\\mathscr", "scr", false}}};

const Alphabet* FindAlphabet(std::string_view command) {
  for (const Alphabet& alphabet : kAlphabets) {
    if (alphabet.command == command) return &alphabet;
  }
  return nullptr;
}

// Blanks are skipped only inside the formula: its closing delimiter is never passed.
void SkipBlanksWithin(std::string_view text, std::size_t& pos, std::size_t end) {
  while (pos < end && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n' || text[pos] == '\r')) ++pos;
}

// The command's entity name when the table has one, else the command itself.
void ReplaceByEntityName(std::string& token) {
  std::string name;
  if (lookupEntityName(token, name)) token = std::move(name);
}

// A control word or symbol at pos; a backslash that is the formula's last byte is a
// command of its own (kMathCommand "\\").
int ReadMathCommand(std::string_view text, std::size_t& pos, std::size_t end, std::string& token) {
  // The text tokenizer takes an inclusive end: the formula's last byte, never its closer.
  const std::size_t start = pos;
  const int textKind = nextTextToken(text, pos, end - 1, token);
  if (token == "\\displaystyle" || token == "\\textstyle") {
    SkipBlanksWithin(text, pos, end);
    return kMathStyle;
  }
  switch (textKind) {
    case kTextIgnoredCommand: return kMathSkip;
    case kTextForcedBreak: return kMathForcedBreak;
    case kTextFbox: return kMathFbox;
    case kTextInlineMath:
    case kTextDisplayEnvironment:
      if (text.substr(start, 6) == "\\begin") {
        // "\begin{math}" and kin open nothing inside a formula: the environment's name
        // stays in the source for the command rule to take along.
        pos = start + 6;
        token.assign("\\begin");
      }
      break;
    default: break;
  }
  int kind = kMathCommand;
  if (IsOneOf(token, kLimitsOperators)) {
    kind = kMathLimitsOperator;
  } else if (IsOneOf(token, kAccentsAbove)) {
    kind = kMathAccentAbove;
  } else if (IsOneOf(token, kAccentsBelow)) {
    kind = kMathAccentBelow;
  } else if (token == "\\sqrt") {
    kind = kMathRoot;
  } else if (token == "\\frac" || token == "\\dfrac" || token == "\\tfrac" || token == "\\cfrac") {
    kind = kMathFraction;
  } else if (std::string name; (token == "\\xrightarrow" || token == "\\xleftarrow") && lookupEntityName(token, name)) {
    token = std::move(name);
    SkipBlanksWithin(text, pos, end);
    return kMathExtensibleArrow;
  } else if (IsOneOf(token, kDelimiterSizes)) {
    // The delimiter that follows is read as an ordinary character; "." is the empty
    // delimiter and shows nothing.
    SkipBlanksWithin(text, pos, end);
    if (pos < end && text[pos] == '.') ++pos;
    return kMathSkip;
  } else if (const Alphabet* alphabet = FindAlphabet(token)) {
    // "\\mathbb{R}", "\\mathcal A": letters of a styled alphabet the code table holds;
    // anything else in the group keeps the command as source.
    std::size_t at = pos;
    SkipBlanksWithin(text, at, end);
    const bool group = at < end && text[at] == '{';
    std::size_t first = group ? at + 1 : at;
    std::size_t close = first;
    const auto inAlphabet = [&](char c) { return alphabet->capitalsOnly ? c >= 'A' && c <= 'Z' : IsAsciiLetter(c); };
    while (close < end && inAlphabet(text[close]) && (group || close == first)) ++close;
    if (close == first || (group && (close >= end || text[close] != '}'))) return kMathCommand;
    token = std::string(alphabet->style) + ":" + std::string(text.substr(first, close - first));
    if (!group) --close;
    pos = close + 1;
    SkipBlanksWithin(text, pos, end);
    return kMathAlphabet;
  } else {
    std::string name;
    if (!lookupEntityName(token, name)) return kMathCommand;  // blanks after it stay in the source
    if (token == "\\dots") {
      // «\\dots +» has its dots on the axis.
      std::size_t at = pos;
      SkipBlanksWithin(text, at, end);
      std::string next;
      if (at < end && text[at] == '\\') {
        std::size_t after = at;
        nextTextToken(text, after, end - 1, next);
      }
      if ((at < end && kCentredDotsBefore.find(text[at]) != std::string_view::npos) ||
          IsOneOf(next, kCentredDotsCommands)) {
        name = "cdots";
      }
    }
    token = std::move(name);
    kind = kMathSymbol;
  }
  if (kind == kMathAccentAbove || kind == kMathAccentBelow) {
    // An accent the table does not name stays a command, its argument kept as source.
    std::string name;
    if (!lookupEntityName(token, name)) return kMathCommand;
    token = std::move(name);
  }
  if (kind == kMathLimitsOperator) ReplaceByEntityName(token);
  SkipBlanksWithin(text, pos, end);
  return kind;
}

}  // namespace

int nextMathToken(std::string_view text, std::size_t& pos, std::size_t end, std::string& token) {
  end = std::min(end, text.size());
  if (pos >= end) return kMathEnd;
  const char c = text[pos];
  if (c == kVerbatimOpen) {
    token.assign(ReadVerbatimSpan(text, pos, end));
    return kMathVerbatim;
  }
  if (static_cast<unsigned char>(c) >= 0x80) {
    // Whole characters only; a stray continuation byte joins the run rather than
    // becoming a character of its own.
    const std::size_t start = pos;
    while (pos < end && static_cast<unsigned char>(text[pos]) >= 0x80)
      pos += std::min(CharLength(text, pos), end - pos);
    token.assign(text.substr(start, pos - start));
    return kMathWideRun;
  }
  switch (c) {
    case ' ':
      token.assign(" ");
      ++pos;
      return kMathSkip;
    case '\\': return ReadMathCommand(text, pos, end, token);
    case '\n':
      ++pos;
      return kMathLineEnd;
    case '&': case '#': case '~': case '_': case '^': case '}':
      token.assign(1, c);
      ++pos;
      return kMathSpecial;
    case '{':
      ++pos;
      SkipBlanksWithin(text, pos, end);
      if (pos + 2 <= end && text[pos] == '}' && (text[pos + 1] == '^' || text[pos + 1] == '_')) {
        ++pos;
        return kMathLeftScripts;
      }
      token.assign("{");
      return kMathSpecial;
    case '$': return kMathEnd;
    case '%': {
      // A comment: its line end stays a line end of the formula.
      const std::size_t start = pos;
      while (pos < end && text[pos] != '\n' && !(text[pos] == '\r' && pos + 1 < end && text[pos + 1] == '\n')) ++pos;
      token.assign(text.substr(start, pos - start));
      return kMathComment;
    }
    default: break;
  }
  if (c == '\r' && pos + 1 < end && text[pos + 1] == '\n') {
    pos += 2;
    return kMathLineEnd;
  }
  token.assign(1, c);
  ++pos;
  ReplaceByEntityName(token);
  return kMathChar;
}

}  // namespace texinterp
