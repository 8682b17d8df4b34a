// A small table set for the parser and export tests, and the paste export as a string.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/text/Encoding.h"
#include "platform/xml/Dom.h"
#include "texinterp/TexExports.h"
#include "texinterp/TexTables.h"

namespace texinterp::test {

class TexParseTest : public ::testing::Test {
protected:
  void SetUp() override {
    auto& tables = Tables();
    for (char c = 'a'; c <= 'z'; ++c) {
      tables.texToEntity[std::string(1, c)] = std::string(1, c);
      tables.italicNames.insert(std::string(1, c));
      const char upper = static_cast<char>(c - 'a' + 'A');
      tables.texToEntity[std::string(1, upper)] = std::string(1, upper);
      tables.italicNames.insert(std::string(1, upper));
    }
    for (char c = '0'; c <= '9'; ++c) tables.texToEntity[std::string(1, c)] = std::string(1, c);
    for (const auto* name : {"alpha", "beta", "sum", "prod", "lim", "int", "infty", "hat", "vec", "overline",
                             "underline", "ldots", "cdot", "frac", "S", "dot", "ddot"}) {
      tables.texToEntity[std::string("\\") + name] = name;
    }
    tables.texToEntity["\\sqrt"] = "smallsqrt";
    tables.texToEntity["+"] = "plus";
    tables.texToEntity["-"] = "minus";
    tables.texToEntity["="] = "equal";
    tables.texToEntity["("] = "leftpar";
    tables.texToEntity[")"] = "rightpar";
    tables.texToEntity["\\%"] = "parcent";
    tables.texToEntity["\\&"] = "ampersand";
    tables.texToEntity["\\{"] = "middleleftpar";
    tables.texToEntity["\\,"] = "QuarterSpace";
    tables.italicNames.insert("alpha");
    tables.ignoredCommands.insert("\\displaystyle");
    tables.layoutCommands.insert("\\parindent");
    tables.layoutCommands.insert("\\hskip");
  }
  void TearDown() override { ResetTables(); }

  // The pasted text's body as markup, or "" when the export found nothing.
 public:
  static std::string Paste(std::string_view source) {
    const std::string text(source);
    xml::Node body;
    if (!interpretTEXSTRtoXMLDOM(text.c_str(), &body)) return "";
    return text::Utf16ToUtf8(body.xml());
  }
};

}  // namespace texinterp::test
