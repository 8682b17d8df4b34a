/*
 * Writes an OML math block as Office Math markup. Sequence gathers a node's content and Items
 * walks it, joining digits, pairing brackets and giving a big operator the items it applies to;
 * Item and Unit then choose the structure for one node. Scripted wraps that structure in the
 * limits and scripts held by the node's links, whose contents go back through Arg into Sequence.
 * Items and BigOperator share operand_, which passes the operand from one to the other.
 */
#include "word/OmmlWriter.h"

#include <string>
#include <string_view>
#include <vector>

#include "converter/EntityForms.h"
#include "converter/MathmlWriter.h"
#include "converter/OmlMath.h"
#include "platform/codetable/Glyphbank.h"
#include "platform/text/Encoding.h"

namespace word {
namespace {

using converter::IsArray;
using converter::IsBlock;
using converter::IsElem;
using converter::IsEntityUnit;
using converter::IsLink;
using converter::IsNumberText;
using converter::IsUnit;
using converter::KindOfText;
using converter::Links;
using converter::MarkupOut;
using converter::OwnSymbol;
using converter::ReadLinks;
using converter::SameNoCase;
using converter::TokenKind;

std::string Utf8(const std::u16string& s) { return text::Utf16ToUtf8(s); }

// How a run is set: italic (the default of math letters), upright, or as normal text.
enum class RunStyle { Italic, Upright, Text };

struct RunLook {
  RunStyle style = RunStyle::Italic;
  bool bold = false;
  const char* script = nullptr;  // m:scr value: double-struck, fraktur, script
};

// Numbers and operators upright, letters italic, other text (Japanese) normal text.
RunStyle StyleOfText(std::string_view utf8) {
  switch (KindOfText(utf8)) {
    case TokenKind::Identifier:
      return RunStyle::Italic;
    case TokenKind::Number:
    case TokenKind::Operator:
      return RunStyle::Upright;
    case TokenKind::Text:
      break;
  }
  return RunStyle::Text;
}

const char* ScriptOfStyle(std::u16string_view style) {
  if (SameNoCase(style, "bbb") || SameNoCase(style, "mathbb")) return "double-struck";
  if (SameNoCase(style, "frak") || SameNoCase(style, "mathfrak")) return "fraktur";
  if (SameNoCase(style, "cal") || SameNoCase(style, "scr") || SameNoCase(style, "mathcal")) return "script";
  return nullptr;
}

// The second lookup differs only in its last argument and runs only when the first finds nothing.
// The result may still be null, so callers have to test it.
const tagCODEDATA* FindRecord(const std::string& name, bool italic, bool bold) {
  const tagCODEDATA* record = FindEntity(name.c_str(), italic ? 1 : 0, bold ? 1 : 0, nullptr, 0);
  return record != nullptr ? record : FindEntity(name.c_str(), italic ? 1 : 0, bold ? 1 : 0, nullptr, 1);
}

bool IsOperatorRecord(const tagCODEDATA& r) {
  const std::string_view category = r.CategoryName();
  return r.IsOperator() || r.IsBigSymbol() || r.IsAccent() || category == "Parenthesis" || category == "Point" ||
         category == "Binary Operator" || category == "Numeric";
}

// What an accent entity becomes: a combining mark over its base, a line, or a brace.
struct AccentForm {
  enum Kind { Mark, Line, Brace } kind = Mark;
  std::string character;  // the mark (m:acc) or the brace (m:groupChr)
  bool below = false;
};

std::string CodePoint(char32_t c) {
  std::string out;
  text::AppendCodePoint(out, c);
  return out;
}

// Goes by the entity's LaTeX form. Without a form latex stays empty, so only the test on the name
// and the last return can apply.
AccentForm AccentOf(const std::string& name) {
  const converter::EntityForm* form = converter::FindEntityForm(name);
  const std::string latex = form != nullptr ? form->latexMath : std::string();
  struct Mark {
    std::string_view latex;
    char32_t mark;
  };
  static constexpr Mark kMarks[] = {{"\\hat", 0x302},
                                    {"\\widehat", 0x302},
                                    {"\\tilde", 0x303},
                                    {"\\widetilde", 0x303},
                                    {"\\check", 0x30C},
                                    {"\\breve", 0x306},
                                    {"\\acute", 0x301},
                                    {"\\grave", 0x300},
                                    {"\\dot", 0x307},
                                    {"\\ddot", 0x308},
                                    {"\\vec", 0x20D7},
                                    {"\\bar", 0x305},
                                    {"\\overleftarrow", 0x20D6},
                                    {"\\overrightarrow", 0x20D7}};
  for (const Mark& m : kMarks) {
    if (latex == m.latex) return {AccentForm::Mark, CodePoint(m.mark), false};
  }
  if (latex == "\\overbrace") return {AccentForm::Brace, CodePoint(0x23DE), false};
  if (latex == "\\underbrace") return {AccentForm::Brace, CodePoint(0x23DF), true};
  if (latex == "\\underline" || name.rfind("under", 0) == 0) return {AccentForm::Line, {}, true};
  if (latex == "\\overline") return {AccentForm::Line, {}, false};
  // Another accent: its own character as the mark.
  return {AccentForm::Mark, converter::EntityCharacter(name), false};
}

// Gives "" for text that opens nothing. A bar is not listed: its two ends are the same character,
// so counting depth could not tell them apart.
std::string OpeningBracket(const std::string& t) {
  if (t == "(" || t == "[" || t == "{" || t == "\u27E8" || t == "\u2329") return t;
  return {};
}
std::string ClosingOf(const std::string& open) {
  if (open == "(") return ")";
  if (open == "[") return "]";
  if (open == "{") return "}";
  return "\u27E9";
}

// Serves one formula and borrows its output. An operand range points into a vector held further up
// the call stack, so it is valid only while the Items call that set it is running.
class FormulaWriter {
 public:
  explicit FormulaWriter(MarkupOut& out) : out_(out) {}

  // `<m:tag>` holding the children of parent (an empty argument for a null one).
  void Arg(std::string_view tag, const xml::Node& parent) {
    out_.Start(tag);
    if (!parent) return out_.Empty();
    out_.Open();
    Sequence(parent);
    out_.Close();
  }

  void Sequence(const xml::Node& parent) {
    std::vector<xml::Node> items;
    for (xml::Node child = parent.firstChild(); child; child = child.nextSibling()) {
      const xml::NodeType type = child.nodeType();
      // Links are the parent's own scripts, limits and arguments, which are written through
      // ReadLinks; taken here as well, they would appear a second time as plain content.
      if (type == xml::NodeType::Element && IsLink(child)) continue;
      if (type == xml::NodeType::Element || type == xml::NodeType::Text || type == xml::NodeType::CData ||
          type == xml::NodeType::EntityReference)
        items.push_back(child);
    }
    Items(items, 0, items.size());
  }

 private:
  // ---- runs

  void Run(std::string_view text, const RunLook& look) {
    if (text.empty()) return;
    out_.Start("m:r");
    out_.Open();
    // The default look needs no properties. Otherwise m:nor takes the place of m:sty, so bold has
    // no effect on normal text; upright gives "p", bold upright "b" and bold italic "bi".
    if (look.style != RunStyle::Italic || look.bold || look.script != nullptr) {
      out_.Start("m:rPr");
      out_.Open();
      if (look.script != nullptr) {
        out_.Start("m:scr");
        out_.Attr("m:val", look.script);
        out_.Empty();
      }
      if (look.style == RunStyle::Text) {
        out_.Start("m:nor");
        out_.Empty();
      } else if (look.style == RunStyle::Upright || look.bold) {
        out_.Start("m:sty");
        out_.Attr("m:val", look.bold ? (look.style == RunStyle::Upright ? "b" : "bi") : "p");
        out_.Empty();
      }
      out_.Close();
    }
    out_.Start("m:t");
    out_.Attr("xml:space", "preserve");
    out_.Open();
    out_.Text(text);
    out_.Close();
    out_.Close();
  }
  void Run(std::string_view text, RunStyle style) {
    RunLook look;
    look.style = style;
    Run(text, look);
  }

  // ---- sequences: runs of digits joined, bracket pairs as m:d

  // The bracket a plain unit without scripts opens; "" for other nodes.
  // The character of a unit that may be a bracket: its text, or its entity's character
  // (the TeX import writes brackets as the entities leftpar, rightpar...).
  static std::string BracketText(const xml::Node& n) {
    if (!IsUnit(n)) return {};
    const std::string symbol = Utf8(OwnSymbol(n));
    if (!IsEntityUnit(n)) return symbol;
    return symbol.size() > 24 ? std::string() : converter::EntityCharacter(symbol);
  }
  static std::string OpeningOf(const xml::Node& n) { return OpeningBracket(BracketText(n)); }
  static bool Closes(const xml::Node& n, const std::string& close) { return BracketText(n) == close; }
  static bool HasLinks(const xml::Node& n) { return !ReadLinks(n).Empty(); }

  // The index of the unit that closes the bracket opened at `open`, or `end`.
  static std::size_t MatchingClose(const std::vector<xml::Node>& items, std::size_t open, std::size_t end) {
    // Only brackets of the same kind are counted. In (a(b)c), items 0 to 6, the opener at 2 raises
    // depth to 1, the closer at 4 lowers it to 0 and the one at 6 is returned.
    const std::string opening = OpeningOf(items[open]);
    const std::string closing = ClosingOf(opening);
    int depth = 0;
    for (std::size_t i = open + 1; i < end; ++i) {
      if (OpeningOf(items[i]) == opening) ++depth;
      if (Closes(items[i], closing)) {
        if (depth == 0) return i;
        --depth;
      }
    }
    return end;
  }

  void Items(const std::vector<xml::Node>& items, std::size_t begin, std::size_t end) {
    // Holds digits until something else arrives, so 1, 2, . and 5 come out as the single run 12.5.
    // Whatever is written next must flush first, or the number would land behind it.
    std::string number;
    const auto flush = [&] {
      if (!number.empty()) Run(number, RunStyle::Upright);
      number.clear();
    };
    for (std::size_t i = begin; i < end; ++i) {
      const xml::Node& child = items[i];
      if (child.nodeType() == xml::NodeType::Text || child.nodeType() == xml::NodeType::CData) {
        flush();
        const std::string t = Utf8(child.nodeValue());
        if (t.find_first_not_of(" \t\r\n") != std::string::npos) Run(t, RunStyle::Text);
        continue;
      }
      if (child.nodeType() == xml::NodeType::EntityReference) {
        flush();
        EntityRun(Utf8(child.nodeName()), false, false);
        continue;
      }
      // A digit with links, bold or a style gives an empty PlainText, so it ends the number and
      // goes through Unit, which keeps its scripts. With a square on the 2 of 12, a run 1 is
      // followed by a scripted 2.
      if (const std::string t = PlainText(child); IsNumberText(t) || (t == "." && !number.empty())) {
        number += t;
        continue;
      }
      flush();
      if (IsBigOperatorUnit(child)) {
        // The operand goes into the operator (m:e): what follows up to the next relation,
        // sum or difference at this level.
        const std::size_t operandEnd = OperandEnd(items, i + 1, end);
        // Set just before Item and tested just after: BigOperator clears it on taking the operand,
        // which is how this loop learns that the items are already written.
        operand_ = {&items, i + 1, operandEnd};
        Item(child);
        if (operand_.items != nullptr) {
          // Not taken (a structure of another kind): the items follow it as they stand.
          operand_ = {};
          Items(items, i + 1, operandEnd);
        }
        // The loop's own increment then lands on operandEnd. For a sum at 0 followed by a, b, +
        // and c, operandEnd is 3, i becomes 2 and the plus sign comes next.
        i = operandEnd - 1;
        continue;
      }
      if (!OpeningOf(child).empty() && !HasLinks(child)) {
        // An opener without a partner is written below as an ordinary character. One that carries
        // links is not paired, because Delimited reads only the links of the closing bracket and
        // would lose them.
        const std::size_t close = MatchingClose(items, i, end);
        if (close < end) {
          Delimited(items, i, close);
          i = close;
          continue;
        }
      }
      Item(child);
    }
    flush();
  }

  // Looks the record up without italic and bold, while Unit uses the unit's own settings, so the
  // two can disagree. Items covers that case by writing an operand left in operand_ itself.
  static bool IsBigOperatorUnit(const xml::Node& n) {
    if (!IsUnit(n) || !IsEntityUnit(n)) return false;
    const std::string name = Utf8(OwnSymbol(n));
    const tagCODEDATA* r = FindRecord(name, false, false);
    if (r == nullptr || !r->IsBigSymbol() || name == "frac" || name == "sqrt") return false;
    // The same order as Unit: fractions, roots and accents are structures of their own.
    return !(r->IsFractional() || (r->attribute & CODEATTR_FRACTION) || r->IsSqrt() ||
             (r->attribute & CODEATTR_RADICAL) || r->IsAccent());
  }

  // Where a big operator's operand ends: at the first relation, binary operator, arrow or
  // separator at this level (a bracket pair counts as one item).
  static std::size_t OperandEnd(const std::vector<xml::Node>& items, std::size_t begin, std::size_t end) {
    // In a sum over (a+b)c the pair is jumped over, so the inner plus does not end the operand and
    // c still belongs to it. If the first item is already a stop, begin is returned and the
    // operand is empty.
    for (std::size_t i = begin; i < end; ++i) {
      const xml::Node& n = items[i];
      if (!OpeningOf(n).empty() && !HasLinks(n)) {
        const std::size_t close = MatchingClose(items, i, end);
        if (close < end) {
          i = close;
          continue;
        }
      }
      if (!IsUnit(n)) {
        // A box ends the operand, which keeps an equation number out of it; other elements and
        // text pass.
        if (n.nodeType() == xml::NodeType::Element && n.isElementNamed(u"box")) return i;
        continue;
      }
      const std::string t = Utf8(OwnSymbol(n));
      if (!IsEntityUnit(n)) {
        if (t == "=" || t == "<" || t == ">" || t == "+" || t == "-" || t == "," || t == ";" || t == "\u2212") return i;
        continue;
      }
      const tagCODEDATA* r = FindRecord(t, false, false);
      if (r == nullptr) continue;
      const std::string_view category = r->CategoryName();
      if (category == "Relative Operator" || category == "Binary Operator" || category == "Arrow" || t == "Tab")
        return i;
    }
    return end;
  }

  // A bracket pair and what it encloses; the closing bracket's scripts belong to the
  // whole pair, as in (a+b)^2.
  void Delimited(const std::vector<xml::Node>& items, std::size_t open, std::size_t close) {
    const std::string opening = BracketText(items[open]);
    const std::string closing = BracketText(items[close]);
    // The range excludes both brackets, since m:begChr and m:endChr already carry them. For
    // (a+b)^2 the square sits on the closing bracket, so an m:sSup is written with the whole m:d
    // as its base.
    Scripted(ReadLinks(items[close]), [&] { Fence(opening, closing, [&] { Items(items, open + 1, close); }); });
  }

  // An empty bracket still gets its element, with an empty value meaning none on that side. If the
  // element were left out, Office Math would show its default parenthesis.
  template <class Content>
  void Fence(std::string_view opening, std::string_view closing, const Content& content) {
    out_.Start("m:d");
    out_.Open();
    out_.Start("m:dPr");
    out_.Open();
    out_.Start("m:begChr");
    out_.Attr("m:val", opening);
    out_.Empty();
    out_.Start("m:endChr");
    out_.Attr("m:val", closing);
    out_.Empty();
    out_.Close();
    out_.Start("m:e");
    out_.Open();
    content();
    out_.Close();
    out_.Close();
  }

  // Joining a number keeps only the text, so a unit with anything more to show gives "". The
  // attributes are tested for presence, so even bold="0" keeps a digit out.
  static std::string PlainText(const xml::Node& unit) {
    if (!unit || !IsUnit(unit) || IsEntityUnit(unit) || HasLinks(unit) || unit.hasAttribute(std::string_view("bold")) ||
        unit.hasAttribute(std::string_view("style")))
      return {};
    return Utf8(OwnSymbol(unit));
  }

  // Containers without a look of their own pass straight on to their children. An equation number
  // 3 is written as the normal text (3), and an element of no known kind is reduced to its text.
  void Item(const xml::Node& item) {
    if (IsUnit(item)) return Unit(item);
    if (IsArray(item)) return Array(item);
    if (IsBlock(item) || IsElem(item) || item.isElementNamed(u"span") || item.isElementNamed(u"yomi")) {
      return Sequence(item);
    }
    if (item.isElementNamed(u"box")) {
      const std::u16string style = item.getAttribute(std::string_view("style"));
      if (SameNoCase(style, "eqno") || SameNoCase(style, "leqno"))
        return Run("(" + Utf8(item.text()) + ")", RunStyle::Text);
      return Sequence(item);
    }
    const std::string t = Utf8(item.text());
    if (item.isElementNamed(u"char")) return EntityRun(t, false, false);
    if (!t.empty()) Run(t, RunStyle::Text);
  }

  // An entity without a character shows its name, and one without a record is set upright. The
  // limit names replace the character before the test for U+200B, which drops an entity that would
  // show nothing.
  void EntityRun(const std::string& name, bool italic, bool bold) {
    const tagCODEDATA* r = FindRecord(name, italic, bold);
    std::string c = converter::EntityCharacter(name, italic, bold);
    if (c.empty()) c = name;
    RunLook look;
    look.bold = bold;
    if (r == nullptr || IsOperatorRecord(*r) || r->IsFunction() || r->IsExtraLim()) look.style = RunStyle::Upright;
    if (r != nullptr && r->IsExtraLim()) c = r->IsVarLimInf() ? "lim inf" : r->IsVarLimSup() ? "lim sup" : "lim";
    if (c == "\u200B") return;
    Run(c, look);
  }

  // ---- units

  void Unit(const xml::Node& unit) {
    const bool italic = unit.getAttribute(std::string_view("italic")) == u"1";
    const bool bold = unit.getAttribute(std::string_view("bold")) == u"1";
    const std::u16string style = unit.getAttribute(std::string_view("style"));
    const Links links = ReadLinks(unit);
    const std::string symbol = Utf8(OwnSymbol(unit));
    if (!IsEntityUnit(unit)) {
      std::string t = symbol;
      RunLook look;
      look.style = StyleOfText(t);
      look.bold = bold;
      look.script = ScriptOfStyle(style);
      if (t == "-") t = "\u2212";  // the minus sign, not the hyphen
      return Scripted(links, [&] { Run(t, look); });
    }
    const tagCODEDATA* r = FindRecord(symbol, italic, bold);
    // The names frac and sqrt count even without a record. These tests come before the others
    // because the under and upper links are arguments here, not limits. IsBigOperatorUnit repeats
    // the order and has to change with it.
    const bool fraction =
        symbol == "frac" || (r != nullptr && (r->IsFractional() || (r->attribute & CODEATTR_FRACTION)));
    const bool radical = symbol == "sqrt" || (r != nullptr && (r->IsSqrt() || (r->attribute & CODEATTR_RADICAL)));
    if (fraction) return Fraction(links);
    if (radical) return Root(links);
    if (r != nullptr && r->IsAccent() && (links.under || links.upper)) return Accent(symbol, links);
    if (r != nullptr && r->IsBigSymbol()) return BigOperator(symbol, *r, links);
    // TeX's spaces as the Unicode spaces of their width.
    if (symbol == "QuarterSpace") return Run("\u2009", RunStyle::Upright);
    if (symbol == "HalfSpace") return Run("\u2005", RunStyle::Upright);
    if (symbol == "DoubleSpace") return Run("\u2003", RunStyle::Upright);
    if (symbol == "Space" || symbol == "nbsp") return Run("\u00A0", RunStyle::Upright);
    // Cells has already taken the tabs out of array rows; anywhere else a tab or a line break
    // leaves no output.
    if (symbol == "Tab" || symbol == "Return" || symbol == "NewLine" || symbol == "Null") return;
    Scripted(links, [&] { EntityRun(symbol, italic, bold); });
  }

  void Fraction(const Links& links) {
    Links rest = links;
    // Numerator and denominator are removed from the links given to Scripted, which would
    // otherwise write them again as limits. The corner scripts stay and apply to the whole
    // fraction.
    rest.upper = rest.under = xml::Node();
    Scripted(rest, [&] {
      out_.Start("m:f");
      out_.Open();
      Arg("m:num", links.upper);
      Arg("m:den", links.under);
      out_.Close();
    });
  }

  // The index is the upper link in the editor's documents, lsup in the TeX import's.
  void Root(const Links& links) {
    const xml::Node index = links.upper ? links.upper : links.lsup;
    Links rest = links;
    rest.upper = rest.under = xml::Node();
    // Only the link used as the index is removed. With 3 in lsup and no upper link, the 3 goes to
    // m:deg and must not also become a left superscript; with both links set, lsup stays a script
    // of the root.
    if (index == links.lsup) rest.lsup = xml::Node();
    Scripted(rest, [&] {
      out_.Start("m:rad");
      out_.Open();
      if (!index) {
        // Without an index the degree is hidden, and an empty m:deg still holds its place before
        // m:e.
        out_.Raw("<m:radPr><m:degHide m:val=\"1\"/></m:radPr>");
        out_.Start("m:deg");
        out_.Empty();
      } else {
        Arg("m:deg", index);
      }
      Arg("m:e", links.under);
      out_.Close();
    });
  }

  // The accented part is the under link; an accent set below its base holds it in the
  // upper link.
  void Accent(const std::string& name, const Links& links) {
    // Only the link that supplies the base is cleared. With both set, under is the base and upper
    // stays in rest, so Scripted writes it as a limit above.
    const xml::Node base = links.under ? links.under : links.upper;
    const AccentForm form = AccentOf(name);
    Links rest = links;
    (links.under ? rest.under : rest.upper) = xml::Node();
    Scripted(rest, [&] {
      // Each case leaves its outer element open after the properties; the m:e and the Close behind
      // the switch finish all three.
      switch (form.kind) {
        case AccentForm::Mark:
          out_.Start("m:acc");
          out_.Open();
          out_.Start("m:accPr");
          out_.Open();
          out_.Start("m:chr");
          out_.Attr("m:val", form.character);
          out_.Empty();
          out_.Close();
          break;
        case AccentForm::Line:
          out_.Start("m:bar");
          out_.Open();
          out_.Raw(form.below ? "<m:barPr><m:pos m:val=\"bot\"/></m:barPr>"
                              : "<m:barPr><m:pos m:val=\"top\"/></m:barPr>");
          break;
        case AccentForm::Brace:
          out_.Start("m:groupChr");
          out_.Open();
          out_.Start("m:groupChrPr");
          out_.Open();
          out_.Start("m:chr");
          out_.Attr("m:val", form.character);
          out_.Empty();
          out_.Start("m:pos");
          out_.Attr("m:val", form.below ? "bot" : "top");
          out_.Empty();
          // Names the side away from the brace, so that the base and not the brace rests on the
          // baseline.
          out_.Start("m:vertJc");
          out_.Attr("m:val", form.below ? "top" : "bot");
          out_.Empty();
          out_.Close();
          break;
      }
      Arg("m:e", base);
      out_.Close();
    });
  }

  // Sums, products, integrals: limits below and above (integrals: at the side), or
  // the scripts where there are no limits; the operand follows in the sequence.
  void BigOperator(const std::string& name, const tagCODEDATA& record, const Links& links) {
    const bool integral = name.find("int") != std::string::npos;
    // Limit links win over right scripts. A sum with only rsub and rsup uses them as limits, and
    // they are then cleared from rest; with under and rsub both set, rsub stays a script around
    // the whole m:nary.
    const xml::Node lower = links.under ? links.under : links.rsub;
    const xml::Node upper = links.upper ? links.upper : links.rsup;
    Links rest = links;
    rest.under = rest.upper = xml::Node();
    if (lower == links.rsub) rest.rsub = xml::Node();
    if (upper == links.rsup) rest.rsup = xml::Node();
    std::string c = converter::EntityCharacter(name);
    if (c.empty()) c = record.name;
    Scripted(rest, [&] {
      out_.Start("m:nary");
      out_.Open();
      out_.Start("m:naryPr");
      out_.Open();
      out_.Start("m:chr");
      out_.Attr("m:val", c);
      out_.Empty();
      out_.Start("m:limLoc");
      out_.Attr("m:val", integral ? "subSup" : "undOvr");
      out_.Empty();
      // Both arguments are written even when null, as empty elements; the hide flags keep Word
      // from showing empty boxes for them.
      if (!lower) out_.Raw("<m:subHide m:val=\"1\"/>");
      if (!upper) out_.Raw("<m:supHide m:val=\"1\"/>");
      out_.Close();
      Arg("m:sub", lower);
      Arg("m:sup", upper);
      const Operand operand = operand_;
      // Clearing tells Items that the operand is taken; left set, the same items would follow a
      // second time behind the operator.
      operand_ = {};
      out_.Start("m:e");
      if (operand.items == nullptr || operand.begin >= operand.end) {
        out_.Empty();
      } else {
        out_.Open();
        Items(*operand.items, operand.begin, operand.end);
        out_.Close();
      }
      out_.Close();
    });
  }

  // ---- scripts

  // A first-level script with its second level as its own script.
  void LeveledScript(std::string_view tag, const xml::Node& first, const xml::Node& second, bool super) {
    // Without a second level this is a plain argument. With first i and second j as subscripts,
    // m:sub holds an m:sSub whose base is i and whose own subscript is j.
    if (!second) return Arg(tag, first);
    out_.Start(tag);
    out_.Open();
    out_.Start(super ? "m:sSup" : "m:sSub");
    out_.Open();
    Arg("m:e", first);
    Arg(super ? "m:sup" : "m:sub", second);
    out_.Close();
    out_.Close();
  }

  template <class Base>
  void InE(const Base& base) {
    out_.Start("m:e");
    out_.Open();
    base();
    out_.Close();
  }

  // A base with its limits (under, upper), right scripts and left scripts.
  template <class Base>
  void Scripted(const Links& links, const Base& base) {
    // The layers nest from the inside out: limit below, limit above, right scripts, left scripts.
    // A layer without links passes straight to the one inside it. A unit with under a and rsup 2
    // gives an m:sSup whose base is an m:limLow. The base callback runs exactly once on every
    // path, which matters because BigOperator's callback takes operand_.
    const auto withLower = [&] {
      if (!links.under) return base();
      out_.Start("m:limLow");
      out_.Open();
      InE(base);
      Arg("m:lim", links.under);
      out_.Close();
    };
    const auto withLimits = [&] {
      if (!links.upper) return withLower();
      out_.Start("m:limUpp");
      out_.Open();
      InE(withLower);
      Arg("m:lim", links.upper);
      out_.Close();
    };
    const auto withRight = [&] {
      if (!links.rsub && !links.rsup) return withLimits();
      out_.Start(links.rsub && links.rsup ? "m:sSubSup" : links.rsub ? "m:sSub" : "m:sSup");
      out_.Open();
      InE(withLimits);
      if (links.rsub) LeveledScript("m:sub", links.rsub, links.rsub2, false);
      if (links.rsup) LeveledScript("m:sup", links.rsup, links.rsup2, true);
      out_.Close();
    };
    if (!links.lsub && !links.lsup) return withRight();
    // A missing left script is still written, as an empty argument, because m:sPre expects both.
    out_.Start("m:sPre");
    out_.Open();
    LeveledScript("m:sub", links.lsub, links.lsub2, false);
    LeveledScript("m:sup", links.lsup, links.lsup2, true);
    InE(withRight);
    out_.Close();
  }

  // ---- arrays

  static std::string_view Delimiter(std::u16string_view type, bool left) {
    // An unlisted type gives "", meaning no bracket on that side.
    if (SameNoCase(type, "parenthesis")) return left ? "(" : ")";
    if (SameNoCase(type, "curly")) return left ? "{" : "}";
    if (SameNoCase(type, "bracket")) return left ? "[" : "]";
    if (SameNoCase(type, "angle")) return left ? "\u27E8" : "\u27E9";
    if (SameNoCase(type, "vert")) return "|";
    if (SameNoCase(type, "norm")) return "\u2016";
    return {};
  }

  static bool IsTab(const xml::Node& node) { return IsUnit(node) && IsEntityUnit(node) && OwnSymbol(node) == u"Tab"; }

  // A row's items split into cells at Tab units.
  static std::vector<std::vector<xml::Node>> Cells(const xml::Node& row) {
    // There is at least one cell, even for an empty row. The row a, Tab, b, Tab gives three cells,
    // the last one empty.
    std::vector<std::vector<xml::Node>> cells(1);
    for (xml::Node child = row.firstChild(); child; child = child.nextSibling()) {
      if (child.nodeType() == xml::NodeType::Element && IsLink(child)) continue;
      if (IsTab(child)) {
        cells.emplace_back();
        continue;
      }
      cells.back().push_back(child);
    }
    return cells;
  }

  void Array(const xml::Node& array) {
    const std::u16string type = array.getAttribute(std::string_view("type"));
    const std::u16string right = array.getAttribute(std::string_view("rightpar"));
    const std::string_view open = Delimiter(type, true);
    // rightpar replaces only the closing side. A value that names no bracket gives none there, so
    // a curly array can show its left brace alone.
    const std::string_view close = Delimiter(right.empty() ? type : std::u16string_view(right), false);
    std::vector<std::vector<std::vector<xml::Node>>> rows;
    std::size_t columns = 1;
    for (xml::Node child = array.firstChild(); child; child = child.nextSibling()) {
      if (!IsElem(child)) continue;
      rows.push_back(Cells(child));
      columns = std::max(columns, rows.back().size());
    }
    // A written calculation shows its operator before the last row.
    const std::string_view lastRowOperator = converter::WrittenCalculationOperator(type);
    if (SameNoCase(type, "eqnarray") || SameNoCase(type, "eqnarray*")) return EquationArray(rows);
    const auto matrix = [&] {
      out_.Start("m:m");
      out_.Open();
      out_.Raw("<m:mPr><m:mcs><m:mc><m:mcPr><m:count m:val=\"" + std::to_string(columns) +
               "\"/><m:mcJc m:val=\"center\"/></m:mcPr></m:mc></m:mcs></m:mPr>");
      for (std::size_t r = 0; r < rows.size(); ++r) {
        const auto& row = rows[r];
        // With rows 12 and 34 and the operator +, the last row's first cell starts with + and then
        // holds its own items. A single row gets no operator.
        const bool withOperator = !lastRowOperator.empty() && rows.size() > 1 && r + 1 == rows.size();
        out_.Start("m:mr");
        out_.Open();
        for (std::size_t c = 0; c < columns; ++c) {
          out_.Start("m:e");
          const bool operatorHere = withOperator && c == 0;
          // Short rows are filled up, so each m:mr has as many cells as m:count declares: with
          // three columns, a row of two gets one empty m:e. The operator's cell is opened even
          // when it has no items of its own.
          if (!operatorHere && (c >= row.size() || row[c].empty())) {
            out_.Empty();
            continue;
          }
          out_.Open();
          if (operatorHere) Run(lastRowOperator, RunStyle::Upright);
          if (c < row.size()) Items(row[c], 0, row[c].size());
          out_.Close();
        }
        out_.Close();
      }
      out_.Close();
    };
    Scripted(ReadLinks(array), [&] {
      if (open.empty() && close.empty()) return matrix();
      Fence(open, close, matrix);
    });
  }

  // An equation array: Office Math's own, one equation a row, its cells joined and
  // aligned at the relation by an alignment point (m:aln) on an empty run before it; an
  // "&" in the text would be read as the text "&" (LibreOffice: a logical and).
  void EquationArray(const std::vector<std::vector<std::vector<xml::Node>>>& rows) {
    out_.Start("m:eqArr");
    out_.Open();
    for (const auto& row : rows) {
      out_.Start("m:e");
      out_.Open();
      // For cells a, = and b the alignment point falls between a and the equals sign. A row with
      // one cell gets none.
      for (std::size_t c = 0; c < row.size(); ++c) {
        if (c == 1) out_.Raw("<m:r><m:rPr><m:aln/></m:rPr></m:r>");
        Items(row[c], 0, row[c].size());
      }
      out_.Close();
    }
    out_.Close();
  }

  // The items a big operator about to be written takes as its operand.
  struct Operand {
    // Null means that no operand is waiting. That differs from begin equal to end, where an
    // operator was found but nothing follows it that it could take.
    const std::vector<xml::Node>* items = nullptr;
    std::size_t begin = 0;
    std::size_t end = 0;
  };

  MarkupOut& out_;
  Operand operand_;
};

}  // namespace

// The m prefix is used but not declared here, so the markup around the formula has to declare it.
// A new FormulaWriter for each block starts with no operand waiting.
void WriteOmml(const xml::Node& block, MarkupOut& out) {
  out.Start("m:oMath");
  out.Open();
  FormulaWriter(out).Sequence(block);
  out.Close();
}

}  // namespace word
