// Links: kinds from markup and their names, the sorted list, reading link elements.
#include <gtest/gtest.h>

#include "editctl/base/OmlTemplates.h"
#include "tests/editctl/model/ModelFixture.h"

namespace {

using namespace model_test;

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new CodeTableEnvironment);

TEST(CharLinks, FindLinkAcceptsTheSecondLevelPartnerOnly) {
  CCharNode node(u'x', NK_MATH, nullptr);
  node.links.AddNodeToLink(LK_LLSUP, u'2');
  EXPECT_NE(node.links.FindLink(LK_LSUP), nullptr);
  EXPECT_EQ(node.links.GetLeftSup()->linkKind, LK_LLSUP);
  CCharNode other(u'x', NK_MATH, nullptr);
  other.links.AddNodeToLink(LK_LSUP, u'2');
  EXPECT_EQ(other.links.FindLink(LK_LLSUP), nullptr);
}

TEST(CharLinks, AddedLinksStaySortedAndNumbered) {
  CCharNode node(u'x', NK_MATH, nullptr);
  node.links.GetOrAddLink(LK_RSUP);
  node.links.GetOrAddLink(LK_LSUB);
  EXPECT_EQ(node.links.GetItem(0)->linkKind, LK_LSUB);
  EXPECT_EQ(node.links.GetItem(1)->linkKind, LK_RSUP);
  EXPECT_EQ(node.links.GetItem(0)->index, 0);
  EXPECT_EQ(node.links.GetItem(1)->index, 1);
  EXPECT_EQ(node.links.GetOrAddLink(LK_RSUP), node.links.GetItem(1));

  CCharNode* a = node.links.AddNodeToLink(LK_UNDER, u'a');
  CCharNode* b = node.links.AddNodeToLink(LK_UNDER, u'b');
  EXPECT_EQ(a->parent, b->parent);
  EXPECT_EQ(b->index, 1);
  EXPECT_EQ(a->kind, NK_MATH);
  EXPECT_EQ(a->level, 1);
  EXPECT_EQ(node.links.FindLowerLink(), node.links.GetItem(0));  // 16 before 80
  int position = -1;
  EXPECT_EQ(node.links.FindLink(LK_UNDER, &position), a->parent);
  EXPECT_EQ(position, 1);
  EXPECT_TRUE(node.links.RemoveAt(0));
  EXPECT_EQ(node.links.GetItem(0)->index, 0);
  EXPECT_FALSE(node.links.RemoveAt(9));
}

TEST(CharLinks, CopyKeepsTheSourceOrder) {
  CCharNode source(u'x', NK_MATH, nullptr);
  source.links.AddNodeToLink(LK_RSUP, u'2');
  source.links.AddNodeToLink(LK_RSUB, u'i');
  source.links.GetItem(0)->linkKind = 150;  // now out of order: 150, 145
  CCharNode copy;
  copy.links.CopyFrom(source.links);
  ASSERT_EQ(copy.links.GetCount(), 2);
  EXPECT_EQ(copy.links.GetItem(0)->linkKind, 150);
  EXPECT_EQ(copy.links.GetItem(1)->index, 1);
  EXPECT_EQ(copy.links.GetItem(1)->parent, &copy);
  EXPECT_TRUE(copy.links.IsEqualTo(source.links));
  EXPECT_TRUE(copy.links.IsSimilarTo(source.links, true));
}

struct KindCase {
  const char* markup;
  const char* base;  // entity of the base symbol, or null
  int fallback;
  int expected;
};

TEST(CharLinks, LinkKindsFromTypeAndMode) {
  const KindCase cases[] = {
      {"<mlink/>", nullptr, 7, -1},
      {"<mlink type=''/>", nullptr, 7, -1},
      {"<mlink type='NOLINK'/>", nullptr, 7, -1},
      {"<mlink type='horz'/>", nullptr, 7, -1},
      {"<mlink type='rsup'/>", nullptr, 7, 145},
      {"<mlink type='rsup' mode='2'/>", nullptr, 7, 146},
      {"<mlink type='RSUB' mode='2'/>", nullptr, 7, 129},
      {"<mlink type='lsub' mode='2'/>", nullptr, 7, 17},
      {"<mlink type='lsup' mode='1'/>", nullptr, 7, 32},
      {"<mlink type='LLSUP'/>", nullptr, 7, 33},
      {"<mlink type='rrsub'/>", nullptr, 7, 129},
      {"<mlink type='RRSUP' mode='2'/>", nullptr, 7, 146},
      {"<mlink type='upper'/>", nullptr, 7, 97},
      {"<mlink type='under'/>", nullptr, 7, 80},
      {"<mlink type='under'/>", "frac", 7, 64},    // limit placement
      {"<mlink type='upper'/>", "frac", 7, 49},
      {"<mlink type='under'/>", "sqrt", 7, 112},   // second under family
      {"<mlink type='upper'/>", "sqrt", 7, 97},
      {"<mlink type='under'/>", "underbrace", 7, 80},
      {"<mlink type='sideways'/>", nullptr, 7, 7},  // unknown: the fallback
      {"<span/>", nullptr, 256, -1},
  };
  for (const KindCase& tc : cases) {
    const tagCODEDATA* base = tc.base ? Entity(tc.base) : nullptr;
    if (tc.base) {
      ASSERT_NE(base, nullptr) << tc.base;
    }
    EXPECT_EQ(CCharLinks::ReadLinkKind(ParseElement(tc.markup), base, tc.fallback), tc.expected)
        << tc.markup << " " << (tc.base ? tc.base : "");
  }
}

TEST(CharLinks, KindNamesByVersion) {
  struct NameCase {
    int kind;
    int version;
    bool secondLevel;
    const char* name;
  };
  const NameCase cases[] = {
      {146, 240, false, "RSUP"}, {146, 260, false, "rsup"}, {146, 260, true, "rrsup"}, {146, 240, true, "RRSUP"},
      {17, 250, true, "llsub"},  {16, 250, true, "lsub"},   {300, 240, false, "<Unknown>"},
      {300, 260, false, "<unknown>"}, {-1, 240, false, "VOID"}, {0, 260, false, "array"}, {112, 260, false, "under"},
      {49, 240, false, "UPPER"}, {256, 260, false, "span"},
  };
  FakeServices services;
  ScopedModelServices scope(services);
  for (const NameCase& tc : cases) {
    services.version = tc.version;
    CCharNodes seq;
    seq.linkKind = tc.kind;
    EXPECT_EQ(seq.GetLinkKindName(tc.secondLevel), tc.name) << tc.kind << " " << tc.version;
  }
}

TEST(CharLinks, DefaultServicesFollowTheLibraryMarkupVersion) {
  CCharNodes seq;
  seq.linkKind = LK_RSUP;
  const int saved = Qlt_GetCurrentOmlVersion();
  Qlt_SetCurrentOmlVersion(240);
  EXPECT_EQ(seq.GetLinkKindName(false), "RSUP");
  Qlt_SetCurrentOmlVersion(260);
  EXPECT_EQ(seq.GetLinkKindName(false), "rsup");
  Qlt_SetCurrentOmlVersion(saved);
}

TEST(CharLinks, ReadLinkElementAddsOrMerges) {
  FakeReader reader;
  auto doc = line({c('x')});
  CCharNode* x = doc->GetItem(0);
  TextRunStyle style;

  CCharNodes* lsub = x->links.ReadLinkElement(ParseElement("<mlink type='LSUB'><c>1</c></mlink>"), -1, &style, reader);
  ASSERT_NE(lsub, nullptr);
  EXPECT_EQ(lsub->linkKind, LK_LSUB);
  EXPECT_EQ(reader.lastStyle, &style);  // script links pass the run style on
  // A second link of the same kind merges before the existing closing node.
  EXPECT_EQ(x->links.ReadLinkElement(ParseElement("<mlink type='lsub'><c>2</c><c>3</c></mlink>"), -1, &style, reader),
            nullptr);
  EXPECT_EQ(Dump(*x), "x{16:[1 2 3 _]}");

  // A box's content with an explicit kind; boxes do not get the run style.
  CCharNodes* under = x->links.ReadLinkElement(ParseElement("<box><c>b</c></box>"), LK_UNDER, &style, reader);
  ASSERT_NE(under, nullptr);
  EXPECT_EQ(reader.lastStyle, nullptr);
  // A span without a link type is span content.
  CCharNodes* span = x->links.ReadLinkElement(ParseElement("<span><c>s</c></span>"), -1, &style, reader);
  ASSERT_NE(span, nullptr);
  EXPECT_EQ(span->linkKind, LK_SPAN);
  EXPECT_EQ(Dump(*x), "x{16:[1 2 3 _] 80:[b _] 256:[s _]}");
  EXPECT_EQ(CheckInvariants(*doc), "");

  // Other tags are not links; nothing read leaves no empty sequence behind.
  EXPECT_EQ(x->links.ReadLinkElement(ParseElement("<p><c>q</c></p>"), -1, &style, reader), nullptr);
  reader.appendNullToEmpty = false;
  EXPECT_EQ(x->links.ReadLinkElement(ParseElement("<mlink type='rsup'/>"), -1, &style, reader), nullptr);
  EXPECT_EQ(x->links.GetCount(), 3);
  EXPECT_EQ(x->links.ReadLinkElement(xml::Node(), -1, &style, reader), nullptr);
}

}  // namespace
