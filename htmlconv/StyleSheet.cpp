// The converter's own rules in the page's style element.
#include "htmlconv/Conversion.h"
#include "htmlconv/HtmlSafety.h"

namespace htmlconv {

void WriteHtmlStyle(const xml::Node& body, HtmlNode& style) {
  // Document values reach CSS only when they fit their grammar; the rest is left out.
  const std::optional<std::string> face = CssFontFamily(AttributeText(body, "fontface"));
  const std::optional<std::string> size = CssLength(AttributeText(body, "fontsize"));
  std::string css;
  if (face && size) {
    css += "\r\nbody\r\n{\r\n    font-family:'" + *face + "';\r\n    font-size:" + *size + ";\r\n}\r\n";
  }
  css += "p\r\n{\r\n    margin:0 0 0.5em 0;\r\n}\r\n";
  css += "div.p\r\n{\r\n    margin:0 0 0.5em 0;\r\n}\r\n";
  css += "    span.tex\r\n{\r\n    font-family:serif;\r\n";
  if (size) css += "    font-size:" + *size + ";\r\n";
  css += "    color:#E00000;\r\n}\r\n";
  css += "    span.box\r\n{\r\n    border:solid 1pt black;\r\n}\r\n";
  css += "img.math\r\n{\r\n    vertical-align:middle;\r\n    margin:0;\r\n    padding:0;\r\n    border:none;\r\n}\r\n";
  // What the table attributes of older pages said: no space between cells, 2pt inside.
  css += "table.oml\r\n{\r\n    border-collapse:separate;\r\n    border-spacing:0;\r\n}\r\n";
  css += "table.oml td\r\n{\r\n    padding:2pt;\r\n}\r\n";
  style.appendText("\r\n", false);
  style.append(HtmlNode::Comment(css));
  style.appendText("\r\n", false);
}

}  // namespace htmlconv
