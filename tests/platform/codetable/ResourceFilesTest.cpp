// ResourceToFile writes embedded files out when missing or older than the library;
// CompareFileTimeEx orders two files by their modification times.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/codetable/Glyphbank.h"
#include "platform/xml/Document.h"

namespace fs = std::filesystem;

namespace {

const unsigned char kBytes[] = {'t', 'a', 'b', 'l', 'e', '\n'};
const SayvaneEmbeddedFile kFiles[] = {{"Table.dat", kBytes, sizeof(kBytes)}};
const SayvaneEmbeddedModule kModule = {kFiles, 1};

class ResourceFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(SAYVANE_TEST_OUTPUT_DIR) / "codetable-resources";
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void Write(const std::string& path, const char* text) { std::ofstream(path, std::ios::binary) << text; }
  fs::path dir_;
};

TEST_F(ResourceFiles, WritesWhenMissingOrOlderThanTheLibraryAndKeepsANewerFile) {
  const std::string path = Path("Table.dat");
  EXPECT_EQ(ResourceToFile(&kModule, "Table.dat", "TABLE", path.c_str(), 1, 1), 1);
  EXPECT_EQ(Read(path), "table\n");

  Write(path, "user edit");  // newer than the test program
  EXPECT_EQ(ResourceToFile(&kModule, "Table.dat", "TABLE", path.c_str(), 1, 1), 1);
  EXPECT_EQ(Read(path), "user edit");

  fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(24 * 365 * 20));
  EXPECT_EQ(ResourceToFile(&kModule, "Table.dat", "TABLE", path.c_str(), 1, 1), 1);
  EXPECT_EQ(Read(path), "table\n");

  Write(path, "kept");
  fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(24 * 365 * 20));
  EXPECT_EQ(ResourceToFile(&kModule, "Table.dat", "TABLE", path.c_str(), 1, 0), 1);
  EXPECT_EQ(Read(path), "kept");
  EXPECT_EQ(ResourceToFile(&kModule, "Table.dat", "TABLE", path.c_str(), 0, 0), 1);
  EXPECT_EQ(Read(path), "table\n");
}

TEST_F(ResourceFiles, UnknownResourcesAndUnwritablePathsFail) {
  EXPECT_EQ(ResourceToFile(&kModule, "Other.dat", "TABLE", Path("Other.dat").c_str(), 1, 1), 0);
  EXPECT_FALSE(fs::exists(Path("Other.dat")));
  EXPECT_EQ(ResourceToFile(&kModule, "Table.dat", "TABLE", Path("no/such/dir/Table.dat").c_str(), 1, 1), 0);
  EXPECT_EQ(ResourceToFile(nullptr, "Table.dat", "TABLE", Path("Table.dat").c_str(), 1, 1), 0);
  EXPECT_EQ(ResourceToFile(&kModule, nullptr, "TABLE", Path("Table.dat").c_str(), 1, 1), 0);
}

TEST_F(ResourceFiles, CompareFileTimeExOrdersByModificationTime) {
  const std::string older = Path("older"), newer = Path("newer"), missing = Path("missing");
  Write(older, "a");
  Write(newer, "b");
  auto now = fs::file_time_type::clock::now();
  fs::last_write_time(older, now - std::chrono::hours(2));
  fs::last_write_time(newer, now - std::chrono::hours(1));
  struct Case {
    std::string a, b;
    int expected;
  } cases[] = {{newer, older, 1}, {older, newer, -1}, {older, older, 0}, {missing, older, -1},
               {older, missing, 1}, {missing, missing, -1}};
  for (const Case& c : cases) EXPECT_EQ(CompareFileTimeEx(c.a.c_str(), c.b.c_str()), c.expected) << c.a << " vs " << c.b;
}

}  // namespace

namespace {

TEST_F(ResourceFiles, CodeMenuDocumentIsSharedAndLoadsFromAPath) {
  const std::string path = Path("CodeMenu.tbl");
  Write(path.c_str(), "<menulist><group name=\"g\"><item code=\"alpha\"/></group></menulist>");
  xml::Document first = xml::Document::null(), second = xml::Document::null();
  EXPECT_FALSE(GlyphbankPack_CodeMenu(nullptr, path.c_str()));
  ASSERT_TRUE(GlyphbankPack_CodeMenu(&first, path.c_str()));
  ASSERT_TRUE(GlyphbankPack_CodeMenu(&second));
  EXPECT_EQ(first, second);
  EXPECT_EQ(second.selectNodes("//item").length(), 1);
  EXPECT_FALSE(GlyphbankPack_CodeMenu(&second, Path("missing.tbl").c_str()));
  GlyphbankPack_Terminate();
}

TEST_F(ResourceFiles, CodeMenuWithoutAPathIsTheBuiltInMenuUntilAFileLoads) {
  ASSERT_EQ(GlyphbankPack_Initialize(), 1);
  xml::Document menu = xml::Document::null();
  ASSERT_TRUE(GlyphbankPack_CodeMenu(&menu));
  ASSERT_TRUE(menu.documentElement());
  EXPECT_EQ(menu.documentElement().nodeName(), u"menulist");
  EXPECT_TRUE(menu.selectSingleNode("/menulist/group[@type='Greek']/item[@code='alpha']"));
  EXPECT_TRUE(menu.selectSingleNode("/menulist/group/item[@code='A' and @style='frak']"));
  EXPECT_FALSE(menu.selectSingleNode("//group[not(item)]")) << "no empty group";

  const std::string path = Path("CodeMenu.tbl");
  Write(path.c_str(), "<menulist><group name=\"g\"><item code=\"beta\"/></group></menulist>");
  ASSERT_TRUE(GlyphbankPack_CodeMenu(&menu, path.c_str()));
  ASSERT_TRUE(GlyphbankPack_CodeMenu(&menu));
  EXPECT_EQ(menu.selectNodes("//item").length(), 1) << "a loaded file stays the menu";
  GlyphbankPack_Terminate();
}

}  // namespace
