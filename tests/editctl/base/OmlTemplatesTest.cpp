#include "editctl/base/OmlTemplates.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "editctl/base/DomHelpers.h"
#include "platform/ui/ScriptedMessageBoxPresenter.h"
#include "tests/support/FileBytes.h"

namespace {

namespace fs = std::filesystem;
using test_support::ReadBytes;

std::string Golden(bool japanese, std::string_view name) {
  return ReadBytes(fs::path(SAYVANE_FIXTURES_DIR) / "templates" / (japanese ? "ja" : "en") / name);
}

// The document's own first comment: a top-level one, never one of the declarations.
std::u16string FirstComment(const xml::Document& document) {
  for (xml::Node node = document.firstChild(); node; node = node.nextSibling())
    if (node.nodeType() == xml::NodeType::Comment) return node.nodeValue();
  return {};
}

std::string Narrow(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

class OmlTemplates : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetOmlTemplateState();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = fs::path(SAYVANE_TEST_OUTPUT_DIR) / "omltemplates" / info->name();
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { ResetOmlTemplateState(); }

  // Templates of the given language beside "the library", as the start-up leaves them.
  void Install(bool japanese) {
    ASSERT_TRUE(WriteTemplateFiles(folder_, japanese));
    SetTemplateFolder(folder_);
  }

  xml::Document NewDocument() {
    xml::Document document = xml::Document::null();
    EXPECT_EQ(Qlt_GetOrvaneDoc(&document), 1);
    return document;
  }

  fs::path folder_;
  ui::ScriptedMessageBoxPresenter boxes_;
  ui::ScopedMessageBoxPresenter scope_{boxes_};
};

TEST_F(OmlTemplates, WrittenTemplatesAreByteIdenticalToTheGoldens) {
  for (bool japanese : {true, false}) {
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    ASSERT_TRUE(WriteTemplateFiles(folder_, japanese));
    for (std::string_view name : {kOrvane24DocFileName, kOrvane25DocFileName}) {
      const std::string golden = Golden(japanese, name);
      ASSERT_FALSE(golden.empty());
      EXPECT_EQ(ReadBytes(folder_ / name), golden) << name << (japanese ? " ja" : " en");
      EXPECT_EQ(EmbeddedTemplate(name, japanese), golden);
    }
  }
  EXPECT_TRUE(EmbeddedTemplate("Other.tmp", true).empty());
}

TEST_F(OmlTemplates, VariantsDifferInFaceEncodingCaseAndByteOrderMark) {
  const std::string bom = "\xEF\xBB\xBF";
  const struct {
    bool japanese;
    std::string_view name;
    bool hasBom;
    std::string_view declaration;
    std::string_view face;
  } cases[] = {
      {true, kOrvane24DocFileName, true, R"(<?xml version="1.0" encoding="utf-8"?>)", "ＭＳ Ｐ明朝"},
      {true, kOrvane25DocFileName, false, R"(<?xml version="1.0" encoding="utf-8"?>)", "ＭＳ Ｐ明朝"},
      {false, kOrvane24DocFileName, false, R"(<?xml version="1.0" encoding="UTF-8"?>)", "Times New Roman"},
      {false, kOrvane25DocFileName, false, R"(<?xml version="1.0" encoding="UTF-8"?>)", "Times New Roman"},
  };
  for (const auto& c : cases) {
    std::string bytes(EmbeddedTemplate(c.name, c.japanese));
    EXPECT_EQ(bytes.compare(0, 3, bom) == 0, c.hasBom) << c.name;
    if (c.hasBom) bytes.erase(0, 3);
    EXPECT_EQ(bytes.substr(0, bytes.find("\r\n")), c.declaration) << c.name;
    EXPECT_NE(bytes.find("fontface=\"" + std::string(c.face) + "\""), std::string::npos) << c.name;
    // CR LF line ends throughout, tab indentation.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), std::count(bytes.begin(), bytes.end(), '\r'));
    EXPECT_NE(bytes.find("\r\n\t<head>\r\n\t\t<paper oriantation=\"vert\" margin=\"20,20,20,25\"/>\r\n"),
              std::string::npos);
    EXPECT_NE(bytes.find("\r\n\t\t<p/>\r\n\t</body>\r\n</OrvaneDocument>\r\n"), std::string::npos);
  }
}

// The 2.4 declarations, checked against the rules of the format rather than the golden.
TEST_F(OmlTemplates, Template24DeclaresTheEntityGroupsOfTheFormat) {
  const std::string bytes(EmbeddedTemplate(kOrvane24DocFileName, false));
  const std::regex group(R"(<!-- =+ ([A-Za-z ]+?) =+ -->)");
  const std::regex entity(R"re(<!ENTITY ([A-Za-z0-9]+) "([^"]*)"( ?)>)re");
  std::vector<std::pair<std::string, int>> groups;
  std::map<std::string, std::pair<std::string, bool>> firstValue;  // value, blank before ">"
  std::set<std::string> names;
  int declarations = 0;
  std::istringstream lines(bytes);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::smatch m;
    if (std::regex_match(line, m, group)) {
      groups.emplace_back(m[1], 0);
    } else if (std::regex_match(line, m, entity)) {
      ASSERT_FALSE(groups.empty());
      ++groups.back().second;
      ++declarations;
      const bool blank = m[3].length() == 1;
      // A blank before ">" in the first three groups only.
      EXPECT_EQ(blank, groups.size() <= 3) << line;
      firstValue.emplace(m[1], std::make_pair(m[2], blank));
      names.insert(m[1]);
    }
  }
  const std::vector<std::pair<std::string, int>> expected{
      {"Greek", 40},      {"Latin", 55},           {"Latin Ex", 138},  {"Relative Operator", 69}, {"Binary Operator", 22},
      {"BigSymbol", 16},  {"Arrow", 16},           {"Accent", 13},     {"Parenthesis", 18},       {"Point", 13},
      {"OtherSymbols", 49}, {"Function", 86},      {"Control Key", 20}, {"Structure", 15},        {"Ligature", 7},
      {"Ligature Italic", 7}, {"Examination", 74}};
  EXPECT_EQ(groups, expected);
  EXPECT_EQ(declarations, 658);
  EXPECT_EQ(names.size(), 651u);
  const std::map<std::string, std::string> samples{
      {"alpha", "&#x03B1;"},  {"Delta", "&#x0394;"},   {"Yuml", "&#x0178;"},     {"leq", "#x2264;"},
      {"lt", "#x003C;"},      {"triangleleft", "triangleleft"}, {"idotsint", "idotsint"}, {"vec", "vec"},
      {"sin", "sin"},         {"Space", "#x0020;"},    {"Tab", "#x0009;"},       {"Return", "#x000D;"},
      {"NewLine", "#x000A;"}, {"Reject", "[Reject]"},  {"HalfSpace", "[HalfSpace]"}, {"Reject10", "[Reject10]"},
      {"Page", "Page"},       {"ffl", "#xFB04;"},      {"egg1", "(1)"},          {"egg21", "(21)"},
      {"eggA", "(A)"},        {"eggz", "(z)"},         {"hbar", "hbar"},         {"frac", "frac"},
      // Odd values of the stored format, kept as they are.
      {"acirc", "&#x00E5;"},  {"Ucirc", "&#x00DB;"},   {"bigvee", "#x02C1;"},    {"lrcorner", "#x251A;"},
      {"cdots", "#x25EF;"},   {"hslash", "#x045B;"},   {"doubleendquartation", "#x0094;"}};
  for (const auto& [name, value] : samples) {
    ASSERT_TRUE(firstValue.count(name)) << name;
    EXPECT_EQ(firstValue[name].first, value) << name;
  }
  EXPECT_NE(bytes.find("type (UPPER|UNDER|LSUP|LSUB|RSUP|RSUB|VOUD)"), std::string::npos);
  EXPECT_NE(bytes.find("<!ATTLIST OrvaneDocument version (2.4) #IMPLIED>"), std::string::npos);
  EXPECT_NE(bytes.find("<!ELEMENT MathUnit (#PCDATA|MathLink|box)*>"), std::string::npos);
}

TEST_F(OmlTemplates, ExistingTemplatesStayUnlessOlderThanTheLibrary) {
  ASSERT_TRUE(WriteTemplateFiles(folder_, false));
  const fs::path path = folder_ / kOrvane25DocFileName;
  { std::ofstream(path, std::ios::binary) << "edited"; }
  ASSERT_TRUE(WriteTemplateFiles(folder_, false));
  EXPECT_EQ(ReadBytes(path), "edited");
  // A library older than the file leaves it; a newer one replaces it.
  const auto written = fs::last_write_time(path);
  ASSERT_TRUE(WriteTemplateFiles(folder_, false, written - std::chrono::hours(1)));
  EXPECT_EQ(ReadBytes(path), "edited");
  ASSERT_TRUE(WriteTemplateFiles(folder_, false, written + std::chrono::hours(1)));
  EXPECT_EQ(ReadBytes(path), Golden(false, kOrvane25DocFileName));
  EXPECT_FALSE(fs::exists(folder_ / "Orvane25Doc.tmp.new"));
  EXPECT_FALSE(WriteTemplateFiles(folder_ / "missing-folder", false));
}

TEST_F(OmlTemplates, NewDocumentsFollowTheCurrentVersion) {
  Install(false);
  const struct {
    int current;
    std::u16string_view version;
    std::u16string_view firstCommentLine;
    bool doctype;
  } cases[] = {
      {260, u"2.6", u"Orvane Editor document Version 2.6", false},
      {250, u"2.5", u"Orvane Editor document Version 2.5", false},
      {240, u"2.4", u"Orvane Editor document Version 2.4", true},
  };
  for (const auto& c : cases) {
    Qlt_SetCurrentOmlVersion(c.current);
    const xml::Document document = NewDocument();
    ASSERT_FALSE(document.isNull()) << c.current;
    EXPECT_EQ(document.documentElement().getAttribute(std::string_view("version")), c.version) << c.current;
    const std::u16string comment = FirstComment(document);
    EXPECT_EQ(comment.substr(0, comment.find(u'\n')), c.firstCommentLine) << c.current;
    EXPECT_EQ(document.doctype().isNull(), !c.doctype) << c.current;
    EXPECT_EQ(document.selectNodes(std::string_view("/OrvaneDocument/body/p")).length(), 1u);
    EXPECT_EQ(Qlt_GetOmlVersion(document.asNode()), c.current);
  }
  EXPECT_TRUE(boxes_.Asked().empty());
}

TEST_F(OmlTemplates, UntouchedTemplatesSaveBackByteForByte) {
  for (bool japanese : {true, false}) {
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    Install(japanese);
    for (int version : {240, 250}) {
      Qlt_SetCurrentOmlVersion(version);
      const xml::Document document = NewDocument();
      const fs::path saved = folder_ / "saved.oml";
      document.save(saved.string());
      EXPECT_EQ(ReadBytes(saved), Golden(japanese, version == 240 ? kOrvane24DocFileName : kOrvane25DocFileName))
          << version << (japanese ? " ja" : " en");
    }
  }
}

TEST_F(OmlTemplates, MissingOrBrokenTemplateShowsTheParseErrorAndKeepsTheCallersDocument) {
  boxes_.Answer(IDOK).Answer(IDOK);
  xml::Document kept;
  kept.loadXML(std::string_view("<kept/>"));
  xml::Document document = kept;
  // No folder yet, so no template.
  EXPECT_EQ(Qlt_GetOrvaneDoc(&document), 0);
  EXPECT_TRUE(document == kept);

  Install(false);
  { std::ofstream(folder_ / kOrvane25DocFileName, std::ios::binary) << "<OrvaneDocument>\n<body>"; }
  EXPECT_EQ(Qlt_GetOrvaneDoc(&document), 0);
  EXPECT_TRUE(document == kept);

  ASSERT_EQ(boxes_.Asked().size(), 2u);
  for (const ui::MessageBoxRequest& box : boxes_.Asked()) {
    EXPECT_EQ(box.caption, u"Sayvane");
    EXPECT_EQ(box.type & (MB_ICONERROR | MB_TASKMODAL | MB_TOPMOST), MB_ICONERROR | MB_TASKMODAL | MB_TOPMOST);
    EXPECT_NE(box.text.find(u'\n'), std::u16string::npos);
  }
  EXPECT_EQ(Qlt_GetOrvaneDoc(nullptr), 0);
  EXPECT_EQ(boxes_.Asked().size(), 2u);
}

TEST_F(OmlTemplates, GetOrvaneDocExHandsOutHeadAndAnEmptyBody) {
  Install(true);
  xml::Document document = xml::Document::null();
  xml::Node head;
  xml::Node body;
  EXPECT_EQ(Qlt_GetOrvaneDocEx(nullptr, &head, &body, 1), 0);
  EXPECT_EQ(Qlt_GetOrvaneDocEx(&document, &head, &body, 0), 1);
  EXPECT_TRUE(head.isNull());
  EXPECT_TRUE(body.isNull());
  EXPECT_TRUE(document.selectSingleNode(std::string_view("/OrvaneDocument/body")).hasChildNodes());

  EXPECT_EQ(Qlt_GetOrvaneDocEx(&document, &head, &body, 1), 1);
  ASSERT_FALSE(body.isNull());
  EXPECT_EQ(body.nodeName(), u"body");
  EXPECT_FALSE(body.hasChildNodes());
  EXPECT_EQ(body.getAttribute(std::string_view("fontface")), u"ＭＳ Ｐ明朝");
  EXPECT_EQ(head.nodeName(), u"head");
  EXPECT_TRUE(body.ownerDocument() == document);
  // Null addresses for head and body are allowed.
  EXPECT_EQ(Qlt_GetOrvaneDocEx(&document, nullptr, nullptr, 1), 1);
}

TEST_F(OmlTemplates, CurrentVersionExports) {
  EXPECT_EQ(Qlt_GetCurrentOmlVersion(), 260);
  EXPECT_EQ(Qlt_GetCurrentOmlxVersion(), 330);
  const struct {
    int set;
    int returned;
    int current;
    int currentOmlx;
  } omlx[] = {{320, 320, 250, 320}, {999, 320, 250, 320}, {330, 330, 260, 330}, {0, 320, 250, 320}};
  for (const auto& c : omlx) {
    EXPECT_EQ(Qlt_SetCurrentOmlxVersion(c.set), c.returned) << c.set;
    EXPECT_EQ(Qlt_GetCurrentOmlVersion(), c.current) << c.set;
    EXPECT_EQ(Qlt_GetCurrentOmlxVersion(), c.currentOmlx) << c.set;
  }
  const struct {
    int set;
    int isOml25;
    int currentOmlx;
  } plain[] = {{240, 0, 320}, {250, 1, 320}, {260, 1, 330}};
  for (const auto& c : plain) {
    EXPECT_EQ(Qlt_SetCurrentOmlVersion(c.set), c.set);
    EXPECT_EQ(Qlt_GetCurrentOmlVersion(), c.set);
    EXPECT_EQ(Qlt_IsOML25(), c.isOml25) << c.set;
    EXPECT_EQ(Qlt_GetCurrentOmlxVersion(), c.currentOmlx) << c.set;
  }
  // Only the three markup versions are taken: anything else is refused and changes
  // nothing, so no writer or exit ever sees a version that does not exist.
  Qlt_SetCurrentOmlVersion(250);
  for (int refused : {300, -1, 0, 241, 26, 330}) {
    EXPECT_EQ(Qlt_SetCurrentOmlVersion(refused), 0) << refused;
    EXPECT_EQ(Qlt_GetCurrentOmlVersion(), 250) << refused;
  }
}

TEST_F(OmlTemplates, TemplateFileNameFollowsTheCurrentVersion) {
  EXPECT_STREQ(Qlt_GetOrvaneDocFileName(), "");
  SetTemplateFolder(folder_);
  Qlt_SetCurrentOmlVersion(240);
  EXPECT_EQ(std::string(Qlt_GetOrvaneDocFileName()), (folder_ / "Orvane24Doc.tmp").string());
  for (int version : {250, 260}) {
    Qlt_SetCurrentOmlVersion(version);
    EXPECT_EQ(std::string(Qlt_GetOrvaneDocFileName()), (folder_ / "Orvane25Doc.tmp").string());
  }
}

TEST_F(OmlTemplates, DocumentVersionQueries) {
  const struct {
    std::string_view markup;
    int version;
    int omlx;
  } cases[] = {{"<OrvaneDocument version='3.2'/>", 250, 320}, {"<OrvaneDocument version='2.4'/>", 240, 320},
               {"<OrvaneDocument version='3.3'/>", 260, 330}, {"<OrvaneDocument/>", -1, -1},
               {"<OrvaneDocument version='4.0'/>", -1, -1}};
  for (const auto& c : cases) {
    xml::Document document;
    ASSERT_TRUE(document.loadXML(c.markup));
    EXPECT_EQ(Qlt_GetOmlVersion(document.asNode()), c.version) << c.markup;
    EXPECT_EQ(Qlt_GetOmlxVersion(document.asNode()), c.omlx) << c.markup;
  }
}

TEST_F(OmlTemplates, VersionSettingTexts) {
  const struct {
    int code;
    std::string_view text;
  } written[] = {{260, "2.6"}, {250, "2.5"}, {240, "2.4"}};
  for (const auto& c : written) EXPECT_EQ(OmlVersionSettingText(c.code), c.text) << c.code;
  const struct {
    std::u16string_view text;
    int code;
  } read[] = {{u"", 260},   {u"2.6", 260}, {u"2.5", 250},      {u"2.4", 240},  {u"2.59", 250}, {u"3.3", 260},
              {u"abc", 260}, {u".", 260},  {u"2", 240},  {u" 2.5pt", 250},   {u"2.49", 240}, {u"10", 260}};
  for (const auto& c : read) EXPECT_EQ(OmlVersionFromSettingText(c.text), c.code) << Narrow(std::u16string(c.text));
}

// The default font goes into the template file of the current version, which keeps its
// own version: a 2.5 document made after a change under 2.6 still says 2.5.
TEST_F(OmlTemplates, DefaultFontChangesTheTemplateAndKeepsItsVersion) {
  Install(false);
  Qlt_SetCurrentOmlVersion(260);
  EXPECT_EQ(Qlt_SetDefaultFont(nullptr, 12), 0);
  EXPECT_EQ(Qlt_SetDefaultFont("Arial", 12), 1) << "only the face differs";
  EXPECT_EQ(Qlt_SetDefaultFont("Arial", 12), 0) << "nothing left to change";
  const xml::Document template25 = [this] {
    xml::Document d;
    EXPECT_TRUE(d.load((folder_ / kOrvane25DocFileName).string()));
    return d;
  }();
  EXPECT_EQ(template25.documentElement().getAttribute(std::string_view("version")), u"2.5");
  EXPECT_EQ(FirstComment(template25).substr(0, 34), u"Orvane Editor document Version 2.5");
  const xml::Node body = template25.selectSingleNode(std::string_view("/OrvaneDocument/body"));
  EXPECT_EQ(body.getAttribute(std::string_view("fontface")), u"Arial");
  EXPECT_EQ(body.getAttribute(std::string_view("fontsize")), u"12pt");

  for (int version : {250, 260}) {
    Qlt_SetCurrentOmlVersion(version);
    const xml::Document document = NewDocument();
    EXPECT_EQ(Qlt_GetOmlVersion(document.asNode()), version);
    EXPECT_EQ(document.selectSingleNode(std::string_view("/OrvaneDocument/body/@fontface")).nodeValue(), u"Arial");
  }

  Qlt_SetCurrentOmlVersion(240);
  EXPECT_EQ(Qlt_SetDefaultFont("Arial", 10), 1);
  const xml::Document document = NewDocument();
  EXPECT_EQ(Qlt_GetOmlVersion(document.asNode()), 240);
  EXPECT_FALSE(document.doctype().isNull()) << "the 2.4 template keeps its declarations";
  EXPECT_EQ(document.selectSingleNode(std::string_view("/OrvaneDocument/body/@fontsize")).nodeValue(), u"10pt");
  EXPECT_EQ(ReadBytes(folder_ / kOrvane25DocFileName).find("10pt"), std::string::npos);
  EXPECT_TRUE(boxes_.Asked().empty());
}

// UpdateVersionComment is what the version conversions use on these documents.
TEST_F(OmlTemplates, VersionCommentUpdates) {
  const struct {
    std::string_view markup;
    std::u16string_view text;
    bool changed;
    std::u16string_view comment;
  } cases[] = {
      {"<!-- a Version 2.5 b --><r/>", u"2.6", true, u" a Version 2.6 b "},
      {"<!--version 2.4--><r/>", u"2.6", true, u"version 2.6"},
      {"<!--Version abc--><r/>", u"2.6", false, u"Version abc"},
      {"<!--Version 0--><r/>", u"2.6", false, u"Version 0"},
      {"<!--no number here--><r/>", u"2.6", false, u"no number here"},
      {"<r><!--Version 2.5--></r>", u"2.6", true, u"Version 2.6"},
  };
  for (const auto& c : cases) {
    xml::Document document;
    ASSERT_TRUE(document.loadXML(c.markup));
    EXPECT_EQ(UpdateVersionComment(document.asNode(), c.text), c.changed) << c.markup;
    EXPECT_EQ(document.selectSingleNode(std::string_view("//comment()")).nodeValue(), c.comment) << c.markup;
  }
  xml::Document without;
  ASSERT_TRUE(without.loadXML(std::string_view("<r/>")));
  EXPECT_FALSE(UpdateVersionComment(without.asNode(), u"2.6"));
}

// The group comments of the 2.4 declarations are not the document's first comment.
TEST_F(OmlTemplates, VersionCommentOfA24DocumentIsItsOwn) {
  Install(false);
  Qlt_SetCurrentOmlVersion(240);
  const xml::Document document = NewDocument();
  EXPECT_TRUE(UpdateVersionComment(document.asNode(), u"2.5"));
  const std::u16string comment = FirstComment(document);
  EXPECT_EQ(comment.substr(0, comment.find(u'\n')), u"Orvane Editor document Version 2.5");
}

}  // namespace
