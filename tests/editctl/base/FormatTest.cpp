#include "editctl/base/Format.h"

#include <gtest/gtest.h>

#include <clocale>
#include <climits>
#include <cstdint>

#include "editctl/base/TextBuffer.h"

namespace {

TEST(FormatText, PrintfConversions) {
  const struct {
    std::string actual;
    std::string_view expected;
  } cases[] = {
      {FormatText("%d,%d", 3, -4), "3,-4"},
      {FormatText("ruby_level_%d", 2), "ruby_level_2"},
      {FormatText("./melem[%d]", 0), "./melem[0]"},
      {FormatText("(%d)", 12), "(12)"},
      {FormatText("%5d|%-5d|%05d|%+d|% d", 42, 42, -42, 7, 7), "   42|42   |-0042|+7| 7"},
      {FormatText("%.3d|%.0d|%3.2d", 5, 0, 1), "005|| 01"},
      {FormatText("%u %x %X %o %#x %#o", 4000000000u, 255, 255, 8, 255, 8), "4000000000 ff FF 10 0xff 010"},
      {FormatText("%x|%u", -1, -1), "ffffffff|4294967295"},
      {FormatText("%hx", static_cast<short>(-1)), "ffff"},
      {FormatText("%lld %I64d %ld %zu", LLONG_MIN, 1LL << 40, -1L, std::size_t{9}), "-9223372036854775808 1099511627776 -1 9"},
      {FormatText("%c%c", 'o', 107), "ok"},
      {FormatText("%s|%-4s|%4s|%.2s", "abc", "ab", "ab", "abc"), "abc|ab  |  ab|ab"},
      {FormatText("%f %.2f %e %g %g", 1.5, 2.345, 12345.678, 0.0001, 1e20), "1.500000 2.35 1.234568e+04 0.0001 1e+20"},
      {FormatText("%08.3f|%-8.1f|%+.0f|%G", -3.14159, 2.5, 2.5, 1e-10), "-003.142|2.5     |+2|1E-10"},
      {FormatText("%f %f", 1.0 / 0.0, -1.0 / 0.0), "inf -inf"},
      {FormatText("%*d|%-*d|%.*f", 4, 1, 3, 2, 1, 0.25), "   1|2  |0.2"},
      {FormatText("%a", 1.0), "0x1p+0"},
      {FormatText("100%% %"), "100% %"},
      {FormatText("%w %ld", 1), "%w 1"},  // an unknown conversion stays as it is
  };
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected);
}

TEST(FormatText, MismatchedAndMissingArgumentsAreSafe) {
  const struct {
    std::string actual;
    std::string_view expected;
  } cases[] = {
      {FormatText("[%s]", 42), "[42]"},
      {FormatText("[%s]", 2.5), "[2.5]"},
      {FormatText("[%d]", "text"), "[text]"},
      {FormatText("[%d]", 3.99), "[3]"},
      {FormatText("[%d]", -3.99), "[-3]"},
      {FormatText("[%f]", 2), "[2.000000]"},
      {FormatText("[%s]", static_cast<const char*>(nullptr)), "[(null)]"},
      {FormatText("[%d|%s]"), "[|]"},
      {FormatText("[%n%d]", 1, 2), "[2]"},
      {FormatText("[%d]", 1e300), "[9200000000000000000]"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected);
}

TEST(FormatText, WideTextsBecomeUtf8AndPrecisionKeepsCharactersWhole) {
  EXPECT_EQ(FormatText("%s=%s", std::u16string(u"数式"), u"α"), "数式=α");
  EXPECT_EQ(FormatText("%.4s|", "数式"), "数|");  // 4 bytes hold one 3-byte character
  EXPECT_EQ(FormatText("%-7s|", "数式"), "数式 |");  // width counts bytes
}

TEST(FormatText, NumbersIgnoreTheProcessLocale) {
  const char* const locales[] = {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE", "ru_RU.UTF-8"};
  std::string previous = std::setlocale(LC_ALL, nullptr);
  const char* set = nullptr;
  for (const char* name : locales)
    if ((set = std::setlocale(LC_ALL, name)) != nullptr) break;
  EXPECT_EQ(FormatText("%.1f %g %e", 2.5, 0.5, 1.5), "2.5 0.5 1.500000e+00");
  std::setlocale(LC_ALL, previous.c_str());
  if (set == nullptr) GTEST_SKIP() << "no locale with a decimal comma is installed";
}

TEST(FormatBstr, FormatsWideWithNarrowOrWideTextArguments) {
  EXPECT_EQ(FormatBstr(u"%d,%d", 1, 2), u"1,2");
  EXPECT_EQ(FormatBstr(u"(%d)", -7), u"(-7)");
  EXPECT_EQ(FormatBstr(u"《%s》%s", "数式", std::u16string_view(u"𝑥")), u"《数式》𝑥");
}

TEST(PrintToBuffer, ReplacesTheContentAndAnswersItsLength) {
  std::string buffer = "old content";
  EXPECT_EQ(PrintToBuffer(buffer, "%s-%03d", "id", 7), 6u);
  EXPECT_EQ(buffer, "id-007");
  const std::string longText(100000, 'x');
  EXPECT_EQ(PrintToBuffer(buffer, "<%s>", longText), 100002u);
  EXPECT_EQ(AppendToBuffer(buffer, "!").size(), 100003u);
  std::u16string wide;
  EXPECT_EQ(CopyStringW(wide, u"abc"), u"abc");
  std::string narrow = "long old text";
  EXPECT_EQ(CopyStringA(narrow, "ab"), "ab");
}

}  // namespace
