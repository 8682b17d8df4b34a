// The document commands through the built program, keyboard only, in each interface
// language: a MathML file chosen from File > Import becomes an untitled document that is
// saved under a new name; the page frame turned on and off from the View menu, its check
// mark seen in the open menu and its state kept in the saved document; a selected
// picture edited in the user's picture editor (a script standing in for it).
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/app/ProgramWalkFixture.h"

namespace fs = std::filesystem;

namespace {

class DocumentWalkTest : public test_support::ProgramWalkTest {
 protected:
  DocumentWalkTest() : ProgramWalkTest("document-walk") {}
  QString Item(const std::string& kind, const std::string& file) const {
    return QString::fromStdString(kind + ":" + OutputFile(file).string());
  }
};

// The first picture element of a saved document, and its start tag.
std::string Picture(const std::string& document) {
  const std::size_t from = document.find("<img");
  const std::size_t to = document.find("</img>", from);
  return from == std::string::npos || to == std::string::npos ? std::string() : document.substr(from, to - from);
}
std::string StartTag(const std::string& element) { return element.substr(0, element.find('>') + 1); }

const char kPage[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\">"
    "<head><title>Areas</title></head><body>\n<h1>Areas</h1>\n<p>The area is <math "
    "xmlns=\"http://www.w3.org/1998/Math/MathML\"><mfrac><mrow><mi>a</mi><mi>b</mi></mrow><mn>2</mn></mfrac></math>"
    " square metres.</p>\n<p><math xmlns=\"http://www.w3.org/1998/Math/MathML\" display=\"block\"><msqrt><msup><mi>x"
    "</mi><mn>2</mn></msup></msqrt></math></p>\n</body></html>\n";

TEST_P(DocumentWalkTest, MathmlFileImportedFromTheKeysAndSaved) {
  const fs::path page = OutputFile("areas.xhtml");
  std::ofstream(page, std::ios::binary) << kPage;
  const std::string start = Document("<p>the page the program started on</p>");
  const fs::path saved = OutputFile("imported.oml");
  const test_support::Walk walk =
      Run("start.oml", start,
          {"Alt+F", "wait:200", "i", "wait:300", Item("shot", "import-menu.png"), "Down", "Return", "wait:800",
           "text:" + QString::fromStdString(page.string()), "Return", "wait:1500", Item("shot", "imported.png"),
           "Ctrl+S", "wait:800", "text:" + QString::fromStdString(saved.string()), "Return", "wait:800"});
  EXPECT_EQ(walk.document, start);
  ASSERT_TRUE(fs::exists(saved)) << walk.said;
  const std::string imported = test_support::ReadBytes(saved);
  EXPECT_NE(imported.find("<p>Areas</p>"), std::string::npos) << imported;
  EXPECT_NE(imported.find("The area is <mblock><munit entity=\"1\">frac<mlink type=\"upper\"><munit>a</munit>"
                          "<munit>b</munit></mlink><mlink type=\"under\"><munit>2</munit></mlink></munit></mblock>"
                          " square metres.</p>"),
            std::string::npos)
      << imported;
  EXPECT_NE(imported.find("<munit entity=\"1\">sqrt<mlink type=\"under\"><munit>x<mlink type=\"rsup\">"),
            std::string::npos)
      << imported;
  EXPECT_NE(walk.said.find(Text("areas.xhtml を読み込みました", "Imported areas.xhtml")), std::string::npos)
      << walk.said;
  EXPECT_NE(walk.said.find(Text("imported.oml を保存しました", "Saved imported.oml")), std::string::npos) << walk.said;
}

TEST_P(DocumentWalkTest, MalformedMathmlIsToldAndNothingIsImported) {
  const fs::path page = OutputFile("broken.mml");
  std::ofstream(page, std::ios::binary) << "<math>\n<mfrac><mi>a</mi>\n</math>\n";
  const std::string start = Document("<p>kept</p>");
  const test_support::Walk walk = Run("start.oml", start,
                                      {"Alt+F", "wait:200", "i", "wait:300", "Down", "Return", "wait:800",
                                       "text:" + QString::fromStdString(page.string()), "Return", "wait:1000",
                                       "answer:ok", "wait:300", "text:z", "Ctrl+S", "wait:500"});
  EXPECT_NE(walk.said.find(Text("broken.mml", "broken.mml")), std::string::npos) << walk.said;
  EXPECT_NE(walk.said.find(Text("4 行目", "line 4")), std::string::npos) << walk.said;
  EXPECT_NE(walk.document.find("<p>zkept</p>"), std::string::npos) << walk.document;
}

// View > Show Page Frame and Hide Page Frame from the keys: the open menu shows the check
// mark on the mode in force, and the saved document keeps the mode.
TEST_P(DocumentWalkTest, PageFrameOnAndOffThroughTheViewMenu) {
  // Show Page Frame lies four Downs from where the menu opens (the bar items above it that
  // this system offers), Hide Page Frame five.
  const QStringList show = {"Alt+V", "wait:300", "Down", "Down", "Down", "Down", "Return", "wait:1000"};
  const QStringList hide = {"Alt+V", "wait:300", "Down", "Down", "Down", "Down", "Down", "Return", "wait:800"};
  const std::string start = Document("<p>framed text</p>");
  QStringList keys = show;
  keys << "Alt+V"
       << "wait:300" << Item("shot", "view-menu-on.png") << "Escape"
       << "Escape"
       << "wait:200" << Item("shot", "page-frame-on.png") << "Ctrl+S"
       << "wait:600";
  const test_support::Walk on = Run("frame.oml", start, keys);
  EXPECT_NE(on.document.find("wysiwyg=\"1\""), std::string::npos) << on.document;
  EXPECT_NE(on.document.find("framed text"), std::string::npos);

  keys = hide;
  keys << "Alt+V"
       << "wait:300" << Item("shot", "view-menu-off.png") << "Escape"
       << "Escape"
       << "wait:200" << Item("shot", "page-frame-off.png") << "Ctrl+S"
       << "wait:600";
  const test_support::Walk off = RunOnCopy("plain.oml", "frame.oml", keys);
  EXPECT_EQ(off.document.find("wysiwyg=\"1\""), std::string::npos) << off.document;
  EXPECT_NE(off.document.find("framed text"), std::string::npos);
}

// Enter on a selected picture: without a picture editor set, the picture's settings
// dialog opens, and Escape leaves the picture as it was; once the user names an editor in
// the edit-control library's settings (Quorlet.ini beside the library, which the walk's
// own program folder holds), Enter runs it and what it saves is the picture the document
// keeps.
TEST_P(DocumentWalkTest, PictureEditedInTheUsersEditor) {
  UsePrivateProgram();
  const fs::path original = OutputFile("dot.png");
  const fs::path edited = OutputFile("edited.png");
  fs::copy_file(fs::path(SAYVANE_SOURCE_DIR) / "tests/fixtures/printing/mark.png", original,
                fs::copy_options::overwrite_existing);
  // Another picture than the original.
  fs::copy_file(fs::path(SAYVANE_SOURCE_DIR) / "tests/fuzz/corpus/fuzz_imagekit/palette.png", edited,
                fs::copy_options::overwrite_existing);
  // The "editor" puts the other picture in the file's place and says it ran.
  const fs::path script = OutputFile("editor.sh");
  std::ofstream(script) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << OutputFile("editor-ran.txt").string() << "'\ncp '"
                        << edited.string() << "' \"$1\"\n";
  fs::permissions(script, fs::perms::owner_all);
  const QStringList selectAndEnter = {"Ctrl+Home", "Shift+Right", "wait:300", "Return", "wait:1500"};

  const std::string start = Document("<p><img src=\"dot.png\" width=\"20mm\" height=\"20mm\"/>after</p>");
  const test_support::Walk settings =
      Run("picture.oml", start,
          selectAndEnter + QStringList{Item("shot", "picture-settings.png"), Item("names", "picture-settings.txt"),
                                       "Escape", "wait:300", "Ctrl+S", "wait:600"});
  EXPECT_FALSE(fs::exists(OutputFile("editor-ran.txt")));
  const std::string names = test_support::ReadBytes(OutputFile("picture-settings.txt"));
  EXPECT_NE(names.find(Text("画像タイトル", "Picture Title")), std::string::npos) << names;
  // Every field a screen reader lists has a name (the spin boxes' own text fields too).
  EXPECT_EQ(names.find("QLineEdit\t\t"), std::string::npos) << names;
  const std::string unchanged = settings.document;
  ASSERT_FALSE(Picture(unchanged).empty()) << unchanged;

  // A fresh program folder whose library settings name the editor.
  UsePrivateProgram();
  std::ofstream(OutputFile("program/Quorlet.ini"), std::ios::binary)
      << "[Settings]\r\nPictureEditor=" << script.string() << "\r\n";
  const test_support::Walk walk =
      RunOnCopy("edited.oml", "picture.oml",
                {"Ctrl+Home", "Shift+Right", "wait:300", Item("shot", "picture-selected.png"), "Return", "wait:1500",
                 Item("shot", "picture-edited.png"), "Ctrl+S", "wait:600"});
  ASSERT_TRUE(fs::exists(OutputFile("editor-ran.txt"))) << walk.said;
  const std::string given = test_support::ReadBytes(OutputFile("editor-ran.txt"));
  EXPECT_FALSE(fs::exists(fs::path(given).parent_path())) << given;  // the private folder is gone
  // The picture's bytes are the editor's; its element says what it said before (size in the
  // document's own words, nothing added).
  EXPECT_NE(Picture(walk.document), Picture(unchanged)) << walk.document;
  EXPECT_EQ(StartTag(Picture(walk.document)), StartTag(Picture(unchanged))) << walk.document;
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, DocumentWalkTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Japanese" : "English";
                         });

}  // namespace
