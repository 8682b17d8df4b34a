// The bytes a save writes, pinned: every document of the fixture corpus and two
// generated ones are loaded into an edit control and written back through
// QLM_SAVEDOCUMENT, as the program saves (into the loaded document, then to a file),
// and into a fresh document. The results must equal the files under saved-bytes/ byte
// for byte: the writers may be made faster, never different.
//
// After a deliberate change of the markup, SAYVANE_UPDATE_SAVED_BYTES=1 rewrites the
// pinned files; review their diff.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/support/MixedDocument.h"
#include "editctl/base/OmlTemplates.h"
#include "editctl/base/StyleTags.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/EditProc.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/text/Encoding.h"
#include "platform/win/MessageQueue.h"
#include "platform/xml/Document.h"
#include "tests/platform/win/TestWindow.h"

namespace {

namespace fs = std::filesystem;

const fs::path kPinned = fs::path(SAYVANE_SOURCE_DIR) / "tests/editctl/markup/saved-bytes";

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The bench's save document in small: styled words, reading spans, fractions, a matrix,
// rubies, kept attributes, a table shown as a picture and a unit with recognition data.
std::string GeneratedMixed() { return MixedDocument(36, true); }

std::string GeneratedStyled() {
  std::string body;
  const char* const words[] = {"the", "roots", "数式", "解", "and", "読み"};
  for (int i = 0; i < 24; ++i) {
    body += "<p>";
    for (int w = 0; w < 9; ++w) {
      const std::string word = words[(i + w) % 6];
      body += (i + w) % 7 == 3 ? "<i>" + word + "</i>" : (i + w) % 5 == 1 ? "<b>" + word + "</b>" : word;
      body += ' ';
    }
    if (i % 4 == 1) body += "<span voice=\"slow\">ゆっくり読む部分</span> and ";
    if (i % 3 == 0) body += kQuadraticFormula;
    if (i % 6 == 2) body += "<u>under</u><s>struck</s><sup>2</sup><sub>k</sub>";
    body += "</p>\n";
  }
  return DocumentOfParagraphs(body);
}

struct Source {
  std::string name;
  std::string bytes;
};

std::vector<Source> Sources() {
  std::vector<Source> sources;
  for (const char* folder : {"roundtrip", "documents"}) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(fs::path(SAYVANE_FIXTURES_DIR) / folder)) {
      if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) sources.push_back({file.stem().string(), ReadFile(file)});
  }
  sources.push_back({"generated-mixed", GeneratedMixed()});
  sources.push_back({"generated-styled", GeneratedStyled()});
  return sources;
}

class SavedBytes : public wintest::WindowTestBase {
 protected:
  void SetUp() override {
    WindowTestBase::SetUp();
    ASSERT_TRUE(RegisterEditControlClass());
    folder_ = fs::path(SAYVANE_TEST_OUTPUT_DIR) / "saved-bytes";
    fs::create_directories(folder_);
    ASSERT_TRUE(WriteTemplateFiles(folder_, false));
    SetTemplateFolder(folder_);
    ASSERT_TRUE(WriteStyleTagFile(folder_));
    LoadStyleTagTables(folder_ / kStyleTagFileName);
    parent_ = wintest::CreateTestWindow(nullptr, 0, WS_VISIBLE, 400, 300);
    control_ = CreateWindowExW(0, kEditControlClassName, u"", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, parent_,
                               reinterpret_cast<HMENU>(static_cast<std::intptr_t>(7)), nullptr, nullptr);
    ASSERT_NE(control_, nullptr);
  }
  void TearDown() override {
    FreeStyleTagTables();
    ClearUndefinedStyleTags();
    ResetOmlTemplateState();
    WindowTestBase::TearDown();
  }

  // The file the program would write after loading source, and the fresh document's markup.
  void Save(const Source& source, std::string& file, std::string& fresh) {
    const fs::path path = folder_ / (source.name + ".source");
    std::ofstream(path, std::ios::binary) << source.bytes;
    xml::Document loaded;
    loaded.setPreserveWhiteSpace(true);
    ASSERT_TRUE(loaded.load(path.string()));
    const xml::Node node = loaded.asNode();
    ASSERT_EQ(SendMessageW(control_, QLM_LOADDOCUMENT, 0, reinterpret_cast<LPARAM>(&node)), 1);
    xml::Document written;
    ASSERT_EQ(SendMessageW(control_, QLM_SAVEDOCUMENT, 0, reinterpret_cast<LPARAM>(&written)), 1);
    fresh = text::Utf16ToUtf8(written.xml());
    ASSERT_EQ(SendMessageW(control_, QLM_SAVEDOCUMENT, 0, reinterpret_cast<LPARAM>(&loaded)), 1);
    const fs::path saved = folder_ / (source.name + ".saved");
    loaded.save(saved.string());
    file = ReadFile(saved);
  }

  fs::path folder_;
  HWND parent_ = nullptr;
  HWND control_ = nullptr;
};

// The first differing byte, with some context, for the failure message.
std::string FirstDifference(const std::string& expected, const std::string& actual) {
  std::size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  const std::size_t from = at > 60 ? at - 60 : 0;
  return "at byte " + std::to_string(at) + "\n expected: ..." + expected.substr(from, 120) + "\n   actual: ..." +
         actual.substr(from, 120);
}

TEST_F(SavedBytes, EveryDocumentSavesTheBytesPinnedForIt) {
  const bool update = std::getenv("SAYVANE_UPDATE_SAVED_BYTES") != nullptr;
  if (update) fs::create_directories(kPinned);
  const std::vector<Source> sources = Sources();
  ASSERT_GT(sources.size(), 10u);
  for (const Source& source : sources) {
    SCOPED_TRACE(source.name);
    std::string file;
    std::string fresh;
    Save(source, file, fresh);
    for (const auto& [suffix, bytes] : {std::pair{".saved", &file}, std::pair{".fresh", &fresh}}) {
      const fs::path pinned = kPinned / (source.name + suffix);
      if (update) {
        std::ofstream(pinned, std::ios::binary) << *bytes;
        continue;
      }
      ASSERT_TRUE(fs::exists(pinned)) << pinned;
      const std::string expected = ReadFile(pinned);
      EXPECT_TRUE(expected == *bytes) << suffix << " differs " << FirstDifference(expected, *bytes);
    }
  }
}

}  // namespace
