// Markup tree operations of the writers.
#include <gtest/gtest.h>

#include "editctl/model/MarkupTree.h"
#include "tests/editctl/model/ModelFixture.h"

using namespace model_test;

namespace {

// Turns the serialised UTF-16 markup into UTF-8, so the tests can compare a whole tree with a
// plain string literal.
std::string Xml(const xml::Node& node) { return text::Utf16ToUtf8(node.xml()); }

}  // namespace

// The count returned is of the children moved up, not of the blocks removed: one block with two
// munit children gives 2. Below, a MathBlock with one child and an empty mblock give 1, because
// the empty block disappears without adding to the count.
TEST(MarkupTreeTest, UnwrapsMathBlocks) {
  xml::Node p = ParseElement("<p><mblock><munit>a</munit><munit>b</munit></mblock></p>");
  EXPECT_EQ(UnwrapMathBlockElements(p), 2);
  EXPECT_EQ(Xml(p), "<p><munit>a</munit><munit>b</munit></p>");

  xml::Node q = ParseElement("<p>x<MathBlock><munit/></MathBlock><mblock/></p>");
  EXPECT_EQ(UnwrapMathBlockElements(q), 1);
  EXPECT_EQ(Xml(q), "<p>x<munit/></p>");
}

// A block directly inside another loses one level, while a block that stands alone must keep its
// wrapper.
TEST(MarkupTreeTest, UnwrapsOnlyNestedBlocks) {
  xml::Node nested = ParseElement("<p><mblock><mblock><munit/></mblock></mblock></p>");
  UnwrapNestedMathBlocks(nested);
  EXPECT_EQ(Xml(nested), "<p><mblock><munit/></mblock></p>");
  xml::Node single = ParseElement("<p><mblock><munit/></mblock></p>");
  UnwrapNestedMathBlocks(single);
  EXPECT_EQ(Xml(single), "<p><mblock><munit/></mblock></p>");
}

// The presence of blink_clone decides, not its value, so the empty attribute also removes its
// link. The search goes below the top level, and x stays even when it is left empty.
TEST(MarkupTreeTest, RemovesOnlyClonedLinks) {
  xml::Node root = ParseElement("<m><mlink blink_clone=\"1\"/><mlink kind=\"a\"/><x><mlink blink_clone=\"\"/></x></m>");
  RemoveBlinkCloneLinks(root);
  EXPECT_EQ(Xml(root), "<m><mlink kind=\"a\"/><x/></m>");
}

TEST(MarkupTreeTest, ElementTextAndCategories) {
  std::u16string out = u"old";
  // The result is the first text directly under the element: "in" belongs to a child, and "more"
  // comes after the first run.
  EXPECT_EQ(GetElementText(out, ParseElement("<a><b>in</b>own<c/>more</a>")), u"own");
  EXPECT_EQ(GetElementText(out, ParseElement("<a><b>in</b></a>")), u"");
  EXPECT_EQ(GetElementText(out, xml::Node()), u"");

  const COrvaneCodeDataCategorys& table = OrvaneCodeDataCategorys();
  EXPECT_EQ(GetMunitCategoryNumber(table, ParseElement("<munit category=\"Latin Ex\"/>")), 11);
  EXPECT_EQ(GetMunitCategoryNumber(table, ParseElement("<munit category=\"structure\"/>")), 28);
  EXPECT_EQ(GetMunitCategoryNumber(table, ParseElement("<munit category=\"nonsense\"/>")), 0);
  EXPECT_EQ(GetMunitCategoryNumber(table, ParseElement("<munit/>")), 0);
  // The same category gives 4 on a munit below, so the 0 here comes from the element name.
  EXPECT_EQ(GetMunitCategoryNumber(table, ParseElement("<marray category=\"greek\"/>")), 0);
  xml::Node withText = ParseElement("<p>t<munit category=\"greek\"/></p>");
  EXPECT_EQ(ProcessElementNode(table, withText.lastChild()), 4);
  EXPECT_EQ(ProcessElementNode(table, withText.firstChild()), 0);
  EXPECT_EQ(ProcessElementNode(table, xml::Node()), 0);
}

TEST(MarkupTreeTest, WrapsDecorationsStrikeOutside) {
  xml::Document doc;
  ASSERT_TRUE(doc.loadXML(std::string_view("<p><c/></p>")));
  xml::Node element = doc.documentElement().firstChild();
  CCharNode node;
  node.flags |= NF_UNDERLINE | NF_STRIKE;
  // The element is passed by pointer because the call redirects it to the outermost new wrapper,
  // which also takes the old element's place in the parent.
  WrapDecorationElements(node, &element, doc);
  EXPECT_EQ(Xml(element), "<s><u><c/></u></s>");
  EXPECT_EQ(Xml(doc.documentElement()), "<p><s><u><c/></u></s></p>");

  xml::Node plain = doc.createElement(std::string_view("d"));
  // The strike flag is set, yet a node of kind NK_TEXTTEX gets no wrapper.
  CCharNode texRun;
  texRun.kind = NK_TEXTTEX;
  texRun.flags |= NF_STRIKE;
  WrapDecorationElements(texRun, &plain, doc);
  EXPECT_EQ(Xml(plain), "<d/>");
}
