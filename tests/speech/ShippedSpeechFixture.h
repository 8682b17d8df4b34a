// The libraries started as the product starts them (its own start function), on the read-setting files the
// build ships, reading paragraphs as the edit control hands them over: read by the edit
// control's body reader, written for reading (reading mode 1, with the formula
// categories the classifier gives), read by the reading export and spoken through the
// recording screen-reader backend. A test suite derives its fixture from this one and
// names the folder its library starts on.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "app/LibraryStart.h"
#include "editctl/base/OmlTemplates.h"
#include "editctl/markup/LineBodyIO.h"
#include "editctl/markup/ParagraphWriter.h"
#include "editctl/markup/TableReading.h"
#include "editctl/model/LineBlock.h"
#include "editctl/model/LineBlocks.h"
#include "editctl/tables/TableMarkup.h"
#include "platform/screenreader/RecordingBackend.h"
#include "platform/screenreader/ScreenReader.h"
#include "speech/ReadSettingCommands.h"
#include "speech/ReadingExports.h"
#include "speech/SpeechLibrary.h"
#include "tests/speech/SpeechTestFolder.h"

// Markup as the editor stores formulas: units, entity units and links.
#define U(x) "<munit>" x "</munit>"
#define E(x) "<munit entity=\"1\">" x "</munit>"
#define L(type, x) "<mlink type=\"" type "\">" x "</mlink>"
#define M(x) "<p><mblock>" x "</mblock></p>"
#define CHEM(x) "<p><mblock type=\"chemical\">" x "</mblock></p>"

namespace shipped_speech {

enum Language { kJapanese, kEnglish };
inline constexpr int kModes[] = {1, 0, 2};  // plain, detailed, smooth: the order of the texts of Heard

// One formula and what is heard of it in each language and mode (plain, detailed, smooth).
struct Heard {
  const char* name;
  const char* markup;  // one paragraph
  std::array<const char*, 3> japanese;
  std::array<const char*, 3> english;
};

class ShippedSpeechFixture : public ::testing::Test {
 protected:
  // The library's folder holds the shipped files as the build puts them beside the
  // library (its settings file is written there, away from the other tests).
  static void StartOn(const std::string& folder) {
    namespace fs = std::filesystem;
    library_.emplace(folder);
    InstallTableMarkupHooks();
    const fs::path shipped = SAYVANE_SPEECH_DATA_DIR;
    fs::copy(shipped / "ReadSettings", library_->Path() / "ReadSettings", fs::copy_options::recursive);
    fs::copy_file(shipped / "HighlightSplitPars.txt", library_->Path() / "HighlightSplitPars.txt");
  }
  static void TearDownTestSuite() {
    RemoveTableMarkupHooks();
    library_.reset();
  }
  // Every test starts the library afresh, with its modes as at load (formulas without the
  // words that frame them) in plain reading, and says no line-end word.
  void SetUp() override {
    // The program's start, in its order: the speech library, then the edit control.
    started_ = sayvane::StartLibraries(library_->Path());
    ASSERT_TRUE(started_.speech);
    ASSERT_TRUE(started_.editControl);
    OrvaneVXR_Initialize(0);
    OrvaneVXR_SetReturnReadMode(0, 0);
    OrvaneVXR_SetReadMode(1, 0);  // the mode a test before left in the settings file
  }
  void TearDown() override { sayvane::StopLibraries(started_); }

  static void Use(Language language) {
    ASSERT_TRUE(OrvaneVXR_ReadTableSelect(
        nullptr, language == kJapanese ? u"ReadSetting_日本語.txt" : u"ReadSetting_English.txt"));
  }

  static screenreader::RecordingBackend& Recorder() {
    return dynamic_cast<screenreader::RecordingBackend&>(screenreader::CurrentBackend());
  }

  // The paragraph read by the edit control's body reader and written for reading, as the
  // edit control hands a line to the speech library.
  static xml::Node ReadingMarkup(const std::string& paragraph, xml::Document& doc) {
    Qlt_SetCurrentOmlVersion(260);
    EXPECT_TRUE(doc.loadXML("<body>" + paragraph + "</body>")) << paragraph;
    CLineBlocks lines;
    EXPECT_TRUE(ReadBody(lines, doc.documentElement()));
    EXPECT_EQ(lines.GetCount(), 1) << paragraph;
    WriterOptions o;
    o.readMode = 1;
    xml::Node p;
    EXPECT_EQ(WriteParagraphAttributes(*lines.GetItem(0), p, xml::Document(), 0, -1, o), 0);
    return p;
  }

  // What the user hears of the paragraph in a read mode.
  static std::string Hear(const std::string& paragraph, int mode) {
    OrvaneVXR_SetReadMode(mode, 0);
    xml::Document doc;
    const xml::Node p = ReadingMarkup(paragraph, doc);
    Recorder().Clear();
    EXPECT_EQ(OrvaneVXR_ReadW(p, 0, nullptr, 1), 1) << paragraph;
    const auto& said = Recorder().Utterances();
    return said.empty() ? std::string("<nothing>") : said.back().text;
  }

  static void ExpectHeard(Language language, const Heard* cases, std::size_t count) {
    Use(language);
    for (std::size_t k = 0; k < count; ++k) {
      const Heard& c = cases[k];
      SCOPED_TRACE(c.name);
      const auto& expected = language == kJapanese ? c.japanese : c.english;
      for (int m = 0; m < 3; ++m) EXPECT_EQ(Hear(c.markup, kModes[m]), expected[m]) << "mode " << kModes[m];
    }
  }

  inline static std::optional<speech_test::SpeechTestFolder> library_;
  sayvane::StartedLibraries started_;
};

}  // namespace shipped_speech
