#include "editctl/markup/FormulaClass.h"

#include <string_view>

#include "editctl/markup/BoxScripts.h"
#include "editctl/model/MarkupTree.h"
#include "editctl/model/NameTables.h"
#include "platform/text/CharClass.h"
#include "platform/text/Encoding.h"
#include "platform/xml/NodeList.h"

namespace {

constexpr std::u16string_view kCategory = u"category";
constexpr std::u16string_view kEntityText = u"entity_text";
constexpr std::u16string_view kType = u"type";
constexpr int kBoxLinkIdBase = 10000;

bool IsElement(xml::Node n) { return n && n.nodeType() == xml::NodeType::Element; }
bool IsNamed(xml::Node n, std::u16string_view name) { return IsElement(n) && n.nodeName() == name; }
bool IsUnit(xml::Node n) { return IsNamed(n, u"munit"); }

std::u16string CategoryOf(xml::Node n) { return IsElement(n) ? n.getAttribute(kCategory) : std::u16string(); }

}  // namespace

std::u16string OwnText(xml::Node n) {
  std::u16string out;
  if (IsElement(n)) GetElementText(out, n);
  return out;
}

void SetOwnText(xml::Node unit, std::u16string_view value) {
  for (xml::Node c = unit.firstChild(); c; c = c.nextSibling()) {
    if (c.nodeType() == xml::NodeType::Text) {
      c.setNodeValue(value);
      return;
    }
  }
  unit.insertBefore(unit.ownerDocument().createTextNode(value), unit.firstChild());
}

namespace {

bool IsPrimeText(std::u16string_view t) { return t == u"prime" || t == u"doubleprime" || t == u"tripleprime"; }

bool HasChildLink(xml::Node unit) {
  for (xml::Node c = unit.firstChild(); c; c = c.nextSibling()) {
    if (IsNamed(c, u"mlink")) return true;
  }
  return false;
}

xml::Node ChildLinkOfType(xml::Node unit, std::u16string_view type) {
  for (xml::Node c = unit.firstChild(); c; c = c.nextSibling()) {
    if (IsNamed(c, u"mlink") && c.getAttribute(kType) == type) return c;
  }
  return {};
}

bool HasPrimeScript(xml::Node unit) {
  xml::Node link = ChildLinkOfType(unit, u"rsup");
  if (!link) return false;
  for (xml::Node c = link.firstChild(); c; c = c.nextSibling()) {
    if (IsUnit(c) && IsPrimeText(OwnText(c))) return true;
  }
  return false;
}

std::string Narrow(const std::u16string& s) { return text::Utf16ToUtf8(s); }

// The partner of an opening parenthesis name; empty for any other name.
std::u16string ClosingOf(const std::u16string& opening) {
  return text::Utf8ToUtf16(CParenthesisSet::GetClosingName(Narrow(opening)));
}

bool Contains(const std::u16string& s, std::u16string_view part) { return s.find(part) != std::u16string::npos; }

void SetInt(xml::Node e, std::u16string_view name, int value) {
  e.setAttribute(name, text::Utf8ToUtf16(std::to_string(value)));
}

// Whether an odd number of single bars stands before the bar in its row, so that the bar
// closes the last of them. Bars merged into a double bar no longer count.
bool ClosesAnOpenBar(xml::Node bar) {
  bool open = false;
  for (xml::Node before = bar.previousSibling(); before; before = before.previousSibling()) {
    if (IsUnit(before) && CategoryOf(before) == u"parenthesis" && before.getAttribute(kEntityText) == u"vert") {
      open = !open;
    }
  }
  return open;
}

struct Walk {
  xml::Node e;
  int flag;
  int* counter;
  std::u16string runText;
  int runPosition = 0;
  xml::Node firstLetter;
  int seen = 0, roman = 0, numeric = 0, relop = 0, binop = 0;

  void EndRun() {
    runPosition = 0;
    runText.clear();
  }

  void SignRule(xml::Node unit, std::u16string& category) {
    if (category != u"binary operator" || IsSignAfterBox(unit)) return;
    const std::u16string t = OwnText(unit);
    const bool minus = t == u"minus";
    if (!(minus || t == u"plus" || t == u"+") || CategoryOf(unit.nextSibling()) != u"numeric") return;
    xml::Node prev = unit.previousSibling();
    const std::u16string prevCategory = CategoryOf(prev);
    const bool partOfNumber =
        seen == 0 || prevCategory == u"relative operator" || prevCategory == u"binary operator" ||
        (prevCategory == u"parenthesis" && CParenthesisSet::IsOpeningName(Narrow(prev.getAttribute(kEntityText))));
    if (!partOfNumber) return;
    category = u"numeric";
    unit.setAttribute(kCategory, category);
    SetOwnText(unit, minus ? u"-" : u"+");
  }

  void Count(const std::u16string& category) {
    if (category == u"roman") ++roman;
    if (category == u"numeric") ++numeric;
    if (category == u"relative operator") ++relop;
    if (category == u"binary operator") ++binop;
  }

  void RomanOrNumeric(xml::Node unit, bool isRoman) {
    const bool scripts = HasChildLink(unit);
    const bool prime = scripts && HasPrimeScript(unit);
    xml::Node next = unit.nextSibling();
    const std::u16string nextCategory = CategoryOf(next);
    runText += OwnText(unit);
    ++runPosition;
    SetInt(unit, u"uniform_position", runPosition);
    if (scripts || CategoryOf(unit) != nextCategory) {
      unit.setAttribute(std::u16string_view(u"uniform_text"), runText);
      runText.clear();
    }
    if (!isRoman) {
      firstLetter = xml::Node();
      return;
    }
    if (runPosition == 1) firstLetter = unit;
    if (nextCategory == u"parenthesis" && firstLetter && (runPosition > 1 || prime)) {
      const std::u16string entity = next.getAttribute(kEntityText);
      const std::u16string letter = OwnText(firstLetter);
      if ((Contains(entity, u"left") || Contains(entity, u"Left")) && !letter.empty() && letter[0] >= u'A' &&
          letter[0] <= u'Z') {
        SetInt(firstLetter, u"large", 1);
      }
    }
    if (prime || (!scripts && nextCategory == u"greek")) unit.setAttribute(std::u16string_view(u"accent"), u"lower");
  }

  // Returns the node to go on from (the unit itself after a merge of primes).
  void Parenthesis(xml::Node unit) {
    const std::u16string entity = unit.getAttribute(kEntityText);
    if (Contains(entity, u"right") && !HasChildLink(unit)) {
      xml::Node w = unit.previousSibling();
      xml::Node j = IsElement(w) ? w.previousSibling() : xml::Node();
      const std::u16string wCategory = CategoryOf(w);
      if (IsElement(j) && CategoryOf(j) == u"parenthesis" && (wCategory == u"roman" || wCategory == u"numeric") &&
          ClosingOf(j.getAttribute(kEntityText)) == entity && !entity.empty()) {
        j.setAttribute(kType, u"simple");
        unit.setAttribute(kType, u"simple");
      } else if (wCategory == u"numeric") {
        xml::Node open = w;
        while (IsElement(open) && CategoryOf(open) == u"numeric") open = open.previousSibling();
        if (IsElement(open) && CategoryOf(open) == u"parenthesis" && !entity.empty() &&
            ClosingOf(open.getAttribute(kEntityText)) == entity && CategoryOf(open.previousSibling()) == u"roman" &&
            IsElement(open.previousSibling())) {
          open.setAttribute(kType, u"simple");
          unit.setAttribute(kType, u"simple");
        }
      }
    } else if (entity == u"vert") {
      // Two bars side by side are a norm's double bar, unless the first closes a bar
      // opened before it: |a||b| is two absolute values.
      xml::Node next = unit.nextSibling();
      if (IsUnit(next) && CategoryOf(next) == u"parenthesis" && next.getAttribute(kEntityText) == u"vert" &&
          !ClosesAnOpenBar(unit)) {
        unit.setAttribute(kEntityText, u"Vert");
        SetOwnText(unit, u"Vert");
        e.removeChild(next);
      }
    }
    EndRun();
  }

  // True when the unit is to be visited again (three primes become one).
  bool Point(xml::Node unit) {
    const std::u16string t = OwnText(unit);
    xml::Node next = unit.nextSibling();
    bool again = false;
    if ((t == u"prime" || t == u"doubleprime") && CategoryOf(next) == u"point" && OwnText(next) == u"prime") {
      SetOwnText(unit, t == u"prime" ? u"doubleprime" : u"tripleprime");
      e.removeChild(next);
      again = true;
    }
    EndRun();
    return again;
  }

  void Scripts(xml::Node unit) {
    xml::Node only = unit.firstChild();
    if (!only || (!only.nextSibling() && !IsElement(only))) return;
    ClassifyMathUnits(unit, flag, counter);
    for (std::u16string_view type : {u"lsup", u"lsub", u"rsup", u"rsub"}) {
      xml::Node link = ChildLinkOfType(unit, type);
      if (!link) continue;
      std::u16string joined;
      for (xml::Node c = link.firstChild(); c; c = c.nextSibling()) {
        if (IsUnit(c)) joined += c.getAttribute(std::u16string_view(u"uniform_text"));
      }
      if (!joined.empty()) unit.setAttribute(std::u16string(type) + u"_text", joined);
      if (type == u"rsup" && IsPrimeText(link.firstChild().text())) unit.setAttribute(type, u"prime");
    }
    runPosition = 0;
  }

  bool VisitUnit(xml::Node unit) {
    std::u16string category = CategoryOf(unit);
    SignRule(unit, category);
    Count(category);
    bool again = false;
    if (category == u"roman" || category == u"numeric") {
      RomanOrNumeric(unit, category == u"roman");
    } else if (category == u"parenthesis") {
      Parenthesis(unit);
    } else if (category == u"point") {
      again = Point(unit);
    } else if (category == u"arrow") {
      xml::Node parent = unit.parentNode();
      xml::Node base = parent ? parent.parentNode() : xml::Node();
      if (IsNamed(parent, u"mlink") && IsUnit(base)) {
        unit.setAttribute(kType, CategoryOf(base) + u"_" + parent.getAttribute(kType));
      }
      unit.setAttribute(kEntityText, OwnText(unit));
      EndRun();
    } else if (category == u"othersymbols") {
      unit.setAttribute(kEntityText, OwnText(unit));
      if (CategoryOf(unit.previousSibling()) == u"roman") unit.setAttribute(kType, u"roman_after");
      EndRun();
    } else {
      EndRun();
    }
    if (!again) Scripts(unit);
    ++seen;
    return again;
  }

  void ClassifyScript() {
    xml::Node base = e.parentNode();
    if (!IsNamed(e, u"mlink") || !IsUnit(base)) return;
    const std::u16string type = e.getAttribute(kType);
    if (type.empty()) return;
    bool nestedScripts = false;
    for (xml::Node c = e.firstChild(); c && !nestedScripts; c = c.nextSibling()) nestedScripts = IsUnit(c) && HasChildLink(c);
    if (relop == 0 && binop == 0 && !nestedScripts) {
      if (numeric == seen) {
        base.setAttribute(type, u"digit");
      } else if (roman + numeric == seen) {
        base.setAttribute(type, u"simple");
      }
    } else {
      base.setAttribute(text::ToLower(type), u"polynomial");
    }
  }
};

}  // namespace

bool IsSignAfterBox(xml::Node unit) {
  const std::u16string t = OwnText(unit);
  if (t != u"minus" && t != u"plus" && t != u"+") return false;
  if (IsNamed(unit.previousSibling(), u"box")) return true;
  xml::Node parent = unit.parentNode();
  return parent && IsNamed(parent.previousSibling(), u"box");
}

bool IsSingleRomanLetterUnit(xml::Node unit, std::u16string& out) {
  const std::u16string category = CategoryOf(unit);
  if (category != u"roman" && category != u"chemical") return false;
  const std::u16string t = OwnText(unit);
  if (t.size() != 1 || !text::IsLower(t[0])) return false;
  out = t;
  return true;
}

xml::Node GetCategoryElement(xml::Node node, std::u16string& out) {
  out.clear();
  xml::Node next = node ? node.nextSibling() : xml::Node();
  if (!IsElement(next) || ChildLinkOfType(next, u"lsup") || ChildLinkOfType(next, u"lsub")) return {};
  std::u16string t;
  if (!IsSingleRomanLetterUnit(next, t)) return {};
  out = t;
  return next;
}

void ClassifyMathUnits(xml::Node element, int flag, int* counter) {
  int local = 0;
  if (counter == nullptr) counter = &local;
  ++*counter;
  xml::Node parent = element.parentNode();
  const bool box = IsNamed(element, u"box") && (IsNamed(parent, u"mblock") || IsNamed(parent, u"mlink"));
  if (box) {
    std::uint16_t mask = 0;
    int base = *counter * kBoxLinkIdBase;
    CopyBoxScriptsToUnits(element, &mask, &base);
  }
  Walk walk{element, flag, counter, {}, 0, {}};
  xml::Node child = element.firstChild();
  while (child) {
    bool again = false;
    if (!IsElement(child)) {
      walk.EndRun();
    } else if (!IsUnit(child)) {
      ClassifyMathUnits(child, flag, counter);
    } else {
      again = walk.VisitUnit(child);
    }
    ++*counter;
    if (!again) child = child.nextSibling();
  }
  walk.ClassifyScript();
  if (box) RemoveBlinkCloneLinks(element);
}

int Qlt_SetMathUnitAttributes(xml::Node node, int flag) {
  if (!node || !node.hasChildNodes()) return 0;
  for (xml::Node unit : node.selectNodes(std::string_view(".//munit"))) {
    const std::u16string t = unit.text();
    if (t.size() == 1 && t[0] >= u'0' && t[0] <= u'9') unit.setAttribute(kCategory, u"numeric");
  }
  for (xml::Node unit : node.selectNodes(std::string_view(".//munit"))) {
    const std::u16string t = OwnText(unit);
    if (t != u"," && t != u".") continue;
    xml::Node prev = unit.previousSibling();
    xml::Node next = unit.nextSibling();
    if (IsElement(prev) && IsElement(next) && CategoryOf(prev) == u"numeric" && CategoryOf(next) == u"numeric") {
      unit.setAttribute(kCategory, u"numeric");
    }
  }
  int counter = 0;
  ClassifyMathUnits(node, flag, &counter);
  return 1;
}
