// Node queries: ancestry, size level and limit placement, shown text, equality,
// style state and the size-safe text buffers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/editctl/model/NavigationFixture.h"

namespace model_test {
namespace {

// The pointer is kept only so that the registration runs during static initialization, before any
// test starts. GoogleTest owns the environment and deletes it, so nothing here may free it.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new CodeTableEnvironment);

// The node reached from the line by a path of (link kind, index) steps after a top-level index.
CCharNode* At(CCharNodes& line, int top, std::initializer_list<std::pair<int, int>> path = {}) {
  // Each step takes the link of the given kind and then the item at the given index in it. Nothing
  // checks for a missing link, so a path must name links that the tree really has. From node 1 of
  // FixtureLine, two steps of {LK_RSUP, 0} reach d.
  CCharNode* node = line.GetItem(top);
  for (const auto& [kind, i] : path) node = node->links.FindLink(kind)->GetItem(i);
  return node;
}

// The text is taken by its length and not by a terminator. Length starts at -1, so if
// GetUnicodeText left it unset, the cast would give the largest size_t and the string constructor
// would throw instead of passing unnoticed.
std::u16string Shown(const CCharNode* node) {
  int length = -1;
  const char16_t* text = node->GetUnicodeText(&length);
  return std::u16string(text, static_cast<std::size_t>(length));
}

// a b^{c^{d^{e}}} frac(x, y) sum_i^n fbox(z) ruby(r) span(s)
std::unique_ptr<FakeLine> FixtureLine() {
  // The tests address these nodes by top-level index: a is 0, b 1, the fraction 2, the sum 3, the
  // framed box 4, the ruby 5 and the span 6. A node added anywhere but at the end shifts the
  // indices that the tests use.
  return line({c('a'), sup(c('b'), {sup(c('c'), {sup(c('d'), {c('e')})})}), frac({c('x')}, {c('y')}),
               bigop("sum", {c('i')}, {c('n')}), fbox({c('z')}), ruby({c('r')}, u"ar"),
               span({c('s')}, {{"yomi", u"es"}})});
}

// The three nested superscripts put e three links below the line. Its root node is b, the ancestor
// that stands directly in the line, while GetLineBlock goes one step further and answers the line
// itself.
TEST(NodeStructure, AncestryAndLevels) {
  auto doc = FixtureLine();
  CCharNode* e = At(*doc, 1, {{LK_RSUP, 0}, {LK_RSUP, 0}, {LK_RSUP, 0}});
  EXPECT_EQ(e->ch, u'e');
  EXPECT_EQ(e->GetRootNode(), doc->GetItem(1));
  EXPECT_EQ(e->GetLineBlock(), doc.get());
  EXPECT_EQ(e->GetLevel(true), 3);
  EXPECT_EQ(e->GetLevel(false), 3);
  EXPECT_EQ(doc->GetItem(1)->GetDeepestLastNode()->ch, 0);  // the closing Null of b's script
  EXPECT_TRUE(doc->GetItem(1)->Contains(e));
  EXPECT_FALSE(e->IsInArray());

  // This sequence is a plain CCharNodes and no line, so a node in it has no line block and the
  // query answers null. IsBefore must also accept a null second node and answer false.
  CCharNodes free;
  CCharNode* loose = free.AppendNewNode(NK_MATH, 'q');
  EXPECT_EQ(loose->GetLineBlock(), nullptr);
  EXPECT_FALSE(CCharNode::IsBefore(loose, nullptr));
}

TEST(NodeStructure, TabTableBodyIsOneDisplayLevelUp) {
  auto doc = line({aligned({c('p'), c('q')}, "Table")});
  // One link below the line gives p the level 1, but the array of this table does not count for
  // display, so the display level stays 0. Code that needs the depth in the tree must not use the
  // display level.
  CCharNode* p = At(*doc, 0, {{LK_ARRAY, 0}});
  EXPECT_EQ(p->level, 1);
  EXPECT_EQ(p->GetDisplayLevel(), 0);
  EXPECT_TRUE(p->IsInArray());
  EXPECT_TRUE(p->IsInAlignedArray());
  // Asked from p, the first query answers the table node around it and the second the child of
  // that table on the way down, which is p itself because it stands directly in the array.
  EXPECT_EQ(p->GetCode3976Node(), doc->GetItem(0));
  EXPECT_EQ(p->GetCode3976Child(), p);
}

// The size level does not follow the depth in the tree. Scripts go 0, 1, 2 and then stay at 2, so
// e has level 3 but size level 2. Fractions, big operators and boxes stand at -1, and a fraction's
// parts are one step further, at 0.
TEST(NodeSize, SizeLevelAndLimitPlacement) {
  auto doc = FixtureLine();
  struct Case {
    const char* what;
    CCharNode* node;
    int sizeLevel;
    int placement;
  } cases[] = {
      {"a in the line", At(*doc, 0), 0, 0},
      {"superscript b", At(*doc, 1), 0, 0},
      {"c, first script", At(*doc, 1, {{LK_RSUP, 0}}), 1, 2},
      {"d, second script", At(*doc, 1, {{LK_RSUP, 0}, {LK_RSUP, 0}}), 2, 3},
      {"e, third script stays 2", At(*doc, 1, {{LK_RSUP, 0}, {LK_RSUP, 0}, {LK_RSUP, 0}}), 2, 3},
      {"fraction", At(*doc, 2), -1, 0},
      {"numerator", At(*doc, 2, {{LK_LIMIT_UPPER, 0}}), 0, 0},
      {"denominator", At(*doc, 2, {{LK_LIMIT_UNDER, 0}}), 0, 0},
      {"big operator", At(*doc, 3), -1, 1},
      {"its lower limit", At(*doc, 3, {{LK_RSUB, 0}}), 1, 2},
      {"its upper limit", At(*doc, 3, {{LK_RSUP, 0}}), 1, 2},
      {"framed box", At(*doc, 4), -1, 0},
      {"box content", At(*doc, 4, {{LK_UNDER, 0}}), 0, 0},
      {"ruby box", At(*doc, 5), -1, 0},
      {"ruby base, one smaller for the ruby", At(*doc, 5, {{LK_UNDER, 0}}), -1, 0},
      {"span content keeps the span's size", At(*doc, 6, {{LK_SPAN, 0}}), 0, 0},
  };
  // EXPECT is used instead of ASSERT so that one wrong row does not hide the later ones, and the
  // row's text says which node failed.
  for (const Case& k : cases) {
    EXPECT_EQ(k.node->GetSizeLevel(), k.sizeLevel) << k.what;
    EXPECT_EQ(k.node->GetLimitPlacement(), k.placement) << k.what;
  }
}

TEST(NodeSize, LimitPlacementOfFractionLimitsAsksTheFraction) {
  // Under a big operator a fraction's numerator places like a script (2); under a
  // small root the fraction itself answers (level 0: 0).
  auto underSum = line({bigop("sum", {frac({c('x')}, {c('y')})}, {c('n')})});
  // x1 here and x2 below both have size level 1, yet their placements are 2 and 0. The placement
  // therefore cannot be worked out from the size level alone; what stands around the fraction
  // decides.
  CCharNode* x1 = At(*underSum, 0, {{LK_RSUB, 0}, {LK_LIMIT_UPPER, 0}});
  EXPECT_EQ(x1->GetSizeLevel(), 1);
  EXPECT_EQ(x1->GetLimitPlacement(), 2);

  auto underRoot = line({script(LK_UNDER, ent("smallsqrt"), {frac({c('x')}, {c('y')})})});
  CCharNode* x2 = At(*underRoot, 0, {{LK_UNDER, 0}, {LK_LIMIT_UPPER, 0}});
  EXPECT_EQ(x2->GetSizeLevel(), 1);
  EXPECT_EQ(x2->GetLimitPlacement(), 0);

  // A superscript of an accent sits as a limit.
  auto accent = line({sup(ent("hat"), {c('2')})});
  // In FixtureLine the script c of the letter b has size level 1. The script of an accent keeps
  // size level 0, though its placement is the same 2.
  CCharNode* two = At(*accent, 0, {{LK_RSUP, 0}});
  EXPECT_EQ(two->GetSizeLevel(), 0);
  EXPECT_EQ(two->GetLimitPlacement(), 2);
}

TEST(NodeText, UnicodeText) {
  auto doc = line({c(147, NK_TEXT), c('-', NK_MATHTEX), ent("minus", NK_TEXT), ent("leftpar"), ent("leftpar"),
                   frac({c('x')}, {c('y')}), ent("sum"), ent("sin"), ent("varliminf"), c(0), c(0xDDDD),
                   span({c('s')}, {}), txt(u"abc"), c(0x2212, NK_TEXT)});
  // The shown text depends on the kind as well as on the character. A hyphen of kind NK_MATHTEX
  // shows as U+2212, while the minus entity and U+2212 itself show as a plain hyphen in text.
  // Nulls, 0xDDDD and spans show one space, and a fraction shows a hyphen.
  struct Case {
    int top;
    std::u16string shown;
  } cases[] = {
      {0, u"\u201C"}, {1, u"\u2212"}, {2, u"-"},  {3, u"("},   {5, u"-"},   {6, u"\u2211"}, {7, u"sin"},
      {8, u"lim"},    {9, u" "},      {10, u" "}, {11, u" "},  {12, u"abc"}, {13, u"-"},
  };
  for (const Case& k : cases) EXPECT_EQ(Shown(doc->GetItem(k.top)), k.shown) << "node " << k.top;

  auto pictures = line({c('a')});
  // A picture shows an empty text of length 0, unlike a Null, which shows a space. Code that adds
  // up shown lengths must allow for nodes that add nothing.
  CCharNode* picture = pictures->GetItem(0)->InsertPictureBefore(NK_TEXT, std::make_unique<FakePictureInfo>());
  EXPECT_EQ(Shown(picture), u"");
}

TEST(NodeText, DisplayNameAndPlainText) {
  auto doc = line({ent("alpha"), txt(u"word"), c(u'\u3042', NK_TEXT)});
  // The same string goes through all three calls, so GetDisplayName has to replace its content. If
  // it appended, the second check would see "alphaword".
  std::u16string name;
  doc->GetItem(0)->GetDisplayName(name);
  EXPECT_EQ(name, u"alpha");
  doc->GetItem(1)->GetDisplayName(name);
  EXPECT_EQ(name, u"word");
  doc->GetItem(2)->GetDisplayName(name);
  EXPECT_EQ(name, u"\u3042");
}

TEST(NodeEquality, LooseAndStrict) {
  auto doc = line({c(u'\u3042', NK_TEXT), c(u'\u3042', NK_TEXTSUP), c(u'\u3042', NK_TEXT), sup(c('b'), {c('2')}),
                   sup(c('b'), {c('3')}), ruby({c('r')}, u"one"), ruby({c('r')}, u"two"), ent("alpha"),
                   ent("alpha")});
  // Nodes 0 and 2 now differ only in the bold bit, and nodes 7 and 8 only in the read mark. The
  // bold bit is ignored in a loose comparison, but the read mark makes nodes unequal in both
  // modes.
  doc->GetItem(2)->flags |= NF_BOLD;
  doc->GetItem(8)->flags |= 1u << NF_SPLIT_SHIFT;
  struct Case {
    int a;
    int b;
    bool loose;
    bool strict;
  } cases[] = {
      {0, 1, true, false},   // a text superscript counts as text when loose
      {0, 2, true, false},   // bold bit only in strict comparison
      {3, 4, false, false},  // different scripts
      {5, 6, false, false},  // different ruby texts
      {7, 8, false, false},  // same record, different read marks
      {3, 3, true, true},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(CCharNode::IsEqual(doc->GetItem(k.a), doc->GetItem(k.b), false), k.loose) << k.a << " " << k.b;
    EXPECT_EQ(CCharNode::IsEqual(doc->GetItem(k.a), doc->GetItem(k.b), true), k.strict) << k.a << " " << k.b;
  }
}

TEST(NodeStyle, GetBoxStyleIsFreeOfSideEffects) {
  auto doc = line({c('a'), fbox({c('z')})});
  CCharNode* letter = doc->GetItem(0);
  // A letter has no box, so a stored style of 3 means nothing on it and GetBoxStyle answers 0. The
  // stored bits stay at 3 until NormalizeBoxStyle writes the answer back.
  letter->flags |= 3u << NF_BOXSTYLE_SHIFT;
  EXPECT_EQ(letter->GetBoxStyle(), 0);
  EXPECT_EQ(letter->StoredBoxStyle(), 3) << "a query changes nothing";
  EXPECT_EQ(letter->NormalizeBoxStyle(), 0);
  EXPECT_EQ(letter->StoredBoxStyle(), 0) << "the explicit form stores the answer";

  CCharNode* box = doc->GetItem(1);
  // With the bits cleared, a framed box still answers QLBOX_NORMAL while its stored style stays 0.
  // Callers that want the style in effect must use GetBoxStyle and not the stored bits.
  box->flags &= ~NF_BOXSTYLE_MASK;
  EXPECT_EQ(box->GetBoxStyle(), QLBOX_NORMAL);
  EXPECT_EQ(box->StoredBoxStyle(), 0);
}

TEST(NodeStyle, MarksAndCharacterClasses) {
  auto doc = line({c('a'), c(u'\u3400', NK_TEXT), c(u'\uFEF0', NK_TEXT), c('7'), c(','), ent("Tab")});
  CCharNode* a = doc->GetItem(0);
  bool noPause = false;
  EXPECT_FALSE(a->GetReadControl(&noPause));
  // The value 2 in the split field marks the node as not read, and the same value also sets
  // noPause. The variable starts as false, so the check shows that the call wrote it.
  a->flags |= 2u << NF_SPLIT_SHIFT;
  EXPECT_TRUE(a->GetReadControl(&noPause));
  EXPECT_TRUE(noPause);
  EXPECT_TRUE(a->IsNoRead());
  // U+FEF0 lies above U+3400 but is no CJK character, so the pair shows that a lower bound alone
  // would not be enough.
  EXPECT_TRUE(doc->GetItem(1)->IsCjkChar());
  EXPECT_FALSE(doc->GetItem(2)->IsCjkChar());
  EXPECT_TRUE(doc->GetItem(3)->IsMathDigit(false, false));
  EXPECT_FALSE(doc->GetItem(4)->IsDigitChar(false, true));
  // A comma counts as a digit character with the arguments (true, false) but not with (false,
  // true), so the order of the two flags matters to callers.
  EXPECT_TRUE(doc->GetItem(4)->IsDigitChar(true, false));
  EXPECT_TRUE(doc->GetItem(5)->IsTab());
}

// StyleBits is the four style queries in one answer: the same answer on every kind of
// node, with every record (italic, bold and bold italic forms, a family with a bold form
// only, none, a pause) and every mix of the style bits.
TEST(NodeStyle, StyleBitsAgreeWithTheFourQueries) {
  auto doc = line({c('a', NK_TEXT), txt(u"xy"), ruby({c('r', NK_TEXT)}, u"ar"), span({c('s', NK_TEXT)}, {{"yomi", u"es"}}),
                   c('p', NK_TEXT), c('t', NK_TEXT), c('k', NK_TEXT)});
  // The ruby's base and the span's content get a style of their own. The loops below change only
  // top-level nodes, so this inner style stays fixed while the outer bits vary, and an answer
  // taken from the content would differ from one taken from the node's own bits.
  doc->GetItem(2)->links.FindLink(LK_UNDER)->GetItem(0)->flags |= NF_BOLD;
  doc->GetItem(3)->links.FindLink(LK_SPAN)->GetItem(0)->flags |= NF_ITALIC;
  doc->GetItem(4)->SetPicture(std::make_unique<FakePicture>(1));
  doc->GetItem(5)->SetTableData(std::make_unique<TableNodeData>(TableNodeData{ParseElement("<table/>")}));
  doc->GetItem(6)->SetCost(3);  // a side record without a table
  const tagCODEDATA* letter = Entity("A");
  const tagCODEDATA* digit = Entity("0");
  // These two must stop the test, because the table below reads the variants through both
  // pointers.
  ASSERT_NE(letter, nullptr);
  ASSERT_NE(digit, nullptr);
  const tagCODEDATA* records[] = {nullptr,
                                  letter,
                                  letter->variant[CODEVAR_ITALIC],
                                  letter->variant[CODEVAR_BOLD],
                                  letter->variant[CODEVAR_BOLDITALIC],
                                  digit,
                                  digit->variant[CODEVAR_BOLD],
                                  Entity("sum"),
                                  Entity("HalfSpace")};
  // Only these four bits are varied. The other flags of each node are carried over from ownFlags,
  // so a mix is always tried on the node as the line built it.
  constexpr std::uint32_t kStyleFlags = NF_BOLD | NF_ITALIC | NF_UNDERLINE | NF_STRIKE;
  for (int i = 0; i < doc->GetCount(); ++i) {
    CCharNode& node = *doc->GetItem(i);
    const tagCODEDATA* ownRecord = node.CodeData();
    const std::uint32_t ownFlags = node.flags;
    const auto ownKind = node.kind;
    for (const tagCODEDATA* record : records) {
      for (int kind = NK_TEXT; kind <= NK_MATHTEX; ++kind) {
        // The sixteen values cover every subset of the four bits. For example, mix 5 is binary
        // 0101 and sets bold and underline.
        for (std::uint32_t mix = 0; mix < 16; ++mix) {
          node.SetCodeRecord(record);
          node.kind = static_cast<std::uint16_t>(kind);
          node.flags = (ownFlags & ~kStyleFlags) | ((mix & 1) ? NF_BOLD : 0) | ((mix & 2) ? NF_ITALIC : 0) |
                       ((mix & 4) ? NF_UNDERLINE : 0) | ((mix & 8) ? NF_STRIKE : 0);
          // The expected value comes from the four single queries and not from the bits just set,
          // since a record or kind can change what a query answers. A change to one of those
          // queries must be made in StyleBits too, or this comparison fails.
          const unsigned expected = (node.IsItalic() ? CCharNode::kStyleItalic : 0) |
                                    (node.IsBold() ? CCharNode::kStyleBold : 0) |
                                    (node.IsUnderline() ? CCharNode::kStyleUnderline : 0) |
                                    (node.IsStrike() ? CCharNode::kStyleStrike : 0);
          EXPECT_EQ(node.StyleBits(), expected) << "node " << i << ", record " << (record ? record->code : 0)
                                                << ", kind " << kind << ", bits " << mix;
        }
      }
    }
    // Record, flags and kind are put back together, so that each node leaves its loops as it
    // entered them.
    node.SetCodeRecord(ownRecord);
    node.flags = ownFlags;
    node.kind = ownKind;
  }
}

TEST(NodeFamilies, AccentsAndStructures) {
  // The hat is an accent but not a wide one, while vec is wide, so the two accent queries are not
  // interchangeable. The fraction and the underline both count as over-under structures.
  auto doc = line({ent("vec"), ent("hat"), frac({c('x')}, {c('y')}), ent("underline"), ent("sum"), ent("sin")});
  EXPECT_TRUE(doc->GetItem(0)->IsWideAccent());
  EXPECT_TRUE(doc->GetItem(1)->IsAccentNode());
  EXPECT_FALSE(doc->GetItem(1)->IsWideAccent());
  EXPECT_TRUE(doc->GetItem(2)->IsOverUnderStructure());
  EXPECT_TRUE(doc->GetItem(2)->HasCodeFlag0040());
  EXPECT_TRUE(doc->GetItem(3)->IsOverUnderStructure());
  EXPECT_TRUE(doc->GetItem(4)->IsBigSymbol());
  EXPECT_TRUE(doc->GetItem(5)->IsFunction());
}

TEST(NodeSpan, SilentFullWidthSpaceAndHtml) {
  auto doc = line({span({c(0x3000, NK_TEXT)}, {{"silent", u"1"}, {"level", u"2"}}),
                   span({c('h')}, {{"type", u"html"}}), span({c(0x3000, NK_TEXT), c(0x3000, NK_TEXT)}, {{"silent", u"1"}})});
  EXPECT_TRUE(doc->GetItem(0)->IsSilentFullWidthSpace());
  // The level attribute "2" comes back as 1. The third span, with two spaces and no level, answers
  // -1, which callers must tell apart from a real level.
  EXPECT_EQ(doc->GetItem(0)->GetSilentSpaceLevel(), 1);
  EXPECT_EQ(doc->GetItem(2)->GetSilentSpaceLevel(), -1);
  EXPECT_TRUE(doc->GetItem(1)->IsHtmlSpan());
  EXPECT_TRUE(At(*doc, 1, {{LK_SPAN, 0}})->IsHtmlSpan()) << "a node of an html span";
  EXPECT_EQ(doc->GetItem(1)->GetFontIndex(), CodeLogFontCount() + 5);
}

TEST(NodeText, ReadingsAreSizeSafe) {
  auto doc = line({span({c('s')}, {{"yomi", u"abcdefghij"}}), span({c('t')}, {{"yomi", u"\u3042\u3044"}})});
  char buffer[8];
  std::memset(buffer, 'X', sizeof buffer);
  // The size counts the terminator: 4 bytes hold "abc" and the zero, and the result 3 counts the
  // text only. The byte at index 4 is the first one past the size and must keep its X.
  EXPECT_EQ(doc->GetItem(0)->GetYomi(buffer, 4, false), 3);
  EXPECT_STREQ(buffer, "abc");
  EXPECT_EQ(buffer[4], 'X') << "nothing written past the size";

  CCharNode* inner = At(*doc, 0, {{LK_SPAN, 0}});
  EXPECT_EQ(inner->GetYomi(buffer, 8, false), 0);
  // The last argument lets a node inside the span take the span's reading. Of its ten letters,
  // seven fit in 8 bytes beside the terminator.
  EXPECT_EQ(inner->GetYomi(buffer, 8, true), 7);

  // Cut on whole characters: one three-byte character fits in 4, none in 3.
  EXPECT_EQ(doc->GetItem(1)->GetYomi(buffer, 4, false), 3);
  EXPECT_EQ(doc->GetItem(1)->GetYomi(buffer, 3, false), 0);
  EXPECT_STREQ(buffer, "");
  // A null buffer or a size of 0 gives 0, so a caller need not check for them first.
  EXPECT_EQ(doc->GetItem(1)->GetYomi(nullptr, 3, false), 0);
  EXPECT_EQ(doc->GetItem(1)->GetYomi(buffer, 0, false), 0);

  EXPECT_TRUE(doc->GetItem(0)->IsSameYomi(u"abcdefghij", true));
  // With false as the second argument the same reading does not match, until accent_control is set
  // to "0" below. With true it matches already.
  EXPECT_FALSE(doc->GetItem(0)->IsSameYomi(u"abcdefghij", false));
  EXPECT_FALSE(doc->GetItem(0)->IsSameYomi(nullptr, true));
  doc->GetItem(0)->SpanData()->SetValue("accent_control", u"0");
  EXPECT_TRUE(doc->GetItem(0)->IsSameYomi(u"abcdefghij", false));
}

TEST(NodeText, PictureTextsAreSizeSafe) {
  auto doc = line({c('a')});
  auto info = std::make_unique<FakePictureInfo>();
  info->alt = u"a long description";
  info->title = u"T";
  info->alignment = 4;
  info->first = 120;
  info->second = 80;
  // The picture goes in before the letter, so the letter moves to index 1, where the last two
  // checks find it. The info is moved into the node and must not be used here afterwards.
  CCharNode* picture = doc->GetItem(0)->InsertPictureBefore(NK_TEXT, std::move(info));
  char buffer[8];
  std::memset(buffer, 'X', sizeof buffer);
  EXPECT_EQ(picture->GetPictureAltText(buffer, 6), 5);
  EXPECT_STREQ(buffer, "a lon");
  EXPECT_EQ(buffer[6], 'X');
  EXPECT_EQ(picture->GetPictureTitle(buffer, 8), 1);
  int second = 0;
  EXPECT_EQ(picture->GetPictureSize(&second), 120);
  EXPECT_EQ(second, 80);
  EXPECT_TRUE(picture->IsFloatingPicture());
  // On a node without a picture the text and size queries answer 0.
  EXPECT_EQ(doc->GetItem(1)->GetPictureAltText(buffer, 8), 0);
  EXPECT_EQ(doc->GetItem(1)->GetPictureSize(&second), 0);
}

TEST(NodeText, RubyTextInherits) {
  auto doc = line({ruby({c('r')}, u"reading")});
  char buffer[16];
  // The reading belongs to the ruby box and not to the base inside it. The base answers 0 for
  // itself and finds the seven letters only when it may inherit.
  CCharNode* base = At(*doc, 0, {{LK_UNDER, 0}});
  EXPECT_EQ(base->GetRubyText(buffer, sizeof buffer, false), 0);
  EXPECT_EQ(base->GetRubyText(buffer, sizeof buffer, true), 7);
  EXPECT_STREQ(buffer, "reading");
}

TEST(NodeFont, FontIndex) {
  // One letter in three kinds shows that the kind and the style bits pick the font together. The
  // indices are offsets from CodeLogFontCount(), so they move with the size of that table, but
  // NF_COMBINE gives the fixed index 0.
  auto doc = line({c(u'\u3042'), c(u'\u3042', NK_TEXT), c(u'\u3042', NK_TEXTTEX)});
  doc->GetItem(0)->flags |= NF_BOLD | NF_ITALIC;
  EXPECT_EQ(doc->GetItem(0)->GetFontIndex(), CodeLogFontCount() + 3);
  doc->GetItem(1)->flags |= NF_ITALIC;
  EXPECT_EQ(doc->GetItem(1)->GetFontIndex(), CodeLogFontCount() + 2);
  EXPECT_EQ(doc->GetItem(2)->GetFontIndex(), CodeLogFontCount() + 4);
  doc->GetItem(2)->flags |= NF_COMBINE;
  EXPECT_EQ(doc->GetItem(2)->GetFontIndex(), 0);
}

// This stands in for the services that IsTextStylable asks, so the test controls both the
// categories and the style table. A category name not listed gets 0.
class FakeQueryServices : public INodeQueryServices {
 public:
  int CodeCategoryNumber(const char* name) const override {
    const std::string n(name);
    if (n == "greek") return 4;
    if (n == "relative operator") return 16;
    if (n == "structure") return 28;
    return 0;
  }
  bool IsStyledCodeData(const tagCODEDATA*) const override { return styled; }
  // The test switches this between two queries on the same node, so that only the style table's
  // answer changes.
  bool styled = false;
};

TEST(NodeStyle, TextStylableByCategory) {
  FakeQueryServices services;
  // The services are declared before the scope and so are destroyed after it, which keeps them
  // alive for as long as they are installed.
  ScopedNodeQueryServices scope(services);
  auto doc = line({c(u'\u3042'), ent("alpha"), c('='), ent("HissanDiv"), c('a', NK_TEXT)});
  EXPECT_TRUE(doc->GetItem(0)->IsTextStylable()) << "no record";
  EXPECT_FALSE(doc->GetItem(1)->IsTextStylable());
  services.styled = true;
  EXPECT_TRUE(doc->GetItem(1)->IsTextStylable()) << "by the style table";
  services.styled = false;
  EXPECT_TRUE(doc->GetItem(2)->IsTextStylable()) << "an ASCII operator";
  EXPECT_FALSE(doc->GetItem(3)->IsTextStylable());
  EXPECT_FALSE(doc->GetItem(4)->IsTextStylable()) << "text";
}

// No services are installed here, so the answers come from the defaults and not from the fake
// above.
TEST(NodeStyle, TextStylableWithTheLibraryTables) {
  auto doc = line({ent("alpha"), c('='), ent("Table")});
  EXPECT_TRUE(doc->GetItem(1)->IsTextStylable()) << "an ASCII relative operator";
  EXPECT_FALSE(doc->GetItem(2)->IsTextStylable()) << "a structure";
}

}  // namespace
}  // namespace model_test
