// The category passes of reading markup (see ReadingPasses.h), in the order they run.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "editctl/base/DomHelpers.h"
#include "editctl/base/FractionMode.h"
#include "editctl/markup/FormulaClass.h"
#include "editctl/markup/ReadingPasses.h"
#include "editctl/model/MarkupTree.h"
#include "editctl/model/NameTables.h"
#include "platform/text/Encoding.h"

namespace {

constexpr std::u16string_view kCategory = u"category";
constexpr std::u16string_view kNumeric = u"numeric";
constexpr std::u16string_view kRoman = u"roman";
constexpr std::u16string_view kChemical = u"chemical";
constexpr std::u16string_view kType = u"type";
constexpr std::u16string_view kUniformText = u"uniform_text";

std::vector<xml::Node> Items(xml::Node from, std::string_view pattern) {
  std::vector<xml::Node> items;
  for (xml::Node n : from.selectNodes(pattern)) items.push_back(n);
  return items;
}

bool IsElement(xml::Node n) { return n && n.nodeType() == xml::NodeType::Element; }
bool IsNamed(xml::Node n, std::u16string_view name) { return n && n.isElementNamed(name); }
std::u16string CategoryOf(xml::Node n) { return IsElement(n) ? n.getAttribute(kCategory) : std::u16string(); }

int CountChildElements(xml::Node n, std::u16string_view name) {
  int count = 0;
  for (xml::Node c = n.firstChild(); c; c = c.nextSibling()) count += IsNamed(c, name) ? 1 : 0;
  return count;
}

xml::Node FirstChildElement(xml::Node n, std::u16string_view name) {
  for (xml::Node c = n.firstChild(); c; c = c.nextSibling()) {
    if (IsNamed(c, name)) return c;
  }
  return {};
}

int CountChildNodes(xml::Node n) {
  int count = 0;
  for (xml::Node c = n.firstChild(); c; c = c.nextSibling()) ++count;
  return count;
}

// 0. A span that only fixes TeX's style (a \dfrac the TeX import kept) means nothing to
// the reader and would part its fraction from the units around it (the whole number of
// a mixed number, the fraction it stands in): its content takes its place.
void UnwrapStyleSpans(xml::Node p) {
  for (xml::Node span : Items(p, ".//span[@displaystyle]")) {
    if (span.attributes().length() != 1) continue;
    xml::Node parent = span.parentNode();
    while (xml::Node child = span.firstChild()) parent.insertBefore(child, span);
    parent.removeChild(span);
  }
}

// 1. A comma or point between two numeric parts is part of the number.
void MarkDecimalSeparators(xml::Node p) {
  for (xml::Node unit : Items(p, ".//munit[text()=','||text()='.']")) {
    if (CategoryOf(unit.previousSibling()) == kNumeric && CategoryOf(unit.nextSibling()) == kNumeric) {
      unit.setAttribute(kCategory, kNumeric);
    }
  }
}

// 2. A charge written as a script of digits ended by a sign (Ca^{2+}): the script's
// parts are one chemical charge, its joined text on the last part and on the base.
void MarkChemicalCharges(xml::Node p) {
  constexpr std::string_view kSigns =
      ".//mblock[@type='chemical']//munit/mlink[(@type='rsup')||(@type='rsub')]/munit[(@category='binary operator')"
      "&&((text()='+')||(text()='plus')||(text()='minus'))]";
  for (xml::Node sign : Items(p, kSigns)) {
    if (sign.nextSibling()) continue;
    bool digitsBefore = true;
    for (xml::Node b = sign.previousSibling(); b && digitsBefore; b = b.previousSibling()) {
      digitsBefore = CategoryOf(b) == kNumeric;
    }
    if (!digitsBefore) continue;
    xml::Node script = sign.parentNode();
    xml::Node base = script.parentNode();
    std::u16string joined;
    int position = 0;
    for (xml::Node c = script.firstChild(); c; c = c.nextSibling()) {
      if (!IsElement(c)) continue;
      c.setAttribute(kCategory, kChemical);
      c.setAttribute(std::u16string_view(u"uniform_position"), text::Utf8ToUtf16(std::to_string(++position)));
      c.removeAttribute(kUniformText);
      const std::u16string t = OwnText(c);
      if (t.size() == 1) joined += t;
      else if (t == u"plus") joined += u'+';
      else if (t == u"minus") joined += u'-';
    }
    if (xml::Node last = script.lastChild(); IsElement(last)) last.setAttribute(kUniformText, joined);
    if (IsElement(base)) {
      base.setAttribute(script.getAttribute(kType) + u"_text", joined);
      base.setAttribute(kCategory, kChemical);
    }
  }
}

// 3. In a chemical formula, the prefixes o-, m-, p- and the element symbols: letters
// that spell a symbol are joined into one part (Na, Cl), two letters only when no
// third such letter follows.
void MarkChemicalSymbols(xml::Node p) {
  for (xml::Node unit : Items(p, ".//mblock[@type='chemical']//munit[@category='roman']")) {
    if (!unit.parentNode() || HasRightScript(unit)) continue;
    const std::u16string t = OwnText(unit);
    if (t == u"o" || t == u"m" || t == u"p") {
      xml::Node next = unit.nextSibling();
      if (IsElement(next) && OwnText(next) == u"hyphen") {
        unit.setAttribute(kCategory, kChemical);
        unit.setAttribute(kUniformText, t + u"-");
        unit.parentNode().removeChild(next);
      }
      continue;
    }
    if (t.size() != 1 || t[0] < u'A' || t[0] > u'Z') continue;
    std::u16string x;
    std::u16string y;
    xml::Node second = GetCategoryElement(unit, x);
    const xml::Node third = second ? GetCategoryElement(second, y) : xml::Node();
    const char* symbol = FindChemicalElementSymbol(text::Utf16ToUtf8(t + x + (third ? y : u"")));
    if (symbol == nullptr || third) continue;
    if (second) {
      for (xml::Node c = second.firstChild(); c;) {
        xml::Node next = c.nextSibling();
        if (IsNamed(c, u"mlink")) unit.appendChild(c);
        c = next;
      }
      second.parentNode().removeChild(second);
    }
    unit.setAttribute(kCategory, kChemical);
    unit.setAttribute(std::u16string_view(u"entity"), u"1");
    SetOwnText(unit, text::Utf8ToUtf16(symbol));
  }
}

// 5. A number whose only script is a superscript circle is a degree.
void MarkDegrees(xml::Node p) {
  for (xml::Node unit :
       Items(p, ".//munit[(@category='numeric')&&(./mlink[@type='rsup']/munit[text()='circ'])]")) {
    if (CountChildElements(unit, u"mlink") != 1) continue;
    if (CountChildNodes(FirstChildElement(unit, u"mlink")) == 1) unit.setAttribute(std::u16string_view(u"rsup"), u"degree");
  }
}

// 6. An italic letter whose superscript is a letter in parentheses, f^{(n)}, is a
// derivative. A failing DOM call ends this pass only.
void MarkDerivatives(xml::Node p) {
  constexpr std::string_view kScripts =
      ".//munit[(@category='roman')&&(@italic=1)&&(@uniform_position=1)]/mlink[(@type='rsup')&&"
      "(munit/@category='parenthesis')&&(munit/@type='simple')&&(munit/@category='roman')&&(munit/@italic='1')]";
  try {
    for (xml::Node script : Items(p, kScripts)) {
      xml::Node base = script.parentNode();
      if (CountChildElements(base, u"mlink") != 1) continue;
      const std::vector<xml::Node> parts = Items(script, ".//munit");
      if (parts.size() == 3 && parts[0].getAttribute(std::u16string_view(u"entity_text")) == u"leftpar" &&
          CategoryOf(parts[1]) == kRoman && parts[2].getAttribute(std::u16string_view(u"entity_text")) == u"rightpar") {
        base.setAttribute(kType, u"derivation");
      }
    }
  } catch (const xml::DomError&) {
  }
}

// 7. A superscript of digits only, or of one letter, is simple (x^2 read as "x squared").
// Numbers are read whole, so a digit base is never taken; a letter base only when it
// stands alone in its run of letters (uniform position 1, the next part not going on with
// position 2): in "ab^2" the square belongs to the run's last letter, which is read with
// its run.
bool IsLoneLetter(const xml::Node& base) {
  if (CategoryOf(base) != kRoman || base.getAttribute(std::u16string_view(u"uniform_position")) != u"1") return false;
  xml::Node next = base.nextSibling();
  while (next && next.nodeType() != xml::NodeType::Element) next = next.nextSibling();
  return !next || next.getAttribute(std::u16string_view(u"uniform_position")) != u"2";
}

void MarkSimpleSuperscripts(xml::Node p) {
  constexpr std::string_view kBases = ".//munit[(@category!='numeric'||not(@category))&&(./mlink[@type='rsup'])]";
  for (xml::Node base : Items(p, kBases)) {
    if (CategoryOf(base) == kRoman && !IsLoneLetter(base)) continue;
    if (CountChildElements(base, u"mlink") != 1 || CategoryOf(base) == u"parenthesis") continue;
    xml::Node script = FirstChildElement(base, u"mlink");
    if (script.selectSingleNode(std::string_view("./munit/mlink"))) continue;
    const int children = CountChildNodes(script);
    const auto numeric = static_cast<int>(script.selectNodes(std::string_view("./munit[@category='numeric']")).length());
    if (numeric == children || (children == 1 && CategoryOf(script.firstChild()) == kRoman)) {
      base.setAttribute(std::u16string_view(u"right_super"), u"simple");
    }
  }
}

// 8. Fractions: the side they are read from, their shape, and a whole number before
// them (a mixed number).
void MarkFractions(xml::Node p) {
  const bool fromDenominator = Qlt_GetFracMode() != 0;
  for (xml::Node frac : Items(p, ".//munit[@entity=1&&text()='frac']")) {
    frac.setAttribute(std::u16string_view(u"from"), fromDenominator ? u"denominator" : u"molecule");
    if (frac.getAttribute(kType).empty()) {
      const bool polynomial = bool(frac.selectSingleNode(std::string_view("./mlink/munit[@category='binary operator']")));
      frac.setAttribute(kType, polynomial ? u"polynomial" : u"simple");
    }
    const std::vector<xml::Node> inner = Items(frac, "./mlink/munit[@entity=1&&text()='frac']");
    for (xml::Node f : inner) f.setAttribute(kType, u"compound_child");
    if (!inner.empty()) frac.setAttribute(kType, u"compound_parent");
    std::u16string whole;
    for (xml::Node b = frac.previousSibling(); CategoryOf(b) == kNumeric; b = b.previousSibling()) {
      whole.insert(0, OwnText(b));
    }
    if (!whole.empty()) {
      frac.setAttribute(kType, u"mixed");
      frac.setAttribute(std::u16string_view(u"mixed_number"), whole);
    }
  }
}

bool IsOpeningPosition(xml::Node before) {
  if (!IsElement(before)) return true;
  const std::u16string category = CategoryOf(before);
  if (category == u"binary operator" || category == u"relative operator") return true;
  return category == u"parenthesis" &&
         CParenthesisSet::IsOpeningName(text::Utf16ToUtf8(before.getAttribute(std::u16string_view(u"entity_text"))));
}

// 9. Absolute-value and norm bars, paired as a reader pairs them: a bar closes the
// innermost open bar of its kind unless it stands where a bar can only open (first in
// its row, after an operator or an opening bracket): |x|+|y| is two pairs, | |x|-1 | an
// outer pair around an inner one. A pair around an operator, or around letters and
// digits, is a polynomial. Bars that already carry a side, and bars left open, keep
// what they have.
void PairAbsoluteValueBars(xml::Node p) {
  constexpr std::string_view kBars =
      ".//munit[(@category='parenthesis')&&(@entity_text='vert'||@entity_text='Vert')&&not(@leftpar)&&not(@rightpar)]";
  struct Open {
    xml::Node bar;
    bool roman = false, numeric = false, op = false;
  };
  std::vector<xml::Node> rows;
  for (xml::Node bar : Items(p, kBars)) {
    xml::Node row = bar.parentNode();
    if (rows.empty() || !(rows.back() == row)) rows.push_back(row);
  }
  std::unordered_map<xml::Node, bool, xml::NodeHash> done;
  for (xml::Node row : rows) {
    if (!done.emplace(row, true).second) continue;
    std::unordered_map<std::u16string, std::vector<Open>> open;
    xml::Node before;
    for (xml::Node w = row.firstChild(); w; before = w, w = w.nextSibling()) {
      if (!IsElement(w)) continue;
      const std::u16string category = CategoryOf(w);
      const std::u16string kind = w.getAttribute(std::u16string_view(u"entity_text"));
      const bool bar = category == u"parenthesis" && (kind == u"vert" || kind == u"Vert") &&
                       !w.hasAttribute(std::u16string_view(u"leftpar")) && !w.hasAttribute(std::u16string_view(u"rightpar"));
      if (!bar) {
        for (auto& [k, stack] : open) {
          for (Open& o : stack) {
            o.roman = o.roman || category == kRoman;
            o.numeric = o.numeric || category == kNumeric;
            o.op = o.op || category == u"binary operator";
          }
        }
        continue;
      }
      std::vector<Open>& stack = open[kind];
      if (stack.empty() || stack.back().bar == before || IsOpeningPosition(before)) {
        stack.push_back({w});
        continue;
      }
      Open pair = stack.back();
      stack.pop_back();
      pair.bar.setAttribute(std::u16string_view(u"leftpar"), kind);
      w.setAttribute(std::u16string_view(u"rightpar"), kind);
      if ((pair.roman && pair.numeric) || pair.op) {
        pair.bar.setAttribute(kType, u"polynomial");
        w.setAttribute(kType, u"polynomial");
      }
      // What stood inside the pair stands inside the bars still open around it.
      for (auto& [k, outer] : open) {
        for (Open& o : outer) {
          o.roman = o.roman || pair.roman;
          o.numeric = o.numeric || pair.numeric;
          o.op = o.op || pair.op;
        }
      }
    }
  }
}

// 10. A formula that is not read takes its neighbouring formulas with it, and its unit,
// and the formulas at the near ends of the units around it.
void SpreadNotRead(xml::Node p) {
  for (xml::Node block : Items(p, ".//mblock[@text_style='not']")) {
    MarkNeighbourBlocksNotRead(block, false);
    xml::Node unit = block.parentNode();
    if (!IsNamed(unit, u"read")) continue;
    unit.setAttribute(std::u16string_view(u"text_style"), u"not");
    const auto spread = [](xml::Node (xml::Node::*toUnit)() const, xml::Node (xml::Node::*inward)() const,
                           xml::Node (xml::Node::*start)() const, xml::Node from) {
      for (xml::Node u = (from.*toUnit)(); IsNamed(u, u"read"); u = (u.*toUnit)()) {
        for (xml::Node c = (u.*start)(); c; c = (c.*inward)()) {
          const bool formula = IsNamed(c, u"mblock");
          if (!formula && !IsNamed(c, u"pause")) return;
          if (formula) c.setAttribute(std::u16string_view(u"text_style"), u"not");
        }
      }
    };
    spread(&xml::Node::previousSibling, &xml::Node::previousSibling, &xml::Node::lastChild, unit);
    spread(&xml::Node::nextSibling, &xml::Node::nextSibling, &xml::Node::firstChild, unit);
  }
}

}  // namespace

void MarkFormulaCategories(xml::Node p) {
  UnwrapStyleSpans(p);
  MarkDecimalSeparators(p);
  MarkChemicalCharges(p);
  MarkChemicalSymbols(p);
  UnwrapNestedMathBlocks(p);
  int counter = 0;
  ClassifyMathUnits(p, 0, &counter);
  MarkDegrees(p);
  MarkDerivatives(p);
  MarkSimpleSuperscripts(p);
  MarkFractions(p);
  PairAbsoluteValueBars(p);
  SpreadNotRead(p);
}
