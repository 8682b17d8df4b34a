// The fixture corpus: one small document per element kind, in each version and name
// form, read into lines and compared with its canonical dump. The caller's document must
// come out of every reading unchanged, byte for byte.
//
// SAYVANE_UPDATE_DUMPS=1 writes the dumps afresh; review them before keeping them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/editctl/markup/ReaderFixture.h"
#include "tests/editctl/tables/TableMarkupHooks.h"

namespace {

using model_test::CodeTableEnvironment;
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new CodeTableEnvironment);
const auto* const kTableHooks = ::testing::AddGlobalTestEnvironment(new tables_test::TableMarkupHooksEnvironment);

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

std::vector<std::filesystem::path> CorpusFiles() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(SAYVANE_FIXTURES_DIR "/markup")) {
    if (entry.path().extension() == ".xml") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(ReaderCorpus, EveryDocumentReadsToItsDumpAndStaysUnchanged) {
  const std::vector<std::filesystem::path> files = CorpusFiles();
  ASSERT_GE(files.size(), 72u);
  const bool update = std::getenv("SAYVANE_UPDATE_DUMPS") != nullptr;
  for (const auto& file : files) {
    SCOPED_TRACE(file.filename().string());
    const std::string source = ReadFile(file);
    xml::Document doc;
    ASSERT_TRUE(doc.loadXML(std::string_view(source)));
    const std::u16string before = doc.asNode().xml();
    CMarkupReader reader;
    const std::string dump = reader_test::ReadBodyDump(doc, reader);
    EXPECT_EQ(doc.asNode().xml(), before) << "the reading changed the caller's document";
    std::filesystem::path expectedPath = file;
    expectedPath.replace_extension(".dump");
    if (update) {
      std::ofstream(expectedPath, std::ios::binary) << dump;
      continue;
    }
    EXPECT_EQ(dump, ReadFile(expectedPath));
  }
}

// Both name forms of a formula read to the same nodes.
TEST(ReaderCorpus, LongAndShortNamesReadAlike) {
  for (const char* kind : {"unit", "script", "array", "mtex", "mbox"}) {
    SCOPED_TRACE(kind);
    const std::string dir = SAYVANE_FIXTURES_DIR "/markup/";
    EXPECT_EQ(ReadFile(dir + kind + ".24.dump"), ReadFile(dir + kind + ".25.dump"));
    EXPECT_EQ(ReadFile(dir + kind + ".25.dump"), ReadFile(dir + kind + ".26.dump"));
  }
}

}  // namespace

// A reader that frees what it has read gives the same lines and faults, and leaves of the
// body only its elements with their attributes: no content, no text between them.
TEST(ReaderCorpus, FreeingWhatIsReadReadsTheSame) {
  for (const auto& file : CorpusFiles()) {
    SCOPED_TRACE(file.filename().string());
    const std::string source = ReadFile(file);
    xml::Document kept;
    xml::Document freed;
    ASSERT_TRUE(kept.loadXML(std::string_view(source)));
    ASSERT_TRUE(freed.loadXML(std::string_view(source)));
    CMarkupReader keeping;
    CMarkupReader freeing;
    freeing.SetFreeReadContent(true);
    EXPECT_EQ(reader_test::ReadBodyDump(freed, freeing), reader_test::ReadBodyDump(kept, keeping));
    const xml::NodeList paragraphs = freed.documentElement().selectNodes(std::string_view("body/p"));
    const xml::NodeList original = kept.documentElement().selectNodes(std::string_view("body/p"));
    ASSERT_EQ(paragraphs.length(), original.length());
    for (std::size_t i = 0; i < paragraphs.length(); ++i) {
      const xml::Node p = paragraphs.item(i);
      EXPECT_FALSE(p.hasChildNodes());
      const xml::Node before = p.previousSibling();
      EXPECT_TRUE(before.isNull() || before.nodeType() != xml::NodeType::Text);
      EXPECT_EQ(p.attributes().length(), original.item(i).attributes().length());
    }
  }
}
