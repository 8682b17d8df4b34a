// The caret line handed to the plug-in named in the library's INI file: bound from the
// library's folder, told the caret's line with a `cursor` where the caret stands.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "editctl/base/ExtraPlugin.h"
#include "platform/module/Module.h"
#include "platform/text/Encoding.h"
#include "tests/editctl/window/EditControlFixture.h"

namespace {

namespace fs = std::filesystem;

// A folder standing in for the library's: the test plug-in copied into it, and an INI
// file beside a library named Quorlet.
class PluginFolder {
 public:
  explicit PluginFolder(const std::string& name) : folder_(fs::path(SAYVANE_TEST_OUTPUT_DIR) / name) {
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    fs::copy_file(CARET_LINE_PLUGIN, folder_ / "caretline.so");
  }
  ~PluginFolder() { fs::remove_all(folder_); }
  fs::path Library() const { return folder_ / "libQuorlet.so"; }
  void WriteIni(const std::string& lines) const { std::ofstream(folder_ / "Quorlet.ini") << lines; }
  const fs::path& Folder() const { return folder_; }

 private:
  fs::path folder_;
};

// The test plug-in's own functions, reached through a second handle on the same module.
struct PluginProbe {
  explicit PluginProbe(const fs::path& folder) : library(module::Library::OpenInFolder(folder, u"caretline.so")) {}
  std::u16string Seen() const {
    auto f = reinterpret_cast<const char16_t* (*)()>(library.Symbol("CaretLineSeen"));
    return f != nullptr ? f() : u"";
  }
  int Calls() const {
    auto f = reinterpret_cast<int (*)()>(library.Symbol("CaretLineCalls"));
    return f != nullptr ? f() : -1;
  }
  void Answer(int value) const {
    if (auto f = reinterpret_cast<void (*)(int)>(library.Symbol("SetCaretLineAnswer"))) f(value);
  }
  module::Library library;
};

class CaretLine : public EditControlFixture {
 protected:
  void TearDown() override {
    UnloadExtraPlugin();
    EditControlFixture::TearDown();
  }
};

TEST_F(CaretLine, PluginIsToldTheCaretLineWithACursor) {
  PluginFolder folder("caretline-plugin");
  folder.WriteIni("[ExtraPlugin]\nModule=caretline.so\nMoveCursor=RecordCaretLine\nSetEditControl=\n");
  UnloadExtraPlugin();  // the control's start bound the real library's INI file (none)
  ASSERT_TRUE(LoadExtraPlugin(folder.Library()));
  PluginProbe probe(folder.Folder());
  ASSERT_TRUE(probe.library);

  Load("<p>ab<b>c</b></p><p>x</p>");
  const int afterLoad = probe.Calls();
  EXPECT_GE(afterLoad, 1) << "loading places the caret and tells the plug-in";

  struct Case {
    int line, flat;
    std::u16string expected;
  };
  const Case cases[] = {
      // The caret's character follows the cursor; no curpos is left anywhere.
      {0, 1, u"<p><line>a<cursor/><char>b</char><b>c</b></line></p>"},
      {0, 0, u"<p><line><cursor/><char>a</char>b<b>c</b></line></p>"},
      // On the line's end node the writer's own cursor stands at the end.
      {1, 1, u"<p><line>x<cursor/></line></p>"},
  };
  for (const Case& c : cases) {
    CCharNode* caret = Node(c.line, c.flat);
    ASSERT_NE(caret, nullptr);
    c_->caretNode = caret;
    EXPECT_TRUE(c_->BuildCaretLineXml());
    EXPECT_EQ(probe.Seen(), c.expected) << "line " << c.line << " flat " << c.flat;
  }

  probe.Answer(0);
  EXPECT_FALSE(c_->BuildCaretLineXml()) << "the plug-in refused the line";
  probe.Answer(1);
  c_->caretNode = nullptr;
  const int before = probe.Calls();
  EXPECT_FALSE(c_->BuildCaretLineXml());
  EXPECT_EQ(probe.Calls(), before) << "no caret: the plug-in is not called";
}

TEST_F(CaretLine, WithoutPluginNothingIsBuilt) {
  Load("<p>ab</p>");
  EXPECT_EQ(ExtraPluginMoveCursorEntry(), nullptr);
  EXPECT_FALSE(c_->BuildCaretLineXml());
}

// The INI file names the plug-in: only a plain file name in the library's folder is
// loaded, and only with an entry found.
TEST_F(CaretLine, PluginBindingRules) {
  PluginFolder folder("caretline-binding");
  const struct {
    const char* ini;
    bool loaded;
  } cases[] = {
      {"[ExtraPlugin]\nModule=caretline.so\nMoveCursor=RecordCaretLine\n", true},
      {"[ExtraPlugin]\nModule=caretline.so\nSetEditControl=CaretLineCalls\n", true},
      {"[ExtraPlugin]\nModule=caretline.so\nMoveCursor=\nSetEditControl=\n", false},  // loaded and let go
      {"[ExtraPlugin]\nModule=caretline.so\nMoveCursor=NoSuchEntry\n", false},
      {"[ExtraPlugin]\nModule=\nMoveCursor=RecordCaretLine\n", false},
      {"[ExtraPlugin]\nModule=../caretline-binding/caretline.so\nMoveCursor=RecordCaretLine\n", false},
      {"[ExtraPlugin]\nModule=/usr/lib/x86_64-linux-gnu/libc.so.6\nMoveCursor=puts\n", false},
      {"[Other]\nModule=caretline.so\n", false},
  };
  for (const auto& c : cases) {
    folder.WriteIni(c.ini);
    UnloadExtraPlugin();
    EXPECT_EQ(LoadExtraPlugin(folder.Library()), c.loaded) << c.ini;
    EXPECT_EQ(LoadExtraPlugin(folder.Library()), c.loaded) << "a second call reports the first: " << c.ini;
  }
}

}  // namespace
