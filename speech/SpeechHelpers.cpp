/*
 * Reads attributes with fallbacks, makes missing param elements, formats text, and loads text
 * files and INI sections. The three attribute readers go through AttributeOf, which turns a DOM
 * failure into an absent value, while the writers let such failures through. SetParamBool ends in
 * SetParamValue, and the printf-style functions share VFormat.
 */
#include "speech/SpeechHelpers.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/profile/PrivateProfile.h"
#include "platform/text/CodePage.h"
#include "platform/text/Encoding.h"
#include "platform/win/ThreadLocale.h"
#include "platform/xml/Document.h"
#include "platform/xml/DomError.h"

namespace {

// The attribute's text of an element, or nothing.
std::optional<std::u16string> AttributeOf(const xml::Node& node, std::string_view name) {
  try {
    if (node.isNull() || node.nodeType() != xml::NodeType::Element || !node.hasAttribute(name)) return std::nullopt;
    return node.getAttribute(name);
  } catch (const xml::DomError&) {
    return std::nullopt;
  }
}

// The text as a whole number of type T (blanks around it allowed), or nothing.
template <class T>
std::optional<T> WholeNumber(const std::u16string& text) {
  std::string ascii;
  for (char16_t c : text) {
    // A character outside ASCII, such as a full-width digit, makes the whole text no number, since
    // from_chars reads narrow characters only.
    if (c >= 0x80) return std::nullopt;
    ascii.push_back(static_cast<char>(c));
  }
  std::size_t start = ascii.find_first_not_of(" \t");
  std::size_t end = ascii.find_last_not_of(" \t");
  if (start == std::string::npos) return std::nullopt;
  // from_chars takes a minus sign but no plus, so the plus is stepped over here: " +12 " gives 12.
  if (ascii[start] == '+') ++start;
  T value{};
  const char* first = ascii.data() + start;
  const char* last = ascii.data() + end + 1;
  const auto [stop, error] = std::from_chars(first, last, value);
  // Both tests are needed: a number too large for T sets error, while "12px" parses as 12 without
  // error but leaves stop before last.
  if (error != std::errc() || stop != last) return std::nullopt;
  return value;
}

// One step of a path: param[@name='mode'] gives the name "param", the attribute "name" and the
// value "mode".
struct Step {
  std::string name;
  std::string attribute;  // empty: no test
  std::string value;
};

// The path's steps: cut at "." and "/" outside brackets; empty steps dropped.
std::vector<Step> StepsOf(std::string_view path) {
  std::vector<Step> steps;
  std::string piece;
  int depth = 0;
  auto flush = [&] {
    // A leading "./" arrives here twice with an empty piece, once for the dot and once for the
    // slash, and yields no step.
    if (piece.empty()) return;
    Step s;
    const std::size_t open = piece.find('[');
    s.name = piece.substr(0, open);
    if (open != std::string::npos) {
      const std::size_t at = piece.find('@', open);
      const std::size_t equals = piece.find('=', open);
      if (at != std::string::npos && equals != std::string::npos && at < equals) {
        s.attribute = piece.substr(at + 1, equals - at - 1);
        std::string v = piece.substr(equals + 1);
        // The piece runs to its end, so the value still carries the closing bracket. That goes
        // first, then one matching pair of quotes: 'mode'] becomes mode.
        if (!v.empty() && v.back() == ']') v.pop_back();
        if (v.size() >= 2 && (v.front() == '\'' || v.front() == '"') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
        s.value = v;
      }
    }
    steps.push_back(std::move(s));
    piece.clear();
  };
  for (char c : path) {
    if (c == '[') ++depth;
    if (c == ']') --depth;
    if (depth == 0 && (c == '.' || c == '/')) {
      flush();
    } else {
      piece.push_back(c);
    }
  }
  flush();
  return steps;
}

// Formats in two passes, one to measure and one to write. Measuring uses up an argument list, so
// it works on a copy. A formatting error and an empty result both give an empty string.
std::string VFormat(const char* format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  const int size = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (size <= 0) return {};
  // One byte more than the text, for the null that vsnprintf writes at the end; the resize below
  // drops it again.
  std::string out(static_cast<std::size_t>(size) + 1, '\0');
  std::vsnprintf(out.data(), out.size(), format, args);
  out.resize(static_cast<std::size_t>(size));
  return out;
}

}  // namespace

std::u16string GetAttributeText(const xml::Node& node, std::string_view name, std::u16string_view defaultText) {
  return AttributeOf(node, name).value_or(std::u16string(defaultText));
}

int GetAttributeInt(const xml::Node& node, std::string_view name, int defaultValue) {
  const std::optional<std::u16string> text = AttributeOf(node, name);
  return text ? WholeNumber<int>(*text).value_or(defaultValue) : defaultValue;
}

double GetAttributeDouble(const xml::Node& node, std::string_view name, double defaultValue) {
  const std::optional<std::u16string> text = AttributeOf(node, name);
  if (!text) return defaultValue;
  const std::optional<double> value = WholeNumber<double>(*text);
  // from_chars also reads "inf" and "nan" as doubles; the finite test sends those to the default.
  return value && std::isfinite(*value) ? *value : defaultValue;
}

void SetParamValue(const xml::Node& node, std::string_view path, std::u16string_view value) {
  xml::Node target = node.selectSingleNode(path);
  if (target.isNull()) {
    xml::Document doc = node.ownerDocument();
    // The walk starts again at node because the front part of the path may exist already; only the
    // steps not found are added.
    xml::Node current = node;
    for (const Step& step : StepsOf(path)) {
      std::string pattern = "./" + step.name;
      if (!step.attribute.empty()) pattern += "[@" + step.attribute + "='" + step.value + "']";
      // The pattern puts the value between single quotes, so a step that holds a single quote
      // itself cannot be looked up this way and is appended directly.
      xml::Node next = step.attribute.find('\'') == std::string::npos && step.value.find('\'') == std::string::npos
                           ? current.selectSingleNode(std::string_view(pattern))
                           : xml::Node();
      if (next.isNull()) {
        next = current.appendChild(doc.createElement(std::string_view(step.name)));
        // With the tested attribute set, the new element matches the same step the next time the
        // path is looked up.
        if (!step.attribute.empty()) next.setAttribute(std::string_view(step.attribute), std::string_view(step.value));
        current.appendChild(doc.createTextNode(std::u16string_view(u"\r\n")));
      }
      current = next;
    }
    target = current;
  }
  target.setAttribute(std::u16string_view(u"value"), value);
}

void SetParamBool(const xml::Node& node, std::string_view path, bool flag) {
  SetParamValue(node, path, flag ? u"true" : u"false");
}

std::string FormatString(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string out = VFormat(format, args);
  va_end(args);
  return out;
}

// The arguments are formatted as narrow text before the conversion, so %s takes UTF-8 here, not
// UTF-16.
std::u16string FormatStringW(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string out = VFormat(format, args);
  va_end(args);
  return text::Utf8ToUtf16(out);
}

std::string FormatStringV(const char* format, va_list args) { return VFormat(format, args); }

bool IsJapaneseThreadLocale() { return IsJapaneseLocale(GetThreadLocale()); }
void SetSpeechThreadLocale(unsigned localeId) { SetThreadLocale(localeId); }

std::optional<std::u16string> LoadTextFileAsUnicode(const std::string& path, unsigned* codePage,
                                                    std::u16string* description) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The first candidate that decodes the bytes wins. The two optional outputs are written only
  // then, so they keep their old values when nothing is returned.
  for (text::CodePage candidate : text::DetectCodePages(bytes)) {
    std::optional<std::u16string> decoded = text::DecodeCodePage(bytes, candidate);
    if (!decoded) continue;
    if (codePage != nullptr) *codePage = candidate;
    if (description != nullptr) *description = text::CodePageDescription(candidate);
    if (!decoded->empty() && decoded->front() == u'\uFEFF') decoded->erase(0, 1);
    return decoded;
  }
  return std::nullopt;
}

std::vector<std::u16string> ReadProfileSectionLines(std::u16string_view file, const char16_t* section) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(std::filesystem::path(text::Utf16ToUtf8(file)), ec);
  if (ec || size == 0) return {};
  // Sized from the file's bytes with two characters to spare for closing nulls: a file of 100
  // bytes gets room for 102 characters.
  std::u16string buffer(static_cast<std::size_t>(size) + 2, u'\0');
  const std::u16string path(file);
  const DWORD got = GetPrivateProfileSectionW(section, buffer.data(), static_cast<DWORD>(buffer.size()), path.c_str());
  std::vector<std::u16string> lines;
  // The lines lie one after another, each ended by a null. For "a=1", null, "b=2", null they start
  // at 0 and 4; the walk stops at got or at an empty line.
  for (std::size_t at = 0; at < got && buffer[at] != u'\0';) {
    const std::size_t end = buffer.find(u'\0', at);
    lines.emplace_back(buffer.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}
