// A folder of the test's own for the speech library to start on, as a host starts it
// beside its files: made afresh under the test output and filled by the test, with the
// recording screen-reader backend chosen, so that what the library reads and says is
// seen exactly. Nothing is loaded beforehand: the library's start (and a read-setting
// load) brings the code table itself, as in the program. Going out of scope undoes it all: the library leaves, the backend choice
// is cleared and the folder goes.
//
// Readers tested without the library's start load the read-setting file themselves, as
// the start loads it, through LoadReadSettingWithoutStart.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codetable/Glyphbank.h"
#include "platform/screenreader/RecordingBackend.h"
#include "platform/screenreader/ScreenReader.h"
#include "speech/MathReadTable.h"
#include "speech/ReadStrings.h"
#include "speech/SpeechContext.h"
#include "speech/SpeechLibrary.h"

namespace speech_test {

class SpeechTestFolder {
 public:
  // The folder <test output>/<name>, empty.
  explicit SpeechTestFolder(const std::string& name) : folder_(std::filesystem::path(SAYVANE_TEST_OUTPUT_DIR) / name) {
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    setenv(screenreader::kBackendVariable, "record", 1);
  }
  ~SpeechTestFolder() {
    OrvaneTalkerDetach();
    unsetenv(screenreader::kBackendVariable);
    std::filesystem::remove_all(folder_);
  }
  SpeechTestFolder(const SpeechTestFolder&) = delete;
  SpeechTestFolder& operator=(const SpeechTestFolder&) = delete;

  // A folder name of the running test's own: prefix, then the test's name.
  static std::string PerTest(const std::string& prefix) {
    return prefix + ::testing::UnitTest::GetInstance()->current_test_info()->name();
  }

  // Writes the bytes as they stand (their encoding and byte-order mark are the caller's)
  // to the file at relative under the folder, making its subfolders.
  void Write(const std::filesystem::path& relative, std::string_view bytes) const {
    const std::filesystem::path path = folder_ / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }
  // Starts the library on the folder; false when it refuses.
  bool Attach() const { return OrvaneTalkerAttachAt(folder_); }
  const std::filesystem::path& Path() const { return folder_; }

 private:
  std::filesystem::path folder_;
};

// What the library has said through the recording backend since the last call.
inline std::vector<std::string> Said() {
  std::vector<std::string> texts;
  if (auto* recorder = dynamic_cast<screenreader::RecordingBackend*>(&screenreader::CurrentBackend())) {
    for (const auto& u : recorder->Utterances()) texts.push_back(u.text);
    recorder->Clear();
  }
  return texts;
}

// The reading strings and character tables (with ChemicalRead.txt beside it) of the
// read-setting file at path, in plain reading, its folder taken as the library's; false
// when the character table did not load.
[[nodiscard]] inline bool LoadReadSettingWithoutStart(const std::filesystem::path& path) {
  ResetSpeechContext(path.parent_path());
  Speech().readMode = kReadModePlain;
  LoadReadStrings(path.u16string(), kReadModePlain);
  return LoadCharReadTables(path.string());
}

// Gives back what LoadReadSettingWithoutStart loaded and forgets the folder.
inline void FreeReadSettingWithoutStart() {
  FreeCharReadTables();
  FreeReadStrings();
  ResetSpeechContext({});
}

}  // namespace speech_test
