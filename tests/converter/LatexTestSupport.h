// What the LaTeX tests share: the structure of formulas, to compare a formula with the
// one read back from its LaTeX, and the TeX Live programs run on written files.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "platform/codetable/Glyphbank.h"
#include "platform/text/Encoding.h"
#include "platform/xml/Dom.h"

namespace latex_test {

inline std::string Utf8(const std::u16string& s) { return text::Utf16ToUtf8(s); }

// The structure of math content: unit texts, link types and nesting, array types and
// rows, the style a span fixes; other attributes (italic, style) left out.
inline std::string Structure(const xml::Node& parent) {
  std::string out;
  for (xml::Node child = parent.firstChild(); child; child = child.nextSibling()) {
    if (child.nodeType() != xml::NodeType::Element) continue;
    const std::string name = Utf8(child.nodeName());
    if (name == "munit") {
      std::string text;
      for (xml::Node t = child.firstChild(); t; t = t.nextSibling()) {
        if (t.nodeType() == xml::NodeType::Text) text += Utf8(t.nodeValue());
      }
      // A symbol compares by its character: "=" and the entity "equal" are one symbol.
      const tagCODEDATA* record =
          Utf8(child.getAttribute(std::string_view("entity"))) == "1" ? FindEntity(text.c_str(), 0, 0, nullptr, 0)
                                                                      : nullptr;
      if (record != nullptr && record->unicode >= 0x20 && !record->IsStructur()) {
        text.clear();
        text::AppendCodePoint(text, record->unicode);
      }
      if (text == "-") text = "\u2212";  // a formula's hyphen-minus is the minus sign
      std::map<std::string, std::string> links;
      for (xml::Node link = child.firstChild(); link; link = link.nextSibling()) {
        if (!link.isElementNamed(u"mlink")) continue;
        std::string type = Utf8(link.getAttribute(std::string_view("type")));
        if (Utf8(link.getAttribute(std::string_view("mode"))) == "2") type += "2";
        // A root's index stands in `upper` or, as the interpreter writes it, in `lsup`.
        if (record != nullptr && record->IsSqrt() && type == "lsup") type = "upper";
        links[type] += Structure(link);
      }
      out += text;
      for (const auto& [type, content] : links) out += type + "{" + content + "}";
      out += " ";
    } else if (name == "marray") {
      out += "[" + Utf8(child.getAttribute(std::string_view("type")));
      for (xml::Node row = child.firstChild(); row; row = row.nextSibling()) {
        if (row.isElementNamed(u"melem")) out += "|" + Structure(row);
      }
      out += "] ";
    } else {
      const std::string style = Utf8(child.getAttribute(std::string_view("displaystyle")));
      out += name + (style.empty() ? "" : "[" + style + "]") + "{" + Structure(child) + "} ";
    }
  }
  return out;
}

inline bool HasTool(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// A command run in a folder, its output dropped; the shell's status.
inline int RunIn(const std::filesystem::path& folder, const std::string& command) {
  return std::system(("cd '" + folder.string() + "' && " + command + " >/dev/null 2>&1 </dev/null").c_str());
}

}  // namespace latex_test
