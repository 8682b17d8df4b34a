// What the converter's tests share: the code table and the converter started once per
// test program, and the fixture documents they export.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/codetable/Glyphbank.h"
#include "converter/Converter.h"
#include "platform/xml/Dom.h"

namespace converter_test {

// Registered with ::testing::AddGlobalTestEnvironment by each test program.
class ConverterEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    ASSERT_EQ(GlyphbankPack_Initialize(), 1) << GlyphbankPack_LastError();
    ASSERT_EQ(XMLConverter_Initialize(), 1);
  }
  void TearDown() override { GlyphbankPack_Terminate(); }
};

// The round-trip fixtures (every .xml of fixtures/roundtrip), sorted by name.
inline std::vector<std::filesystem::path> RoundtripFixtures() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(SAYVANE_FIXTURES_DIR) / "roundtrip")) {
    if (entry.path().extension() == ".xml") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// A document file as the editor opens it; a failure is reported with its path.
inline xml::Document LoadDocument(const std::filesystem::path& file) {
  xml::Document document;
  EXPECT_TRUE(document.load(file.string())) << file;
  return document;
}

// A document of the given body markup, white space kept as the editor keeps it.
inline xml::Document ParseBody(const std::string& body) {
  xml::Document document;
  document.setPreserveWhiteSpace(true);
  EXPECT_TRUE(document.loadXML(std::string_view("<OrvaneDocument version=\"2.6\"><head/><body>" + body +
                                                "</body></OrvaneDocument>")));
  return document;
}

// A written file's bytes.
inline std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace converter_test
