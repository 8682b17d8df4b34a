// What a synthesiser makes of finished readings. espeak-ng, the synthesiser behind the
// speech-dispatcher backend, turns readings of the shipped tables into phonemes, word by
// word, and every word must sound: a word it passes over in silence (a lone hyphen for
// the minus of a negative number, say) is a word the user never hears. The readings are
// those of formulas with signs, powers and brackets, in both languages. Skipped where
// espeak-ng is not installed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/speech/ShippedSpeechFixture.h"

extern char** environ;

namespace {

using shipped_speech::kEnglish;
using shipped_speech::kJapanese;
using shipped_speech::Language;

// espeak-ng's phonemes for a text (-q: no sound, -x: phoneme mnemonics) in a voice, or
// nothing when the program cannot be run. The text goes in on standard input, so that
// no word of it is ever taken for an option.
std::optional<std::string> Phonemes(const std::string& text, const char* voice) {
  int input[2], output[2];
  if (pipe2(input, O_CLOEXEC) != 0) return std::nullopt;
  if (pipe2(output, O_CLOEXEC) != 0) {
    close(input[0]);
    close(input[1]);
    return std::nullopt;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  std::array<char*, 7> arguments = {const_cast<char*>("espeak-ng"), const_cast<char*>("-q"),
                                    const_cast<char*>("-x"),        const_cast<char*>("-v"),
                                    const_cast<char*>(voice),       const_cast<char*>("--stdin"),
                                    nullptr};
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, "espeak-ng", &actions, nullptr, arguments.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(input[0]);
  close(output[1]);
  if (spawned != 0) {
    close(input[1]);
    close(output[0]);
    return std::nullopt;
  }
  const std::string line = text + "\n";
  [[maybe_unused]] const ssize_t written = write(input[1], line.data(), line.size());
  close(input[1]);
  std::string phonemes;
  std::array<char, 4096> buffer;
  for (ssize_t got; (got = read(output[0], buffer.data(), buffer.size())) > 0;) {
    phonemes.append(buffer.data(), static_cast<std::size_t>(got));
  }
  close(output[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  while (!phonemes.empty() && (phonemes.back() == '\n' || phonemes.back() == ' ')) phonemes.pop_back();
  return phonemes;
}

// The words of a reading: split at blanks (also the ideographic space), with the pauses a
// synthesiser rightly keeps silent (a comma or full stop at a word's end, or standing
// alone) taken off.
std::vector<std::string> Words(const std::string& reading) {
  static constexpr std::array<std::string_view, 4> kPauses = {",", ".", "\xE3\x80\x81", "\xE3\x80\x82"};  // 、。
  std::vector<std::string> words;
  std::string word;
  const auto flush = [&] {
    for (bool trimmed = true; trimmed && !word.empty();) {
      trimmed = false;
      for (std::string_view pause : kPauses) {
        if (word.ends_with(pause)) {
          word.resize(word.size() - pause.size());
          trimmed = true;
        }
      }
    }
    if (!word.empty()) words.push_back(word);
    word.clear();
  };
  for (std::size_t i = 0; i < reading.size(); ++i) {
    if (reading[i] == ' ') {
      flush();
    } else if (reading.compare(i, 3, "\xE3\x80\x80") == 0) {  // ideographic space
      flush();
      i += 2;
    } else {
      word.push_back(reading[i]);
    }
  }
  flush();
  return words;
}

class SynthesisedSpeech : public shipped_speech::ShippedSpeechFixture {
 protected:
  static void SetUpTestSuite() { StartOn("synthesisedspeech"); }
  void SetUp() override {
    if (!Phonemes("test", "en")) GTEST_SKIP() << "espeak-ng is not installed";
    ShippedSpeechFixture::SetUp();
  }
};

TEST_F(SynthesisedSpeech, MinusPowersAndBracketsAreVoicedInBothLanguages) {
  const std::string negative = M(U("x") U("=") E("minus") U("3"));
  const std::string absoluteNegative = M(E("vert") E("minus") U("3") E("vert"));
  const std::string bracketsSquared =
      M("<marray type=\"parenthesis\"><melem>" U("x") U("+") U("1") "</melem>" L("rsup", U("2")) "</marray>");
  const std::string numberSquared = M(U("1") "<munit>0" L("rsup", U("2")) "</munit>");
  const std::string interval =
      M("<marray type=\"bracket\" rightpar=\"parenthesis\"><melem>" U("0") U(",") U("1") "</melem></marray>");
  const struct {
    Language language;
    const std::string& markup;
    int mode;
    std::vector<std::string> words;  // that the reading must hold, each voiced
  } cases[] = {
      {kEnglish, negative, 1, {"minus"}},
      {kEnglish, absoluteNegative, 0, {"minus", "absolute"}},
      {kEnglish, bracketsSquared, 1, {"open", "paren", "close", "squared"}},
      {kEnglish, numberSquared, 2, {"10", "squared"}},
      {kEnglish, interval, 1, {"bracket", "paren"}},
      {kJapanese, negative, 1, {"マイナス"}},
      {kJapanese, absoluteNegative, 0, {"マイナス"}},
      {kJapanese, bracketsSquared, 1, {"かっこ", "かっことじ", "2じょう"}},
      {kJapanese, numberSquared, 2, {"10", "2じょう"}},
      {kJapanese, interval, 1, {"大かっこ", "かっことじ"}},
  };
  for (const auto& c : cases) {
    Use(c.language);
    const std::string reading = Hear(c.markup, c.mode);
    SCOPED_TRACE(reading);
    const char* voice = c.language == kJapanese ? "ja" : "en";
    const std::vector<std::string> words = Words(reading);
    for (const std::string& word : c.words) {
      EXPECT_NE(std::find(words.begin(), words.end(), word), words.end()) << "no word " << word;
    }
    for (const std::string& word : words) {
      const std::optional<std::string> phonemes = Phonemes(word, voice);
      ASSERT_TRUE(phonemes) << word;
      EXPECT_FALSE(phonemes->empty()) << "not voiced: \"" << word << "\"";
    }
    ASSERT_TRUE(Phonemes(reading, voice));
    EXPECT_FALSE(Phonemes(reading, voice)->empty());
  }
}

// The check itself: a lone hyphen, which the readings once held for a minus, is a word
// the synthesiser drops.
TEST_F(SynthesisedSpeech, ALoneHyphenIsNotVoiced) {
  EXPECT_EQ(Phonemes("-", "en"), "");
  EXPECT_EQ(Phonemes("-", "ja"), "");
  EXPECT_EQ(Words("start absolute value - three,"), (std::vector<std::string>{"start", "absolute", "value", "-", "three"}));
}

}  // namespace
