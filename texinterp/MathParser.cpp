// The math parser: a formula's source becomes `munit`, `mlink`, `box`, `br` and `tex`
// elements. Ends here are exclusive. Every loop advances, no scan reads past the text
// or stops inside a multi-byte character, and what cannot be translated stays as `tex`.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "texinterp/GroupIndex.h"
#include "texinterp/MathTokenizer.h"
#include "texinterp/ParseDepth.h"
#include "texinterp/ParseOutput.h"
#include "texinterp/SourcePrepass.h"
#include "texinterp/TexParser.h"
#include "texinterp/TexSource.h"
#include "texinterp/TexTables.h"
#include "texinterp/TextTokenizer.h"

namespace texinterp {

namespace {

xml::Node appendUnit(xml::Node parent, std::string_view name, bool italic, bool entity) {
  auto unit = parent.appendNewElement(std::string_view("munit"));
  if (italic) unit.setAttribute(std::string_view("italic"), std::string_view("1"));
  if (entity) unit.setAttribute(std::string_view("entity"), std::string_view("1"));
  appendSourceText(unit, name);
  return unit;
}

const char* LinkType(int code) {
  switch (code) {
    case kScriptUpper:
      return "upper";
    case kScriptRsup:
      return "rsup";
    case kScriptRsub:
      return "rsub";
    case kScriptUnder:
      return "under";
    case kScriptLsub:
      return "lsub";
    default:
      return "lsup";
  }
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

void skipBlanksBefore(std::string_view text, std::size_t& pos, std::size_t end) {
  while (pos < end && IsBlank(text[pos])) ++pos;
}

// True, with pos on it, when `c` follows after blanks; otherwise pos stays, so that a
// line end not followed by a script still gives its `br`.
bool followedBy(std::string_view text, std::size_t& pos, std::size_t end, char c) {
  std::size_t at = pos;
  skipBlanksBefore(text, at, end);
  if (at >= end || text[at] != c) return false;
  pos = at;
  return true;
}
bool takeScriptChar(std::string_view text, std::size_t& pos, std::size_t end, char c) {
  if (!followedBy(text, pos, end, c)) return false;
  ++pos;
  return true;
}
bool directly(std::string_view text, std::size_t pos, std::size_t end, char c) { return pos < end && text[pos] == c; }

// A control word read by the text tokenizer (inclusive end) inside a formula.
std::string readControlWord(std::string_view text, std::size_t& pos, std::size_t end) {
  std::string token;
  nextTextToken(text, pos, end - 1, token);
  return token;
}

void trailingScripts(xml::Node base, std::string_view text, std::size_t& pos, std::size_t end) {
  if (takeScriptChar(text, pos, end, '^')) {
    attachScript(base, text, pos, end, kScriptRsup);
    if (takeScriptChar(text, pos, end, '_')) attachScript(base, text, pos, end, kScriptRsub);
  }
  if (directly(text, pos, end, '\'')) {
    attachScript(base, text, pos, end, kScriptRsup);
    if (takeScriptChar(text, pos, end, '^')) {
      // «x'^2» is one superscript: the primes, then the rest.
      auto primes = base.lastChild();
      attachScript(base, text, pos, end, kScriptRsup);
      auto rest = base.lastChild();
      while (xml::Node child = rest.firstChild()) primes.appendChild(child);
      base.removeChild(rest);
    }
    if (takeScriptChar(text, pos, end, '_')) attachScript(base, text, pos, end, kScriptRsub);
  }
  if (takeScriptChar(text, pos, end, '_')) {
    attachScript(base, text, pos, end, kScriptRsub);
    if (takeScriptChar(text, pos, end, '^')) attachScript(base, text, pos, end, kScriptRsup);
  }
}

// The argument of a left script; false when there is none to read.
bool readLeftScriptArgument(xml::Node link, std::string_view text, std::size_t& pos, std::size_t end) {
  if (pos >= end) return false;
  const char c = text[pos];
  if (c == '{') {
    std::size_t inner = pos;
    std::size_t last = 0;
    if (!matchBracketGroup(text, inner, last)) return false;
    mathRun(link, text, inner, last + 1);
    pos = std::max(inner, last + 2);
    return true;
  }
  if (c == kVerbatimOpen) {
    appendTex(link, ReadVerbatimSpan(text, pos, end));
    return true;
  }
  if (c == '\\') {
    const std::string word = readControlWord(text, pos, end);
    std::string name;
    if (lookupEntityName(word, name)) {
      appendUnit(link, name, false, true);
    } else {
      appendTex(link, word);
    }
    return true;
  }
  const std::size_t length = std::max<std::size_t>(1, CharLength(text, pos));
  appendUnit(link, text.substr(pos, length), false, false);
  pos += length;
  return true;
}

// «{}^a», «{}_a» and both, before a base; pos is on the first script character.
void interpretLeftScripts(xml::Node parent, std::string_view text, std::size_t& pos, std::size_t end) {
  const std::size_t scriptStart = pos;
  auto document = parent.ownerDocument();
  std::array<xml::Node, 2> links;
  std::size_t count = 0;
  bool usable = true;
  for (int round = 0; round < 2 && usable && pos < end; ++round) {
    const char c = text[pos];
    if (round == 1) {
      const char wanted = links[0].getAttribute(std::string_view("type")) == u"lsub" ? '^' : '_';
      if (end - pos < 2 || c != wanted) break;
    }
    auto link = document.createElement(std::string_view("mlink"));
    link.setAttribute(std::string_view("type"), std::string_view(c == '_' ? "lsub" : "lsup"));
    ++pos;
    usable = readLeftScriptArgument(link, text, pos, end);
    links[count++] = link;
  }
  if (usable && pos < end) {
    std::size_t peek = pos;
    std::string next;
    const int kind = nextMathToken(text, peek, end, next);
    if (kind == kMathChar || kind == kMathSymbol || kind == kMathRoot || kind == kMathAccentAbove ||
        kind == kMathAccentBelow || kind == kMathWideRun || kind == kMathFbox) {
      const auto before = parent.lastChild();
      if (kind == kMathWideRun) {
        // A multi-byte base («{}^{14}日») is its first character, as a unit of its own.
        const std::size_t length = std::min(CharLength(text, pos), end - pos);
        appendUnit(parent, text.substr(pos, length), false, false);
        pos += length;
      } else {
        interpretMath(parent, text, pos, end);
      }
      auto base = parent.lastChild();
      if (!base.isNull() && !(base == before)) {
        for (std::size_t i = 0; i < count; ++i) base.appendChild(links[i]);
        return;
      }
    }
  }
  appendTex(parent, "{}" + std::string(text.substr(scriptStart, pos - scriptStart)));
}

// The end of the group that pos stands in: its closing brace, else `end`.
std::size_t GroupEnd(std::string_view text, std::size_t pos, std::size_t end) {
  int depth = 0;
  for (std::size_t i = pos; i < end; ++i) {
    if (text[i] == '\\') {
      ++i;
    } else if (text[i] == '{') {
      ++depth;
    } else if (text[i] == '}' && depth-- == 0) {
      return i;
    }
  }
  return end;
}

// Whether a fraction or a root starts at pos.
bool StructureAt(std::string_view text, std::size_t pos, std::size_t end) {
  std::string token;
  const int kind = nextMathToken(text, pos, end, token);
  return kind == kMathFraction || kind == kMathRoot;
}

// True when a paragraph break (an empty line) starts at pos: no formula runs past one.
bool ParagraphBreakAt(std::string_view text, std::size_t pos) {
  if (text[pos] != '\n') return false;
  std::size_t next = pos + 1;
  while (next < text.size() && (text[next] == ' ' || text[next] == '\t' || text[next] == '\r')) ++next;
  return next < text.size() && text[next] == '\n';
}

}  // namespace

std::size_t findMathEnd(std::string_view text, std::size_t pos, std::size_t& after) {
  static constexpr std::array<std::string_view, 14> kClosers = {
      "\\end{math}",     "\\end{displaymath}", "\\end{equation}", "\\end{equation*}", "\\end{eqnarray}",
      "\\end{eqnarray*}", "\\end{gather}",      "\\end{gather*}",  "\\end{align}",     "\\end{align*}",
      "\\end{multline}", "\\end{multline*}",   "\\end{flalign}",  "\\end{flalign*}"};
  const std::size_t start = std::min(pos, text.size());
  const auto endAtDollar = [&](std::size_t at) {
    after = at + 1 < text.size() && text[at + 1] == '$' ? at + 2 : at + 1;
    return at - start;
  };
  // A "$" inside a group ("\text{a $b$ c}", "\tag{$+$}") is the group's own formula, not
  // the end of this one. The first such "$" is kept: when the group never closes within
  // the paragraph, the formula ends there as it would without the group.
  std::size_t depth = 0;
  std::size_t firstInGroup = std::string_view::npos;
  // Once such a "$" is met, where this scan stood at each block (the failures of
  // earlier scans, which end every scan that stands where they stood as deep, keep a
  // text full of groups that never close from being read to its end once per formula).
  MathEndFailures* failures = nullptr;
  if (const GroupIndex* index = GroupIndexScope::forText(text)) failures = &index->mathEndFailures;
  struct Stand {
    std::size_t pos;
    std::size_t depth;
    std::size_t least;  // the least depth from there to the next stand
  };
  std::vector<Stand> stands;
  std::size_t block = std::string_view::npos;
  // How much shallower than this scan a scan may stand where this one stopped on an
  // earlier failure and still fail from there.
  std::size_t slack = std::string_view::npos;
  std::size_t i = start;
  while (i < text.size()) {
    if (failures != nullptr && firstInGroup != std::string_view::npos && i / MathEndFailures::kBlock != block) {
      block = i / MathEndFailures::kBlock;
      if (std::size_t least = 0; failures->failsFrom(i, depth, least)) {
        slack = depth - least;
        break;
      }
      stands.push_back({i, depth, depth});
    }
    const char c = text[i];
    if (c == '$') {
      if (depth == 0) return endAtDollar(i);
      if (firstInGroup == std::string_view::npos) firstInGroup = i;
      i += text.substr(i, 2) == "$$" ? 2 : 1;
      continue;
    }
    if (c == '%') {
      // A comment runs to its line end: nothing in it ends the formula or opens a group.
      while (i < text.size() && text[i] != '\n') ++i;
      continue;
    }
    if (c == '{') ++depth;
    if (c == '}' && depth > 0) {
      --depth;
      if (!stands.empty()) stands.back().least = std::min(stands.back().least, depth);
    }
    if (depth > 0 && firstInGroup != std::string_view::npos && ParagraphBreakAt(text, i)) break;
    if (c == kVerbatimOpen) {
      // A "$" inside a verbatim span is the span's text.
      i = std::min(VerbatimSpanEnd(text, i, text.size()) + 1, text.size());
      continue;
    }
    if (c != '\\') {
      i += CharLength(text, i);
      continue;
    }
    if (i + 1 >= text.size()) break;  // a backslash as the last byte
    const std::string_view rest = text.substr(i + 1);
    if (rest[0] == ')' || rest[0] == ']') {
      after = i + 2;
      return i - start;
    }
    for (const auto closer : kClosers) {
      if (text.substr(i).starts_with(closer)) {
        after = i + closer.size();
        return i - start;
      }
    }
    // An escaped character ("\$", "\\") is stepped over with its backslash.
    i += 1 + CharLength(text, i + 1);
  }
  // No end: every stand fails from its depth, and from any lesser depth that keeps the
  // depth above zero all the way (and as deep as the earlier failure asks where this
  // scan stopped on one), since such a scan meets nothing this one did not.
  std::size_t least = std::string_view::npos;
  for (auto stand = stands.rbegin(); stand != stands.rend(); ++stand) {
    least = std::min(least, stand->least);
    const std::size_t shallower = least >= 1 ? std::min(least - 1, slack) : 0;
    failures->record(stand->pos, stand->depth - shallower);
  }
  if (firstInGroup != std::string_view::npos) return endAtDollar(firstInGroup);
  after = text.size();
  return text.size() - start;
}

void interpretMathSpan(xml::Node parent, std::string_view text, std::size_t& pos) {
  std::size_t after = 0;
  std::size_t n = findMathEnd(text, pos, after);
  pos = std::min(pos, text.size());
  if (n >= 2 && text.substr(pos, 2) == "\r\n") {
    pos += 2;
    n -= 2;
  } else if (n >= 1 && text[pos] == '\n') {
    ++pos;
    --n;
  }
  if (n >= 2 && text.substr(pos + n - 2, 2) == "\r\n") {
    n -= 2;
  } else if (n >= 1 && text[pos + n - 1] == '\n') {
    --n;
  }
  if (n > 0) mathRun(parent, text, pos, pos + n);
  // An argument group may have read past the closing delimiter; never go back over it.
  pos = std::max(pos, after);
}

void mathRun(xml::Node parent, std::string_view text, std::size_t& pos, std::size_t end) {
  end = std::min(end, text.size());
  if (pos >= end) return;
  if (NestingScope::tooDeep()) {
    // Kept as source rather than followed one level deeper.
    appendTex(parent, text.substr(pos, end - pos));
    pos = end;
    return;
  }
  NestingScope scope;
  while (pos < end) {
    const std::size_t before = pos;
    interpretMath(parent, text, pos, end);
    if (pos <= before) {
      // Nothing was read (a "$" inside a group, say): keep the character as source.
      const std::size_t length = std::max<std::size_t>(1, CharLength(text, before));
      appendTex(parent, text.substr(before, length));
      pos = before + length;
    }
  }
}

void interpretMath(xml::Node parent, std::string_view text, std::size_t& pos, std::size_t end) {
  end = std::min(end, text.size());
  std::string token;
  const std::size_t start = pos;
  const int kind = nextMathToken(text, pos, end, token);
  switch (kind) {
    case kMathEnd:
    case kMathSkip:
      return;
    case kMathSpecial:
    case kMathComment:
    case kMathWideRun:
      appendTex(parent, token);
      return;
    case kMathLineEnd: {
      // A line end inside a formula is a space to TeX. It leaves no line break (the
      // editor holds a formula on one line and would cut it there, parting the groups and
      // environments that run across the line end), but for the one that ends a comment,
      // which would otherwise run on into what follows.
      const xml::Node last = parent.lastChild();
      if (!parent.isElementNamed(u"mlink") && !last.isNull() && last.isElementNamed(u"tex") &&
          last.text().starts_with(u"%")) {
        parent.appendNewElement(std::string_view("br"));
      }
      return;
    }
    case kMathForcedBreak: {
      // "\\*" and "\\[1ex]" are one line break with its star and its space.
      std::string command = "\\\\";
      if (directly(text, pos, end, '*')) command += text[pos++];
      std::size_t inner = pos;
      std::size_t last = 0;
      if (directly(text, pos, end, '[') && matchBracketGroup(text, inner, last) && last + 1 < end) {
        command.append(text.substr(pos, last + 2 - pos));
        pos = last + 2;
      }
      appendTex(parent, command);
      return;
    }
    case kMathCommand: {
      // «\text {by Axiom 1.}»: TeX passes over the blanks before a command's argument.
      std::size_t at = pos;
      while (at < end && (text[at] == ' ' || text[at] == '\t')) ++at;
      if (at > pos && at < end && text[at] == '{' && token.size() > 1 && IsAsciiLetter(token.back())) pos = at;
      interpretCommand(parent, text, pos, token, true);
      return;
    }
    case kMathFbox: {
      std::size_t inner = pos;
      std::size_t last = 0;
      if (pos >= text.size() || !matchBracketGroup(text, inner, last)) {
        appendTex(parent, token);
        return;
      }
      auto box = parent.appendNewElement(std::string_view("box"));
      mathRun(box, text, inner, last + 1);
      pos = std::max(inner, last + 2);
      return;
    }
    case kMathChar:
    case kMathSymbol: {
      if (token.empty()) return;
      // "\\qquad" is twice the space of "\\quad".
      if (kind == kMathSymbol && text.substr(start, 6) == "\\qquad") appendUnit(parent, token, false, true);
      auto unit = appendUnit(parent, token, IsItalicName(token), token.size() > 1);
      trailingScripts(unit, text, pos, end);
      return;
    }
    case kMathAlphabet: {
      const std::size_t colon = token.find(':');
      xml::Node unit;
      for (const char letter : std::string_view(token).substr(colon + 1)) {
        unit = appendUnit(parent, std::string_view(&letter, 1), false, false);
        unit.setAttribute(std::string_view("style"), std::string_view(token).substr(0, colon));
      }
      if (!unit.isNull()) trailingScripts(unit, text, pos, end);
      return;
    }
    case kMathAccentAbove:
    case kMathAccentBelow: {
      auto unit = appendUnit(parent, token, false, true);
      skipBlanksBefore(text, pos, end);
      attachScript(unit, text, pos, end, kind == kMathAccentAbove ? kScriptUnder : kScriptUpper);
      trailingScripts(unit, text, pos, end);
      return;
    }
    case kMathRoot: {
      auto unit = appendUnit(parent, "sqrt", false, true);
      skipBlanksBefore(text, pos, end);
      if (directly(text, pos, end, '[')) attachScript(unit, text, pos, end, kScriptLsup);
      skipBlanksBefore(text, pos, end);
      // The radicand: a group, or a single character or command as in «\sqrt[3] a».
      if (pos < end && std::string_view("}^_&$").find(text[pos]) == std::string_view::npos)
        attachScript(unit, text, pos, end, kScriptUnder);
      if (takeScriptChar(text, pos, end, '^')) attachScript(unit, text, pos, end, kScriptRsup);
      return;
    }
    case kMathFraction: {
      // "\dfrac" and "\tfrac" are the fraction in a fixed style: a span around the one
      // fraction the document knows says which, so that the export writes them again.
      // "\\cfrac" is the code table's continued fraction.
      xml::Node holder = parent;
      if (token == "\\dfrac" || token == "\\tfrac") {
        holder = parent.appendNewElement(std::string_view("span"));
        holder.setAttribute(std::string_view("displaystyle"),
                                    std::string_view(token == "\\dfrac" ? "true" : "false"));
      }
      auto unit = appendUnit(holder, token == "\\cfrac" ? "contfrac" : "frac", false, true);
      skipBlanksBefore(text, pos, end);
      attachScript(unit, text, pos, end, kScriptUpper);
      skipBlanksBefore(text, pos, end);
      attachScript(unit, text, pos, end, kScriptUnder);
      return;
    }
    case kMathExtensibleArrow: {
      // «\xrightarrow[below]{above}»: the arrow with what stands below and above it.
      auto unit = appendUnit(parent, token, false, true);
      skipBlanksBefore(text, pos, end);
      if (directly(text, pos, end, '[')) attachScript(unit, text, pos, end, kScriptUnder);
      skipBlanksBefore(text, pos, end);
      if (directly(text, pos, end, '{')) attachScript(unit, text, pos, end, kScriptUpper);
      trailingScripts(unit, text, pos, end);
      return;
    }
    case kMathLimitsOperator: {
      auto unit = appendUnit(parent, token, false, true);
      if (takeScriptChar(text, pos, end, '^')) {
        attachScript(unit, text, pos, end, kScriptUpper);
        if (directly(text, pos, end, '_')) attachScript(unit, text, ++pos, end, kScriptUnder);
      }
      if (takeScriptChar(text, pos, end, '_')) {
        attachScript(unit, text, pos, end, kScriptUnder);
        if (directly(text, pos, end, '^')) attachScript(unit, text, ++pos, end, kScriptUpper);
      }
      return;
    }
    case kMathLeftScripts:
      interpretLeftScripts(parent, text, pos, end);
      return;
    case kMathStyle: {
      // The style holds to the end of the group it stands in: a span of that style
      // around the rest of the group, as around a "\dfrac".
      auto span = parent.appendNewElement(std::string_view("span"));
      span.setAttribute(std::string_view("displaystyle"),
                                std::string_view(token == "\\displaystyle" ? "true" : "false"));
      mathRun(span, text, pos, GroupEnd(text, pos, end));
      // The editor cannot hold TeX source inside such a span (it moves the span and the
      // source out of the formula): with TeX source beside it the switch stays source.
      bool source = false;
      for (xml::Node child = span.firstChild(); !child.isNull() && !source; child = child.nextSibling()) {
        source = child.isElementNamed(u"tex");
      }
      if (source) {
        parent.insertBefore(parent.ownerDocument().createElement(std::string_view("tex")), span)
            .appendNewText(token + " ");
        while (xml::Node child = span.firstChild()) parent.insertBefore(child, span);
        parent.removeChild(span);
      }
      return;
    }
    default:
      // Verbatim spans and anything newer than this parser keep their source.
      appendTex(parent, token);
      return;
  }
}

void attachScript(xml::Node base, std::string_view text, std::size_t& pos, std::size_t end, int code) {
  end = std::min(end, text.size());
  auto link = base.appendNewElement(std::string_view("mlink"));
  link.setAttribute(std::string_view("type"), std::string_view(LinkType(code)));
  // TeX skips spaces before a script's argument ("\Phi_ 0").
  while (pos < end && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n' || text[pos] == '\r')) ++pos;
  if (pos >= end) return;
  const char c = text[pos];
  if (c == '[' || c == '{') {
    std::size_t inner = pos;
    std::size_t last = 0;
    if (!matchBracketGroup(text, inner, last)) return;  // the bytes are read as further items
    mathRun(link, text, inner, last + 1);
    pos = std::max(inner, last + 2);
  } else if (c == kVerbatimOpen) {
    appendTex(link, ReadVerbatimSpan(text, pos, end));
  } else if (c == '\\' && StructureAt(text, pos, end)) {
    // A fraction or root as the script ("x^\frac12") takes its arguments with it.
    interpretMath(link, text, pos, end);
  } else if (c == '\\') {
    const std::string word = readControlWord(text, pos, end);
    std::string name;
    if (lookupEntityName(word, name)) {
      appendUnit(link, name, IsItalicName(name), true);
    } else {
      // A command without a symbol stays as source in the script.
      appendTex(link, word);
    }
  } else if (c == '\'') {
    while (pos < end && text[pos] == '\'') {
      appendUnit(link, "prime", false, true);
      ++pos;
    }
  } else {
    const std::size_t length = std::max<std::size_t>(1, CharLength(text, pos));
    const std::string_view character = text.substr(pos, length);
    appendUnit(link, character, IsItalicName(character), false);
    pos += length;
  }
}

}  // namespace texinterp
