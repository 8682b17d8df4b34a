// OML content into page content, node by node.
#include <cctype>
#include <charconv>

#include "htmlconv/Conversion.h"
#include "htmlconv/HtmlSafety.h"
#include "platform/codetable/CodeData.h"
#include "platform/codetable/Glyphbank.h"
#include "platform/text/Encoding.h"

namespace htmlconv {

namespace {

constexpr char kNoBreakSpace[] = "\xC2\xA0";
constexpr int kSpacesOfTab = 4;

// Span attributes the page keeps, each as a data attribute of the same name: what the
// document says about reading the text. Everything else (event handlers included) stays out.
constexpr std::string_view kSpanDataAttributes[] = {"yomi", "voice", "silent", "type"};

std::string Utf8(std::u16string_view text) { return text::Utf16ToUtf8(text); }

// One UTF-16 unit or a supplementary value as UTF-8.
std::string CodePointUtf8(char32_t c) {
  // A value above U+FFFF is split into a surrogate pair first: 0x1D400 less 0x10000 is 0xD400,
  // whose upper bits give 0xD835 and whose lower ten bits give 0xDC00.
  std::u16string units;
  if (c >= 0x10000) {
    c -= 0x10000;
    units += static_cast<char16_t>(0xD800 + (c >> 10));
    units += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  } else {
    units += static_cast<char16_t>(c);
  }
  return Utf8(units);
}

// The Unicode value of a code-table entity; 0 when unknown.
unsigned EntityUnicode(const std::u16string& name) {
  const std::string narrow = Utf8(name);
  const tagCODEDATA* record = FindEntity(narrow.c_str(), 0, 0, nullptr, 0);
  return record == nullptr ? 0 : record->unicode;
}

// A browser collapses runs of blanks and drops them at the ends, so those become no-break
// spaces; a single blank between two words stays a blank, or no English line would wrap.
void AppendText(HtmlNode& target, std::u16string_view text) {
  const std::string utf8 = Utf8(text);
  std::string out;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const char c = utf8[i];
    if (c != ' ') {
      out += c;
      continue;
    }
    // The neighbours are read from the source text, not from out, so the blanks of a run are
    // judged alike: a single blank between two letters stays, while two in a row both become
    // no-break spaces. The test sees one text node only, so a blank at its edge is replaced even
    // when an inline element follows. Comparing bytes is enough, since no byte of a multi-byte
    // UTF-8 character equals a blank.
    const bool between = i > 0 && i + 1 < utf8.size() && utf8[i - 1] != ' ' && utf8[i + 1] != ' ';
    out += between ? " " : kNoBreakSpace;
  }
  target.appendText(out, true);
}

// An id the page does not hold yet, or nothing.
std::optional<std::string> FreshId(const std::string& id, ConversionContext& context) {
  // The first element with an id keeps it; a later one with the same id is written without, so a
  // link to that place stays unambiguous.
  if (!IsPlainToken(id) || context.ids.count(id) != 0) return std::nullopt;
  context.ids.insert(id);
  return id;
}

void ConvertSpan(const xml::Node& source, HtmlNode& target, ConversionContext& context) {
  HtmlNode* span = target.appendElement("span");
  const std::string classes = PlainClassList(AttributeText(source, "class"));
  if (!classes.empty()) span->setAttribute("class", classes);
  if (const auto id = FreshId(AttributeText(source, "id"), context)) span->setAttribute("id", *id);
  const std::string style = SpanStyle(AttributeText(source, "style"));
  if (!style.empty()) span->setAttribute("style", style);
  for (std::string_view name : kSpanDataAttributes) {
    if (source.hasAttribute(name)) span->setAttribute("data-" + std::string(name), AttributeText(source, name));
  }
  // No link state is handed on: ConvertOmlElement finds an enclosing link again from the ancestors
  // of source.
  ConvertOmlElement(source, *span, context);
}

// A link keeps its text; its target only when it is a web or mail address or a place in
// the document.
void ConvertAnchor(const xml::Node& source, HtmlNode& target, ConversionContext& context, bool insideLink) {
  // HTML allows no link inside a link, so an inner one gives only its content to the outer element
  // and loses its id and target.
  if (insideLink) {
    ConvertOmlElement(source, target, context);
    return;
  }
  HtmlNode* a = target.appendElement("a");
  if (const auto id = FreshId(AttributeText(source, "id"), context)) a->setAttribute("id", *id);
  if (const auto href = SafeHref(AttributeText(source, "href"))) a->setAttribute("href", *href);
  // The ancestor walk in ConvertOmlElement starts at source itself, so the content converted here
  // already counts as inside a link.
  ConvertOmlElement(source, *a, context);
}

// A ruby rebuilt from its base (converted as content) and its reading (as text), with
// parentheses for browsers that show no ruby.
void ConvertRuby(const xml::Node& source, HtmlNode& target, ConversionContext& context) {
  const xml::Node base = source.selectSingleNode(std::string_view("rb"));
  const xml::Node reading = source.selectSingleNode(std::string_view("rt"));
  HtmlNode* ruby = target.appendElement("ruby");
  if (base) ConvertOmlElement(base, *ruby, context);
  // A missing or empty base gets a no-break space, so the reading has something to stand over.
  if (ruby->empty()) ruby->appendText(kNoBreakSpace, true);
  ruby->appendElement("rp")->appendText("(", false);
  HtmlNode* rt = ruby->appendElement("rt");
  // The reading is the rt's own text; elements inside it are not part of it.
  for (xml::Node child = reading ? reading.firstChild() : xml::Node(); child; child = child.nextSibling()) {
    if (child.nodeType() == xml::NodeType::Text || child.nodeType() == xml::NodeType::CData) {
      rt->appendText(Utf8(child.nodeValue()), true);
    }
  }
  ruby->appendElement("rp")->appendText(")", false);
}

void ConvertBox(const xml::Node& source, HtmlNode& target, ConversionContext& context) {
  HtmlNode* box = target.appendElement("span");
  box->setAttribute("class", "box");
  ConvertOmlElement(source, *box, context);
  if (box->empty()) box->appendText(kNoBreakSpace, true);
  // The blink children wrote nothing in the pass above, because ConvertElement has no case for
  // them. They are picked up here and go behind the box in target, not into it. The type is
  // compared in lower case: "RSup" gives a sup element, and a type outside the four names is left
  // out.
  for (xml::Node blink = source.firstChild(); blink; blink = blink.nextSibling()) {
    if (!blink.isElementNamed(u"blink") || !blink.hasChildNodes()) continue;
    std::string type = AttributeText(blink, "type");
    for (char& c : type) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const char* name = type == "sup" || type == "rsup" ? "sup" : type == "sub" || type == "rsub" ? "sub" : nullptr;
    if (name == nullptr) continue;
    ConvertOmlElement(blink, *target.appendElement(name), context);
  }
}

// What the ancestors of a node mean for its conversion; passed by value, so a change made for one
// branch could not reach its siblings.
struct ConversionState {
  bool insideLink = false;
};

void ConvertChildren(const xml::Node& source, HtmlNode& target, ConversionContext& context, ConversionState state);

// Writes one element by its name. Simple formatting, yomi and tex pass state on through
// ConvertChildren; span, ruby, a and box go through ConvertOmlElement, which works it out anew.
void ConvertElement(const xml::Node& child, HtmlNode& target, ConversionContext& context, ConversionState state) {
  const std::u16string name = child.nodeName();
  if (name == u"br") {
    target.appendElement("br");
    target.appendText("\r\n", false);
  } else if (name == u"img") {
    if (auto img = WritePictureFile(child, context)) target.append(std::move(img));
  } else if (name == u"i" || name == u"b" || name == u"u" || name == u"s" || name == u"sup" || name == u"sub") {
    ConvertChildren(child, *target.appendElement(Utf8(name)), context, state);
  } else if (name == u"char") {
    const unsigned u = EntityUnicode(child.text());
    // An unknown name gives 0 and fails the lower bound, as control characters do; nothing is
    // written then.
    if (u >= 0x20 && u < 0xFFFF) target.appendText(CodePointUtf8(u), true);
  } else if (name == u"ruby") {
    ConvertRuby(child, target, context);
  } else if (name == u"span") {
    ConvertSpan(child, target, context);
  } else if (name == u"a") {
    ConvertAnchor(child, target, context, state.insideLink);
  } else if (name == u"yomi") {
    ConvertChildren(child, target, context, state);
  } else if (name == u"tex") {
    // Built apart from the page and appended only when it received content, so an empty tex leaves
    // no empty span behind.
    auto span = HtmlNode::Element("span");
    span->setAttribute("class", "tex");
    ConvertChildren(child, *span, context, state);
    if (!span->empty()) target.append(std::move(span));
  } else if (name == u"box") {
    ConvertBox(child, target, context);
  } else if (name == u"table") {
    // Caught around the single table, so that the damage costs only this element and the siblings
    // after it are still converted.
    try {
      ConvertTable(child, target, context);
    } catch (const xml::DomError&) {
      ++context.damagedParts;
    }
  } else if (name == u"mblock" || name == u"MathBlock") {
    if (auto img = FormulaPicture(child, context)) target.append(std::move(img));
  }
  // Any other element (layers, reading marks, nested paragraphs) writes nothing.
}

void ConvertChildren(const xml::Node& source, HtmlNode& target, ConversionContext& context, ConversionState state) {
  for (xml::Node child = source.firstChild(); child; child = child.nextSibling()) {
    switch (child.nodeType()) {
      case xml::NodeType::Text:
        AppendText(target, child.nodeValue());
        break;
      case xml::NodeType::EntityReference: {
        const std::u16string name = child.nodeName();
        if (name == u"Space") {
          target.appendText(kNoBreakSpace, true);
        } else if (name == u"Tab") {
          // A browser would fold a tab character into one blank, hence the fixed run of no-break
          // spaces.
          for (int i = 0; i < kSpacesOfTab; ++i) target.appendText(kNoBreakSpace, true);
        } else if (const unsigned u = EntityUnicode(name); u >= 0x20) {
          target.appendText(CodePointUtf8(u), true);
        }
        break;
      }
      case xml::NodeType::Element:
        ConvertElement(child, target, context, state);
        break;
      default:
        break;
    }
  }
}

bool HoldsTableBelow(const xml::Node& node) {
  for (xml::Node child = node.firstChild(); child; child = child.nextSibling()) {
    if (child.nodeType() != xml::NodeType::Element) continue;
    if (child.isElementNamed(u"table")) return true;
    // A formula becomes one picture, so a table inside it never reaches the page as a table and is
    // not looked for.
    if (child.isElementNamed(u"mblock") || child.isElementNamed(u"MathBlock")) continue;
    if (HoldsTableBelow(child)) return true;
  }
  return false;
}

}  // namespace

void ConvertOmlElement(const xml::Node& source, HtmlNode& target, ConversionContext& context) {
  if (source.isNull()) return;
  ConversionState state;
  // The walk includes source and goes up to the root, so a conversion started deep inside a link
  // still knows about it.
  for (xml::Node up = source; up; up = up.parentNode()) {
    if (up.isElementNamed(u"a")) state.insideLink = true;
  }
  ConvertChildren(source, target, context, state);
}

bool HoldsTable(const xml::Node& paragraph) { return HoldsTableBelow(paragraph); }

std::string AttributeText(const xml::Node& node, std::string_view name, std::string_view fallback) {
  // The fallback stands only for an absent attribute; one that is present but empty gives empty
  // text.
  if (node.nodeType() != xml::NodeType::Element || !node.hasAttribute(name)) return std::string(fallback);
  return Utf8(node.getAttribute(name));
}

int AttributeInt(const xml::Node& node, std::string_view name, int fallback) {
  if (node.nodeType() != xml::NodeType::Element || !node.hasAttribute(name)) return fallback;
  std::string text = Utf8(node.getAttribute(name));
  const std::size_t first = text.find_first_not_of(" \t");
  const std::size_t last = text.find_last_not_of(" \t");
  text = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
  // std::from_chars accepts a minus sign but no plus sign, so a leading plus is taken off first.
  if (!text.empty() && text.front() == '+') text.erase(0, 1);
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used up: " +12 " is trimmed to 12 and accepted, while "12px" stops at
  // the p and throws. An empty value and one too large for an int throw as well, rather than
  // giving the fallback.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    throw xml::DomError(xml::DomErrorCode::WrongType,
                        "the attribute " + std::string(name) + " is not a whole number: " + text);
  }
  return value;
}

std::string FormatMeasure(double value, std::string_view unit) {
  if (value == 0) return "0" + std::string(unit);
  // Moves the value away from zero by a twentieth of the last printed decimal, so that a half
  // which binary stores slightly too low still rounds away from zero.
  value += value > 0 ? 0.0000005 : -0.0000005;
  char text[64];
  // Five decimals in the C locale, whatever the user's locale.
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 5);
  // With five decimals printed there is a point in the text, which keeps the zeros of a whole
  // number from being stripped: 30 goes from "30.00000" to "30." and then to "30".
  std::string out(text, result.ptr);
  while (!out.empty() && out.back() == '0') out.pop_back();
  while (!out.empty() && out.back() == '.') out.pop_back();
  return out + std::string(unit);
}

}  // namespace htmlconv
