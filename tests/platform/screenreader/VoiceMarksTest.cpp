#include "platform/screenreader/VoiceMarks.h"

#include <gtest/gtest.h>

#include <string>

namespace screenreader {
namespace {

TEST(VoiceMarks, NoMarkReachesAnEngine) {
  struct Case {
    std::string in;
    std::string out;
  };
  const std::string block = "\a\x03-1,-1,-1,-1,-1,-1,-1,-1,-1,-1\a";
  const Case cases[] = {
      {"", ""},
      {"plain text", "plain text"},
      {"\a\x01x = \a\x02y", "x = y"},
      {"a\a\x05" "b\a\x06" "c", "abc"},
      {block + "\a\x01text", "text"},
      {"before" + block + "after", "beforeafter"},
      // An unclosed block loses only its numbers, never the words after it.
      {"\a\x03" "1,2,3 words", "words"},
      {"\a\x03" "1,2", ""},
      // A lone BEL, a BEL with an unknown code and a BEL at the end go; the code stays.
      {"a\ab", "ab"},
      {"a\a\x04" "b", "ab"},
      {"end\a", "end"},
      {"\a\a\x01x", "x"},
      // Other controls are not spoken; layout characters are.
      {"x\x01y\x1Bz", "xyz"},
      {"line\tone\r\nline two", "line\tone\r\nline two"},
      {"\xE6\x95\xB0\xE5\xBC\x8F \a\x02\xCF\x80", "\xE6\x95\xB0\xE5\xBC\x8F \xCF\x80"},
      // Invalid UTF-8 is made well-formed for the engine.
      {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},
  };
  for (const Case& c : cases) EXPECT_EQ(StripVoiceMarks(c.in), c.out) << "input: " << c.in;
}

}  // namespace
}  // namespace screenreader
