// Walks of the built program as a process, offscreen, in each interface
// language: a document written for the walk (or a copy of an earlier one), keys
// pressed through SAYVANE_KEYS (dialogs included), and afterwards the document
// as the program left it and what it said.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "tests/app/RealProgram.h"
#include "tests/support/FileBytes.h"

namespace test_support {

// What a walk left: the document file and the speech record.
struct Walk {
  std::string document;
  std::string said;
};

// The parameter is true for the Japanese interface.
// A worksheet's first paragraphs: a section heading, ruby, Japanese and English text and
// the quadratic formula (a fraction over a root with a square in it).
inline std::string QuadraticWorksheet() {
  return "<p style=\"section\">二次方程式 Quadratic equations</p>"
         "<p><ruby><rb>今日</rb><rt>きょう</rt></ruby>の問題 Today's problem: "
         "<mblock><munit>x</munit><munit>=</munit><munit entity=\"1\">frac<mlink type=\"upper\"><munit>-</munit>"
         "<munit>b</munit><munit>±</munit><munit entity=\"1\">sqrt<mlink type=\"under\"><munit>b<mlink "
         "type=\"rsup\"><munit>2</munit></mlink></munit><munit>-</munit><munit>4</munit><munit>a</munit>"
         "<munit>c</munit></mlink></munit></mlink><mlink type=\"under\"><munit>2</munit><munit>a</munit></mlink>"
         "</munit></mblock></p>";
}

class ProgramWalkTest : public ::testing::TestWithParam<bool> {
 protected:
  // folder: the walk's output folder under the test output, a folder a test and language in it.
  explicit ProgramWalkTest(std::string folder) : folder_(std::move(folder)) {}

  void SetUp() override {
    japanese_ = GetParam();
    // One folder a test, so that a walk's pictures stay for looking at after the suite.
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(test.begin(), test.end(), '/', '-');
    root_ = std::filesystem::path(SAYVANE_TEST_OUTPUT_DIR) / folder_ / test;
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "config/Brisvale");
    std::ofstream(root_ / "config/Brisvale/Sayvane.ini", std::ios::binary)
        << "[Settings]\r\nLanguage=" << (japanese_ ? "Japanese" : "English") << "\r\n";
  }

  // A document of these body paragraphs.
  static std::string Document(const std::string &body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OrvaneDocument "
           "version=\"2.6\"><head/><body>" +
           body + "</body></OrvaneDocument>\n";
  }

  // Runs the program on the file `name` holding `content`, presses the keys and
  // waits for it to end.
  Walk Run(const std::string &name, const std::string &content, const QStringList &keys) {
    std::ofstream(root_ / name, std::ios::binary) << content;
    return RunOn(name, keys);
  }
  // The same on a copy of an earlier walk's file.
  Walk RunOnCopy(const std::string &name, const std::string &from, const QStringList &keys) {
    std::filesystem::copy_file(root_ / from, root_ / name, std::filesystem::copy_options::overwrite_existing);
    return RunOn(name, keys);
  }

  // The same on a folder of the walk's folder given as the document: the walk's document
  // stays empty.
  Walk RunFolder(const std::string &name, const QStringList &keys = {}) {
    const std::filesystem::path said = root_ / (name + ".said.txt");
    RunOffscreenProgram(root_ / name, root_ / "config", said, keys, std::chrono::minutes(2), program_);
    return {std::string(), std::filesystem::exists(said) ? ReadBytes(said) : std::string()};
  }

  // The walks after this call run a program folder of the test's own (made afresh here),
  // for walks that change the reading tables beside the program.
  void UsePrivateProgram() { program_ = PrivateProgramFolder(root_ / "program"); }
  // The program the walks run.
  const std::filesystem::path &Program() const { return program_; }

  // For the rest of the test, the desktop's opener (xdg-open, first on the PATH) records
  // what it was asked to open into opened.txt of the walk's folder instead of opening it.
  void RecordDesktopOpener() {
    std::filesystem::create_directories(root_ / "bin");
    std::ofstream(root_ / "bin/xdg-open") << "#!/bin/sh\necho \"$@\" >> '" << (root_ / "opened.txt").string() << "'\n";
    std::filesystem::permissions(root_ / "bin/xdg-open", std::filesystem::perms::owner_all);
    const char *path = std::getenv("PATH");
    originalPath_ = path != nullptr ? path : "";
    setenv("PATH", ((root_ / "bin").string() + ":" + *originalPath_).c_str(), 1);
  }
  void TearDown() override {
    if (originalPath_) setenv("PATH", originalPath_->c_str(), 1);
  }

  // A file of the walk's folder (a picture or a list of names the keys saved).
  std::filesystem::path OutputFile(const std::string &name) const { return root_ / name; }
  // A Japanese or an English text by the interface language.
  const char *Text(const char *ja, const char *en) const { return japanese_ ? ja : en; }

  bool japanese_ = false;

 private:
  Walk RunOn(const std::string &name, const QStringList &keys) {
    const std::filesystem::path said = root_ / (name + ".said.txt");
    RunOffscreenProgram(root_ / name, root_ / "config", said, keys, std::chrono::minutes(2), program_);
    return {ReadBytes(root_ / name), std::filesystem::exists(said) ? ReadBytes(said) : std::string()};
  }

  std::string folder_;
  std::filesystem::path root_;
  std::optional<std::string> originalPath_;
  std::filesystem::path program_ = SAYVANE_PROGRAM;
};

}  // namespace test_support
