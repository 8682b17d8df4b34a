// Characters beyond U+FFFF (mathematical letters, emoji, CJK extension ideographs) and
// grapheme clusters through the control's own paths: documents loaded and written,
// range documents, insertion, deletion, undo and redo. Each such character is one node
// and comes back as the user's character, never as two halves or a replacement mark.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "editctl/base/OmlTemplates.h"
#include "editctl/markup/LineBodyIO.h"
#include "editctl/model/CharNode.h"
#include "editctl/model/LineBlock.h"
#include "editctl/window/DocumentIO.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/text/Encoding.h"
#include "platform/win/Messages.h"
#include "platform/xml/Document.h"
#include "tests/editctl/window/EditControlFixture.h"

namespace {

// Whole documents under tests/fixtures/roundtrip.
constexpr const char* kFixtures[] = {"nonbmp-text.xml", "nonbmp-math.xml"};

class SupplementaryCharsTest : public EditControlFixture {
 protected:
  // Range documents start from the document template.
  void SetUp() override {
    EditControlFixture::SetUp();
    const std::filesystem::path folder = std::filesystem::path(SAYVANE_TEST_OUTPUT_DIR) / "supplementarychars";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(WriteTemplateFiles(folder, false));
    SetTemplateFolder(folder);
  }
  void TearDown() override {
    ResetOmlTemplateState();
    EditControlFixture::TearDown();
  }

  static xml::Document Fixture(const std::string& name) {
    std::ifstream file(std::string(SAYVANE_SOURCE_DIR) + "/tests/fixtures/roundtrip/" + name);
    std::stringstream text;
    text << file.rdbuf();
    xml::Document doc;
    EXPECT_TRUE(doc.loadXML(text.str())) << name;
    return doc;
  }
  LRESULT LoadDocument(const xml::Document& doc) {
    const xml::Node node = doc.asNode();
    return SendMessageW(control_, QLM_LOADDOCUMENT, 0, reinterpret_cast<LPARAM>(&node));
  }
  xml::Document Save() {
    xml::Document doc;
    EXPECT_EQ(SendMessageW(control_, QLM_SAVEDOCUMENT, 0, reinterpret_cast<LPARAM>(&doc)), 1);
    return doc;
  }
  xml::Document Range(int kind) {
    xml::Document doc;
    EXPECT_EQ(SendMessageW(control_, QLM_GETRANGEDOCUMENT, MAKEWPARAM(kind, 0), reinterpret_cast<LPARAM>(&doc)), 1);
    return doc;
  }
  static std::u16string Body(const xml::Document& doc) {
    const xml::Node body = doc.documentElement().selectSingleNode("body");
    return body.isNull() ? std::u16string() : body.xml();
  }
  // The paragraphs of a document, joined by '|'.
  static std::string ParagraphsOf(const xml::Document& doc) {
    std::string out;
    for (const xml::Node& p : doc.documentElement().selectNodes("body/p")) {
      if (!out.empty()) out += '|';
      out += text::Utf16ToUtf8(p.xml());
    }
    return out;
  }
  // The paragraphs of the document written now.
  std::string Paragraphs() { return ParagraphsOf(Save()); }
  void Select(int line, int anchorFlat, int caretFlat) {
    c_->SetSelection(Node(line, caretFlat), Node(line, anchorFlat), 0, 0);
  }
  bool Undo() { return SendMessageW(control_, EM_UNDO, 0, 0) != FALSE; }
  bool Redo() { return SendMessageW(control_, QLM_REDO, 0, 0) != FALSE; }
  LRESULT Insert(const std::string& markup) {
    xml::Document doc;
    EXPECT_TRUE(doc.loadXML(markup)) << markup;
    const xml::Node fragment = doc.documentElement();
    return SendMessageW(control_, QLM_INSERTMARKUP, 0, reinterpret_cast<LPARAM>(&fragment));
  }

  // Every character above U+007F in the text, with how often it occurs.
  static std::map<char32_t, int> WideCharacters(const std::u16string& text) {
    std::map<char32_t, int> out;
    for (std::size_t pos = 0; pos < text.size();) {
      const char32_t c = text::NextCodePoint(text, pos);
      if (c > 0x7F) ++out[c];
    }
    return out;
  }
  // The plain text of a body: its text nodes, in order (markup names left out).
  static std::u16string BodyText(const xml::Document& doc) {
    return doc.documentElement().selectSingleNode("body").text();
  }
};

// Load, write, load what was written, write again: both writes are the same and give
// the fixture's own paragraphs, every character of the source is there (as often as in
// the source), and nothing became U+FFFD.
TEST_F(SupplementaryCharsTest, FixturesSurviveLoadAndWriteTwice) {
  for (const char* name : kFixtures) {
    SCOPED_TRACE(name);
    const xml::Document source = Fixture(name);
    ASSERT_EQ(LoadDocument(source), 1);
    const xml::Document first = Save();
    ASSERT_EQ(LoadDocument(first), 1);
    const xml::Document second = Save();
    EXPECT_EQ(Body(second), Body(first));
    EXPECT_EQ(ParagraphsOf(first), ParagraphsOf(source));
    const std::u16string written = BodyText(first);
    EXPECT_EQ(written.find(u'\uFFFD'), std::u16string::npos) << text::Utf16ToUtf8(Body(first));
    std::map<char32_t, int> expected = WideCharacters(BodyText(source));
    // The ruby's reading is written as its `rt` text, which the body text holds too.
    EXPECT_EQ(WideCharacters(written), expected) << text::Utf16ToUtf8(Body(first));
  }
}

// The text fixture reads into one node per character: U+1D465 keeps no code record,
// the cluster is one text node, and a character whose low 16 bits are a control (LF,
// CR) or zero is not taken for that control.
TEST_F(SupplementaryCharsTest, EachCharacterIsOneNode) {
  ASSERT_EQ(LoadDocument(Fixture("nonbmp-text.xml")), 1);
  const CCharNode* italicX = Node(0, 1);
  ASSERT_NE(italicX, nullptr);
  EXPECT_EQ(italicX->ch, U'\U0001D465');
  EXPECT_EQ(italicX->CodeData(), nullptr);
  EXPECT_EQ(italicX->GetCharCode(), U'\U0001D465');
  int length = 0;
  EXPECT_EQ(std::u16string(italicX->GetUnicodeText(&length)), u"\U0001D465");
  EXPECT_EQ(length, 2);
  std::u16string shown;
  italicX->GetDisplayName(shown);
  EXPECT_EQ(shown, u"\U0001D465");
  std::string plain;
  italicX->GetText(plain);
  EXPECT_EQ(plain, "\U0001D465");
  EXPECT_EQ(Node(0, 2)->ch, U'y');
  EXPECT_EQ(Node(0, 4)->ch, U'\U0001F600');
  EXPECT_TRUE(IsLineEndNode(Node(0, 5)));

  EXPECT_EQ(Node(1, 6)->ch, U'\U00020BB7');
  const CCharNode* cluster = Node(1, 10);
  ASSERT_NE(cluster, nullptr);
  EXPECT_TRUE(cluster->IsTextNode());
  EXPECT_EQ(cluster->Text(), u"👍🏽");
  EXPECT_EQ(Node(1, 11)->ch, U'を');

  // "𐀀と𐀊と𐀍は…": U+10000, U+1000A and U+1000D stay characters of one line.
  EXPECT_EQ(c_->lines.GetCount(), 4);
  EXPECT_EQ(Node(3, 0)->ch, U'\U00010000');
  EXPECT_FALSE(Node(3, 0)->IsNull());
  EXPECT_EQ(Node(3, 2)->ch, U'\U0001000A');
  EXPECT_EQ(Node(3, 4)->ch, U'\U0001000D');
  EXPECT_EQ(Node(3, 4)->kind, NK_TEXT);
}

// The math fixture: a unit keeps its whole character, as a plain character of no code
// record (the record of the bold letter A would write it back as "A").
TEST_F(SupplementaryCharsTest, UnitsKeepTheirWholeCharacter) {
  ASSERT_EQ(LoadDocument(Fixture("nonbmp-math.xml")), 1);
  const CCharNode* bold = Node(0, 1);
  ASSERT_NE(bold, nullptr);
  EXPECT_EQ(bold->ch, U'\U0001D400');
  EXPECT_EQ(bold->CodeData(), nullptr);
  EXPECT_EQ(bold->kind, NK_MATH);
  const CCharNode* array = Node(1, 0);
  ASSERT_NE(array, nullptr);
  const CCharNodes* body = array->links.FindLink(LK_ARRAY);
  ASSERT_NE(body, nullptr);
  // U+10000 is no empty placeholder and U+1000A no row break.
  EXPECT_EQ(body->GetItem(0)->ch, U'\U00010000');
  EXPECT_FALSE(body->GetItem(0)->IsNull());
  EXPECT_EQ(body->GetItem(1)->ch, U'\U0001000A');
}

// Range documents (the whole document, the caret's line, the selection) hold every
// character whole; the whole-document range read back writes what the document wrote.
TEST_F(SupplementaryCharsTest, RangeDocumentsKeepEveryCharacter) {
  for (const char* name : kFixtures) {
    SCOPED_TRACE(name);
    const xml::Document source = Fixture(name);
    ASSERT_EQ(LoadDocument(source), 1);
    const xml::Document whole = Save();

    const xml::Document range = Range(kRangeDocument);
    EXPECT_EQ(WideCharacters(BodyText(range)), WideCharacters(BodyText(whole)));
    ASSERT_EQ(LoadDocument(range), 1);
    EXPECT_EQ(Body(Save()), Body(whole));

    ASSERT_EQ(LoadDocument(source), 1);
    c_->SetSelection(Node(0, 1), Node(0, 1), 0, 0);
    const std::u16string line = BodyText(Range(kRangeLine));
    EXPECT_EQ(line.find(u'\uFFFD'), std::u16string::npos) << text::Utf16ToUtf8(line);
    const std::u16string firstLine = whole.documentElement().selectSingleNode("body/p").text();
    EXPECT_EQ(WideCharacters(line), WideCharacters(firstLine));
  }
  ASSERT_EQ(LoadDocument(Fixture("nonbmp-text.xml")), 1);
  Select(0, 1, 5);  // "𝑥y 😀"
  EXPECT_EQ(BodyText(Range(kRangeSelection)), u"\U0001D465y \U0001F600");
}

// Inserted markup, a TeX run and typed text give one node per character; one undo
// gives back the document as it was, one redo the document the insertion made.
TEST_F(SupplementaryCharsTest, InsertionsAreUndoneAndRedoneWhole) {
  const struct {
    const char* what;
    const char* fragment;  // null: the typed text below, in math input
    const char* typed;
    int nodes;             // nodes inserted
    const char* after;
  } cases[] = {
      {"paragraph", "<p>𝑥<char grapheme_cluster=\"1\">👍🏽</char>😀</p>", nullptr, 3,
       "<p>a𝑥<char grapheme_cluster=\"1\">👍🏽</char>😀b</p>"},
      {"formula", "<mblock><munit>𝐀</munit><munit>𝛼</munit></mblock>", nullptr, 2,
       "<p>a<mblock><munit>𝐀</munit><munit>𝛼</munit></mblock>b</p>"},
      {"tex", "<tex>𝜋😀</tex>", nullptr, 2, "<p>a<tex>𝜋😀</tex>b</p>"},
      {"typed", nullptr, "𝑥😀", 2, "<p>a<mblock><munit>𝑥</munit><munit>😀</munit></mblock>b</p>"},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.what);
    Load("<p>ab</p>");
    Select(0, 1, 1);
    const std::string before = Paragraphs();
    if (t.fragment != nullptr) {
      ASSERT_EQ(Insert(t.fragment), 1);
    } else {
      c_->entityMode = 1;
      c_->inputMode = IM_MATH;
      ASSERT_TRUE(c_->TextToFragment(t.typed));
    }
    c_->lines.RebuildAllFlatNodes();
    EXPECT_EQ(c_->lines.GetItem(0)->GetFlatCount(), 3 + t.nodes);
    const std::string after = Paragraphs();
    EXPECT_EQ(after, t.after);
    ASSERT_TRUE(Undo());
    EXPECT_EQ(Paragraphs(), before);
    ASSERT_TRUE(Redo());
    EXPECT_EQ(Paragraphs(), after);
  }
}

// Delete takes a character beyond U+FFFF, and a cluster, whole; a selection over them
// is deleted and put back whole by undo.
TEST_F(SupplementaryCharsTest, DeletionTakesTheWholeCharacter) {
  const char* const source = "<p>x𝑥y<char grapheme_cluster=\"1\">👍🏽</char>😀z</p>";
  const struct {
    const char* what;
    int anchor, caret;
    const char* after;
  } cases[] = {
      {"mathematical letter", 1, 1, "<p>xy<char grapheme_cluster=\"1\">👍🏽</char>😀z</p>"},
      {"emoji", 4, 4, "<p>x𝑥y<char grapheme_cluster=\"1\">👍🏽</char>z</p>"},
      {"cluster", 3, 3, "<p>x𝑥y😀z</p>"},
      {"selection", 1, 4, "<p>x😀z</p>"},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.what);
    Load(source);
    const std::string before = Paragraphs();
    Select(0, t.anchor, t.caret);
    ASSERT_TRUE(c_->Delete(false, true, false));
    EXPECT_EQ(Paragraphs(), t.after);
    ASSERT_TRUE(Undo());
    EXPECT_EQ(Paragraphs(), before);
    ASSERT_TRUE(Redo());
    EXPECT_EQ(Paragraphs(), t.after);
  }
}

}  // namespace
