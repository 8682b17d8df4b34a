// Import and export plug-ins walked in the built program with its keys, in each interface
// language: the sample plug-ins copied into the program's plug-in folder, offered in
// File > Import and File > Export and run from there; copies placed outside that folder
// never loaded; an import whose source file has an .oml beside it never writes over it.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/app/ProgramWalkFixture.h"
#include "tests/support/FileBytes.h"

namespace fs = std::filesystem;

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class PlugInWalkTest : public test_support::ProgramWalkTest {
 protected:
  PlugInWalkTest() : ProgramWalkTest("plugin-walk") {}

  void SetUp() override {
    ProgramWalkTest::SetUp();
    UsePrivateProgram();
    program_ = OutputFile("program");
    fs::create_directories(program_ / "plugin");
    fs::copy_file(SAYVANE_SAMPLE_IMPORT_PLUGIN, program_ / "plugin/sample-import.so");
    fs::copy_file(SAYVANE_SAMPLE_EXPORT_PLUGIN, program_ / "plugin/sample-export.so");
    // Outside the plug-in places: beside the program without the .plugin ending, in the
    // documents' folder, and behind a link in the plug-in folder.
    fs::copy_file(SAYVANE_SAMPLE_IMPORT_PLUGIN, program_ / "outside-import.so");
    fs::copy_file(SAYVANE_SAMPLE_IMPORT_PLUGIN, OutputFile("linked-import.so"));
    fs::create_symlink(OutputFile("linked-import.so"), program_ / "plugin/linked-import.so");
    setenv("SAYVANE_PLUGIN_LOAD_LOG", OutputFile("loaded.txt").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("SAYVANE_PLUGIN_LOAD_LOG");
    unsetenv("SAYVANE_SAMPLE_IMPORT_SOURCE");
  }

  fs::path program_;
};

// File > Import > the sample (its mnemonic Q), and File > Export > the sample.
const QStringList kImport = {"Alt+F", "wait:300", "I", "wait:300", "Q", "wait:500"};
const QStringList kExport = {"Alt+F", "wait:300", "E", "wait:300", "Q", "wait:500"};

TEST_P(PlugInWalkTest, ImportAndExportFromTheMenusAndNothingLoadedFromOutside) {
  std::ofstream(OutputFile("page.txt")) << "the page the plug-in read";
  setenv("SAYVANE_SAMPLE_IMPORT_SOURCE", OutputFile("page.txt").c_str(), 1);
  const QString menuShot = QString::fromStdString("shot:" + OutputFile("import-menu.png").string());
  QStringList keys = {"Alt+F", "wait:300", "I", "wait:400", menuShot, "Escape", "Escape", "wait:300"};
  keys += kImport;
  keys += kExport;
  keys += QStringList{"Ctrl+S", "wait:500"};
  const test_support::Walk walk = Run("start.oml", Document("<p>start</p>"), keys);

  // Only the copy in the plug-in folder was loaded.
  EXPECT_EQ(test_support::ReadBytes(OutputFile("loaded.txt")), (program_ / "plugin/sample-import.so").string() + "\n");
  // The import took the source's name with .oml, the export wrote beside it, the save
  // wrote the imported document there.
  const std::string paragraph = Text("サンプルから読み込んだ段落", "A paragraph from the sample");
  EXPECT_EQ(test_support::ReadBytes(OutputFile("page.oml.sample.txt")), paragraph + "\n");
  EXPECT_TRUE(Has(test_support::ReadBytes(OutputFile("page.oml")), paragraph));
  EXPECT_TRUE(Has(walk.said, Text("page.txt を読み込みました", "Imported page.txt"))) << walk.said;
  EXPECT_EQ(walk.document, Document("<p>start</p>"));
}

TEST_P(PlugInWalkTest, AnImportNeverWritesOverTheDocumentBesideItsSource) {
  std::ofstream(OutputFile("page.txt")) << "the page the plug-in read";
  const std::string kept = Document("<p>the user's own document</p>");
  std::ofstream(OutputFile("page.oml"), std::ios::binary) << kept;
  setenv("SAYVANE_SAMPLE_IMPORT_SOURCE", OutputFile("page.txt").c_str(), 1);
  // The save asks where (the document has no path): Escape; then the question at the end
  // is answered No.
  QStringList keys = kImport;
  keys += QStringList{"Ctrl+S", "wait:600", "Escape", "wait:400", "answer:no"};
  Run("start.oml", Document("<p>start</p>"), keys);
  EXPECT_EQ(test_support::ReadBytes(OutputFile("page.oml")), kept);
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, PlugInWalkTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Japanese" : "English";
                         });

}  // namespace
