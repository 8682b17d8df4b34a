// The character node: kinds by context, characters and their records, bold and italic
// variants, box styles, the kind switch, copying and moving, ruby boxes.
#include <gtest/gtest.h>

#include "editctl/base/StyleTags.h"
#include "editctl/model/KeptMarkup.h"
#include "tests/editctl/model/ModelFixture.h"

namespace {

using namespace model_test;

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new CodeTableEnvironment);

// --- construction and kinds ---

TEST(CharNodeKind, CharactersTakeTheirKindFromTheStructureAroundThem) {
  auto doc = line({frac({c('x')}, {c('y')}), fbox({c('a', NK_TEXT)}, NK_TEXT)});
  CCharNode* fraction = doc->GetItem(0);
  CCharNode* box = doc->GetItem(1);

  // A letter typed as text inside a numerator becomes mathematics and italic.
  CCharNode* inNumerator = fraction->links.FindLink(LK_LIMIT_UPPER)->InsertNewNode(0, NK_TEXT, u'b');
  EXPECT_EQ(inNumerator->kind, NK_MATH);
  EXPECT_TRUE(inNumerator->flags & NF_ITALIC);
  ASSERT_NE(inNumerator->CodeData(), nullptr);
  EXPECT_TRUE(inNumerator->CodeData()->IsItalic());
  EXPECT_EQ(inNumerator->ch, u'b');
  EXPECT_EQ(inNumerator->level, 1);

  // The same letter in a framed box that sits in a text line keeps its text kind.
  CCharNode* inBox = box->links.FindLink(LK_UNDER)->InsertNewNode(0, NK_TEXT, u'b');
  EXPECT_EQ(inBox->kind, NK_TEXT);
  EXPECT_FALSE(inBox->flags & NF_ITALIC);

  // A text node directly under a plain math structure keeps its kind.
  CCharNode* textNode = fraction->links.FindLink(LK_LIMIT_UNDER)->InsertNewTextNode(0, NK_TEXT, u"ab");
  EXPECT_EQ(textNode->kind, NK_TEXT);
  EXPECT_EQ(CheckInvariants(*doc), "");
}

TEST(CharNodeKind, ABoxNestedInAFormulaMakesItsContentMathematics) {
  // A box inside a numerator: its owner's owner is mathematics.
  auto doc = line({frac({fbox({})}, {c('y')})});
  CCharNode* box = doc->GetItem(0)->links.FindLink(LK_LIMIT_UPPER)->GetItem(0);
  CCharNode* inner = box->links.FindLink(LK_UNDER)->InsertNewNode(0, NK_TEXT, u'1');
  EXPECT_EQ(inner->kind, NK_MATH);
}

TEST(CharNodeKind, InsertNewNodeInABoxWhoseOwnerIsMathematicsGivesMath) {
  auto doc = line({sup(c('e'), {fbox({}, NK_MATH)})});
  CCharNode* box = doc->GetItem(0)->links.GetRightSup()->GetItem(0);
  ASSERT_EQ(box->GetBoxStyle(), QLBOX_NORMAL);
  CCharNode* x = box->links.FindLink(LK_UNDER)->InsertNewNode(0, NK_TEXT, u'x');
  EXPECT_EQ(x->kind, NK_MATH);
}

TEST(CharNodeKind, CodeNodesAreMathematicsBelowTheLineUnlessATexRun) {
  auto doc = line({frac({}, {})});
  CCharNodes* numerator = doc->GetItem(0)->links.FindLink(LK_LIMIT_UPPER);
  EXPECT_EQ(CCharNode::FromEntity("plus", NK_TEXT, numerator)->kind, NK_MATH);
  EXPECT_EQ(CCharNode::FromEntity("plus", NK_MATHTEX, numerator)->kind, NK_MATHTEX);
  EXPECT_EQ(CCharNode::FromEntity("plus", NK_TEXT, doc.get())->kind, NK_TEXT);
  auto fromCode = CCharNode::FromCode(Entity("plus"), NK_TEXT, nullptr);
  EXPECT_EQ(fromCode->CodeData(), Entity("plus"));
  EXPECT_EQ(fromCode->parent, nullptr);
}

// --- characters and records ---

struct CharCase {
  char32_t given;
  char32_t stored;
  const char* entity;  // null: no record
};

TEST(CharNodeChar, CharactersTakeTheirRecords) {
  const CharCase cases[] = {
      {0x2003, u' ', "Space"},  {0x2002, u' ', "Space"}, {0x2009, u' ', "Space"},
      {u'-', u'-', "minus"},    {0, 0, "Null"},          {u'"', u'"', "doubleendquartation"},
      {u'\'', u'\'', "singleendquartation"},             {u'x', u'x', "x"},
      {0x3042, 0x3042, nullptr},  // two bytes in the ANSI code page
      {0x2026, 0x2026, nullptr},  // the ellipsis explicitly keeps none
      // Beyond U+FFFF: none, though the code table's italic x draws U+1D465.
      {0x1D465, 0x1D465, nullptr}, {0x1F600, 0x1F600, nullptr},
  };
  for (const CharCase& tc : cases) {
    CCharNode node(tc.given, NK_TEXT, nullptr);
    EXPECT_EQ(node.ch, tc.stored) << int(tc.given);
    if (tc.entity == nullptr) {
      EXPECT_EQ(node.CodeData(), nullptr) << int(tc.given);
    } else {
      ASSERT_NE(node.CodeData(), nullptr) << int(tc.given);
      EXPECT_STREQ(node.CodeData()->entityName, tc.entity);
    }
  }
}

// A character beyond U+FFFF is one node: its text is its UTF-16 pair in text and in a
// formula, copies keep it, it has no code form, and the plain text holds it (and a
// cluster) whole.
TEST(CharNodeChar, CharactersBeyondTheBmpStayWhole) {
  auto doc = line({c(U'\U0001D465', NK_TEXT), frac({c(U'\U0001F600', NK_TEXT)}, {c('y')})});
  CCharNode* x = doc->GetItem(0);
  int length = 0;
  EXPECT_EQ(std::u16string(x->GetUnicodeText(&length)), u"\U0001D465");
  EXPECT_EQ(length, 2);
  EXPECT_FALSE(x->ConvertCharForm(false));
  CCharNode copy;
  copy.CopyFrom(*x);
  EXPECT_EQ(copy.GetCharCode(), U'\U0001D465');
  EXPECT_TRUE(CCharNode::IsEqual(&copy, x, true));
  const CCharNode* emoji = doc->GetItem(1)->links.FindLink(LK_LIMIT_UPPER)->GetItem(0);
  EXPECT_EQ(emoji->kind, NK_MATH);
  EXPECT_EQ(std::u16string(emoji->GetUnicodeText(nullptr)), u"\U0001F600");
  auto cluster = line({c(U'\U0001D465', NK_TEXT), txt(u"👍🏽")});
  std::string plain;
  cluster->GetText(plain);
  EXPECT_EQ(plain, "\U0001D465👍🏽");
}

// Text is walked by characters; a lone surrogate of malformed text is a character of
// its own, neither joined to a neighbour nor replaced.
TEST(CharNodeChar, TextIsWalkedByCharacters) {
  const std::u16string text = u"a\U0001D465" + std::u16string(1, 0xD800) + u"b" + std::u16string(1, 0xDC00);
  std::vector<char32_t> chars;
  for (char32_t ch : nodechar::Chars(text)) chars.push_back(ch);
  EXPECT_EQ(chars, (std::vector<char32_t>{U'a', 0x1D465, 0xD800, U'b', 0xDC00}));
  std::u16string back;
  for (char32_t ch : chars) nodechar::Append(back, ch);
  EXPECT_EQ(back, text);
  EXPECT_EQ(nodechar::Count(text), 5u);
  EXPECT_EQ(nodechar::First(u"\U0001F600x"), U'\U0001F600');
  EXPECT_EQ(nodechar::First(u""), U'\0');
}

// --- bold and italic ---

struct VariantCase {
  const char* entity;
  int startVariant;  // CODEVAR_* of the starting record
  bool bold;         // SetBold, else SetItalic
  bool on;
  bool result;
  int endVariant;
  bool boldFlag;
  bool italicFlag;
};

TEST(CharNodeStyle, BoldAndItalicSwitchTheRecordVariant) {
  const VariantCase cases[] = {
      {"x", CODEVAR_PLAIN, true, true, true, CODEVAR_BOLD, true, false},
      {"x", CODEVAR_ITALIC, true, true, true, CODEVAR_BOLDITALIC, true, true},
      {"x", CODEVAR_BOLDITALIC, true, false, true, CODEVAR_ITALIC, false, true},
      {"x", CODEVAR_BOLD, true, false, true, CODEVAR_PLAIN, false, false},
      {"x", CODEVAR_PLAIN, false, true, true, CODEVAR_ITALIC, false, true},
      {"x", CODEVAR_BOLD, false, true, true, CODEVAR_BOLDITALIC, true, true},
      {"x", CODEVAR_PLAIN, true, false, false, CODEVAR_PLAIN, false, false},  // already so
      // "ae" has an italic variant only: bold on an italic node sets the bit, no record.
      {"ae", CODEVAR_ITALIC, true, true, false, CODEVAR_ITALIC, true, true},
      {"ae", CODEVAR_PLAIN, true, true, false, CODEVAR_PLAIN, true, false},
      // "0" has a bold variant only.
      {"0", CODEVAR_PLAIN, false, true, false, CODEVAR_PLAIN, false, true},
      {"0", CODEVAR_PLAIN, true, true, true, CODEVAR_BOLD, true, false},
  };
  for (const VariantCase& tc : cases) {
    const tagCODEDATA* start = Entity(tc.entity)->variant[tc.startVariant];
    ASSERT_NE(start, nullptr) << tc.entity;
    auto node = CCharNode::FromCode(start, NK_MATH, nullptr);
    const bool result = tc.bold ? node->SetBold(tc.on) : node->SetItalic(tc.on);
    SCOPED_TRACE(std::string(tc.entity) + (tc.bold ? " bold " : " italic ") + (tc.on ? "on" : "off"));
    EXPECT_EQ(result, tc.result);
    EXPECT_EQ(node->CodeData(), start->variant[tc.endVariant]);
    EXPECT_EQ((node->flags & NF_BOLD) != 0, tc.boldFlag);
    EXPECT_EQ((node->flags & NF_ITALIC) != 0, tc.italicFlag);
  }
}

TEST(CharNodeStyle, ReadControlMarksBlockBoldItalicAndKind) {
  CCharNode node(u' ', NK_TEXT, nullptr);
  node.flags |= 1u << NF_SPLIT_SHIFT;
  EXPECT_FALSE(node.SetBold(true));
  EXPECT_FALSE(node.SetItalic(true));
  EXPECT_EQ(node.ChangeKind(NK_MATH, false), 0);
  EXPECT_EQ(node.kind, NK_TEXT);
  EXPECT_EQ(node.flags & (NF_BOLD | NF_ITALIC), 0u);
}

TEST(CharNodeStyle, StrikeOnANodeThatCannotBeStruckChangesNothing) {
  CCharNode texChar(u'a', NK_TEXTTEX, nullptr);
  EXPECT_FALSE(texChar.SetStrike(true));
  EXPECT_FALSE(texChar.flags & NF_STRIKE);
  CCharNode plain(u'a', NK_TEXT, nullptr);
  EXPECT_TRUE(plain.SetStrike(true));
  EXPECT_FALSE(plain.SetStrike(true));
  EXPECT_TRUE(plain.IsStrike());
}

TEST(CharNodeStyle, UnderlineOfARubyBoxIsClearedOnItsBase) {
  auto doc = line({});
  FakeReader reader;
  xml::Node ruby = ParseElement("<ruby><rb><c>a</c><c>b</c></rb><rt>x</rt></ruby>");
  TextRunStyle style;
  style.underline = 1;
  CCharNode* box = doc->AppendNode(CCharNode::FromRuby(ruby.selectSingleNode(std::string_view("rb")),
                                                       ruby.selectSingleNode(std::string_view("rt")), nullptr, NK_TEXT,
                                                       style, reader, doc.get()));
  CCharNodes* base = box->links.FindLink(LK_UNDER);
  for (int i = 0; i < base->GetCount(); ++i) base->GetItem(i)->flags |= NF_UNDERLINE;
  EXPECT_TRUE(box->IsUnderline());
  EXPECT_TRUE(box->SetUnderline(false));
  for (int i = 0; i < base->GetCount(); ++i) EXPECT_FALSE(base->GetItem(i)->flags & NF_UNDERLINE);
}

// --- box styles ---

TEST(CharNodeBox, BoxStylesFollowTheFramedRecords) {
  CCharNode letter(u'a', NK_MATH, nullptr);
  EXPECT_EQ(letter.SetBoxStyle(QLBOX_ROUND), QLBOX_ROUND);
  EXPECT_EQ(letter.CodeData(), Entity("fbox"));
  EXPECT_EQ(letter.ch, u'a');  // the record is stored directly

  auto box = CCharNode::FromEntity("fbox", NK_MATH, nullptr);
  EXPECT_EQ(box->SetBoxStyle(0), QLBOX_NORMAL);
  EXPECT_EQ(box->SetBoxStyle(QLBOX_CIRCLE), QLBOX_CIRCLE);
  EXPECT_EQ(box->CodeData(), Entity("fcircle"));
  EXPECT_EQ(box->SetBoxStyle(QLBOX_DOUBLE), QLBOX_DOUBLE);
  EXPECT_EQ(box->CodeData(), Entity("fbox"));

  // Stored bits on a letter read as no box and are cleared when normalised.
  CCharNode stray(u'b', NK_MATH, nullptr);
  stray.flags |= 5u << NF_BOXSTYLE_SHIFT;
  EXPECT_EQ(stray.GetBoxStyle(), 0);
  EXPECT_EQ(stray.NormalizeBoxStyle(), 0);
  EXPECT_EQ(stray.flags & NF_BOXSTYLE_MASK, 0u);
}

TEST(CharNodeBox, AnswerBoxStyleMarksTheWholeContent) {
  auto doc = line({fbox({c('x'), frac({c('1')}, {c('2')})})});
  CCharNode* box = doc->GetItem(0);
  EXPECT_EQ(box->SetBoxStyle(QLBOX_HIDE), QLBOX_HIDE);
  const CCharNode* deep = box->links.FindLink(LK_UNDER)->GetItem(1)->links.FindLink(LK_LIMIT_UNDER)->GetItem(0);
  EXPECT_TRUE(deep->flags & NF_ANSWERBOX);
}

TEST(CharNodeBox, BoxStyleNames) {
  FakeServices services;
  services.definedWordTags = 3;
  ScopedModelServices scope(services);
  const std::pair<const char*, int> cases[] = {
      {nullptr, 1}, {"double", 2}, {"Round", 3},  {"BROUND", 4},      {"shadow", 5}, {"circle", 6},    {"hide", 7},
      {"yoko", 8},  {"yokobox", 9}, {"waka_remark", 10}, {"eqno", 11}, {"leqno", 12}, {"temporary", 13},
      {"mytag", 19}, {"other", 20}, {"mytag", 19},  // 16 + 3 defined + position in the undefined list
  };
  for (const auto& [name, style] : cases) {
    auto box = CCharNode::FromEntity("fbox", NK_MATH, nullptr);
    EXPECT_EQ(box->SetBoxStyleByName(name), style) << (name ? name : "(null)");
  }
  EXPECT_EQ(services.undefined, (std::vector<std::string>{"mytag", "other"}));
  const std::u16string variantValue = u"shadow";
  auto box = CCharNode::FromEntity("fbox", NK_MATH, nullptr);
  EXPECT_EQ(box->SetBoxStyleFromVariant(&variantValue), 5);
  EXPECT_EQ(box->SetBoxStyleFromVariant(nullptr), 1);
}

TEST(CharNodeBox, DefaultServicesUseTheLibraryWordTagTables) {
  ClearUndefinedStyleTags();
  auto box = CCharNode::FromEntity("fbox", NK_MATH, nullptr);
  EXPECT_EQ(box->SetBoxStyleByName("modelTestTag"), QLBOX_FIRSTWORD + wordTagNameNumber);
  ASSERT_EQ(undefineWordTagNumber, 1);
  EXPECT_EQ(undefineWordTagName[0], "modelTestTag");
  ClearUndefinedStyleTags();
}

TEST(CharNodeBox, WordStyleBeyondSixBitsIsRefusedAndFlagsStayIntact) {
  FakeServices services;
  services.definedWordTags = 60;  // 16 + 60 does not fit in six bits
  ScopedModelServices scope(services);
  auto box = CCharNode::FromEntity("fbox", NK_MATH, nullptr);
  box->SetBoxStyle(QLBOX_DOUBLE);
  const std::uint32_t before = box->flags;
  EXPECT_EQ(box->SetBoxStyleByName("manytags"), QLBOX_DOUBLE);
  EXPECT_EQ(box->flags, before);
  EXPECT_FALSE(box->flags & NF_ANSWERBOX);
  EXPECT_EQ(box->SetBoxStyle(64), QLBOX_DOUBLE);
  EXPECT_EQ(box->SetBoxStyle(-1), QLBOX_DOUBLE);
  EXPECT_EQ(box->flags, before);
}

// --- the kind switch ---

TEST(CharNodeChangeKind, TextAndMathSwitch) {
  FakeServices services;
  ScopedModelServices scope(services);

  CCharNode letter(u'a', NK_TEXT, nullptr);
  EXPECT_EQ(letter.ChangeKind(NK_MATH, false), NK_MATH);
  EXPECT_EQ(letter.ChangeKind(NK_TEXT, false), NK_TEXT);

  CCharNode cr(13, NK_MATH, nullptr);
  EXPECT_EQ(cr.ChangeKind(NK_TEXTTEX, false), NK_TEXT);

  // A HalfSpace of a TeX run keeps its kind unless forced.
  auto pause = CCharNode::FromEntity("HalfSpace", NK_TEXTTEX, nullptr);
  EXPECT_EQ(pause->ChangeKind(NK_TEXT, false), NK_TEXTTEX);
  EXPECT_EQ(pause->ChangeKind(NK_MATH, false), NK_TEXTTEX);
  EXPECT_EQ(pause->ChangeKind(NK_TEXT, true), NK_TEXTTEX);  // forced, but still a non-Latin code
  // A pause of a formula becomes a short pause when switched to text.
  auto longPause = CCharNode::FromEntity("DoubleSpace", NK_MATHTEX, nullptr);
  EXPECT_EQ(longPause->ChangeKind(NK_TEXTSUP, false), NK_TEXTTEX);
  // A space code in a line keeps its kind when switched to mathematics, but a TeX-run
  // pause becomes a long pause.
  auto space = CCharNode::FromEntity("QuarterSpace", NK_TEXT, nullptr);
  EXPECT_EQ(space->ChangeKind(NK_MATH, false), NK_TEXT);
  auto shortPause = CCharNode::FromEntity("HalfSpace", NK_TEXTTEX, nullptr);
  EXPECT_EQ(shortPause->ChangeKind(NK_MATH, true), NK_MATHTEX);

  // A non-Latin code above U+00FF keeps its kind, U+2212 follows.
  auto arrow = CCharNode::FromEntity("rightarrow", NK_MATH, nullptr);
  ASSERT_NE(arrow->CodeData(), nullptr);
  EXPECT_EQ(arrow->ChangeKind(NK_TEXT, false), NK_MATH);
  auto minus = CCharNode::FromEntity("minus", NK_MATH, nullptr);
  EXPECT_EQ(minus->ChangeKind(NK_TEXT, false), NK_TEXT);
}

TEST(CharNodeChangeKind, ShiftedSignsTakeTheirCodesInMathematics) {
  FakeServices services;
  services.shift = true;
  ScopedModelServices scope(services);
  CCharNode plus(0xFF0B, NK_TEXT, nullptr);
  ASSERT_EQ(plus.CodeData(), nullptr);
  EXPECT_EQ(plus.ChangeKind(NK_MATH, false), NK_MATH);
  EXPECT_EQ(plus.CodeData(), Entity("plus"));
  EXPECT_EQ(plus.ch, u'+');
}

TEST(CharNodeChangeKind, EquationArraysKeepTheirContentMathematics) {
  auto doc = line({ent("Table")});
  CCharNode* array = doc->GetItem(0);
  CCharNodes* body = AddChild(*array, LK_ARRAY, {c('x')});
  body->flags |= CCharNodes::SF_EQNARRAY;
  EXPECT_TRUE(array->IsEqnArray());
  EXPECT_FALSE(array->IsNumberedEqnArray());
  CCharNode* x = body->GetItem(0);
  EXPECT_EQ(x->ChangeKind(NK_TEXT, false), NK_MATH);
}

TEST(CharNodeChangeKind, ScriptsAndStructuresStayMathematics) {
  auto doc = line({sup(c('e'), {c('x')}), frac({c('1')}, {c('2')})});
  CCharNode* scripted = doc->GetItem(0);
  CCharNode* exponent = scripted->links.GetRightSup()->GetItem(0);
  EXPECT_EQ(exponent->ChangeKind(NK_TEXT, false), NK_MATH);  // owner is no ruby box
  EXPECT_EQ(scripted->ChangeKind(NK_TEXT, false), NK_MATH);  // a node with child sequences
  EXPECT_EQ(doc->GetItem(1)->ChangeKind(NK_TEXT, false), NK_MATH);
}

TEST(CharNodeChangeKind, TextStyleApplies) {
  CCharNode letter(u'a', NK_TEXT, nullptr);
  TextRunStyle style;
  style.bold = 1;
  style.underline = 1;
  style.sup = 1;
  letter.ApplyTextStyle(style, false);
  EXPECT_TRUE(letter.IsBold());
  EXPECT_TRUE(letter.IsUnderline());
  EXPECT_EQ(letter.kind, NK_TEXTSUP);
  TextRunStyle tex;
  tex.tex = 1;
  CCharNode math(u'a', NK_MATH, nullptr);
  math.ApplyTextStyle(tex, true);
  EXPECT_EQ(math.kind, NK_MATHTEX);
}

// --- copying and moving ---

TEST(CharNodeCopy, CopyFromKeepsTextElementsAndSubtrees) {
  auto doc = line({txt(u"\u304b\u3099"), sup(c('x'), {c('2')})});
  xml::Node ocr = ParseElement("<munit ocrparam='7'/>").getAttributeNode(std::string_view("ocrparam"));
  doc->GetItem(1)->SetElement(ocr);

  CCharNode textCopy;
  textCopy.CopyFrom(*doc->GetItem(0));
  EXPECT_EQ(textCopy.Text(), u"\u304b\u3099");
  EXPECT_TRUE(textCopy.IsTextNode());

  CCharNode copy;
  copy.CopyFrom(*doc->GetItem(1));
  EXPECT_EQ(Dump(copy), "x{145:[2 _]}");
  EXPECT_EQ(copy.links.GetItem(0)->parent, &copy);
  ASSERT_TRUE(copy.HasElement());
  EXPECT_FALSE(copy.GetElement() == ocr);  // its own deep clone
  EXPECT_EQ(copy.GetElement().nodeValue(), u"7");
}

TEST(CharNodeCopy, CopyFromOwnDescendantOrAncestorIsSafe) {
  auto doc = line({frac({sup(c('a'), {c('2')})}, {c('y')})});
  CCharNode* fraction = doc->GetItem(0);
  CCharNode* inner = fraction->links.FindLink(LK_LIMIT_UPPER)->GetItem(0);
  fraction->CopyFrom(*inner);  // the source would be freed by replacing the links
  EXPECT_EQ(Dump(*fraction), "a{145:[2 _]}");
  EXPECT_EQ(CheckInvariants(*doc), "");

  auto doc2 = line({frac({c('x')}, {c('y')})});
  CCharNode* x = doc2->GetItem(0)->links.FindLink(LK_LIMIT_UPPER)->GetItem(0);
  x->CopyFrom(*doc2->GetItem(0));
  EXPECT_EQ(Dump(*x), "frac{49:[x _] 64:[y _]}");
  EXPECT_EQ(CheckInvariants(*doc2), "");
}

TEST(CharNodeCopy, AssignFromKeepsTableDataAndRectangles) {
  auto doc = line({ent("Table")});
  CCharNode* table = doc->GetItem(0);
  AddChild(*table, LK_ARRAY, {c('1')})->rect = RECT{1, 2, 3, 4};
  table->SetTableData(std::make_unique<TableNodeData>());
  table->TableData()->element = ParseElement("<table row_num='1'/>");

  CCharNode assigned;
  assigned.AssignFrom(*table);
  ASSERT_TRUE(assigned.HasTable());
  EXPECT_FALSE(assigned.TableData()->element == table->TableData()->element);
  EXPECT_EQ(assigned.TableData()->element.getAttribute(std::string_view("row_num")), u"1");
  EXPECT_EQ(assigned.links.GetItem(0)->rect, (RECT{1, 2, 3, 4}));
  EXPECT_EQ(assigned.links.GetItem(0)->parent, &assigned);

  CCharNode copied;
  copied.CopyFrom(*table);
  EXPECT_TRUE(copied.HasTable());
  EXPECT_EQ(copied.links.GetItem(0)->rect, RECT{});
}

TEST(CharNodeCopy, MoveFromTakesPictureTextAndTableData) {
  CCharNode picture;
  picture.SetPicture(std::make_unique<FakePicture>(42));
  CCharNode target;
  EXPECT_TRUE(CCharNode::MoveFrom(target, picture));
  EXPECT_TRUE(target.IsPicture());
  EXPECT_EQ(PictureId(target), 42);
  EXPECT_FALSE(picture.IsPicture());
  EXPECT_EQ(picture.Picture(), nullptr);

  auto textNode = CCharNode::FromText(u"ab", NK_TEXT, nullptr);
  CCharNode textTarget;
  CCharNode::MoveFrom(textTarget, *textNode);
  EXPECT_EQ(textTarget.Text(), u"ab");
  EXPECT_TRUE(textTarget.IsTextNode());

  auto doc = line({ent("Table")});
  CCharNode* table = doc->GetItem(0);
  AddChild(*table, LK_ARRAY, {c('1')});
  table->SetTableData(std::make_unique<TableNodeData>());
  table->TableData()->element = ParseElement("<table/>");
  CCharNode tableTarget;
  CCharNode::MoveFrom(tableTarget, *table);
  EXPECT_TRUE(tableTarget.HasTable());
  EXPECT_EQ(table->TableData(), nullptr);
  EXPECT_EQ(table->links.GetCount(), 0);
  EXPECT_EQ(tableTarget.links.GetItem(0)->parent, &tableTarget);

  // Moving a node into its own descendant is refused.
  auto doc2 = line({sup(c('x'), {c('2')})});
  CCharNode* two = doc2->GetItem(0)->links.GetRightSup()->GetItem(0);
  EXPECT_FALSE(CCharNode::MoveFrom(*two, *doc2->GetItem(0)));
  EXPECT_EQ(CheckInvariants(*doc2), "");
}

TEST(CharNodeCopy, CopiedPicturesAreIndependent) {
  auto doc = line({});
  CCharNode* first = doc->AppendNewNode(NK_TEXT, u'a');
  CCharNode* picture = first->InsertPictureBefore(NK_TEXT, std::make_unique<FakePicture>(5));
  ASSERT_NE(picture, nullptr);
  CCharNode* copy = doc->InsertNodeCopy(2, *picture);
  EXPECT_EQ(PictureId(*copy), 5);
  EXPECT_NE(copy->Picture(), picture->Picture());
  EXPECT_EQ(Dump(*doc), "[#pic a #pic]");
}

// --- ruby boxes, readings, empty links, forms ---

TEST(CharNodeRuby, RubyLevelsFromTheClass) {
  const std::pair<const char16_t*, int> cases[] = {
      {u"ruby_level_9", 7}, {u"ruby_level_0", -1}, {u"RUBY_LEVEL_3", 3}, {u"ruby_level_", 0},
      {u"other", 0},        {nullptr, 0},
  };
  FakeReader reader;
  xml::Node ruby = ParseElement("<ruby><rb><c>a</c></rb><rt>A</rt></ruby>");
  for (const auto& [value, expected] : cases) {
    std::u16string classValue = value ? value : u"";
    auto box = CCharNode::FromRuby(ruby.selectSingleNode(std::string_view("rb")),
                                   ruby.selectSingleNode(std::string_view("rt")), value ? &classValue : nullptr, NK_TEXT,
                                   TextRunStyle{}, reader, nullptr);
    EXPECT_EQ(box->RubyLevel(), expected) << text::Utf16ToUtf8(classValue);
  }
}

TEST(CharNodeRuby, RubyBaseIsReadAndStyledFromItsContent) {
  FakeReader reader;
  reader.readKind = NK_MATH;
  reader.applied.italic = 1;
  xml::Node ruby = ParseElement("<ruby><rb><c>x</c><c>y</c></rb><rt>kai</rt></ruby>");
  auto box = CCharNode::FromRuby(ruby.selectSingleNode(std::string_view("rb")),
                                 ruby.selectSingleNode(std::string_view("rt")), nullptr, NK_MATH, TextRunStyle{}, reader,
                                 nullptr);
  EXPECT_TRUE(box->IsRubyBox());
  EXPECT_EQ(box->RubyText(), u"kai");
  EXPECT_EQ(reader.lastContentTag, "p");  // mathematics is read through a p/mblock copy
  EXPECT_EQ(Dump(*box), "ruby{80:[x y _]}");
  // Every base letter is italic and none bold: the box reads italic, not bold.
  EXPECT_TRUE(box->IsItalic());
  EXPECT_FALSE(box->IsBold());
  EXPECT_EQ(CheckInvariants(*box->links.GetItem(0), box.get()), "");
}

TEST(CharNodeSpan, YomiOnlyForSpanNodes) {
  CCharNode plain(u'a', NK_TEXT, nullptr);
  const std::u16string reading = u"yomi";
  EXPECT_FALSE(plain.SetYomi(&reading, true));
  CCharNode span;
  span.flags |= NF_SPAN;
  EXPECT_TRUE(span.SetYomi(&reading, false));
  EXPECT_TRUE(span.HasYomi());
  EXPECT_TRUE(span.SpanData()->HasValue("accent_control", u"0"));
  EXPECT_TRUE(span.SetYomi(&reading, true));
  EXPECT_FALSE(span.SpanData()->HasKey("accent_control"));
}

TEST(CharNodeLinks, RemoveEmptyLinksDropsNullOnlySequences) {
  auto doc = line({sup(c('x'), {}), frac({sub(c('a'), {})}, {c('y')})});
  EXPECT_EQ(Dump(*doc), "[x{145:[_]} frac{49:[a{128:[_]} _] 64:[y _]}]");
  EXPECT_TRUE(doc->GetItem(0)->RemoveEmptyLinks());
  EXPECT_TRUE(doc->GetItem(1)->RemoveEmptyLinks());
  EXPECT_EQ(Dump(*doc), "[x frac{49:[a _] 64:[y _]}]");
  EXPECT_FALSE(doc->GetItem(1)->RemoveEmptyLinks());
  EXPECT_EQ(CheckInvariants(*doc), "");
}

TEST(CharNodeForm, FullWidthAndCodeFormsConvert) {
  auto doc = line({c('A', NK_TEXT)});
  CCharNode* a = doc->GetItem(0);
  EXPECT_TRUE(a->ConvertCharForm(true));
  EXPECT_EQ(a->ch, 0xFF21);
  EXPECT_EQ(a->CodeData(), nullptr);
  EXPECT_EQ(doc->changed, 1);
  EXPECT_TRUE(a->ConvertCharForm(false));
  EXPECT_EQ(a->ch, u'A');
  EXPECT_EQ(a->CodeData(), Entity("A"));
  CCharNode tex(u'A', NK_TEXTTEX, nullptr);
  EXPECT_FALSE(tex.ConvertCharForm(true));
}

TEST(CharNodeMarks, VerticalReadMarkOnlyOnTabTables) {
  auto table = CCharNode::FromEntity("Table", NK_TEXT, nullptr);
  EXPECT_TRUE(table->SetVerticalReadMark(true));
  EXPECT_EQ(table->flags & (NF_VERTICALREAD | NF_MARK), NF_VERTICALREAD | NF_MARK);
  EXPECT_TRUE(table->SetVerticalReadMark(false));
  EXPECT_EQ(table->flags & (NF_VERTICALREAD | NF_MARK), NF_MARK);
  CCharNode letter(u'a', NK_TEXT, nullptr);
  EXPECT_FALSE(letter.SetVerticalReadMark(true));
}

// --- the side record ---

// The rarely used fields and the child sequences share one side record, made on first
// use: each field reads as empty until set, and removing the links leaves the fields.
TEST(CharNodeSide, FieldsAndLinksShareTheSideRecord) {
  CCharNode node(u'x', NK_MATH, nullptr);
  EXPECT_EQ(node.links.GetParent(), &node);
  EXPECT_TRUE(node.Text().empty());
  EXPECT_FALSE(node.RubyText().has_value());
  EXPECT_EQ(node.SpanData(), nullptr);
  EXPECT_FALSE(node.HasElement());
  node.SetText({});  // an empty value makes no record
  node.SetSpanData(nullptr);

  node.SetRubyText(u"r");
  ASSERT_NE(node.links.AddNodeToLink(LK_RSUP, u'2'), nullptr);
  EXPECT_EQ(node.links.GetItem(0)->parent, &node);
  node.links.RemoveAll();
  EXPECT_EQ(node.RubyText(), u"r");
  node.SetRubyText(std::nullopt);
  EXPECT_FALSE(node.RubyText().has_value());

  // A list of no node holds and frees sequences like any other.
  CCharLinks scratch;
  EXPECT_EQ(scratch.GetParent(), nullptr);
  EXPECT_TRUE(scratch.Add(std::make_unique<CCharNodes>()));
  EXPECT_EQ(scratch.GetCount(), 1);
}

// The code record lives in the list word until the node has a side record, then in the
// side record: it reads the same either way, and the list still names its node.
TEST(CharNodeSide, CodeRecordStaysWithItsNodeAcrossTheSideRecord) {
  const tagCODEDATA* fbox = FindEntityRecord("fbox");
  ASSERT_NE(fbox, nullptr);
  for (const bool withSide : {false, true}) {
    CCharNode node(u'x', NK_MATH, nullptr);
    const tagCODEDATA* own = node.CodeData();
    EXPECT_EQ(node.links.GetParent(), &node);
    if (withSide) node.SetRubyText(u"r");
    EXPECT_EQ(node.HasSideRecord(), withSide);
    EXPECT_EQ(node.CodeData(), own);
    node.SetCodeData(fbox);
    EXPECT_EQ(node.CodeData(), fbox);
    ASSERT_NE(node.links.AddNodeToLink(LK_UNDER, u'y'), nullptr);  // makes the side record
    EXPECT_EQ(node.CodeData(), fbox);
    EXPECT_EQ(node.links.GetParent(), &node);
    EXPECT_EQ(node.links.GetItem(0)->parent, &node);
    node.SetCodeRecord(nullptr);
    EXPECT_EQ(node.CodeData(), nullptr);
    EXPECT_EQ(node.links.GetCount(), 1);
  }
}

// The recognition cost and the ruby level live in the side record but read and write as
// fields: 0 while none is set, each node its own value, copies take the value; the
// packed fields hold what a node can carry and saturate beyond it.
TEST(CharNodeSide, CostAndRubyLevelReadAsFieldsOfTheirOwnNode) {
  CCharNode a(u'x', NK_MATH, nullptr);
  CCharNode b(u'y', NK_MATH, nullptr);
  EXPECT_EQ(a.Cost(), 0);
  EXPECT_EQ(a.RubyLevel(), 0);
  a.SetCost(0);  // no value, no record: the other fields still read empty
  EXPECT_FALSE(a.RubyText().has_value());
  a.SetCost(200);
  a.SetRubyLevel(-1);
  b.SetRubyLevel(5);
  EXPECT_EQ(a.Cost(), 200);
  EXPECT_EQ(a.RubyLevel(), -1);
  EXPECT_EQ(b.Cost(), 0);
  EXPECT_EQ(b.RubyLevel(), 5);
  b.SetCost(a.Cost());
  b.SetRubyLevel(a.RubyLevel());
  EXPECT_EQ(b.Cost(), 200);
  EXPECT_EQ(b.RubyLevel(), -1);
  a.SetRubyLevel(0);
  EXPECT_EQ(a.RubyLevel(), 0);
  EXPECT_EQ(b.RubyLevel(), -1);
  CCharNode copy;
  copy.CopyFrom(b);
  EXPECT_EQ(copy.RubyLevel(), -1);
  EXPECT_EQ(copy.Cost(), 0);  // a copy never takes the cost

  EXPECT_EQ(sizeof(CCharNode), 48u);
  CCharNode deep(U'\U0010FFFF', NK_TEXT, nullptr);
  EXPECT_EQ(deep.ch, U'\U0010FFFF');
  deep.SetChar(0x110000);
  EXPECT_EQ(deep.ch, U'\uFFFD');
  for (int kind : {NK_TEXT, NK_TEXTTEX, NK_TEXTSUP, NK_TEXTSUB, NK_MATH, NK_MATHTEX}) {
    deep.kind = kind;
    EXPECT_EQ(deep.kind, kind);
  }
  deep.SetLevel(CCharNode::kMaxLevel);
  EXPECT_EQ(deep.level, CCharNode::kMaxLevel);
  deep.SetLevel(CCharNode::kMaxLevel + 40);
  EXPECT_EQ(deep.level, CCharNode::kMaxLevel);
  deep.SetLevel(-3);
  EXPECT_EQ(deep.level, 0);
}

// A kept element is the node's own copy in the model's document, whatever document it
// came from; an element already there is kept as it is.
TEST(CharNodeSide, KeptElementsLiveInTheModelsDocument) {
  const xml::Node unit = ParseElement("<munit ocrparam='7'/>");
  const xml::Node ocr = unit.getAttributeNode(std::string_view("ocrparam"));
  CCharNode node(u'x', NK_MATH, nullptr);
  ASSERT_TRUE(node.SetElement(ocr));
  EXPECT_TRUE(node.GetElement().ownerDocument() == KeptMarkupDocument());
  EXPECT_EQ(node.GetElement().nodeName(), u"ocrparam");
  EXPECT_EQ(node.GetElement().nodeValue(), u"7");
  EXPECT_EQ(unit.getAttribute(std::string_view("ocrparam")), u"7");  // the source keeps its own

  const xml::Node own = NewKeptElement("line");
  CCharNode other(u'y', NK_MATH, nullptr);
  other.SetElement(own);
  EXPECT_TRUE(other.GetElement() == own);
}

}  // namespace
