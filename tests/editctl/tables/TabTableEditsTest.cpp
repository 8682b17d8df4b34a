// Row and column edits at the caret: the node grid and the tr/td element stay alike.
#include <gtest/gtest.h>

#include "editctl/tables/TabTableEdits.h"
#include "editctl/tables/TrTdElement.h"
#include "tests/editctl/tables/TabTableFixture.h"

using namespace tables_test;

namespace {

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new CodeTableEnvironment);

// A table line whose content carries a tr/td element mirroring it: each td has `m` =
// its cell's character ("-" for an empty cell).
TableLine MakeMirroredTable(std::u16string_view compact) {
  TableLine t = MakeTableLine(compact);
  xml::Document doc;
  xml::Node table = doc.createElement(std::string_view("table"));
  doc.appendChild(table);
  xml::Node tr = doc.createElement(std::string_view("tr"));
  std::string cell;
  for (const char16_t ch : compact) {
    if (ch == u'|' || ch == u'/') {
      xml::Node td = tr.appendChild(doc.createElement(std::string_view("td")));
      td.setAttribute(std::string_view("m"), std::string_view(cell.empty() ? "-" : cell));
      cell.clear();
      if (ch == u'/') {
        table.appendChild(tr);
        tr = doc.createElement(std::string_view("tr"));
      }
    } else {
      cell += static_cast<char>(ch);
    }
  }
  RenumberTableElement(table);
  t.content->element = table;
  return t;
}

// The grid written like the content ("a|b/c|d/"), from the element's `m` marks; a
// td added by an edit carries a copied mark, so new cells are compared by shape only.
std::string ElementShape(xml::Node table) {
  std::string out;
  for (int r = 0; r < CountChildElements(table, u"tr"); ++r) {
    xml::Node tr = NthChildElement(table, u"tr", r);
    const int n = CountChildElements(tr, u"td");
    for (int c = 0; c < n; ++c) out += c + 1 == n ? "./" : ".|";
  }
  return out + "$";
}

std::string NodeShape(const CCharNodes& content) {
  std::string out;
  bool cellHasNode = false;
  for (const char ch : Compact(content)) {
    if (ch == '|' || ch == '/') {
      out += '.';
      out += ch;
      cellHasNode = false;
    } else if (ch == '$') {
      out += ch;
    } else {
      cellHasNode = true;
    }
  }
  (void)cellHasNode;
  return out;
}

std::string Mark(xml::Node table, int row, int column) {
  return text::Utf16ToUtf8(GetTdElement(table, row, column).getAttribute(std::string_view("m")));
}

TEST(TabTableEditsTest, EachEditKeepsNodesAndElementAlike) {
  struct Case {
    const char* name;
    std::function<bool(CCharNodes&, CCharNode*, CCharNode**)> edit;
    char16_t at;
    std::string nodes;
    char caret;     // the character of the caret node; '|' or '/' for an empty cell's separator
    int markRow;    // a cell that kept its node, and its mark in the element
    int markColumn;
    std::string mark;
  };
  const Case cases[] = {
      {"delete column", [](CCharNodes& b, CCharNode* n, CCharNode** c) { return DeleteTableColumnAt(b, n, c); },
       u'b', "a|c/d|f/g|i/$", 'c', 1, 1, "f"},
      {"delete row", [](CCharNodes& b, CCharNode* n, CCharNode** c) { return DeleteTableRowAt(b, n, c); }, u'e',
       "a|b|c/g|h|i/$", 'h', 1, 2, "i"},
      {"insert column before",
       [](CCharNodes& b, CCharNode* n, CCharNode** c) { return InsertTableColumnAt(b, n, false, c); }, u'd',
       "|a|b|c/|d|e|f/|g|h|i/$", 'd', 1, 1, "d"},
      {"insert column after",
       [](CCharNodes& b, CCharNode* n, CCharNode** c) { return InsertTableColumnAt(b, n, true, c); }, u'e',
       "a|b||c/d|e||f/g|h||i/$", '|', 1, 3, "f"},
      {"insert row before", [](CCharNodes& b, CCharNode* n, CCharNode** c) { return InsertTableRowAt(b, n, false, c); },
       u'e', "a|b|c/||/d|e|f/g|h|i/$", 'e', 2, 1, "e"},
      {"insert row after", [](CCharNodes& b, CCharNode* n, CCharNode** c) { return InsertTableRowAt(b, n, true, c); },
       u'e', "a|b|c/d|e|f/||/g|h|i/$", '|', 3, 2, "i"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TableLine t = MakeMirroredTable(u"a|b|c/d|e|f/g|h|i/");
    CCharNode* caret = nullptr;
    ASSERT_TRUE(c.edit(*t.content, NodeOf(*t.content, c.at), &caret));
    EXPECT_EQ(Compact(*t.content), c.nodes);
    EXPECT_EQ(CheckInvariants(*t.content, t.table), "");
    EXPECT_EQ(NodeShape(*t.content), ElementShape(t.content->element));
    ASSERT_NE(caret, nullptr);
    EXPECT_EQ(caret->parent, t.content);
    const char32_t caretChar = caret->GetCharCode();
    EXPECT_EQ(caretChar, c.caret == '|' ? U'\t' : c.caret == '/' ? U'\n' : static_cast<char32_t>(c.caret));
    EXPECT_EQ(Mark(t.content->element, c.markRow, c.markColumn), c.mark);
    EXPECT_GE(t.line->flatCleared, 2);
  }
}

TEST(TabTableEditsTest, InsertingAColumnBeforeTheFirstPutsTheCaretOnTheOldFirstCell) {
  TableLine t = MakeMirroredTable(u"a|b/c|d/");
  CCharNode* caret = nullptr;
  ASSERT_TRUE(InsertTableColumnAt(*t.content, NodeOf(*t.content, u'c'), false, &caret));
  EXPECT_EQ(caret, NodeOf(*t.content, u'c'));
  int row = -1;
  int column = -1;
  EXPECT_TRUE(FindNodeInTabTable(caret, &row, &column));
  EXPECT_EQ(row, 1);
  EXPECT_EQ(column, 1);
  EXPECT_EQ(Mark(t.content->element, 1, 1), "c");
}

TEST(TabTableEditsTest, RefusalsChangeNothing) {
  TableLine single = MakeMirroredTable(u"a|b/");
  EXPECT_FALSE(DeleteTableRowAt(*single.content, single.content->GetFirst()));
  TableLine column = MakeMirroredTable(u"a/b/");
  EXPECT_FALSE(DeleteTableColumnAt(*column.content, column.content->GetFirst()));
  EXPECT_EQ(Compact(*column.content), "a/b/$");
  EXPECT_EQ(CountChildElements(column.content->element, u"tr"), 2);

  // A script inside a cell is not directly in the content.
  TableLine t = MakeMirroredTable(u"a|b/c|d/");
  CCharNode* a = t.content->GetFirst();
  AddChild(*a, LK_RSUP, {c(u'2')});
  CCharNode* script = a->links.GetItem(0)->GetFirst();
  EXPECT_FALSE(InsertTableRowAt(*t.content, script, false));
  EXPECT_FALSE(InsertTableRowAt(*a->links.GetItem(0), script, false));
  // The end node is in no cell; a line is no table content.
  EXPECT_FALSE(DeleteTableRowAt(*t.content, t.content->GetLast()));
  EXPECT_FALSE(DeleteTableRowAt(*t.line, t.line->GetFirst()));
  EXPECT_EQ(Compact(*t.content), "a|b/c|d/$");

  std::u16string wide(static_cast<std::size_t>(kMaxTableColumns - 1), u'|');
  TableLine full = MakeTableLine(wide + u"/");
  EXPECT_FALSE(InsertTableColumnAt(*full.content, full.content->GetFirst(), false));
}

TEST(TabTableEditsTest, ATableWithoutElementIsStillEdited) {
  TableLine t = MakeTableLine(u"a|b/");
  CCharNode* caret = nullptr;
  ASSERT_TRUE(InsertTableRowAt(*t.content, NodeOf(*t.content, u'a'), true, &caret));
  EXPECT_EQ(Compact(*t.content), "a|b/|/$");
  EXPECT_EQ(caret, t.content->GetItem(4));
}

}  // namespace
