#include "converter/LatexWriter.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <utility>
#include <vector>

#include "platform/codetable/Glyphbank.h"
#include "converter/Converter.h"
#include "converter/EntityForms.h"
#include "converter/ExportSource.h"
#include "converter/LatexCharacters.h"
#include "converter/StretchedDelimiters.h"
#include "platform/text/Encoding.h"

namespace converter {
namespace {

using text::Utf16ToUtf8;

std::string Attr(const xml::Node& node, std::string_view name) {
  return Utf16ToUtf8(node.getAttribute(name));
}

bool Named(const xml::Node& node, std::u16string_view name) {
  return node.nodeType() == xml::NodeType::Element && node.isElementNamed(name);
}

// The unit's own symbol: its text children, before the links.
std::string OwnText(const xml::Node& unit) {
  std::u16string text;
  for (xml::Node child = unit.firstChild(); child; child = child.nextSibling()) {
    if (child.nodeType() == xml::NodeType::Text || child.nodeType() == xml::NodeType::CData) {
      text += child.nodeValue();
    }
  }
  return Utf16ToUtf8(text);
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiAlnum(char c) { return IsAsciiLetter(c) || (c >= '0' && c <= '9'); }
bool AllLetters(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (!IsAsciiLetter(c)) return false;
  }
  return true;
}

// A command name followed by a letter would merge with it ("\alpha" "x" is "\alphax").
void AppendToken(std::string& out, std::string_view token) {
  if (token.empty()) return;
  if (!out.empty() && IsAsciiLetter(token.front())) {
    std::size_t i = out.size();
    while (i > 0 && IsAsciiLetter(out[i - 1])) --i;
    if (i > 0 && out[i - 1] == '\\' && i < out.size()) out += ' ';
  }
  out += token;
}

// ---- Escaping ---------------------------------------------------------------------------

// Text-mode forms of the ten special characters; every other byte passes.
const char* TextEscape(char c) {
  switch (c) {
    case '#': return "\\#";
    case '$': return "\\$";
    case '%': return "\\%";
    case '&': return "\\&";
    case '~': return "\\textasciitilde{}";
    case '_': return "\\_";
    case '^': return "\\textasciicircum{}";
    case '\\': return "\\textbackslash{}";
    case '{': return "\\{";
    case '}': return "\\}";
    default: return nullptr;
  }
}

// Math-mode forms of the ASCII characters that are not themselves in math.
const char* MathEscape(char c) {
  switch (c) {
    case '#': return "\\#";
    case '$': return "\\$";
    case '%': return "\\%";
    case '&': return "\\&";
    case '~': return "\\sim";
    case '_': return "\\_";
    case '^': return "\\hat{}";
    case '\\': return "\\backslash";
    case '{': return "\\{";
    case '}': return "\\}";
    case '"': return "\\text{\"}";
    // A document may make "|" active (amsldoc does): the command is the bar in any.
    case '|': return "\\vert";
    default: return nullptr;
  }
}

// ---- Entities ---------------------------------------------------------------------------

const tagCODEDATA* Record(std::string_view name) {
  const std::string key(name);
  return FindEntity(key.c_str(), 0, 0, nullptr, 0);
}

// The code table's character of a record, as UTF-8 (empty when it has none).
std::string RecordCharacter(const tagCODEDATA* record) {
  if (record == nullptr) return {};
  char32_t cp = record->unicode != 0 ? record->unicode : record->dispChar;
  if (cp == 0) cp = record->glyph;
  if (cp < 0x20) return {};
  std::string out;
  text::AppendCodePoint(out, cp);
  return out;
}

// The ASCII character the editor reads as this entity (it takes "'" for the closing
// quotation mark), or 0: inside TeX source such a character is what the author typed.
char AsciiOfEntity(std::string_view name) {
  static const std::map<std::string, char, std::less<>> kAscii = [] {
    std::map<std::string, char, std::less<>> ascii;
    for (char16_t c = 0x21; c < 0x7F; ++c) {
      const tagCODEDATA* record = FindUnicode(c, 0, 0, nullptr);
      if (record != nullptr && record->entityName != nullptr && record->entityName[0] != '\0' &&
          RecordCharacter(record) != std::string(1, static_cast<char>(c))) {
        ascii.emplace(record->entityName, static_cast<char>(c));
      }
    }
    return ascii;
  }();
  const auto found = kAscii.find(name);
  return found == kAscii.end() ? 0 : found->second;
}

// Entities with a meaning of their own in a line rather than a form.
struct ControlForm {
  std::string_view name;
  const char* math;
  const char* text;
};
constexpr std::array<ControlForm, 9> kControlForms{{
    {"Tab", "\\quad ", "\\quad "},
    {"NewLine", "\\\\ ", "\\\\\n"},
    {"Return", "", ""},
    {"HalfSpace", "\\;", "\\,"},
    {"HighlightSplit", "", ""},
    {"HighlightCombine", "", ""},
    {"Space", "\\ ", "~"},
    {"nbsp", "\\ ", "~"},
    {"yen", "\\yen ", "\\textyen{}"},
}};

const ControlForm* FindControl(std::string_view name) {
  for (const ControlForm& form : kControlForms) {
    if (form.name == name) return &form;
  }
  return nullptr;
}

// The character of a symbol in math mode: escaped when it is special, in \text{} when
// it is not ASCII and no form is known.
void AppendMathCharacter(std::string& out, const std::string& utf8) {
  if (utf8.size() == 1) {
    const char* escaped = MathEscape(utf8[0]);
    AppendToken(out, escaped != nullptr ? escaped : utf8);
    return;
  }
  out += "\\text{";
  AppendEscapedText(out, utf8);
  out += "}";
}

// Big operators by their LaTeX names, for a table without their forms.
constexpr std::array<std::string_view, 17> kBigOperators{
    "sum",     "prod",     "coprod",    "int",       "iint",      "iiint",   "oint",     "bigcup",  "bigcap",
    "bigoplus", "bigotimes", "bigodot", "biguplus", "bigvee", "bigwedge", "bigsqcup", "idotsint"};

// The math form of an entity name: the form table, else the code table's character.
void AppendEntityMath(std::string& out, std::string_view name) {
  if (const ControlForm* control = FindControl(name)) {
    out += control->math;
    return;
  }
  if (const EntityForm* form = FindEntityForm(name); form != nullptr && !form->latexMath.empty()) {
    AppendToken(out, form->latexMath);
    return;
  }
  const tagCODEDATA* record = Record(name);
  if (record != nullptr && record->IsBigSymbol()) {
    for (std::string_view known : kBigOperators) {
      if (known == name) {
        AppendToken(out, "\\" + std::string(name));
        return;
      }
    }
  }
  if (record != nullptr && record->IsFunction() && AllLetters(name)) {
    AppendToken(out, "\\operatorname{" + std::string(name) + "}");
    return;
  }
  const std::string ch = RecordCharacter(record);
  if (!ch.empty()) {
    AppendMathCharacter(out, ch);
  } else {
    // An unknown name is the author's word: kept as upright text, never as a command.
    out += "\\text{";
    AppendEscapedText(out, name);
    out += "}";
  }
}

// The text form of an entity: the text form, else the math form in "$...$", else the
// code table's character as running text for the engine.
void AppendEntityText(std::string& out, std::string_view name, bool platex) {
  if (const ControlForm* control = FindControl(name)) {
    out += control->text;
    return;
  }
  if (const EntityForm* form = FindEntityForm(name)) {
    if (!form->latexText.empty()) {
      AppendToken(out, form->latexText);
      return;
    }
    if (!form->latexMath.empty()) {
      out += "$" + form->latexMath + "$";
      return;
    }
  }
  const std::string ch = RecordCharacter(Record(name));
  if (!ch.empty()) {
    AppendEscapedText(out, ch, platex);
  } else {
    AppendEscapedText(out, name, platex);
  }
}

// A character the editor holds in TeX source: the author's ASCII character where the
// editor read one as a symbol, else the symbol in its form for math or text.
void AppendSourceCharacter(std::string& out, std::string_view name, bool math, bool platex) {
  if (const char c = AsciiOfEntity(name); c != 0) {
    out += c;
  } else if (math) {
    AppendEntityMath(out, name);
  } else {
    AppendEntityText(out, name, platex);
  }
}

// Accents over a base in the `under` link, by name when no form says otherwise.
constexpr std::array<std::string_view, 22> kAccentCommands{
    "hat",      "check",     "tilde",     "acute",     "grave",          "dot",
    "ddot",     "breve",     "bar",       "vec",       "widehat",        "widetilde",
    "overline", "underline", "overbrace", "underbrace", "overrightarrow", "overleftarrow",
    "mathring", "dddot",     "ddddot",    "overleftrightarrow"};

std::string AccentCommand(const tagCODEDATA* record, std::string_view name) {
  // An accent named as LaTeX names it is written so (\overrightarrow is no \vec).
  for (std::string_view known : kAccentCommands) {
    if (known == name) return "\\" + std::string(name);
  }
  if (record != nullptr) {
    if (record->IsOverLine()) return "\\overline";
    if (record->IsUnderLine()) return "\\underline";
    if (record->IsVector()) return "\\vec";
  }
  if (const EntityForm* form = FindEntityForm(name); form != nullptr && !form->latexMath.empty() &&
                                                     form->latexMath.find('{') == std::string::npos) {
    return form->latexMath;
  }
  for (std::string_view known : kAccentCommands) {
    if (known == name) return "\\" + std::string(name);
  }
  return {};
}

// ---- TeX source ---------------------------------------------------------------------------

// The group depth after TeX source, given the depth before it; false when the source
// closes a group not open or ends in a lone backslash. Escaped braces and comments
// count for nothing.
bool GroupDepthAfter(std::string_view source, int& depth) {
  for (std::size_t i = 0; i < source.size(); ++i) {
    const char c = source[i];
    if (c == '\\') {
      if (++i == source.size()) return false;
    } else if (c == '%') {
      while (i < source.size() && source[i] != '\n') ++i;
    } else if (c == '{') {
      ++depth;
    } else if (c == '}' && --depth < 0) {
      return false;
    }
  }
  return true;
}

// Whether TeX source the author wrote can stand in a file: its groups closed in order
// (escaped braces and comments aside) and no lone backslash at its end.
bool TexSourceStands(std::string_view source) {
  int depth = 0;
  return GroupDepthAfter(source, depth) && depth == 0;
}

// Whether the source ends inside a comment, which would take in what is written next.
bool EndsInComment(std::string_view source) {
  bool comment = false;
  for (std::size_t i = 0; i < source.size(); ++i) {
    if (source[i] == '\n') comment = false;
    else if (comment) continue;
    else if (source[i] == '\\') ++i;
    else if (source[i] == '%') comment = true;
  }
  return comment;
}

// TeX source as it is when it stands (alone, or with the runs beside it when `together`);
// else its text escaped (upright text in math) so that the file compiles, and the source
// kept in a comment after it.
void AppendTexSource(std::string& out, std::string_view source, bool math, bool together = false) {
  if (together || TexSourceStands(source)) {
    AppendToken(out, source);
    if (EndsInComment(source)) out += "\n";
    return;
  }
  if (math) out += "\\text{";
  AppendEscapedText(out, source);
  if (math) out += "}";
  out += "%";
  for (char c : source) out += c == '\n' || c == '\r' ? ' ' : c;
  out += "\n";
}

// ---- Formulas ---------------------------------------------------------------------------

class MathWriter {
 public:
  MathWriter(const LatexWriterOptions& options, bool chemical) : options_(options), chemical_(chemical) {}

  // The math elements below `parent` (an mblock, melem or mlink), from its element
  // after the first `skip` ones.
  void Sequence(std::string& out, const xml::Node& parent, bool inArray, int skip = 0) {
    const StretchedDelimiters::Unpaired unpaired = delimiters_.Mark(parent);
    for (int i = 0; i < unpaired.closing; ++i) out += "\\left.";
    SequenceItems(out, parent, inArray, skip);
    for (int i = 0; i < unpaired.opening; ++i) out += "\\right.";
  }

 private:
  void SequenceItems(std::string& out, const xml::Node& parent, bool inArray, int skip) {
    const bool runsTogether = RunsStandTogether(parent);
    for (xml::Node child = parent.firstChild(); child; child = child.nextSibling()) {
      if (skip > 0) {
        if (child.nodeType() == xml::NodeType::Element) --skip;
        continue;
      }
      if (child.nodeType() == xml::NodeType::Text) {
        const std::string text = Utf16ToUtf8(child.nodeValue());
        if (text.find_first_not_of(" \t\r\n") != std::string::npos) {
          out += "\\text{";
          AppendEscapedText(out, text);
          out += "}";
        }
        continue;
      }
      if (child.nodeType() != xml::NodeType::Element) continue;
      if (Named(child, u"munit")) {
        if (IsPlainEntity(child, "DoubleSpace") && IsPlainEntity(NextElement(child), "DoubleSpace")) {
          // Two of the editor's widest spaces are TeX's \qquad.
          AppendToken(out, "\\qquad");
          child = NextElement(child);
          continue;
        }
        Unit(out, child, inArray);
      } else if (Named(child, u"marray")) {
        Array(out, child);
      } else if (Named(child, u"tex")) {
        child = TexRun(out, child, runsTogether);
      } else if (Named(child, u"box")) {
        Box(out, child);
      } else if (Named(child, u"char")) {
        AppendEntityMath(out, OwnText(child));
      } else if (Named(child, u"span") && StyleOf(child) != nullptr) {
        StyledSpan(out, child, inArray);
      } else if (Named(child, u"mblock") || Named(child, u"span") || Named(child, u"yomi")) {
        Sequence(out, child, inArray);
      }
    }
  }

  static xml::Node NextElement(const xml::Node& node) {
    xml::Node next = node.nextSibling();
    while (next && next.nodeType() != xml::NodeType::Element) next = next.nextSibling();
    return next;
  }
  // A unit that is the entity `name` alone, without links or style.
  static bool IsPlainEntity(const xml::Node& node, std::string_view name) {
    if (!Named(node, u"munit") || Attr(node, "entity") != "1" || node.hasAttribute(std::string_view("style")) ||
        node.hasAttribute(std::string_view("bold"))) {
      return false;
    }
    for (xml::Node child = node.firstChild(); child; child = child.nextSibling()) {
      if (child.nodeType() == xml::NodeType::Element) return false;
    }
    return OwnText(node) == name;
  }

  // The style switch of a span that fixes its content's style (`displaystyle` "true" or
  // "false", as the TeX import writes for \dfrac and \tfrac), else null.
  static const char* StyleOf(const xml::Node& span) {
    const std::string style = Attr(span, "displaystyle");
    return style == "true" ? "\\displaystyle" : style == "false" ? "\\textstyle" : nullptr;
  }

  // One fraction alone in such a span is \dfrac or \tfrac; other content takes the
  // style's switch inside a group of its own.
  void StyledSpan(std::string& out, const xml::Node& span, bool inArray) {
    const bool display = Attr(span, "displaystyle") == "true";
    xml::Node only;
    int items = 0;
    for (xml::Node child = span.firstChild(); child; child = child.nextSibling()) {
      if (child.nodeType() == xml::NodeType::Element) {
        only = child;
        ++items;
      } else if (child.nodeType() == xml::NodeType::Text &&
                 Utf16ToUtf8(child.nodeValue()).find_first_not_of(" \t\r\n") != std::string::npos) {
        items += 2;
      }
    }
    if (items == 1 && Named(only, u"munit") && IsFraction(only)) {
      fraction_ = display ? "\\dfrac" : "\\tfrac";
      Unit(out, only, inArray);
      return;
    }
    std::string content;
    Sequence(content, span, inArray);
    // The switch holds to the end of the group: one that ends with its group needs no
    // group of its own.
    bool last = true;
    for (xml::Node next = span.nextSibling(); next && last; next = next.nextSibling()) {
      last = next.nodeType() == xml::NodeType::Text
                 ? Utf16ToUtf8(next.nodeValue()).find_first_not_of(" \t\r\n") == std::string::npos
                 : next.nodeType() != xml::NodeType::Element;
    }
    if (last) {
      AppendToken(out, std::string(StyleOf(span)) + " " + content);
    } else {
      out += std::string("{") + StyleOf(span) + " " + content + "}";
    }
  }

  static bool IsFraction(const xml::Node& unit) {
    if (Attr(unit, "entity") != "1") return false;
    const tagCODEDATA* record = Record(OwnText(unit));
    return record != nullptr && record->IsFractional();
  }

  StretchedDelimiters delimiters_;
  std::string fraction_ = "\\frac";  // the command of the next fraction written

  struct Links {
    xml::Node upper, under, rsup, rsub, lsup, lsub;
    xml::Node sup2, sub2, lsup2, lsub2;
    std::vector<xml::Node> other;
  };

  static Links CollectLinks(const xml::Node& unit) {
    Links links;
    for (xml::Node child = unit.firstChild(); child; child = child.nextSibling()) {
      if (!Named(child, u"mlink")) continue;
      std::string type = Attr(child, "type");
      for (char& c : type) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      const bool second = Attr(child, "mode") == "2";
      if (type == "upper") links.upper = child;
      else if (type == "under") links.under = child;
      else if (type == "rsup" || type == "rrsup") (second || type == "rrsup" ? links.sup2 : links.rsup) = child;
      else if (type == "rsub" || type == "rrsub") (second || type == "rrsub" ? links.sub2 : links.rsub) = child;
      else if (type == "lsup" || type == "llsup") (second || type == "llsup" ? links.lsup2 : links.lsup) = child;
      else if (type == "lsub" || type == "llsub") (second || type == "llsub" ? links.lsub2 : links.lsub) = child;
      else links.other.push_back(child);
    }
    return links;
  }

  std::string Content(const xml::Node& link) {
    std::string out;
    if (link) Sequence(out, link, false);
    return out;
  }

  // A script: "^{..}" or "_{..}", the second level written inside the first.
  void Script(std::string& out, const char* mark, const xml::Node& link, const xml::Node& sup2,
              const xml::Node& sub2) {
    if (!link) return;
    out += mark;
    out += "{";
    out += Content(link);
    if (sub2) out += "_{" + Content(sub2) + "}";
    if (sup2) out += "^{" + Content(sup2) + "}";
    out += "}";
  }

  // The symbol of a unit as math-mode text, with its style.
  std::string Symbol(const xml::Node& unit, const std::string& text, bool entity, bool inArray) {
    std::string out;
    if (entity) {
      if (inArray && text == "Tab") return "&";
      if (inArray && text == "NewLine") return "\\\\";
      out += delimiters_.CommandFor(unit);
      AppendEntityMath(out, text);
    } else if (text.size() == 1) {
      AppendMathCharacter(out, text);
    } else if (AllLetters(text)) {
      out = "\\mathrm{" + text + "}";
    } else if (text.find_first_not_of("0123456789.") == std::string::npos) {
      out = text;
    } else {
      // A non-ASCII character with a known entity takes that entity's form.
      std::size_t pos = 0;
      const char32_t first = text::NextCodePoint(text, pos);
      const tagCODEDATA* record = pos == text.size() && first <= 0xFFFF
                                      ? FindUnicode(static_cast<char16_t>(first), 0, 0, nullptr)
                                      : nullptr;
      if (record != nullptr && record->entityName != nullptr && record->entityName[0] != '\0' &&
          FindEntityForm(record->entityName) != nullptr) {
        AppendEntityMath(out, record->entityName);
      } else {
        AppendMathCharacter(out, text);
      }
    }
    return Styled(unit, out, text, entity);
  }

  std::string Styled(const xml::Node& unit, const std::string& symbol, const std::string& text, bool entity) {
    if (symbol.empty()) return symbol;
    std::string style = Attr(unit, "style");
    std::string out = symbol;
    const bool letters = !entity && (AllLetters(text) || (text.size() == 1 && IsAsciiAlnum(text[0])));
    if (style == "Bbb") out = "\\mathbb{" + out + "}";
    else if (style == "cal") out = "\\mathcal{" + out + "}";
    else if (style == "frak") out = "\\mathfrak{" + out + "}";
    else if (style == "scr") out = "\\mathscr{" + out + "}";
    else if (chemical_ && !entity && AllLetters(text) && out.rfind("\\mathrm", 0) != 0) out = "\\mathrm{" + out + "}";
    if (Attr(unit, "bold") == "1") out = (letters ? "\\mathbf{" : "\\boldsymbol{") + out + "}";
    if (Attr(unit, "underline") == "1") out = "\\underline{" + out + "}";
    return out;
  }

  void Unit(std::string& out, const xml::Node& unit, bool inArray) {
    const std::string text = OwnText(unit);
    const bool entity = Attr(unit, "entity") == "1";
    const tagCODEDATA* record = entity ? Record(text) : nullptr;
    Links links = CollectLinks(unit);
    std::string base;
    bool limits = false;      // upper/under are the operator's limits
    bool usedUnder = false;   // the under link was the argument
    bool usedUpper = false;

    if (record != nullptr && record->IsFractional()) {
      // The command is the styled span's for this fraction only, not for those inside it.
      std::string command = std::exchange(fraction_, "\\frac");
      if (text == "contfrac") command = "\\cfrac";
      base = command + "{" + Content(links.upper) + "}{" + Content(links.under) + "}";
      usedUnder = usedUpper = true;
    } else if (record != nullptr && record->IsSqrt()) {
      xml::Node index = links.upper ? links.upper : links.lsup;
      base = "\\sqrt";
      if (index) base += "[" + Content(index) + "]";
      base += "{" + Content(links.under) + "}";
      usedUnder = true;
      if (links.upper) usedUpper = true;
      else links.lsup = xml::Node();
    } else if (record != nullptr && (record->IsAccent() || record->IsVector())) {
      // The base stands in the under link; an underline's may stand above its line. An
      // accent with no base still takes its argument, or it would take what follows.
      const bool baseAbove =
          (record->IsUnderLine() || std::string_view(text).starts_with("under")) && !links.under && links.upper;
      const xml::Node& accented = baseAbove ? links.upper : links.under;
      const std::string command = AccentCommand(record, text);
      if (!command.empty()) {
        base = command + "{" + Content(accented) + "}";
      } else {
        std::string mark;
        AppendEntityMath(mark, text);
        base = "\\overset{" + mark + "}{" + Content(accented) + "}";
      }
      usedUnder = true;
      usedUpper = baseAbove;
      limits = true;  // an upper link labels the accent (\overbrace{..}^{..})
    } else if (entity && (text == "xrightarrow" || text == "xleftarrow") && (links.upper || links.under)) {
      // An extensible arrow takes what stands above it as its argument, below it in brackets.
      base = "\\" + text;
      if (links.under) base += "[" + Content(links.under) + "]";
      base += "{" + Content(links.upper) + "}";
      usedUnder = usedUpper = true;
    } else {
      base = Symbol(unit, text, entity, inArray);
      limits = record != nullptr && (record->IsBigSymbol() || record->IsFunction());
    }

    if (links.lsup || links.lsub) {
      out += "{}";
      Script(out, "_", links.lsub, links.lsup2, links.lsub2);
      Script(out, "^", links.lsup, xml::Node(), xml::Node());
    }
    const xml::Node upper = usedUpper ? xml::Node() : links.upper;
    const xml::Node under = usedUnder ? xml::Node() : links.under;
    if (!limits && (upper || under)) {
      // An ordinary symbol with something above or below it.
      if (under) base = "\\underset{" + Content(under) + "}{" + base + "}";
      if (upper) base = "\\overset{" + Content(upper) + "}{" + base + "}";
      AppendToken(out, base);
    } else {
      AppendToken(out, base);
      Script(out, "_", under, xml::Node(), xml::Node());
      Script(out, "^", upper, xml::Node(), xml::Node());
    }
    std::string afterPrimes;  // what a superscript holds after its primes
    if (const LeadingPrimes primes = PrimesOf(links.rsup); primes.count > 0 && !links.sup2 && !links.sub2) {
      // f' and x'^{2} as they are written: "^{'}" would be a small raised apostrophe.
      out += std::string(static_cast<std::size_t>(primes.count), '\'');
      if (primes.more) Sequence(afterPrimes, links.rsup, false, primes.count);
      links.rsup = xml::Node();
    }
    // What follows the primes is their superscript: it comes before any subscript, since
    // «x'_{3}^{2}» would be a second superscript of x'.
    if (!afterPrimes.empty()) out += "^{" + afterPrimes + "}";
    Script(out, "_", links.rsub, links.rsup ? xml::Node() : links.sup2, links.rsup ? xml::Node() : links.sub2);
    Script(out, "^", links.rsup, links.sup2, links.sub2);
    for (const xml::Node& link : links.other) out += Content(link);
  }

  // The primes a superscript begins with, and whether more follows them.
  struct LeadingPrimes {
    int count = 0;
    bool more = false;
  };
  static LeadingPrimes PrimesOf(const xml::Node& link) {
    LeadingPrimes primes;
    if (!link) return primes;
    for (xml::Node child = link.firstChild(); child; child = child.nextSibling()) {
      if (child.nodeType() == xml::NodeType::Text && Utf16ToUtf8(child.nodeValue()).find_first_not_of(" \t\r\n") ==
                                                         std::string::npos) {
        continue;
      }
      bool prime = Named(child, u"munit") && Attr(child, "entity") == "1" && OwnText(child) == "prime";
      for (xml::Node inner = child.firstChild(); prime && inner; inner = inner.nextSibling()) {
        if (inner.nodeType() == xml::NodeType::Element) prime = false;
      }
      if (!prime) {
        primes.more = true;
        return primes;
      }
      ++primes.count;
    }
    return primes;
  }

  // Whether the TeX runs among the children of `parent` stand together: the import keeps
  // "\overbrace{a}^{n}" as runs whose braces close only in one another.
  static bool RunsStandTogether(const xml::Node& parent) {
    std::string joined;
    for (xml::Node child = parent.firstChild(); child; child = child.nextSibling()) {
      if (!Named(child, u"tex")) continue;
      std::string run;
      // Runs side by side are one run (the editor holds a script's TeX source a
      // character a run).
      for (; Named(child, u"tex"); child = child.nextSibling()) {
        for (xml::Node part = child.firstChild(); part; part = part.nextSibling()) {
          if (part.nodeType() == xml::NodeType::Text) run += Utf16ToUtf8(part.nodeValue());
        }
        if (!Named(child.nextSibling(), u"tex")) break;
      }
      // A run that ends in a lone backslash would make a command of what follows it.
      std::size_t backslashes = 0;
      while (backslashes < run.size() && run[run.size() - 1 - backslashes] == '\\') ++backslashes;
      if (backslashes % 2 == 1) return false;
      joined += run + '\n';
    }
    return TexSourceStands(joined);
  }

  // A TeX run with the runs right after it, as one piece of source; returns the last
  // run written.
  xml::Node TexRun(std::string& out, const xml::Node& tex, bool together) {
    std::string source;
    xml::Node last = tex;
    for (xml::Node run = tex; Named(run, u"tex"); run = run.nextSibling()) {
      last = run;
      for (xml::Node child = run.firstChild(); child; child = child.nextSibling()) {
        if (child.nodeType() == xml::NodeType::Text) {
          source += Utf16ToUtf8(child.nodeValue());
        } else if (Named(child, u"char")) {
          AppendSourceCharacter(source, OwnText(child), true, options_.platex);
        }
      }
    }
    AppendTexSource(out, source, true, together);
    return last;
  }

  void Box(std::string& out, const xml::Node& box) {
    std::string style = Attr(box, "style");
    for (char& c : style) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string content;
    Sequence(content, box, false);
    if (style == "eqno" || style == "leqno") {
      out += options_.equationNumberSeparator + "(" + content + ")";
    } else if (style == "hide") {
      out += content;
    } else {
      out += "\\boxed{" + content + "}";
    }
  }

  // One row of an array: its cells at the Tab units, and the number boxes apart.
  struct Row {
    std::vector<std::string> cells{std::string()};
    std::string number;
  };

  Row ArrayRow(const xml::Node& elem) {
    Row row;
    for (xml::Node child = elem.firstChild(); child; child = child.nextSibling()) {
      if (Named(child, u"munit") && Attr(child, "entity") == "1" && OwnText(child) == "Tab") {
        row.cells.emplace_back();
      } else if (Named(child, u"box")) {
        std::string style = Attr(child, "style");
        for (char& c : style) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (style == "eqno" || style == "leqno") {
          Sequence(row.number, child, false);
          continue;
        }
        Box(row.cells.back(), child);
      } else if (Named(child, u"munit")) {
        Unit(row.cells.back(), child, true);
      } else {
        child = SequenceOne(row.cells.back(), child);
      }
    }
    return row;
  }

  // One item of an array row; returns the last node written (runs side by side are one).
  xml::Node SequenceOne(std::string& out, const xml::Node& node) {
    if (Named(node, u"tex")) return TexRun(out, node, false);  // a group never spans cells
    if (Named(node, u"marray")) Array(out, node);
    else if (Named(node, u"span") && StyleOf(node) != nullptr) StyledSpan(out, node, true);
    else if (Named(node, u"span")) Sequence(out, node, true);
    else if (Named(node, u"char")) AppendEntityMath(out, OwnText(node));
    return node;
  }

 public:
  std::vector<Row> Rows(const xml::Node& array) {
    std::vector<Row> rows;
    for (xml::Node elem = array.firstChild(); elem; elem = elem.nextSibling()) {
      if (Named(elem, u"melem")) rows.push_back(ArrayRow(elem));
    }
    return rows;
  }

  // Equation-array rows as amsmath writes them: "lhs & rel rhs" for the three columns
  // of an eqnarray row.
  static std::string AlignedRow(const Row& row) {
    if (row.cells.size() == 3) return row.cells[0] + " &" + row.cells[1] + " " + row.cells[2];
    std::string out;
    for (std::size_t i = 0; i < row.cells.size(); ++i) out += (i > 0 ? " & " : "") + row.cells[i];
    return out;
  }

 private:
  static std::string JoinRows(const std::vector<std::string>& rows) {
    std::string out;
    for (std::size_t i = 0; i < rows.size(); ++i) out += (i > 0 ? " \\\\ " : "") + rows[i];
    return out;
  }

  // An array with its scripts, which stand after its closing bracket (a matrix's
  // transpose, the power of a bracketed expression, an evaluation bar's limits).
  void Array(std::string& out, const xml::Node& array) {
    ArrayBody(out, array);
    const Links links = CollectLinks(array);
    Script(out, "_", links.rsub, xml::Node(), xml::Node());
    Script(out, "^", links.rsup, xml::Node(), xml::Node());
  }

  void ArrayBody(std::string& out, const xml::Node& array) {
    const std::string type = Attr(array, "type");
    const std::string right = array.hasAttribute(std::string_view("rightpar")) ? Attr(array, "rightpar") : type;
    std::vector<Row> rows = Rows(array);
    std::vector<std::string> lines;
    std::size_t columns = 1;
    for (const Row& row : rows) columns = std::max(columns, row.cells.size());
    // One row in brackets without a column separator is what \left( ... \right) makes:
    // a bracketed expression, written as it is typed, not a matrix (|x-1| is no
    // determinant).
    if (rows.size() == 1 && columns == 1 && rows[0].number.empty() &&
        (Delimiter(type, true) != "." || Delimiter(right, false) != ".") && type != "eqnarray" &&
        type != "eqnarray*") {
      out += "\\left" + Delimiter(type, true) + " " + rows[0].cells[0] + " \\right" + Delimiter(right, false);
      return;
    }

    if (type == "eqnarray" || type == "eqnarray*") {
      for (const Row& row : rows) {
        std::string line = AlignedRow(row);
        if (!row.number.empty()) line += options_.equationNumberSeparator + "(" + row.number + ")";
        lines.push_back(line);
      }
      out += "\\begin{aligned} " + JoinRows(lines) + " \\end{aligned}";
      return;
    }
    for (const Row& row : rows) {
      std::string line;
      for (std::size_t i = 0; i < row.cells.size(); ++i) line += (i > 0 ? " & " : "") + row.cells[i];
      if (!row.number.empty()) line += options_.equationNumberSeparator + "(" + row.number + ")";
      lines.push_back(line);
    }
    const std::string body = JoinRows(lines);
    if (type == "plus" || type == "minus" || type == "times" || type == "div") {
      // A written calculation: right-aligned digits under one another, the operator
      // before the last row.
      if (lines.size() > 1) {
        const char* sign = type == "plus" ? "+" : type == "minus" ? "-" : type == "times" ? "\\times " : "\\div ";
        lines.back().insert(0, sign);
      }
      out += "\\begin{array}{" + std::string(columns, 'r') + "} " + JoinRows(lines) + " \\end{array}";
      return;
    }
    if (type == "curly" && (right == "empty" || right.empty())) {
      out += "\\begin{cases} " + body + " \\end{cases}";
      return;
    }
    if (type == right) {
      const char* environment = type == "parenthesis" ? "pmatrix"
                                : type == "bracket"   ? "bmatrix"
                                : type == "vert"      ? "vmatrix"
                                : type == "norm"      ? "Vmatrix"
                                : type == "curly"     ? "Bmatrix"
                                : type == "empty"     ? "matrix"
                                                      : nullptr;
      if (environment != nullptr) {
        out += std::string("\\begin{") + environment + "} " + body + " \\end{" + environment + "}";
        return;
      }
    }
    out += "\\left" + Delimiter(type, true) + " \\begin{matrix} " + body + " \\end{matrix} \\right" +
           Delimiter(right, false);
  }

  static std::string Delimiter(const std::string& type, bool left) {
    if (type == "parenthesis") return left ? "(" : ")";
    if (type == "bracket") return left ? "[" : "]";
    if (type == "curly") return left ? "\\{" : "\\}";
    if (type == "angle") return left ? "\\langle" : "\\rangle";
    if (type == "vert") return "|";
    if (type == "norm") return "\\|";
    return ".";
  }

  const LatexWriterOptions& options_;
  bool chemical_;
};

// ---- Running text -----------------------------------------------------------------------

// Environments whose content is math mode.
constexpr std::array<std::string_view, 16> kDisplayEnvironments{
    "equation", "equation*", "eqnarray", "eqnarray*", "displaymath", "math",    "align",   "align*",
    "gather",   "gather*",   "multline", "multline*", "alignat",     "alignat*", "flalign", "flalign*"};

}  // namespace

bool IsDisplayEnvironment(std::string_view name) {
  return std::find(kDisplayEnvironments.begin(), kDisplayEnvironments.end(), name) != kDisplayEnvironments.end();
}

bool DisplayAfter(std::string_view source, bool display) {
  for (std::size_t i = 0; i < source.size(); ++i) {
    if (source[i] == '%') {
      while (i < source.size() && source[i] != '\n') ++i;
    } else if (source[i] == '$' && i + 1 < source.size() && source[i + 1] == '$') {
      display = !display;
      ++i;
    } else if (source[i] == '\\' && i + 1 < source.size()) {
      const std::string_view rest = source.substr(i + 1);
      if (rest[0] == '[' || rest[0] == ']' || rest[0] == '(' || rest[0] == ')') {
        display = rest[0] == '[' || rest[0] == '(';
      } else if (rest.starts_with("begin{") || rest.starts_with("end{")) {
        const bool begin = rest[0] == 'b';
        const std::size_t open = rest.find('{');
        const std::size_t close = rest.find('}', open);
        if (close != std::string_view::npos) {
          const std::string_view name = rest.substr(open + 1, close - open - 1);
          if (IsDisplayEnvironment(name)) display = begin;
        }
      }
      ++i;  // an escaped character ("\\", "\$") is no delimiter
    }
  }
  return display;
}

namespace {

// Whether LaTeX text ends in an accent control symbol (\" \' \` \^ \~ \= \.) that is not
// itself escaped.
bool EndsInAccentCommand(std::string_view latex) {
  if (latex.size() < 2 || std::string_view("\"'`^~=.").find(latex.back()) == std::string_view::npos) return false;
  std::size_t backslashes = 0;
  for (std::size_t i = latex.size() - 1; i > 0 && latex[i - 1] == '\\'; --i) ++backslashes;
  return backslashes % 2 == 1;
}

// Whether LaTeX text ends in a control word (a backslash and letters) that is not
// itself escaped.
bool EndsInControlWord(std::string_view latex) {
  std::size_t i = latex.size();
  while (i > 0 && IsAsciiLetter(latex[i - 1])) --i;
  if (i == latex.size() || i == 0 || latex[i - 1] != '\\') return false;
  std::size_t backslashes = 0;
  for (std::size_t k = i; k > 0 && latex[k - 1] == '\\'; --k) ++backslashes;
  return backslashes % 2 == 1;
}

// TeX source with the editor's named spaces (an em space where the import read
// "\\quad" beside a TeX run, a four-per-em space for "\\,") written by their forms, which
// either engine reads.
std::string SpacesByName(std::string_view source, bool math, bool platex) {
  std::string out;
  for (std::size_t i = 0; i < source.size();) {
    if (static_cast<unsigned char>(source[i]) < 0x80) {
      out += source[i++];
      continue;
    }
    const std::size_t start = i;
    const char32_t cp = text::NextCodePoint(source, i);
    const tagCODEDATA* record = cp <= 0xFFFF ? FindUnicode(static_cast<char16_t>(cp), 0, 0, nullptr) : nullptr;
    if (record != nullptr && (record->attribute & CODEATTR_SPACE) != 0 && record->entityName != nullptr &&
        record->entityName[0] != '\0' && cp > 0x20) {
      if (math) AppendEntityMath(out, record->entityName);
      else AppendEntityText(out, record->entityName, platex);
    } else {
      out.append(source.substr(start, i - start));
    }
  }
  return out;
}

// The tex runs' source below `node`, formulas left out, one line each; false when a
// run ends in a lone backslash, which would take what follows it.
bool CollectRuns(std::string& runs, const xml::Node& node) {
  for (xml::Node child = node.firstChild(); child; child = child.nextSibling()) {
    if (Named(child, u"mblock") || Named(child, u"MathBlock")) continue;
    if (Named(child, u"tex")) {
      for (xml::Node run = child.firstChild(); run; run = run.nextSibling()) {
        if (run.nodeType() != xml::NodeType::Text) continue;
        const std::string source = Utf16ToUtf8(run.nodeValue());
        const std::size_t kept = source.find_last_not_of('\\');
        if ((source.size() - (kept == std::string::npos ? 0 : kept + 1)) % 2 == 1) return false;
        runs += source + "\n";
      }
    } else if (child.nodeType() == xml::NodeType::Element && !CollectRuns(runs, child)) {
      return false;
    }
  }
  return true;
}

class TextWriter {
 public:
  explicit TextWriter(const LatexWriterOptions& options) : options_(options) {}

  // The import splits a group over several runs ("{", text, "}"): each alone would not
  // stand, together in the line they do, and then each is written as it is.
  void TakeRunsOf(const xml::Node& line, bool standTogether) {
    std::string runs;
    runsStand_ = standTogether || (CollectRuns(runs, line) && TexSourceStands(runs));
    sourceLine_ = Named(line, u"p") && line.getAttribute(std::string_view("texline")) == u"1";
  }

  void Children(std::string& out, const xml::Node& parent) {
    for (xml::Node child = parent.firstChild(); child; child = child.nextSibling()) {
      if (const char* command = WrapperCommand(child)) {
        child = WrappedRun(out, command, child);
      } else {
        Node(out, child);
      }
    }
  }

 private:
  static const char* WrapperCommand(const xml::Node& node) {
    if (node.nodeType() != xml::NodeType::Element) return nullptr;
    if (Named(node, u"i")) return "\\textit";
    if (Named(node, u"b")) return "\\textbf";
    if (Named(node, u"u")) return "\\underline";
    if (Named(node, u"s")) return "\\sout";
    if (Named(node, u"sup")) return "\\textsuperscript";
    if (Named(node, u"sub")) return "\\textsubscript";
    return nullptr;
  }

  // A wrapper and the ones of its kind that follow it with only TeX source between them
  // are one group: the editor parts «\textit{A\mdash B \latex/}» around its TeX source,
  // and the source belongs inside (\latex wants its "/" after it). Returns the last node
  // written.
  xml::Node WrappedRun(std::string& out, const char* command, const xml::Node& first) {
    xml::Node last = first;
    for (xml::Node next = first.nextSibling(); next; next = next.nextSibling()) {
      if (Named(next, u"tex")) continue;
      if (WrapperCommand(next) == command) {
        last = next;
        continue;
      }
      break;
    }
    out += command;
    out += "{";
    for (xml::Node node = first;; node = node.nextSibling()) {
      if (Named(node, u"tex")) Node(out, node);
      else Children(out, node);
      if (node == last) break;
    }
    out += "}";
    return last;
  }

  void Formula(std::string& out, const xml::Node& mblock) {
    const std::string formula = FormulaLatex(mblock, options_);
    if (formula.empty()) return;
    if (display_) {
      // Already between display delimiters of a tex run: math mode has begun.
      out += formula;
      return;
    }
    out += options_.dollarDelimiters ? "$" : "\\(";
    out += formula;
    out += options_.dollarDelimiters ? "$" : "\\)";
  }

  void Node(std::string& out, const xml::Node& node) {
    const xml::NodeType type = node.nodeType();
    if (type == xml::NodeType::Text || type == xml::NodeType::CData) {
      const std::string text = Utf16ToUtf8(node.nodeValue());
      if (text.find_first_not_of(" \t\r\n") != std::string::npos) lineStarted_ = true;
      if (text.starts_with(' ') && EndsInControlWord(out)) {
        // The import keeps a space a command took with it in the command's run: a space
        // after a command that ends its run was a tie («\LaTeX~format»), which the editor
        // holds as a space and TeX would pass over.
        out += "~";
        AppendEscapedText(out, std::string_view(text).substr(1), options_.platex);
        return;
      }
      if (!text.empty() && static_cast<unsigned char>(text[0]) >= 0x80 && EndsInAccentCommand(out)) {
        // An accent of the author's source («\"» before «¶») takes one token: the character
        // it stands on goes in a group of its own.
        std::size_t next = 0;
        text::NextCodePoint(text, next);
        out += "{";
        AppendEscapedText(out, std::string_view(text).substr(0, next), options_.platex);
        out += "}";
        AppendEscapedText(out, std::string_view(text).substr(next), options_.platex);
        return;
      }
      AppendEscapedText(out, text, options_.platex);
      return;
    }
    // Content begins the line; wrappers (b, i, span..) begin it with their content only.
    const bool started = lineStarted_;
    for (std::u16string_view content : {u"mblock", u"MathBlock", u"char", u"tex", u"ruby", u"box", u"table", u"img"}) {
      if (Named(node, content)) lineStarted_ = true;
    }
    // Cells as plain lines begin their own lines (PlainCells).
    if (Named(node, u"table") && !options_.tablesAsTabular) lineStarted_ = started;
    if (type == xml::NodeType::EntityReference) {
      // An entity reference of an old document names a code-table entity.
      AppendEntityText(out, Utf16ToUtf8(node.nodeName()), options_.platex);
      return;
    }
    if (type != xml::NodeType::Element) return;
    if (Named(node, u"mblock") || Named(node, u"MathBlock")) return Formula(out, node);
    if (Named(node, u"char")) {
      const std::string name = OwnText(node);
      if (Attr(node, "bold") == "1") {
        std::string inner;
        AppendEntityText(inner, name, options_.platex);
        out += "\\textbf{" + inner + "}";
      } else {
        AppendEntityText(out, name, options_.platex);
      }
      return;
    }
    if (Named(node, u"tex")) {
      for (xml::Node child = node.firstChild(); child; child = child.nextSibling()) {
        if (child.nodeType() == xml::NodeType::Text) {
          const std::string source = SpacesByName(Utf16ToUtf8(child.nodeValue()), display_, options_.platex);
          if (runsStand_ || TexSourceStands(source)) {
            AppendToken(out, source);
            display_ = DisplayAfter(source, display_);
            if (runsStand_) GroupDepthAfter(source, runDepth_);
          } else {
            AppendTexSource(out, source, display_);
          }
        } else if (Named(child, u"char")) {
          AppendSourceCharacter(out, OwnText(child), display_, options_.platex);
        }
      }
      return;
    }
    if (const char* command = WrapperCommand(node)) {
      WrappedRun(out, command, node);
      return;
    }
    if (Named(node, u"br")) {
      if (display_ || runDepth_ > 0 || sourceLine_) {
        // The line end of source inside a display or a group the runs opened (a \vbox in a
        // \def), or in a line of the author's source: "\\" there would end no line the
        // author ended, and a blank line would end the display, so a line a comment ended
        // keeps that end only.
        if (!out.ends_with('\n')) out += "\n";
      } else if (inCell_) {
        // A cell's lines stand in a one-column tabular of their own (see Table).
        out += "\\\\ ";
        cellBreak_ = true;
      } else {
        // "\\" or "\newline" with no line begun is an error: an empty box begins it.
        out += lineStarted_ ? "\\newline\n" : "\\mbox{}\\newline\n";
        lineStarted_ = true;
      }
      return;
    }
    if (Named(node, u"ruby")) return Ruby(out, node);
    if (Named(node, u"box")) return Box(out, node);
    if (Named(node, u"table")) return Table(out, node);
    if (Named(node, u"img")) return Picture(out, node);
    if (Named(node, u"pause") || Named(node, u"layer") || Named(node, u"rt")) return;
    // span, yomi, a, rb and the rest: their content as text.
    Children(out, node);
  }

  // A picture the export wrote beside the file, at its size, its description in a
  // comment after it; a picture without its file leaves the description only.
  void Picture(std::string& out, const xml::Node& img) {
    const std::string description = PictureDescription(img);
    const std::string file = IncludedPictureFile(img, options_.pictureFolder);
    if (file.empty()) {
      out += "%\n% (" + (description.empty() ? std::string("picture") : description) + ")\n";
      return;
    }
    std::string size;
    for (const char* name : {"width", "height"}) {
      const std::string length = PictureLength(Attr(img, name));
      if (!length.empty()) size += std::string(size.empty() ? "" : ",") + name + "=" + length;
    }
    out += "\\includegraphics" + (size.empty() ? std::string() : "[" + size + "]") + "{" + file + "}";
    out += description.empty() ? "%\n" : "% " + description + "\n";
  }

  // A picture's width or height ("40mm", "120" pixels at 96 dpi) as a LaTeX length.
  static std::string PictureLength(const std::string& text) {
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || !(number > 0) || number > 10000) return {};
    const std::string unit = end;
    const double mm = unit == "mm" ? number : unit.empty() || unit == "px" ? number * 25.4 / 96 : -1;
    if (mm <= 0) return {};
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1fmm", mm);
    return buffer;
  }

  void Ruby(std::string& out, const xml::Node& ruby) {
    std::string base;
    std::string reading;
    for (xml::Node child = ruby.firstChild(); child; child = child.nextSibling()) {
      if (Named(child, u"rb")) Children(base, child);
      else if (Named(child, u"rt")) Children(reading, child);
      else Node(base, child);
    }
    if (options_.rubyAsMacro) {
      out += "\\ruby{" + base + "}{" + reading + "}";
    } else {
      // A comment ends at the line's end: the reading may hold no line break.
      for (char& c : reading) {
        if (c == '\n' || c == '\r') c = ' ';
      }
      out += base + "%(" + reading + ")\n";
    }
  }

  void Box(std::string& out, const xml::Node& box) {
    std::string style = Attr(box, "style");
    for (char& c : style) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string content;
    std::string scripts;
    for (xml::Node child = box.firstChild(); child; child = child.nextSibling()) {
      if (Named(child, u"blink")) {
        const std::string type = Attr(child, "type");
        const std::string script = MathContent(child);
        const bool sup = type.find("sup") != std::string::npos || type.find("SUP") != std::string::npos;
        const bool left = !type.empty() && (type[0] == 'l' || type[0] == 'L');
        const std::string piece = std::string("$") + (sup ? "^{" : "_{") + script + "}$";
        if (left) content.insert(0, "${}" + piece.substr(1));
        else scripts += piece;
      } else if (Named(child, u"munit")) {
        content += "$" + MathContent(child, true) + "$";
      } else {
        Node(content, child);
      }
    }
    content += scripts;
    if (style == "eqno" || style == "leqno") {
      out += options_.equationNumberSeparator + "(" + content + ")";
    } else if (style == "hide") {
      out += content;
    } else {
      out += "\\fbox{" + content + "}";
    }
  }

  // Math elements below a node (a blink, or the node itself when `self`).
  std::string MathContent(const xml::Node& node, bool self = false) {
    std::string out;
    MathWriter writer(options_, false);
    if (!self) {
      writer.Sequence(out, node, false);
      return out;
    }
    xml::Document scratch;
    scratch.loadXML(std::string_view("<mblock/>"));
    xml::Node holder = scratch.documentElement();
    holder.appendChild(node.cloneNode(true));
    writer.Sequence(out, holder, false);
    return out;
  }

  void Table(std::string& out, const xml::Node& table) {
    int rows = std::atoi(Attr(table, "row_num").c_str());
    int columns = std::atoi(Attr(table, "column_num").c_str());
    std::vector<xml::Node> cells;
    for (xml::Node child = table.firstChild(); child; child = child.nextSibling()) {
      if (!Named(child, u"cell")) continue;
      cells.push_back(child);
      rows = std::max(rows, std::atoi(Attr(child, "row").c_str()));
      columns = std::max(columns, std::atoi(Attr(child, "col").c_str()));
    }
    rows = std::min(rows, 1000);
    columns = std::min(columns, 100);
    if (rows <= 0 || columns <= 0) return;
    // A cell grid; merged cells cover the places to their right.
    std::vector<std::vector<int>> grid(static_cast<std::size_t>(rows), std::vector<int>(columns, -1));
    std::vector<int> span(cells.size(), 1);
    for (std::size_t i = 0; i < cells.size(); ++i) {
      const int r = std::atoi(Attr(cells[i], "row").c_str()) - 1;
      const int c = std::atoi(Attr(cells[i], "col").c_str()) - 1;
      if (r < 0 || c < 0 || r >= rows || c >= columns || grid[r][c] != -1) continue;
      const int wide = std::clamp(std::atoi(Attr(cells[i], "column_num").c_str()), 1, columns - c);
      span[i] = wide;
      grid[r][c] = static_cast<int>(i);
      for (int k = 1; k < wide; ++k) grid[r][c + k] = -2;
    }
    if (!options_.tablesAsTabular) return PlainCells(out, cells, grid);
    out += "\\begin{tabular}{|";
    for (int c = 0; c < columns; ++c) out += "l|";
    out += "}\n\\hline\n";
    for (int r = 0; r < rows; ++r) {
      bool first = true;
      for (int c = 0; c < columns; ++c) {
        const int index = grid[r][c];
        if (index == -2) continue;
        if (!first) out += " & ";
        first = false;
        if (index < 0) continue;
        const xml::Node& cell = cells[static_cast<std::size_t>(index)];
        std::string content;
        bool firstParagraph = true;
        const bool wasInCell = inCell_;
        inCell_ = true;
        cellBreak_ = false;
        for (xml::Node p = cell.firstChild(); p; p = p.nextSibling()) {
          if (!Named(p, u"p")) continue;
          if (!firstParagraph) content += " ";
          firstParagraph = false;
          Children(content, p);
        }
        inCell_ = wasInCell;
        const std::string align = Attr(cell, "horz_align");
        const char column = align == "right" ? 'r' : align == "center" ? 'c' : 'l';
        if (cellBreak_) {
          // "\\" would end the table's row: the cell's lines go in a tabular of their own.
          content = std::string("\\begin{tabular}[t]{@{}") + column + "@{}}" + content + "\\end{tabular}";
          cellBreak_ = false;
        }
        if (span[static_cast<std::size_t>(index)] > 1 || column != 'l') {
          out += "\\multicolumn{" + std::to_string(span[static_cast<std::size_t>(index)]) + "}{" +
                 (c == 0 ? "|" : "") + column + "|}{" + content + "}";
        } else {
          out += content;
        }
      }
      out += " \\\\\n\\hline\n";
    }
    out += "\\end{tabular}";
  }

  // The cells row by row, each a line of its own in the running text.
  void PlainCells(std::string& out, const std::vector<xml::Node>& cells, const std::vector<std::vector<int>>& grid) {
    bool written = false;
    for (const std::vector<int>& row : grid) {
      for (const int index : row) {
        if (index < 0) continue;
        if (lineStarted_) out += "\\newline\n";
        lineStarted_ = false;
        bool firstParagraph = true;
        for (xml::Node p = cells[static_cast<std::size_t>(index)].firstChild(); p; p = p.nextSibling()) {
          if (!Named(p, u"p")) continue;
          if (!firstParagraph) out += " ";
          firstParagraph = false;
          Children(out, p);
        }
        // "\newline" with no line begun is an error: an empty cell's line begins with a box.
        if (!lineStarted_) out += "\\mbox{}";
        lineStarted_ = true;
        written = true;
      }
    }
    if (written) out += "\\newline\n";
  }

  const LatexWriterOptions& options_;
  bool runsStand_ = false;    // the line's tex runs stand together (TakeRunsOf)
  bool sourceLine_ = false;   // the line is a line of an imported LaTeX file
  int runDepth_ = 0;          // groups the runs written so far opened, when they stand together
  bool display_ = false;      // between the opening and closing display delimiters of tex runs
  bool lineStarted_ = false;  // something visible written since the paragraph began
  bool inCell_ = false;       // writing a table cell
  bool cellBreak_ = false;    // the cell being written holds a line break
};

}  // namespace

void AppendEscapedText(std::string& out, std::string_view utf8, bool platex) {
  for (std::size_t i = 0; i < utf8.size();) {
    const char c = utf8[i];
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) {
      const std::size_t start = i;
      const char32_t cp = text::NextCodePoint(utf8, i);
      if (cp == 0x00A0) out += '~';  // a no-break space, as an author writes it
      else if (TypesetAsItIs(cp, platex)) out.append(utf8.substr(start, i - start));
      else AppendTextCodePoint(out, cp, platex);
      continue;
    }
    ++i;
    if (byte == 0x7F || (byte < 0x20 && c != '\r' && c != '\n' && c != '\t')) {
      // A control character is no character TeX reads in a line.
      AppendTextCodePoint(out, byte, platex);
    } else if (const char* escaped = TextEscape(c)) {
      out += escaped;
    } else if (c == '\r') {
      continue;
    } else if (c == '\n' || c == '\t') {
      out += ' ';
    } else {
      out += c;
    }
  }
}

std::string FormulaLatex(const xml::Node& mblock, const LatexWriterOptions& options) {
  std::string out;
  MathWriter(options, Attr(mblock, "type") == "chemical").Sequence(out, mblock, false);
  return out;
}

bool TexRunsDepthAfter(const xml::Node& line, int& depth) {
  std::string runs;
  return CollectRuns(runs, line) && GroupDepthAfter(runs, depth);
}

std::string InlineLatex(const xml::Node& element, const LatexWriterOptions& options, bool runsStandTogether) {
  std::string out;
  TextWriter writer(options);
  writer.TakeRunsOf(element, runsStandTogether);
  writer.Children(out, element);
  return out;
}

namespace {

// A character beyond ASCII at i in math (i moved past it, with the characters after it
// that go with it): a symbol the editor holds as its character («…», «∘», an em space)
// by its math form, other text as upright text.
void AppendMathCharacterAt(std::string& out, std::string_view utf8, std::size_t& i, bool platex) {
  std::size_t next = i;
  const char32_t cp = text::NextCodePoint(utf8, next);
  const tagCODEDATA* record = cp <= 0xFFFF ? FindUnicode(static_cast<char16_t>(cp), 0, 0, nullptr) : nullptr;
  if (record != nullptr && record->entityName != nullptr && record->entityName[0] != '\0' &&
      FindEntityForm(record->entityName) != nullptr) {
    AppendEntityMath(out, record->entityName);
    i = next;
    return;
  }
  std::size_t end = i;
  while (end < utf8.size() && static_cast<unsigned char>(utf8[end]) >= 0x80) ++end;
  out += "\\text{";
  AppendEscapedText(out, utf8.substr(i, end - i), platex);
  out += "}";
  i = end;
}

// Text of a display's source line: the characters the import unescaped escaped again,
// anything beyond ASCII by its math form; the rest is the author's math as it was.
void AppendMathSourceText(std::string& out, std::string_view utf8, bool platex) {
  std::string piece;
  for (std::size_t i = 0; i < utf8.size();) {
    const char c = utf8[i];
    if (static_cast<unsigned char>(c) >= 0x80) {
      AppendMathCharacterAt(piece, utf8, i, platex);
      continue;
    }
    ++i;
    if (c == '\\') {
      piece += "\\backslash ";
    } else if (std::string_view("#$%&{}").find(c) != std::string_view::npos) {
      piece += '\\';
      piece += c;
    } else {
      piece += c == '\n' || c == '\r' || c == '\t' ? ' ' : c;
    }
  }
  AppendToken(out, piece);
}

// TeX source of a display's source line: as the author wrote it, but a character beyond
// ASCII that the editor put for a symbol, by its math form.
void AppendMathSourceRun(std::string& out, std::string_view utf8, bool platex) {
  std::string piece;
  for (std::size_t i = 0; i < utf8.size();) {
    if (static_cast<unsigned char>(utf8[i]) >= 0x80) {
      AppendMathCharacterAt(piece, utf8, i, platex);
    } else {
      piece += utf8[i++];
    }
  }
  AppendToken(out, piece);
}

void AppendMathSource(std::string& out, const xml::Node& parent, const LatexWriterOptions& options) {
  for (xml::Node child = parent.firstChild(); child; child = child.nextSibling()) {
    const xml::NodeType type = child.nodeType();
    if (type == xml::NodeType::Text || type == xml::NodeType::CData) {
      AppendMathSourceText(out, Utf16ToUtf8(child.nodeValue()), options.platex);
    } else if (type == xml::NodeType::EntityReference) {
      AppendEntityMath(out, Utf16ToUtf8(child.nodeName()));
    } else if (Named(child, u"mblock") || Named(child, u"MathBlock")) {
      AppendToken(out, FormulaLatex(child, options));
    } else if (Named(child, u"char")) {
      AppendEntityMath(out, OwnText(child));
    } else if (Named(child, u"tex")) {
      for (xml::Node run = child.firstChild(); run; run = run.nextSibling()) {
        if (run.nodeType() == xml::NodeType::Text) AppendMathSourceRun(out, Utf16ToUtf8(run.nodeValue()), options.platex);
        else if (Named(run, u"char")) AppendSourceCharacter(out, OwnText(run), true, options.platex);
      }
    } else if (Named(child, u"br")) {
      out += "\n";
    } else if (type == xml::NodeType::Element) {
      AppendMathSource(out, child, options);
    }
  }
}

}  // namespace

std::string DisplaySourceLatex(const xml::Node& paragraph, const LatexWriterOptions& options) {
  std::string out;
  AppendMathSource(out, paragraph, options);
  const std::size_t end = out.find_last_not_of(" \t\r\n");
  out.erase(end == std::string::npos ? 0 : end + 1);
  return out;
}

std::string DisplayedEquationArray(const xml::Node& paragraph, const LatexWriterOptions& options) {
  xml::Node formula;
  for (xml::Node child = paragraph.firstChild(); child; child = child.nextSibling()) {
    if (child.nodeType() == xml::NodeType::Text) {
      if (Utf16ToUtf8(child.nodeValue()).find_first_not_of(" \t\r\n") != std::string::npos) return {};
      continue;
    }
    if (child.nodeType() != xml::NodeType::Element) continue;
    if (formula || !Named(child, u"mblock")) return {};
    formula = child;
  }
  if (!formula) return {};
  xml::Node array;
  for (xml::Node child = formula.firstChild(); child; child = child.nextSibling()) {
    if (child.nodeType() != xml::NodeType::Element) continue;
    if (array || !Named(child, u"marray")) return {};
    array = child;
  }
  const std::string type = array ? Attr(array, "type") : std::string();
  if (type != "eqnarray" && type != "eqnarray*") return {};
  const bool numbered = type == "eqnarray";
  const char* environment = numbered ? "align" : "align*";
  MathWriter writer(options, false);
  std::string out = std::string("\\begin{") + environment + "}\n";
  const auto rows = writer.Rows(array);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    out += MathWriter::AlignedRow(rows[i]);
    if (!rows[i].number.empty()) out += " \\tag{" + rows[i].number + "}";
    out += i + 1 < rows.size() ? " \\\\\n" : "\n";
  }
  out += std::string("\\end{") + environment + "}";
  return out;
}

std::string IncludedPictureFile(const xml::Node& img, const std::string& folder) {
  const std::string file = Attr(img, "filename");
  if (folder.empty() || file.empty() || file.find_first_of(" \t%#&{}\\$^~") != std::string::npos) return {};
  namespace fs = std::filesystem;
  const fs::path name = fs::u8path(file);
  std::error_code error;
  if (name.is_absolute() || !fs::is_regular_file(fs::u8path(folder) / name, error)) return {};
  return file;
}

bool HasJapanese(std::u16string_view text) {
  for (char16_t c : text) {
    if ((c >= 0x3000 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
        (c >= 0xFF00 && c <= 0xFFEF)) {
      return true;
    }
  }
  return false;
}

}  // namespace converter

// ---- The exported formula and line text -----------------------------------------------------

int ConvertXMLtoTeXStr(const xml::Node& node, char* buffer, int* size, int* option) {
  if (buffer == nullptr || size == nullptr || *size <= 0) return 0;
  const int capacity = *size;
  buffer[0] = '\0';
  try {
    if (node.isNull() || node.nodeType() != xml::NodeType::Element) return 0;
    const bool delimiters = option != nullptr && *option == 1;
    converter::LatexWriterOptions options;
    std::string text;
    if (node.isElementNamed(u"mblock") || node.isElementNamed(u"MathBlock")) {
      const std::string formula = converter::FormulaLatex(node, options);
      text = delimiters && !formula.empty() ? "$" + formula + "$" : formula;
    } else if (node.isElementNamed(u"p")) {
      text = converter::InlineLatex(node, options);
    } else {
      // A body or element holding lines: one line of LaTeX each.
      for (xml::Node child = node.firstChild(); child; child = child.nextSibling()) {
        if (child.nodeType() != xml::NodeType::Element || !child.isElementNamed(u"p")) continue;
        if (!text.empty()) text += "\n";
        text += converter::InlineLatex(child, options);
      }
    }
    const std::size_t needed = text.size() + 1;
    *size = needed > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(needed);
    // Whole or nothing: a cut text could end inside a character or a command.
    if (needed > static_cast<std::size_t>(capacity)) return 0;
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return text.empty() ? 0 : 1;
  } catch (const xml::DomError&) {
    buffer[0] = '\0';
    return 0;
  }
}

std::optional<std::string> ConvertXMLtoTeXText(const xml::Node& node) {
  // Most texts fit the first buffer; a longer one is asked for once more at its size.
  constexpr int kFirstCapacity = 8191;
  constexpr int kLargest = 64 * 1024 * 1024;
  std::vector<char> buffer(kFirstCapacity + 1, '\0');
  int size = kFirstCapacity;
  int option = 0;
  if (ConvertXMLtoTeXStr(node, buffer.data(), &size, &option) == 0) {
    if (size <= kFirstCapacity || size > kLargest) return std::nullopt;
    buffer.assign(static_cast<std::size_t>(size) + 1, '\0');
    option = 0;
    if (ConvertXMLtoTeXStr(node, buffer.data(), &size, &option) == 0) return std::nullopt;
  }
  return std::string(buffer.data(), strnlen(buffer.data(), buffer.size() - 1));
}
