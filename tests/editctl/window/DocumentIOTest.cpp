// Whole documents through the control's messages: load and write back, a write that
// fails, and range documents.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "editctl/frame/OmlTemplates.h"
#include "editctl/markup/NodeWriter.h"
#include "editctl/model/NodeParts.h"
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
  EXPECT_EQ(Load(doc, 0), 1);
}

// Writing into a document that has a head keeps the head (page elements included) and
// leaves one body, last; writing twice changes nothing more.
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
  EXPECT_EQ(root.selectSingleNode("head").xml(), u"<head><title italic=\"1\">T</title><texsetting/></head>");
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
