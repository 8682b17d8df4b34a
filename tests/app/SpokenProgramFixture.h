// The running program in each interface language, with what it says after each action:
// keys go to the focused widget as the keyboard's would, the reading that follows a move
// comes when the test moves the fake clock on, and every utterance is kept whole.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "app/AppSettings.h"
#include "platform/win/Clock.h"
#include "platform/win/MessageQueue.h"
#include "tests/app/ProgramFixture.h"

namespace test_support {

// One thing heard, in the Japanese and in the English interface.
struct Heard {
  const char* ja;
  const char* en;
};

enum class Language { Japanese, English };

class SpokenProgramFixture : public ProgramFixture, public ::testing::WithParamInterface<Language> {
 protected:
  explicit SpokenProgramFixture(std::string folderPrefix) : ProgramFixture(std::move(folderPrefix)) {}

  void SetUp() override {
    ProgramFixture::SetUp();
    if (GetParam() == Language::English) {
      settings_.WriteProfileString(app::settings::kLanguage.section, app::settings::kLanguage.name, u"English");
    }
    // The reading after a move comes a moment after the key: the test moves the time on.
    clock_.emplace();
  }
  void TearDown() override {
    ProgramFixture::TearDown();
    clock_.reset();
  }

  std::string In(const Heard& heard) const { return GetParam() == Language::English ? heard.en : heard.ja; }
  std::vector<std::string> Words(std::initializer_list<Heard> heard) const {
    std::vector<std::string> words;
    for (const Heard& h : heard) words.push_back(In(h));
    return words;
  }

  // Starts the program on a document (the fixture's unless given), shown and focused.
  void StartOn(const std::string& path = {}) {
    ASSERT_TRUE(Start({path.empty() ? Fixture() : path}, true));
    ShowAndFocus();
    Settle();
  }
  void Settle() {
    win::DispatchWaitingMessages();
    QApplication::processEvents();
    (*clock_)->Advance(300);
    win::DispatchWaitingMessages();
    QApplication::processEvents();
  }
  // Keys go where the keyboard's would: to the widget that has the focus.
  static QWidget* Focused() {
    QWidget* widget = QApplication::focusWidget();
    return widget != nullptr ? widget : QApplication::activeWindow();
  }
  // What one action makes the program say.
  std::vector<std::string> After(const std::function<void()>& action) {
    Settle();
    ClearSpoken();
    action();
    Settle();
    return Spoken();
  }
  std::vector<std::string> AfterKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    return After([&] { QTest::keyClick(Focused(), static_cast<Qt::Key>(key), modifiers); });
  }
  std::vector<std::string> AfterTyping(const char* text) {
    return After([&] { QTest::keyClicks(Focused(), QString::fromUtf8(text)); });
  }
  std::vector<std::string> AfterCommand(UINT id) {
    return After([&] { Frame().ExecuteCommand(id); });
  }
  // A document of the test's own.
  std::string Document(const std::string& name, const std::string& body) {
    const std::filesystem::path path = root_ / "docs" / name;
    std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OrvaneDocument version=\"2.6\"><head/><body>"
                        << body << "</body></OrvaneDocument>";
    return path.string();
  }

  std::optional<win::ScopedFakeClock> clock_;
};

// Names the instances of a suite by their language.
inline std::string LanguageName(const ::testing::TestParamInfo<Language>& info) {
  return info.param == Language::English ? "English" : "Japanese";
}

}  // namespace test_support
