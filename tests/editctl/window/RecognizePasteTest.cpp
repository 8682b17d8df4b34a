// Recognise and paste with the user's OCR program (a script stands in for it): offered
// only while a program is set and a picture is on the clipboard; its arguments a list;
// its result pasted as one undo step without a trailing empty line; every failure, a run
// past the time limit included, told with nothing pasted; the work folder gone afterwards.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "editctl/base/FrameUi.h"
#include "editctl/base/UiLanguage.h"
#include "editctl/window/RecognizePaste.h"
#include "platform/clipboard/Clipboard.h"
#include "platform/clipboard/ClipboardFormats.h"
#include "platform/imagekit/ImageKit.h"
#include "platform/text/Encoding.h"
#include "platform/ui/Menu.h"
#include "platform/ui/ScriptedMessageBoxPresenter.h"
#include "tests/editctl/window/EditControlFixture.h"

namespace fs = std::filesystem;

namespace {

class RecognizePasteTest : public EditControlFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(EditControlFixture::SetUp());
    folder_ = fs::path(SAYVANE_TEST_OUTPUT_DIR) / "recognize-paste";
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    ResetFrameUi(folder_);
    SetJapaneseUiOverride(false);
  }
  void TearDown() override {
    SetJapaneseUiOverride(std::nullopt);
    EditControlFixture::TearDown();
  }

  // The OCR program: a script that logs its arguments, then runs body.
  void UseProgram(const std::string& body, int timeLimit = 0) {
    const fs::path script = folder_ / "ocr.sh";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << (folder_ / "args.txt").string() << "'\n"
                          << body << "\n";
    fs::permissions(script, fs::perms::owner_all);
    FrameUi().profile.WriteProfileString(u"Settings", u"OcrProgram", text::Utf8ToUtf16(script.string()).c_str());
    if (timeLimit > 0) FrameUi().profile.WriteProfileInt(u"Settings", u"OcrTimeLimit", timeLimit);
  }
  std::vector<std::string> Arguments() const {
    std::ifstream in(folder_ / "args.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  static void PutPicture() {
    IKImage image = IKCreateImage(8, 4, IK_FORMAT_RGB24);
    std::vector<std::uint8_t> png;
    ASSERT_TRUE(IKPngFileSaveMem(image, &png));
    IKFreeImage(image);
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
    ASSERT_TRUE(SetClipboardBytes(CF_BITMAP, std::string(png.begin(), png.end())));
    ASSERT_TRUE(CloseClipboard());
  }
  static void PutText() {
    auto* data = new QMimeData;
    data->setText(QStringLiteral("text"));
    QGuiApplication::clipboard()->setMimeData(data);
  }
  bool RecognizePaste(int kind) { return RecognizeAndPaste(*c_, kind); }
  static ui::Menu EditMenu() {
    ui::Menu menu;
    menu.InsertAt(0, ui::MenuItem::Command(57637, u"Paste"));
    menu.InsertAt(1, ui::MenuItem::Command(57632, u"Delete"));
    return menu;
  }

  fs::path folder_;
};

TEST_F(RecognizePasteTest, OfferedOnlyWithAProgramAndAPictureBeforeDelete) {
  PutPicture();
  ui::Menu menu = EditMenu();
  EXPECT_FALSE(InsertRecognizePasteMenuItems(menu, false));  // no program set
  EXPECT_EQ(menu.Count(), 2u);

  UseProgram("exit 0");
  EXPECT_FALSE(InsertRecognizePasteMenuItems(menu, true));
  ASSERT_TRUE(InsertRecognizePasteMenuItems(menu, false));
  ASSERT_EQ(menu.Count(), 5u);
  EXPECT_EQ(menu.PositionOf(kRecognizeWithJapanese), 1);
  EXPECT_EQ(menu.PositionOf(kRecognizeWithoutJapanese), 2);
  EXPECT_EQ(menu.PositionOf(kRecognizeFormulas), 3);
  EXPECT_EQ(menu.PositionOf(57632), 4);
  EXPECT_EQ(menu.At(1).text, u"Recognize and Paste (with &Japanese)");

  // Text on the clipboard: the items go again.
  PutText();
  EXPECT_FALSE(InsertRecognizePasteMenuItems(menu, false));
  EXPECT_EQ(menu.Count(), 2u);

  // A menu without Paste is not touched.
  ui::Menu other;
  other.InsertAt(0, ui::MenuItem::Command(57632, u"Delete"));
  PutPicture();
  EXPECT_FALSE(InsertRecognizePasteMenuItems(other, false));
  EXPECT_EQ(other.Count(), 1u);
}

TEST_F(RecognizePasteTest, TheKindsOptionsFollowTheWorkFolderAndThePicture) {
  EXPECT_EQ(OcrArguments("/w", 1), (std::vector<std::string>{"/w", "TEMP.BMP", "-f", "oml", "-l", "japanese"}));
  EXPECT_EQ(OcrArguments("/w", 2), (std::vector<std::string>{"/w", "TEMP.BMP", "-f", "oml", "-l", "english"}));
  EXPECT_EQ(OcrArguments("/w", 3), (std::vector<std::string>{"/w", "TEMP.BMP", "-f", "oml", "-areatype", "math"}));
  EXPECT_EQ(OcrArguments("/a folder; rm -rf", 4),
            (std::vector<std::string>{"/a folder; rm -rf", "TEMP.BMP", "-f", "oml"}));
}

TEST_F(RecognizePasteTest, TheResultIsPastedAsOneUndoStep) {
  Load("<p>ab</p>");
  PutPicture();
  UseProgram(
      "test -s \"$1/TEMP.BMP\" || exit 7\n"
      "printf '<OrvaneDocument><head/><body><p>y<mblock><munit>x</munit></mblock></p><p/></body></OrvaneDocument>'"
      " > \"$1/TEMP.OML\"");
  ASSERT_TRUE(RecognizePaste(1));
  const std::vector<std::string> arguments = Arguments();
  ASSERT_EQ(arguments.size(), 6u);
  EXPECT_EQ(arguments[5], "japanese");
  EXPECT_FALSE(fs::exists(arguments[0]));  // the work folder is gone
  EXPECT_EQ(Document(), "<p>y<mblock><munit>x</munit></mblock>ab</p>");
  ASSERT_TRUE(c_->undoManager.Undo());
  EXPECT_EQ(Document(), "<p>ab</p>");
}

TEST_F(RecognizePasteTest, FailuresAreToldAndPasteNothing) {
  struct Case {
    std::string body;
    int timeLimit;
    std::string told;
  };
  const Case cases[] = {
      {"exit 2", 0, "Recognition failed"},
      {"exit 0", 0, "Not Found Recognition Result File!"},
      {"printf '<OrvaneDocument><body>' > \"$1/TEMP.OML\"", 0, "Result File Load Error!"},
      {"printf '<OrvaneDocument/>' > \"$1/TEMP.OML\"", 0, "Result File Format Error!"},
      {"sleep 30", 1, "Recognition did not finish within 1 seconds and was stopped."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    Load("<p>ab</p>");
    PutPicture();
    UseProgram(c.body, c.timeLimit);
    ui::ScriptedMessageBoxPresenter boxes;
    ui::ScopedMessageBoxPresenter scope(boxes);
    boxes.Answer(IDOK);
    EXPECT_FALSE(RecognizePaste(3));
    ASSERT_EQ(boxes.Asked().size(), 1u);
    EXPECT_EQ(text::Utf16ToUtf8(boxes.Asked()[0].text), c.told);
    EXPECT_EQ(Document(), "<p>ab</p>");
    const std::vector<std::string> arguments = Arguments();
    ASSERT_FALSE(arguments.empty());
    EXPECT_FALSE(fs::exists(arguments[0]));
  }
  // No picture on the clipboard: nothing happens and nothing is said.
  PutText();
  ui::ScriptedMessageBoxPresenter boxes;
  ui::ScopedMessageBoxPresenter scope(boxes);
  EXPECT_FALSE(RecognizePaste(1));
  EXPECT_TRUE(boxes.Asked().empty());
}

}  // namespace
