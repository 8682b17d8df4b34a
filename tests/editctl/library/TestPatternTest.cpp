// The test pattern document: from the shipped code table, and from a small table of the
// system's own code fonts built here, with and without their font files.
#include "editctl/library/TestPattern.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "editctl/base/OmlTemplates.h"
#include "platform/codetable/Glyphbank.h"
#include "platform/text/Encoding.h"
#include "platform/ui/ScriptedMessageBoxPresenter.h"

namespace {

namespace fs = std::filesystem;

std::string Utf8(const std::u16string& text) { return text::Utf16ToUtf8(text); }
std::string Attr(const xml::Node& node, const char* name) { return Utf8(node.getAttribute(std::string_view(name))); }

// A code table of the test's own, in place of the loaded one while it lives.
class SwappedCodeTable {
 public:
  SwappedCodeTable(std::vector<tagCODEDATA>& codes, std::vector<tagCODECATEGORY>& categories)
      : codes_(pCodeDatas), codeCount_(nCodeCount), categories_(pCategorys), categoryCount_(nCategoryCount) {
    pCodeDatas = codes.data();
    nCodeCount = static_cast<int>(codes.size());
    pCategorys = categories.data();
    nCategoryCount = static_cast<int>(categories.size());
  }
  ~SwappedCodeTable() {
    pCodeDatas = codes_;
    nCodeCount = codeCount_;
    pCategorys = categories_;
    nCategoryCount = categoryCount_;
  }
  SwappedCodeTable(const SwappedCodeTable&) = delete;
  SwappedCodeTable& operator=(const SwappedCodeTable&) = delete;

 private:
  tagCODEDATA* codes_;
  int codeCount_;
  tagCODECATEGORY* categories_;
  int categoryCount_;
};

class TestPattern : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(GlyphbankPack_Initialize(), 1) << GlyphbankPack_LastError(); }
  static void TearDownTestSuite() { GlyphbankPack_Terminate(); }
  void SetUp() override {
    ResetOmlTemplateState();
    folder_ = fs::path(SAYVANE_TEST_OUTPUT_DIR) / "testpattern" /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "fonts");
    ASSERT_TRUE(WriteTemplateFiles(folder_, true));
    SetTemplateFolder(folder_);
  }
  void TearDown() override { ResetOmlTemplateState(); }

  xml::Node Body() {
    xml::Document document = xml::Document::null();
    EXPECT_EQ(Qlt_CreateTestPatternDocument(&document), 1);
    document_ = document;
    return document.selectSingleNode(std::string_view("/OrvaneDocument/body"));
  }

  // The body's children as one line each: "p1:text", "table RxC", "p", "page".
  static std::vector<std::string> Outline(const xml::Node& body) {
    std::vector<std::string> lines;
    for (xml::Node child = body.firstChild(); child; child = child.nextSibling()) {
      const std::string name = Utf8(child.nodeName());
      if (const xml::Node table = child.selectSingleNode(std::string_view("table"))) {
        lines.push_back("p" + Attr(child, "fontsize") + " table " + Attr(table, "row_num") + "x" +
                        Attr(table, "column_num"));
      } else if (name == "p") {
        lines.push_back("p" + Attr(child, "fontsize") + (child.hasChildNodes() ? ":" + Utf8(child.text()) : ""));
      } else {
        lines.push_back(name);
      }
    }
    return lines;
  }

  // The markup inside the cell at the 1-based position.
  static std::string Cell(const xml::Node& table, int row, int col) {
    const xml::Node cell = table.selectSingleNode(
        "cell[@row='" + std::to_string(row) + "' and @col='" + std::to_string(col) + "']/p");
    EXPECT_FALSE(cell.isNull()) << row << "," << col;
    std::string markup;
    for (xml::Node child = cell.firstChild(); child; child = child.nextSibling()) markup += Utf8(child.xml());
    return markup;
  }

  fs::path folder_;
  xml::Document document_ = xml::Document::null();
  ui::ScriptedMessageBoxPresenter boxes_;
  ui::ScopedMessageBoxPresenter scope_{boxes_};
};

TEST_F(TestPattern, OneTableForEachCategoryOfTheShippedTable) {
  const xml::Node body = Body();
  const xml::NodeList tables = body.selectNodes(std::string_view("p/table"));
  // Categories, then the seven font charts; the shipped table has no code fonts of its
  // own, so the charts hold only their labels.
  int categories = 0;
  for (int i = 0; i < nCategoryCount; ++i) {
    const std::string name = pCategorys[i].name;
    if (name == "Symbol Piece" || (i > 0 && name == pCategorys[i - 1].name)) continue;
    const xml::Node table = tables.item(static_cast<std::size_t>(categories++));
    const int count = pCategorys[i].codeCount;
    EXPECT_EQ(Attr(table, "row_num"), std::to_string((count + 9) / 10)) << name;
    EXPECT_EQ(Utf8(table.parentNode().previousSibling().text()), name);
    // Every record with an entity name is in its cell, in table order.
    for (int k = 0; k < count; ++k) {
      const tagCODEDATA* record = pCategorys[i].codes[k];
      if (*record->entityName == '\0') continue;
      const xml::Node unit = table.selectSingleNode(
          "cell[@row='" + std::to_string(k / 10 + 1) + "' and @col='" + std::to_string(k % 10 + 1) + "']/p/mblock/munit");
      ASSERT_FALSE(unit.isNull()) << name << " " << k;
      EXPECT_EQ(Utf8(unit.text()), record->entityName);
      EXPECT_EQ(Attr(unit, "style"), record->styleName);
    }
  }
  EXPECT_GT(categories, 10);
  ASSERT_EQ(tables.length(), static_cast<std::size_t>(categories + 7));
  EXPECT_TRUE(body.selectNodes(std::string_view("p/table/cell/p/mblock")).length() > 100);
  EXPECT_TRUE(body.selectNodes(std::string_view("p/table[@row_num='17']/cell/p/mblock")).length() == 0);

  // A document of the current version; written, reloaded and written again it stays
  // byte for byte the same.
  const fs::path first = folder_ / "pattern.oml";
  const fs::path second = folder_ / "pattern2.oml";
  document_.save(first.string());
  xml::Document reloaded;
  reloaded.setPreserveWhiteSpace(true);
  ASSERT_TRUE(reloaded.load(first.string()));
  reloaded.save(second.string());
  const auto bytes = [](const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_EQ(bytes(first), bytes(second));
  EXPECT_EQ(reloaded.selectNodes(std::string_view("//mblock")).length(),
            document_.selectNodes(std::string_view("//mblock")).length());
  EXPECT_EQ(Attr(reloaded.documentElement(), "version"), "2.6");
}

class CodeFontPattern : public TestPattern {
 protected:
  void SetUp() override {
    TestPattern::SetUp();
    for (int f = 1; f <= 3; ++f) {
      tagCODELOGFONT font;
      const std::u16string face = f == 3 ? u"ORVANE FONT 3" : u"Orvane Font " + std::u16string(1, static_cast<char16_t>(u'0' + f));
      face.copy(font.lfFaceName, face.size());
      fonts_.push_back(font);
    }
    tagCODELOGFONT other;
    std::u16string(u"STIX").copy(other.lfFaceName, 4);
    fonts_.push_back(other);

    categories_.resize(5);
    categories_[0].name = "Greek";
    categories_[1].name = "GREEK";  // same name as the one before: no table of its own
    categories_[2].name = "Symbol Piece";
    categories_[3].name = "Control Key";
    categories_[4].name = "Eleven";
    const auto add = [&](int category, const char* entity, const char* style, int font, int position) {
      tagCODEDATA record;
      record.entityName = entity;
      record.styleName = style;
      record.logFont = font > 0 ? &fonts_[static_cast<std::size_t>(font - 1)] : nullptr;
      record.charCode = static_cast<std::uint8_t>(position);
      record.category = &categories_[static_cast<std::size_t>(category)];
      codes_.push_back(record);
    };
    add(0, "alpha", "", 1, 0x41);
    add(0, "beta", "", 1, 0x41);  // same font and position: alpha is shown
    add(1, "gamma", "", 2, 0x00);
    add(2, "piece", "", 2, 0x01);
    add(3, "tab", "", 2, 0x02);   // control keys are never charted
    add(4, "one", "bold", 3, 0xFF);
    add(4, "", "", 3, 0x10);      // no entity name: an empty cell that keeps its place
    for (int k = 2; k < 11; ++k) add(4, k == 10 ? "eleven" : "x", "", 4, k);  // not a code font
    // Category runs, in table order.
    const auto run = [&](int category, int first, int count) {
      for (int k = 0; k < count; ++k) runs_[category].push_back(&codes_[static_cast<std::size_t>(first + k)]);
      categories_[static_cast<std::size_t>(category)].codes = runs_[category].data();
      categories_[static_cast<std::size_t>(category)].codeCount = count;
    };
    run(0, 0, 2);
    run(1, 2, 1);
    run(2, 3, 1);
    run(3, 4, 1);
    run(4, 5, 11);
  }
  std::vector<tagCODELOGFONT> fonts_;
  std::vector<tagCODECATEGORY> categories_;
  std::vector<tagCODEDATA> codes_;
  std::vector<tagCODEDATA*> runs_[5];
};

TEST_F(CodeFontPattern, CategoriesAndCodeChartsInOrder) {
  {
    std::ofstream(folder_ / "fonts" / "Orvane Font 2.ttf", std::ios::binary) << "0123456789";
  }
  fs::last_write_time(folder_ / "fonts" / "Orvane Font 2.ttf", fs::file_time_type::clock::now());
  SwappedCodeTable table(codes_, categories_);
  const xml::Node body = Body();
  const std::vector<std::string> outline = Outline(body);
  ASSERT_EQ(outline.size(), 34u);
  const std::vector<std::string> head(outline.begin(), outline.begin() + 12);
  EXPECT_EQ(head, (std::vector<std::string>{"p1:Greek", "p table 1x10", "p", "p1:Control Key", "p table 1x10", "p",
                                            "p1:Eleven", "p table 2x10", "p", "page", "p2:Orvane Font List",
                                            "p1:Orvane Font 1"}));
  EXPECT_EQ(Utf8(body.selectSingleNode(std::string_view("p[@fontsize='2']/i/b")).text()), "Orvane Font List");
  // Only the font whose file exists carries its date and size.
  EXPECT_EQ(outline[14], "p1:Orvane Font 2");
  EXPECT_EQ(outline[15].rfind("p0:File Date : ", 0), 0u) << outline[15];
  EXPECT_EQ(outline[15].size(), std::string("p0:File Date : 2024/01/01 00:00:00").size());
  EXPECT_EQ(outline[16], "p0:File Size : 10 bytes");
  EXPECT_EQ(outline[17], "p0 table 17x17");
  EXPECT_EQ(outline[19], "p1:Orvane Font 3");
  EXPECT_EQ(outline[20], "p-1 table 17x17");  // font 3's chart is one size smaller
  EXPECT_EQ(outline[12], "p0 table 17x17");
  EXPECT_EQ(outline.back(), "p");

  const xml::NodeList tables = body.selectNodes(std::string_view("p/table"));
  // Eleven records: the second row holds the eleventh and nine empty cells; the record
  // without entity name leaves its cell empty without moving the others up.
  const xml::Node eleven = tables.item(2);
  EXPECT_EQ(Cell(eleven, 1, 1), "<mblock><munit entity=\"1\" style=\"bold\">one</munit></mblock>");
  EXPECT_EQ(Cell(eleven, 1, 2), "");
  EXPECT_EQ(Cell(eleven, 1, 3), "<mblock><munit entity=\"1\">x</munit></mblock>");
  EXPECT_EQ(Cell(eleven, 2, 1), "<mblock><munit entity=\"1\">eleven</munit></mblock>");
  for (int col = 2; col <= 10; ++col) EXPECT_EQ(Cell(eleven, 2, col), "");
  const xml::Node cell = eleven.selectSingleNode(std::string_view("cell"));
  EXPECT_EQ(Utf8(cell.xml()).rfind("<cell row=\"1\" col=\"1\" row_num=\"1\" column_num=\"1\" horz_align=\"center\" "
                                   "vert_align=\"center\"><p align=\"center\"><mblock>",
                                   0),
            0u);

  // The charts: labels 00..0F along the top and down the side; code 0x41 of font 1 at
  // row 6, column 3; the first record at a position wins.
  const xml::Node font1 = tables.item(3);
  EXPECT_EQ(Cell(font1, 1, 1), "");
  EXPECT_EQ(Cell(font1, 1, 2), "00");
  EXPECT_EQ(Cell(font1, 1, 17), "0F");
  EXPECT_EQ(Cell(font1, 2, 1), "00");
  EXPECT_EQ(Cell(font1, 17, 1), "0F");
  EXPECT_EQ(Cell(font1, 6, 3), "<mblock><munit entity=\"1\">alpha</munit></mblock>");
  EXPECT_EQ(body.selectNodes(std::string_view("p/table[@row_num='17']/cell/p/mblock/munit[.='beta']")).length(), 0u);
  const xml::Node font2 = tables.item(4);
  EXPECT_EQ(Cell(font2, 2, 2), "<mblock><munit entity=\"1\">gamma</munit></mblock>");
  EXPECT_EQ(Cell(font2, 2, 3), "<mblock><munit entity=\"1\">piece</munit></mblock>");  // charted, not tabled
  EXPECT_EQ(Cell(font2, 2, 4), "");  // the control key
  const xml::Node font3 = tables.item(5);
  EXPECT_EQ(Cell(font3, 17, 17), "<mblock><munit entity=\"1\" style=\"bold\">one</munit></mblock>");
  // A charted record without entity name still stands at its position.
  EXPECT_EQ(Cell(font3, 3, 2), "<mblock><munit entity=\"1\"/></mblock>");
  EXPECT_EQ(body.selectNodes(std::string_view("p/table[@row_num='17']/cell/p/mblock")).length(), 5u);
}

TEST_F(CodeFontPattern, NoDocumentWithoutTemplate) {
  ResetOmlTemplateState();
  boxes_.Answer(IDOK);
  xml::Document held;
  const xml::Document before = held;
  EXPECT_EQ(Qlt_CreateTestPatternDocument(&held), 0);
  EXPECT_TRUE(held == before);
  EXPECT_EQ(Qlt_CreateTestPatternDocument(nullptr), 0);
}

}  // namespace
