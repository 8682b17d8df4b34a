// Node sequences: placing, deleting (and the removal of emptied scripts), moving,
// copying, comparing and searching.
#include <gtest/gtest.h>

#include "tests/editctl/model/ModelFixture.h"

namespace {

using namespace model_test;

// Calling this from a namespace-scope initialiser registers the environment before RUN_ALL_TESTS
// starts, which gtest requires. gtest owns the object from then on, so nothing here may delete it.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new CodeTableEnvironment);

TEST(CharNodesPlace, GetItemAndInsertAtClampTheirIndex) {
  auto doc = line({c('a'), c('b'), c('c')});
  EXPECT_EQ(doc->GetItem(-1), nullptr);
  EXPECT_EQ(doc->GetItem(3), nullptr);
  // Insertion clamps where lookup does not: 99 lands behind c and -5 in front of a, while GetItem
  // returns null for both -1 and 3.
  doc->InsertAt(99, std::make_unique<CCharNode>(u'z', NK_MATH, nullptr));
  doc->InsertAt(-5, std::make_unique<CCharNode>(u'y', NK_MATH, nullptr));
  EXPECT_EQ(Dump(*doc), "[y a b c z]");
  EXPECT_EQ(CheckInvariants(*doc), "");
  EXPECT_EQ(doc->AppendNode(nullptr), nullptr);
}

TEST(CharNodesPlace, NodeLevelInsertions) {
  auto doc = line({c('a'), c('c')});
  doc->GetItem(0)->InsertAfter(NK_MATH, u'b');
  doc->GetItem(0)->InsertBefore(NK_MATH, u'0');
  // The two inserts before this turned [a c] into [0 a b c], so item 3 is the c at the end; its
  // copy goes in front of item 0 and the original stays.
  doc->GetItem(0)->InsertCopyBefore(*doc->GetItem(3));
  EXPECT_EQ(Dump(*doc), "[c 0 a b c]");
  EXPECT_EQ(CheckInvariants(*doc), "");
  // A node built with a null parent belongs to no sequence, so there is nowhere to put a sibling
  // and the call returns null.
  CCharNode free(u'q', NK_MATH, nullptr);
  EXPECT_EQ(free.InsertAfter(NK_MATH, u'r'), nullptr);
}

TEST(CharNodesPlace, EditsTellTheLine) {
  auto doc = line({c('a')});
  // The counter is read after the line is built and compared with EXPECT_GT, so the test depends
  // neither on what building adds nor on how often one edit clears.
  const int cleared = doc->flatCleared;
  doc->InsertNewNode(0, NK_MATH, u'b');
  EXPECT_GT(doc->flatCleared, cleared);
  auto frac1 = line({frac({c('x')}, {c('y')})});
  const int before = frac1->flatCleared;
  // The numerator is a nested sequence. GetLineBlock must climb from it to the enclosing line,
  // because that line's counters are the ones an edit inside the fraction has to reach.
  CCharNodes* numerator = frac1->GetItem(0)->links.FindLink(LK_LIMIT_UPPER);
  EXPECT_EQ(numerator->GetLineBlock(), frac1.get());
  numerator->InsertNewNode(0, NK_MATH, u'w');
  EXPECT_GT(frac1->flatCleared, before);
  EXPECT_EQ(numerator->DeleteNodeAt(0, false, false), NodeDeletion::Deleted);
  EXPECT_EQ(frac1->changed, 1);
  // A sequence with no owner has no line above it, so the lookup ends in null.
  CCharNodes loose;
  EXPECT_EQ(loose.GetLineBlock(), nullptr);
}

// A paragraph longer than a 16-bit index: positions stay exact.
TEST(CharNodesPlace, LongParagraphKeepsIndexEqualToPosition) {
  FakeLine longLine;
  // 40000 lies above 32767, the largest signed 16-bit value. After the first node is deleted 39999
  // remain, so the last sits at 39998; 35000 probes a renumbered node in the middle that is also
  // past the limit.
  constexpr int kCount = 40000;
  for (int i = 0; i < kCount; ++i) longLine.AppendNode(std::make_unique<CCharNode>(u'a', NK_TEXT, nullptr));
  EXPECT_EQ(longLine.GetItem(kCount - 1)->index, kCount - 1);
  EXPECT_EQ(longLine.DeleteNodeAt(0, false, false), NodeDeletion::Deleted);
  EXPECT_EQ(longLine.GetItem(kCount - 2)->index, kCount - 2);
  EXPECT_EQ(longLine.GetItem(35000)->index, 35000);
}

// --- deletion ---

TEST(CharNodesDelete, DeletingTheLastNodeOfAScriptRemovesTheLinkAndRenumbers) {
  auto doc = line({c('A'), script(LK_RSUB, sup(c('x'), {c('2')}), {c('i')})});
  CCharNode* x = doc->GetItem(1);
  // In a dump the number before each bracket is the link kind, here 128 for LK_RSUB and 145 for
  // LK_RSUP, and the underscore is the Null placeholder that closes a script.
  ASSERT_EQ(Dump(*x), "x{128:[i _] 145:[2 _]}");
  CCharNode* i = x->links.GetRightSub()->GetItem(0);
  // With unwrapping, a lone remaining Null goes too and the script is removed.
  EXPECT_EQ(CCharNode::DeleteSelf(i, true, true), NodeDeletion::SequenceRemoved);
  EXPECT_EQ(Dump(*x), "x{145:[2 _]}");
  // The superscript was the second link; with the subscript gone it must move up to index 0, as
  // links are numbered by position just like nodes.
  EXPECT_EQ(x->links.GetRightSup()->index, 0);
  EXPECT_EQ(CheckInvariants(*doc), "");

  // Without unwrapping the Null placeholder stays.
  CCharNode* two = x->links.GetRightSup()->GetItem(0);
  EXPECT_EQ(CCharNode::DeleteSelf(two, false, false), NodeDeletion::Deleted);
  EXPECT_EQ(Dump(*x), "x{145:[_]}");
  // Only the Null is left in the script, so deleting it empties the sequence, and DeleteSelf then
  // takes the whole link off x.
  EXPECT_EQ(CCharNode::DeleteSelf(x->links.GetRightSup()->GetItem(0), false, false), NodeDeletion::SequenceRemoved);
  EXPECT_EQ(Dump(*doc), "[A x]");
  EXPECT_EQ(CheckInvariants(*doc), "");
}

TEST(CharNodesDelete, EmptiedSequenceIsReportedNotFreed) {
  auto doc = line({sup(c('x'), {c('2')})});
  CCharNodes* script = doc->GetItem(0)->links.GetRightSup();
  // The script holds two nodes, 2 and its Null, so index 5 is out of range and nothing changes.
  EXPECT_EQ(script->DeleteNodeAt(5, true, true), NodeDeletion::Refused);
  // With both flags set, deleting the 2 takes the remaining Null along, which is why the count
  // drops from two to zero in one call.
  EXPECT_EQ(script->DeleteNodeAt(0, true, true), NodeDeletion::SequenceEmpty);
  EXPECT_EQ(script->GetCount(), 0);  // still alive: the owner removes it
  EXPECT_EQ(CCharNodes::RemoveIfEmpty(script), NodeDeletion::SequenceRemoved);
  // The result is read through the owning node, since the script pointer must not be used once its
  // sequence has been removed.
  EXPECT_EQ(doc->GetItem(0)->links.GetCount(), 0);

  auto single = line({c('a')});
  // The same call that removes an emptied script stops at SequenceEmpty for a top-level line, so
  // the caller has to deal with the empty line.
  EXPECT_EQ(CCharNode::DeleteSelf(single->GetItem(0), false, false), NodeDeletion::SequenceEmpty);
  EXPECT_TRUE(single->IsEmpty());  // a line is left to its list
  EXPECT_EQ(CCharNode::DeleteSelf(nullptr, false, false), NodeDeletion::Refused);
}

// --- moving and copying ---

TEST(CharNodesMove, AppendMovedNodesDropsNullsAndTakesEverything) {
  auto first = line({c('a'), c(0), c('b')});
  auto second = line({c('c'), sup(c('d'), {c('2')})});
  // The Null between a and b disappears from the receiving line, while the one inside the
  // superscript of d survives: only Nulls at the top level are dropped.
  EXPECT_TRUE(first->AppendMovedNodes(*second));
  EXPECT_EQ(Dump(*first), "[a b c d{145:[2 _]}]");
  EXPECT_TRUE(second->IsEmpty());
  // Two nodes were moved but the flat form is rebuilt once, for the move as a whole.
  EXPECT_EQ(first->flatRebuilt, 1);
  EXPECT_EQ(CheckInvariants(*first), "");
  // The source is already empty, so a second call has nothing to move and says so with false.
  EXPECT_FALSE(first->AppendMovedNodes(*second));
}

TEST(CharNodesMove, DetachNodeFreesItFromTheSequence) {
  auto doc = line({c('a'), c('b'), c('c')});
  // Ownership passes to the caller through the unique_ptr. The node's parent and index are reset
  // to null and -1, so it no longer points back into the line.
  std::unique_ptr<CCharNode> b = doc->DetachNode(1);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->parent, nullptr);
  EXPECT_EQ(b->index, -1);
  EXPECT_EQ(Dump(*doc), "[a c]");
  EXPECT_EQ(CheckInvariants(*doc), "");
  EXPECT_EQ(doc->DetachNode(7), nullptr);
}

TEST(CharNodesCopy, CopyNodesFromLeavesRectanglesCopyCharNodesTakesThem) {
  auto doc = line({frac({c('x')}, {c('y')})});
  CCharNodes* numerator = doc->GetItem(0)->links.FindLink(LK_LIMIT_UPPER);
  numerator->rect = RECT{1, 2, 3, 4};
  numerator->baselineIndex = 2;
  numerator->flags = CCharNodes::SF_EQNARRAY;
  numerator->element = ParseElement("<mlink type='upper'/>");

  CCharNodes copied;
  // The nodes, the link kind and the baseline index come across, but the rectangle and the element
  // stay at their defaults.
  copied.CopyNodesFrom(*numerator);
  EXPECT_EQ(Dump(copied), "[x _]");
  EXPECT_EQ(copied.rect, RECT{});
  EXPECT_TRUE(copied.element.isNull());
  EXPECT_EQ(copied.linkKind, LK_LIMIT_UPPER);
  EXPECT_EQ(copied.baselineIndex, 2);
  EXPECT_EQ(CheckInvariants(copied), "");

  CCharNodes assigned;
  CCharNodes::CopyCharNodes(assigned, *numerator);
  EXPECT_EQ(assigned.rect, (RECT{1, 2, 3, 4}));
  ASSERT_FALSE(assigned.element.isNull());
  // The assigned sequence must have an element, yet not one that compares equal to the source's:
  // it gets its own instead of sharing.
  EXPECT_FALSE(assigned.element == numerator->element);
  EXPECT_EQ(assigned.flags, CCharNodes::SF_EQNARRAY);
  EXPECT_EQ(CheckInvariants(assigned), "");

  // Copying an ancestor's content into a sequence below it takes a snapshot first (the
  // link kind comes with the nodes).
  numerator->CopyNodesFrom(*doc);
  // The numerator lies inside the line being copied, so filling it directly would change the
  // source while it is read. Its kind turns from 49 into -1, the line's own kind, and the old
  // fraction now sits inside it.
  EXPECT_EQ(Dump(*doc), "[frac{-1:[frac{49:[x _] 64:[y _]}] 64:[y _]}]");
  EXPECT_EQ(CheckInvariants(*doc), "");
}

TEST(CharNodesCopy, InsertCodesBeforeLastKeepsTextCharacters) {
  auto target = line({c('a'), c(0)});
  auto source = line({c('b'), c('c', NK_TEXT), c(0)});
  // The codes go in front of the target's closing Null and the source's own Null is left behind,
  // so [a _] and [b c _] give a single trailing placeholder.
  target->InsertCodesBeforeLast(*source);
  EXPECT_EQ(Dump(*target), "[a b c _]");
  EXPECT_EQ(target->GetItem(2)->kind, NK_TEXT);
  EXPECT_EQ(target->GetItem(2)->ch, u'c');
}

// --- comparison ---

TEST(CharNodesCompare, SimilarEqualAndSameSequences) {
  auto a = line({c('x'), sup(c('e'), {c('2')}), c(0)});
  auto b = line({c('x'), sup(c('e'), {c('2')})});
  auto text = line({c('x', NK_TEXT)});
  auto textSup = line({c('x', NK_TEXTSUP)});
  EXPECT_FALSE(a->IsSimilarTo(*b));
  // The two lines differ only by the Null at the end of a. Passing true lets it pass; passing
  // false makes it count, as IsSimilarTo does.
  EXPECT_TRUE(CCharNodes::IsSameNodeSequence(*a, *b, true));
  EXPECT_FALSE(CCharNodes::IsSameNodeSequence(*a, *b, false));
  EXPECT_TRUE(CCharNodes::IsSameNodeSequence(*text, *textSup, false));  // loose: sup counts as text
  EXPECT_FALSE(CCharNode::IsEqual(text->GetItem(0), textSup->GetItem(0), true));

  auto c1 = line({c('x'), sup(c('e'), {c('2')})});
  EXPECT_TRUE(b->IsEqualTo(*c1));
  auto c2 = line({c('x'), sup(c('e'), {c('3')})});
  EXPECT_FALSE(b->IsEqualTo(*c2));
  // Same letters and same script content as b, but attached as a subscript, so the link kind alone
  // has to make the lines unequal.
  auto c3 = line({c('x'), sub(c('e'), {c('2')})});
  EXPECT_FALSE(b->IsEqualTo(*c3));

  // Text nodes compare their own text.
  auto t1 = line({txt(u"ab")});
  auto t2 = line({txt(u"cd")});
  // Each line is one text node with no links, so nothing but the stored text can tell them apart.
  EXPECT_FALSE(t1->IsSimilarTo(*t2));
}

TEST(CharNodesCompare, MatchSequenceWalksSiblings) {
  auto hay = line({c('a'), c('b'), c('c'), c('d')});
  auto needle = line({c('b'), c('c')});
  CCharNode* last = nullptr;
  // Starting at b, two nodes are compared and the out pointer ends on the last one matched, c. A
  // failed match resets it to null.
  EXPECT_TRUE(CCharNodes::MatchSequence(needle->GetItem(0), hay->GetItem(1), 2, &last, false));
  EXPECT_EQ(last, hay->GetItem(2));
  EXPECT_FALSE(CCharNodes::MatchSequence(needle->GetItem(0), hay->GetItem(0), 2, &last, false));
  EXPECT_EQ(last, nullptr);
  // The needle has only two nodes, so asking for three fails when its siblings run out. A count of
  // zero matches trivially and accepts a null out pointer.
  EXPECT_FALSE(CCharNodes::MatchSequence(needle->GetItem(0), hay->GetItem(1), 3, &last, false));
  EXPECT_TRUE(CCharNodes::MatchSequence(needle->GetItem(0), hay->GetItem(1), 0, nullptr, false));
}

// --- search and text ---

TEST(CharNodesSearch, AnchorsSpanValuesAndContainment) {
  auto doc = line({c('a'), frac({c('x')}, {c('y')})});
  CCharNode* y = doc->GetItem(1)->links.FindLink(LK_LIMIT_UNDER)->GetItem(0);
  y->SetSpanData(std::make_unique<CSpanData>(y, CSpanData(nullptr)));
  y->SpanData()->SetValue("href", u"http://example.org");
  EXPECT_EQ(doc->FindBySpanValue("href", "http://example.org"), y);
  EXPECT_EQ(doc->FindBySpanValue("href", "other"), nullptr);
  EXPECT_EQ(doc->FindAnchor(u"id1"), nullptr);  // a span value is not an anchor
  EXPECT_TRUE(doc->ContainsNode(y));
  EXPECT_EQ(doc->FindNodeDeep(y), y);
  auto other = line({c('a')});
  EXPECT_FALSE(doc->ContainsNode(other->GetItem(0)));
  EXPECT_EQ(doc->FindNodeDeep(nullptr), nullptr);

  std::string plain;
  doc->GetText(plain);
  // Text comes out depth first, numerator before denominator, and the Null placeholders add
  // nothing.
  EXPECT_EQ(plain, "<a><frac><x><y>");
}

TEST(CharNodesSearch, FindAnchorById) {
  auto doc = line({c('a'), c('b')});
  CCharNode* b = doc->GetItem(1);
  CSpanData seed(nullptr);
  seed.SetValue("type", u"anchor");
  seed.SetValue("id", u"here");
  // Type and id must be in the seed before this copy is made, because FindAnchor relies on the
  // flag set here.
  b->SetSpanData(std::make_unique<CSpanData>(b, seed));  // the copy sets the anchor flag
  EXPECT_EQ(doc->FindAnchor(u"here"), b);
  EXPECT_EQ(doc->FindAnchor(u"there"), nullptr);
}

TEST(CharNodesLinks, KindNamesAndClasses) {
  auto doc = line({sup(c('x'), {c('2')})});
  CCharNodes* script = doc->GetItem(0)->links.GetRightSup();
  EXPECT_TRUE(script->IsUpperScriptLink());
  EXPECT_TRUE(script->IsRightSupLink());
  EXPECT_FALSE(script->IsLowerScriptLink());
  EXPECT_FALSE(script->IsSpecialArrayBody());

  auto hissan = line({ent("HissanPlus")});
  // A script was refused above; this sequence qualifies as the LK_ARRAY link of a HissanPlus node.
  CCharNodes* body = AddChild(*hissan->GetItem(0), LK_ARRAY, {c('1')});
  EXPECT_TRUE(body->IsSpecialArrayBody());
}

}  // namespace
