// The command line: switches in any case and either spelling, the document left over, the
// OCR library's flags, the image check of a start-up recognition; and the desktop
// registration's files: written, marked, the user's own kept, failures told, nothing
// created by an unregistration.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/CommandLine.h"
#include "app/DesktopRegistration.h"
#include "tests/support/FileBytes.h"
#include "tests/support/OutputFolder.h"

namespace {

namespace fs = std::filesystem;

// One subfolder for each test, so files left by one cannot change another's result. The last test
// needs the folder to exist and be empty, since fs::is_empty throws on a missing path.
fs::path Fresh(const std::string& name) { return test_support::FreshOutputFolder("command-line", name); }

TEST(CommandLine, SwitchesInAnyCaseAndEitherSpellingLeaveTheDocument) {
  // Each row needs at least one argument: the failure messages name a row by arguments.front(),
  // which is undefined on an empty vector.
  struct Case {
    std::vector<std::string> arguments;
    app::Registration registration;
    bool silent;
    std::vector<std::string> documents;
  };
  const Case cases[] = {
      {{"/reg", "/s"}, app::Registration::Register, true, {}},
      {{"--register"}, app::Registration::Register, false, {}},
      {{"/UNREG", "/REG"}, app::Registration::Register, false, {}},  // /REG wins
      {{"--unregister", "--silent"}, app::Registration::Unregister, true, {}},
      {{"notes.oml", "/LENG", "/r300"}, app::Registration::None, false, {"notes.oml"}},
      {{"my file.oml"}, app::Registration::None, false, {"my file.oml"}},
      {{"/REGISTER"}, app::Registration::None, false, {"/REGISTER"}},  // whole arguments only
  };
  for (const Case& c : cases) {
    const app::CommandLine line = app::ReadCommandLine(c.arguments);
    EXPECT_EQ(line.registration, c.registration) << c.arguments.front();
    EXPECT_EQ(line.silent, c.silent) << c.arguments.front();
    // The whole list is compared, so a recognised switch must also drop out of it: /LENG and /r300
    // leave only notes.oml, while /REGISTER matches nothing and stays as a document.
    EXPECT_EQ(line.documents, c.documents) << c.arguments.front();
  }
}

TEST(CommandLine, RecognitionFlagsCarryTheLanguageAndTheFirstResolution) {
  // With no arguments the top bit is set; /leng alone clears it, and the resolution bits are
  // combined with whichever of the two applies.
  EXPECT_EQ(app::RecognitionFlags({}), 0x80000000u);
  EXPECT_EQ(app::RecognitionFlags({"/leng"}), 0u);
  EXPECT_EQ(app::RecognitionFlags({"/R600", "/R300"}), 0x83000000u);  // /R300 is looked for first
  // Here the top bit is clear because of /LENG, so only what /R400 adds is left.
  EXPECT_EQ(app::RecognitionFlags({"/R400", "/LENG"}), 0x01000000u);
  // On its own /R600 gives the same value as no arguments, so the flags do not tell these two
  // apart.
  EXPECT_EQ(app::RecognitionFlags({"/R600"}), 0x80000000u);
}

TEST(CommandLine, TheImageCheckNamesColoursAndBothResolutions) {
  const fs::path folder = Fresh("images");
  // Writes a 16 by 16 picture into the test's folder and returns its path, so each check reads a
  // real file back from disk.
  const auto save = [&](const char* name, QImage::Format format, int dpi) {
    QImage image(16, 16, format);
    // A new QImage holds uninitialised pixels; filling it makes the saved file the same on every
    // run.
    image.fill(0);
    // The resolution is stored as whole dots per metre: 200 dpi gives 7874.02, kept as 7874, which
    // converts back to 199.9996. The check must therefore round, as cutting off the fraction would
    // report 199.
    image.setDotsPerMeterX(static_cast<int>(dpi / 0.0254 + 0.5));
    image.setDotsPerMeterY(static_cast<int>(dpi / 0.0254 + 0.5));
    EXPECT_TRUE(image.save(QString::fromStdString((folder / name).string())));
    return (folder / name).string();
  };
  app::ImageCheck check = app::CheckRecognitionImage(save("low.png", QImage::Format_Mono, 200));
  EXPECT_EQ(check.kind, app::ImageCheck::BadResolution);
  EXPECT_EQ(app::ImageCheckMessage(check, false), u"The image resolution does not fit.\nXdpi=200 Ydpi=200");
  EXPECT_EQ(app::ImageCheckMessage(check, true), u"画像の解像度が不適合です\nXdpi=200 Ydpi=200");
  EXPECT_EQ(app::CheckRecognitionImage(save("fine.png", QImage::Format_Mono, 300)).kind, app::ImageCheck::Fits);
  // The resolution is the one that fits just above, so only the colour format can be the reason
  // for refusal.
  EXPECT_EQ(app::CheckRecognitionImage(save("colour.png", QImage::Format_RGB32, 300)).kind,
            app::ImageCheck::NotBiLevel);
  // The name still ends in .png, so the content has to decide. The temporary stream closes at the
  // end of this statement, so the text is on disk before the check reads it.
  std::ofstream(folder / "text.png") << "not a picture";
  EXPECT_EQ(app::CheckRecognitionImage((folder / "text.png").string()).kind, app::ImageCheck::NotAnImage);
  // Without the OCR library an image is an ordinary document argument.
  EXPECT_FALSE(app::RunStartUpRecognition({(folder / "fine.png").string()}, false));
}

TEST(DesktopRegistration, ExecArgumentsAreQuotedAndEscapedForTheKey) {
  EXPECT_EQ(app::DesktopExecArgument("/opt/sayvane/bin/sayvane"), "/opt/sayvane/bin/sayvane");
  EXPECT_EQ(app::DesktopExecArgument("/home/a b/sayvane"), "\"/home/a b/sayvane\"");
  // A percent sign starts a field code in an Exec line, so a literal one is doubled; that alone
  // does not call for quotes.
  EXPECT_EQ(app::DesktopExecArgument("/x/100%/sayvane"), "/x/100%%/sayvane");
  // The C++ literal stands for two backslashes before the dollar sign: one escapes it inside the
  // quotes, the other escapes that backslash in the desktop file's string value.
  EXPECT_EQ(app::DesktopExecArgument("/x/$HOME/sayvane"), "\"/x/\\\\$HOME/sayvane\"");
  EXPECT_EQ(app::DesktopExecArgument("/x/a\"b"), "\"/x/a\\\\\"b\"");
  const std::string entry = app::DesktopEntryText("/home/a b/sayvane");
  // The %f stays outside the quotes and undoubled, so the desktop still replaces it with the file
  // to open.
  EXPECT_NE(entry.find("Exec=\"/home/a b/sayvane\" %f\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("MimeType=application/x-sayvane-oml;application/x-sayvane-omlx;"), std::string::npos);
}

TEST(DesktopRegistration, RegisterWritesMarkedFilesAndUnregisterRemovesOnlyThose) {
  const fs::path data = Fresh("data");
  app::RegistrationOutcome added = app::RegisterDesktopEntry(data, "/opt/sayvane", false);
  EXPECT_TRUE(added.Ok()) << test_support::ReadBytes(data);
  EXPECT_EQ(added.written.size(), 2u);
  EXPECT_EQ(app::RegistrationMessage(added, app::Registration::Register, false), u"Regist Normal End");
  EXPECT_NE(test_support::ReadBytes(app::MimePackagePath(data)).find("*.omlx"), std::string::npos);
  // Registering again replaces our own files.
  EXPECT_TRUE(app::RegisterDesktopEntry(data, "/opt/sayvane", false).Ok());

  // An ofstream creates no folders, so this relies on the registration above having made
  // applications. The file carries no mark of ours and must outlive the unregistration beside it.
  std::ofstream(data / "applications/mine.desktop") << "[Desktop Entry]\nName=Mine\n";
  app::RegistrationOutcome removed = app::UnregisterDesktopEntry(data, true);
  EXPECT_TRUE(removed.Ok());
  EXPECT_EQ(app::RegistrationMessage(removed, app::Registration::Unregister, true), u"登録の解除が正常に終了しました");
  EXPECT_FALSE(fs::exists(app::DesktopEntryPath(data)));
  EXPECT_FALSE(fs::exists(app::MimePackagePath(data)));
  EXPECT_TRUE(fs::exists(data / "applications/mine.desktop"));
}

TEST(DesktopRegistration, TheUsersOwnFileIsKeptAndFailuresAreToldNotCalledSuccess) {
  const fs::path data = Fresh("foreign");
  fs::create_directories(data / "applications");
  // This takes the very path registration would write to, with content that lacks the mark, so
  // only the content can show that the file is foreign.
  std::ofstream(app::DesktopEntryPath(data)) << "[Desktop Entry]\nName=The user's own\n";
  app::RegistrationOutcome outcome = app::RegisterDesktopEntry(data, "/opt/sayvane", false);
  EXPECT_FALSE(outcome.Ok());
  const std::u16string message = app::RegistrationMessage(outcome, app::Registration::Register, false);
  // A partly failed registration must not contain the success wording anywhere, even next to the
  // failure text.
  EXPECT_EQ(message.find(u"Regist Normal End"), std::u16string::npos);
  EXPECT_NE(message.find(u"was not written by Sayvane and was left as it is"), std::u16string::npos) << message.size();
  // The content is read back, since a file that merely exists could still have been overwritten.
  EXPECT_NE(test_support::ReadBytes(app::DesktopEntryPath(data)).find("The user's own"), std::string::npos);
  // Unregistering leaves it too, and says so.
  EXPECT_FALSE(app::UnregisterDesktopEntry(data, false).Ok());
  EXPECT_TRUE(fs::exists(app::DesktopEntryPath(data)));

  // A file where the MIME folder should be: the write fails and is told.
  const fs::path blocked = Fresh("blocked");
  // A plain file called mime keeps a folder of that name from being created, while applications is
  // not blocked; hence exactly one failure is expected below.
  std::ofstream(blocked / "mime") << "a file";
  outcome = app::RegisterDesktopEntry(blocked, "/opt/sayvane", true);
  ASSERT_EQ(outcome.failures.size(), 1u);
  EXPECT_NE(app::RegistrationMessage(outcome, app::Registration::Register, true).find(u"登録を完了できませんでした"),
            std::u16string::npos);
}

TEST(DesktopRegistration, UnregisteringWhatWasNeverRegisteredCreatesNothing) {
  const fs::path data = Fresh("never");
  // Having nothing to remove counts as success, and the empty folder afterwards shows that no
  // subfolder was made while looking.
  EXPECT_TRUE(app::UnregisterDesktopEntry(data, false).Ok());
  EXPECT_TRUE(fs::is_empty(data));
}

}  // namespace
