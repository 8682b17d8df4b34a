// What document content may become in a page. A document is outside input: its texts
// reach the page only as escaped text or attribute values (HtmlTree), and the few places
// where they would reach CSS or a link are checked here against narrow grammars. A value
// that does not fit is left out, never repaired into something else.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace htmlconv {

// A CSS length: number, then an optional unit of the listed ones.
//   length = ["-"] digits ["." digits] [unit]
//   unit   = "mm" | "cm" | "in" | "pt" | "pc" | "px" | "em" | "ex" | "rem" | "%"
// A unitless number other than 0 is taken as pixels (CSS refuses bare numbers). Nothing
// when the text does not fit.
std::optional<std::string> CssLength(std::string_view text);
// A font family name to be written between single quotes: nothing when it holds a quote,
// a backslash, "<", ">", braces, ";", a control character or "--", or is empty.
std::optional<std::string> CssFontFamily(std::string_view text);
// A colour: "#" and 3, 4, 6 or 8 hex digits; rgb()/rgba() of numbers; a word of letters.
std::optional<std::string> CssColor(std::string_view text);
// The colour declarations of a span's style text rebuilt from the listed properties
// ("color", "background-color") with checked values; empty when none survives.
std::string SpanStyle(std::string_view style);
// Whether a style sheet of the document may be written into the page's style element:
// it holds neither "<" (which could end the element) nor "--" (which could end the
// comment it travels in).
bool SafeDocumentCss(std::string_view css);

// Whether the text is one token of letters, digits, "-" and "_" (ids, class names).
bool IsPlainToken(std::string_view text);
// A class attribute: its plain tokens, others dropped; empty when none survives.
std::string PlainClassList(std::string_view classes);

// The target of a document link as a page may carry it: http, https, ftp and mailto
// addresses, percent-encoded where they hold spaces or characters outside ASCII; a link
// inside the document ("#" and a plain token, or a bare plain token). Nothing for any
// other scheme (javascript:, data:, file:, ...).
std::optional<std::string> SafeHref(std::string_view href);

// One path segment of a relative URL: unreserved characters as they stand, every other
// byte of its UTF-8 form as %XX.
std::string PercentEncodeSegment(std::string_view utf8);

}  // namespace htmlconv
