// Console programs run to their end: output collected with its line ends made plain,
// arguments passed as they stand (no shell), a missing program reported, and the poll
// hook called while the program runs.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <filesystem>
#include <string>

#include "platform/shell/Process.h"

namespace {

TEST(Process, LineEndsOfEveryKindBecomeOneLineFeed) {
  struct Case {
    std::vector<std::string> chunks;
    std::string expected;
  };
  const Case cases[] = {
      {{"a\rb\nc"}, "a\nb\nc"},
      {{"a\r\nb"}, "a\nb"},
      {{"a\r", "\nb"}, "a\nb"},  // a CR LF split between two reads is one line end
      {{"\nx\r\r"}, "\nx\n\n"},
  };
  for (const Case& c : cases) {
    bool pending = false;
    std::string out;
    for (const std::string& chunk : c.chunks) out += shell::NormalizeLineEnds(chunk, pending);
    EXPECT_EQ(out, c.expected);
  }
}

TEST(Process, ArgumentsReachTheProgramUntouchedAndOutputIsCollected) {
  std::string output;
  int polls = 0;
  const shell::ProcessOutcome outcome = shell::RunProcess(
      {"sh", {"-c", "printf 'a\\rb\\nc'; printf '%s|' \"$1\" >&2; sleep 0.1", "sh", "-x; echo injected $(id)"}, {}},
      [&](const std::string& chunk) { output += chunk; }, [&] { ++polls; });
  ASSERT_TRUE(outcome.started) << outcome.message;
  EXPECT_TRUE(outcome.Succeeded());
  EXPECT_NE(output.find("a\nb\nc"), std::string::npos) << output;
  EXPECT_NE(output.find("-x; echo injected $(id)|"), std::string::npos) << output;
  EXPECT_GT(polls, 0);
}

TEST(Process, ExitCodeWorkingFolderAndMissingProgram) {
  std::string output;
  const auto folder = std::filesystem::temp_directory_path();
  const shell::ProcessOutcome failed =
      shell::RunProcess({"sh", {"-c", "pwd; exit 3"}, folder}, [&](const std::string& chunk) { output += chunk; });
  EXPECT_TRUE(failed.started);
  EXPECT_EQ(failed.exitCode, 3);
  EXPECT_FALSE(failed.Succeeded());
  EXPECT_NE(output.find(std::filesystem::canonical(folder).string()), std::string::npos) << output;

  const shell::ProcessOutcome missing = shell::RunProcess({"no-such-program-here", {}, {}}, {});
  EXPECT_FALSE(missing.started);
  EXPECT_NE(missing.message.find("no-such-program-here"), std::string::npos);
}

TEST(Process, AProgramPastItsTimeLimitIsKilledAndSaysSo) {
  shell::ProcessRequest request{"sh", {"-c", "sleep 30"}, {}};
  request.timeLimit = std::chrono::milliseconds(200);
  const auto begun = std::chrono::steady_clock::now();
  const shell::ProcessOutcome outcome = shell::RunProcess(request, {});
  EXPECT_TRUE(outcome.started);
  EXPECT_TRUE(outcome.timedOut);
  EXPECT_FALSE(outcome.Succeeded());
  EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(20));

  request.arguments = {"-c", "exit 0"};
  request.timeLimit = std::chrono::seconds(20);
  const shell::ProcessOutcome quick = shell::RunProcess(request, {});
  EXPECT_FALSE(quick.timedOut);
  EXPECT_TRUE(quick.Succeeded());
}

TEST(Process, DisplayQuotingShowsBlanksAndQuotes) {
  EXPECT_EQ(shell::QuoteForDisplay("plain.tex"), "plain.tex");
  EXPECT_EQ(shell::QuoteForDisplay("my paper.tex"), "\"my paper.tex\"");
  EXPECT_EQ(shell::QuoteForDisplay("a\"b"), "\"a\\\"b\"");
  EXPECT_EQ(shell::QuoteForDisplay(""), "\"\"");
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
