// The import's output pinned byte for byte: a LaTeX file that uses every rule of the
// interpreter (groups, sizes, sections, boxes, verbatim, every formula form, Japanese
// text, CR LF lines, bytes XML cannot hold) against its serialised OML, the same text
// pasted, and the generated worksheet collection of the benchmarks by its digest. Any
// change of what the import writes, however small, fails here; a mismatch leaves the
// actual output beside the test's output folder for a diff.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "bench/texinterp/LatexGenerator.h"
#include "tests/texinterp/TexImport.h"

namespace fs = std::filesystem;
using namespace tex_test;

namespace {

const auto* const kLibrary = ::testing::AddGlobalTestEnvironment(new InterpreterLibrary("texinterp-golden-library"));

const fs::path kGolden = TEXINTERP_GOLDEN_DIR;
const fs::path kOutput = fs::path(SAYVANE_TEST_OUTPUT_DIR) / "texinterp-golden";

std::string Serialised(const Imported& imported) {
  std::string out = Utf8(imported.doc.asNode().xml());
  if (imported.hadPreamble) out += "\n<!-- preamble -->\n" + imported.preamble;
  return out;
}

void ExpectSameAsGolden(const std::string& actual, const std::string& goldenName) {
  if (actual != ReadFile(kGolden / goldenName)) {
    WriteFile(kOutput / goldenName, actual);
    ADD_FAILURE() << goldenName << " differs; the actual output is in " << (kOutput / goldenName);
  }
}

std::uint64_t Fnv1a(const std::string& bytes) {
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3u;
  }
  return hash;
}

TEST(TexImportGolden, RichFileImportsAsPinned) {
  const Imported imported = ImportFile(kGolden / "rich.tex");
  ASSERT_TRUE(imported.ok);
  ExpectSameAsGolden(Serialised(imported), "rich.oml");
}

TEST(TexImportGolden, RichTextPastesAsPinned) {
  xml::Node body;
  ASSERT_TRUE(interpretTEXSTRtoXMLDOM(ReadFile(kGolden / "rich.tex").c_str(), &body));
  ExpectSameAsGolden(Utf8(body.xml()), "rich-pasted.oml");
}

TEST(TexImportGolden, GeneratedWorksheetsImportAsPinned) {
  const fs::path path = kOutput / "generated.tex";
  WriteFile(path, tex_bench::GenerateLatexDocument(96 * 1024));
  const Imported imported = ImportFile(path);
  ASSERT_TRUE(imported.ok);
  const std::string out = Serialised(imported);
  EXPECT_EQ(out.size(), 325908u);
  EXPECT_EQ(Fnv1a(out), 1266813153484649315u);
}

}  // namespace
