// Starting programs and handing files to the desktop: argument lists reach the program
// untouched (no shell), missing programs and files fail with a message and start nothing,
// and "show in folder" falls back to opening the folder when no file manager answers.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/shell/Shell.h"

namespace fs = std::filesystem;

namespace {

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::path(SAYVANE_TEST_OUTPUT_DIR) / "shell" /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "my docs");
    file_ = folder_ / "my docs" / "a b&c.oml";
    std::ofstream(file_) << "x";
  }
  fs::path folder_;
  fs::path file_;
};

TEST_F(ShellTest, ARealProgramGetsItsArgumentsAsTheyStand) {
  // Spaces, quotes and shell syntax in one argument: a shell would split or run them.
  const fs::path target = folder_ / "made; echo x > injected 'q'";
  ASSERT_TRUE(shell::StartProgram("touch", {target.string()}, folder_));
  for (int i = 0; i < 200 && !fs::exists(target); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(fs::exists(target));
  EXPECT_FALSE(fs::exists(folder_ / "injected"));

  const shell::ShellResult missing = shell::StartProgram("no-such-program-here", {});
  EXPECT_FALSE(missing);
  EXPECT_NE(missing.message.find("no-such-program-here"), std::string::npos);
}

TEST_F(ShellTest, StartsGoThroughTheBackendWithResolvedPrograms) {
  shell::RecordingShellBackend desktop;
  shell::ScopedShellBackend scope(desktop);
  ASSERT_TRUE(shell::StartProgram("platex", {"-interaction=nonstopmode", "a b.tex"}, folder_));
  ASSERT_EQ(desktop.starts.size(), 1u);
  EXPECT_EQ(desktop.starts[0].program, fs::path("/usr/bin/platex"));
  EXPECT_EQ(desktop.starts[0].arguments, (std::vector<std::string>{"-interaction=nonstopmode", "a b.tex"}));
  EXPECT_EQ(desktop.starts[0].workingFolder, folder_);
  // A path is started as given; a refused start is a failure.
  desktop.startsSucceed = false;
  EXPECT_FALSE(shell::StartProgram("/opt/tex/bin/platex", {}));
  EXPECT_EQ(desktop.starts.back().program, fs::path("/opt/tex/bin/platex"));
}

TEST_F(ShellTest, OpenWithDesktopPassesLinksAndMakesPathsAbsolute) {
  shell::RecordingShellBackend desktop;
  shell::ScopedShellBackend scope(desktop);
  const fs::path dashed = folder_ / "-rf";
  std::ofstream(dashed) << "x";
  const fs::path current = fs::current_path();
  fs::current_path(folder_);
  struct Case {
    std::string given;
    bool ok;
    std::string opened;
  } const cases[] = {
      {"https://example.org/a?b=c&d", true, "https://example.org/a?b=c&d"},
      {"mailto:someone@example.org", true, "mailto:someone@example.org"},
      {"-rf", true, dashed.string()},  // never read as an option of xdg-open
      {file_.string(), true, file_.string()},
      {"missing.oml", false, ""},
      {"", false, ""},
  };
  for (const Case& c : cases) {
    desktop.starts.clear();
    EXPECT_EQ(static_cast<bool>(shell::OpenWithDesktop(c.given)), c.ok) << c.given;
    if (!c.ok) {
      EXPECT_TRUE(desktop.starts.empty()) << c.given;
      continue;
    }
    ASSERT_EQ(desktop.starts.size(), 1u) << c.given;
    EXPECT_EQ(desktop.starts[0].program, fs::path("/usr/bin/xdg-open"));
    EXPECT_EQ(desktop.starts[0].arguments, std::vector<std::string>{c.opened}) << c.given;
  }
  fs::current_path(current);
  desktop.missingPrograms = {u"xdg-open"};
  EXPECT_FALSE(shell::OpenWithDesktop(file_.string()));
  EXPECT_FALSE(shell::OpenFolder(file_));  // a file is no folder
}

TEST_F(ShellTest, DocumentLinksOpenOnlyAsWebOrMailLinks) {
  shell::RecordingShellBackend desktop;
  shell::ScopedShellBackend scope(desktop);
  struct Case {
    std::string link;
    bool opened;
  } const cases[] = {
      {"HTTPS://example.org/", true}, {"http://example.org/a?b=c", true}, {"mailto:a@example.org", true},
      {"https://", false},             {"https://a b", false},             {"file:///etc/passwd", false},
      {"/usr/bin/xterm", false},       {"-rf", false},                     {"ftp://example.org/", false},
  };
  for (const Case& c : cases) {
    desktop.starts.clear();
    EXPECT_EQ(static_cast<bool>(shell::OpenWebOrMailLink(c.link)), c.opened) << c.link;
    EXPECT_EQ(desktop.starts.size(), c.opened ? 1u : 0u) << c.link;
  }
  EXPECT_EQ(shell::PercentEncode("a b&c=d?\xE6\x95\xB0-._~"), "a%20b%26c%3Dd%3F%E6%95%B0-._~");
  EXPECT_EQ(shell::PercentDecode("a%20b%26c%E6%95%B0%zz%4"), "a b&c\xE6\x95\xB0%zz%4");
}

TEST_F(ShellTest, ShowInFolderSelectsTheFileOrOpensItsFolder) {
  shell::RecordingShellBackend desktop;
  shell::ScopedShellBackend scope(desktop);
  desktop.busAnswers = true;
  ASSERT_TRUE(shell::ShowInFolder(file_));
  ASSERT_EQ(desktop.shownItems.size(), 1u);
  EXPECT_EQ(desktop.shownItems[0], std::vector<std::string>{shell::FileUri(file_)});
  EXPECT_TRUE(desktop.starts.empty());

  desktop.busAnswers = false;
  ASSERT_TRUE(shell::ShowInFolder(file_));
  ASSERT_EQ(desktop.starts.size(), 1u);
  EXPECT_EQ(desktop.starts[0].arguments, std::vector<std::string>{file_.parent_path().string()});

  EXPECT_FALSE(shell::ShowInFolder(folder_ / "gone.oml"));
  EXPECT_EQ(desktop.shownItems.size(), 2u);
}

TEST(FileUri, EncodesEverythingOutsideTheUnreservedSet) {
  EXPECT_EQ(shell::FileUri("/home/u/my docs/a b&c.oml"), "file:///home/u/my%20docs/a%20b%26c.oml");
  EXPECT_EQ(shell::FileUri("/tmp/数式.oml"), "file:///tmp/%E6%95%B0%E5%BC%8F.oml");
  EXPECT_EQ(shell::FileUri("/tmp/a-b_c.~d"), "file:///tmp/a-b_c.~d");
}

TEST_F(ShellTest, FindProgramOnPathSkipsRelativeFoldersAndPlainFiles) {
  const fs::path bin = folder_ / "bin";
  fs::create_directories(bin);
  std::ofstream(bin / "tool") << "#!/bin/sh\n";
  std::ofstream(bin / "data") << "x";
  fs::permissions(bin / "tool", fs::perms::owner_exec, fs::perm_options::add);
  const std::string path = "relative:" + bin.string();
  EXPECT_EQ(shell::FindProgramOnPath(u"tool", path), bin / "tool");
  EXPECT_TRUE(shell::FindProgramOnPath(u"data", path).empty());
  EXPECT_TRUE(shell::FindProgramOnPath(u"bin/tool", folder_.string()).empty());
  EXPECT_TRUE(shell::FindProgramOnPath(u"", path).empty());
}

}  // namespace
