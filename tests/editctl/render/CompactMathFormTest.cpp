#include "editctl/render/CompactMathForm.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "editctl/base/Base64.h"

namespace {

xml::Node Parse(xml::Document& doc, std::string_view markup) {
  doc.setPreserveWhiteSpace(true);
  EXPECT_TRUE(doc.loadXML(markup)) << markup;
  return doc.documentElement();
}

// Whether the export gives a result, freeing it.
bool Encodes(const xml::Node* block) {
  char* text = OmlData_EncodingOML(block);
  std::free(text);
  return text != nullptr;
}

std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

std::string Utf8(const std::u16string& s) {
  std::string out;
  for (char16_t ch : s) out.push_back(static_cast<char>(ch));
  return out;
}

std::string Decoded(std::span<const std::uint8_t> bytes) {
  xml::Node out;
  if (!DecodeMathBlockBytes(bytes, &out)) return "-";
  return Utf8(out.xml());
}

TEST(CompactMathForm, ItalicUnitBothWays) {
  xml::Document doc;
  const xml::Node block = Parse(doc, "<mblock><munit italic=\"1\">x</munit></mblock>");
  const std::vector<std::uint8_t> bytes = {0x00, 0x10, 0x00, 0x00, 'x', 0x00, 0x09, 0x00, 0x0A, 0x07, 0x00};
  EXPECT_EQ(EncodeMathBlockBytes(block), bytes);
  EXPECT_EQ(Decoded(bytes), "<mblock><munit italic=\"1\">x</munit></mblock>");

  char* text = OmlData_EncodingOML(&block);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string(text), Base64EncodeA(bytes, 0));
  xml::Node out;
  EXPECT_EQ(OmlData_DecodingOML(Wide(text).c_str(), &out), 1);
  EXPECT_EQ(out.xml(), block.xml());
  EXPECT_EQ(out.parentNode().nodeName(), u"root");
  std::free(text);
}

// Formulas a user writes come back identical, and their form is a fixed point.
TEST(CompactMathForm, UserFormulasAreAFixedPoint) {
  const char* formulas[] = {
      // a fraction: x over y plus 1
      "<mblock><munit entity=\"1\" style=\"frac\">frac<mlink type=\"num\"><munit italic=\"1\">x</munit></mlink>"
      "<mlink type=\"den\"><munit italic=\"1\">y</munit><munit>+</munit><munit>1</munit></mlink></munit></mblock>",
      // a square root of a sum with a script
      "<mblock><munit entity=\"1\">sqrt<mlink type=\"body\"><munit italic=\"1\" bold=\"1\">a"
      "<mlink type=\"sup\"><munit>2</munit></mlink></munit><munit>+</munit>"
      "<munit italic=\"1\">b<mlink type=\"sub\"><munit>i</munit></mlink>"
      "<mlink type=\"sup\"><munit>2</munit></mlink></munit></mlink></munit></mblock>",
      // a two by two matrix in parentheses, and a marked error
      "<mblock><marray type=\"matrix\" rightpar=\")\"><melem><munit>1</munit></melem><melem><munit>0</munit></melem>"
      "<melem><munit>0</munit></melem><melem><munit error=\"1\">?</munit></melem></marray></mblock>",
      // Japanese text and nested arrays
      "<mblock><munit>\xE5\x80\xA4</munit><marray type=\"cases\"><melem><marray><melem/></marray></melem></marray></mblock>",
  };
  for (const char* markup : formulas) {
    xml::Document doc;
    const xml::Node block = Parse(doc, markup);
    const auto text = EncodeMathBlockText(block);
    ASSERT_TRUE(text.has_value()) << markup;
    ASSERT_FALSE(text->empty());
    xml::Node out;
    ASSERT_TRUE(DecodeMathBlockText(Wide(*text), &out)) << markup;
    EXPECT_EQ(out.xml(), block.xml());
    EXPECT_EQ(EncodeMathBlockText(out), text);
  }
}

// What the form does not keep gives no result rather than a different block.
TEST(CompactMathForm, BlocksBeyondTheFormGiveNothing) {
  std::string eightStyles = "<mblock>";
  for (int i = 0; i < 8; ++i) eightStyles += "<munit style=\"s" + std::to_string(i) + "\">a</munit>";
  eightStyles += "</mblock>";
  std::string eightLinks = "<mblock><munit>a";
  for (int i = 0; i < 8; ++i) eightLinks += "<mlink/>";
  eightLinks += "</munit></mblock>";
  const std::string cases[] = {
      "<mblock><munit italic=\"1\" entity=\"1\">x</munit></mblock>",  // attributes out of order
      "<mblock><munit color=\"red\">x</munit></mblock>",              // an attribute the form drops
      "<mblock><munit italic=\"true\">x</munit></mblock>",
      "<mblock> <munit>x</munit></mblock>",                           // white space between elements
      eightStyles,
      eightLinks,
  };
  for (const std::string& markup : cases) {
    xml::Document doc;
    const xml::Node block = Parse(doc, markup);
    EXPECT_FALSE(Encodes(&block)) << markup;
  }
  xml::Document doc;
  const xml::Node other = Parse(doc, "<math><munit>x</munit></math>");
  EXPECT_EQ(EncodeMathBlockText(other), std::string());  // writes no record
  EXPECT_FALSE(Encodes(&other));
  EXPECT_FALSE(Encodes(nullptr));
}

TEST(CompactMathForm, OutOfRangeIndexesDecodeAsAbsent) {
  // munit with style index 6 and text index 5 (lists empty), an mlink of type 3 without children
  EXPECT_EQ(Decoded(std::vector<std::uint8_t>{0, 0, 0, 0, 0x22, 0x4E, 0x01, 0x1B, 0x00}),
            "<munit entity=\"1\"><mlink/></munit>");
}

// Malformed bytes are refused without reading past them, however their counts lie.
TEST(CompactMathForm, MalformedInputIsRefused) {
  const std::vector<std::vector<std::uint8_t>> cases = {
      {},
      {0x00, 0x10, 0x00},                               // header cut short
      {0x00, 0x10, 0x00, 0x00, 'x'},                    // string without its NUL
      {0xF0, 0xFF, 0xFF, 0xFF, 0x00},                   // counts far past the data
      {0x00, 0x00, 0x00, 0x00},                         // no record
      {0x00, 0x00, 0x00, 0x00, 0x06, 0x00},             // unknown kind
      {0x00, 0x00, 0x00, 0x00, 0x00, 0x00},             // kind 0
      {0x00, 0x00, 0x00, 0x00, 0x09, 0x00, 0x07, 0x00}, // a child of unknown kind
      {0x00, 0x00, 0x00, 0x00, 0x0A, 0x07},             // munit cut short
      {0x00, 0x00, 0x00, 0x00, 0xF9, 0xFF, 0x0D, 0x00}, // 8191 children announced, one present
      {0x00, 0x00, 0x00, 0x00, 0x04, 0x00},             // marray cut short
  };
  for (const auto& bytes : cases) EXPECT_EQ(Decoded(bytes), "-") << ::testing::PrintToString(bytes);

  // Nesting one past the bound is refused; at the bound it decodes.
  auto nested = [](int depth) {
    std::vector<std::uint8_t> bytes = {0, 0, 0, 0};
    for (int i = 0; i < depth - 1; ++i) bytes.insert(bytes.end(), {0x0D, 0x00});  // melem, one child
    bytes.insert(bytes.end(), {0x05, 0x00});                                      // melem, no child
    return bytes;
  };
  EXPECT_NE(Decoded(nested(kMaxCompactDepth)), "-");
  EXPECT_EQ(Decoded(nested(kMaxCompactDepth + 1)), "-");

  xml::Node out;
  EXPECT_EQ(OmlData_DecodingOML(u"", &out), 0);
  EXPECT_EQ(OmlData_DecodingOML(u"!!!!", &out), 0);
  EXPECT_EQ(OmlData_DecodingOML(nullptr, &out), 0);
  EXPECT_EQ(OmlData_DecodingOML(u"AAAAAAYA", &out), 0);  // header, then kind 6
}

}  // namespace
