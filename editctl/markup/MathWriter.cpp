/*
 * Builds the markup elements of math nodes. GetNodeXml asks for a unit or, when the node has an
 * array body, an array; it then has the child sequences appended as links and, in reading markup,
 * the text style mark set. The array and link writers call GetNodeXml again for their children, so
 * nested formulas come out by recursion, and math blocks that come back are dissolved into the
 * surrounding element. Element names follow the current markup version, which is global state. The
 * style mark comes last because it examines the finished tree below the element.
 */
#include "editctl/markup/MathWriter.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "editctl/base/DomHelpers.h"
#include "editctl/base/OmlTemplates.h"
#include "editctl/markup/OmlMarkup.h"
#include "editctl/markup/ParagraphWriter.h"
#include "editctl/model/CodeTableServices.h"
#include "editctl/model/NodeModel.h"
#include "platform/text/CharClass.h"
#include "platform/text/Encoding.h"

namespace {

// One delimiter code with the names it gives as an opening and as a closing code. An empty view
// means the code has no name on that side: 6528 opens a "parenthesis" but closes nothing, 6529 is
// the reverse, and 6524 names both sides.
struct ArrayCode {
  int code;
  std::u16string_view opening;
  std::u16string_view closing;  // the `rightpar` kind of this code as a closing code
};
// The two rows with code 0 fill up the fixed size of 16. The lookups refuse code 0, so these rows
// cannot match.
constexpr std::array<ArrayCode, 16> kArrayCodes{{
    {6524, u"vert", u"vert"},
    {6525, u"norm", u"norm"},
    {6528, u"parenthesis", {}},
    {6529, {}, u"parenthesis"},
    {6530, u"curly", {}},
    {6531, {}, u"curly"},
    {6532, u"bracket", {}},
    {6533, {}, u"bracket"},
    {6564, u"angle", {}},
    {6565, {}, u"angle"},
    {CODE_HISSAN_PLUS, u"plus", {}},
    {CODE_HISSAN_MINUS, u"minus", {}},
    {CODE_HISSAN_TIMES, u"times", {}},
    {CODE_HISSAN_DIV, u"div", {}},
    {0, {}, {}},
    {0, {}, {}},
}};

// Code numbers with a meaning for the unit writer.
constexpr int kCodeEntityOnly = 5303;  // always written by entity name
// Inclusive range that also contains kCodeEntityOnly, so 5303 is both written by name and marked
// as not styled in reading markup.
constexpr int kCodeNotStyledFirst = 5303;
constexpr int kCodeNotStyledLast = 5305;

// Links of these four kinds get an extra mode attribute, which tells them from their first-level
// partners.
bool IsSecondLevelKind(int kind) {
  return kind == LK_LLSUB || kind == LK_LLSUP || kind == LK_RRSUB || kind == LK_RRSUP;
}

// The record an array's delimiter is known by: the record its replacement names, when
// it has one (a styled delimiter stands for its plain one), else its own.
const tagCODEDATA* DelimiterRecord(const tagCODEDATA* record) {
  // A null record comes back as null, and a record without a replacement comes back as the same
  // pointer. WriteMathArray relies on this when it compares pointers to see whether a replacement
  // took place.
  if (record == nullptr || record->replaceText == nullptr || record->replaceText[0] == '\0') return record;
  const tagCODEDATA* replacement = FindEntityRecord(record->replaceText);
  return replacement != nullptr ? replacement : record;
}

// The version is read at the moment of the call, so names must not be kept across a change of
// version.
std::u16string_view Name(oml::MathElement kind) { return oml::MathElementName(kind, Qlt_GetCurrentOmlVersion()); }

std::u16string IntText(long long n) { return text::Utf8ToUtf16(std::to_string(n)); }

std::u16string Lower(std::string_view s) { return text::Utf8ToUtf16(text::AsciiToLower(s)); }

// The length comes through the out parameter, so the copy does not depend on a terminating zero.
std::u16string UnicodeText(const CCharNode& node) {
  int length = 0;
  const char16_t* shown = node.GetUnicodeText(&length);
  return std::u16string(shown, static_cast<std::size_t>(length));
}

// The entity name as the element's text: an ASCII name as it stands, any other
// through its UTF-16 form.
void SetEntityText(xml::Node& e, const char* entityName) {
  const std::string_view name = entityName != nullptr ? std::string_view(entityName) : std::string_view();
  // The cast matters where char is signed: a byte such as 0xC3 would be negative there and pass as
  // less than 0x80. An empty name passes the test and gives empty text.
  if (std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    e.setText(name);
  } else {
    e.setText(EntityText(entityName));
  }
}

// Arrays pass false for withItalic, so their italic mark can come only from a replaced delimiter
// record.
void SetMarks(const CCharNode& node, xml::Node e, bool withItalic) {
  const unsigned style = node.StyleBits();
  if (withItalic && (style & CCharNode::kStyleItalic)) e.setAttribute(oml::kAttrItalic, u"1");
  if (style & CCharNode::kStyleBold) e.setAttribute(oml::kAttrBold, u"1");
  if (style & CCharNode::kStyleUnderline) e.setAttribute(oml::kAttrUnderline, u"1");
  if (style & CCharNode::kStyleStrike) e.setAttribute(oml::kAttrStrike, u"1");
}

// An element named as a math block in either form, asked without making its name: every
// element of every written formula is asked.
bool IsBlock(const xml::Node& n) {
  // The block names are taken straight from entry 0 of the name table. The assertion stops the
  // build if the table is reordered, instead of letting the test match another element.
  constexpr const oml::MathElementNames& kBlock = oml::kMathElementNames[0];
  static_assert(kBlock.kind == oml::MathElement::Block);
  return n.isElementNamed(kBlock.shortName) || n.isElementNamed(kBlock.longName);
}

// Dissolves every math block at or below item into its parent. A tree walk rather than
// a selection: a selection after a change renumbers the whole document.
void UnwrapBlocks(xml::Node item) {
  // The next sibling is fetched before the recursion because a child that is a block removes
  // itself from the list. The children it leaves behind land before that sibling and were already
  // handled inside the recursion, so they need no second visit.
  for (xml::Node c = item.firstChild(); c;) {
    xml::Node next = c.nextSibling();
    if (c.nodeType() == xml::NodeType::Element) UnwrapBlocks(c);
    c = next;
  }
  if (!IsBlock(item)) return;
  // A block without a parent has nowhere to put its children and stays whole. Callers therefore
  // append the item first and unwrap it afterwards.
  xml::Node parent = item.parentNode();
  if (!parent) return;
  while (xml::Node child = item.firstChild()) parent.insertBefore(child, item);
  parent.removeChild(item);
}

// Looks below e but not at e itself, depth first, and stops at the first element marked "not".
bool HasNotStyledDescendant(xml::Node e) {
  for (xml::Node c = e.firstChild(); c; c = c.nextSibling()) {
    if (c.nodeType() != xml::NodeType::Element) continue;
    if (c.getAttribute(oml::kAttrTextStyle) == u"not" || HasNotStyledDescendant(c)) return true;
  }
  return false;
}

}  // namespace

std::u16string_view ArrayOpeningType(int code) {
  for (const ArrayCode& a : kArrayCodes) {
    // The test for 0 keeps the filler rows from answering for a node whose code is 0.
    if (a.code == code && code != 0) return a.opening;
  }
  return {};
}

std::u16string_view ArrayClosingType(int code) {
  for (const ArrayCode& a : kArrayCodes) {
    if (a.code == code && code != 0) return a.closing;
  }
  return {};
}

xml::Node WriteMathUnit(const CCharNode& node, xml::Document doc, const WriterOptions& o) {
  const tagCODEDATA* code = node.CodeData();
  xml::Node unit = doc.createElement(Name(oml::MathElement::Unit));
  // Long-name versions write the character itself for printable ASCII and an entity reference for
  // the rest. The category, entity text and entity attributes of the short form are not written
  // here.
  if (oml::UsesLongNames(Qlt_GetCurrentOmlVersion())) {
    if (code == nullptr) {
      unit.setText(UnicodeText(node));
    } else if (code->unicode == u'\\' || code->unicode < 0x20 || code->unicode > 0x7E) {
      // createEntityReference throws for a name it does not accept. Catching it here lets the rest
      // of the formula be written.
      try {
        unit.appendChild(doc.createEntityReference(std::string_view(code->entityName)));
      } catch (const xml::DomError&) {
        // an unknown entity leaves the unit without that child
      }
    } else {
      unit.setText(std::u16string(1, static_cast<char16_t>(code->unicode)));
    }
  } else if (node.IsPicture() || node.IsTextNode() || code == nullptr) {
    unit.setText(UnicodeText(node));
  } else {
    if (o.readMode != 0) {
      const std::string_view category = code->CategoryName();
      if (!category.empty()) {
        unit.setAttribute(std::u16string_view(u"category"), Lower(category));
        // This mark depends on the record having a category. SetMathTextStyle later finds the
        // "not" and keeps it.
        if (code->code >= kCodeNotStyledFirst && code->code <= kCodeNotStyledLast) {
          unit.setAttribute(oml::kAttrTextStyle, u"not");
        }
      }
      // The comparison uses the record's own capitals, while the category attribute above holds
      // the lower-case form.
      if (category == "Parenthesis" || category == "Function" || category == "BigSymbol") {
        unit.setAttribute(std::u16string_view(u"entity_text"), EntityText(code->entityName));
      }
    }
    const char16_t u = code->unicode;
    // Printable ASCII goes out as the character: 0x41 becomes "A". Accents, the backslash, code
    // 5303 and characters outside 0x20 to 0x7E go out by entity name, with an attribute saying
    // that the text is a name.
    if (!code->IsAccent() && u >= 0x20 && u <= 0x7E && u != u'\\' && code->code != kCodeEntityOnly) {
      const char ascii = static_cast<char>(u);
      unit.setText(std::string_view(&ascii, 1));
    } else {
      SetEntityText(unit, code->entityName);
      unit.setAttribute(oml::kAttrEntity, u"1");
    }
  }
  SetMarks(node, unit, true);
  // The recognition error mark is read from the markup; it goes back with the unit.
  if (node.flags & NF_ERROR) unit.setAttribute(oml::kAttrError, u"1");
  if (code != nullptr && code->styleName != nullptr && code->styleName[0] != '\0') {
    unit.setAttribute(oml::kAttrStyle, EntityText(code->styleName));
  }
  // A cost of 0 is left out, so a missing attribute stands for 0. Reading markup does not carry
  // the cost.
  if (node.Cost() != 0 && o.readMode == 0) unit.setAttribute(oml::kAttrCost, IntText(node.Cost()));
  if (o.ocrMode == 1) SetPositionAttribute(unit, node);
  return unit;
}

// Works in three steps: names the opening delimiter, walks the body to fill the rows and find the
// closing delimiter, then sets the attributes, which need the finished rows for the baseline and
// the counts.
xml::Node WriteMathArray(const CCharNode& node, const CCharNodes& body, xml::Document doc,
                         const WriterOptions& o) {
  xml::Node array = doc.createElement(Name(oml::MathElement::Array));
  // The first row exists before the body is read, so an empty body still gives one row. Separators
  // only add further rows.
  xml::Node current = AppendNewElement(array, Name(oml::MathElement::Elem));
  const bool eqnarray = body.IsEqnArray();
  const tagCODEDATA* opening = DelimiterRecord(node.CodeData());
  std::u16string type(opening != nullptr ? ArrayOpeningType(opening->code) : std::u16string_view());
  // An opening code without a name leaves the type to the body: an equation array gets its
  // numbered or starred name, other arrays get "empty".
  if (type.empty()) {
    type = eqnarray ? (body.IsNumberedEqnArray() ? oml::kArrayEqnarray : oml::kArrayEqnarrayStar) : u"empty";
  }
  std::u16string closing = u"empty";
  const CCharNode* closingNode = nullptr;

  // In a special body a node with character code 0 can separate rows, so it counts as a separator
  // here as well as the newline.
  const bool special = body.IsSpecialArrayBody();
  bool hasSeparator = false;
  for (int i = 0; i < body.GetCount(); ++i) {
    const char32_t c = body.GetItem(i)->GetCharCode();
    if (c == u'\n' || (special && c == 0)) hasSeparator = true;
  }
  // Number of nodes at the end of the body that are not content. An ordinary body with a newline
  // reserves 2, without one 1; a special body reserves 1 or 0. With 5 nodes and a reserve of 2,
  // indices 0 to 2 are content, and 3 and 4 are checked just for the closing flag, so a newline
  // there opens no empty row.
  const int reserve = (hasSeparator ? 2 : 1) - (special ? 1 : 0);
  WriterOptions nested = o;
  // Cells are written without a caret, so nodes inside the array get no cursor mark.
  nested.caretNode = nullptr;
  nested.readMode = NestedReadMode(o.readMode);
  nested.embedPictures = true;

  for (int i = 0; i < body.GetCount(); ++i) {
    const CCharNode* n = body.GetItem(i);
    if (i < body.GetCount() - reserve) {
      const char32_t c = n->GetCharCode();
      // The box style and span tests keep a special body from splitting at nodes that have code 0
      // but are boxes or spans.
      if (c == u'\n' || (c == 0 && special && n->StoredBoxStyle() == 0 && !n->IsSpanNode())) {
        current = AppendNewElement(array, Name(oml::MathElement::Elem));
        continue;
      }
      // Other nodes with code 0 are dropped unless they have something to show: a drawing record
      // on a node that is not null, a ruby box or a yomi.
      if (c == 0 && !((DrawingRecord(*n) != nullptr && !n->IsNull()) || n->IsRubyBox() || n->HasYomi())) {
        continue;
      }
      xml::Node item;
      if (GetNodeXml(*n, item, doc, true, nested) == 0) {
        // Appending comes first because UnwrapBlocks needs a parent to move the children of a
        // block into.
        current.appendChild(item);
        UnwrapBlocks(item);
      }
    } else if (n->flags & NF_ARRAYCLOSE) {
      const tagCODEDATA* record = DelimiterRecord(n->CodeData());
      closing = std::u16string(record != nullptr ? ArrayClosingType(record->code) : std::u16string_view());
      // An unnamed closing code leaves the text empty for an equation array, which suppresses the
      // right delimiter attribute below. Other arrays say "empty" explicitly.
      if (closing.empty() && !eqnarray) closing = u"empty";
      closingNode = n;
    }
  }

  if (node.flags & NF_EXHISSAN) array.setAttribute(oml::kAttrExHissan, u"1");
  // The index counts rows from 0. A negative index means no baseline, and one past the last row
  // marks nothing.
  if (body.baselineIndex >= 0) {
    int k = 0;
    for (xml::Node e = array.firstChild(); e; e = e.nextSibling(), ++k) {
      if (k == body.baselineIndex) {
        e.setAttribute(oml::kAttrBaseline, u"1");
        break;
      }
    }
  }
  array.setAttribute(oml::kAttrType, type);
  SetMarks(node, array, false);
  // A null code record is returned unchanged by DelimiterRecord, so when the pointers differ the
  // node's record is not null and can be read here.
  if (opening != node.CodeData()) {
    // A replaced delimiter keeps the style of its own record.
    if (node.CodeData()->IsBold()) array.setAttribute(oml::kAttrBold, u"1");
    if (node.CodeData()->IsItalic()) array.setAttribute(oml::kAttrItalic, u"1");
  }
  // The right side is written only when it differs from the type. Codes 6528 and 6529 both give
  // "parenthesis", so nothing is added; 6528 without a closing node gives "empty", which is
  // written.
  if (!closing.empty() && closing != type) array.setAttribute(oml::kAttrRightPar, closing);
  if (o.readMode != 0) {
    // Counts units that are direct children of a row. Units inside links or nested arrays do not
    // add to the number of characters.
    int lines = 0, characters = 0, tabs = 0;
    for (xml::Node e = array.firstChild(); e; e = e.nextSibling()) {
      ++lines;
      for (xml::Node u = e.firstChild(); u; u = u.nextSibling()) {
        if (u.nodeType() != xml::NodeType::Element || u.nodeName() != Name(oml::MathElement::Unit)) continue;
        ++characters;
        if (u.text() == oml::kCharTab) ++tabs;
      }
    }
    array.setAttribute(std::u16string_view(u"lines"), IntText(lines));
    array.setAttribute(std::u16string_view(u"characters"), IntText(characters));
    if (tabs > 0) array.setAttribute(std::u16string_view(u"tabstops"), IntText(tabs));
  }
  if (o.ocrMode == 1) {
    SetPositionAttribute(array, node);
    const std::u16string position = NodePositionText(node);
    if (!position.empty()) array.setAttribute(oml::kAttrLeftParPosition, position);
    if (closingNode != nullptr) {
      const std::u16string right = NodePositionText(*closingNode);
      if (!right.empty()) array.setAttribute(oml::kAttrRightParPosition, right);
    }
  }
  return array;
}

void AppendMathLinks(const CCharNode& node, xml::Node item, xml::Document doc, const WriterOptions& o) {
  const bool upper = oml::UsesLongNames(Qlt_GetCurrentOmlVersion());
  WriterOptions nested = o;
  // Unlike the array writer, this keeps the caret in the nested options, so a node inside a script
  // can still carry the cursor mark.
  nested.readMode = NestedReadMode(o.readMode);
  nested.embedPictures = true;
  for (int k = 0; k < node.links.GetCount(); ++k) {
    const CCharNodes* seq = node.links.GetItem(k);
    // The array body is a child sequence too, but WriteMathArray or a table form has already
    // written it.
    if (seq->linkKind == LK_ARRAY) continue;
    xml::Node link = doc.createElement(Name(oml::MathElement::Link));
    link.setAttribute(std::string_view("type"), LinkKindName(seq->linkKind, upper, false));
    if (IsSecondLevelKind(seq->linkKind)) link.setAttribute(oml::kAttrMode, oml::kSecondLevelMode);
    const int count = seq->GetCount();
    for (int i = 0; i < count; ++i) {
      const CCharNode* n = seq->GetItem(i);
      // A null node is still wanted when it carries an array, a ruby box or a yomi, since the
      // content then hangs on the node rather than on its character.
      const bool wanted = !n->IsNull() || n->links.FindLink(LK_ARRAY) != nullptr || n->IsRubyBox() || n->HasYomi();
      if (!wanted || n->HasCodeFlag0008()) continue;
      xml::Node written;
      if (GetNodeXml(*n, written, doc, true, nested) != 0) continue;
      // A caret on the last node of the sequence is recorded on the node before it with the value
      // 2. With 4 nodes, index 2 takes the mark; with a single node the index would be -1 and
      // nothing matches.
      if (o.caretNode != nullptr && o.caretNode == seq->GetLast() && i == count - 2 &&
          written.nodeType() == xml::NodeType::Element) {
        written.setAttribute(oml::kAttrCurPos, u"2");
      }
      link.appendChild(written);
      UnwrapBlocks(written);
    }
    // The link is attached only after its content is known, so a sequence that wrote nothing
    // leaves no empty element.
    if (link.hasChildNodes()) item.appendChild(link);
  }
}

// Must run after the links are appended, since one unstyled element below the item makes the whole
// item "not".
void SetMathTextStyle(const CCharNode& node, xml::Node item) {
  const bool underline = (node.flags & NF_UNDERLINE) != 0;
  const bool strike = (node.flags & NF_STRIKE) != 0;
  if (underline || strike || item.getAttribute(oml::kAttrTextStyle) == u"not") {
    const CCharNode* owner = node.GetParentNode();
    const bool inLine = owner == nullptr || (owner->parent != nullptr && owner->parent->linkKind == LK_VOID);
    // Underline alone on a formula that stands in the line leaves the attribute as it was. Strike,
    // or underline deeper inside a formula, forces "not".
    if (!(underline && !strike && inLine)) item.setAttribute(oml::kAttrTextStyle, u"not");
    return;
  }
  if (HasNotStyledDescendant(item)) {
    item.setAttribute(oml::kAttrTextStyle, u"not");
    return;
  }
  // Stays true for a node without links. An array body or a left script turns it off.
  bool rightOnly = true;
  for (int k = 0; k < node.links.GetCount(); ++k) {
    const int kind = node.links.GetItem(k)->linkKind;
    if (kind != LK_RSUB && kind != LK_RRSUB && kind != LK_RSUP && kind != LK_RRSUP) rightOnly = false;
  }
  // At most one right script may be present: a node with one superscript can be "safe", while one
  // with both a subscript and a superscript is "not".
  const bool safe = rightOnly && node.links.GetCount() <= 1 && node.IsTextStylable();
  item.setAttribute(oml::kAttrTextStyle, safe ? u"safe" : u"not");
}

namespace {

// One cell of an equation array's reading table: the body nodes [from, to) as a `p`
// with a reading unit; an empty cell has a unit of one space at its separator.
xml::Node AppendEqnArrayCell(xml::Node table, const CCharNodes& body, int from, int to, int row, int col,
                             const CCharNode& separator, const WriterOptions& o) {
  xml::Node cell = AppendNewElement(table, oml::kTableCell);
  cell.setAttribute(oml::kTableRow, IntText(row));
  cell.setAttribute(oml::kTableCol, IntText(col));
  xml::Node p = AppendNewElement(cell, oml::kParagraph);
  if (from < to) {
    WriterOptions reading = o;
    reading.caretNode = nullptr;
    reading.readMode = 1;
    WriteParagraphContent(body, p, table.ownerDocument(), from, to, reading);
  }
  // Testing for children rather than for an empty range also covers a range whose nodes wrote
  // nothing.
  if (!p.hasChildNodes()) {
    xml::Node read = AppendNewElement(p, u"read");
    const CCharNodes* line = separator.GetLineBlock();
    // The placeholder points at the separator that ends the cell, covering just that node: flat
    // index 7 gives node_index 7 and next_index 8. A separator outside a line gives -1 as the
    // line.
    read.setAttribute(std::u16string_view(u"line_index"), IntText(line != nullptr ? line->index : -1));
    read.setAttribute(std::u16string_view(u"node_index"), IntText(separator.flatIndex));
    read.setAttribute(std::u16string_view(u"next_index"), IntText(separator.flatIndex + 1));
    read.setAttribute(std::u16string_view(u"empty"), u"1");
    read.setText(std::u16string_view(u" "));
    p.setAttribute(std::u16string_view(u"empty"), u"1");
  }
  for (xml::Node read : p.selectNodes(std::string_view("./read"))) read.setAttribute(std::u16string_view(u"table_cell"), u"1");
  return cell;
}

// The equation-number column: a cell after the last cell of every row, reading "(k)".
void AppendEquationNumbers(xml::Node table) {
  // Reads the counts back from the table, so the caller must have set both attributes before this
  // call.
  const int rows = ReadAttributeInt(table, "row_num", 0);
  const int cols = ReadAttributeInt(table, "column_num", 0);
  table.setAttribute(std::u16string_view(u"column_num"), IntText(cols + 1));
  for (int k = 1; k <= rows; ++k) {
    const std::string pattern = "./cell[@row=" + std::to_string(k) + "&&@col=" + std::to_string(cols) + "]";
    xml::Node last = table.selectSingleNode(std::string_view(pattern));
    if (!last) continue;
    xml::Node unit = last.selectSingleNode(std::string_view("./p/read"));
    xml::Node cell = table.ownerDocument().createElement(oml::kTableCell);
    // Inserting before the next sibling keeps the new cell in its row. After the table's final
    // cell there is no sibling, and the DOM then appends.
    table.insertBefore(cell, last.nextSibling());
    cell.setAttribute(oml::kTableRow, IntText(k));
    cell.setAttribute(oml::kTableCol, IntText(cols + 1));
    xml::Node p = AppendNewElement(cell, oml::kParagraph);
    p.setAttribute(std::u16string_view(u"eqnarray"), u"2");
    xml::Node read = AppendNewElement(p, u"read");
    read.setAttribute(std::u16string_view(u"eqnarray"), u"2");
    // The number has no node of its own, so its unit starts where the cell's first unit ends: a
    // next_index of 12 gives 12 and 13 here.
    const int next = ReadAttributeInt(unit, "next_index", 0);
    read.setAttribute(std::u16string_view(u"line_index"), unit ? unit.getAttribute(std::u16string_view(u"line_index")) : std::u16string());
    read.setAttribute(std::u16string_view(u"node_index"), IntText(next));
    read.setAttribute(std::u16string_view(u"next_index"), IntText(next + 1));
    read.setAttribute(std::u16string_view(u"table_cell"), u"1");
    // The number is now the final unit of the row, so the mark is set here and taken off the
    // content unit.
    read.setAttribute(std::u16string_view(u"last_block"), u"1");
    if (unit) unit.removeAttribute(std::u16string_view(u"last_block"));
    read.setText(text::Utf8ToUtf16("(" + std::to_string(k) + ")"));
  }
}

}  // namespace

xml::Node WriteEqnArrayReadingTable(const CCharNode& node, const CCharNodes& body, xml::Document doc,
                                    const WriterOptions& o) {
  xml::Node table = doc.createElement(oml::kTable);
  // Rows end at NewLine nodes and cells at Tab nodes; the closing node (and the NewLine
  // before it) is no content.
  int count = body.GetCount();
  // The closing node goes first, because the newline to be dropped sits just before it.
  if (count > 0 && (body.GetItem(count - 1)->flags & NF_ARRAYCLOSE)) --count;
  if (count > 0 && body.GetItem(count - 1)->GetCharCode() == u'\n') --count;
  int rows = 0;
  int cols = 0;
  int row = 1;
  int col = 1;
  int from = 0;
  // Runs one step past the content and treats that step as a newline, which closes the last row.
  // For a, Tab, b, newline, c the count is 5 and the cells are (1,1), (1,2) and (2,1), giving 2
  // rows and 2 columns.
  for (int i = 0; i <= count; ++i) {
    // Past the end there is no separator node, so the last content node serves as the position, or
    // the array node itself when the body is empty.
    const CCharNode* n = i < count ? body.GetItem(i) : (count > 0 ? body.GetItem(count - 1) : &node);
    const char32_t c = i < count ? n->GetCharCode() : u'\n';
    if (c != u'\t' && c != u'\n') continue;
    AppendEqnArrayCell(table, body, from, i, row, col, *n, o);
    from = i + 1;
    rows = row;
    cols = std::max(cols, col);
    if (c == u'\t') {
      ++col;
    } else {
      ++row;
      col = 1;
    }
  }
  table.setAttribute(std::u16string_view(u"row_num"), IntText(rows));
  table.setAttribute(std::u16string_view(u"column_num"), IntText(cols));
  const std::u16string value = node.IsNumberedEqnArray() ? u"2" : u"1";
  table.setAttribute(std::u16string_view(u"eqnarray"), value);
  // The marks are set before the number column exists; AppendEquationNumbers marks its own
  // paragraphs and units.
  for (xml::Node marked : table.selectNodes(std::string_view("./cell|./cell/p|./cell/p/read|./cell/p/read/mblock"))) {
    marked.setAttribute(std::u16string_view(u"eqnarray"), value);
  }
  if (node.IsNumberedEqnArray()) AppendEquationNumbers(table);
  return table;
}
