// The optional libraries bound by name from the program's folder (the build's bin folder,
// where this test runs): the braille converter bound and converting a document, names
// that try to leave the folder refused, the absent libraries answering false and 0, and
// the braille line loaded once, never twice at a time, with its wait dialog only when
// the load is slow.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "app/OptionalLibraries.h"
#include "tests/support/FileBytes.h"

namespace {

namespace fs = std::filesystem;
using app::BrailleLineLoader;
using test_support::ReadBytes;

// The bound libraries and their folder are state of the whole process, not of a test object, so
// the fixture puts both back before and after each test. A test may then leave a library bound or
// point the folder at dir_, and the load counts checked below start from zero.
class OptionalLibrariesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app::ResetOptionalLibraries();
    app::SetOptionalLibraryFolder(app::ProgramFolder());
    // The process id keeps two runs at the same time apart; without it the TearDown of one would
    // delete the files of the other.
    dir_ = fs::temp_directory_path() / ("sayvane_optional_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    app::ResetOptionalLibraries();
    // Some tests point the folder at dir_, which is deleted next.
    app::SetOptionalLibraryFolder(app::ProgramFolder());
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

// The extension goes whatever its case, "lib" is put in front unless it is there already, and
// ".so" ends the name: "KXRESAPI.DLL" gives "libKXRESAPI.so", while "libOMLtoBT.so" comes back as
// it was.
TEST(OptionalLibraryNames, WindowsNamesMapToOurFiles) {
  EXPECT_EQ(app::OptionalLibraryFileName(u"QXMLBrailleConverter.dll"), u"libQXMLBrailleConverter.so");
  EXPECT_EQ(app::OptionalLibraryFileName(u"KXRESAPI.DLL"), u"libKXRESAPI.so");
  EXPECT_EQ(app::OptionalLibraryFileName(u"libOMLtoBT.so"), u"libOMLtoBT.so");
  EXPECT_EQ(app::OptionalLibraryFileName(u"OrvaneMath"), u"libOrvaneMath.so");
  EXPECT_EQ(app::OptionalLibraryFileName(u"../x/Vecteps.dll"), u"../x/libVecteps.so");  // folder kept, so refused
}

TEST_F(OptionalLibrariesTest, BrailleConverterBindsFromTheProgramFolderAndConverts) {
  // Checked first, so that a build without the library stops here and not at a binding that seems
  // broken.
  ASSERT_TRUE(fs::exists(app::OptionalLibraryFolder() / "libQXMLBrailleConverter.so"));
  EXPECT_FALSE(app::IsBrailleConverterLoaded());
  EXPECT_EQ(app::CallConvertOMLPathNametoBraille("a", "b", nullptr), 0);  // not bound yet: not called

  ASSERT_TRUE(app::BindBrailleConverter());
  EXPECT_TRUE(app::IsBrailleConverterLoaded());
  EXPECT_TRUE(app::BindBrailleConverter());  // bound once; the second call answers at once

  xml::Document document;
  ASSERT_TRUE(document.loadXML(std::string_view(
      "<OrvaneDocument version=\"2.6\"><body><p>abc 123</p><p>x</p></body></OrvaneDocument>")));
  const fs::path fromDocument = dir_ / "document.brf";
  ASSERT_EQ(app::CallConvertOMLtoBraille(document, fromDocument.c_str(), nullptr), 1);
  const std::string braille = ReadBytes(fromDocument);
  EXPECT_FALSE(braille.empty());
  EXPECT_NE(braille.find("\r\n"), std::string::npos);

  // The same document takes the second way, saved and converted by its path. Equal bytes show that
  // both calls give one result, whichever a caller uses.
  const fs::path oml = dir_ / "document.oml";
  document.save(oml.string());
  const fs::path fromFile = dir_ / "file.brf";
  ASSERT_EQ(app::CallConvertOMLPathNametoBraille(oml.c_str(), fromFile.c_str(), nullptr), 1);
  EXPECT_EQ(ReadBytes(fromFile), braille);
}

TEST_F(OptionalLibrariesTest, NamesThatLeaveTheProgramFolderAreRefused) {
  const std::string folder = app::OptionalLibraryFolder().filename().string();
  // In a folder named "bin" this gives "../bin/libQXMLBrailleConverter.so", which leads back to a
  // file that exists. A refusal therefore comes from the form of the name and not from a missing
  // file. The copy widens byte by byte, which suits a folder name in ASCII.
  const std::u16string upAndBack = u"../" + std::u16string(folder.begin(), folder.end()) + u"/libQXMLBrailleConverter.so";
  const std::u16string absolute =
      (app::OptionalLibraryFolder() / "libQXMLBrailleConverter.so").u16string();
  for (const std::u16string& name : {upAndBack, absolute, std::u16string(u"..\\libQXMLBrailleConverter.so")}) {
    EXPECT_FALSE(app::BindPresentation(name.c_str()));
    EXPECT_FALSE(app::BindKXRESAPI(name.c_str()));
  }
  EXPECT_FALSE(app::IsPresentationLoaded());
  EXPECT_FALSE(app::IsKXRESAPILoaded());

  // Another folder holds no libraries: the converter is then absent too.
  app::SetOptionalLibraryFolder(dir_);
  // The same call succeeds with the program's folder, so the folder set last decides where the
  // library is looked for.
  EXPECT_FALSE(app::BindBrailleConverter());
  EXPECT_FALSE(app::IsBrailleConverterLoaded());
}

TEST_F(OptionalLibrariesTest, AbsentLibrariesOfferNothing) {
  EXPECT_FALSE(app::BindReadRewrite());
  EXPECT_FALSE(app::BindYomizaReadText());
  EXPECT_FALSE(app::BindKXRESAPI());
  EXPECT_FALSE(app::BindPresentation());
  EXPECT_FALSE(app::BindCalculation());
  EXPECT_EQ(app::BindHandWriting(), 0);
  EXPECT_FALSE(app::BindOML25());
  EXPECT_EQ(app::BindOpenXM("template", "/opt/ox"), 0);
  EXPECT_FALSE(app::BindEpsConverter());
  EXPECT_FALSE(app::BindKXSUTYLB());
  // A failed binding is tried again, and fails again.
  EXPECT_FALSE(app::BindOML25());

  // Asked after the failed bindings: a failed attempt must not leave its library marked as loaded.
  EXPECT_FALSE(app::IsReadRewriteBound() || app::IsYomizaReadTextLoaded() || app::IsKXRESAPILoaded() ||
               app::IsCalculationLoaded() || app::IsPresentationLoaded() || app::IsHandWritingLoaded() ||
               app::IsOpenXMLoaded() || app::IsOML25Loaded() || app::IsEpsConverterBound());

  // With nothing bound, a call must come back with 0 or a null handle and not jump through an
  // empty function pointer, so callers need not ask first whether a library is there.
  RECT button{0, 0, 10, 10};
  xml::Document document;
  EXPECT_EQ(app::CallYomizaIsEnable(), 0);
  EXPECT_EQ(app::CallYomizaSetEnable(1), 0);
  EXPECT_EQ(app::CallYomizaShowSetting(nullptr), 0);
  EXPECT_EQ(app::CallKXRESAPISetGlobalResource(&document), 0);
  EXPECT_EQ(app::CallOrvaneMathCalc(nullptr, &button, nullptr, 1), 0);
  app::CallOrvaneMathTerminate();
  EXPECT_EQ(app::CallCreateHandWriteDlgEx(nullptr, nullptr, 0), nullptr);
  EXPECT_EQ(app::CallOpenXMShowDialog(nullptr, nullptr), 0);
  EXPECT_EQ(app::GetPresenIntervalTime(), 0);
  EXPECT_EQ(app::SetPresenIntervalTime(500), 0);
  EXPECT_EQ(app::ShowPresenWindowEx(nullptr, &document, 0, 0), 0);
  EXPECT_EQ(app::CallWmf2Eps("a.wmf", "a.eps"), 0);
  EXPECT_EQ(app::CallEmf2Eps("a.emf", "a.eps"), 0);
  EXPECT_EQ(app::CallOML25FileToOML("scan.tif", 0x80000000u, nullptr), 0);
  EXPECT_EQ(app::CallKULShowModuleInfo(nullptr), 0);
}

// No binding call comes first: the first conversion loads the library itself, and the second uses
// what that load found.
TEST_F(OptionalLibrariesTest, BrailleLineIsLoadedOnceAndConvertsTheCaretLine) {
  xml::Document document;
  ASSERT_TRUE(document.loadXML(std::string_view("<p>abc</p>")));
  const xml::Node line = document.documentElement();
  char first[1024] = {};
  ASSERT_EQ(app::CallOMLLinetoBraille(&line, first, sizeof first), 1);
  EXPECT_NE(std::string(first), "");
  // A buffer of its own, so that the second result is not compared with text left by the first
  // call.
  char second[1024] = {};
  ASSERT_EQ(app::CallOMLLinetoBraille(&line, second, sizeof second), 1);
  EXPECT_EQ(std::string(second), std::string(first));
  EXPECT_EQ(app::TheBrailleLineLoader().loadsStarted(), 1);
  EXPECT_EQ(app::TheBrailleLineLoader().state(), BrailleLineLoader::State::Loaded);
}

// Unlike the bindings above, which try again after a failure, the loader remembers a miss: two
// requests answer 0 and the count of loads stays at 1.
TEST_F(OptionalLibrariesTest, MissingBrailleLineIsTriedOnlyOnce) {
  app::SetOptionalLibraryFolder(dir_);
  xml::Document document;
  ASSERT_TRUE(document.loadXML(std::string_view("<p>abc</p>")));
  const xml::Node line = document.documentElement();
  // Filled beforehand to show that a failed call leaves the caller's buffer alone.
  char buffer[64] = "unchanged";
  EXPECT_EQ(app::CallOMLLinetoBraille(&line, buffer, sizeof buffer), 0);
  EXPECT_EQ(app::CallOMLLinetoBraille(&line, buffer, sizeof buffer), 0);
  EXPECT_EQ(std::string(buffer), "unchanged");
  EXPECT_EQ(app::TheBrailleLineLoader().loadsStarted(), 1);
  EXPECT_EQ(app::TheBrailleLineLoader().state(), BrailleLineLoader::State::Missing);
}

// Matches any visible top-level QDialog or class derived from it, so it speaks for the wait dialog
// only while the test has no other dialog open.
bool AWaitDialogIsVisible() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->isVisible() && widget->inherits("QDialog")) return true;
  }
  return false;
}

// The tests below compare only its address; its parameters must match LineFunction for the loader
// to take it.
int FakeLine(const xml::Node*, char* buffer, int size, int, int, int) {
  if (size > 0) buffer[0] = '\0';
  return 1;
}

// A request made by a handler that runs while the load waits (the bar refreshed again
// from inside the wait) must not start a second load or wait inside the first.
TEST_F(OptionalLibrariesTest, RequestDuringASlowLoadDoesNotLoadAgainAndTheWaitDialogShows) {
  // Atomic because the load has to run on another thread: it sleeps until release is set, and the
  // timer that sets it needs this thread's event loop.
  std::atomic<int> loads{0};
  std::atomic<bool> release{false};
  BrailleLineLoader loader(
      [&] {
        ++loads;
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return &FakeLine;
      },
      std::chrono::milliseconds(20));
  // Both start at values the checks below reject, so a handler that never ran cannot pass for a
  // refused request.
  BrailleLineLoader::LineFunction inner = &FakeLine;
  BrailleLineLoader::State innerState = BrailleLineLoader::State::NotTried;
  bool dialogSeen = false;
  // Runs inside the wait: asks again, then lets the load finish once the dialog is up.
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    // NotTried also means "not asked yet": the first tick stores Loading, so later ticks skip the
    // inner request.
    if (innerState == BrailleLineLoader::State::NotTried) {
      innerState = loader.state();
      inner = loader.Function();
    }
    // The dialog is looked for before the load is released, since it may close as soon as the load
    // ends. If no dialog were ever counted, release would stay false and the outer request would
    // not return.
    if (loader.waitDialogsShown() > 0) {
      dialogSeen = AWaitDialogIsVisible();
      release = true;
    }
  });
  poll.start(5);
  EXPECT_EQ(loader.Function(), &FakeLine);
  // A later tick would find the dialog gone and set dialogSeen back to false.
  poll.stop();
  EXPECT_EQ(innerState, BrailleLineLoader::State::Loading);
  EXPECT_EQ(inner, nullptr);
  EXPECT_EQ(loads.load(), 1);
  EXPECT_EQ(loader.loadsStarted(), 1);
  EXPECT_EQ(loader.waitDialogsShown(), 1);
  EXPECT_TRUE(dialogSeen);
  EXPECT_FALSE(AWaitDialogIsVisible());
  EXPECT_EQ(loader.Function(), &FakeLine);  // later requests show nothing
  EXPECT_EQ(loader.waitDialogsShown(), 1);
}

// The load returns at once, far inside the 30 seconds allowed before a dialog, so even a slow
// machine should show none.
TEST_F(OptionalLibrariesTest, QuickLoadShowsNoWaitDialog) {
  BrailleLineLoader loader([] { return &FakeLine; }, std::chrono::seconds(30));
  EXPECT_EQ(loader.Function(), &FakeLine);
  EXPECT_EQ(loader.waitDialogsShown(), 0);
  EXPECT_EQ(loader.state(), BrailleLineLoader::State::Loaded);
}

}  // namespace
