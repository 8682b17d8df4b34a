// The shared routines of the program: Base64, attribute readers, the XML loader and its
// error boxes (scripted), the path of a loaded document, program search on PATH, path
// tests, the message pump, window placement in the program's profile, and the joining of
// continued paragraphs in recognised documents.
#include <QWidget>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/AppSettings.h"
#include "app/AppUtility.h"
#include "platform/text/Encoding.h"
#include "platform/ui/ScriptedMessageBoxPresenter.h"
#include "platform/win/MessageQueue.h"

namespace {

namespace fs = std::filesystem;

// Gives each test an empty folder of its own and removes it afterwards. The environment is not
// handled here: a test that changes PATH or XDG_CONFIG_HOME has to put it back itself, because
// later tests run in the same process. Tests that need no files use the plain AppUtility suite
// instead.
class AppUtilityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("sayvane_utility_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path Write(const std::string& name, const std::string& bytes) const {
    const fs::path path = dir_ / name;
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the path is returned. Binary mode keeps line breaks exactly as given.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  fs::path dir_;
};

std::string Bytes(const std::optional<std::vector<BYTE>>& bytes) {
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<none>");
}

// Each Base64 character carries six bits, and only complete bytes count. Three characters hold 18
// bits and yield two bytes, two hold 12 and yield one, and a single one yields nothing. In
// "QUJDRA" the tail "RA" is 010001 000000, whose first eight bits are 0x44, the letter D. Input
// without a whole byte gives no result at all instead of an empty one.
TEST(AppUtility, Base64DecodesWholeAndCutGroups) {
  struct Case {
    const char* base64;
    const char* bytes;
  };
  const Case cases[] = {
      {"QUJD", "ABC"},       // three bytes from one group
      {"QUI=", "AB"},        // padded: the cut group keeps its two complete bytes
      {"QU\r\n\tJD", "ABC"},  // line breaks and tabs are skipped
      {"QUJDRA", "ABCD"},    // an unpadded tail of two characters yields one byte
      {"QUJD!QUJD", "ABC"},  // stops at the first character that is not Base64
      {"", "<none>"},
      {"Q", "<none>"},  // one character holds no whole byte
      {"=", "<none>"},
  };
  for (const Case& c : cases) EXPECT_EQ(Bytes(app::Base64ToGlobalMemory(c.base64)), c.bytes) << c.base64;
}

TEST(AppUtility, MixColorsAveragesEachChannel) {
  // Halves are cut off, not rounded up: (255 + 0) / 2 gives 127, or 0x7F, in every channel.
  EXPECT_EQ(app::MixColors(0xFFFFFF, 0x000000), 0x7F7F7Fu);
  // Shows that channels are averaged apart. Halving the sum of the two whole numbers would give
  // 0x7FFF, with a bit of the middle channel spilling into the lowest.
  EXPECT_EQ(app::MixColors(0x0000FF, 0x00FF00), 0x007F7Fu);
  EXPECT_EQ(app::MixColors(0x102030, 0x102030), 0x102030u);
}

TEST(AppUtility, AttributeReadersFallBackToTheirDefaults) {
  xml::Document document;
  // The values probe the number reader: leading spaces and a plus sign are accepted, a unit after
  // the digits is ignored, and "pt" alone has no digits and so falls back to the default.
  ASSERT_TRUE(document.loadXML(std::string_view(R"(<a width="  12.5pt" count="+3" name="x" bad="pt">t</a>)")));
  const xml::Node a = document.documentElement();
  EXPECT_EQ(app::GetNodeAttributeText(a, u"name", u"-"), u"x");
  EXPECT_EQ(app::GetNodeAttributeText(a, u"missing", u"-"), u"-");
  EXPECT_EQ(app::GetNodeAttributeText(a.firstChild(), u"name", u"-"), u"-");  // a text node
  EXPECT_EQ(app::GetNodeAttributeNumber(a, u"width", -1), 12.5);
  EXPECT_EQ(app::GetNodeAttributeNumber(a, u"count", -1), 3);
  EXPECT_EQ(app::GetNodeAttributeNumber(a, u"bad", -1), -1);
  EXPECT_EQ(app::GetNodeAttributeNumber(a, u"missing", -1), -1);
  // A null node is an accepted argument and yields the default, so callers can pass the result of
  // a failed lookup.
  EXPECT_EQ(app::GetNodeAttributeNumber(xml::Node(), u"width", -1), -1);
}

TEST_F(AppUtilityTest, LoadsADocumentAndReportsMissingFilesAndParseErrors) {
  ui::ScriptedMessageBoxPresenter boxes;
  // While this scope lives, message boxes go to the script instead of the screen. Each expected
  // box needs its answer queued before the call that raises it, and Asked() keeps a record of all
  // boxes so far.
  ui::ScopedMessageBoxPresenter scope(boxes);
  int hookCalls = 0;
  // Counts how often the program announces an error box. The final count of 2 matches the two
  // boxes shown, so silent failures must not call the hook.
  app::SetBeforeErrorBox([&hookCalls] { ++hookCalls; });

  const fs::path good = Write("good.oml", "<OrvaneDocument><body><p> a </p></body></OrvaneDocument>");
  xml::Document loaded = app::LoadXmlDocumentFile(good, true, true);
  ASSERT_FALSE(loaded.isNull());
  EXPECT_EQ(loaded.selectSingleNode(u"OrvaneDocument/body/p").text(), u" a ");  // white space kept as asked

  boxes.Answer(IDOK);
  // The second argument asks for error boxes, the third for white space to be kept. Failure of
  // either kind is reported to the caller as a null document.
  EXPECT_TRUE(app::LoadXmlDocumentFile(dir_ / "missing.oml", true, false).isNull());
  ASSERT_EQ(boxes.Asked().size(), 1u);
  EXPECT_NE(boxes.Asked()[0].text, u"");

  // The line break puts the fault on the second line, where </body> arrives while <p> is still
  // open; the box is expected to say Line=2.
  const fs::path broken = Write("broken.oml", "<OrvaneDocument>\n<body><p>x</body></OrvaneDocument>");
  boxes.Answer(IDOK);
  EXPECT_TRUE(app::LoadXmlDocumentFile(broken, true, false).isNull());
  ASSERT_EQ(boxes.Asked().size(), 2u);
  const std::string text = text::Utf16ToUtf8(boxes.Asked()[1].text);
  // A search from position 0 that returns 0 means the text starts this way. The file appears by
  // its bare name, without the folder.
  EXPECT_EQ(text.rfind("File=\"broken.oml\"\nReason=\"", 0), 0u) << text;
  EXPECT_NE(text.find("\"\nSource=\""), std::string::npos) << text;
  EXPECT_NE(text.find("\nLine=2 Pos="), std::string::npos) << text;
  EXPECT_EQ(boxes.Asked()[1].type, MB_TOPMOST | MB_TASKMODAL | MB_ICONERROR);

  // Without reporting a parse error is silent; recognition markup has no reader here.
  EXPECT_TRUE(app::LoadXmlDocumentFile(broken, false, false).isNull());
  // The content is well-formed XML, so the refusal comes from the extension and not from a parse
  // error. The capitals show that its case does not matter.
  EXPECT_TRUE(app::LoadXmlDocumentFile(Write("scan.PML", "<pml/>"), false, false).isNull());
  EXPECT_EQ(boxes.Asked().size(), 2u);
  EXPECT_EQ(hookCalls, 2);
  // The hook refers to a local counter, so it must be taken out before the test returns; a later
  // error box would otherwise write to a variable that no longer exists.
  app::SetBeforeErrorBox(nullptr);
}

TEST_F(AppUtilityTest, DocumentFilePathIsThePathItWasLoadedFrom) {
  // A "%20" in a real file name is part of the name, not an escape.
  const fs::path file = Write("notes 100%20.oml", "<OrvaneDocument><body><p>x</p></body></OrvaneDocument>");
  xml::Document document;
  ASSERT_TRUE(document.load(file.string()));
  // A leftover value lets the checks see that success overwrites the string and, further down,
  // that failure empties it.
  std::string path = "stale";
  // Any node will do as the starting point: a paragraph leads to the same path as the document
  // node below.
  EXPECT_TRUE(app::GetDocumentFilePath(document.selectSingleNode(u"OrvaneDocument/body/p"), path));
  EXPECT_EQ(path, file.string());
  EXPECT_TRUE(app::GetDocumentFilePath(document.asNode(), path));
  EXPECT_EQ(path, file.string());

  xml::Document inMemory;
  ASSERT_TRUE(inMemory.loadXML(std::string_view("<a/>")));
  // A document parsed from memory has no file. The call then returns false and clears the path, so
  // the earlier document's path cannot be mistaken for this one's.
  EXPECT_FALSE(app::GetDocumentFilePath(inMemory.documentElement(), path));
  EXPECT_EQ(path, "");
  EXPECT_FALSE(app::GetDocumentFilePath(xml::Node(), path));
}

TEST_F(AppUtilityTest, ProgramsAreFoundOnlyAsExecutablesInAbsolutePathFolders) {
  const fs::path bin = dir_ / "bin";
  fs::create_directories(bin);
  const fs::path tool = bin / "platex";
  std::ofstream(tool) << "#!/bin/sh\n";
  const fs::path plain = bin / "dvips";
  std::ofstream(plain) << "not a program\n";
  ::chmod(tool.c_str(), 0755);
  ::chmod(plain.c_str(), 0644);
  // The usable folder comes last, so the search has to pass over a relative entry and a folder
  // that does not exist without giving up.
  const std::string path = "relative/bin:" + dir_.string() + "/none:" + bin.string();
  EXPECT_EQ(app::FindProgramOnPath(u"platex", path), tool);
  // The file exists in the searched folder but has mode 0644; without an execute bit it does not
  // count as a program.
  EXPECT_EQ(app::FindProgramOnPath(u"dvips", path), fs::path());
  // Joined to this PATH folder the name would lead to the real tool, so the empty result shows
  // that a name containing a slash is refused.
  EXPECT_EQ(app::FindProgramOnPath(u"bin/platex", dir_.string()), fs::path());  // names only

  // From its own folder a relative PATH entry would find the tool: it must not.
  const fs::path here = fs::current_path();
  // The working directory belongs to the whole process. It is put back before TearDown deletes
  // this folder, and the check in between is an EXPECT so that a failure still reaches that line.
  fs::current_path(dir_);
  EXPECT_EQ(app::FindProgramOnPath(u"platex", "bin"), fs::path());
  fs::current_path(here);
}

TEST_F(AppUtilityTest, TexToolSearchFindsOnlyWhatPathHolds) {
  const fs::path bin = dir_ / "bin";
  fs::create_directories(bin);
  std::ofstream(bin / "dvipdfmx") << "#!/bin/sh\n";
  ::chmod((bin / "dvipdfmx").c_str(), 0755);
  const std::string previous = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  // PATH is replaced only around the search, and its previous value is back before the results are
  // checked.
  setenv("PATH", bin.c_str(), 1);
  app::SearchTexTools();
  setenv("PATH", previous.c_str(), 1);
  // The results live in program-wide state that outlasts a test, so a test relying on them has to
  // run its own search first.
  const app::TexTools& tools = app::TexToolsFound();
  EXPECT_TRUE(tools.hasDvipdfmx());
  EXPECT_EQ(tools.dvipdfmx, bin / "dvipdfmx");
  EXPECT_FALSE(tools.hasPlatex() || tools.hasDvipdfm() || tools.hasJpeg2ps() || tools.hasBmeps() || tools.hasDvips());
  EXPECT_FALSE(tools.texOpen || tools.dviOpen || tools.pdfOpen);  // no xdg-mime on that PATH
}

// The desktop's viewers are asked a while after the window starts and the answers read
// when first wanted; a search dropped unfinished changes nothing.
TEST_F(AppUtilityTest, TexToolSearchAsksTheDesktopAndIsReadWhenWanted) {
  const fs::path bare = dir_ / "bare";
  const fs::path desktop = dir_ / "desktop";
  fs::create_directories(bare);
  fs::create_directories(desktop);
  // A desktop that registers a viewer for every type, answering after a while.
  std::ofstream(desktop / "xdg-mime") << "#!/bin/sh\nsleep 0.2\necho viewer.desktop\n";
  ::chmod((desktop / "xdg-mime").c_str(), 0755);
  const std::string previous = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  setenv("PATH", bare.c_str(), 1);
  // Searching with an empty folder as PATH clears what an earlier test may have found, which gives
  // the checks below a known starting point.
  app::SearchTexTools();
  ASSERT_FALSE(app::TexToolsFound().pdfOpen);
  // The scripted xdg-mime comes first so that it is found before an installed one. The system
  // folders must follow because the script itself needs sleep.
  setenv("PATH", (desktop.string() + ":/usr/bin:/bin").c_str(), 1);
  {
    // This search is destroyed at the end of the block while the script is still sleeping, so its
    // answer must never reach the shared results.
    app::TexToolSearch dropped;
    dropped.AskDesktop();
  }
  EXPECT_FALSE(app::TexToolsFound().pdfOpen);
  app::TexToolSearch search;
  // The question is put with the PATH in force at this moment. The object stays alive until
  // TexToolsFound is called, which waits for the answer and takes it in; dropping it earlier would
  // lose the answer, as above.
  search.AskDesktop();
  setenv("PATH", previous.c_str(), 1);  // asked already: the answer comes from that desktop
  EXPECT_TRUE(app::TexToolsFound().pdfOpen);
}

TEST_F(AppUtilityTest, PathExtensionTests) {
  const fs::path oml = Write("a.oml", "x");
  fs::create_directories(dir_ / "folder.tex");
  // A null extension tests the path as it stands; otherwise the extension replaces the path's own
  // before the test, so "a.tex" with ".oml" finds a.oml.
  EXPECT_TRUE(app::FileExistsWithExtension(oml, nullptr));
  EXPECT_TRUE(app::FileExistsWithExtension(dir_ / "a.tex", u".oml"));
  EXPECT_FALSE(app::FileExistsWithExtension(oml, u".tex"));
  // After the replacement the path names folder.tex, which does exist, but as a directory.
  EXPECT_FALSE(app::FileExistsWithExtension(dir_ / "folder.oml", u".tex"));  // a folder is no file
  EXPECT_FALSE(app::FileExistsWithExtension(fs::path(), nullptr));
  EXPECT_EQ(app::ReplacePathExtension("/d/a.oml", u".tex"), fs::path("/d/a.tex"));
  EXPECT_EQ(app::ReplacePathExtension("/d/a", u".tex"), fs::path("/d/a.tex"));
  // Only the last path component is searched for a dot. Cutting at the last dot of the whole
  // string would turn "/d.x/a" into "/d.tex".
  EXPECT_EQ(app::ReplacePathExtension("/d.x/a", u".tex"), fs::path("/d.x/a.tex"));
  // An empty path stays empty instead of becoming a file called ".tex".
  EXPECT_EQ(app::ReplacePathExtension(fs::path(), u".tex"), fs::path());
}

// Under the Qt host, letting the toolkit run also serves the other posted messages; the
// quit message stays for the loop it belongs to however often the pump runs.
TEST(AppUtility, PumpOneMessageServesTheQueueAndLeavesQuitForItsLoop) {
  ASSERT_TRUE(PostMessageW(nullptr, WM_USER + 1, 0, 0));
  ASSERT_TRUE(PostMessageW(nullptr, WM_USER + 2, 0, 0));
  PostQuitMessage(0);
  // There are more pump calls than ordinary messages, so the pump also runs when nothing but the
  // quit message is waiting, the moment at which it could wrongly consume it.
  for (int i = 0; i < 3; ++i) app::PumpOneMessage();
  MSG msg{};
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_QUIT);
  // Exactly one quit message may be left: neither swallowed nor posted twice, and both user
  // messages are gone. Removing it here also leaves the queue empty for later tests.
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(AppUtilityTest, WindowPlacementRoundTripsAndNeverRestoresMinimised) {
  const std::string previous = std::getenv("XDG_CONFIG_HOME") != nullptr ? std::getenv("XDG_CONFIG_HOME") : "";
  // The folder has to be in place before the settings object below is built, or the test would
  // touch the user's own profile.
  setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
  app::AppSettings settings;
  QWidget window;
  window.setGeometry(100, 120, 400, 300);

  // Nothing has been saved yet, so there is no placement to restore and the call says so.
  EXPECT_FALSE(app::RestoreWindowPlacement(settings, &window, app::kWindowSection, app::settings::kPosition, 1));
  ASSERT_TRUE(app::SaveWindowPlacement(settings, &window, app::kWindowSection, app::settings::kPosition));
  const std::u16string saved = settings.Profile().GetProfileString(app::kWindowSection, app::settings::kPosition);
  EXPECT_FALSE(saved.empty());
  // Moves the window well away from the saved place; without this the restore could do nothing and
  // the second save would still match.
  window.setGeometry(10, 10, 50, 50);
  EXPECT_TRUE(app::RestoreWindowPlacement(settings, &window, app::kWindowSection, app::settings::kPosition, 1));
  ASSERT_TRUE(app::SaveWindowPlacement(settings, &window, app::kWindowSection, app::settings::kPosition));
  // Compares the stored text of two saves rather than the geometry, so saving and restoring are
  // checked together through the same record.
  EXPECT_EQ(settings.Profile().GetProfileString(app::kWindowSection, app::settings::kPosition), saved);

  // A well-formed record of five numbers, so the restore succeeds, yet the window must not come
  // back minimised.
  settings.Profile().WriteProfileString(app::kWindowSection, app::settings::kPosition, u"20,30,320,240,2");
  EXPECT_TRUE(app::RestoreWindowPlacement(settings, &window, app::kWindowSection, app::settings::kPosition, 1));
  EXPECT_FALSE(window.isMinimized());

  // A record needs exactly five numbers. Empty text, four fields, six fields and a field that is
  // no number are each refused.
  for (const char16_t* bad : {u"", u"1,2,3,4", u"1,2,3,4,5,6", u"1,2,x,4,5"}) {
    settings.Profile().WriteProfileString(app::kWindowSection, app::settings::kPosition, bad);
    const QRect before = window.geometry();
    EXPECT_FALSE(app::RestoreWindowPlacement(settings, &window, app::kWindowSection, app::settings::kPosition, 1));
    // A refused record must leave the window untouched, so no part of it, such as the first two
    // numbers of "1,2,x,4,5", may be applied.
    EXPECT_EQ(window.geometry(), before);
  }
  // A null window is answered with false by both calls.
  EXPECT_FALSE(app::RestoreWindowPlacement(settings, nullptr, app::kWindowSection, app::settings::kPosition, 1));
  EXPECT_FALSE(app::SaveWindowPlacement(settings, nullptr, app::kWindowSection, app::settings::kPosition));
  setenv("XDG_CONFIG_HOME", previous.c_str(), 1);
}

TEST(AppUtility, ContinuedParagraphsJoinTheirParagraphWithNothingLost) {
  xml::Document document;
  // Keeps the line breaks between the paragraphs as text nodes, so the join has to step over them
  // to find the paragraph that a continued one belongs to.
  document.setPreserveWhiteSpace(true);
  ASSERT_TRUE(document.loadXML(std::string_view(
      "<OrvaneDocument><body>\n"
      "<p newline=\"1\">first</p>\n"
      "<p newline=\"0\">goes on <mblock><munit>x</munit></mblock> here</p>\n"
      "<p>plain</p>\n"
      "<p newline=\"1\">second</p>\n"
      "<p newline=\"0\"><mblock><munit>y</munit></mblock></p>\n"
      "</body></OrvaneDocument>")));
  // A paragraph with newline="0" gives its children, elements included, to the beginning paragraph
  // before it, after a <br/>, and is then removed. Here five paragraphs become three, and the one
  // without the attribute stays as it was.
  app::JoinContinuedParagraphs(document);
  const xml::NodeList paragraphs = document.selectNodes(u"OrvaneDocument/body/p");
  // Stops the test if the count is wrong, because the checks below pick paragraphs by index.
  ASSERT_EQ(paragraphs.length(), 3u);
  EXPECT_EQ(paragraphs.item(0).xml(),
            u"<p newline=\"1\">first<br/>goes on <mblock><munit>x</munit></mblock> here</p>");
  EXPECT_EQ(paragraphs.item(1).xml(), u"<p>plain</p>");
  EXPECT_EQ(paragraphs.item(2).xml(), u"<p newline=\"1\">second<br/><mblock><munit>y</munit></mblock></p>");
}

TEST(AppUtility, ContinuedParagraphBeforeAnyBeginningOneIsAnError) {
  xml::Document document;
  ASSERT_TRUE(document.loadXML(std::string_view(
      "<OrvaneDocument><body><p newline=\"0\">orphan</p><p newline=\"1\">x</p></body></OrvaneDocument>")));
  // The first paragraph continues something that never began, and the beginning one after it does
  // not help. The error is raised before the tree is changed, as the count below confirms.
  EXPECT_THROW(app::JoinContinuedParagraphs(document), xml::DomError);
  EXPECT_EQ(document.selectNodes(u"OrvaneDocument/body/p").length(), 2u);  // nothing removed

  xml::Document empty;
  ASSERT_TRUE(empty.loadXML(std::string_view("<OrvaneDocument><body/></OrvaneDocument>")));
  // A body without paragraphs also has no beginning one, but nothing asks for it, so this is not
  // an error.
  EXPECT_NO_THROW(app::JoinContinuedParagraphs(empty));
}

}  // namespace
