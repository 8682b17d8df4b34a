// Whole documents through the control's messages: load and write back, a write that
// fails, and range documents.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "editctl/base/OmlTemplates.h"
#include "editctl/markup/MarkupReader.h"
#include "editctl/markup/NodeWriter.h"
#include "editctl/markup/PageSettings.h"
#include "editctl/markup/PrinterList.h"
#include "editctl/model/NodeParts.h"
#include "editctl/window/DocumentIO.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/EditProc.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/text/Encoding.h"
#include "platform/win/MessageQueue.h"
#include "platform/xml/Document.h"
#include "platform/xml/DomError.h"
#include "tests/platform/win/TestWindow.h"

namespace {

struct FakePicture : IPictureData {
  std::unique_ptr<IPictureData> Clone() const override { return std::make_unique<FakePicture>(); }
};

class DocumentIOTest : public wintest::WindowTestBase {
 protected:
  void SetUp() override {
    WindowTestBase::SetUp();
    ASSERT_TRUE(RegisterEditControlClass());
    const std::filesystem::path folder = std::filesystem::path(SAYVANE_TEST_OUTPUT_DIR) / "documentio";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(WriteTemplateFiles(folder, false));
    SetTemplateFolder(folder);
    parent_ = wintest::CreateTestWindow(nullptr, 0, WS_VISIBLE, 400, 300);
    control_ = CreateWindowExW(0, kEditControlClassName, u"", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, parent_,
                               reinterpret_cast<HMENU>(static_cast<std::intptr_t>(7)), nullptr, nullptr);
    ASSERT_NE(control_, nullptr);
  }
  void TearDown() override {
    SetPictureMarkupWriter(nullptr);
    ResetOmlTemplateState();
    WindowTestBase::TearDown();
  }

  static xml::Document Fixture(const std::string& name) {
    std::ifstream file(std::string(SAYVANE_SOURCE_DIR) + "/tests/fixtures/markup/" + name + ".26.xml");
    std::stringstream text;
    text << file.rdbuf();
    xml::Document doc;
    EXPECT_TRUE(doc.loadXML(text.str())) << name;
    return doc;
  }
  LRESULT Load(const xml::Document& doc, int index = 0) {
    const xml::Node node = doc.asNode();
    return SendMessageW(control_, QLM_LOADDOCUMENT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&node));
  }
  LRESULT Save(xml::Document& doc) { return SendMessageW(control_, QLM_SAVEDOCUMENT, 0, reinterpret_cast<LPARAM>(&doc)); }
  LRESULT Range(int kind, bool move, xml::Document& out) {
    return SendMessageW(control_, QLM_GETRANGEDOCUMENT, MAKEWPARAM(kind, move ? 1 : 0), reinterpret_cast<LPARAM>(&out));
  }
  static std::u16string BodyXml(const xml::Document& doc) {
    return doc.documentElement().selectSingleNode("body").xml();
  }

  HWND parent_ = nullptr;
  HWND control_ = nullptr;
};

// Load, write into an empty document, load that, write again: the second write gives
// what the first gave, and the content survived.
TEST_F(DocumentIOTest, RoundTripThroughMessagesIsStable) {
  const struct {
    const char* name;
    const char16_t* expected;  // a piece the written body must hold
  } cases[] = {
      {"a", u"href=\"x\""}, {"span", u"<span"}, {"sup", u"<sup"}, {"tex", u"<tex"}, {"text", u"<p"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    xml::Document source = Fixture(c.name);
    ASSERT_EQ(Load(source), 1);
    xml::Document first;
    ASSERT_EQ(Save(first), 1);
    EXPECT_NE(BodyXml(first).find(c.expected), std::u16string::npos) << text::Utf16ToUtf8(BodyXml(first));
    const xml::Node root = first.documentElement();
    ASSERT_FALSE(root.isNull());
    EXPECT_EQ(root.nodeName(), u"OrvaneDocument");
    EXPECT_EQ(root.getAttribute("version"), u"1.1");
    EXPECT_EQ(root.firstChild().nodeName(), u"head");
    EXPECT_EQ(root.lastChild().nodeName(), u"body");
    ASSERT_EQ(Load(first), 1);
    xml::Document second;
    ASSERT_EQ(Save(second), 1);
    EXPECT_EQ(second.xml(), first.xml());
  }
}

// Each fixture written back gives the fixture's own paragraphs, except where the
// writer has one canonical form for what the fixture says another way; those are
// written stably (written again after a reload, they stay the same).
TEST_F(DocumentIOTest, FixturesWriteBackAsTheyWereRead) {
  auto paragraphs = [](const xml::Document& doc) {
    std::vector<std::u16string> out;
    for (const xml::Node& p : doc.documentElement().selectNodes("body/p")) out.push_back(p.xml());
    return out;
  };
  const struct {
    const char* name;
    bool canonical;  // written exactly as the fixture has it
  } cases[] = {
      {"a", true}, {"array", true}, {"b", true}, {"box", true}, {"br", true}, {"i", true}, {"mbox", true},
      {"mtex", true}, {"ruby", true}, {"s", true}, {"script", true}, {"span", true}, {"sub", true}, {"sup", true},
      {"tex", true}, {"text", true}, {"u", true}, {"unit", true},
      {"blink", false},  // the box takes the script link that follows it
      {"char", false},   // a named character is written as itself
      {"pause", false},  // pauses are written as the TeX characters they are, by name
      {"table", false},  // the cells' default alignments are written out
      {"yomi", false},   // a reading is written as a span
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    xml::Document source = Fixture(c.name);
    const std::vector<std::u16string> expected = paragraphs(source);
    ASSERT_EQ(Load(source), 1);
    xml::Document written;
    ASSERT_EQ(Save(written), 1);
    if (c.canonical) {
      EXPECT_EQ(paragraphs(written), expected);
    }
    ASSERT_EQ(Load(written), 1);
    xml::Document again;
    ASSERT_EQ(Save(again), 1);
    EXPECT_EQ(paragraphs(again), paragraphs(written));
  }
}

TEST_F(DocumentIOTest, ReadingRubyBecomesSpanInCallersDocument) {
  xml::Document doc;
  ASSERT_TRUE(doc.loadXML(std::string_view(
      "<OrvaneDocument><head/><body><p><ruby type=\"yomy\"><rb>X</rb><rt>Y</rt></ruby></p></body></OrvaneDocument>")));
  ASSERT_EQ(Load(doc), 1);
  const std::u16string body = BodyXml(doc);
  EXPECT_NE(body.find(u"<span yomi=\"Y\">X</span>"), std::u16string::npos) << text::Utf16ToUtf8(body);
}

TEST_F(DocumentIOTest, MissingBodyLoadsNothing) {
  xml::Document doc = Fixture("a");
  EXPECT_EQ(Load(doc, 1), 0);
  EXPECT_EQ(Load(doc, -1), 0);
  EXPECT_EQ(GetEditControl(control_)->lines.GetCount(), 0);
  EXPECT_FALSE(GetEditControl(control_)->loading);
  // Without a caret no line or row range can be written.
  for (int kind = 1; kind <= 7; ++kind) {
    if (kind == 5 || kind == 6) continue;  // the selection, and the whole document
    xml::Document out;
    EXPECT_EQ(Range(kind, true, out), 0) << kind;
    EXPECT_TRUE(out.documentElement().isNull());
  }
  EXPECT_EQ(Load(doc, 0), 1);
}

// Writing into a document that has a head keeps the head's other children, replaces its
// page elements and leaves one body, last; writing twice changes nothing more.
TEST_F(DocumentIOTest, WriteKeepsHeadAndReplacesBody) {
  xml::Document source = Fixture("a");
  ASSERT_EQ(Load(source), 1);
  xml::Document target;
  ASSERT_TRUE(target.loadXML(std::string_view(
      "<OrvaneDocument><body><p>old</p></body><head><title italic=\"1\">T</title><texsetting/></head></OrvaneDocument>")));
  ASSERT_EQ(Save(target), 1);
  ASSERT_EQ(Save(target), 1);
  const xml::Node root = target.documentElement();
  EXPECT_EQ(root.selectNodes("body").length(), 1);
  EXPECT_EQ(root.lastChild().nodeName(), u"body");
  // The page elements are the control's settings (read from the source's head); the
  // host's own head children stay, in front of them.
  EXPECT_EQ(root.selectSingleNode("head").xml(),
            u"<head><texsetting/><title fontsize=\"2\">t</title>"
            u"<paper pagenumber=\"1\" margin=\"15,15,15,20\">A4</paper></head>");
  EXPECT_EQ(BodyXml(target).find(u"old"), std::u16string::npos);
}

// A write that fails part way leaves the caller's document exactly as it was.
TEST_F(DocumentIOTest, FailedWriteLeavesDocumentUnchanged) {
  xml::Document source = Fixture("text");
  ASSERT_EQ(Load(source), 1);
  CLineBlock* line = GetEditControl(control_)->lines.GetItem(0);
  ASSERT_NE(line, nullptr);
  line->GetItem(0)->SetPicture(std::make_unique<FakePicture>());
  bool asked = false;
  SetPictureMarkupWriter([&asked](const CCharNode&, xml::Document, int, bool) -> xml::Node {
    asked = true;
    throw xml::DomError(xml::DomErrorCode::NullNode, "picture lost");
  });
  xml::Document target = Fixture("a");
  const std::u16string before = target.xml();
  EXPECT_EQ(Save(target), 0);
  EXPECT_TRUE(asked);
  EXPECT_EQ(target.xml(), before);
}

TEST_F(DocumentIOTest, RangeDocuments) {
  xml::Document doc;
  ASSERT_TRUE(doc.loadXML(std::string_view(
      "<OrvaneDocument><head/><body><p>abcd</p><p>ef</p></body></OrvaneDocument>")));
  ASSERT_EQ(Load(doc), 1);
  CEditCtrl* c = GetEditControl(control_);
  CLineBlock* first = c->lines.GetItem(0);
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(c->SetSelection(first->GetFlatNode(2), first->GetFlatNode(2), 1, 0));

  xml::Document fromCaret;
  ASSERT_EQ(Range(3, true, fromCaret), 1);
  const xml::Node p = fromCaret.documentElement().selectSingleNode("body/p");
  ASSERT_FALSE(p.isNull());
  EXPECT_EQ(p.firstChild().nodeType(), xml::NodeType::Element) << text::Utf16ToUtf8(p.xml());
  EXPECT_TRUE(p.firstChild().hasAttribute("curpos")) << text::Utf16ToUtf8(p.xml());
  EXPECT_EQ(p.text(), u"cd");
  // The caret moved to the next line.
  EXPECT_EQ(c->caretNode, c->lines.GetItem(1)->GetFlatNode(0));

  xml::Document line;
  ASSERT_EQ(Range(1, false, line), 1);
  EXPECT_EQ(line.documentElement().selectSingleNode("body/p").text(), u"ef");

  xml::Document whole;
  ASSERT_EQ(Range(0, false, whole), 1);
  EXPECT_EQ(whole.documentElement().selectNodes("body/p").length(), 2);

  xml::Document untouched;
  EXPECT_EQ(Range(5, false, untouched), 0);  // no selection
  EXPECT_EQ(Range(9, false, untouched), 0);
  EXPECT_TRUE(untouched.documentElement().isNull());

  ASSERT_TRUE(c->SetSelection(first->GetFlatNode(1), first->GetFlatNode(3), 1, 0));
  xml::Document selection;
  ASSERT_EQ(Range(5, false, selection), 1);
  EXPECT_EQ(selection.documentElement().selectNodes("body").length(), 1);
  EXPECT_NE(selection.documentElement().selectSingleNode("body").text().find(u"bc"), std::u16string::npos);
}

// Runs of lines as documents (a reading of the whole document a part at a time): each
// run's paragraphs are the whole document's, with its page breaks; a run past the end is
// cut to it, one starting past the end is refused; the caret stays where it is.
TEST_F(DocumentIOTest, LinesDocumentsAreRunsOfTheWholeOne) {
  xml::Document doc;
  ASSERT_TRUE(doc.loadXML(std::string_view(
      "<OrvaneDocument><head/><body><p>a</p><p style=\"section\">b</p><page/><p>c<mblock><munit>x</munit></mblock></p>"
      "<p/><p align=\"center\">e</p></body></OrvaneDocument>")));
  ASSERT_EQ(Load(doc), 1);
  CEditCtrl* c = GetEditControl(control_);
  CCharNode* caret = c->caretNode;
  xml::Document whole;
  ASSERT_EQ(Range(0, false, whole), 1);
  const std::u16string all = BodyXml(whole);
  std::u16string runs;
  int total = 0;
  for (int first = 0; first < 5; first += 2) {
    xml::Document run;
    QLLINESDOCUMENT ask;
    ask.count = 2;
    ask.document = &run;
    ASSERT_EQ(SendMessageW(control_, QLM_GETLINESDOCUMENT, static_cast<WPARAM>(first), reinterpret_cast<LPARAM>(&ask)),
              TRUE);
    EXPECT_EQ(ask.count, first == 4 ? 1 : 2);
    total = ask.total;
    for (xml::Node p = run.documentElement().selectSingleNode("body").firstChild(); !p.isNull(); p = p.nextSibling()) {
      if (p.nodeType() == xml::NodeType::Element) runs += p.xml();
    }
  }
  EXPECT_EQ(total, 5);
  std::u16string wholeRuns;
  for (xml::Node p = whole.documentElement().selectSingleNode("body").firstChild(); !p.isNull(); p = p.nextSibling()) {
    if (p.nodeType() == xml::NodeType::Element) wholeRuns += p.xml();
  }
  EXPECT_EQ(runs, wholeRuns) << text::Utf16ToUtf8(all);
  xml::Document past;
  QLLINESDOCUMENT beyond;
  beyond.count = 3;
  beyond.document = &past;
  EXPECT_EQ(SendMessageW(control_, QLM_GETLINESDOCUMENT, 5, reinterpret_cast<LPARAM>(&beyond)), FALSE);
  EXPECT_TRUE(past.documentElement().isNull());
  EXPECT_EQ(c->caretNode, caret);
}

// The wrapped-row kinds: the row holding the caret, from the caret, and for reading
// with pictures written without their data.
TEST_F(DocumentIOTest, RowRangeDocuments) {
  std::string words;
  for (int i = 0; i < 60; ++i) words += "word" + std::to_string(i) + " ";
  xml::Document doc;
  ASSERT_TRUE(doc.loadXML("<OrvaneDocument><head/><body><p>" + words + "</p></body></OrvaneDocument>"));
  ASSERT_EQ(Load(doc), 1);
  CEditCtrl* c = GetEditControl(control_);
  CLineBlock* line = c->lines.GetItem(0);
  const int middle = line->GetFlatCount() / 2;
  ASSERT_TRUE(c->SetSelection(line->GetFlatNode(middle), nullptr, 1, 0));
  CCharNode* caret = c->caretNode;

  xml::Document row;
  ASSERT_EQ(Range(2, true, row), 1);
  const std::u16string rowText = row.documentElement().selectSingleNode("body/p").text();
  ASSERT_GT(line->GetRowCount(), 1);  // the line wraps at the page width
  EXPECT_FALSE(rowText.empty());
  EXPECT_LT(rowText.size(), static_cast<std::size_t>(line->GetFlatCount() - 1));
  EXPECT_NE(words.find(text::Utf16ToUtf8(rowText)), std::string::npos);
  EXPECT_EQ(c->caretNode, caret);  // no caret target for a row

  xml::Document fromCaret;
  ASSERT_EQ(Range(4, false, fromCaret), 1);
  const xml::Node p = fromCaret.documentElement().selectSingleNode("body/p");
  EXPECT_TRUE(p.firstChild().hasAttribute("curpos")) << text::Utf16ToUtf8(p.xml());
  EXPECT_NE(rowText.find(p.text()), std::u16string::npos);

  line->GetItem(middle)->SetPicture(std::make_unique<FakePicture>());
  std::vector<bool> embedded;
  SetPictureMarkupWriter([&embedded](const CCharNode&, xml::Document d, int, bool embed) {
    embedded.push_back(embed);
    return d.createElement("img");
  });
  xml::Document reading;
  ASSERT_EQ(Range(7, false, reading), 1);
  xml::Document whole;
  ASSERT_EQ(Range(0, false, whole), 1);
  xml::Document wholeForReading;
  ASSERT_EQ(Range(6, false, wholeForReading), 1);
  EXPECT_EQ(embedded, (std::vector<bool>{false, true, false}));
  EXPECT_FALSE(bOmitPictureData);
}

TEST_F(DocumentIOTest, NewDocumentEmptiesControl) {
  xml::Document source = Fixture("a");
  ASSERT_EQ(Load(source), 1);
  SendMessageW(control_, QLM_NEWDOCUMENT, 0, 0);
  xml::Document out;
  ASSERT_EQ(Save(out), 1);
  EXPECT_EQ(BodyXml(out).find(u"href"), std::u16string::npos);
}

}  // namespace

namespace {

// Undo records name positions in the lines they were made in: a loaded document starts
// with no history.
TEST_F(DocumentIOTest, LoadingEmptiesTheUndoHistory) {
  ASSERT_EQ(Load(Fixture("text")), 1);
  CEditCtrl* control = GetEditControl(control_);
  ASSERT_NE(control, nullptr);
  CLineBlock* line = control->lines.GetItem(0);
  ASSERT_NE(line, nullptr);
  ASSERT_NE(control->undoManager.RecordLineAlign(line->GetItem(0), line->GetItem(0), 1), nullptr);
  EXPECT_NE(SendMessageW(control_, EM_CANUNDO, 0, 0), 0);
  ASSERT_EQ(Load(Fixture("text")), 1);
  EXPECT_EQ(SendMessageW(control_, EM_CANUNDO, 0, 0), 0);
}

}  // namespace

namespace {

// One malformed element of each kind among good paragraphs: everything else loads, what
// can be kept of each bad element is kept, and each is reported with its line.
TEST_F(DocumentIOTest, BadElementsAreReadAsFarAsTheyCanBeAndReported) {
  std::ifstream file(std::string(SAYVANE_SOURCE_DIR) + "/tests/fixtures/documents/bad-elements.xml");
  std::stringstream text;
  text << file.rdbuf();
  xml::Document doc;
  ASSERT_TRUE(doc.loadXML(text.str()));
  ASSERT_EQ(Load(doc), 1);
  CEditCtrl& control = *GetEditControl(control_);
  EXPECT_EQ(control.lines.GetCount(), 7);

  xml::Document out;
  ASSERT_EQ(Save(out), 1);
  const xml::NodeList ps = out.documentElement().selectNodes("body/p");
  ASSERT_EQ(ps.length(), 7u);
  const char16_t* const texts[] = {u"First line, read whole.", u"Empty TeX here.", u"二行目は日本語です。",
                                   u"Cost α kept.", u"y=2", u"Reading 漢字 kept.", u"Last line."};
  for (std::size_t i = 0; i < ps.length(); ++i) EXPECT_EQ(ps.item(i).text(), texts[i]) << i;
  // The reading ruby without its reading is plain base text, not a ruby with an empty one.
  EXPECT_TRUE(out.documentElement().selectSingleNode(".//ruby").isNull()) << text::Utf16ToUtf8(BodyXml(out));

  const std::vector<LoadProblem>& problems = LastLoadProblems(control);
  ASSERT_EQ(problems.size(), 4u);
  const struct {
    const char* element;
    int line;
  } expected[] = {{"tex", 1}, {"char", 3}, {"munit", 4}, {"ruby", 5}};
  for (std::size_t i = 0; i < problems.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(problems[i].element, expected[i].element);
    EXPECT_EQ(problems[i].line, expected[i].line);
    EXPECT_FALSE(problems[i].what.empty());
  }
  EXPECT_NE(problems[1].what.find("heavy"), std::string::npos) << problems[1].what;

  // The next load starts a new list: a clean document, or no body at all, reports nothing.
  ASSERT_EQ(Load(Fixture("text")), 1);
  EXPECT_TRUE(LastLoadProblems(control).empty());
  ASSERT_EQ(Load(doc), 1);
  EXPECT_FALSE(LastLoadProblems(control).empty());
  EXPECT_EQ(Load(doc, 3), 0);
  EXPECT_TRUE(LastLoadProblems(control).empty());
}

// A fraction's parts belong inside its unit: written beside it they cannot be read, and
// the load says so, naming each link and its line, instead of dropping them in silence.
TEST_F(DocumentIOTest, ScriptLinksBesideTheirUnitAreReportedWithTheirLine) {
  const std::string fraction =
      "<munit entity=\"1\">frac<mlink type=\"upper\"><munit>1</munit></mlink>"
      "<mlink type=\"under\"><munit>2</munit></mlink></munit>";
  const std::string beside =
      "<munit entity=\"1\">frac</munit><mlink type=\"upper\"><munit>1</munit></mlink>"
      "<mlink type=\"under\"><munit>2</munit></mlink>";
  auto document = [](const std::string& formula) {
    xml::Document doc;
    EXPECT_TRUE(doc.loadXML("<OrvaneDocument><head/><body><p>a</p><p>Half: <mblock>" + formula +
                            "</mblock></p></body></OrvaneDocument>"));
    return doc;
  };
  ASSERT_EQ(Load(document(beside)), 1);
  const std::vector<LoadProblem>& problems = LastLoadProblems(*GetEditControl(control_));
  ASSERT_EQ(problems.size(), 2u);
  for (const LoadProblem& problem : problems) {
    EXPECT_EQ(problem.element, "mlink");
    EXPECT_EQ(problem.line, 1);
  }

  ASSERT_EQ(Load(document(fraction)), 1);
  EXPECT_TRUE(LastLoadProblems(*GetEditControl(control_)).empty());
  xml::Document out;
  ASSERT_EQ(Save(out), 1);
  EXPECT_EQ(out.documentElement().selectNodes(".//munit[@entity='1']/mlink").length(), 2u)
      << text::Utf16ToUtf8(BodyXml(out));
}

// The recognition cost of a unit in a formula inside a voice span was lost on load, so
// the next save dropped it.
TEST_F(DocumentIOTest, CostOfAUnitInsideASpanSurvivesLoadAndSave) {
  xml::Document doc;
  ASSERT_TRUE(doc.loadXML("<OrvaneDocument><head/><body><p><span voice=\"v\">a<mblock><munit cost=\"5\">x</munit>"
                          "</mblock></span></p></body></OrvaneDocument>"));
  ASSERT_EQ(Load(doc), 1);
  xml::Document out;
  ASSERT_EQ(Save(out), 1);
  const xml::Node unit = out.documentElement().selectSingleNode(".//span//munit");
  ASSERT_FALSE(unit.isNull()) << text::Utf16ToUtf8(BodyXml(out));
  EXPECT_EQ(unit.getAttribute(std::string_view("cost")), u"5") << text::Utf16ToUtf8(BodyXml(out));
}

// A small file naming one large entity in many `char` elements loads a small multiple
// of itself, not gigabytes; the load says what was cut, and what was written reloads
// to the same write.
TEST_F(DocumentIOTest, EntityTextIsBoundedPerDocumentAndTheCutIsReported) {
  std::string text = "<!DOCTYPE OrvaneDocument [<!ENTITY k \"" + std::string(1000, 'x') + "\"><!ENTITY big \"";
  for (int i = 0; i < 1000; ++i) text += "&k;";
  text += "\">]><OrvaneDocument><head/><body><p>a";
  for (int i = 0; i < 300; ++i) text += "<char>&big;</char>";
  text += "b</p></body></OrvaneDocument>";
  xml::Document doc;
  ASSERT_TRUE(doc.loadXML(text));
  ASSERT_EQ(Load(doc), 1);
  bool reported = false;
  for (const LoadProblem& problem : LastLoadProblems(*GetEditControl(control_))) {
    reported = reported || problem.what.find("&big;") != std::string::npos;
  }
  EXPECT_TRUE(reported);
  xml::Document written;
  ASSERT_EQ(Save(written), 1);
  EXPECT_LT(written.xml().size(), std::size_t{4} << 20);
  ASSERT_EQ(Load(written), 1);
  xml::Document again;
  ASSERT_EQ(Save(again), 1);
  EXPECT_EQ(again.xml(), written.xml());
}

// A UTF-16 file whose byte count is odd loads, and the lost byte is reported.
TEST_F(DocumentIOTest, HalfAUtf16CharacterIsReported) {
  const std::u16string text = u"<OrvaneDocument><head/><body><p>数式</p></body></OrvaneDocument>";
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) bytes += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
  const std::string path = std::string(SAYVANE_TEST_OUTPUT_DIR) + "/documentio/odd-utf16.oml";
  std::ofstream(path, std::ios::binary) << bytes << '\n';
  xml::Document doc;
  ASSERT_TRUE(doc.load(path));
  ASSERT_EQ(Load(doc), 1);
  const std::vector<LoadProblem>& problems = LastLoadProblems(*GetEditControl(control_));
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].what.find("UTF-16"), std::string::npos) << problems[0].what;
}

}  // namespace

namespace {

// The page settings travel in the document head.
class DocumentHeadTest : public DocumentIOTest {
 protected:
  void TearDown() override {
    FreePrinterList();
    DocumentIOTest::TearDown();
  }
  // Loads a document whose head holds headXml and one paragraph.
  LRESULT LoadWithHead(const std::string& headXml, int index = 0) {
    xml::Document doc;
    EXPECT_TRUE(doc.loadXML("<OrvaneDocument><head>" + headXml + "</head><body><p>x</p></body></OrvaneDocument>"))
        << headXml;
    return Load(doc, index);
  }
  const CPageSettings& Settings() { return GetEditControl(control_)->pageSettings; }
  std::u16string SavedHead() {
    xml::Document out;
    EXPECT_EQ(Save(out), 1);
    return out.documentElement().selectSingleNode("head").xml();
  }
};

TEST_F(DocumentHeadTest, HeadValuesAreRead) {
  const struct {
    const char* head;
    std::function<void(const CPageSettings&)> check;
  } cases[] = {
      {"<paper split=\"reverse\">A4</paper>", [](const CPageSettings& s) { EXPECT_EQ(s.GetSplitMode(), 2); }},
      {"<paper split=\"on\">A4</paper>", [](const CPageSettings& s) { EXPECT_EQ(s.GetSplitMode(), 1); }},
      {"<paper split=\"1\">A4</paper>", [](const CPageSettings& s) { EXPECT_EQ(s.GetSplitMode(), 1); }},
      {"<paper split=\"ON\">A4</paper>", [](const CPageSettings& s) { EXPECT_EQ(s.GetSplitMode(), 0); }},
      {"<paper>A4</paper>", [](const CPageSettings& s) {
         EXPECT_EQ(s.GetSplitMode(), 0);
         EXPECT_TRUE(s.pageNumbers);
       }},
      {"<paper pagenumber=\"0\">A4</paper>", [](const CPageSettings& s) { EXPECT_FALSE(s.pageNumbers); }},
      {"<paper pagenumber=\"no\">A4</paper>", [](const CPageSettings& s) { EXPECT_TRUE(s.pageNumbers); }},
      {"<paper margin=\"10,11,12,13\">A4</paper>", [](const CPageSettings& s) {
         EXPECT_EQ(s.margins.left, 10);
         EXPECT_EQ(s.margins.top, 11);
         EXPECT_EQ(s.margins.right, 12);
         EXPECT_EQ(s.margins.bottom, 13);
       }},
      {"<paper margin=\"10,11,12\">A4</paper>", [](const CPageSettings& s) {
         EXPECT_EQ(s.margins.left, 15);
         EXPECT_EQ(s.margins.bottom, 20);
       }},
      {"<paper margin=\"10,-1,12,13\">A4</paper>", [](const CPageSettings& s) { EXPECT_EQ(s.margins.top, 15); }},
      {"<paper oriantation=\"horz\">A4</paper>", [](const CPageSettings& s) {
         EXPECT_EQ(s.paper.width, 2970);
         EXPECT_EQ(s.paper.height, 2100);
       }},
      {"<paper oriantation=\"horz\">B5</paper>", [](const CPageSettings& s) { EXPECT_EQ(s.paper, kPaperTable[6]); }},
      {"<paper oriantation=\"vert\">Letter</paper>", [](const CPageSettings& s) { EXPECT_EQ(s.paper, kPaperTable[1]); }},
      {"<title fontsize=\"3\">T</title>", [](const CPageSettings& s) {
         EXPECT_EQ(s.title, u"T");
         EXPECT_EQ(s.titleFontSize, 5);
       }},
      {"<title fontsize=\"1\" italic=\"1\" bold=\"true\">T</title>", [](const CPageSettings& s) {
         EXPECT_EQ(s.titleFontSize, 3);
         EXPECT_TRUE(s.italic);
         EXPECT_FALSE(s.bold);
       }},
      {"<title fontsize=\"-2\">T</title>", [](const CPageSettings& s) { EXPECT_EQ(s.titleFontSize, 0); }},
      {"<title fontsize=\"big\">T</title>", [](const CPageSettings& s) { EXPECT_EQ(s.titleFontSize, 4); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.head);
    ASSERT_EQ(LoadWithHead(c.head), 1);
    c.check(Settings());
  }
}

// Margins that leave nothing printable on the paper are not taken: the page would
// have no room (and huge ones overflowed the pixel geometry); the load reports them.
TEST_F(DocumentHeadTest, MarginsBeyondThePaperAreRefusedAndReported) {
  const struct {
    const char* paper;
    bool taken;
  } cases[] = {
      {"<paper margin=\"0,0,568188408,0\">A4</paper>", false},
      {"<paper margin=\"100,10,110,10\">A4</paper>", false},   // 210 mm across A4's 210
      {"<paper margin=\"100,10,109,10\">A4</paper>", true},
      {"<paper oriantation=\"horz\" margin=\"10,100,10,110\">A4</paper>", false},  // 210 mm down
      {"<paper oriantation=\"horz\" margin=\"140,10,140,10\">A4</paper>", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.paper);
    ASSERT_EQ(LoadWithHead(c.paper), 1);
    const std::vector<LoadProblem>& problems = LastLoadProblems(*GetEditControl(control_));
    if (c.taken) {
      EXPECT_NE(Settings().margins.left, 15);
      EXPECT_TRUE(problems.empty());
    } else {
      EXPECT_EQ(Settings().margins.left, 15);
      EXPECT_EQ(Settings().margins.right, 15);
      ASSERT_EQ(problems.size(), 1u);
      EXPECT_EQ(problems[0].element, "paper");
      EXPECT_EQ(problems[0].line, -1);
    }
    EXPECT_LT(Settings().printableRect.left, Settings().printableRect.right);
  }
}

// Each load starts from the reset values, and the head is read even when no body is.
TEST_F(DocumentHeadTest, LoadResetsFirstAndReadsTheHeadWithoutABody) {
  ASSERT_EQ(LoadWithHead("<title italic=\"1\">T</title><paper split=\"on\" margin=\"1,2,3,4\">B4</paper>"), 1);
  ASSERT_EQ(Settings().title, u"T");
  ASSERT_EQ(LoadWithHead(""), 1);
  EXPECT_TRUE(Settings().title.empty());
  EXPECT_FALSE(Settings().italic);
  EXPECT_EQ(Settings().GetSplitMode(), 0);
  EXPECT_EQ(Settings().margins.left, 15);
  EXPECT_EQ(Settings().paper, kPaperTable[1]);

  EXPECT_EQ(LoadWithHead("<title>Only head</title>", -1), 0);
  EXPECT_EQ(Settings().title, u"Only head");
  EXPECT_EQ(LoadWithHead("<paper oriantation=\"horz\">A5</paper>", 1), 0);
  EXPECT_EQ(Settings().paper, kPaperTable[7]);
}

TEST_F(DocumentHeadTest, SettingsRoundTripThroughTheHead) {
  ASSERT_EQ(LoadWithHead("<title fontsize=\"1\" italic=\"1\" bold=\"1\">T</title>"
                         "<paper oriantation=\"horz\" split=\"reverse\" pagenumber=\"0\" margin=\"10,11,12,13\">B5</paper>"),
            1);
  const std::u16string head = SavedHead();
  EXPECT_EQ(head, u"<head><title fontsize=\"1\" italic=\"1\" bold=\"1\">T</title>"
                  u"<paper oriantation=\"horz\" split=\"reverse\" pagenumber=\"0\" margin=\"10,11,12,13\">B5</paper></head>");
  ASSERT_EQ(LoadWithHead(text::Utf16ToUtf8(head.substr(6, head.size() - 13))), 1);
  EXPECT_EQ(SavedHead(), head);
  EXPECT_EQ(Settings().GetSplitMode(), 2);
  EXPECT_EQ(Settings().titleFontSize, 3);

  // Defaults: no title element, portrait and no split left out, page numbers always.
  ASSERT_EQ(LoadWithHead(""), 1);
  EXPECT_EQ(SavedHead(), u"<head><paper pagenumber=\"1\" margin=\"15,15,15,20\">A4</paper></head>");
}

TEST_F(DocumentHeadTest, PrinterIsFoundByNameAndPort) {
  SetPrinterList(CPrinterList({{"Office", "USB001", false, {}}, {"Lab", "LPT1", true, {}}}));
  ASSERT_EQ(LoadWithHead("<printer>Office</printer><port>USB001</port>"), 1);
  ASSERT_NE(Settings().printer, nullptr);
  EXPECT_EQ(Settings().printer->printerName, "Office");
  EXPECT_NE(SavedHead().find(u"<printer>Office</printer><port>USB001</port><paper"), std::u16string::npos);

  // Another port finds nothing, and no printer is written.
  ASSERT_EQ(LoadWithHead("<printer>Office</printer><port>LPT1</port>"), 1);
  EXPECT_EQ(Settings().printer, nullptr);
  EXPECT_EQ(SavedHead().find(u"printer"), std::u16string::npos);

  // A bare body has no head: the reset's default printer stays.
  xml::Document doc;
  ASSERT_TRUE(doc.loadXML(std::string_view("<OrvaneDocument><body><p>x</p></body></OrvaneDocument>")));
  const xml::Node body = doc.documentElement().firstChild();
  ASSERT_EQ(SendMessageW(control_, QLM_LOADDOCUMENT, 0, reinterpret_cast<LPARAM>(&body)), 1);
  ASSERT_NE(Settings().printer, nullptr);
  EXPECT_EQ(Settings().printer->printerName, "Lab");
}

TEST_F(DocumentHeadTest, WritingIntoAnEmptyDocumentMakesRootHeadAndBody) {
  ASSERT_EQ(LoadWithHead("<title>T</title>"), 1);
  xml::Document out;
  ASSERT_EQ(Save(out), 1);
  const xml::Node root = out.documentElement();
  ASSERT_FALSE(root.isNull());
  EXPECT_EQ(root.nodeName(), u"OrvaneDocument");
  EXPECT_EQ(root.getAttribute("version"), u"1.1");
  ASSERT_FALSE(root.firstChild().isNull());
  EXPECT_EQ(root.firstChild().nodeName(), u"head");
  EXPECT_EQ(root.lastChild().nodeName(), u"body");
  EXPECT_EQ(root.selectNodes("head/title").length(), 1u);
  ASSERT_EQ(Save(out), 1);
  EXPECT_EQ(root.selectNodes("head/title").length(), 1u);
  EXPECT_EQ(root.selectNodes("head/paper").length(), 1u);
}

// The title line follows the loaded head; loading does not mark the document modified.
TEST_F(DocumentHeadTest, TitleLineFollowsTheHead) {
  ASSERT_EQ(LoadWithHead("<title fontsize=\"0\" bold=\"1\">AB</title>"), 1);
  CEditCtrl* c = GetEditControl(control_);
  EXPECT_EQ(c->titleLine.GetAlign(), 1);
  std::u16string text;
  for (int i = 0; i < c->titleLine.GetCount(); ++i) nodechar::Append(text, c->titleLine.GetItem(i)->GetCharCode());
  EXPECT_EQ(text.substr(0, 2), u"AB");
  EXPECT_EQ(c->styleWord & SW_MODIFIED, 0);
  EXPECT_EQ(c->pageSettings.paperRect.right, 794);

  ASSERT_EQ(LoadWithHead(""), 1);
  EXPECT_EQ(c->titleLine.GetCount(), 0);
}

}  // namespace

// A line break in the text of a ruby base is dropped as a `br` there is, and one in a
// TeX run stays in the run: the first write used to hold a `br` that the next load
// dropped, or a NewLine that the next load took for a paragraph break.
TEST_F(DocumentIOTest, LineBreaksInsideStructuresAreWrittenAsTheyReadBack) {
  const struct {
    const char* body;
    bool breaksParagraph;  // the written paragraph holds a `br`
  } cases[] = {
      {"<p><ruby>t\n</ruby></p>", false},
      {"<p><ruby>\rt</ruby></p>", false},
      {"<p><ruby><rb>t\n</rb><rt>r</rt></ruby></p>", false},
      {"<p><mblock><tex>a\nb</tex></mblock></p>", false},
      {"<p><tex>a\nb</tex></p>", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    xml::Document doc;
    ASSERT_TRUE(doc.loadXML(std::string("<OrvaneDocument><body>") + c.body + "</body></OrvaneDocument>"));
    ASSERT_EQ(Load(doc), 1);
    xml::Document first;
    ASSERT_EQ(Save(first), 1);
    EXPECT_EQ(first.xml().find(u"<br") != std::u16string::npos, c.breaksParagraph) << text::Utf16ToUtf8(first.xml());
    ASSERT_EQ(Load(first), 1);
    xml::Document second;
    ASSERT_EQ(Save(second), 1);
    EXPECT_EQ(second.xml(), first.xml());
  }
}

// A named symbol in a TeX run, a superscript or a subscript stays in its run: its record
// used to refuse the run's kind, so the first write moved it out of the run, splitting
// a formula's TeX run in two around it.
TEST_F(DocumentIOTest, SymbolsStayInTheirRuns) {
  const struct {
    const char* body;
    const char* run;  // the run's opening tag, written once
  } cases[] = {
      {"<p><mblock><tex>a<char>sim</char>b</tex></mblock></p>", "<tex>"},
      {"<p><mblock><tex>a~b</tex></mblock></p>", "<tex>"},
      {"<p><sup>a<char>alpha</char>b</sup></p>", "<sup>"},
      {"<p><sub>a<char>sim</char>b</sub></p>", "<sub>"},
      {"<p><tex>a<char>sim</char>b</tex></p>", "<tex>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    xml::Document doc;
    ASSERT_TRUE(doc.loadXML(std::string("<OrvaneDocument><body>") + c.body + "</body></OrvaneDocument>"));
    ASSERT_EQ(Load(doc), 1);
    const CLineBlock* line = GetEditControl(control_)->lines.GetItem(0);
    ASSERT_EQ(line->GetCount(), 4);
    EXPECT_EQ(line->GetItem(1)->kind, line->GetItem(0)->kind);
    xml::Document first;
    ASSERT_EQ(Save(first), 1);
    ASSERT_EQ(Load(first), 1);
    xml::Document second;
    ASSERT_EQ(Save(second), 1);
    EXPECT_EQ(second.xml(), first.xml());
    const std::string written = text::Utf16ToUtf8(first.documentElement().selectSingleNode(std::string_view("body/p")).xml());
    const std::size_t at = written.find(c.run);
    ASSERT_NE(at, std::string::npos) << written;
    EXPECT_EQ(written.find(c.run, at + 1), std::string::npos) << written;
  }
}

// What the model keeps as markup (an `ocrparam`, a table shown as a picture, a tab
// table's element, a paragraph's attributes) is its own copy in a document of the
// model's: a node of the caller's document kept after the load kept that whole parsed
// document alive for as long as the node lived. Writing back is unchanged by it.
TEST_F(DocumentIOTest, LoadedDocumentKeepsNoNodeOfTheCallersDocument) {
  xml::Document doc;
  ASSERT_TRUE(doc.loadXML(std::string_view(
      "<OrvaneDocument><head/><body>"
      "<p note=\"n\"><mblock><munit ocrparam=\"7\">x</munit></mblock></p>"
      "<p><table><col width=\"10\"/><row height=\"5\"/><cell row=\"0\" col=\"0\">1</cell></table></p>"
      "<p><table use_marray_data=\"1\" row_num=\"1\" column_num=\"2\"><cell row=\"1\" col=\"1\"><p>a</p></cell>"
      "<cell row=\"1\" col=\"2\"><p>b</p></cell></table></p>"
      "</body></OrvaneDocument>")));
  ASSERT_EQ(Load(doc), 1);
  CEditCtrl* c = GetEditControl(control_);
  int kept = 0;
  auto checkOwn = [&](const xml::Node& node, const std::string& what) {
    if (node.isNull()) return;
    ++kept;
    EXPECT_FALSE(node.ownerDocument() == doc) << what << " is a node of the caller's document";
  };
  std::function<void(const CCharNodes&)> walk = [&](const CCharNodes& seq) {
    checkOwn(seq.element, "a sequence's element");
    for (int i = 0; i < seq.GetCount(); ++i) {
      const CCharNode* node = seq.GetItem(i);
      checkOwn(node->GetElement(), "a node's element");
      if (node->TableData() != nullptr) checkOwn(node->TableData()->element, "a table's element");
      for (int k = 0; k < node->links.GetCount(); ++k) walk(*node->links.GetItem(k));
    }
  };
  for (int i = 0; i < c->lines.GetCount(); ++i) {
    checkOwn(c->lines.GetItem(i)->GetLineElement(), "a line element");
    walk(*c->lines.GetItem(i));
  }
  EXPECT_EQ(kept, 4);  // the attribute, the two tables and the paragraph attributes

  xml::Document first;
  ASSERT_EQ(Save(first), 1);
  doc = xml::Document::null();  // nothing written below may need the caller's document
  const std::u16string written = BodyXml(first);
  EXPECT_NE(written.find(u"note=\"n\""), std::u16string::npos) << text::Utf16ToUtf8(written);
  EXPECT_NE(written.find(u"<table"), std::u16string::npos) << text::Utf16ToUtf8(written);
  ASSERT_EQ(Load(first), 1);
  xml::Document second;
  ASSERT_EQ(Save(second), 1);
  EXPECT_EQ(second.xml(), first.xml());
}

// Characters of plain text that the code table also lists under a mathematical record
// come back as they were typed: "~user" stays a tilde.
TEST_F(DocumentIOTest, TextCharactersComeBackAsTyped) {
  xml::Document source;
  ASSERT_TRUE(source.loadXML(std::string_view("<OrvaneDocument><head/><body><p>~user a|b x-y</p></body></OrvaneDocument>")));
  ASSERT_EQ(Load(source), 1);
  xml::Document written;
  ASSERT_EQ(Save(written), 1);
  EXPECT_NE(BodyXml(written).find(u"~user a|b x-y"), std::u16string::npos) << text::Utf16ToUtf8(BodyXml(written));
  ASSERT_EQ(Load(written), 1);
  xml::Document again;
  ASSERT_EQ(Save(again), 1);
  EXPECT_EQ(BodyXml(again), BodyXml(written));
}

// A TeX run of 40,000 characters below a fraction, as a nesting deeper than the TeX
// interpreter follows leaves it, loads, is laid out, and is written with its run whole;
// written again after a reload it stays the same. (Laying it out and writing it used to
// take time of the square of the run's length.)
TEST_F(DocumentIOTest, LongTexRunLoadsLaysOutAndSavesAsAFixedPoint) {
  constexpr std::size_t kRunLength = 40'000;
  std::string run;
  while (run.size() < kRunLength) run += "\\frac{1}{";
  run.resize(kRunLength);
  xml::Document source;
  ASSERT_TRUE(source.loadXML("<OrvaneDocument><head/><body><p>The fraction <mblock><munit entity=\"1\">frac"
                             "<mlink type=\"upper\"><munit>1</munit></mlink><mlink type=\"under\"><tex>" +
                             run + "</tex></mlink></munit></mblock> ends here.</p></body></OrvaneDocument>"));
  ASSERT_EQ(Load(source), 1);
  // Laid out: the run's last character stands to the right of its first.
  CLineBlock* line = GetEditControl(control_)->lines.GetItem(0);
  ASSERT_NE(line, nullptr);
  const CCharNode* first = nullptr;
  const CCharNode* last = nullptr;
  for (int i = 0; i < line->GetFlatCount(); ++i) {
    const CCharNode* node = line->GetFlatNode(i);
    if (!node->IsKind1Or5()) continue;
    if (first == nullptr) first = node;
    last = node;
  }
  ASSERT_NE(first, nullptr);
  EXPECT_GT(last->rect.left, first->rect.right);
  xml::Document written;
  ASSERT_EQ(Save(written), 1);
  const std::u16string body = BodyXml(written);
  EXPECT_NE(body.find(u"<tex>" + text::Utf8ToUtf16(run) + u"</tex>"), std::u16string::npos);
  ASSERT_EQ(Load(written), 1);
  xml::Document again;
  ASSERT_EQ(Save(again), 1);
  EXPECT_EQ(BodyXml(again), body);
}
