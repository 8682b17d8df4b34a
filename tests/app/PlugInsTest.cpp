// The plug-in loader and its guarded calls on real libraries: where plug-ins are looked for
// and in what order, a library outside the plug-in places never loaded (a link leading out
// of the folder included), a library that answers without end or writes to the end of its
// buffers, an entry that throws, and the path an import gives the document.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/PlugInCommands.h"
#include "app/PlugIns.h"
#include "platform/text/Encoding.h"
#include "platform/ui/ScriptedMessageBoxPresenter.h"
#include "platform/ui/UiConstants.h"
#include "tests/support/FileBytes.h"
#include "tests/support/OutputFolder.h"

namespace {

namespace fs = std::filesystem;

fs::path Fresh(const std::string& name) { return test_support::FreshOutputFolder("plugins", name); }

void Touch(const fs::path& file) { std::ofstream(file) << "x"; }

class PlugInsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    app::ResetPlugins();
    unsetenv("SAYVANE_PLUGIN_LOAD_LOG");
  }
};

TEST_F(PlugInsTest, OnlyThePluginFolderAndProgramFolderPluginsAreFoundInByteOrder) {
  const fs::path program = Fresh("order");
  fs::create_directories(program / "plugin");
  fs::create_directories(program / "elsewhere");
  for (const char* name : {"plugin/B.so", "plugin/a.so", "Z.plugin", "libnot-a-plugin.so", "plugin/notes.txt",
                           "elsewhere/outside.so", "plugin/sub.so.txt"})
    Touch(program / name);
  fs::create_directories(program / "plugin/folder.so");
  // A link in the folder that leads out of it is no plug-in of the folder.
  fs::create_symlink(program / "elsewhere/outside.so", program / "plugin/linked.so");
  const std::vector<fs::path> found = app::FindPluginLibraries(program);
  // "Z" sorts before the "p" of "plugin", upper case before lower case.
  const std::vector<fs::path> expected = {program / "Z.plugin", program / "plugin/B.so", program / "plugin/a.so"};
  EXPECT_EQ(found, expected);
}

TEST_F(PlugInsTest, SamplesAreLoadedFromThePluginFolderAndNothingFromOutside) {
  const fs::path program = Fresh("samples");
  fs::create_directories(program / "plugin");
  fs::create_directories(program / "docs");
  fs::copy_file(SAYVANE_SAMPLE_IMPORT_PLUGIN, program / "plugin/sample-import.so");
  fs::copy_file(SAYVANE_SAMPLE_EXPORT_PLUGIN, program / "plugin/sample-export.so");
  // The same import plug-in outside the places: beside the program without the .plugin
  // ending, in a document folder, and reached by a link from the plug-in folder.
  fs::copy_file(SAYVANE_SAMPLE_IMPORT_PLUGIN, program / "outside-import.so");
  fs::copy_file(SAYVANE_SAMPLE_IMPORT_PLUGIN, program / "docs/linked-import.so");
  fs::create_symlink(program / "docs/linked-import.so", program / "plugin/linked-import.so");
  const fs::path log = program / "loaded.txt";
  setenv("SAYVANE_PLUGIN_LOAD_LOG", log.c_str(), 1);

  ASSERT_TRUE(app::LoadPlugins(program));
  EXPECT_TRUE(app::LoadPlugins(program));  // once: the second call loads nothing more
  EXPECT_EQ(test_support::ReadBytes(log), (program / "plugin/sample-import.so").string() + "\n");
  ASSERT_EQ(app::GetImportPluginCount(), 1);
  ASSERT_EQ(app::GetExportPluginCount(), 2);
  EXPECT_EQ(app::GetImportPluginPath(0), program / "plugin/sample-import.so");
  EXPECT_FALSE(app::GetImportPluginDescription(0).empty());
  EXPECT_EQ(app::GetImportPluginDescription(1), u"");
  EXPECT_EQ(app::GetExportPluginPath(2), fs::path());
  EXPECT_FALSE(app::GetExportPluginReadMenu(0));
  EXPECT_TRUE(app::GetExportPluginReadMenu(1));  // from the option function
  EXPECT_EQ(app::GetExportPluginDataType(1), 0);
  EXPECT_EQ(app::PluginCommandPrompt(2400, false), u"Export Function File [sample-export.so]");
  EXPECT_EQ(app::PluginCommandPrompt(2200, true), u"インポート関数ファイル [sample-import.so]");
  EXPECT_EQ(app::PluginCommandPrompt(2201, false), u"");

  // The import gives a document and the source file it names.
  const fs::path source = program / "docs/page.xyz";
  Touch(source);
  setenv("SAYVANE_SAMPLE_IMPORT_SOURCE", source.c_str(), 1);
  xml::Document dom = xml::Document::null();
  std::string path;
  EXPECT_TRUE(app::CallImportPlugin(0, nullptr, &dom, &path, false));
  unsetenv("SAYVANE_SAMPLE_IMPORT_SOURCE");
  ASSERT_FALSE(dom.isNull());
  EXPECT_EQ(path, source.string());
  EXPECT_FALSE(app::CallImportPlugin(1, nullptr, &dom, &path, false));

  // The export writes beside the document path it is given.
  const std::string target = (program / "docs/out.oml").string();
  EXPECT_TRUE(app::CallExportPlugin(0, nullptr, dom, target, false));
  EXPECT_EQ(test_support::ReadBytes(target + ".sample.txt"), "A paragraph from the sample\n");
  EXPECT_FALSE(app::CallExportPlugin(2, nullptr, dom, target, false));  // index equal to the count
}

TEST_F(PlugInsTest, AnUnrulyLibraryCannotOverrunBuffersAskWithoutEndOrEndTheProgram) {
  const fs::path program = Fresh("unruly");
  fs::create_directories(program / "plugin");
  fs::copy_file(SAYVANE_UNRULY_PLUGIN, program / "plugin/unruly.so");
  ASSERT_TRUE(app::LoadPlugins(program));
  // Descriptions for every index, an entry function only for the first: one entry, and the
  // library asked no more than the command range holds.
  ASSERT_EQ(app::GetImportPluginCount(), 1);
  void* handle = dlopen((program / "plugin/unruly.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(handle, nullptr);
  const auto asked = reinterpret_cast<int (*)()>(dlsym(handle, "UnrulyDescriptionsAsked"));
  EXPECT_LE(asked(), app::kMaxPluginEntries);
  dlclose(handle);
  // The description filled its buffer without an end: cut at a whole character.
  std::u16string expected = u"x";
  for (int i = 0; i < 20; ++i) expected += u"あ";
  EXPECT_EQ(app::GetImportPluginDescription(0), expected);

  // A path that fills its whole buffer names no file.
  xml::Document dom = xml::Document::null();
  std::string path = "before";
  EXPECT_TRUE(app::CallImportPlugin(0, nullptr, &dom, &path, false));
  EXPECT_EQ(path, "");

  // An export that throws is told and answers false; "[DEBUG]" entries are guarded too.
  ui::ScriptedMessageBoxPresenter boxes;
  boxes.Answer(IDOK).Answer(IDOK);
  ui::ScopedMessageBoxPresenter scope(boxes);
  EXPECT_FALSE(app::CallExportPlugin(0, nullptr, dom, "/nowhere.oml", false));
  EXPECT_FALSE(app::CallExportPlugin(0, nullptr, dom, "/nowhere.oml", true));
  ASSERT_EQ(boxes.Asked().size(), 2u);
  EXPECT_EQ(boxes.Asked()[0].text, u"Export Function Error!");
  EXPECT_EQ(boxes.Asked()[1].text, u"エクスポート関数でエラーが発生しました。");
}

TEST(TextOfBuffer, EndsAtTheNulOrAtAWholeCharacterBeforeTheBufferEnds) {
  struct Case {
    std::string bytes;
    std::size_t size;
    std::string expected;
  };
  const Case cases[] = {
      {std::string("abc\0def", 7), 7, "abc"},
      {"abcdef", 4, "abc"},                               // no NUL: one byte is kept for it
      {"a\xE3\x81\x82\xE3\x81\x82", 6, "a\xE3\x81\x82"},  // the second character would not fit whole
      {"\xF0\x9F\x98\x80", 4, ""},
      {"", 0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(app::TextOfBuffer(c.bytes.data(), c.size), c.expected) << c.bytes;
}

TEST(ImportedDocumentPath, AnExistingDocumentIsNeverTheImportsPath) {
  const fs::path folder = Fresh("imported-path");
  Touch(folder / "page.xyz");
  Touch(folder / "taken.xyz");
  Touch(folder / "taken.oml");
  Touch(folder / "self.oml");
  EXPECT_EQ(app::ImportedDocumentPath((folder / "page.xyz").string()), (folder / "page.oml").string());
  EXPECT_EQ(app::ImportedDocumentPath((folder / "taken.xyz").string()), "");  // the next save would overwrite it
  EXPECT_EQ(app::ImportedDocumentPath((folder / "self.oml").string()), "");
  EXPECT_EQ(app::ImportedDocumentPath((folder / "missing.xyz").string()), "");
  EXPECT_EQ(app::ImportedDocumentPath(""), "");
  EXPECT_EQ(app::ImportedDocumentPath(folder.string()), "");  // a folder is no source file
}

}  // namespace
