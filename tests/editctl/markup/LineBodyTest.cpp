// The body reader and writers, the group-mark normalisation and the undo records of
// line attributes.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "editctl/base/StyleTags.h"
#include "editctl/markup/LineBodyIO.h"
#include "editctl/markup/MarkupReader.h"
#include "editctl/markup/ParagraphWriter.h"
#include "editctl/model/LineBlock.h"
#include "editctl/model/LineBlocks.h"
#include "tests/editctl/markup/ReaderFixture.h"
#include "tests/editctl/tables/TableMarkupHooks.h"

namespace {

using model_test::CodeTableEnvironment;

// The framework takes ownership of registered environments and runs their set-up before the first
// test, in registration order. Both constants are initialised from top to bottom here, so the code
// tables are set up before the table hooks.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new CodeTableEnvironment);
const auto* const kTableHooks = ::testing::AddGlobalTestEnvironment(new tables_test::TableMarkupHooksEnvironment);

// Stands in for the window that owns a line list. Only two things matter to the tests: the fixed
// option word, which decides how the list reads and normalises its lines, and the log of notice
// codes in the order they arrived. There is no caret and no selection.
class FakeHolder : public ILineBlockHolder {
 public:
  explicit FakeHolder(std::uint32_t options) : options_(options) {}
  void Reformat(int, int) override {}
  void NotifyParent(int code) override { notified.push_back(code); }
  bool SetSelection(CCharNode*, CCharNode*, int, int) override { return true; }
  CCharNode* GetCaretNode() const override { return nullptr; }
  CCharNode* GetAnchorNode() const override { return nullptr; }
  std::uint32_t GetLineHolderOptions() const override { return options_; }
  std::vector<int> notified;

 private:
  std::uint32_t options_;
};

// Defined line tags for a test; the tables are emptied again afterwards.
class TagTables {
 public:
  // Fills the process-wide tag tables. A tag's line style is 12 plus its place in the list, so
  // with {"D", "E"} D is style 12 and E is 13. The count is taken from the table, because the
  // parameter has been moved from by then. A null default name leaves the default unset.
  TagTables(std::vector<std::string> names, const char* defaultName) {
    lineTagName = std::move(names);
    lineTagNameNumber = static_cast<int>(lineTagName.size());
    if (defaultName != nullptr) pszDefaultStyleName = defaultName;
  }
  // Also empties the list of undefined tags, which the constructor does not fill, so nothing added
  // there during a test reaches the next one.
  ~TagTables() {
    lineTagName.clear();
    lineTagNameNumber = 0;
    pszDefaultStyleName.reset();
    undefineLineTagName.clear();
    undefineLineTagNumber = 0;
  }
  // A copy would empty the global tables when it went out of scope, while the first object still
  // relied on them.
  TagTables(const TagTables&) = delete;
  TagTables& operator=(const TagTables&) = delete;
};

xml::Document Load(const std::string& markup) {
  xml::Document doc;
  // Has to come before the load, since the setting governs how white space is treated while
  // parsing.
  doc.setPreserveWhiteSpace(true);
  // EXPECT and not ASSERT, because a fatal assertion can only be used in a function returning
  // void.
  EXPECT_TRUE(doc.loadXML(std::string_view(markup))) << markup;
  return doc;
}

std::string Xml(const xml::Node& node) { return text::Utf16ToUtf8(node.xml()); }

// Reads body markup into lines (the holder, when given, is set first).
void ReadInto(CLineBlocks& lines, const std::string& bodyMarkup) {
  xml::Document doc = Load(bodyMarkup);
  // A fatal failure leaves only this helper; the calling test goes on with whatever the list
  // holds.
  ASSERT_TRUE(ReadBody(lines, doc.documentElement()));
}

std::string WriteWhole(CLineBlocks& lines) {
  xml::Node body;
  EXPECT_EQ(WriteBodyText(lines, body), kBodyWritten);
  return Xml(body);
}

// "style/mark" of every line, space-separated.
std::string Marks(const CLineBlocks& lines) {
  // The marks seen in these strings are 0 for the first line of a group, 1 for a group of one
  // line, 2 for its last line, 3 for a line inside it and 4 for no mark. A default group of three
  // lines therefore reads "12/0 0/3 12/2".
  std::string out;
  for (int i = 0; i < lines.GetCount(); ++i) {
    if (!out.empty()) out += ' ';
    out += std::to_string(lines.GetItem(i)->GetLineStyle()) + "/" + std::to_string(lines.GetItem(i)->GetGroupMark());
  }
  return out;
}

// A page element makes no line of its own: it becomes the page mark of the line before it, and the
// writer turns that mark back into an element after the line.
TEST(BodyReader, PagesAndWritingBack) {
  CLineBlocks lines;
  ReadInto(lines, "<body><p>a</p><page/><p>b</p></body>");
  ASSERT_EQ(lines.GetCount(), 2);
  EXPECT_EQ(lines.GetItem(0)->GetPageMark(), kPageBreakAfter);
  EXPECT_EQ(lines.GetItem(1)->GetPageMark(), kNoPageMark);
  EXPECT_EQ(WriteWhole(lines), "<body>\n\t<p>a</p>\n\t<page/>\n\t<p>b</p>\n</body>");

  // Nothing is lost: a leading page break becomes an empty first line ending its page.
  ReadInto(lines, "<body><page/><p>a</p></body>");
  ASSERT_EQ(lines.GetCount(), 2);
  EXPECT_EQ(lines.GetItem(0)->GetPageMark(), kPageBreakAfter);
  EXPECT_EQ(WriteWhole(lines), "<body>\n\t<p/>\n\t<page/>\n\t<p>a</p>\n</body>");
}

TEST(BodyReader, RefusesMissingBodyAndReadsOneLineForSingleLineHolder) {
  CLineBlocks lines;
  // Fills the list first, so that the count of 0 below shows that a refused read empties it and
  // does not keep the old lines.
  ReadInto(lines, "<body><p>a</p></body>");
  xml::Document other = Load("<head><p>a</p></head>");
  EXPECT_FALSE(ReadBody(lines, other.documentElement()));
  EXPECT_EQ(lines.GetCount(), 0);
  EXPECT_FALSE(ReadBody(lines, xml::Node()));

  FakeHolder single(kHolderSingleLine);
  lines.owner = &single;
  // Three paragraphs are offered, but the single-line option stops the reader after the first; b
  // and c are dropped without the read failing.
  ReadInto(lines, "<body><p>a</p><p>b</p><p>c</p></body>");
  ASSERT_EQ(lines.GetCount(), 1);
  EXPECT_EQ(WriteWhole(lines), "<body>\n\t<p>a</p>\n</body>");
}

TEST(BodyReader, ParagraphAttributesAndHolderNotice) {
  FakeHolder holder(0);
  CLineBlocks lines;
  lines.owner = &holder;
  ReadInto(lines, "<body><p fontsize=\"0\">a</p><p style=\"section\" fontsize=\"2\">b</p>"
                  "<p align=\"right\" fontsize=\"-1\" id=\"k\">c</p></body>");
  ASSERT_EQ(lines.GetCount(), 3);
  // A step of 0 is what a line has anyway, so this paragraph gives no reason for a notice.
  EXPECT_EQ(lines.GetItem(0)->GetFontSizeStep(), 0);
  EXPECT_EQ(lines.GetItem(1)->GetLineStyle(), 1);
  EXPECT_EQ(lines.GetItem(2)->GetAlign(), 2);
  EXPECT_EQ(lines.GetItem(2)->GetFontSizeStep(), -1);
  // Comparing the whole vector fixes number and order: one font size notice, then one alignment
  // notice, although two of the paragraphs carry a step other than 0.
  EXPECT_EQ(holder.notified, (std::vector<int>{QLN_FONTSIZECHANGE, QLN_ALIGNCHANGE}));
  const std::string written = WriteWhole(lines);
  // The writer uses its own attribute order: the source has align before fontsize, the result has
  // them the other way round.
  EXPECT_NE(written.find("<p fontsize=\"-1\" align=\"right\" id=\"k\">c</p>"), std::string::npos) << written;
  EXPECT_NE(written.find("style=\"section\""), std::string::npos) << written;
}

// A reader that frees what it reads reads the same lines, notices and faults, and
// takes every `p` and `page` out of the body as it goes; what is not a paragraph stays.
TEST(BodyReader, FreeingReaderTakesParagraphsOutOfTheBody) {
  // The sample mixes what the two readers could treat differently: a page break, an element that
  // is no paragraph, an empty paragraph, a nested formula and a font size that is not a number.
  const std::string markup =
      "<body>\n\t<p align=\"center\" fontsize=\"1\">a<b>x</b></p>\n\t<page/>\n\t<note/>\n\t<p/>"
      "\n\t<p>b<mblock><munit entity=\"1\">frac<mlink type=\"upper\"><munit>1</munit></mlink></munit>"
      "</mblock></p>\n\t<p fontsize=\"x\">c</p>\n</body>";
  FakeHolder keptHolder(0);
  CLineBlocks kept;
  kept.owner = &keptHolder;
  xml::Document keptDoc = Load(markup);
  // The reader as constructed, without freeing, gives the result the freeing reader is measured
  // against.
  CMarkupReader keeping;
  ASSERT_TRUE(ReadBody(kept, keptDoc.documentElement(), &keeping));

  FakeHolder freedHolder(0);
  CLineBlocks freed;
  freed.owner = &freedHolder;
  xml::Document freedDoc = Load(markup);
  CMarkupReader freeing;
  // Must be set before the read, as paragraphs are removed while the body is being walked.
  freeing.SetFreeReadContent(true);
  ASSERT_TRUE(ReadBody(freed, freedDoc.documentElement(), &freeing));

  EXPECT_EQ(WriteWhole(freed), WriteWhole(kept));
  EXPECT_EQ(Marks(freed), Marks(kept));
  EXPECT_EQ(freed.GetItem(0)->GetPageMark(), kPageBreakAfter);
  EXPECT_EQ(freedHolder.notified, keptHolder.notified);
  EXPECT_EQ(freeing.Faults(), keeping.Faults());
  // Without this the comparison of the two fault lists could pass on two empty lists.
  EXPECT_FALSE(freeing.Faults().empty());
  const std::string left = Xml(freedDoc.documentElement());
  // The prefix "<p" matches both p and page elements, so one search covers both.
  EXPECT_EQ(left.find("<p"), std::string::npos) << left;
  EXPECT_NE(left.find("<note/>"), std::string::npos) << left;

  // A single-line holder reads the first paragraph only: the rest stays.
  FakeHolder single(kHolderSingleLine);
  CLineBlocks one;
  one.owner = &single;
  xml::Document oneDoc = Load("<body><p>a</p><p>b</p></body>");
  // The same reader object is used again and still frees what it reads, so only paragraph a leaves
  // the body.
  ASSERT_TRUE(ReadBody(one, oneDoc.documentElement(), &freeing));
  EXPECT_EQ(one.GetCount(), 1);
  EXPECT_EQ(Xml(oneDoc.documentElement()), "<body><p>b</p></body>");
}

// With line tags enabled, reading ends in normalised marks: the first and last line carry the
// default style 12, while the line between them keeps style 0 and is only marked as inside.
TEST(BodyReader, UnstyledLinesFormOneDefaultGroup) {
  TagTables tags({"D"}, "D");
  FakeHolder holder(kHolderLineTags);
  CLineBlocks lines;
  lines.owner = &holder;
  ReadInto(lines, "<body><p>a</p><p>b</p><p>c</p></body>");
  EXPECT_EQ(Marks(lines), "12/0 0/3 12/2");
}

// One list before and after normalisation; the result is given in the form Marks() returns.
struct RenumberCase {
  const char* name;
  std::vector<std::pair<int, int>> before;  // style, mark
  const char* after;
};

TEST(RenumberStyles, Table) {
  TagTables tags({"D", "E"}, "D");
  // In the third case the E group opened by 13/0 runs on over the unmarked lines until 12/1 starts
  // another group. Its inner line becomes 0/3 and its last line takes the style of the opening
  // line, 13/2. In the last case no group is open at the first line and a new one starts right
  // after it, so it becomes a default group of one line, 12/1.
  const std::vector<RenumberCase> cases = {
      {"three unmarked lines", {{0, 4}, {0, 4}, {0, 4}}, "12/0 0/3 12/2"},
      {"one unmarked line", {{0, 4}}, "12/1"},
      {"a group, then a one-line group", {{13, 0}, {0, 4}, {0, 4}, {12, 1}}, "13/0 0/3 13/2 12/1"},
      {"a single that continues", {{13, 1}, {0, 4}}, "13/0 13/2"},
      {"an end mark inside is redone", {{13, 0}, {13, 2}, {0, 4}}, "13/0 0/3 13/2"},
      {"a group style inside keeps its line", {{13, 0}, {7, 3}}, "13/0 7/3"},
      {"an unmarked first line, then a group", {{0, 2}, {13, 0}, {0, 3}}, "12/1 13/0 13/2"},
  };
  for (const RenumberCase& c : cases) {
    SCOPED_TRACE(c.name);
    CLineBlocks lines;
    for (const auto& [style, mark] : c.before) {
      CLineBlock* line = lines.AddLine(std::make_unique<CLineBlock>(&lines));
      // Each line gets its closing carriage return node by hand, since these lines do not come
      // from the reader.
      line->AppendNewNode(NK_TEXT, u'\r');
      line->SetLineStyle(style);
      line->SetGroupMark(mark);
    }
    lines.RenumberStyles();  // no holder: nothing happens
    FakeHolder holder(kHolderLineTags);
    lines.owner = &holder;
    lines.RenumberStyles();
    EXPECT_EQ(Marks(lines), c.after);
    lines.RenumberStyles();  // a normalised list stays as it is
    EXPECT_EQ(Marks(lines), c.after);
  }
}

TEST(RenumberStyles, UndefinedDefaultLeavesStyleAndEmptyListIsFine) {
  // The default name is deliberately missing from the table, so no style number can be found for
  // it. The line keeps style 0 but is still marked as a group of one.
  TagTables tags({"D"}, "Zed");
  FakeHolder holder(kHolderLineTags);
  CLineBlocks lines;
  lines.owner = &holder;
  ReadInto(lines, "<body><p>a</p></body>");
  EXPECT_EQ(Marks(lines), "0/1");
  EXPECT_TRUE(lines.RemoveAt(0));
  EXPECT_EQ(lines.GetCount(), 0);
  // Nothing is left to compare; the call only has to cope with a list without lines.
  lines.RenumberStyles();
}

TEST(LineTags, CollectAndApplyKeepStylesPast255) {
  std::vector<std::string> names;
  // 300 names give styles up to 311, beyond what one byte can hold. Style 302 cut to a byte would
  // come back as 46.
  for (int i = 0; i < 300; ++i) names.push_back("T" + std::to_string(i));
  TagTables tags(names, nullptr);
  CLineBlocks lines;
  // The list has no holder here, so the read does not group the lines and they stay at 0/4.
  ReadInto(lines, "<body><p>a</p><p>b</p><p>c</p></body>");
  lines.GetItem(0)->SetLineStyleAndGroupMark(12 + 290, kGroupMarkSingle);
  lines.GetItem(1)->SetAlign(1, false);
  lines.GetItem(1)->SetFontSizeStep(-2, false);
  lines.GetItem(2)->SetLineStyle(2);
  std::vector<int> record;
  lines.CollectLineTags(record);
  ASSERT_EQ(record.size(), 3u * kLineTagRecordSize);
  const std::string before = Marks(lines);

  // An empty record still resets every line. That wipes the state first, so the next call has to
  // restore it from the record alone.
  lines.ApplyLineTags({}, false);
  EXPECT_EQ(Marks(lines), "0/4 0/4 0/4");
  lines.ApplyLineTags(record, false);
  EXPECT_EQ(Marks(lines), before);
  EXPECT_EQ(lines.GetItem(0)->GetLineStyle(), 302);
  EXPECT_EQ(lines.GetItem(1)->GetAlign(), 1);
  EXPECT_EQ(lines.GetItem(1)->GetFontSizeStep(), -2);
  EXPECT_EQ(lines.GetItem(2)->GetFontSizeStep(), 1);  // the heading's own step

  // Records for lines that no longer exist, and an incomplete record, are skipped.
  lines.ApplyLineTags({7, 0, 12, 0}, false);
  EXPECT_EQ(Marks(lines), "0/4 0/4 0/4");
}

// A mid-group range of two whole lines of a group tagged D that spans five lines.
class MidGroupRange : public ::testing::TestWithParam<bool> {};

// The range starts at the first node of b and ends at the first node of d. The end node is
// excluded, so b and c are written whole and d contributes an empty paragraph. The group began
// before the range, hence begin.D on b in both modes; the closing end.D on c appears only with
// labels on.
TEST_P(MidGroupRange, MarkersFollowTheLabels) {
  TagTables tags({"D"}, "D");
  FakeHolder holder(kHolderLineTags);
  CLineBlocks lines;
  lines.owner = &holder;
  ReadInto(lines, "<body><p>a</p><p>b</p><p>c</p><p>d</p><p>e</p></body>");
  ASSERT_EQ(Marks(lines), "12/0 0/3 0/3 0/3 12/2");
  const bool labels = GetParam();
  const bool saved = bShowLineStyleLabels;
  bShowLineStyleLabels = labels;
  xml::Node body;
  const int result = WriteBody(lines, body, lines.GetItem(1)->GetFirst(), lines.GetItem(3)->GetFirst());
  // The switch is global, so it is put back before the fatal assertion below can leave the test.
  bShowLineStyleLabels = saved;
  ASSERT_EQ(result, kBodyWritten);
  if (labels) {
    EXPECT_EQ(Xml(body), "<body><p style=\"begin.D\">b</p><p style=\"end.D\">c</p><p/></body>");
  } else {
    EXPECT_EQ(Xml(body), "<body><p style=\"begin.D\">b</p><p>c</p><p/></body>");
  }
}

INSTANTIATE_TEST_SUITE_P(Labels, MidGroupRange, ::testing::Bool());

TEST(WriteBody, CompleteGroupsAndEdges) {
  TagTables tags({"D"}, "D");
  FakeHolder holder(kHolderLineTags);
  CLineBlocks lines;
  lines.owner = &holder;
  ReadInto(lines, "<body><p>a</p><p>b</p><p>c</p></body>");
  xml::Node body;
  // The whole group: no markers; the tag names are cleaned up without labels.
  ASSERT_EQ(WriteBody(lines, body, lines.GetItem(0)->GetFirst(), lines.GetItem(2)->GetLast()), kBodyWritten);
  // Both ends of the group lie inside the range, so neither a begin nor an end marker is needed.
  // Unlike WriteBodyText, this writer adds no line breaks or tabs.
  EXPECT_EQ(Xml(body), "<body><p>a</p><p>b</p><p>c</p></body>");
  // Same nodes: nothing; ends in the wrong order or outside the list: a failure.
  xml::Node untouched;
  EXPECT_EQ(WriteBody(lines, untouched, lines.GetItem(1)->GetFirst(), lines.GetItem(1)->GetFirst()), kBodyNothing);
  EXPECT_EQ(WriteBody(lines, untouched, lines.GetItem(2)->GetFirst(), lines.GetItem(0)->GetFirst()), kBodyFailed);
  CLineBlocks others;
  ReadInto(others, "<body><p>x</p></body>");
  EXPECT_EQ(WriteBody(lines, untouched, others.GetItem(0)->GetFirst(), lines.GetItem(0)->GetFirst()), kBodyFailed);
  // None of the refused or empty requests above may have assigned the output node.
  EXPECT_TRUE(untouched.isNull());
}

TEST(WriteBody, EndsAtOneLevelInDifferentSequences) {
  using namespace model_test;
  CLineBlocks lines;
  CLineBlock* line = lines.AddLine(std::make_unique<CLineBlock>(&lines));
  // Gives the line the nodes 0 a, 1 fraction, 2 b, 3 fraction, 4 c, followed by the closing node
  // 5.
  AppendAll(*line, {c('a'), frac({c('x')}, {c('y')}), c('b'), frac({c('u')}, {c('v')}), c('c')});
  line->AppendNewNode(NK_TEXT, u'\r');
  line->RebuildFlatNodes();
  const CCharNode* x = line->GetItem(1)->links.GetItem(0)->GetFirst();
  const CCharNode* u = line->GetItem(3)->links.GetItem(0)->GetFirst();
  // These two checks guard the set-up: x and u must be equally deep yet sit in different
  // sequences, otherwise the case under test is not reached.
  ASSERT_EQ(x->level, u->level);
  ASSERT_NE(x->parent, u->parent);

  xml::Node body;
  ASSERT_EQ(WriteBody(lines, body, x, u), kBodyWritten);
  // Both fractions whole, and what lies between them, from the line itself.
  xml::Node expected;
  // The values are matched to the members of WriterOptions by position, so a member added or moved
  // there changes their meaning here.
  const WriterOptions options{nullptr, 0, false, 0, true, true};
  // The end index is exclusive: 1 to 4 covers both fractions and the b between them. Using the
  // paragraph writer for the expected text leaves only the choice of range under test.
  ASSERT_EQ(MakeParagraphElement(*line, expected, xml::Document(), 1, 4, options), 0);
  EXPECT_EQ(Xml(body), "<body>" + Xml(expected) + "</body>");

  // Inside one sequence the end node itself is left out.
  const CCharNode* y = line->GetItem(1)->links.GetItem(1)->GetFirst();
  const CCharNode* yEnd = line->GetItem(1)->links.GetItem(1)->GetLast();
  // The last node of the sequence is its end node. Leaving it out gives just y, which is the range
  // 0 to 1 used for the expected paragraph.
  ASSERT_EQ(WriteBody(lines, body, y, yEnd), kBodyWritten);
  xml::Node expectedY;
  ASSERT_EQ(MakeParagraphElement(*line->GetItem(1)->links.GetItem(1), expectedY, xml::Document(), 0, 1, options), 0);
  EXPECT_EQ(Xml(body), "<body>" + Xml(expectedY) + "</body>");
}

// Puts page mark and style in front of each line's node dump, so that a difference in line
// attributes shows up as well as one in the nodes.
std::string AllLinesDump(const CLineBlocks& lines) {
  std::string out;
  for (int i = 0; i < lines.GetCount(); ++i) {
    out += "line page" + std::to_string(lines.GetItem(i)->GetPageMark()) + " style" +
           std::to_string(lines.GetItem(i)->GetLineStyle()) + "\n" + reader_test::CanonicalDump(*lines.GetItem(i));
  }
  return out;
}

TEST(BodyRoundTrip, Fixtures) {
  // Missing fixtures are skipped, so the count is what keeps the test from passing without having
  // read one.
  int read = 0;
  for (const char* name : {"text.26", "span.26", "unit.26", "array.26", "box.26", "ruby.25", "script.24"}) {
    SCOPED_TRACE(name);
    std::ifstream file(std::string(SAYVANE_SOURCE_DIR) + "/tests/fixtures/markup/" + name + ".xml");
    if (!file) continue;  // the corpus is optional here
    std::stringstream content;
    content << file.rdbuf();
    xml::Document doc;
    ASSERT_TRUE(doc.loadXML(std::string_view(content.str())));
    xml::Node source = doc.documentElement().selectSingleNode(std::string_view("body"));
    CLineBlocks first;
    ASSERT_TRUE(ReadBody(first, source));
    xml::Node written;
    ASSERT_EQ(WriteBodyText(first, written), kBodyWritten);
    // Built in a caller's document that reads otherwise, or has a document type, the
    // body is the same, and the document's settings are as they were.
    for (const char* target : {"<x/>", "<!DOCTYPE x [<!ENTITY e \"E\">]><x/>"}) {
      xml::Document into;
      ASSERT_TRUE(into.loadXML(std::string_view(target)));
      // Set to a value of the caller's own, so the check further down can tell whether the writer
      // left the setting alone.
      into.setSelectionLanguage(xml::SelectionLanguage::XPath);
      xml::Node inPlace;
      ASSERT_EQ(WriteBodyText(first, inPlace, into), kBodyWritten);
      EXPECT_EQ(Xml(inPlace), Xml(written));
      // The body is returned unattached but already created for this document, so the caller can
      // append it directly.
      into.documentElement().appendChild(inPlace);
      EXPECT_TRUE(inPlace.ownerDocument() == into);
      EXPECT_FALSE(into.preserveWhiteSpace());
      EXPECT_EQ(into.selectionLanguage(), xml::SelectionLanguage::XPath);
    }
    CLineBlocks second;
    // The written body is read and written once more: equal dumps show that the lines survived,
    // and equal markup shows that the writer's output is stable.
    ASSERT_TRUE(ReadBody(second, written));
    EXPECT_EQ(AllLinesDump(second), AllLinesDump(first));
    xml::Node again;
    ASSERT_EQ(WriteBodyText(second, again), kBodyWritten);
    EXPECT_EQ(Xml(again), Xml(written));
    ++read;
  }
  EXPECT_GT(read, 0) << "no fixture found";
}

}  // namespace
