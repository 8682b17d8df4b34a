#include "editctl/markup/PastedText.h"

#include "editctl/base/LibraryModes.h"
#include "platform/text/Encoding.h"
#include "texinterp/TexExports.h"

namespace pasted_text {

namespace {

// One `p` per line: CR LF counts as LF, a final LF gives an empty last paragraph.
xml::Node LiteralTextBody(xml::Document& doc, std::u16string_view text) {
  xml::Node body = doc.appendChild(doc.createElement(std::string_view("body")));
  std::size_t start = 0;
  for (;;) {
    const std::size_t lf = text.find(u'\n', start);
    std::u16string_view line = text.substr(start, lf == std::u16string_view::npos ? std::u16string_view::npos : lf - start);
    if (!line.empty() && line.back() == u'\r' && lf != std::u16string_view::npos) line.remove_suffix(1);
    xml::Node p = body.appendChild(doc.createElement(std::string_view("p")));
    if (!line.empty()) p.appendChild(doc.createTextNode(line));
    if (lf == std::u16string_view::npos) break;
    start = lf + 1;
  }
  return body;
}

// Whether reading the text as TeX would drop characters: an unescaped "%" comments out
// the rest of its line, an unpaired "$" swallows the rest of the text into a formula.
// A paired "$...$" is a formula the writer meant, and "\%", "\$" are escaped signs.
bool TexReadingLosesText(std::u16string_view text) {
  int dollars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\\') {
      ++i;  // the escaped character stands for itself
    } else if (text[i] == u'%') {
      return true;
    } else if (text[i] == u'$') {
      ++dollars;
    }
  }
  return dollars % 2 != 0;
}

// Whether the text marks its formulas itself ("$", "\(", "\[" or an environment):
// then it is read as its writer marked it.
bool MarksItsFormulas(std::string_view text) {
  for (std::string_view mark : {"$", "\\(", "\\[", "\\begin"}) {
    if (text.find(mark) != std::string_view::npos) return true;
  }
  return false;
}

bool Holds(const xml::Node& body, std::string_view pattern) {
  return !body.isNull() && !body.selectSingleNode(pattern).isNull();
}

// A line of TeX written without "$" that is a formula: read as text, some of it is left
// as TeX source (a script sign or a command of mathematics has no meaning in text),
// while read as a formula every part of it is understood.
bool IsUnmarkedFormula(std::string_view line) {
  const auto first = line.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return false;
  xml::Node asText;
  if (!interpretTEXSTRtoXMLDOM(std::string(line).c_str(), &asText) || !Holds(asText, ".//tex") ||
      Holds(asText, ".//mblock")) {
    return false;
  }
  xml::Node asFormula;
  const std::string formula = "$" + std::string(line.substr(first)) + "$";
  return interpretTEXSTRtoXMLDOM(formula.c_str(), &asFormula) && Holds(asFormula, ".//mblock") &&
         !Holds(asFormula, ".//tex");
}

}  // namespace

bool InterpretPastedTex(const std::string& text, xml::Node* body) {
  if (MarksItsFormulas(text)) return interpretTEXSTRtoXMLDOM(text.c_str(), body);
  std::string source;
  std::size_t start = 0;
  for (;;) {
    const std::size_t lf = text.find('\n', start);
    std::string_view line = std::string_view(text).substr(start, lf == std::string::npos ? std::string::npos : lf - start);
    std::string_view ending;
    if (!line.empty() && line.back() == '\r') {
      ending = "\r";
      line.remove_suffix(1);
    }
    if (IsUnmarkedFormula(line)) {
      const std::size_t from = line.find_first_not_of(" \t");
      const std::size_t to = line.find_last_not_of(" \t") + 1;
      source.append(line.substr(0, from)).append("$").append(line.substr(from, to - from)).append("$");
      source.append(line.substr(to));
    } else {
      source.append(line);
    }
    source.append(ending);
    if (lf == std::string::npos) break;
    source.push_back('\n');
    start = lf + 1;
  }
  return interpretTEXSTRtoXMLDOM(source.c_str(), body);
}

Read ReadPastedText(xml::Document& holder, std::u16string_view text) {
  Read read;
  if (Qlt_GetUseTexInterpreter() != 0 && text::IsAnsiRepresentable(text)) {
    if (!TexReadingLosesText(text)) {
      read.tex = true;
      if (!InterpretPastedTex(text::Utf16ToUtf8(text), &read.body)) read.body = xml::Node();
      return read;
    }
    read.literalForTex = true;
  }
  read.body = LiteralTextBody(holder, text);
  return read;
}

}  // namespace pasted_text
