/*
 * Turns MathML, in a formula file or an HTML page, into OML paragraphs appended to a body element.
 * ReadMathmlText first cleans the raw text with Prepared, then parses it, falling back to a made
 * root element or the HTML parser. PageReader walks the resulting tree, gathering text and
 * formulas into paragraphs, and hands each math element to FormulaReader, which recurses through
 * it and writes units, links and arrays. Characters become entity names through reverse tables
 * built once from the entity forms. The body is changed only at the end, once at least one formula
 * has been found.
 */
#include "converter/MathmlReader.h"

#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <vector>

#include "converter/EntityForms.h"
#include "converter/OmlMath.h"
#include "platform/codetable/Glyphbank.h"
#include "platform/text/Encoding.h"
#include "platform/xml/Document.h"

namespace converter {
namespace {

std::string Utf8(std::u16string_view s) { return text::Utf16ToUtf8(s); }

// The element's name without a namespace prefix ("m:mfrac" is mfrac).
std::u16string LocalName(const xml::Node& node) {
  std::u16string name = node.nodeName();
  const auto colon = name.find(u':');
  return colon == std::u16string::npos ? name : name.substr(colon + 1);
}

// Text, comments and processing instructions are passed over, so an index into the result counts
// elements only. The page is parsed with its white space kept, so positional arguments such as a
// fraction's two parts depend on this filter.
std::vector<xml::Node> ElementChildren(const xml::Node& node) {
  std::vector<xml::Node> children;
  for (xml::Node child = node.firstChild(); child; child = child.nextSibling())
    if (child.nodeType() == xml::NodeType::Element) children.push_back(child);
  return children;
}

// ---- Characters back to entity names -------------------------------------------------

// The entity name of each MathML text the entity forms give, the first name in the
// forms' order winning; accents separately, since an accent shares its character with
// an arrow or an operator (vec and rightarrow are both U+2192).
struct ReverseForms {
  // The transparent comparator lets a lookup take a string_view or a literal without building a
  // std::string first.
  std::map<std::string, std::string, std::less<>> names;
  std::map<std::string, std::string, std::less<>> accents;
};

// Every byte of a multi-byte UTF-8 sequence is 0x80 or above, so testing bytes is enough. Empty
// text counts as ASCII.
bool IsAsciiText(std::string_view t) {
  for (char c : t)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// The tables are filled on the first call and then shared for the rest of the run, so iterators
// and names taken from them stay valid. Nothing may change them afterwards.
const ReverseForms& Reverse() {
  static const ReverseForms forms = [] {
    ReverseForms r;
    for (const std::string& name : EntityFormNames()) {
      const EntityForm* form = FindEntityForm(name);
      // Space and Tab are written by name where the reader meets a blank or a cell border, so they
      // are kept out of the lookup by character.
      if (form == nullptr || form->mathmlText.empty() || name == "Space" || name == "Tab") continue;
      const tagCODEDATA* record = FindEntity(name.c_str(), 0, 0, nullptr, 0);
      // There is no continue here: an accent is also offered to the general names below, where it
      // is used when its character stands alone rather than over a base. Since emplace keeps an
      // existing key, a later name never replaces an earlier one.
      if (record != nullptr && record->IsAccent()) r.accents.emplace(form->mathmlText, name);
      // ASCII characters stay plain units, as typed; words ("sin", "lim") are names.
      if (IsAsciiText(form->mathmlText) && form->mathmlText.size() == 1) continue;
      if (form->mathmlText == "\u200B") continue;
      r.names.emplace(form->mathmlText, name);
    }
    return r;
  }();
  return forms;
}

// Spacing and arrow forms of the combining accents other tools write.
std::vector<std::string> AccentSpellings(const std::string& t) {
  static const std::map<std::string, std::vector<std::string>> kAlternatives = {
      {"\u0302", {"^", "\u02C6"}},      {"\u02C6", {"^"}},      {"\u0303", {"\u02DC", "~"}}, {"~", {"\u02DC"}},
      {"\u0304", {"\u203E", "\u00AF"}}, {"\u0305", {"\u203E"}}, {"\u00AF", {"\u203E"}},      {"\u20D7", {"\u2192"}},
      {"\u0307", {"\u02D9"}},           {"\u0308", {"\u00A8"}}, {"\u0306", {"\u02D8"}},      {"\u030C", {"\u02C7"}},
      {"\u0301", {"\u00B4"}},           {"\u0300", {"`"}},      {"\u0332", {"_"}},           {"\u23DF", {"\u23DF"}}};
  // The text as given comes first, so an exact match wins over an alternative. For U+0302 the
  // order tried is U+0302, then "^", then U+02C6.
  std::vector<std::string> spellings{t};
  if (const auto found = kAlternatives.find(t); found != kAlternatives.end())
    spellings.insert(spellings.end(), found->second.begin(), found->second.end());
  return spellings;
}

// Gives the accent entity for an operator's text, or nothing when neither the text nor one of its
// other spellings is an accent. Limits takes nothing to mean an ordinary script above or below.
std::optional<std::string> AccentName(const std::string& t) {
  for (const std::string& spelling : AccentSpellings(t)) {
    if (const auto found = Reverse().accents.find(spelling); found != Reverse().accents.end()) return found->second;
  }
  return std::nullopt;
}

// A mathematical alphanumeric's style as OML unit attributes.
struct Styled {
  char32_t letter = 0;
  bool bold = false;
  bool italic = false;
  // Null means that no style attribute is written. The pointer refers to a string literal, so it
  // needs no owner.
  const char* style = nullptr;
};

// Splits a styled character into its base letter and attributes; nothing is returned for a
// character outside the styled ranges. A result with neither bold nor a style tells Character to
// write the original character unchanged, which is how an italic letter survives.
std::optional<Styled> StyledLetter(char32_t c) {
  struct Letterlike {
    char32_t c;
    char32_t letter;
    const char* style;
  };
  // Unicode leaves holes in the mathematical alphanumeric block for letters that already existed
  // elsewhere, such as script B at U+212C. Those cannot be computed from an offset, so they are
  // listed and must be tried before the range check.
  static constexpr Letterlike kLetterlike[] = {
      {0x2102, U'C', "bbb"},  {0x210D, U'H', "bbb"},  {0x2115, U'N', "bbb"},  {0x2119, U'P', "bbb"},
      {0x211A, U'Q', "bbb"},  {0x211D, U'R', "bbb"},  {0x2124, U'Z', "bbb"},  {0x212D, U'C', "frak"},
      {0x210C, U'H', "frak"}, {0x2111, U'I', "frak"}, {0x211C, U'R', "frak"}, {0x2128, U'Z', "frak"},
      {0x212C, U'B', "cal"},  {0x2130, U'E', "cal"},  {0x2131, U'F', "cal"},  {0x210B, U'H', "cal"},
      {0x2110, U'I', "cal"},  {0x2112, U'L', "cal"},  {0x2133, U'M', "cal"},  {0x211B, U'R', "cal"},
      {0x212F, U'e', "cal"},  {0x210A, U'g', "cal"},  {0x2134, U'o', "cal"},  {0x210E, U'h', nullptr}};
  for (const Letterlike& l : kLetterlike)
    if (l.c == c) return Styled{l.letter, false, false, l.style};
  // Italic is how identifiers are shown anyway: an italic letter stays as written.
  if (c < 0x1D400 || c > 0x1D7FF) return std::nullopt;
  Styled s;
  s.letter = PlainOfMathAlphanumeric(c);
  if (c >= 0x1D7CE) {  // digits: bold, double-struck, sans-serif..., monospace
    // Each set is ten digits long. U+1D7D8, the double-struck zero, is 10 past the start, so its
    // set is 1 and its style "bbb".
    const char32_t set = (c - 0x1D7CE) / 10;
    s.bold = set == 0 || set == 3;
    if (set == 1) s.style = "bbb";
    return s;
  }
  if (c >= 0x1D6A8) {  // Greek: bold, italic, bold italic, sans-serif bold...
    // Each Greek alphabet takes 58 places. Italic alpha, U+1D6FC, is 84 past the start, which
    // gives set 1, the one set that is not bold.
    const char32_t set = (c - 0x1D6A8) / 58;
    s.bold = set != 1;
    s.italic = set == 2 || set == 4;
    return s;
  }
  // Each Latin alphabet takes 52 places, capitals then small letters. U+1D504, the Fraktur A, is
  // 260 past the start, and 260 / 52 = 5 gives "frak". The digit and Greek ranges lie higher in
  // the block and have returned already.
  switch ((c - 0x1D400) / 52) {
    case 0:
      s.bold = true;
      break;
    case 1:
      break;  // italic: kept as written by the caller
    case 2:
      s.bold = s.italic = true;
      break;
    case 3:
      s.style = "cal";
      break;
    case 4:
      s.style = "cal", s.bold = true;
      break;
    case 5:
      s.style = "frak";
      break;
    case 6:
      s.style = "bbb";
      break;
    case 7:
      s.style = "frak", s.bold = true;
      break;
    default:
      break;  // sans-serif and monospace: the plain letter
  }
  return s;
}

// ---- Formulas ------------------------------------------------------------------------

class FormulaReader {
 public:
  // Only a reference to the document is kept, so the document must outlive the reader. New
  // elements and text nodes are created by it, which lets them be appended to parents of the same
  // document.
  explicit FormulaReader(const xml::Document& oml) : oml_(oml) {}

  // The children of a MathML element as the items of an OML parent.
  void Children(const xml::Node& m, xml::Node parent) {
    const std::vector<xml::Node> children = ElementChildren(m);
    for (std::size_t i = 0; i < children.size(); ++i) {
      // A table between fences is an array of that type.
      if (i + 1 < children.size() && IsFence(children[i]) && LocalName(children[i + 1]) == u"mtable") {
        // The closing fence is optional, as in a case distinction with a brace on the left only.
        // The step below then skips one element more than the loop's own increment, or two when
        // the closing fence was used up as well.
        const bool closed = i + 2 < children.size() && IsFence(children[i + 2]);
        Table(children[i + 1], parent, FenceText(children[i]), closed ? FenceText(children[i + 2]) : std::string());
        i += closed ? 2 : 1;
        continue;
      }
      Item(children[i], parent);
    }
  }

 private:
  xml::Node NewElement(std::string_view name) const { return oml_.createElement(name); }

  // Appends one munit to the parent and returns it so that the caller can add attributes or links.
  // With entity set, the text is an entity's name and not a character. Empty text gives a unit
  // without a text node, which ScriptOwner uses as a bare holder.
  xml::Node Unit(xml::Node parent, std::string_view text, bool entity) {
    xml::Node unit = parent.appendChild(NewElement("munit"));
    if (entity) unit.setAttribute(std::string_view("entity"), std::string_view("1"));
    if (!text.empty()) unit.appendChild(oml_.createTextNode(text));
    return unit;
  }
  xml::Node Entity(xml::Node parent, std::string_view name) { return Unit(parent, name, true); }

  // Appends an mlink to its owner and returns it as the parent for the script's or argument's
  // content. The type says which place it fills, such as "upper", "under", "rsub" or "rsup".
  xml::Node Link(xml::Node owner, std::string_view type) {
    xml::Node link = owner.appendChild(NewElement("mlink"));
    link.setAttribute(std::string_view("type"), type);
    return link;
  }

  // The scripts of a base go on the last unit or array it gave; a new empty unit holds
  // them when there is none or it has that script already.
  xml::Node ScriptOwner(xml::Node parent, xml::Node before, std::initializer_list<std::string_view> types) {
    xml::Node last = parent.lastChild();
    // The before node is the parent's last child from before the base was read. If it is still the
    // last, the base wrote nothing, and without this test its scripts would land on the preceding
    // item.
    if (last && last != before && (IsUnit(last) || IsArray(last))) {
      bool taken = false;
      for (xml::Node child = last.firstChild(); child; child = child.nextSibling()) {
        if (!IsLink(child)) continue;
        // One type already in use is enough to refuse the unit. In a superscript whose base
        // already has a superscript, the outer one therefore goes to a new empty unit. A fraction
        // already has "upper" and "under" links, so limits on it do the same.
        for (std::string_view type : types) taken = taken || Utf8(child.getAttribute(std::string_view("type"))) == type;
      }
      if (!taken) return last;
    }
    return Unit(parent, {}, false);
  }

  // Writes one MathML element, and whatever it contains, at the end of the parent. Names are
  // compared without their prefix, and an element not named here is replaced by its content, so an
  // unknown wrapper does not lose the formula inside it.
  void Item(const xml::Node& m, xml::Node parent) {
    const std::u16string name = LocalName(m);
    const std::vector<xml::Node> args = ElementChildren(m);
    // A missing argument is a null node, which the next helper skips. The link is created before
    // that helper runs, so a fraction with one child still gets both its "upper" and its "under"
    // link, the second one empty.
    const auto arg = [&](std::size_t i) { return i < args.size() ? args[i] : xml::Node(); };
    const auto into = [&](const xml::Node& source, xml::Node target) {
      if (source) Item(source, target);
    };
    if (name == u"mi" || name == u"mo" || name == u"mn" || name == u"ms") return Token(m, parent, name == u"mn");
    if (name == u"mtext") return Text(m, parent);
    if (name == u"mspace") {
      Entity(parent, "Space");
      return;
    }
    if (name == u"mfrac") {
      xml::Node frac = Entity(parent, "frac");
      into(arg(0), Link(frac, "upper"));
      into(arg(1), Link(frac, "under"));
      return;
    }
    if (name == u"msqrt") {
      xml::Node root = Entity(parent, "sqrt");
      // An msqrt may have several children that together form the radicand, so the whole list is
      // read rather than the first argument.
      Children(m, Link(root, "under"));
      return;
    }
    if (name == u"mroot") {
      xml::Node root = Entity(parent, "sqrt");
      // MathML gives the radicand first and the index second, so the second argument goes to
      // "upper" and the first to "under".
      into(arg(1), Link(root, "upper"));
      into(arg(0), Link(root, "under"));
      return;
    }
    if (name == u"msub" || name == u"msup" || name == u"msubsup") {
      // Must be taken before the base is written, because ScriptOwner compares against it to see
      // whether the base added anything.
      const xml::Node before = parent.lastChild();
      into(arg(0), parent);
      const bool sub = name != u"msup";
      const bool sup = name != u"msub";
      xml::Node owner = ScriptOwner(parent, before, {sub ? "rsub" : "", sup ? "rsup" : ""});
      if (sub) into(arg(1), Link(owner, "rsub"));
      // The superscript is the third argument of msubsup but the second of msup, where no
      // subscript stands before it.
      if (sup) into(arg(sub ? 2 : 1), Link(owner, "rsup"));
      return;
    }
    if (name == u"munder" || name == u"mover" || name == u"munderover") return Limits(m, args, parent);
    if (name == u"mmultiscripts") return Multiscripts(args, parent);
    if (name == u"mtable") return Table(m, parent, {}, {});
    if (name == u"mfenced") return Fenced(m, args, parent);
    if (name == u"mstyle") {
      const std::u16string display = m.getAttribute(std::string_view("displaystyle"));
      // Without a plain true or false there is nothing for a span to carry, so the content goes
      // straight into the parent.
      if (display != u"true" && display != u"false") return Children(m, parent);
      xml::Node span = parent.appendChild(NewElement("span"));
      span.setAttribute(std::string_view("displaystyle"), Utf8(display));
      Children(m, span);
      return;
    }
    if (name == u"semantics" || name == u"maction") {
      into(arg(0), parent);  // the presentation; annotations and other actions left out
      return;
    }
    if (name == u"annotation" || name == u"annotation-xml" || name == u"mphantom" || name == u"none" ||
        name == u"mprescripts" || name == u"malignmark" || name == u"maligngroup")
      return;
    // mrow, mpadded, menclose, merror, math and anything unknown: their content.
    Children(m, parent);
  }

  // mi, mo, mn: ASCII characters and characters without an entity as plain units, the
  // others as entities; a word an entity shows ("sin", "lim") as that entity.
  void Token(const xml::Node& m, xml::Node parent, bool number) {
    const std::string t = Trimmed(Utf8(m.text()));
    if (t.empty()) return;
    std::size_t first = 0;
    // Moves first past the opening code point, so the comparison below counts characters and not
    // bytes: a single Greek letter takes two bytes in UTF-8 but is still one character.
    text::NextCodePoint(t, first);
    if (!number && first < t.size()) {  // more than one character
      if (const auto found = Reverse().names.find(t); found != Reverse().names.end()) {
        Entity(parent, found->second);
        return;
      }
    }
    for (std::size_t pos = 0; pos < t.size();) Character(text::NextCodePoint(t, pos), parent);
  }

  // Writes one character in the first form that fits: dropped, Space, plain ASCII, entity, styled
  // letter, and last the character itself. The entity lookup comes before the styled split, so a
  // styled character with an entity of its own keeps that entity.
  void Character(char32_t c, xml::Node parent) {
    if (c >= 0x2061 && c <= 0x2064) return;  // invisible function application, times, comma, plus
    if (c == 0x2212) c = U'-';               // the writer's minus sign is the typed hyphen
    std::string t;
    text::AppendCodePoint(t, c);
    if (c == U' ' || c == 0xA0) {
      Entity(parent, "Space");
      return;
    }
    if (c < 0x80) {
      Unit(parent, t, false);
      return;
    }
    if (const auto found = Reverse().names.find(t); found != Reverse().names.end()) {
      Entity(parent, found->second);
      return;
    }
    if (const std::optional<Styled> styled = StyledLetter(c); styled && (styled->bold || styled->style != nullptr)) {
      std::string letter;
      text::AppendCodePoint(letter, styled->letter);
      const auto entity = Reverse().names.find(letter);
      // The bare letter is looked up again, so a bold Greek letter becomes the entity of its plain
      // letter with bold set, if that letter has one.
      xml::Node unit = entity != Reverse().names.end() ? Entity(parent, entity->second) : Unit(parent, letter, false);
      if (styled->bold) unit.setAttribute(std::string_view("bold"), std::string_view("1"));
      if (styled->italic && styled->bold) unit.setAttribute(std::string_view("italic"), std::string_view("1"));
      if (styled->style != nullptr) unit.setAttribute(std::string_view("style"), std::string_view(styled->style));
      return;
    }
    Unit(parent, t, false);
  }

  static bool IsEquationNumberText(const std::string& t) {
    // The search starts after the opening parenthesis and must first hit the final one. So "(1)"
    // and "(2.3)" pass, while "()", "(a b)" and "(1)(2)" do not.
    return t.size() > 2 && t.front() == '(' && t.back() == ')' && t.find_first_of(" \t\n()", 1) == t.size() - 1;
  }
  // A table cell that holds only an equation number's text.
  static bool IsEquationNumber(const xml::Node& cell) {
    // Goes down through wrappers as long as each has exactly one child element, so a number inside
    // an mrow in the cell is still found.
    xml::Node node = cell;
    while (node && ElementChildren(node).size() == 1) node = ElementChildren(node)[0];
    return node && LocalName(node) == u"mtext" && IsEquationNumberText(Utf8(node.text()));
  }

  // Text in a formula: a unit a character, spaces as Space units. What the writer made
  // of other items comes back as them: an equation number "(1)" as its box, TeX source
  // (text with TeX's own marks) as a tex element, an entity's name as the entity.
  void Text(const xml::Node& m, xml::Node parent) {
    const std::string t = Utf8(m.text());
    if (IsEquationNumberText(t)) {
      xml::Node box = parent.appendChild(NewElement("box"));
      box.setAttribute(std::string_view("style"), std::string_view("eqno"));
      box.appendChild(oml_.createTextNode(std::string_view(t).substr(1, t.size() - 2)));
      return;
    }
    // Only a word of two or more ASCII letters that FindEntity knows counts. It is written as a
    // tex element, the same as text with TeX marks; other words fall through to one unit a
    // character.
    const bool entityName =
        t.size() > 1 &&
        t.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string::npos &&
        FindEntity(t.c_str(), 0, 0, nullptr, 0) != nullptr;
    if (IsAsciiText(t) && (entityName || t.find_first_of("\\^_{}") != std::string::npos)) {
      xml::Node tex = parent.appendChild(NewElement("tex"));
      tex.appendChild(oml_.createTextNode(std::string_view(t)));
      return;
    }
    for (std::size_t pos = 0; pos < t.size();) {
      const char32_t c = text::NextCodePoint(t, pos);
      // Line breaks and tabs come from the layout of the source and give nothing, while an
      // ordinary or no-break space becomes a Space unit.
      if (c == U'\n' || c == U'\r' || c == U'\t') continue;
      if (c == U' ' || c == 0xA0) {
        Entity(parent, "Space");
        continue;
      }
      std::string one;
      text::AppendCodePoint(one, c);
      Unit(parent, one, false);
    }
  }

  // The single operator a script element holds, when it is one (an accent candidate).
  static std::optional<std::string> LoneOperator(const xml::Node& m) {
    // Rows around a single element are peeled off first, so an arrow inside an mrow is seen as the
    // arrow itself.
    xml::Node node = m;
    while (node && LocalName(node) == u"mrow" && ElementChildren(node).size() == 1) node = ElementChildren(node)[0];
    if (!node || (LocalName(node) != u"mo" && LocalName(node) != u"mi")) return std::nullopt;
    return Trimmed(Utf8(node.text()));
  }

  static bool IsTrue(const xml::Node& m, std::string_view attribute) {
    return m && m.getAttribute(attribute) == u"true";
  }

  // Decides between an accent and ordinary limits. An munderover is never taken as an accent,
  // since it has scripts on both sides. With fewer than two arguments there is no script to place,
  // and the content is written as it stands.
  void Limits(const xml::Node& m, const std::vector<xml::Node>& args, xml::Node parent) {
    if (args.size() < 2) return Children(m, parent);
    const std::u16string name = LocalName(m);
    if (name != u"munderover") {
      const bool below = name == u"munder";
      const std::optional<std::string> op = LoneOperator(args[1]);
      const bool marked = IsTrue(m, below ? "accentunder" : "accent") || IsTrue(args[1], "accent");
      if (op) {
        std::optional<std::string> accent = AccentName(*op);
        // Without the mark, an arrow over a letter is still its vector accent, but a word
        // ("lim") is a limit.
        if (accent && (marked || LocalName(args[0]) != u"mo")) {
          xml::Node unit = Entity(parent, *accent);
          // The base goes on the side away from the mark: in the "under" link for an accent above
          // it, in "upper" for one below. An x under U+2192 thus becomes that arrow's accent
          // entity with x in its "under" link.
          Item(args[0], Link(unit, below ? "upper" : "under"));
          return;
        }
      }
    }
    const xml::Node before = parent.lastChild();
    Item(args[0], parent);
    xml::Node owner = ScriptOwner(parent, before, {"under", "upper"});
    if (name == u"mover") {
      Item(args[1], Link(owner, "upper"));
    } else {
      Item(args[1], Link(owner, "under"));
      if (name == u"munderover" && args.size() > 2) Item(args[2], Link(owner, "upper"));
    }
  }

  // The arguments are the base, then pairs of subscript and superscript, with mprescripts
  // switching to the left side. For base, none, 2, mprescripts, a, none the result is "rsup" with
  // 2 and "lsub" with a.
  void Multiscripts(const std::vector<xml::Node>& args, xml::Node parent) {
    if (args.empty()) return;
    const xml::Node before = parent.lastChild();
    Item(args[0], parent);
    // All four types are asked for at once, so a base that already has one of them gets a new
    // empty unit even if this element would not use that place.
    xml::Node owner = ScriptOwner(parent, before, {"rsub", "rsup", "lsub", "lsup"});
    bool pre = false;
    std::size_t place = 0;  // within the current side: even subscripts, odd superscripts
    for (std::size_t i = 1; i < args.size(); ++i) {
      if (LocalName(args[i]) == u"mprescripts") {
        pre = true;
        place = 0;
        continue;
      }
      // One pair a side: the editor has one script of each kind.
      if (place < 2 && LocalName(args[i]) != u"none") {
        const char* type = pre ? (place == 0 ? "lsub" : "lsup") : (place == 0 ? "rsub" : "rsup");
        Item(args[i], Link(owner, type));
      }
      // Counted for a none element too, because none holds the place of a missing script and the
      // next one must still land in its own position.
      ++place;
    }
  }

  static std::string Trimmed(std::string t) {
    const auto first = t.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = t.find_last_not_of(" \t\r\n");
    return t.substr(first, last - first + 1);
  }

  static bool IsFence(const xml::Node& m) {
    if (LocalName(m) != u"mo") return false;
    const std::string t = Trimmed(Utf8(m.text()));
    // Both sides are tried because the same test serves opening and closing fences. An empty mo
    // also counts: it marks a side without a bracket.
    return t.empty() || !ArrayType(t, true).empty() || !ArrayType(t, false).empty();
  }
  static std::string FenceText(const xml::Node& m) { return Trimmed(Utf8(m.text())); }

  // The array type of a fence; "empty" for none.
  static std::string ArrayType(std::string_view fence, bool open) {
    struct Fence {
      std::string_view left, right, type;
    };
    static constexpr Fence kFences[] = {{"(", ")", "parenthesis"},     {"[", "]", "bracket"},
                                        {"{", "}", "curly"},           {"\u27E8", "\u27E9", "angle"},
                                        {"\u2329", "\u232A", "angle"}, {"|", "|", "vert"},
                                        {"\u2016", "\u2016", "norm"}};
    for (const Fence& f : kFences)
      if (fence == (open ? f.left : f.right)) return std::string(f.type);
    return {};
  }

  // Builds an marray with one melem for each row. An empty open or close text means that the side
  // has no fence. Children that are not rows are skipped.
  void Table(const xml::Node& table, xml::Node parent, const std::string& open, const std::string& close) {
    xml::Node array = parent.appendChild(NewElement("marray"));
    const std::string left = open.empty() ? std::string("empty") : ArrayType(open, true);
    const std::string right = close.empty() ? std::string("empty") : ArrayType(close, false);
    array.setAttribute(std::string_view("type"), left.empty() ? std::string_view("empty") : std::string_view(left));
    // The right side is written only where it differs from the left. "(" with "]" gives type
    // "parenthesis" and rightpar "bracket"; "{" with no closing fence gives "curly" and "empty".
    if (!right.empty() && right != left) array.setAttribute(std::string_view("rightpar"), right);
    for (const xml::Node& row : ElementChildren(table)) {
      const std::u16string rowName = LocalName(row);
      if (rowName != u"mtr" && rowName != u"mlabeledtr") continue;
      xml::Node elem = array.appendChild(NewElement("melem"));
      std::vector<xml::Node> cells = ElementChildren(row);
      if (rowName == u"mlabeledtr" && !cells.empty()) cells.erase(cells.begin());  // the label
      // Cells are not elements of their own in the array: Tab entities divide the row, so three
      // cells become a, Tab, b, Tab, c.
      for (std::size_t i = 0; i < cells.size(); ++i) {
        // An equation number stands at the row's end without a cell of its own.
        if (i > 0 && !IsEquationNumber(cells[i])) Entity(elem, "Tab");
        Children(cells[i], elem);
      }
    }
  }

  // An absent attribute takes MathML's default, while one present but empty means no mark at all;
  // hence the hasAttribute tests instead of a check for empty text. A lone table inside becomes an
  // array with these fences.
  void Fenced(const xml::Node& m, const std::vector<xml::Node>& args, xml::Node parent) {
    const std::string open =
        m.hasAttribute(std::string_view("open")) ? Utf8(m.getAttribute(std::string_view("open"))) : "(";
    const std::string close =
        m.hasAttribute(std::string_view("close")) ? Utf8(m.getAttribute(std::string_view("close"))) : ")";
    if (args.size() == 1 && LocalName(args[0]) == u"mtable") return Table(args[0], parent, open, close);
    std::string separators =
        m.hasAttribute(std::string_view("separators")) ? Utf8(m.getAttribute(std::string_view("separators"))) : ",";
    std::vector<char32_t> marks;
    for (std::size_t pos = 0; pos < separators.size();) {
      const char32_t c = text::NextCodePoint(separators, pos);
      if (c != U' ' && c != U'\t' && c != U'\n') marks.push_back(c);
    }
    for (std::size_t pos = 0; pos < open.size();) Character(text::NextCodePoint(open, pos), parent);
    for (std::size_t i = 0; i < args.size(); ++i) {
      // The last mark repeats when there are more gaps than marks. With separators ";," four
      // arguments read a;b,c,d.
      if (i > 0 && !marks.empty()) Character(marks[std::min(i - 1, marks.size() - 1)], parent);
      Item(args[i], parent);
    }
    for (std::size_t pos = 0; pos < close.size();) Character(text::NextCodePoint(close, pos), parent);
  }

  const xml::Document& oml_;
};

// ---- Pages ---------------------------------------------------------------------------

bool IsBlockElement(std::u16string_view name) {
  static constexpr std::u16string_view kBlocks[] = {
      u"p",      u"div",    u"h1",    u"h2",       u"h3",         u"h4",         u"h5",      u"h6",      u"li",
      u"ul",     u"ol",     u"dl",    u"dt",       u"dd",         u"table",      u"tr",      u"td",      u"th",
      u"thead",  u"tbody",  u"tfoot", u"caption",  u"blockquote", u"pre",        u"section", u"article", u"header",
      u"footer", u"nav",    u"aside", u"main",     u"figure",     u"figcaption", u"address", u"hr",      u"body",
      u"html",   u"center", u"form",  u"fieldset", u"details",    u"summary"};
  for (std::u16string_view block : kBlocks)
    if (name == block) return true;
  return false;
}

bool IsLeftOut(std::u16string_view name) {
  return name == u"head" || name == u"script" || name == u"style" || name == u"title" || name == u"template" ||
         name == u"noscript";
}

// The no-break space is not among these, so it is kept in the text and never collapsed.
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f'; }

class PageReader {
 public:
  explicit PageReader(const xml::Document& oml) : oml_(oml), formulas_(oml) {}

  // A math element directly under the given root gets its own paragraph whatever its display
  // attribute says; one deeper in the page goes through Node and stays in the line of text unless
  // its display is "block". The last call closes a paragraph still open at the end.
  void Read(const xml::Node& root) {
    for (xml::Node child = root.firstChild(); child; child = child.nextSibling()) {
      if (child.nodeType() == xml::NodeType::Element && LocalName(child) == u"math") {
        // A formula file's formulas: each on a line of its own.
        EndParagraph();
        Math(child);
        EndParagraph();
      } else {
        Node(child);
      }
    }
    EndParagraph();
  }

  std::vector<xml::Node>& Paragraphs() { return paragraphs_; }
  int Formulas() const { return count_; }

 private:
  void Node(const xml::Node& node) {
    if (node.nodeType() == xml::NodeType::Text || node.nodeType() == xml::NodeType::CData)
      return Text(node.nodeValue());
    if (node.nodeType() != xml::NodeType::Element) return;
    const std::u16string name = LocalName(node);
    if (IsLeftOut(name)) return;
    if (name == u"math") {
      const bool display = node.getAttribute(std::string_view("display")) == u"block";
      if (display) EndParagraph();
      Math(node);
      if (display) EndParagraph();
      return;
    }
    if (name == u"br") return EndParagraph();
    const bool block = IsBlockElement(name);
    // Closing both before and after the content keeps text around a nested block out of the
    // block's own paragraph. An element with no content leaves nothing behind, since a paragraph
    // is created only when something is put in it.
    if (block) EndParagraph();
    for (xml::Node child = node.firstChild(); child; child = child.nextSibling()) Node(child);
    if (block) EndParagraph();
  }

  // Creates the open paragraph on first use, so a null p_ means that none is open. Repeated br
  // elements or nested blocks therefore give no empty paragraphs.
  xml::Node Paragraph() {
    if (!p_) p_ = oml_.createElement(std::string_view("p"));
    return p_;
  }

  void Math(const xml::Node& math) {
    xml::Node block = oml_.createElement(std::string_view("mblock"));
    formulas_.Children(math, block);
    // Blanks before the formula were only noted, not written, so the space must be added now.
    // Otherwise "let " followed by a formula would lose its gap. At the start of a paragraph it is
    // dropped.
    if (pendingSpace_ && p_ && p_.hasChildNodes()) AppendText(u" ");
    Paragraph().appendChild(block);
    pendingSpace_ = false;
    // Counted even when the math element turned out empty, so the count tells how many math
    // elements were read.
    ++count_;
  }

  // Runs of blanks are one space; none at the start of a paragraph.
  void Text(const std::u16string& value) {
    std::u16string collapsed;
    for (char16_t c : value) {
      if (IsBlank(c)) {
        // A blank is only remembered and is written when a visible character or a formula follows.
        // The flag outlives this call, so blanks split between neighbouring text nodes still make
        // one space, and those at a paragraph's end vanish.
        pendingSpace_ = true;
        continue;
      }
      if (pendingSpace_ && (p_ || !collapsed.empty())) collapsed += u' ';
      pendingSpace_ = false;
      collapsed += c;
    }
    if (!collapsed.empty()) AppendText(collapsed);
  }

  void AppendText(const std::u16string& text) {
    xml::Node p = Paragraph();
    xml::Node last = p.lastChild();
    // Text from neighbouring inline elements is joined into one node; a new node is started only
    // at the beginning or after a formula.
    if (last && last.nodeType() == xml::NodeType::Text) {
      last.setNodeValue(last.nodeValue() + text);
    } else {
      p.appendChild(oml_.createTextNode(std::u16string_view(text)));
    }
  }

  void EndParagraph() {
    pendingSpace_ = false;
    if (!p_) return;
    paragraphs_.push_back(p_);
    p_ = xml::Node();
  }

  const xml::Document& oml_;
  FormulaReader formulas_;
  // The paragraph being filled; null between paragraphs. It is moved to paragraphs_ only by
  // EndParagraph.
  xml::Node p_;
  bool pendingSpace_ = false;
  // Finished paragraphs, not yet attached to the body, so a page without formulas can be dropped
  // without a trace.
  std::vector<xml::Node> paragraphs_;
  int count_ = 0;
};

// ---- Input text ----------------------------------------------------------------------

// The characters of the HTML entities a page may use beyond XML's five; the entity
// forms' names (alpha, leq, infin aside) are tried after these.
std::optional<std::string> HtmlEntity(std::string_view name) {
  static const std::map<std::string_view, std::string_view> kEntities = {
      {"nbsp", "\u00A0"},      {"ensp", "\u2002"},
      {"emsp", "\u2003"},      {"thinsp", "\u2009"},
      {"ThinSpace", "\u2009"}, {"InvisibleTimes", "\u2062"},
      {"it", "\u2062"},        {"ApplyFunction", "\u2061"},
      {"af", "\u2061"},        {"InvisibleComma", "\u2063"},
      {"ic", "\u2063"},        {"times", "\u00D7"},
      {"divide", "\u00F7"},    {"minus", "\u2212"},
      {"plusmn", "\u00B1"},    {"le", "\u2264"},
      {"ge", "\u2265"},        {"ne", "\u2260"},
      {"infin", "\u221E"},     {"middot", "\u00B7"},
      {"hellip", "\u2026"},    {"ndash", "\u2013"},
      {"mdash", "\u2014"},     {"lsquo", "\u2018"},
      {"rsquo", "\u2019"},     {"ldquo", "\u201C"},
      {"rdquo", "\u201D"},     {"copy", "\u00A9"},
      {"deg", "\u00B0"},       {"int", "\u222B"},
      {"sum", "\u2211"},       {"prod", "\u220F"},
      {"rarr", "\u2192"},      {"larr", "\u2190"},
      {"harr", "\u2194"},      {"rArr", "\u21D2"},
      {"hArr", "\u21D4"},      {"forall", "\u2200"},
      {"exist", "\u2203"},     {"isin", "\u2208"},
      {"sub", "\u2282"},       {"sup", "\u2283"},
      {"cap", "\u2229"},       {"cup", "\u222A"},
      {"radic", "\u221A"},     {"part", "\u2202"},
      {"nabla", "\u2207"},     {"sdot", "\u22C5"},
      {"lang", "\u27E8"},      {"rang", "\u27E9"},
      {"Vert", "\u2016"},      {"verbar", "|"},
      {"lbrace", "{"},         {"rbrace", "}"},
      {"lpar", "("},           {"rpar", ")"}};
  // The fixed table wins over the entity forms when both know a name. The returned string is a
  // copy, and no result means that the caller leaves the reference in place for the parser to
  // judge.
  if (const auto found = kEntities.find(name); found != kEntities.end()) return std::string(found->second);
  if (const EntityForm* form = FindEntityForm(name); form != nullptr && !form->mathmlText.empty())
    return form->mathmlText;
  return std::nullopt;
}

// The input as a document that XML reads: the XML declaration and any DOCTYPE left out,
// HTML entities replaced. Line breaks are kept, so the parser's line numbers stay the
// input's.
std::string Prepared(std::string_view in) {
  // The UTF-8 byte order mark goes first, so that it does not end up as text inside the made root
  // of a fragment.
  if (in.substr(0, 3) == "\xEF\xBB\xBF") in.remove_prefix(3);
  std::string out;
  std::size_t i = 0;
  const auto keepBreaks = [&out](std::string_view skipped) {
    for (char c : skipped)
      if (c == '\n') out += '\n';
  };
  while (i < in.size()) {
    const char c = in[i];
    // Looked for at every position and not just the start. XML allows a declaration only at the
    // very beginning of a document, so one left in would break a fragment that is later wrapped in
    // a root element.
    if (c == '<' && in.compare(i, 5, "<?xml") == 0) {
      const auto end = in.find("?>", i);
      const std::size_t stop = end == std::string_view::npos ? in.size() : end + 2;
      keepBreaks(in.substr(i, stop - i));
      i = stop;
      continue;
    }
    if (c == '<' && (in.compare(i, 9, "<!DOCTYPE") == 0 || in.compare(i, 9, "<!doctype") == 0)) {
      // An internal subset is skipped with the declaration: its entities are never read.
      std::size_t j = i + 9;
      int depth = 0;
      for (; j < in.size(); ++j) {
        if (in[j] == '[') ++depth;
        if (in[j] == ']') --depth;
        // A ">" inside square brackets belongs to a declaration of the internal subset. In
        // <!DOCTYPE math [<!ENTITY a "b">]> the first ">" is met at depth 1 and passed over; the
        // last, at depth 0, ends the skip.
        if (in[j] == '>' && depth <= 0) break;
      }
      const std::size_t stop = j < in.size() ? j + 1 : in.size();
      keepBreaks(in.substr(i, stop - i));
      i = stop;
      continue;
    }
    if (c == '<' && in.compare(i, 4, "<!--") == 0) {
      const auto end = in.find("-->", i + 4);
      const std::size_t stop = end == std::string_view::npos ? in.size() : end + 3;
      // Comments are copied whole so that a reference or a DOCTYPE written inside one is not
      // replaced or removed.
      out.append(in.substr(i, stop - i));  // the parser judges a comment
      i = stop;
      continue;
    }
    if (c == '&') {
      const auto semicolon = in.find(';', i);
      // The limit keeps a bare ampersand from pairing with a semicolon far off in the text. A
      // reference that is not replaced is copied from its ampersand on, one byte at a time.
      if (semicolon != std::string_view::npos && semicolon - i <= 40) {
        const std::string_view name = in.substr(i + 1, semicolon - i - 1);
        // XML's own five names and numeric references are left alone, because the parser resolves
        // them itself; replacing "&lt;" here would create markup.
        const bool xmlOwn = name == "amp" || name == "lt" || name == "gt" || name == "quot" || name == "apos" ||
                            (!name.empty() && name[0] == '#');
        if (!xmlOwn) {
          if (const std::optional<std::string> character = HtmlEntity(name)) {
            // Escaped again where it is markup's own character.
            out += *character == "<" ? "&lt;" : *character == "&" ? "&amp;" : *character;
            i = semicolon + 1;
            continue;
          }
        }
      }
    }
    out += c;
    ++i;
  }
  return out;
}

}  // namespace

namespace {

// A page that names itself HTML: a doctype of html or an html element, in any case.
bool LooksLikeHtmlPage(std::string_view text) {
  // Only the first 1024 bytes are copied and lowered, enough for a page's opening tags without
  // copying a large input.
  std::string start(text.substr(0, 1024));
  // The cast to unsigned char is needed because tolower is undefined for negative values other
  // than EOF, which UTF-8 bytes would give where char is signed.
  for (char& c : start) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return start.find("<!doctype html") != std::string::npos || start.find("<html") != std::string::npos;
}

}  // namespace

// Appends the paragraphs to the body and reports their number and that of the formulas. On any
// failure status the body is left as it was. Blank input counts as having no formula, not as
// malformed.
MathmlReadResult ReadMathmlText(std::string_view utf8, xml::Node body) {
  MathmlReadResult result;
  xml::Document page;
  // Must be set before loading: PageReader needs the blanks between inline elements to keep words
  // apart, and collapses them itself.
  page.setPreserveWhiteSpace(true);
  const std::string text = Prepared(utf8);
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
    result.status = MathmlReadStatus::NoFormula;
    return result;
  }
  // The attempts go from strict to lenient, each made only if the one before failed. The made root
  // is added on the same line as the text, so line numbers in a later error still fit the input.
  bool read = page.loadXML(std::string_view(text));
  // A page fragment may hold more than one element: it is read again inside one root.
  if (!read && page.parseError().reason.find(u"Extra content") != std::u16string::npos)
    read = page.loadXML(std::string_view("<sayvane-import>" + text + "</sayvane-import>"));
  // An HTML page (HTML5 leaves <meta> and <br> open) is read as browsers read it.
  if (!read && LooksLikeHtmlPage(text)) {
    read = page.loadHTML(text);
    if (!read) page.loadXML(std::string_view(text));  // the XML error is the one told
  }
  if (!read) {
    result.status = MathmlReadStatus::NotWellFormed;
    result.line = page.parseError().line;
    result.reason = page.parseError().reason;
    return result;
  }
  // The new nodes must come from the body's own document to be appended there. This handle is
  // declared before the reader, which keeps a reference to it, and so outlives it.
  const xml::Document oml = body.ownerDocument();
  PageReader reader(oml);
  const xml::Node root = page.documentElement();
  // The made root's children, or the file's own root as a child of its document.
  reader.Read(root.nodeName() == u"sayvane-import" ? root : page.asNode());
  // Text alone is not worth importing: without a formula the gathered paragraphs are discarded
  // with the reader.
  if (reader.Formulas() == 0) {
    result.status = MathmlReadStatus::NoFormula;
    return result;
  }
  for (const xml::Node& p : reader.Paragraphs()) body.appendChild(p);
  result.formulas = reader.Formulas();
  result.paragraphs = static_cast<int>(reader.Paragraphs().size());
  return result;
}

MathmlReadResult ReadMathmlFile(const std::string& path, xml::Node body) {
  // Binary mode hands the bytes over unchanged, with no line-end translation, so the byte order
  // mark and the line breaks reach ReadMathmlText as they are in the file.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    MathmlReadResult failed;
    failed.status = MathmlReadStatus::CannotOpen;
    return failed;
  }
  // The extra parentheses around the first iterator are required; without them the line would
  // declare a function instead of a string.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    MathmlReadResult failed;
    failed.status = MathmlReadStatus::CannotOpen;
    return failed;
  }
  return ReadMathmlText(bytes, body);
}

}  // namespace converter
