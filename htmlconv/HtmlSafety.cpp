/*
 * Checks strings bound for CSS, class attributes and links against small grammars, and encodes
 * names for use in URLs. The functions share no state, so they can be called in any order. Those
 * returning an optional refuse a value with nullopt, while SpanStyle and PlainClassList drop the
 * items that do not fit and keep the rest. SpanStyle gets its values from CssColor, and
 * PlainClassList and SafeHref both rest on IsPlainToken.
 */
#include "htmlconv/HtmlSafety.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace htmlconv {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsHex(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  // The cast matters because std::tolower is undefined for negative values, which bytes above 0x7F
  // give where char is signed.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Spelled in lower case because CssLength lowers the unit before looking it up here, so "12PT"
// comes out as "12pt".
constexpr std::array<std::string_view, 10> kUnits = {"mm", "cm", "in", "pt", "pc", "px", "em", "ex", "rem", "%"};

}  // namespace

std::optional<std::string> CssLength(std::string_view text) {
  text = Trim(text);
  std::size_t i = 0;
  if (i < text.size() && text[i] == '-') ++i;
  const std::size_t digitsStart = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  // A digit must come before any point, so ".5", "+1" and a lone "-" are refused.
  if (i == digitsStart) return std::nullopt;
  if (i < text.size() && text[i] == '.') {
    ++i;
    const std::size_t fraction = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    if (i == fraction) return std::nullopt;
  }
  const std::string number(text.substr(0, i));
  // Whatever follows the number counts as the unit, so trailing junk or an inner space fails the
  // lookup: "12 pt" leaves " pt", which is not listed.
  const std::string unit = Lower(text.substr(i));
  if (unit.empty()) {
    // Zero is recognised by its characters, without conversion: "0.00" and "-0" stay bare, while
    // "1.5" becomes "1.5px".
    const bool zero =
        std::all_of(number.begin(), number.end(), [](char c) { return c == '0' || c == '.' || c == '-'; });
    return zero ? number : number + "px";
  }
  if (std::find(kUnits.begin(), kUnits.end(), unit) == kUnits.end()) return std::nullopt;
  return number + unit;
}

std::optional<std::string> CssFontFamily(std::string_view text) {
  if (text.empty() || text.find("--") != std::string_view::npos) return std::nullopt;
  for (char c : text) {
    // Without the cast, UTF-8 bytes above 0x7F could be negative and compare below 0x20, which
    // would refuse font names outside ASCII.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return std::nullopt;
    if (std::string_view("'\"\\<>{};").find(c) != std::string_view::npos) return std::nullopt;
  }
  return std::string(text);
}

std::optional<std::string> CssColor(std::string_view text) {
  text = Trim(text);
  if (text.empty()) return std::nullopt;
  if (text.front() == '#') {
    const std::string_view digits = text.substr(1);
    const std::size_t n = digits.size();
    if ((n == 3 || n == 4 || n == 6 || n == 8) && std::all_of(digits.begin(), digits.end(), IsHex)) {
      return std::string(text);
    }
    return std::nullopt;
  }
  const std::string lower = Lower(text);
  for (std::string_view function : {"rgb(", "rgba("}) {
    // The bracket is part of the prefix, so "rgba(" does not match "rgb(" and falls to the second
    // round.
    if (lower.rfind(function, 0) == 0 && lower.back() == ')') {
      // Cuts off the prefix and the closing bracket: "rgb(1,2,3)" has 10 characters, so 10 - 4 - 1
      // = 5 are kept, "1,2,3".
      const std::string_view inside =
          std::string_view(lower).substr(function.size(), lower.size() - function.size() - 1);
      const bool numeric = std::all_of(inside.begin(), inside.end(), [](char c) {
        return IsDigit(c) || c == ',' || c == '.' || c == ' ' || c == '%';
      });
      return numeric ? std::optional<std::string>(lower) : std::nullopt;
    }
  }
  // The word is not looked up among known colour names, so keywords such as "inherit" pass too.
  if (std::all_of(text.begin(), text.end(), IsAsciiAlpha) && text.size() <= 32) return lower;
  return std::nullopt;
}

std::string SpanStyle(std::string_view style) {
  std::string out;
  while (!style.empty()) {
    const std::size_t end = style.find(';');
    const std::string_view declaration = style.substr(0, end);
    // The last declaration may lack a semicolon; emptying the view then ends the loop.
    style = end == std::string_view::npos ? std::string_view() : style.substr(end + 1);
    const std::size_t colon = declaration.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string property = Lower(Trim(declaration.substr(0, colon)));
    if (property != "color" && property != "background-color") continue;
    // CssColor trims the value itself, so "Color: Red; width: 3px" gives "color:red;".
    if (const auto colour = CssColor(declaration.substr(colon + 1))) out += property + ":" + *colour + ";";
  }
  return out;
}

bool SafeDocumentCss(std::string_view css) {
  return css.find('<') == std::string_view::npos && css.find("--") == std::string_view::npos;
}

bool IsPlainToken(std::string_view text) {
  return !text.empty() && text.size() <= 256 && std::all_of(text.begin(), text.end(), [](char c) {
    return IsDigit(c) || IsAsciiAlpha(c) || c == '-' || c == '_';
  });
}

std::string PlainClassList(std::string_view classes) {
  std::string out;
  while (!classes.empty()) {
    const std::size_t space = classes.find_first_of(" \t\r\n");
    const std::string_view token = classes.substr(0, space);
    classes = space == std::string_view::npos ? std::string_view() : classes.substr(space + 1);
    // Neighbouring separators produce empty tokens, which are refused here, so the result has
    // single spaces: "a  b! c" gives "a c".
    if (!IsPlainToken(token)) continue;
    if (!out.empty()) out += ' ';
    out += token;
  }
  return out;
}

std::optional<std::string> SafeHref(std::string_view href) {
  href = Trim(href);
  if (href.empty()) return std::nullopt;
  if (href.front() == '#') {
    if (IsPlainToken(href.substr(1))) return std::string(href);
    return std::nullopt;
  }
  // Must come before the colon test, which would refuse a bare token: "note1" becomes "#note1",
  // but "page.html" goes on and is refused.
  if (IsPlainToken(href)) return "#" + std::string(href);
  const std::size_t colon = href.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string scheme = Lower(href.substr(0, colon));
  if (scheme != "http" && scheme != "https" && scheme != "ftp" && scheme != "mailto") return std::nullopt;
  // The three schemes that name a host need "//" after the colon; mailto addresses have none.
  if (scheme != "mailto" && href.substr(colon + 1).rfind("//", 0) != 0) return std::nullopt;
  std::string out;
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char c : href) {
    const auto byte = static_cast<unsigned char>(c);
    // A percent sign passes unchanged, so escapes already in the link are not encoded twice. Each
    // byte is encoded by itself: U+00E9 is C3 A9 in UTF-8 and becomes "%C3%A9".
    if (byte <= 0x20 || byte >= 0x7F || c == '"' || c == '<' || c == '>' || c == '\\' || c == '`' || c == '{' ||
        c == '}' || c == '|' || c == '^') {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else {
      out += c;
    }
  }
  return out;
}

std::string PercentEncodeSegment(std::string_view utf8) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    // Unlike in SafeHref, a percent sign is encoded here, as "%25", because the input is a plain
    // name and not yet a URL. A slash becomes "%2F" and so cannot split the segment.
    if (IsDigit(c) || IsAsciiAlpha(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
  return out;
}

}  // namespace htmlconv
