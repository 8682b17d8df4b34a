#include "converter/MathmlWriter.h"

#include <array>
#include <optional>
#include <vector>

#include "converter/Converter.h"
#include "converter/EntityForms.h"
#include "converter/OmlMath.h"
#include "platform/codetable/Glyphbank.h"
#include "platform/text/Encoding.h"

namespace converter {
namespace {

constexpr std::string_view kMathNamespace = "http://www.w3.org/1998/Math/MathML";

std::string Utf8(const std::u16string& s) { return text::Utf16ToUtf8(s); }

// ---- Characters ----------------------------------------------------------------------

enum class Alphabet { Bold, Italic, BoldItalic, DoubleStruck, Fraktur, Script };

// The Unicode mathematical alphanumeric of an ASCII letter or digit in an alphabet; the
// character itself where the alphabet has none. The holes of the block are filled by
// the Letterlike Symbols.
char32_t MathAlphanumeric(char32_t c, Alphabet alphabet) {
  struct Hole {
    char32_t letter;
    char32_t replacement;
  };
  static constexpr std::array<Hole, 1> kItalicHoles{{{U'h', 0x210E}}};
  static constexpr std::array<Hole, 7> kDoubleStruckHoles{
      {{U'C', 0x2102}, {U'H', 0x210D}, {U'N', 0x2115}, {U'P', 0x2119}, {U'Q', 0x211A}, {U'R', 0x211D}, {U'Z', 0x2124}}};
  static constexpr std::array<Hole, 5> kFrakturHoles{
      {{U'C', 0x212D}, {U'H', 0x210C}, {U'I', 0x2111}, {U'R', 0x211C}, {U'Z', 0x2128}}};
  static constexpr std::array<Hole, 11> kScriptHoles{{{U'B', 0x212C},
                                                      {U'E', 0x2130},
                                                      {U'F', 0x2131},
                                                      {U'H', 0x210B},
                                                      {U'I', 0x2110},
                                                      {U'L', 0x2112},
                                                      {U'M', 0x2133},
                                                      {U'R', 0x211B},
                                                      {U'e', 0x212F},
                                                      {U'g', 0x210A},
                                                      {U'o', 0x2134}}};
  const auto hole = [c](const auto& holes) -> char32_t {
    for (const Hole& h : holes) {
      if (h.letter == c) return h.replacement;
    }
    return 0;
  };
  char32_t letters = 0;
  char32_t digits = 0;
  char32_t filled = 0;
  switch (alphabet) {
    case Alphabet::Bold:
      letters = 0x1D400;
      digits = 0x1D7CE;
      break;
    case Alphabet::Italic:
      letters = 0x1D434;
      filled = hole(kItalicHoles);
      break;
    case Alphabet::BoldItalic:
      letters = 0x1D468;
      digits = 0x1D7CE;
      break;
    case Alphabet::DoubleStruck:
      letters = 0x1D538;
      digits = 0x1D7D8;
      filled = hole(kDoubleStruckHoles);
      break;
    case Alphabet::Fraktur:
      letters = 0x1D504;
      filled = hole(kFrakturHoles);
      break;
    case Alphabet::Script:
      letters = 0x1D49C;
      filled = hole(kScriptHoles);
      break;
  }
  if (filled != 0) return filled;
  if (c >= U'A' && c <= U'Z') return letters + (c - U'A');
  if (c >= U'a' && c <= U'z') return letters + 26 + (c - U'a');
  if (c >= U'0' && c <= U'9' && digits != 0) return digits + (c - U'0');
  return c;
}

std::optional<Alphabet> AlphabetOfStyle(std::u16string_view style) {
  if (SameNoCase(style, "bbb") || SameNoCase(style, "mathbb")) return Alphabet::DoubleStruck;
  if (SameNoCase(style, "frak") || SameNoCase(style, "mathfrak")) return Alphabet::Fraktur;
  if (SameNoCase(style, "cal") || SameNoCase(style, "scr") || SameNoCase(style, "mathcal")) return Alphabet::Script;
  return std::nullopt;
}

const tagCODEDATA* FindRecord(std::string_view name, bool italic, bool bold, const std::string& style) {
  const std::string key(name);
  const char* styleName = style.empty() ? nullptr : style.c_str();
  const tagCODEDATA* record = FindEntity(key.c_str(), italic ? 1 : 0, bold ? 1 : 0, styleName, 0);
  return record != nullptr ? record : FindEntity(key.c_str(), italic ? 1 : 0, bold ? 1 : 0, styleName, 1);
}

// The character a record shows: the drawn code point where it is a mathematical
// alphanumeric, else its Unicode value, else its display character.
std::string RecordCharacter(const tagCODEDATA& record) {
  char32_t c = 0;
  if (record.glyph >= 0x1D400 && record.glyph <= 0x1D7FF) c = record.glyph;
  if (c == 0) c = record.unicode;
  if (c == 0) c = record.dispChar;
  if (c < 0x20 && c != 0) return " ";
  std::string out;
  if (c != 0) text::AppendCodePoint(out, c);
  return out;
}

struct Symbol {
  std::string text;
  TokenKind kind = TokenKind::Identifier;
  bool stretchy = false;
  const tagCODEDATA* record = nullptr;
};

TokenKind KindOfRecord(const tagCODEDATA& r) {
  const std::string_view category = r.CategoryName();
  if (r.IsOperator() || r.IsBigSymbol() || r.IsAccent() || category == "Parenthesis" || category == "Point" ||
      category == "Binary Operator")
    return TokenKind::Operator;
  if (category == "Numeric") return TokenKind::Number;
  return TokenKind::Identifier;
}

Symbol LookUpSymbol(std::string_view name, bool italic, bool bold, const std::string& style) {
  Symbol symbol;
  symbol.record = FindRecord(name, italic, bold, style);
  if (const EntityForm* form = FindEntityForm(name); form != nullptr && !form->mathmlText.empty()) {
    symbol.text = form->mathmlText;
    symbol.stretchy = form->stretchy;
    switch (form->mathml) {
      case MathmlElement::Identifier:
        symbol.kind = TokenKind::Identifier;
        break;
      case MathmlElement::Operator:
        symbol.kind = TokenKind::Operator;
        break;
      case MathmlElement::Number:
        symbol.kind = TokenKind::Number;
        break;
      case MathmlElement::Text:
        symbol.kind = TokenKind::Text;
        break;
    }
    // A styled variant keeps its own letter (a bold alpha is not the plain one).
    if (symbol.record != nullptr && symbol.record->glyph >= 0x1D400 && symbol.record->glyph <= 0x1D7FF)
      symbol.text = RecordCharacter(*symbol.record);
    return symbol;
  }
  if (symbol.record == nullptr) {
    symbol.text = std::string(name);
    return symbol;
  }
  const tagCODEDATA& r = *symbol.record;
  symbol.kind = KindOfRecord(r);
  if (r.IsFunction() || r.IsExtraLim()) {
    // Function names are words: "sin", "lim", "lim inf".
    symbol.text = r.replaceText != nullptr && *r.replaceText != '\0' ? r.replaceText : r.name;
    if (r.IsExtraLim()) symbol.text = r.IsVarLimInf() ? "lim inf" : r.IsVarLimSup() ? "lim sup" : "lim";
    symbol.kind = TokenKind::Identifier;
    return symbol;
  }
  symbol.text = RecordCharacter(r);
  if (symbol.text.empty()) symbol.text = std::string(name);
  symbol.stretchy = std::string_view(r.CategoryName()) == "Parenthesis";
  return symbol;
}

// ---- The formula ----------------------------------------------------------------------

class FormulaWriter {
 public:
  explicit FormulaWriter(MarkupOut& out) : out_(out) {}

  // The children of a block, link, row or box as one mrow.
  void Row(const xml::Node& parent) {
    out_.Start("mrow");
    out_.Open();
    Sequence(parent);
    out_.Close();
  }

 private:
  void Token(TokenKind kind, std::string_view text, bool stretchy = false) {
    switch (kind) {
      case TokenKind::Identifier:
        out_.Start("mi");
        break;
      case TokenKind::Operator:
        out_.Start("mo");
        break;
      case TokenKind::Number:
        out_.Start("mn");
        break;
      case TokenKind::Text:
        out_.Start("mtext");
        break;
    }
    if (stretchy) out_.Attr("stretchy", "true");
    out_.Open();
    out_.Text(text);
    out_.Close();
  }

  // A bracket typed as a unit of its own keeps its size and its side (the operator
  // dictionary would otherwise stretch it over the whole row and space it as infix).
  static bool Fence(std::string_view t) {
    return t.size() == 1 && std::string_view("()[]{}").find(t[0]) != std::string_view::npos;
  }
  void FenceToken(std::string_view t) {
    out_.Start("mo");
    out_.Attr("form", std::string_view("([{").find(t[0]) != std::string_view::npos ? "prefix" : "postfix");
    out_.Attr("stretchy", "false");
    out_.Open();
    out_.Text(t);
    out_.Close();
  }

  // An optional script: its content as an mrow, or an empty mrow where a place must be
  // held (mmultiscripts takes <none/>, handled by the caller).
  void Script(const xml::Node& link) {
    if (link) {
      Row(link);
    } else {
      out_.Start("mrow");
      out_.Empty();
    }
  }
  // A first-level script with its second level attached as its own script.
  void LeveledScript(const xml::Node& first, const xml::Node& second, bool super) {
    if (!second) return Script(first);
    out_.Start(super ? "msup" : "msub");
    out_.Open();
    Row(first);
    Row(second);
    out_.Close();
  }
  void ScriptOrNone(const xml::Node& first, const xml::Node& second, bool super) {
    if (!first) {
      out_.Start("none");
      out_.Empty();
      return;
    }
    LeveledScript(first, second, super);
  }

  void Sequence(const xml::Node& parent) {
    std::string number;  // consecutive digits of plain units, one mn
    const auto flush = [&] {
      if (number.empty()) return;
      Token(TokenKind::Number, number);
      number.clear();
    };
    for (xml::Node child = parent.firstChild(); child; child = child.nextSibling()) {
      if (child.nodeType() == xml::NodeType::Text || child.nodeType() == xml::NodeType::CData) {
        flush();
        const std::string t = Utf8(child.nodeValue());
        if (t.find_first_not_of(" \t\r\n") != std::string::npos) Token(TokenKind::Text, t);
        continue;
      }
      if (child.nodeType() == xml::NodeType::EntityReference) {
        flush();
        const Symbol s = LookUpSymbol(Utf8(child.nodeName()), false, false, {});
        Token(s.kind, s.text, s.stretchy);
        continue;
      }
      if (child.nodeType() != xml::NodeType::Element || IsLink(child)) continue;
      if (const std::string t = PlainText(child); !t.empty()) {
        if (IsNumberText(t)) {
          number += t;
          continue;
        }
      }
      // A decimal point between digits belongs to the number: «1.414» is one mn, whether
      // the point is a plain unit or the entity "period" that the TeX import makes of it.
      if (!number.empty() && IsDecimalPoint(child) && IsNumberText(PlainText(NextElement(child)))) {
        number += ".";
        continue;
      }
      flush();
      Item(child);
    }
    flush();
  }

  void Item(const xml::Node& item) {
    if (IsUnit(item)) return Unit(item);
    if (IsArray(item)) return Array(item);
    if (IsBlock(item) || IsElem(item)) return Row(item);
    if (item.isElementNamed(u"box")) return Box(item);
    if (item.isElementNamed(u"span") || item.isElementNamed(u"yomi")) return Span(item);
    // tex, char and anything else: its text.
    const std::string t = Utf8(item.text());
    if (item.isElementNamed(u"char")) {
      const Symbol s = LookUpSymbol(t, false, false, {});
      return Token(s.kind, s.text, s.stretchy);
    }
    if (!t.empty()) Token(TokenKind::Text, t);
  }

  // A span's content; a span that fixes the style (TeX's \dfrac, \tfrac) says so.
  void Span(const xml::Node& span) {
    const std::u16string style = span.getAttribute(std::string_view("displaystyle"));
    if (style != u"true" && style != u"false") return Row(span);
    out_.Start("mstyle");
    out_.Attr("displaystyle", style == u"true" ? "true" : "false");
    out_.Open();
    Sequence(span);
    out_.Close();
  }

  void Box(const xml::Node& box) {
    const std::u16string style = box.getAttribute(std::string_view("style"));
    if (SameNoCase(style, "eqno") || SameNoCase(style, "leqno")) {
      Token(TokenKind::Text, "(" + Utf8(box.text()) + ")");
      return;
    }
    Row(box);
  }

  // A unit's own symbol: its text nodes (a 2.4 unit: the name of its entity reference).
  static std::u16string UnitSymbol(const xml::Node& unit) {
    std::u16string symbol;
    for (xml::Node child = unit.firstChild(); child; child = child.nextSibling()) {
      if (child.nodeType() == xml::NodeType::Text || child.nodeType() == xml::NodeType::CData) {
        symbol += child.nodeValue();
      } else if (child.nodeType() == xml::NodeType::EntityReference) {
        symbol += child.nodeName();
      }
    }
    return symbol;
  }
  static xml::Node NextElement(const xml::Node& node) {
    xml::Node next = node.nextSibling();
    while (next && next.nodeType() != xml::NodeType::Element) next = next.nextSibling();
    return next;
  }
  // A unit "." or the entity "period", with no links or style.
  static bool IsDecimalPoint(const xml::Node& unit) {
    if (!unit || !IsUnit(unit) || !ReadLinks(unit).Empty() || unit.hasAttribute(std::string_view("bold")) ||
        unit.hasAttribute(std::string_view("style")))
      return false;
    const std::u16string symbol = UnitSymbol(unit);
    return IsEntityUnit(unit) ? symbol == u"period" : symbol == u".";
  }
  // The text of a unit that is a plain token (no entity, links or style); empty else.
  static std::string PlainText(const xml::Node& unit) {
    if (!unit || !IsUnit(unit) || IsEntityUnit(unit) || !ReadLinks(unit).Empty() ||
        unit.hasAttribute(std::string_view("bold")) || unit.hasAttribute(std::string_view("style")))
      return {};
    return Utf8(UnitSymbol(unit));
  }
  static bool IsEntityUnit(const xml::Node& unit) {
    if (unit.getAttribute(std::string_view("entity")) == u"1") return true;
    for (xml::Node child = unit.firstChild(); child; child = child.nextSibling()) {
      if (child.nodeType() == xml::NodeType::EntityReference) return true;
    }
    return false;
  }

  void Unit(const xml::Node& unit) {
    const bool italic = unit.getAttribute(std::string_view("italic")) == u"1";
    const bool bold = unit.getAttribute(std::string_view("bold")) == u"1";
    const std::u16string style = unit.getAttribute(std::string_view("style"));
    const std::u16string symbolText = UnitSymbol(unit);
    const Links links = ReadLinks(unit);
    if (!IsEntityUnit(unit)) {
      std::string t = Utf8(symbolText);
      const std::optional<Alphabet> styled = AlphabetOfStyle(style);
      if (bold || styled) {
        const Alphabet a = styled ? *styled : italic ? Alphabet::BoldItalic : Alphabet::Bold;
        std::string mapped;
        for (std::size_t pos = 0; pos < t.size();)
          text::AppendCodePoint(mapped, MathAlphanumeric(text::NextCodePoint(t, pos), a));
        t = mapped;
      }
      const TokenKind kind = t.empty() ? TokenKind::Text : KindOfText(t);
      if (kind == TokenKind::Operator && t == "-") t = "\u2212";  // the minus sign, not the hyphen
      return Scripted(links, [&] { t.empty() ? EmptyRow() : Fence(t) ? FenceToken(t) : Token(kind, t); });
    }
    const std::string name = Utf8(symbolText);
    const Symbol symbol = LookUpSymbol(name, italic, bold, Utf8(style));
    const tagCODEDATA* r = symbol.record;
    const bool fraction = name == "frac" || (r != nullptr && (r->IsFractional() || (r->attribute & CODEATTR_FRACTION)));
    const bool radical = name == "sqrt" || (r != nullptr && (r->IsSqrt() || (r->attribute & CODEATTR_RADICAL)));
    if (fraction) return Fraction(links);
    if (radical) return Root(links);
    if (r != nullptr && r->IsAccent() && (links.under || links.upper)) return Accent(symbol, name, links);
    const bool bigOperator = r != nullptr && r->IsBigSymbol();
    if (bigOperator && name.find("int") != std::string::npos) return Integral(symbol, links);
    if (name == "Space" || name == "HalfSpace" || name == "QuarterSpace" || name == "DoubleSpace" || name == "nbsp") {
      return Token(TokenKind::Text, "\u00A0");
    }
    if (name == "Tab" || name == "Return" || name == "NewLine" || name == "Null") return;
    Scripted(links, [&] { Token(symbol.kind, symbol.text, false); });
  }

  void EmptyRow() {
    out_.Start("mrow");
    out_.Empty();
  }

  // A structure whose parts are its upper and under links, with the scripts it has
  // besides.
  template <class Parts>
  void Structure(const Links& links, const Parts& parts) {
    Links rest = links;
    rest.upper = rest.under = xml::Node();
    Scripted(rest, parts);
  }

  void Fraction(const Links& links) {
    Structure(links, [&] {
      out_.Start("mfrac");
      out_.Open();
      Script(links.upper);
      Script(links.under);
      out_.Close();
    });
  }

  // The index is the upper link in the editor's documents, lsup in the TeX import's.
  void Root(const Links& links) {
    const xml::Node index = links.upper ? links.upper : links.lsup;
    Links rest = links;
    if (index == links.lsup) rest.lsup = xml::Node();
    Structure(rest, [&] {
      out_.Start(index ? "mroot" : "msqrt");
      out_.Open();
      Row(links.under);
      if (index) Row(index);
      out_.Close();
    });
  }

  // The accented part is the under link; an accent set below its base (underline,
  // underbrace) holds it in the upper link.
  void Accent(const Symbol& symbol, const std::string& name, const Links& links) {
    const bool below = name.rfind("under", 0) == 0 || symbol.record->IsUnderLine();
    const xml::Node base = links.under ? links.under : links.upper;
    const auto accented = [&] {
      out_.Start(below ? "munder" : "mover");
      out_.Attr(below ? "accentunder" : "accent", "true");
      out_.Open();
      Row(base);
      // Lines, arrows and braces span their base; a hat or a dot keeps its size.
      const bool spans = symbol.stretchy || name.rfind("wide", 0) == 0 || name.rfind("over", 0) == 0 || below;
      Token(TokenKind::Operator, symbol.text, spans);
      out_.Close();
    };
    Links rest = links;
    (links.under ? rest.under : rest.upper) = xml::Node();
    Scripted(rest, accented);
  }

  // Integrals keep their limits at the right, as TeX sets them.
  void Integral(const Symbol& symbol, const Links& links) {
    Links moved = links;
    if (!moved.rsub) moved.rsub = links.under;
    if (!moved.rsup) moved.rsup = links.upper;
    moved.under = moved.upper = xml::Node();
    Scripted(moved, [&] { Token(TokenKind::Operator, symbol.text); });
  }

  // A base with its limits (upper, under), right scripts and left scripts.
  template <class Base>
  void Scripted(const Links& links, const Base& base) {
    const auto withLimits = [&] {
      if (!links.upper && !links.under) return base();
      const char* name = links.upper && links.under ? "munderover" : links.under ? "munder" : "mover";
      out_.Start(name);
      out_.Open();
      base();
      if (links.under) Row(links.under);
      if (links.upper) Row(links.upper);
      out_.Close();
    };
    if (links.lsub || links.lsup) {
      out_.Start("mmultiscripts");
      out_.Open();
      withLimits();
      if (links.rsub || links.rsup) {
        ScriptOrNone(links.rsub, links.rsub2, false);
        ScriptOrNone(links.rsup, links.rsup2, true);
      }
      out_.Start("mprescripts");
      out_.Empty();
      ScriptOrNone(links.lsub, links.lsub2, false);
      ScriptOrNone(links.lsup, links.lsup2, true);
      out_.Close();
      return;
    }
    if (!links.rsub && !links.rsup) return withLimits();
    out_.Start(links.rsub && links.rsup ? "msubsup" : links.rsub ? "msub" : "msup");
    out_.Open();
    withLimits();
    if (links.rsub) LeveledScript(links.rsub, links.rsub2, false);
    if (links.rsup) LeveledScript(links.rsup, links.rsup2, true);
    out_.Close();
  }

  // ---- Arrays ----

  static std::string_view Delimiter(std::u16string_view type, bool left) {
    if (SameNoCase(type, "parenthesis")) return left ? "(" : ")";
    if (SameNoCase(type, "curly")) return left ? "{" : "}";
    if (SameNoCase(type, "bracket")) return left ? "[" : "]";
    if (SameNoCase(type, "angle")) return left ? "\u27E8" : "\u27E9";
    if (SameNoCase(type, "vert")) return "|";
    if (SameNoCase(type, "norm")) return "\u2016";
    return {};
  }

  static bool IsTab(const xml::Node& node) { return IsUnit(node) && IsEntityUnit(node) && UnitSymbol(node) == u"Tab"; }

  // One table row: the row's items split into cells at Tab units; equation numbers
  // (eqno boxes) in a cell of their own at the end.
  void TableRow(const xml::Node& row, std::string_view leading) {
    out_.Start("mtr");
    out_.Open();
    std::vector<xml::Node> numbers;
    bool first = true;
    xml::Node child = row.firstChild();
    while (true) {
      out_.Start("mtd");
      out_.Open();
      out_.Start("mrow");
      out_.Open();
      if (first && !leading.empty()) Token(TokenKind::Operator, leading);
      first = false;
      for (; child && !IsTab(child); child = child.nextSibling()) {
        if (child.isElementNamed(u"box")) {
          const std::u16string style = child.getAttribute(std::string_view("style"));
          if (SameNoCase(style, "eqno") || SameNoCase(style, "leqno")) {
            numbers.push_back(child);
            continue;
          }
        }
        if (child.nodeType() == xml::NodeType::Element && !IsLink(child)) Item(child);
      }
      out_.Close();
      out_.Close();
      if (!child) break;
      child = child.nextSibling();
    }
    for (const xml::Node& number : numbers) {
      out_.Start("mtd");
      out_.Open();
      Box(number);
      out_.Close();
    }
    out_.Close();
  }

  void Array(const xml::Node& array) {
    const std::u16string type = array.getAttribute(std::string_view("type"));
    const std::u16string right = array.getAttribute(std::string_view("rightpar"));
    const std::string_view open = Delimiter(type, true);
    const std::string_view close = Delimiter(right.empty() ? type : std::u16string_view(right), false);
    const std::string_view lastRowOperator = WrittenCalculationOperator(type);
    const auto table = [&] {
      out_.Start("mrow");
      out_.Open();
      if (!open.empty()) Token(TokenKind::Operator, open, true);
      out_.Start("mtable");
      out_.Open();
      std::vector<xml::Node> rows;
      for (xml::Node child = array.firstChild(); child; child = child.nextSibling()) {
        if (IsElem(child)) rows.push_back(child);
      }
      for (std::size_t i = 0; i < rows.size(); ++i) {
        TableRow(rows[i], i + 1 == rows.size() && rows.size() > 1 ? lastRowOperator : std::string_view());
      }
      out_.Close();
      if (!close.empty()) Token(TokenKind::Operator, close, true);
      out_.Close();
    };
    Scripted(ReadLinks(array), table);
  }

  MarkupOut& out_;
};

// The formula's LaTeX, for its annotation; empty when the LaTeX writer gives none.
std::string LatexOf(const xml::Node& block) {
  std::vector<char> buffer(4096);
  for (int attempt = 0; attempt < 2; ++attempt) {
    int size = static_cast<int>(buffer.size());
    if (ConvertXMLtoTeXStr(block, buffer.data(), &size, nullptr) != 0) return std::string(buffer.data());
    if (size <= static_cast<int>(buffer.size())) break;
    buffer.resize(static_cast<std::size_t>(size));
  }
  return {};
}

}  // namespace

void WriteMathml(const xml::Node& block, bool display, MarkupOut& out) {
  out.Start("math");
  out.Attr("xmlns", kMathNamespace);
  out.Attr("display", display ? "block" : "inline");
  out.Open();
  out.Start("semantics");
  out.Open();
  FormulaWriter(out).Row(block);
  const std::string latex = LatexOf(block);
  if (!latex.empty()) {
    out.Start("annotation");
    out.Attr("encoding", "application/x-tex");
    out.Open();
    out.Text(latex);
    out.Close();
  }
  out.Close();
  out.Close();
}

std::string EntityCharacter(std::string_view name, bool italic, bool bold) {
  if (const EntityForm* form = FindEntityForm(name); form != nullptr && !form->mathmlText.empty() && !italic && !bold)
    return form->mathmlText;
  const tagCODEDATA* record = FindRecord(name, italic, bold, {});
  if (record == nullptr) return {};
  if (record->IsFunction()) return record->name;
  return RecordCharacter(*record);
}

}  // namespace converter
