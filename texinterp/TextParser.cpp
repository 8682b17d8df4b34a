// The text parser: one source line becomes one `p`; groups, symbols, formulas and
// commands become the OML below it. Every byte read reaches the element as text, an
// entity reference, a formula or `tex` source (ignored commands and the markers of
// groups and sizes aside), and every loop advances.
#include <algorithm>
#include <string>

#include "texinterp/ParseDepth.h"
#include "texinterp/ParseOutput.h"
#include "texinterp/SourcePrepass.h"
#include "texinterp/TexParser.h"
#include "texinterp/TexSource.h"
#include "texinterp/TexTables.h"
#include "texinterp/TextTokenizer.h"

namespace texinterp {

namespace {

bool IsName(std::string_view name) {
  if (name.empty() || !(IsAsciiLetter(name[0]) || name[0] == '_')) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return IsAsciiLetter(c) || IsAsciiDigit(c) || c == '_' || c == '-' || c == '.';
  });
}

// A symbol in running text: an escaped special character is that character, any other
// table symbol a `char` element naming it, which every markup version reads back (an
// entity reference would need a declaration that documents of the later versions lack).
void appendTextSymbol(xml::Node element, std::string_view token) {
  if (token.size() == 2 && token[0] == '\\' && std::string_view("%&#${}").find(token[1]) != std::string_view::npos) {
    element.appendNewText(token.substr(1));
    return;
  }
  std::string name;
  if (lookupEntityName(token, name) && IsName(name)) {
    element.appendNewElement(std::string_view("char")).appendNewText(name);
  } else {
    appendTex(element, token);
  }
}

bool IsSizeKind(int kind) { return kind >= kTextSizeLarge && kind <= kTextSizeLargerBold; }

// Kinds that always start a paragraph of their own.
bool StartsOwnParagraph(int kind) {
  return kind == kTextDisplayDollars || kind == kTextDisplayEnvironment || kind == kTextCentredBlock ||
         kind == kTextRightBlock || IsSizeKind(kind);
}

const char* FontSizeValue(int kind) {
  switch (kind) {
    case kTextSizeLarge:
    case kTextSizeLargeBold: return "+2";
    case kTextSizeLarger:
    case kTextSizeLargerBold: return "+1";
    case kTextSizeSmall: return "-1";
    default: return "-2";
  }
}
int SizeValue(int kind) {
  switch (kind) {
    case kTextSizeLarge:
    case kTextSizeLargeBold: return 2;
    case kTextSizeLarger:
    case kTextSizeLargerBold: return 1;
    case kTextSizeSmall: return -1;
    default: return -2;
  }
}

void skipSpaces(std::string_view text, std::size_t& pos, std::size_t limit) {
  while (pos < limit && pos < text.size() && text[pos] == ' ') ++pos;
}
void skipOneLineEnd(std::string_view text, std::size_t& pos) {
  if (text.substr(pos, 2) == "\r\n") {
    pos += 2;
  } else if (pos < text.size() && text[pos] == '\n') {
    ++pos;
  }
}

// The index of the "\end{name}" that closes the environment whose body starts at pos
// (environments of the same name opened inside it counted), else npos. Comments and
// verbatim spans are passed over.
std::size_t findEnvironmentEnd(std::string_view text, std::size_t pos, std::string_view name) {
  const std::string begin = "\\begin{" + std::string(name) + "}";
  const std::string end = "\\end{" + std::string(name) + "}";
  int depth = 0;
  for (std::size_t i = pos; i < text.size();) {
    const char c = text[i];
    if (c == '%') {
      while (i < text.size() && text[i] != '\n') ++i;
    } else if (c == kVerbatimOpen) {
      i = VerbatimSpanEnd(text, i, text.size()) + 1;
    } else if (c == '\\' && text.substr(i).starts_with(end)) {
      if (depth-- == 0) return i;
      i += end.size();
    } else if (c == '\\') {
      if (text.substr(i).starts_with(begin)) ++depth;
      i += i + 1 < text.size() ? 1 + CharLength(text, i + 1) : 1;
    } else {
      i += CharLength(text, i);
    }
  }
  return std::string_view::npos;
}

// The index of the "\]" that closes a display whose content starts at pos, else npos;
// comments, verbatim spans and escaped characters are passed over.
std::size_t findBracketDisplayEnd(std::string_view text, std::size_t pos) {
  for (std::size_t i = pos; i < text.size();) {
    const char c = text[i];
    if (c == '%') {
      while (i < text.size() && text[i] != '\n') ++i;
    } else if (c == kVerbatimOpen) {
      i = VerbatimSpanEnd(text, i, text.size()) + 1;
    } else if (c == '\\') {
      if (i + 1 < text.size() && text[i + 1] == ']') return i;
      if (i + 1 < text.size() && text[i + 1] == '[') return std::string_view::npos;  // a new display: none closes
      i += i + 1 < text.size() ? 1 + CharLength(text, i + 1) : 1;
    } else {
      i += CharLength(text, i);
    }
  }
  return std::string_view::npos;
}

// Displayed formulas: "$$", "\[" and the equation environments. Ends the paragraph.
void interpretDisplay(xml::Node element, std::string_view text, std::size_t& pos, std::size_t end, int kind,
                      const std::string& token) {
  if (kind == kTextDisplayDollars) {
    appendTex(element, "$$");
  } else if (kind == kTextDisplayBracket) {
    appendTex(element, "\\[");
  } else {
    std::string opening = "\\begin{" + token + "}";
    std::size_t inner = pos;
    std::size_t last = 0;
    if (token.starts_with("alignat") && pos <= end && text[pos] == '{' && matchBracketGroup(text, inner, last) &&
        last < end) {
      opening.append(text.substr(pos, last + 2 - pos));
      pos = last + 2;
    }
    appendTex(element, opening);
    element.appendNewElement(std::string_view("br"));
  }
  skipSpaces(text, pos, end + 1);
  skipOneLineEnd(text, pos);
  auto block = element.appendNewElement(std::string_view("mblock"));
  // An environment ends at its own end, past any other display inside it (an align*
  // inside a gather); "\[" at its "\]", past a "$" of a text cell inside it.
  const std::size_t close = kind == kTextDisplayEnvironment ? findEnvironmentEnd(text, pos, token)
                            : kind == kTextDisplayBracket   ? findBracketDisplayEnd(text, pos)
                                                            : std::string_view::npos;
  if (close != std::string_view::npos && close <= end) {
    std::size_t last = close;
    if (last > pos && text[last - 1] == '\n') --last;
    if (last > pos && text[last - 1] == '\r') --last;
    mathRun(block, text, pos, last);
    pos = std::max(pos, close + (kind == kTextDisplayBracket ? 2 : token.size() + 6));
  } else {
    interpretMathSpan(block, text, pos);
  }
  if (!block.hasChildNodes()) element.removeChild(block);
  if (kind == kTextDisplayDollars) {
    appendTex(element, "$$");
  } else if (kind == kTextDisplayBracket) {
    appendTex(element, "\\]");
  } else {
    element.appendNewElement(std::string_view("br"));
    appendTex(element, "\\end{" + token + "}");
  }
  skipSpaces(text, pos, text.size());
  skipOneLineEnd(text, pos);
}

// Size groups. A fresh, empty `p` gives way to paragraphs of their own size; met inside
// an element that already holds content (or is no `p`), the group is written in place,
// so nothing read before is dropped and no `p` lands inside another.
void interpretSizeGroup(xml::Node element, std::string_view text, std::size_t& pos, std::size_t end, int kind,
                        const std::string& token, int alignment) {
  std::size_t last = 0;
  if (NestingScope::tooDeep() || !findBraceEnd(text, pos, end, last)) {
    appendTex(element, token);
    return;
  }
  NestingScope scope;
  const bool bold = kind == kTextSizeLargeBold || kind == kTextSizeLargerBold;
  auto parent = element.parentNode();
  const bool fresh = !parent.isNull() && element.isElementNamed(u"p") && !element.hasChildNodes();
  if (fresh) {
    skipSpaces(text, pos, last + 1);
    skipOneLineEnd(text, pos);
    parent.removeChild(element);
    while (pos <= last) {
      auto paragraph = parent.appendNewElement(std::string_view("p"));
      paragraph.setAttribute(std::string_view("fontsize"), std::string_view(FontSizeValue(kind)));
      if (alignment != 0) {
        paragraph.setAttribute(std::string_view("align"),
                                       std::string_view(alignment == 1 ? "center" : "right"));
      }
      if (bold) {
        interpretTextRange(paragraph.appendNewElement(std::string_view("b")), text, pos, last);
      } else {
        const std::size_t before = pos;
        interpretParagraph(paragraph, text, pos, last, SizeValue(kind), alignment);
        if (pos == before) {
          const std::size_t length = std::max<std::size_t>(1, CharLength(text, pos));
          appendSourceText(paragraph, text.substr(pos, length));
          pos += length;
        }
      }
    }
  } else {
    // In place the group's surroundings are text of the same element: keep its blanks.
    interpretTextRange(bold ? element.appendNewElement(std::string_view("b")) : element, text, pos, last);
    pos = std::max(pos, last + 2);
    return;
  }
  pos = std::max(pos, last + 2);
  skipSpaces(text, pos, text.size());
  skipOneLineEnd(text, pos);
}

// Italic and bold groups. Deeper than the nesting limit the group's opening is written
// as a command and its content read as ordinary text, without recursion.
void interpretFontGroup(xml::Node element, std::string_view text, std::size_t& pos, std::size_t end, int kind,
                        const std::string& token) {
  std::size_t groupPos = pos;
  std::size_t last = 0;
  if (NestingScope::tooDeep() || !findTextGroupEnd(text, groupPos, end, last)) {
    interpretCommand(element, text, pos, token);
    return;
  }
  pos = groupPos;
  auto group = element.appendNewElement(std::string_view(kind == kTextItalicGroup ? "i" : "b"));
  interpretTextRange(group, text, pos, last);
  // A size group ends the font group without a "}": it is read next, as a paragraph of
  // its own. A formula or command may have read past the group; never go back over it.
  const bool closed = last + 1 < text.size() && text[last + 1] == '}';
  pos = std::max(pos, closed ? last + 2 : last + 1);
}

void interpretSection(xml::Node element, std::string_view text, std::size_t& pos, std::size_t end,
                      std::string command) {
  std::size_t last = 0;
  if (pos <= end && pos < text.size() && text[pos] == '[') {
    std::size_t inner = pos;
    if (matchBracketGroup(text, inner, last)) {
      command.append(text.substr(pos, last + 2 - pos));
      pos = last + 2;
    }
  }
  if (pos <= end && pos < text.size() && text[pos] == '{') {
    command += '{';
    ++pos;
  }
  appendTex(element, command);
}

}  // namespace

// The enclosing size matters only inside alignment blocks, which no token produces.
void interpretParagraph(xml::Node element, std::string_view text, std::size_t& pos, std::size_t end, int /*size*/,
                        int alignment) {
  if (text.empty()) return;
  end = std::min(end, text.size() - 1);
  std::string token;
  int previous = -1;
  while (pos <= end) {
    const std::size_t start = pos;
    const int kind = nextTextToken(text, pos, end, token);
    switch (kind) {
      case kTextPlain:
        appendSourceText(element, token);
        break;
      case kTextSpace: element.appendNewText(std::string_view(" ")); break;
      case kTextSymbol:
        // A symbol's name followed by an argument («\arg{cmd}» in LaTeX's guides) is a
        // command the document defines for itself: it stays source with its argument.
        if (token.size() > 2 && IsAsciiLetter(token.back()) && pos < text.size() && text[pos] == '{' &&
            isNonEmptyGroup(text, pos)) {
          interpretCommand(element, text, pos, token);
        } else {
          appendTextSymbol(element, token);
        }
        break;
      case kTextSpecialChar:
        // A tie is a space the line is not broken at.
        if (token == "~") {
          element.appendNewText(std::string_view("\u00A0"));
        } else {
          appendTex(element, token);
        }
        break;
      case kTextForcedBreak:
      case kTextOpenBrace:
      case kTextCloseBrace:
      case kTextComment: appendTex(element, token); break;
      case kTextCommand: interpretCommand(element, text, pos, token); break;
      case kTextIgnoredCommand: break;
      case kTextItalicGroup:
      case kTextBoldGroup: interpretFontGroup(element, text, pos, end, kind, token); break;
      case kTextInlineMath: {
        auto block = element.appendNewElement(std::string_view("mblock"));
        interpretMathSpan(block, text, pos);
        if (!block.hasChildNodes()) element.removeChild(block);
        break;
      }
      case kTextFbox: {
        std::size_t inner = pos;
        std::size_t last = 0;
        if (pos >= text.size() || !matchBracketGroup(text, inner, last)) {
          appendTex(element, token);
          return;
        }
        auto box = element.appendNewElement(std::string_view("box"));
        if (last + 1 > inner) appendSourceText(box, text.substr(inner, last + 1 - inner));
        pos = last + 2;
        break;
      }
      case kTextSection: interpretSection(element, text, pos, end, token); break;
      case kTextParagraphBreak: {
        // Inside a group the break stays in the group, as a single line end does;
        // only a paragraph adds the empty paragraph beside itself.
        auto parent = element.parentNode();
        if (element.isElementNamed(u"p") && !parent.isNull()) parent.appendNewElement(std::string_view("p"));
        if (!element.isElementNamed(u"p")) element.appendNewText(std::string_view(" "));
        return;
      }
      case kTextLineEnd:
        // Inside a group ("\textbf{are" at a line's end, "added}" on the next) the line
        // end is a space between words (an empty line too); a comment takes its line end
        // with it.
        if (!element.isElementNamed(u"p") && previous != kTextComment) element.appendNewText(std::string_view(" "));
        return;
      case kTextDisplayDollars:
      case kTextDisplayEnvironment:
      case kTextDisplayBracket: interpretDisplay(element, text, pos, end, kind, token); return;
      default:
        if (IsSizeKind(kind)) {
          interpretSizeGroup(element, text, pos, end, kind, token, alignment);
          return;
        }
        // Verbatim spans and anything newer than this parser keep their source.
        appendTex(element, token);
        break;
    }
    previous = kind;
    if (pos == start || pos > end) return;
    std::size_t peek = pos;
    std::string next;
    if (StartsOwnParagraph(nextTextToken(text, peek, end, next))) return;
  }
}

void interpretTextRange(xml::Node element, std::string_view text, std::size_t& pos, std::size_t end) {
  if (text.empty()) return;
  end = std::min(end, text.size() - 1);
  if (pos > end) return;
  if (NestingScope::tooDeep()) {
    // Kept as source rather than followed one level deeper.
    appendTex(element, text.substr(pos, end + 1 - pos));
    pos = end + 1;
    return;
  }
  NestingScope scope;
  while (pos <= end) {
    const std::size_t before = pos;
    interpretParagraph(element, text, pos, end, 0, 0);
    if (pos == before) {
      const std::size_t length = std::max<std::size_t>(1, CharLength(text, pos));
      appendSourceText(element, text.substr(pos, length));
      pos += length;
    }
  }
}

void interpretCommand(xml::Node element, std::string_view text, std::size_t& pos, std::string_view token,
                      bool math) {
  std::string command(token);
  const bool bare = token == "\\left" || token == "\\right" || token == "\\it" || token == "\\textit" ||
                    token == "\\bf" || token == "\\textbf";
  if (!bare && token == "\\verb" && pos < text.size()) {
    // Pasted text has no pre-pass, so "\verb" spans are taken here: "\verb*" takes its
    // delimiter after the star, and a span left open ends at the line end.
    std::size_t at = pos;
    if (text[at] == '*') ++at;
    if (at < text.size() && text[at] != ' ' && text[at] != '\r' && text[at] != '\n' &&
        !IsLeadByte(static_cast<unsigned char>(text[at]))) {
      const char delimiter = text[at];
      std::size_t scan = at + 1;
      while (scan < text.size() && text[scan] != delimiter && text[scan] != '\r' && text[scan] != '\n') {
        scan += CharLength(text, scan);
      }
      const std::size_t stop = scan < text.size() && text[scan] == delimiter ? scan + 1 : scan;
      command.append(text.substr(pos, stop - pos));
      pos = stop;
    }
  } else if (!bare && pos < text.size() && isNonEmptyGroup(text, pos)) {
    std::size_t last = 0;
    while (pos < text.size() && isNonEmptyGroup(text, pos)) {
      std::size_t inner = pos;
      if (!matchBracketGroup(text, inner, last)) break;
      command.append(text.substr(pos, last + 2 - pos));
      pos = last + 2;
    }
  } else if (!bare && IsLayoutCommand(token)) {
    std::size_t scan = pos;
    if (scan < text.size() && text[scan] == '=') ++scan;
    while (scan < text.size() && text[scan] != ' ' && text[scan] != '\n' && text[scan] != '\r') {
      scan += CharLength(text, scan);
    }
    const std::size_t stop = std::min(scan + 1, text.size());
    command.append(text.substr(pos, stop - pos));
    pos = stop;
  }

  std::size_t from = 0;
  std::size_t lineStart = 0;
  for (std::size_t i = 0; i < command.size();) {
    if (math && (command[i] == '\r' || command[i] == '\n') && command.find('%', lineStart) >= i) {
      // In a formula the line end is a space (a line whose comment ends here keeps it).
      const std::size_t length = command.compare(i, 2, "\r\n") == 0 ? 2 : 1;
      command.replace(i, length, " ");
      lineStart = ++i;
      continue;
    }
    if (command[i] == '\r' || command[i] == '\n') {
      appendTex(element, std::string_view(command).substr(from, i - from));
      element.appendNewElement(std::string_view("br"));
      i += command.compare(i, 2, "\r\n") == 0 ? 2 : 1;
      from = lineStart = i;
    } else {
      i += CharLength(command, i);
    }
  }
  std::string rest = command.substr(from);
  if (pos < text.size() && !rest.empty() && pos > 0 && (text[pos - 1] == ' ' || text[pos] == ' ') &&
      rest.back() != ' ') {
    rest += ' ';
  }
  appendTex(element, rest);
}

}  // namespace texinterp
