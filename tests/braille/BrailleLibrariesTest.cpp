// The two libraries the program binds by name, through their entry points: braille
// files of the Japanese and English fixtures, the braille line of every line, buffer
// bounds, and failures that must leave no file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "braille/AsciiBraille.h"
#include "braille/BrailleConverter.h"
#include "braille/BrailleLine.h"
#include "braille/DocumentBraille.h"
#include "braille/KanaBraille.h"
#include "braille/MathBraille.h"
#include "platform/codetable/Glyphbank.h"
#include "converter/Converter.h"
#include "platform/text/Encoding.h"
#include "platform/xml/TreeWalk.h"

namespace {

namespace fs = std::filesystem;

const fs::path kJapanese = fs::path(SAYVANE_SOURCE_DIR) / "tests/fixtures/documents/japanese-math-notes.xml";
const fs::path kEnglish = fs::path(SAYVANE_SOURCE_DIR) / "tests/converter/english-notes.xml";

class BrailleLibraries : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("sayvane_braille_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The file's lines without their CR LF; every line must end in CR LF.
std::vector<std::string> FileLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", pos);
    EXPECT_NE(end, std::string::npos) << "a line without CR LF";
    if (end == std::string::npos) break;
    lines.push_back(bytes.substr(pos, end - pos));
    pos = end + 2;
  }
  return lines;
}

std::string Ascii(std::initializer_list<const char*> dots) {
  std::u32string cells;
  for (const char* d : dots) cells += braille::CellFromDots(d);
  return *braille::CellsToAsciiBraille(cells);
}

std::string Ascii(std::u16string_view kana) { return *braille::CellsToAsciiBraille(braille::KanaToBraille(kana).cells); }

bool FormulasLanded() {
  xml::Document d;
  d.loadXML(std::string_view("<mblock><munit>x</munit></mblock>"));
  return !braille::FormulaToJapaneseBraille(d.documentElement()).cells.empty();
}

std::vector<std::string> Export(const fs::path& oml, const fs::path& out) {
  EXPECT_EQ(ConvertOMLPathNametoBraille(oml.c_str(), out.c_str(), nullptr), 1);
  const std::string bytes = ReadBytes(out);
  EXPECT_EQ(bytes.find('\n'), bytes.find("\r\n") + 1);
  std::vector<std::string> lines = FileLines(bytes);
  for (const std::string& line : lines) {
    EXPECT_LE(line.size(), 32u) << line;
    EXPECT_FALSE(line.empty());
    EXPECT_NE(line.back(), ' ') << line;
  }
  return lines;
}

TEST_F(BrailleLibraries, JapaneseDocumentFile) {
  ASSERT_EQ(XMLBrailleConverter_Initialize(), 1);
  xml::Document document;
  ASSERT_TRUE(document.load(kJapanese.string()));
  const fs::path out = dir_ / "japanese.brl";
  ASSERT_EQ(ConvertOMLtoBraille(document, out.c_str(), nullptr), 1);
  const std::vector<std::string> lines = Export(kJapanese, dir_ / "again.brl");
  EXPECT_EQ(ReadBytes(out), ReadBytes(dir_ / "again.brl"));  // the two entry points agree
  ASSERT_GE(lines.size(), 8u);

  // The ruby's unusual reading and the span's reading stand, not MeCab's.
  EXPECT_EQ(lines[1].rfind("  " + Ascii(u"こんにちの すうしきを"), 0), 0u) << lines[1];
  // Numbers with units and a Latin word with its prefixes: numeral sign, foreign-letter
  // sign, capital sign.
  EXPECT_EQ(lines[2].rfind("  " + Ascii(u"ながさわ"), 0), 0u) << lines[2];
  const std::string all = [&] {
    std::string s;
    for (const std::string& l : lines) s += l + '\n';
    return s;
  }();
  EXPECT_NE(all.find(Ascii({"3-4-5-6", "1-2", "1-5", "2-4-5", "5-6", "1-2-4-5"})), std::string::npos);  // 250g
  EXPECT_NE(all.find(Ascii({"5-6", "6", "1-5", "1-3-4-6", "1-4", "1-5", "1-2-3"})), std::string::npos);  // Excel
  // The long sentence is broken to 32-cell lines; its lines follow one another.
  // The long sentence is broken to 32-cell lines, filled between words; a continued line
  // has no indent.
  // The table's rows (the last two lines) start lines of their own.
  std::size_t continued = 0;
  for (std::size_t i = 1; i + 2 < lines.size(); ++i) {
    if (lines[i].front() == ' ') continue;
    ++continued;
    const std::size_t firstWord = std::min(lines[i].find(' '), lines[i].size());
    EXPECT_GT(lines[i - 1].size() + 1 + firstWord, 32u) << lines[i - 1] << "\n" << lines[i];
  }
  EXPECT_GE(continued, 3u);
  // The table: a row to a line, cells parted by a blank, below the long sentence.
  EXPECT_EQ(lines[lines.size() - 2], Ascii(u"ながさ おもさ"));
  EXPECT_EQ(lines.back(), Ascii(u"3 5"));

  if (FormulasLanded()) {
    // 式 x+1 を: a blank before and after the formula; a displayed fraction a/b.
    EXPECT_NE(all.find(" " + Ascii({"5-6", "1-3-4-6", "2-6", "3-4-5-6", "1"}) + " "), std::string::npos);
    EXPECT_NE(all.find("\n  " + Ascii({"5-6", "1-2-3-5-6", "1", "3-4", "1-2", "2-3-4-5-6"}) + "\n"), std::string::npos);
  }
}

TEST_F(BrailleLibraries, EnglishDocumentFile) {
  const std::vector<std::string> lines = Export(kEnglish, dir_ / "english.brl");
  ASSERT_FALSE(lines.empty());
  // "Limits and series": foreign-letter sign and capital sign before the first word.
  EXPECT_EQ(lines[0].rfind("  " + Ascii({"5-6", "6", "1-2-3", "2-4", "1-3-4", "2-4", "2-3-4-5", "2-3-4"}), 0), 0u)
      << lines[0];
  // The table's second row: 3 and the formula 9 (a number needs no formula indicator).
  if (FormulasLanded()) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), Ascii(u"3 9")), lines.end());
  }
}

TEST_F(BrailleLibraries, BrailleLineOfEveryLine) {
  for (const fs::path& file : {kJapanese, kEnglish}) {
    xml::Document document;
    ASSERT_TRUE(document.load(file.string()));
    const xml::NodeList paragraphs = document.selectNodes(std::string_view("//body/p"));
    ASSERT_GT(paragraphs.length(), 0u);
    for (std::size_t i = 0; i < paragraphs.length(); ++i) {
      const xml::Node p = paragraphs.item(i);
      char buffer[1024];
      ASSERT_EQ(OMLLinetoBraille(&p, buffer, 1024, 0, 0, 0), 1) << text::Utf16ToUtf8(p.xml());
      const std::u32string cells = braille::LineToJapaneseBraille(p).lines.at(0);
      std::u16string wide(cells.begin(), cells.end());
      EXPECT_EQ(std::string(buffer), text::Utf16ToUtf8(wide));
      if (!p.text().empty() && (FormulasLanded() || !p.selectSingleNode(std::string_view("mblock")))) {
        EXPECT_GT(std::strlen(buffer), 0u) << text::Utf16ToUtf8(p.xml());
      }
    }
  }
}

TEST_F(BrailleLibraries, BrailleLineBufferBounds) {
  xml::Document document;
  ASSERT_TRUE(document.loadXML(std::string_view("<p>abc</p>")));
  const xml::Node p = document.documentElement();
  const std::string expected = text::Utf16ToUtf8(u"\u2830\u2801\u2803\u2809");  // 12 bytes
  char buffer[32];
  std::memset(buffer, 'x', sizeof buffer);
  ASSERT_EQ(OMLLinetoBraille(&p, buffer, 13, 0, 0, 0), 1);  // exact fit with its NUL
  EXPECT_EQ(std::string(buffer), expected);
  EXPECT_EQ(buffer[13], 'x');

  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(OMLLinetoBraille(&p, buffer, 12, 0, 0, 0), 0);  // one byte short: nothing, not a cut cell
  EXPECT_EQ(buffer[0], '\0');
  EXPECT_EQ(std::string(buffer + 1, 11), std::string(11, 'x'));

  buffer[0] = 'x';
  EXPECT_EQ(OMLLinetoBraille(&p, buffer, 0, 0, 0, 0), 0);
  EXPECT_EQ(OMLLinetoBraille(&p, buffer, -5, 0, 0, 0), 0);
  EXPECT_EQ(buffer[0], 'x');  // size 0 or less: nothing written
  EXPECT_EQ(OMLLinetoBraille(&p, nullptr, 32, 0, 0, 0), 0);
  EXPECT_EQ(OMLLinetoBraille(nullptr, buffer, 32, 0, 0, 0), 0);
  EXPECT_EQ(buffer[0], '\0');
  const xml::Node null;
  EXPECT_EQ(OMLLinetoBraille(&null, buffer, 32, 0, 0, 0), 0);
}

TEST_F(BrailleLibraries, FailuresLeaveNoFileAndNeverTruncate) {
  const fs::path out = dir_ / "out.brl";
  const fs::path malformed = dir_ / "malformed.xml";
  std::ofstream(malformed) << "<OrvaneDocument><body><p>あ</body>";
  EXPECT_EQ(ConvertOMLPathNametoBraille((dir_ / "missing.xml").c_str(), out.c_str(), nullptr), 0);
  EXPECT_EQ(ConvertOMLPathNametoBraille(malformed.c_str(), out.c_str(), nullptr), 0);
  EXPECT_EQ(ConvertOMLPathNametoBraille(nullptr, out.c_str(), nullptr), 0);
  EXPECT_EQ(ConvertOMLPathNametoBraille(kJapanese.c_str(), nullptr, nullptr), 0);
  EXPECT_EQ(ConvertOMLPathNametoBraille(kJapanese.c_str(), (dir_ / "no/such/folder.brl").c_str(), nullptr), 0);
  EXPECT_FALSE(fs::exists(out));

  // A user's earlier file stays whole when a later export fails.
  std::ofstream(out, std::ios::binary) << "earlier";
  EXPECT_EQ(ConvertOMLtoBraille(xml::Document(), out.c_str(), nullptr), 0);
  EXPECT_EQ(ConvertOMLPathNametoBraille(malformed.c_str(), out.c_str(), nullptr), 0);
  EXPECT_EQ(ReadBytes(out), "earlier");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);  // no temporary left

  // An export over it replaces it whole.
  ASSERT_EQ(ConvertOMLPathNametoBraille(kJapanese.c_str(), out.c_str(), nullptr), 1);
  EXPECT_NE(ReadBytes(out), "earlier");
}

// A document whose formula nests `levels` fractions (an `mlink` and a `munit` each) below
// OrvaneDocument/body/p/mblock, built in memory as pasting can build it.
xml::Document NestedFormula(int levels) {
  xml::Document document;
  EXPECT_TRUE(document.loadXML(std::string_view("<OrvaneDocument version=\"2.6\"><body><p>a <mblock/></p></body></OrvaneDocument>")));
  xml::Node node = document.documentElement().selectSingleNode(std::string_view("body/p/mblock"));
  for (int i = 0; i < levels; ++i) {
    node.appendNewText(std::string_view("x"));
    xml::Node unit = node.appendNewElement(std::string_view("munit"));
    unit.setAttribute(std::string_view("entity"), std::string_view("frac"));
    node = unit.appendNewElement(std::string_view("mlink"));
  }
  node.appendNewText(std::string_view("y"));
  return document;
}

// A formula nested far deeper than any file can be is refused by every braille export and
// by the braille line, instead of overflowing the stack; a document as deep as a file may
// be still converts.
TEST_F(BrailleLibraries, FormulaNestedDeeperThanAFileIsRefusedNotACrash) {
  ASSERT_EQ(GlyphbankPack_Initialize(), 1);
  ASSERT_EQ(XMLConverter_Initialize(), 1);
  const xml::Document deep = NestedFormula(50000);
  const fs::path out = dir_ / "deep.out";
  EXPECT_EQ(ConvertOMLtoBraille(deep, out.c_str(), nullptr), 0);
  EXPECT_EQ(ConvertXMLtoKAMS(deep, out.c_str()), 0);
  EXPECT_EQ(ConvertXMLtoUBC(deep, out.c_str(), 1), 0);
  EXPECT_FALSE(fs::exists(out));
  EXPECT_FALSE(braille::DocumentToJapaneseBraille(deep).ok());

  const xml::Node p = deep.documentElement().selectSingleNode(std::string_view("body/p"));
  char buffer[1024];
  EXPECT_EQ(OMLLinetoBraille(&p, buffer, sizeof buffer, 0, 0, 0), 0);
  EXPECT_STREQ(buffer, "");
  // The formula alone: one full cell, reported.
  const braille::MathBrailleResult formula = braille::FormulaToJapaneseBraille(p.selectSingleNode(std::string_view("mblock")));
  EXPECT_EQ(formula.cells, std::u32string(1, U'\u283F'));
  EXPECT_FALSE(formula.ok());

  // The bound is the loader's: a file nested exactly that deep loads and every export
  // takes it; one level more does not load.
  const auto nestedFile = [](int depth) {
    std::string xml = "<OrvaneDocument><body><p><mblock>";
    for (int level = 5; level <= depth; ++level) xml += "<mlink>";
    xml += "x";
    for (int level = 5; level <= depth; ++level) xml += "</mlink>";
    return xml + "</mblock></p></body></OrvaneDocument>";
  };
  xml::Document deepest;
  ASSERT_TRUE(deepest.loadXML(std::string_view(nestedFile(xml::kMaxElementDepth))));
  EXPECT_FALSE(xml::NestsDeeperThan(deepest.documentElement(), xml::kMaxElementDepth));
  EXPECT_TRUE(xml::NestsDeeperThan(deepest.documentElement(), xml::kMaxElementDepth - 1));
  EXPECT_FALSE(xml::Document().loadXML(std::string_view(nestedFile(xml::kMaxElementDepth + 1))));
  EXPECT_EQ(ConvertOMLtoBraille(deepest, out.c_str(), nullptr), 1);
  EXPECT_EQ(ConvertXMLtoKAMS(deepest, out.c_str()), 1);
  EXPECT_EQ(ConvertXMLtoUBC(deepest, out.c_str(), 2), 1);
  const xml::Node line = deepest.documentElement().selectSingleNode(std::string_view("body/p"));
  EXPECT_EQ(OMLLinetoBraille(&line, buffer, sizeof buffer, 0, 0, 0), 1);
  GlyphbankPack_Terminate();
}

// Another XML file is no document to braille, and the braille never overwrites the
// document it is made from, by whatever name the target is given.
TEST_F(BrailleLibraries, RefusesNonOmlFilesAndTheSourceAsTarget) {
  ASSERT_EQ(GlyphbankPack_Initialize(), 1);
  ASSERT_EQ(XMLConverter_Initialize(), 1);
  const fs::path out = dir_ / "out.brf";
  const fs::path page = dir_ / "page.xml";
  std::ofstream(page) << "<html><body><p>abc</p></body></html>";
  xml::Document other;
  ASSERT_TRUE(other.load(page.string()));
  EXPECT_EQ(ConvertOMLPathNametoBraille(page.c_str(), out.c_str(), nullptr), 0);
  EXPECT_EQ(ConvertOMLtoBraille(other, out.c_str(), nullptr), 0);
  EXPECT_EQ(ConvertXMLtoUBC(other, out.c_str(), 1), 0);
  EXPECT_EQ(ConvertXMLtoKAMS(other, out.c_str()), 0);
  EXPECT_EQ(braille::DocumentToJapaneseBraille(other).error, "the document is not an OML document");
  EXPECT_FALSE(fs::exists(out));

  const fs::path source = dir_ / "notes.xml";
  fs::copy_file(kEnglish, source);
  const std::string before = ReadBytes(source);
  xml::Document document;
  ASSERT_TRUE(document.load(source.string()));
  fs::create_symlink(source, dir_ / "link.xml");
  for (const fs::path& target : {source, dir_ / "." / "notes.xml", dir_ / "link.xml"}) {
    SCOPED_TRACE(target.string());
    EXPECT_EQ(ConvertOMLPathNametoBraille(source.c_str(), target.c_str(), nullptr), 0);
    EXPECT_EQ(ConvertOMLtoBraille(document, target.c_str(), nullptr), 0);
    EXPECT_EQ(ConvertXMLtoUBC(document, target.c_str(), 2), 0);
    EXPECT_EQ(ConvertXMLtoKAMS(document, target.c_str()), 0);
  }
  EXPECT_EQ(ReadBytes(source), before);
  // Beside it, each export still writes.
  EXPECT_EQ(ConvertOMLPathNametoBraille(source.c_str(), out.c_str(), nullptr), 1);
  EXPECT_EQ(ConvertXMLtoUBC(document, out.c_str(), 2), 1);
  EXPECT_EQ(ConvertXMLtoKAMS(document, out.c_str()), 1);
  GlyphbankPack_Terminate();
}

// UEB of characters the braille tables do not know: mathematical and full-width letters
// are their plain letters; anything else is a transcriber-defined sign of its own, never
// liblouis's escape text, and a closing transcriber's note names each beside its sign.
TEST_F(BrailleLibraries, UebWritesUnknownCharactersAsAMarkedSign) {
  ASSERT_EQ(GlyphbankPack_Initialize(), 1);
  ASSERT_EQ(XMLConverter_Initialize(), 1);
  const auto ueb = [this](const std::string& body, int grade) {
    xml::Document document;
    EXPECT_TRUE(document.loadXML(std::string_view("<OrvaneDocument><body>" + body + "</body></OrvaneDocument>")));
    const fs::path out = dir_ / "out.brf";
    EXPECT_EQ(ConvertXMLtoUBC(document, out.c_str(), grade), 1);
    return ReadBytes(out);
  };
  for (int grade : {1, 2}) {
    SCOPED_TRACE(grade);
    EXPECT_EQ(ueb("<p>bold \xF0\x9D\x90\x80 and \xEF\xBC\xA1\xEF\xBD\x82</p>", grade), ueb("<p>bold A and Ab</p>", grade));
    EXPECT_EQ(ueb("<p><mblock><munit>\xF0\x9D\x91\xA5</munit>=<munit>\xEF\xBC\x92</munit></mblock></p>", grade),
              ueb("<p><mblock><munit>x</munit>=<munit>2</munit></mblock></p>", grade));
  }
  // U+EBDD (private use) in text and in a formula, U+1F600 in text: each has its sign,
  // the first UEB's first transcriber-defined symbol, the second its second, and the note
  // names each once, by its Unicode name or, without one, by its code (liblouis's grade 1
  // braille of "U+EBDD" and "grinning face").
  const std::string file = ueb("<p>a \xEE\xAF\x9D b \xF0\x9F\x98\x80</p><p><mblock>x+\xEE\xAF\x9D</mblock></p>", 1);
  EXPECT_EQ(file.find("'\\"), std::string::npos) << file;
  const std::vector<std::string> lines = FileLines(file);
  ASSERT_EQ(lines.size(), 4u) << file;
  EXPECT_EQ(lines[0], "  A @# B ^#");  // a paragraph begins in cell 3
  EXPECT_NE(lines[1].find("@#"), std::string::npos);
  EXPECT_EQ(lines[2], "@.<@# ,U\"6,,EBDD");
  EXPECT_EQ(lines[3], "^# GRINNING FACE@.>");
  GlyphbankPack_Terminate();
}

}  // namespace
