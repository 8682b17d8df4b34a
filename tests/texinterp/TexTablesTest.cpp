// The library's start: the four table files written beside it from the shipped data,
// read back (CP932 as shipped, or a user's UTF-8 edit), kept when a user edited them,
// and a start refused with a message naming the file when one cannot be read.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/module/Module.h"
#include "platform/text/Encoding.h"
#include "texinterp/TexInterpreterLibrary.h"
#include "texinterp/TexTables.h"

namespace fs = std::filesystem;
using texinterp::Tables;

namespace {

const char* const kTableFiles[] = {"TexToEntity.dat", "ItalicFlag.dat", "IgnoredCmd.dat", "LayoutCmd.dat"};

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteBytes(const fs::path& file, std::string_view bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

std::string Entity(std::string_view key) {
  std::string name;
  return texinterp::lookupEntityName(key, name) ? name : "(none)";
}

class TexTablesStart : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::path(SAYVANE_TEST_OUTPUT_DIR) / "texinterp-tables" /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { QXMLInterpreterDetach(); }

  // A start on the test folder that must succeed.
  void Start() { ASSERT_TRUE(QXMLInterpreterAttachAt(folder_)) << text::Utf16ToUtf8(QXMLInterpreterStartError(false)); }
  void Age(const char* name) {
    fs::last_write_time(folder_ / name, fs::file_time_type::clock::now() - std::chrono::hours(24 * 365 * 20));
  }

  fs::path folder_;
};

TEST_F(TexTablesStart, FirstStartWritesTheShippedFilesAndLoadsThem) {
  Start();
  for (const char* name : kTableFiles) {
    EXPECT_EQ(ReadBytes(folder_ / name), ReadBytes(fs::path(SAYVANE_SOURCE_DIR) / "data/texinterp" / name)) << name;
  }
  EXPECT_TRUE(QXMLInterpreterStartError(false).empty());

  EXPECT_GE(Tables().texToEntity.size(), 346u);
  EXPECT_GE(Tables().italicNames.size(), 81u);
  EXPECT_EQ(Tables().ignoredCommands, texinterp::WordSet{"\\displaystyle"});
  EXPECT_EQ(Tables().layoutCommands, (texinterp::WordSet{"\\parindent", "\\hskip"}));

  // Shipped pairs, the CP932 keys held as UTF-8, and the ideographic space inside a key.
  const std::pair<const char*, const char*> pairs[] = {
      {"\\alpha", "alpha"},          {"\\perp", "prep"},     {"\\displaystyle{\\int}", "int"},
      {"\\%", "parcent"},            {"0", "0"},             {"Z", "Z"},
      {"``", "doublebeginquartation"}, {"\u201D", "doubleendquartation"}, {"\u2015", "longhyphen"},
      {"!\u3000", "exclamation"},    {"!", "(none)"},        {"\\inline", "InlineStyle"},
      {"\\le", "leq"},               {"\\iff", "Longleftrightarrow"}, {"\\varnothing", "emptyset"},
  };
  for (const auto& [key, name] : pairs) EXPECT_EQ(Entity(key), name) << key;
  EXPECT_TRUE(texinterp::IsItalicName("varphi"));
  EXPECT_TRUE(texinterp::IsItalicName("x"));
  EXPECT_FALSE(texinterp::IsItalicName("sin"));
  EXPECT_TRUE(texinterp::IsIgnoredCommand("\\displaystyle"));
  EXPECT_TRUE(texinterp::IsLayoutCommand("\\hskip"));

  // A detach drops the tables; a second start finds the files in place.
  QXMLInterpreterDetach();
  EXPECT_TRUE(Tables().texToEntity.empty());
  Start();
  EXPECT_EQ(Entity("\\alpha"), "alpha");
}

TEST_F(TexTablesStart, AUsersEditSurvivesARestartAndAnOlderFileIsReplaced) {
  Start();
  // Saved after the library was built, so newer than it.
  WriteBytes(folder_ / "TexToEntity.dat", "\\alpha\tbeta\r\n\\mine\tgamma");
  WriteBytes(folder_ / "LayoutCmd.dat", "\\vskip");
  Start();
  EXPECT_EQ(ReadBytes(folder_ / "TexToEntity.dat"), "\\alpha\tbeta\r\n\\mine\tgamma");
  EXPECT_EQ(Tables().texToEntity.size(), 2u);
  EXPECT_EQ(Entity("\\alpha"), "beta");
  EXPECT_EQ(Tables().layoutCommands, texinterp::WordSet{"\\vskip"});

  // Older than the library (an edit to a previous build's table): the new build's
  // table replaces it.
  Age("TexToEntity.dat");
  Start();
  EXPECT_EQ(Entity("\\alpha"), "alpha");
  EXPECT_EQ(Entity("\\mine"), "(none)");
  EXPECT_EQ(Tables().layoutCommands, texinterp::WordSet{"\\vskip"});
}

TEST_F(TexTablesStart, WordsAreSeparatedByAnyBlankAndALaterPairReplacesAnEarlierOne) {
  Start();
  WriteBytes(folder_ / "TexToEntity.dat",
             "\\a alpha\r\n"          // a space instead of the tab
             "\\b  \t beta  \r\n"     // trailing blanks after the key and the name
             "\\c\n\ngamma\v\f"       // any blank, across lines
             "\\a\tAlpha\r\n"         // replaces the first pair
             "\\lonely");             // a key without a name is dropped
  WriteBytes(folder_ / "ItalicFlag.dat", "x \t y\r\n\r\nz");
  Start();
  EXPECT_EQ(Tables().texToEntity,
            (texinterp::EntityTable{{"\\a", "Alpha"}, {"\\b", "beta"}, {"\\c", "gamma"}}));
  EXPECT_EQ(Tables().italicNames, (texinterp::WordSet{"x", "y", "z"}));
}

TEST_F(TexTablesStart, AUserEditSavedAsUtf8IsReadAsUtf8) {
  Start();
  // With and without a byte order mark; ℵ is a character CP932 lacks.
  WriteBytes(folder_ / "TexToEntity.dat", "\xEF\xBB\xBF\u00D7\ttimes\r\n\u2135\taleph");
  WriteBytes(folder_ / "ItalicFlag.dat", "\u03B1 \u3042");
  Start();
  EXPECT_EQ(Tables().texToEntity, (texinterp::EntityTable{{"\u00D7", "times"}, {"\u2135", "aleph"}}));
  EXPECT_EQ(Tables().italicNames, (texinterp::WordSet{"\u03B1", "\u3042"}));

  // The same edit saved in CP932 reads the same.
  WriteBytes(folder_ / "ItalicFlag.dat", text::Utf16ToCp932(u"\u03B1 \u3042"));
  Start();
  EXPECT_EQ(Tables().italicNames, (texinterp::WordSet{"\u03B1", "\u3042"}));
}

// One unreadable table file used to stop the host without a word: the start is now
// refused with a message that names the whole path, and no table stays half-loaded.
TEST_F(TexTablesStart, AnUnreadableTableRefusesTheStartNamingTheFile) {
  Start();
  // A long folder name: the message must carry the path uncut.
  folder_ /= std::string(200, 'd') + "/" + std::string(200, 'e') + "/\u8868";
  fs::create_directories(folder_ / "ItalicFlag.dat/x");
  Age("ItalicFlag.dat");  // so the start tries to replace it, and cannot

  EXPECT_FALSE(QXMLInterpreterAttachAt(folder_));
  // In the host's language, one language at a time.
  const std::string japanese = text::Utf16ToUtf8(QXMLInterpreterStartError(true));
  const std::string english = text::Utf16ToUtf8(QXMLInterpreterStartError(false));
  const std::string path = (folder_ / "ItalicFlag.dat").string();
  EXPECT_EQ(japanese, "TeX 変換の表ファイル「" + path + "」を読めないため、TeX 変換を開始できません。");
  EXPECT_EQ(english, "The TeX interpreter cannot start: its table file \"" + path + "\" cannot be read.");
  EXPECT_TRUE(Tables().texToEntity.empty());
  EXPECT_TRUE(Tables().italicNames.empty());
  EXPECT_TRUE(Tables().ignoredCommands.empty());
  EXPECT_TRUE(Tables().layoutCommands.empty());

  // The files before it were written; the folder in the way was left alone.
  EXPECT_TRUE(fs::is_regular_file(folder_ / "TexToEntity.dat"));
  EXPECT_TRUE(fs::is_directory(folder_ / "ItalicFlag.dat"));

  // Mended, the next start succeeds and the message is gone.
  fs::remove_all(folder_ / "ItalicFlag.dat");
  Start();
  EXPECT_TRUE(QXMLInterpreterStartError(false).empty());
  EXPECT_EQ(Entity("\\alpha"), "alpha");
}

TEST_F(TexTablesStart, TheLibrarysOwnStartUsesItsFolder) {
  const fs::path library = module::PathOfModuleContaining(reinterpret_cast<const void*>(&QXMLInterpreterAttach));
  ASSERT_EQ(library.filename(), "libQXMLInterpreter.so");
  ASSERT_TRUE(QXMLInterpreterAttach()) << text::Utf16ToUtf8(QXMLInterpreterStartError(false));
  for (const char* name : kTableFiles) EXPECT_TRUE(fs::is_regular_file(library.parent_path() / name)) << name;
  EXPECT_EQ(Entity("\\alpha"), "alpha");
}

}  // namespace
