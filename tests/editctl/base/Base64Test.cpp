#include "editctl/base/Base64.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "editctl/base/TextBuffer.h"

namespace {

std::vector<std::uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

std::string Ascii(const std::u16string& s) { return {s.begin(), s.end()}; }

TEST(Base64Encode, ShortInputsAndPadding) {
  const struct {
    std::string_view input;
    std::string_view expected;
  } cases[] = {{"", ""}, {"a", "YQ=="}, {"ab", "YWI="}, {"abc", "YWJj"}, {"abca", "YWJjYQ=="},
               {"\xff\xfe\xfd", "//79"}, {"\xfb\xef", "++8="}};
  for (const auto& c : cases) {
    EXPECT_EQ(Base64EncodeA(Bytes(c.input), 0), c.expected) << c.input;
    EXPECT_EQ(Ascii(Base64EncodeW(Bytes(c.input), 0)), c.expected) << c.input;
  }
}

TEST(Base64Encode, LineBreaksFollowEveryNCharactersPaddingIncluded) {
  const std::vector<std::uint8_t> sixty(60, 'x');
  const std::string full = Base64EncodeA(sixty, 80);
  ASSERT_EQ(full.size(), 82u);
  EXPECT_EQ(full.substr(80), "\r\n");
  EXPECT_EQ(full.find('\r'), 80u);

  std::vector<std::uint8_t> sixtyOne(61, 'x');
  const std::string over = Base64EncodeA(sixtyOne, 80);
  ASSERT_EQ(over.size(), 86u);
  EXPECT_EQ(over.substr(80, 2), "\r\n");
  EXPECT_EQ(over.substr(82), "eA==");
  EXPECT_EQ(Ascii(Base64EncodeW(sixtyOne, 80)), over);

  // Padding counts towards the line: "YQ==" with N = 3 breaks after "YQ=".
  EXPECT_EQ(Base64EncodeA(Bytes("a"), 3), "YQ=\r\n=");
  EXPECT_EQ(Base64EncodeA(Bytes("a"), 4), "YQ==\r\n");
}

TEST(Base64Decode, StopRules) {
  const struct {
    std::u16string_view input;
    std::string_view expected;
  } cases[] = {
      {u"YWJj\r\nYQ==", "abca"},  // CR LF ignored inside
      {u"YWJjA=", "abc"},         // a lone value before the padding yields nothing
      {u"YW Jj", "a"},            // a space ends the data
      {u"", ""},
      {u"\r\n\t", ""},
      {u"YQ", "a"},
      {u"YWI", "ab"},
      {u"Y\tW\nJ\rj", "abc"},
      {u"YWJj=YWJj", "abc"},      // padding ends the data even mid-text
      {u"YW\u00e9Jj", "a"},       // a non-ASCII unit is no Base64 value
      {std::u16string_view(u"YW\0Jj", 5), "a"},
      {u"//79", "\xff\xfe\xfd"},
  };
  for (const auto& c : cases) {
    const auto bytes = Base64DecodeToGlobal(c.input);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.expected) << std::string(c.input.begin(), c.input.end());
  }
}

TEST(Base64Decode, NextValueSkipsLineBreaksAndStopsAtTheEnd) {
  std::u16string_view text = u"\r\n\tA=";
  std::size_t pos = 0;
  EXPECT_EQ(NextBase64Value(text, pos), 0);
  EXPECT_EQ(pos, 4u);
  EXPECT_EQ(NextBase64Value(text, pos), -1);
  EXPECT_EQ(pos, 5u);
  EXPECT_EQ(NextBase64Value(text, pos), -1);
  EXPECT_EQ(pos, 5u);
}

TEST(Base64, RandomRoundTripThroughEveryLineLength) {
  std::mt19937 random(20240613);
  for (int round = 0; round < 300; ++round) {
    std::vector<std::uint8_t> bytes(random() % 400);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    const std::size_t lineLength = std::array<std::size_t, 5>{0, 1, 4, 76, 80}[round % 5];
    const std::string narrow = Base64EncodeA(bytes, lineLength);
    const std::u16string wide = Base64EncodeW(bytes, lineLength);
    EXPECT_EQ(Ascii(wide), narrow);
    EXPECT_EQ(Base64DecodeToGlobal(wide), bytes) << "round " << round;
    if (lineLength > 0) {
      // Every line but the last is exactly lineLength characters.
      std::size_t start = 0, end;
      while ((end = narrow.find("\r\n", start)) != std::string::npos) {
        EXPECT_EQ(end - start, lineLength);
        start = end + 2;
      }
      EXPECT_LT(narrow.size() - start, lineLength);
    }
  }
}

TEST(Base64EncodeFile, EncodesTheWholeFileAndAnswersNulloptWhenUnreadable) {
  const std::filesystem::path dir = std::filesystem::path(SAYVANE_TEST_OUTPUT_DIR) / "frame_base64";
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "bytes.bin").string();
  {
    std::ofstream out(path, std::ios::binary);
    out.write("ab\0c", 4);
  }
  EXPECT_EQ(Base64EncodeFile(path, 0), std::optional<std::string>("YWIAYw=="));
  EXPECT_EQ(Base64EncodeFile(path, 4), std::optional<std::string>("YWIA\r\nYw==\r\n"));
  { std::ofstream truncate(path, std::ios::binary); }
  EXPECT_EQ(Base64EncodeFile(path, 80), std::optional<std::string>(""));
  EXPECT_EQ(Base64EncodeFile((dir / "missing.bin").string(), 80), std::nullopt);
  EXPECT_EQ(Base64EncodeFile(dir.string(), 80), std::nullopt);  // a folder is no file
}

TEST(TextBuffer, CountsColumnsAndBreaksLines) {
  TextBufferW buffer(2, 0);
  for (char c : std::string_view("abcde")) EXPECT_EQ(buffer.AppendChar(static_cast<std::uint8_t>(c)), 1);
  EXPECT_EQ(buffer.Text(), u"ab\r\ncd\r\ne");
  EXPECT_EQ(buffer.Column(), 1u);
  EXPECT_EQ(buffer.Length(), 9u);

  TextBufferA plain;
  EXPECT_EQ(plain.AppendChar(0xE9), 1);
  EXPECT_EQ(plain.Text(), "\xE9");
}

}  // namespace
