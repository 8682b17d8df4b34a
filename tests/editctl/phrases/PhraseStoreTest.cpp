// The phrase store file: made, loaded, changed, numbered, pictured and saved; what it does
// with a file it cannot read or cannot write, and with pictures that do not decode.
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <regex>

#include "tests/editctl/phrases/PhraseFixture.h"

namespace {

using namespace phrase_test;

class PhraseLibrary : public test_support::StartedLibraries {
 public:
  PhraseLibrary() : StartedLibraries("phrases_library") {}
};
const auto* const kLibrary = ::testing::AddGlobalTestEnvironment(new PhraseLibrary);

std::vector<std::string> Titles() {
  std::vector<std::string> out;
  for (int i = 0; i < PhraseStore().GetItemCount(); ++i) {
    out.push_back(text::Utf16ToUtf8(PhraseStore().GetItemSection(i).getAttribute(std::string_view("title_text"))));
  }
  return out;
}

std::vector<std::string> Numbered(int count) {
  std::vector<std::string> out;
  char buffer[8];
  for (int n = 1; n <= count; ++n) {
    std::snprintf(buffer, sizeof buffer, "%02d", n);
    out.push_back(buffer);
  }
  return out;
}

std::string WithoutSaveTime(const std::string& bytes) {
  return std::regex_replace(bytes, std::regex(" last_update=\"[^\"]*\""), "");
}

using PhraseStoreTest = PhraseTest;

TEST_F(PhraseStoreTest, NewStoreHasTenEmptyNumberedPhrasesAndSaveIsAFixedPoint) {
  ASSERT_FALSE(fs::exists(StorePath()));
  ASSERT_TRUE(PhraseStore().Load());
  EXPECT_TRUE(fs::exists(StorePath()));
  EXPECT_EQ(PhraseStore().Path(), StorePath().string());
  EXPECT_FALSE(PhraseStore().Load());  // already loaded
  EXPECT_EQ(Titles(), Numbered(10));
  EXPECT_EQ(StoredParagraphs(0), "<p/>");
  EXPECT_FALSE(PhraseStore().IsChanged());

  ASSERT_TRUE(PhraseStore().AppendItem(Item("<p>abc</p><p>x<mblock><munit>y</munit></mblock></p>")));
  EXPECT_TRUE(PhraseStore().IsChanged());
  EXPECT_TRUE(PhraseStore().GetItemSection(10).hasAttribute(std::string_view("image_data")));
  ASSERT_TRUE(PhraseStore().Save());
  EXPECT_FALSE(PhraseStore().IsChanged());
  const std::string saved = ReadBytes(StorePath());
  EXPECT_NE(saved.find(" last_update=\""), std::string::npos);
  EXPECT_NE(saved.find("title_text=\"11\""), std::string::npos);
  EXPECT_NE(saved.find("<body>\r\n\t\t<section "), std::string::npos);
  EXPECT_NE(saved.find("\r\n\t\t\t<contents>\r\n\t\t\t\t<p>abc</p>\r\n\t\t\t\t<p>x"), std::string::npos);
  EXPECT_NE(saved.find("</p>\r\n\t\t\t</contents>\r\n\t\t</section></body>"), std::string::npos);

  // Read back and written again, and again: the file stays the same but for the time
  // of the save.
  std::vector<std::string> written;
  for (int round = 0; round < 2; ++round) {
    PhraseStore().Discard();
    ASSERT_TRUE(PhraseStore().Load());
    EXPECT_EQ(PhraseStore().GetItemCount(), 11);
    EXPECT_EQ(StoredParagraphs(10), "<p>abc</p>|<p>x<mblock><munit>y</munit></mblock></p>");
    PhraseStore().SetChanged(true);
    ASSERT_TRUE(PhraseStore().Save());
    written.push_back(WithoutSaveTime(ReadBytes(StorePath())));
  }
  EXPECT_EQ(written[0], written[1]);
  EXPECT_TRUE(PhraseStore().Close());
  EXPECT_FALSE(PhraseStore().IsLoaded());
  EXPECT_TRUE(PhraseStore().Path().empty());
}

// Without a resource document the store is the user's: it lives in the user's data
// folder; without one of those nothing is loaded or written.
TEST_F(PhraseStoreTest, WithoutResourceDocumentTheStoreLivesInTheUsersDataFolder) {
  Qlt_SetResourceXml(nullptr);
  EXPECT_EQ(ResolveDataFilePath(2, kPhraseStoreFileName, false), "");
  EXPECT_EQ(ResolveDataFilePath(1, kPhraseStoreFileName, false), "");
  const char* oldData = std::getenv("XDG_DATA_HOME");
  const char* oldHome = std::getenv("HOME");
  const std::string keptData = oldData != nullptr ? oldData : "";
  const std::string keptHome = oldHome != nullptr ? oldHome : "";
  setenv("XDG_DATA_HOME", (folder_ / "data").c_str(), 1);
  ASSERT_TRUE(PhraseStore().Load());
  const fs::path stored = folder_ / "data" / "Brisvale" / "Sayvane" / kPhraseStoreFileName;
  EXPECT_EQ(PhraseStore().Path(), stored.string());
  EXPECT_TRUE(fs::exists(stored));
  EXPECT_TRUE(PhraseStore().Close());

  unsetenv("XDG_DATA_HOME");
  unsetenv("HOME");
  EXPECT_FALSE(PhraseStore().Load());
  EXPECT_EQ(PhraseStore().GetItemCount(), 0);
  EXPECT_FALSE(PhraseStore().AppendItem(Item("<p>a</p>")));
  EXPECT_TRUE(PhraseStore().GetItemContents(0).isNull());
  EXPECT_EQ(PhraseStore().GetItemImage(0, false), nullptr);
  EXPECT_FALSE(PhraseStore().Save());
  EXPECT_FALSE(fs::exists(StorePath()));
  if (oldData != nullptr) setenv("XDG_DATA_HOME", keptData.c_str(), 1);
  if (oldHome != nullptr) setenv("HOME", keptHome.c_str(), 1);
}

TEST_F(PhraseStoreTest, DataFilesLieBesideTheResourceDocumentOrTheLibrary) {
  EXPECT_EQ(ResolveDataFilePath(2, "x.tbl", false), (folder_ / "x.tbl").string());
  EXPECT_EQ(ResolveDataFilePath(2, "x.tbl", true), "");
  const std::string library = ResolveDataFilePath(1, "", false);
  EXPECT_NE(library.find("libQuorlet"), std::string::npos) << library;
}

TEST_F(PhraseStoreTest, TemplateBesideTheResourceDocumentKeepsItsRootAndHead) {
  WriteBytes(folder_ / kPhraseTemplateFileName,
             "<OrvaneDocument version=\"2.6\" mark=\"t\"><head><title>T</title></head>"
             "<body><p>old</p></body></OrvaneDocument>");
  ASSERT_TRUE(PhraseStore().Load());
  EXPECT_EQ(PhraseStore().GetItemCount(), 10);
  EXPECT_EQ(Titles(), Numbered(10));
  const std::string bytes = ReadBytes(StorePath());
  EXPECT_NE(bytes.find("mark=\"t\""), std::string::npos);
  EXPECT_NE(bytes.find("<title>T</title>"), std::string::npos);
  EXPECT_EQ(bytes.find("old"), std::string::npos);
}

TEST_F(PhraseStoreTest, TitlesFollowPositionsAfterADelete) {
  ASSERT_TRUE(PhraseStore().Load());
  for (int n = 11; n <= 15; ++n) ASSERT_TRUE(PhraseStore().AppendItem(Item("<p>" + std::to_string(n) + "</p>")));
  ASSERT_TRUE(PhraseStore().DeleteItem(11));  // phrase 12
  ASSERT_TRUE(PhraseStore().Save());
  EXPECT_EQ(Titles(), Numbered(14));
  EXPECT_EQ(StoredParagraphs(11), "<p>13</p>");
}

TEST_F(PhraseStoreTest, TheFirstTenPhrasesAreNeverDeleted) {
  ASSERT_TRUE(PhraseStore().Load());
  ASSERT_TRUE(PhraseStore().AppendItem(Item("<p>a</p>")));
  PhraseStore().SetChanged(false);
  struct Case {
    int index;
    bool deleted;
  };
  for (const Case& c : {Case{-1, false}, Case{0, false}, Case{9, false}, Case{11, false}, Case{10, true}}) {
    EXPECT_EQ(PhraseStore().DeleteItem(c.index), c.deleted) << c.index;
  }
  EXPECT_EQ(PhraseStore().GetItemCount(), 10);
  EXPECT_TRUE(PhraseStore().IsChanged());
  EXPECT_FALSE(PhraseStore().DeleteItem(10));
}

TEST_F(PhraseStoreTest, ChangesRefuseEmptyPhrasesAndMissingParagraphs) {
  LoadStore({"<p>keep</p>"});
  EXPECT_FALSE(PhraseStore().AppendItem(Item("<p/><p/>")));
  EXPECT_TRUE(PhraseStore().AppendItem(Item("<p> </p>")));  // a space is content
  EXPECT_FALSE(PhraseStore().SetItemContents(0, Item("")));
  EXPECT_EQ(StoredParagraphs(0), "<p>keep</p>");
  EXPECT_FALSE(PhraseStore().SetItemContents(40, Item("<p>a</p>")));
}

TEST_F(PhraseStoreTest, EmptyPhraseTable) {
  struct Case {
    const char* paragraphs;
    bool empty;
  };
  const Case cases[] = {
      {"", true},
      {"<p/>", true},
      {"<p>\r\n\t</p>", true},
      {"<p>\t\r\n</p><p/>", true},
      {"<p> </p>", false},
      {"<p><mblock/></p>", false},
      {"<p/><p>a</p>", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsPhraseItemEmpty(Item(c.paragraphs), nullptr), c.empty) << c.paragraphs;
  EXPECT_TRUE(boxes_.Asked().empty());

  // With an owner the user hears why, in the interface language, under the owner's title.
  QWidget owner;
  owner.setWindowTitle("Owner");
  for (const bool japanese : {true, false}) {
    SetJapaneseUiOverride(japanese);
    boxes_.Answer(IDOK);
    EXPECT_TRUE(IsPhraseItemEmpty(Item("<p/>"), &owner));
  }
  ASSERT_EQ(boxes_.Asked().size(), 2u);
  EXPECT_EQ(boxes_.Asked()[0].text, u"内容が登録されていません。");
  EXPECT_EQ(boxes_.Asked()[1].text, u"The phrase has no content.");
  EXPECT_EQ(boxes_.Asked()[1].caption, u"Owner");
}

// The store file with one phrase, the given save time and picture, its file time set.
void WriteStore(const fs::path& path, const std::string& saved, std::time_t fileTime, const std::string& picture) {
  WriteBytes(path, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<OrvaneDocument version=\"3.2\" last_update=\"" +
                       saved + "\"><head/><body><section title_text=\"01\" image_data=\"" + picture +
                       "\"><contents><p>a</p></contents></section></body></OrvaneDocument>");
  fs::last_write_time(path, std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(fileTime)));
}

TEST_F(PhraseStoreTest, PicturesAreRemadeOnlyWhenTheFileTimeIsElevenSecondsOff) {
  std::tm when{};
  when.tm_year = 2026 - 1900;
  when.tm_mon = 0;
  when.tm_mday = 2;
  when.tm_hour = 3;
  when.tm_min = 4;
  when.tm_sec = 5;
  when.tm_isdst = -1;
  const std::time_t saved = std::mktime(&when);
  struct Case {
    int offset;
    bool remade;
  };
  for (const Case& c : {Case{10, false}, Case{-10, false}, Case{11, true}, Case{-11, true}}) {
    PhraseStore().Discard();
    WriteStore(StorePath(), "2026/01/02 03:04:05", saved + c.offset, "AAAA");
    ASSERT_TRUE(PhraseStore().Load()) << c.offset;
    const xml::Node root = PhraseStore().GetItemSection(0).ownerDocument().documentElement();
    EXPECT_EQ(PhraseStore().GetItemSection(0).getAttribute(std::string_view("image_data")) != u"AAAA", c.remade)
        << c.offset;
    EXPECT_EQ(root.hasAttribute(std::string_view("last_update")), !c.remade) << c.offset;
    EXPECT_FALSE(PhraseStore().IsChanged());
  }
}

TEST_F(PhraseStoreTest, PicturesThatDoNotDecodeAreDrawnAgain) {
  for (const char* picture : {"!!!!", "iVBORw0KGgo=", "AAAAAAAAAAAAAAAA", ""}) {
    PhraseStore().Discard();
    WriteStore(StorePath(), "2026/01/02 03:04:05", std::time(nullptr), picture);
    ASSERT_TRUE(PhraseStore().Load());
    IKImage image = PhraseStore().GetItemImage(0, false);
    EXPECT_NE(image, nullptr) << picture;
    IKFreeMemory(image);
  }
  // A phrase without contents has no picture at all.
  PhraseStore().GetItemSection(0).removeChild(PhraseStore().GetItemSection(0).firstChild());
  EXPECT_FALSE(PhraseStore().UpdateItemImage(0, true));
  EXPECT_TRUE(PhraseStore().GetItemContents(0).isNull());
}

TEST_F(PhraseStoreTest, AFileThatDoesNotParseIsNeverWrittenOver) {
  const std::string broken = "<OrvaneDocument><body><section><contents><p>mine</p></contents>";
  WriteBytes(StorePath(), broken);
  EXPECT_FALSE(PhraseStore().Load());
  EXPECT_TRUE(PhraseStore().LastLoadFoundBadFile());
  EXPECT_FALSE(PhraseStore().LastError().empty());
  EXPECT_FALSE(PhraseStore().AppendItem(Item("<p>a</p>")));
  PhraseStore().SetChanged(true);
  EXPECT_FALSE(PhraseStore().Save());
  EXPECT_TRUE(PhraseStore().Close());
  EXPECT_FALSE(PhraseStore().Load());
  EXPECT_EQ(ReadBytes(StorePath()), broken);
}

TEST_F(PhraseStoreTest, AFailedSaveIsReportedAndNothingIsLost) {
  LoadStore();
  const std::string before = ReadBytes(StorePath());
  ASSERT_TRUE(PhraseStore().AppendItem(Item("<p>new</p>")));
  // The file's place is taken by a folder: nothing can be written there.
  fs::rename(StorePath(), folder_ / "kept.omlx");
  fs::create_directories(StorePath() / "inside");
  EXPECT_FALSE(PhraseStore().Save());
  EXPECT_TRUE(PhraseStore().IsChanged());
  EXPECT_FALSE(PhraseStore().LastError().empty());

  boxes_.Answer(IDOK);
  EXPECT_FALSE(PhraseStore().Close());
  ASSERT_EQ(boxes_.Asked().size(), 1u);
  EXPECT_NE(boxes_.Asked()[0].text.find(u"フレーズを保存できませんでした。"), std::u16string::npos);
  EXPECT_NE(boxes_.Asked()[0].text.find(text::Utf8ToUtf16(StorePath().string())), std::u16string::npos);
  EXPECT_TRUE(PhraseStore().IsLoaded());
  EXPECT_TRUE(PhraseStore().IsChanged());
  EXPECT_EQ(ReadBytes(folder_ / "kept.omlx"), before);

  // Once the place is free again the phrase is written.
  fs::remove_all(StorePath());
  EXPECT_TRUE(PhraseStore().Close());
  PhraseStore().Discard();
  ASSERT_TRUE(PhraseStore().Load());
  EXPECT_EQ(StoredParagraphs(10), "<p>new</p>");
}

}  // namespace
