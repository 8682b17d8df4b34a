#include "editctl/base/DomHelpers.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <string>

#include "editctl/base/LineText.h"
#include "editctl/base/UiLanguage.h"
#include "platform/codetable/Glyphbank.h"
#include "platform/text/CharClass.h"
#include "platform/text/Encoding.h"
#include "platform/xml/TreeWalk.h"

namespace {

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f'; }

// Attributes live only on elements, so "@name" of the node is its attribute node of
// that name; looking it up directly keeps these readers cheap and independent of the
// document's selection language.
xml::Node AttributeNode(const xml::Node& node, std::string_view name) {
  if (node.isNull() || node.nodeType() != xml::NodeType::Element) return {};
  return node.getAttributeNode(name);
}

bool IsElementNamed(const xml::Node& node, std::u16string_view name) {
  return node.nodeType() == xml::NodeType::Element && node.nodeName() == name;
}

xml::Node FirstChildElement(const xml::Node& parent, std::u16string_view name) {
  for (xml::Node child = parent.firstChild(); child; child = child.nextSibling())
    if (IsElementNamed(child, name)) return child;
  return {};
}

bool HasScriptLink(const xml::Node& node, std::u16string_view upper, std::u16string_view lower) {
  if (node.isNull()) return false;
  for (xml::Node child = node.firstChild(); child; child = child.nextSibling()) {
    if (!IsElementNamed(child, u"mlink")) continue;
    const std::u16string type = child.getAttribute(std::string_view("type"));
    if (type == upper || type == lower) return true;
  }
  return false;
}

}  // namespace

std::u16string ReadAttributeText(const xml::Node& node, std::string_view name, std::u16string_view defaultText) {
  const xml::Node attribute = AttributeNode(node, name);
  if (attribute.isNull()) return std::u16string(defaultText);
  return attribute.nodeValue();
}

int ReadAttributeInt(const xml::Node& node, std::string_view name, int defaultValue) {
  const xml::Node attribute = AttributeNode(node, name);
  if (attribute.isNull()) return defaultValue;
  const std::u16string value = attribute.nodeValue();
  std::size_t i = 0;
  while (i < value.size() && IsSpace(value[i])) ++i;
  bool negative = false;
  if (i < value.size() && (value[i] == u'-' || value[i] == u'+')) negative = value[i++] == u'-';
  // Accumulate negatively so that INT_MIN is reachable; out-of-range values saturate.
  long long result = 0;
  for (; i < value.size() && text::IsAsciiDigit(value[i]); ++i) {
    result = result * 10 - (value[i] - u'0');
    if (result < -static_cast<long long>(INT_MAX) - 1) return negative ? INT_MIN : INT_MAX;
  }
  if (negative) return static_cast<int>(result);
  return result < -static_cast<long long>(INT_MAX) ? INT_MAX : static_cast<int>(-result);
}

double ReadAttributeDouble(const xml::Node& node, std::string_view name, double defaultValue) {
  const xml::Node attribute = AttributeNode(node, name);
  if (attribute.isNull()) return defaultValue;
  const std::u16string value = attribute.nodeValue();
  std::size_t i = 0;
  while (i < value.size() && IsSpace(value[i])) ++i;
  bool negative = false;
  if (i < value.size() && (value[i] == u'-' || value[i] == u'+')) negative = value[i++] == u'-';
  // Only ASCII can belong to a number; from_chars reads the longest number it can and
  // never looks at the process locale.
  std::string ascii;
  for (; i < value.size() && value[i] < 0x80; ++i) ascii.push_back(static_cast<char>(value[i]));
  if (ascii.empty() || ascii[0] == '-' || ascii[0] == '+') return 0.0;
  double result = 0.0;
  const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), result);
  if (error == std::errc::invalid_argument) return 0.0;
  if (error == std::errc::result_out_of_range) {
    // Tiny magnitudes round to zero, huge ones to infinity, as strtod answers.
    std::size_t exponent = ascii.find_first_of("eE");
    const bool tiny = exponent != std::string::npos && exponent + 1 < ascii.size() && ascii[exponent + 1] == '-';
    result = tiny ? 0.0 : HUGE_VAL;
  }
  return negative ? -result : result;
}

bool IsChemicalType(const xml::Node& node) {
  const xml::Node attribute = AttributeNode(node, "type");
  return !attribute.isNull() && attribute.nodeValue() == u"chemical";
}

bool HasLeftScript(const xml::Node& node) { return HasScriptLink(node, u"lsup", u"lsub"); }
bool HasRightScript(const xml::Node& node) { return HasScriptLink(node, u"rsup", u"rsub"); }

int InsertNodeAfter(const xml::Node& reference, const xml::Node& newNode) {
  if (reference.isNull() || newNode.isNull()) return 0;
  xml::Node parent = reference.parentNode();
  if (parent.isNull()) return 0;
  parent.insertBefore(newNode, reference.nextSibling());  // a null sibling appends
  return 1;
}

std::u16string CharElementText(const xml::Node& element) {
  if (element.isNull()) return {};
  const std::u16string text = element.text();
  const std::string style = text::Utf16ToUtf8(ReadAttributeText(element, "style"));
  const tagCODEDATA* record = FindEntity(text::Utf16ToUtf8(text).c_str(), 0, 0, style.c_str(), 0);
  // A record without a Unicode value has no character to give: keep the element's text.
  if (record != nullptr && record->unicode != 0) return std::u16string(1, static_cast<char16_t>(record->unicode));
  return text;
}

namespace {

void AppendPlainText(std::u16string& out, const xml::Node& node);

void AppendElementPlainText(std::u16string& out, const xml::Node& element) {
  const std::u16string name = element.nodeName();
  if (name == u"char" || name == u"munit") {
    out += CharElementText(element);
  } else if (name == u"i" || name == u"b" || name == u"box" || name == u"table" || name == u"cell" ||
             name == u"span" || name == u"a") {
    AppendPlainText(out, element);
  } else if (name == u"img") {
    std::u16string title = ReadAttributeText(element, "title");
    out += title.empty() ? ReadAttributeText(element, "alt") : title;
  } else if (name == u"p") {
    out += u'[';
    AppendPlainText(out, element);
    out += u']';
  } else if (name == u"ruby") {
    if (const xml::Node base = FirstChildElement(element, u"rb")) AppendPlainText(out, base);
    if (const xml::Node reading = FirstChildElement(element, u"rt")) {
      for (xml::Node child = reading.firstChild(); child; child = child.nextSibling()) {
        if (child.nodeType() != xml::NodeType::Text) continue;
        out += u'(';
        out += child.nodeValue();
        out += u')';
        break;
      }
    }
  } else if (name == u"mblock") {
    // A formula with structure (a script, fraction or root link, or an array) has no
    // faithful plain text; a run of plain units has.
    if (element.selectSingleNode(std::string_view("./munit/mlink|.//marray")))
      out += FormulaPlaceholder();
    else
      AppendPlainText(out, element);
  }
}

void AppendPlainText(std::u16string& out, const xml::Node& node) {
  for (xml::Node child = node.firstChild(); child; child = child.nextSibling()) {
    switch (child.nodeType()) {
      case xml::NodeType::Text: out += child.nodeValue(); break;
      case xml::NodeType::Element: AppendElementPlainText(out, child); break;
      default: break;
    }
  }
}

}  // namespace

std::u16string NodeToPlainText(const xml::Node& node) {
  std::u16string out;
  if (!node.isNull()) AppendPlainText(out, node);
  return out;
}

namespace {

// Length of the decimal number at the start of text ([sign] digits [. digits]
// [exponent]) when it is greater than 0; 0 otherwise.
std::size_t PositiveNumberLength(std::u16string_view text) {
  std::string ascii;
  for (char16_t c : text.substr(0, std::min<std::size_t>(text.size(), 64))) {
    if (c >= 0x80) break;
    ascii.push_back(static_cast<char>(c));
  }
  std::size_t start = 0;
  if (!ascii.empty() && ascii[0] == '+') start = 1;
  if (start >= ascii.size() || !(text::IsAsciiDigit(ascii[start]) || ascii[start] == '.')) return 0;
  double value = 0;
  const auto [end, error] = std::from_chars(ascii.data() + start, ascii.data() + ascii.size(), value);
  if (error != std::errc() || !(value > 0)) return 0;
  return static_cast<std::size_t>(end - ascii.data());
}

}  // namespace

bool UpdateVersionComment(const xml::Node& document, std::u16string_view versionText) {
  if (document.isNull() || versionText.empty()) return false;
  return UpdateVersionCommentIn(xml::FirstCommentBelow(document), versionText);
}

bool UpdateVersionCommentIn(xml::Node comment, std::u16string_view versionText) {
  if (comment.isNull() || versionText.empty()) return false;
  const std::u16string text = comment.nodeValue();
  constexpr std::u16string_view kVersion = u"Version ";
  const std::size_t found = text::FindIgnoreAsciiCase(text, kVersion);
  if (found == std::u16string::npos) return false;
  const std::size_t numberStart = found + kVersion.size();
  const std::size_t numberLength = PositiveNumberLength(std::u16string_view(text).substr(numberStart));
  if (numberLength == 0) return false;
  std::u16string updated = text.substr(0, numberStart);
  updated += versionText;
  updated += text.substr(numberStart + numberLength);
  comment.setNodeValue(std::u16string_view(updated));
  return true;
}

bool IsExtensibleArrow(const tagCODEDATA* record) {
  if (record == nullptr || record->category == nullptr) return false;
  // The category is looked up on each call rather than cached: the code table can be
  // unloaded and loaded again, which would leave a cached entry dangling.
  const tagCODECATEGORY* arrow = nullptr;
  for (int i = 0; i < nCategoryCount && pCategorys != nullptr; ++i) {
    if (text::EqualsIgnoreCase(std::string_view(pCategorys[i].name), std::string_view("Arrow"))) {
      arrow = &pCategorys[i];
      break;
    }
  }
  if (arrow == nullptr || record->category != arrow) return false;
  const char first = record->entityName != nullptr ? record->entityName[0] : '\0';
  return first == 'x' || first == 'X';
}
