#include "editctl/tables/TrTdElement.h"

#include <algorithm>
#include <string>
#include <vector>

#include "editctl/base/DomHelpers.h"
#include "editctl/tables/TabTable.h"

namespace {

constexpr std::u16string_view kTableName = u"table";
constexpr std::u16string_view kTr = u"tr";
constexpr std::u16string_view kTd = u"td";

bool IsTableElement(xml::Node node) {
  return !node.isNull() && node.nodeType() == xml::NodeType::Element && node.nodeName() == kTableName;
}

std::vector<xml::Node> ChildElements(xml::Node parent, std::u16string_view name) {
  std::vector<xml::Node> out;
  for (xml::Node child = parent.firstChild(); !child.isNull(); child = child.nextSibling()) {
    if (child.nodeType() == xml::NodeType::Element && child.nodeName() == name) out.push_back(child);
  }
  return out;
}

void SetIntAttribute(xml::Node element, std::string_view name, int value) {
  element.setAttribute(name, std::string_view(std::to_string(value)));
}

// The document new children are made in: the element's own, or a new one when it has
// none.
xml::Document DocumentFor(xml::Node element) {
  xml::Document owner = element.ownerDocument();
  return owner.isNull() ? xml::Document() : owner;
}

}  // namespace

xml::Node NthChildElement(xml::Node parent, std::u16string_view name, int n) {
  if (parent.isNull() || n < 0) return xml::Node();
  for (xml::Node child = parent.firstChild(); !child.isNull(); child = child.nextSibling()) {
    if (child.nodeType() != xml::NodeType::Element || child.nodeName() != name) continue;
    if (n-- == 0) return child;
  }
  return xml::Node();
}

int CountChildElements(xml::Node parent, std::u16string_view name) {
  return parent.isNull() ? 0 : static_cast<int>(ChildElements(parent, name).size());
}

xml::Node GetTdElement(xml::Node table, int row, int column) {
  return NthChildElement(NthChildElement(table, kTr, row), kTd, column);
}

void RenumberTableElement(xml::Node table) {
  int rows = 0;
  int widest = 0;
  for (xml::Node tr : ChildElements(table, kTr)) {
    ++rows;
    int j = 0;
    for (xml::Node td : ChildElements(tr, kTd)) {
      ++j;
      SetIntAttribute(td, "row", rows);
      SetIntAttribute(td, "col", j);
    }
    widest = std::max(widest, j);
  }
  SetIntAttribute(table, "row_num", rows);
  SetIntAttribute(table, "column_num", widest);
}

int CopyElementAttributes(xml::Node target, xml::Node source, bool clearFirst) {
  if (target.isNull() || source.isNull()) return 0;
  if (clearFirst) {
    for (xml::NodeList list = target.attributes(); list.length() > 0; list = target.attributes()) {
      target.removeAttributeNode(list.item(0));
    }
  }
  xml::NodeList list = source.attributes();
  int copied = 0;
  for (std::size_t i = 0; i < list.length(); ++i) {
    xml::Node attribute = list.item(i);
    target.setAttribute(std::u16string_view(attribute.nodeName()), std::u16string_view(attribute.nodeValue()));
    ++copied;
  }
  return copied;
}

bool CopyTdAttributes(xml::Node table, int rowTo, int colTo, int rowFrom, int colFrom) {
  xml::Node source = GetTdElement(table, rowFrom, colFrom);
  xml::Node target = GetTdElement(table, rowTo, colTo);
  if (source.isNull() || target.isNull()) return false;
  return CopyElementAttributes(target, source, true) > 0;
}

bool DeleteTableElementColumn(xml::Node table, int n) {
  if (!IsTableElement(table)) return false;
  const int columns = ReadAttributeInt(table, "column_num", 0);
  if (columns > 0) {
    n = std::clamp(n, 0, columns - 1);
    for (xml::Node tr : ChildElements(table, kTr)) {
      xml::Node td = NthChildElement(tr, kTd, n);
      if (!td.isNull()) tr.removeChild(td);
    }
  }
  RenumberTableElement(table);
  return true;
}

bool DeleteTableElementRow(xml::Node table, int n) {
  if (!IsTableElement(table)) return false;
  const int rows = ReadAttributeInt(table, "row_num", 0);
  xml::Node tr = rows > 0 ? NthChildElement(table, kTr, std::clamp(n, 0, rows - 1)) : xml::Node();
  if (tr.isNull()) return false;
  table.removeChild(tr);
  RenumberTableElement(table);
  return true;
}

bool InsertTableElementColumn(xml::Node table, int n) {
  if (!IsTableElement(table)) return false;
  const int columns = std::max(ReadAttributeInt(table, "column_num", 0), 0);
  const int k = std::clamp(n, 0, columns);
  xml::Document doc = DocumentFor(table);
  int r = 0;
  for (xml::Node tr : ChildElements(table, kTr)) {
    xml::Node td = doc.createElement(kTd);
    xml::Node before = k == columns ? xml::Node() : NthChildElement(tr, kTd, k);
    tr.insertBefore(td, before);
    if (k > 0) {
      CopyTdAttributes(table, r, k, r, k - 1);
    } else {
      CopyTdAttributes(table, r, 0, r, 1);
    }
    ++r;
  }
  RenumberTableElement(table);
  return true;
}

bool InsertTableElementRow(xml::Node table, int n) {
  if (!IsTableElement(table)) return false;
  const int columns = std::clamp(ReadAttributeInt(table, "column_num", 0), 0, kMaxTableColumns);
  const int rows = std::max(ReadAttributeInt(table, "row_num", 0), 0);
  xml::Document doc = DocumentFor(table);
  xml::Node tr = doc.createElement(kTr);
  for (int i = 0; i < columns; ++i) tr.appendChild(doc.createElement(kTd));
  const int k = std::clamp(n, 0, rows);
  xml::Node before = k == rows ? xml::Node() : NthChildElement(table, kTr, k);
  table.insertBefore(tr, before);
  const int placed = before.isNull() ? CountChildElements(table, kTr) - 1 : k;
  for (int i = 0; i < columns; ++i) CopyTdAttributes(table, placed, i, placed == 0 ? 1 : placed - 1, i);
  RenumberTableElement(table);
  return true;
}
