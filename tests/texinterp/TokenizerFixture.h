// Tables for the tokenizer tests: only the entries the cases need, filled directly and
// reset after each test, and a reader that cuts a whole source into tokens.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "texinterp/TexTables.h"

namespace texinterp::test {

using Tokens = std::vector<std::pair<int, std::string>>;

class TokenizerTablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& tables = Tables();
    for (const char* key : {"\\alpha", "\\ldots", "\\sum", "\\hat", "\\underline", "\\int", "\\sqrt", "\\frac"})
      tables.texToEntity[key] = std::string(key + 1);
    tables.texToEntity["\\sqrt"] = "smallsqrt";
    tables.texToEntity["\\,"] = "QuarterSpace";
    tables.texToEntity["\\{"] = "middleleftpar";
    tables.texToEntity["\\%"] = "parcent";
    tables.texToEntity["+"] = "plus";
    tables.texToEntity["("] = "leftpar";
    tables.texToEntity[")"] = "rightpar";
    tables.texToEntity["x"] = "x";
    tables.texToEntity["1"] = "1";
    tables.texToEntity["\xEF\xBC\x81"] = "exclamation";  // the full-width "！", not "!"
    tables.ignoredCommands = {"\\displaystyle", "\\noindent"};
  }
  void TearDown() override { ResetTables(); }
};

}  // namespace texinterp::test
