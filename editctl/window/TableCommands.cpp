// The control's table commands: rows and columns of the tab table at the caret, a new
// table from the new-table dialog, Tab-separated lines made into a table, and the entries
// of the header dialog and the table editor.
//
// What must stay true:
//  - every change is one undo step, and a refused command leaves no step behind;
//  - a read-only control refuses every command;
//  - a table never goes into a formula: the new-table command asks nothing there.
#include <string>

#include "editctl/base/LibraryModes.h"
#include "editctl/dialogs/InsertTableDialog.h"
#include "editctl/dialogs/TableHeaderSettingDialog.h"
#include "editctl/markup/ParagraphWriter.h"
#include "editctl/model/CharNode.h"
#include "editctl/model/CharNodes.h"
#include "editctl/model/LineBlock.h"
#include "editctl/model/LineBlocks.h"
#include "editctl/model/LinkKind.h"
#include "editctl/tables/NewTableEntry.h"
#include "editctl/tables/TabLinesToTable.h"
#include "editctl/tables/TabTable.h"
#include "editctl/tables/TabTableEdits.h"
#include "editctl/tables/TableEditDialog.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/SpokenTexts.h"
#include "editctl/window/UndoManager.h"
#include "platform/text/Encoding.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/OwnerWindow.h"
#include "platform/win/Messages.h"
#include "speech/ReadStrings.h"
#include "speech/SpeechOutput.h"

namespace {

CLineBlock* LineOf(const CCharNode* node) {
  return node != nullptr ? static_cast<CLineBlock*>(node->GetLineBlock()) : nullptr;
}

bool ReadOnly(const CEditCtrl& c) { return (c.styleFlags & QLS_READONLY) != 0; }

void Speak(const CEditCtrl& c, const char16_t* text) {
  if (c.speechEcho && IsSpeechStarted() && text != nullptr && *text != u'\0') OrvaneVXR_ReadTextW(text, 1, 1);
}

// The node a row or column command works on: from the caret (a tab-table node stands for
// the first node of its content), the ancestor-or-self lying directly in the content of
// the innermost enclosing tab table; null outside one.
CCharNode* TableWorkingNode(CCharNode* caret) {
  CCharNode* n = caret;
  if (IsTabTableNode(n)) {
    const CCharNodes* content = GetTabTableContent(n);
    n = content != nullptr ? content->GetFirst() : nullptr;
  }
  for (; n != nullptr; n = n->GetParentNode()) {
    if (IsTabTableNode(n->GetParentNode()) && n->GetLinkKind() == LK_ARRAY) return n;
  }
  return nullptr;
}

using TablePartEdit = bool (*)(CCharNodes& body, CCharNode* node, bool side, CCharNode** caret);

// A row or column inserted or deleted at the caret, the caret's line kept whole for undo.
bool EditTablePart(CEditCtrl& c, TablePartEdit edit, bool side, const char16_t* spoken) {
  if (ReadOnly(c)) return false;
  CCharNode* node = TableWorkingNode(c.caretNode);
  CLineBlock* line = LineOf(node);
  if (node == nullptr || line == nullptr || node->parent == nullptr) return false;
  CCharNodes& body = *node->parent;
  UndoTransaction transaction(c.undoManager);
  c.undoManager.RecordLineContents(*line, node);
  CCharNode* caret = nullptr;
  if (!edit(body, node, side, &caret)) return false;
  transaction.Commit();
  line->MarkChanged();
  c.lines.RebuildAllFlatNodes();
  if (caret == nullptr) caret = body.GetFirst();
  c.caretNode = c.anchorNode = caret;
  c.Reformat(1, 1);
  c.SetSelection(caret, caret, 0, 1);
  c.InvalidateRect(nullptr, true);
  Speak(c, spoken);
  c.NotifyParent(EN_UPDATE);
  return true;
}

// One column insertion at a time: its re-layout and selection may bring messages that
// would insert again into a table being rebuilt.
bool columnInsertRunning = false;

class ColumnInsertScope {
 public:
  ColumnInsertScope() { columnInsertRunning = true; }
  ~ColumnInsertScope() { columnInsertRunning = false; }
  ColumnInsertScope(const ColumnInsertScope&) = delete;
  ColumnInsertScope& operator=(const ColumnInsertScope&) = delete;
};

}  // namespace

bool CEditCtrl::InsertTableRow(bool below) {
  return EditTablePart(
      *this, [](CCharNodes& b, CCharNode* n, bool s, CCharNode** c) { return InsertTableRowAt(b, n, s, c); }, below,
      QRDSTR_ReadTableRowInsert);
}

bool CEditCtrl::DeleteTableRow() {
  return EditTablePart(
      *this, [](CCharNodes& b, CCharNode* n, bool, CCharNode** c) { return DeleteTableRowAt(b, n, c); }, false,
      QRDSTR_ReadTableRowDelete);
}

bool CEditCtrl::InsertTableColumn(bool after) {
  if (columnInsertRunning) return false;
  const ColumnInsertScope running;
  return EditTablePart(
      *this, [](CCharNodes& b, CCharNode* n, bool s, CCharNode** c) { return InsertTableColumnAt(b, n, s, c); }, after,
      QRDSTR_ReadTableColumnInsert);
}

bool CEditCtrl::DeleteTableColumn() {
  return EditTablePart(
      *this, [](CCharNodes& b, CCharNode* n, bool, CCharNode** c) { return DeleteTableColumnAt(b, n, c); }, false,
      QRDSTR_ReadTableColumnDelete);
}

bool CEditCtrl::InsertNewTable() {
  if (ReadOnly(*this) || caretNode == nullptr || caretNode->GetDisplayLevel() != 0) return false;
  CInsertTableDialog dialog(ui::ResolveOwner(hwnd));
  if (dialog.DoModal() != IDOK) return false;
  if (dialog.Rows() < 1 && dialog.Columns() < 1) return false;
  NewTableShape shape;
  shape.rows = dialog.Rows();
  shape.columns = dialog.Columns();
  shape.arrayTable = Qlt_IsArrayTableMode();
  shape.headerRows = dialog.HeaderRows();
  shape.headerColumns = dialog.HeaderColumns();
  if (dialog.UseBackground()) shape.headerRgb = dialog.BackgroundColor();
  shape.halfTransparent = dialog.UseHalftone();
  const xml::Node table = MakeNewTableElement(shape);
  if (table.isNull()) return false;
  return InsertFragment(kInsertAtCaret, table, true, nullptr, true) != 0;
}

bool CEditCtrl::ConvertTabLinesToTable(bool editorTable) {
  if (ReadOnly(*this)) return false;
  TabLinesRange range;
  const TabLinesProblem problem = CheckTabLines(lines, GetSelectionStart(), GetSelectionEnd(), &range);
  if (problem != TabLinesProblem::None) {
    MessageBoxW(hwnd, TabLinesProblemText(problem).c_str(), nullptr, MB_ICONERROR | MB_OK);
    return false;
  }
  TabLinesTableOptions options;
  options.editorForm = editorTable;
  options.fontFace = FaceName();
  options.fontPoints = PointSize();
  const xml::Node paragraph = BuildTabLinesTable(lines, range, options);
  CLineBlock* first = lines.GetItem(range.firstLine);
  CLineBlock* last = lines.GetItem(range.lastLine);
  // The lines' content and the breaks between them; the last line's end stays.
  SetSelection(last->GetLast(), first->GetFirst(), 0, 0);
  return InsertFragment(kInsertAtCaret, paragraph, true, nullptr, true) != 0;
}

namespace {

// The table the caret stands in: the nearest tab table around it (or the tab table node
// itself), else a table picture at the caret; null outside a table.
CCharNode* TableAtCaret(CCharNode* caret) {
  if (caret == nullptr) return nullptr;
  if (IsTabTableNode(caret)) return caret;
  if (CCharNode* table = GetEnclosingTableNode(caret)) return table;
  return caret->HasTable() ? caret : nullptr;
}

// The table node written as the document writer writes it: a cell-form `table` element
// in a document of its own (pictures in cells carried inline), or null.
xml::Node CellFormTableOf(const CCharNode& node) {
  if (node.parent == nullptr) return xml::Node();
  WriterOptions options;
  options.embedPictures = true;
  xml::Node paragraph;
  if (MakeParagraphElement(*node.parent, paragraph, xml::Document::null(), node.index, node.index + 1, options) != 0)
    return xml::Node();
  for (xml::Node child = paragraph.firstChild(); child; child = child.nextSibling()) {
    if (child.isElementNamed(u"table")) return child;
  }
  return xml::Node();
}

}  // namespace

// The header dialog edits the header attributes of the table's tr/td element in place;
// the line is kept for undo first, so OK is one undo step and Cancel leaves none.
bool CEditCtrl::ShowTableHeaderDialog() {
  if (ReadOnly(*this)) return false;
  CCharNode* table = TableAtCaret(caretNode);
  CLineBlock* line = LineOf(table);
  if (table == nullptr || line == nullptr) return false;
  // A tab table keeps its tr/td element with its content, a table picture with the node.
  CCharNodes* content = GetTabTableContent(table);
  const xml::Node element = content != nullptr  ? content->element
                            : table->HasTable() ? table->TableData()->element
                                                : xml::Node();
  if (element.isNull()) return false;
  UndoTransaction transaction(undoManager);
  undoManager.RecordLineContents(*line, table);
  CTableHeaderSettingDlg dialog(ui::ResolveOwner(hwnd), element);
  if (dialog.DoModal() != IDOK) return false;
  transaction.Commit();
  line->MarkChanged();
  styleWord |= SW_MODIFIED;
  Reformat(1, 1);
  InvalidateRect(nullptr, true);
  NotifyParent(EN_UPDATE);
  return true;
}

// The table at the caret in the table editor. The editor works on a copy; OK puts the
// edited table in place of the old one through the insertion core, one undo step;
// Cancel leaves the document as it was.
bool CEditCtrl::EditTableInTableEditor() {
  if (ReadOnly(*this)) return false;
  CCharNode* table = TableAtCaret(caretNode);
  if (table == nullptr || table->parent == nullptr) return false;
  CCharNode* after = table->parent->GetItem(table->index + 1);
  const xml::Node element = CellFormTableOf(*table);
  if (after == nullptr || element.isNull()) return false;
  const bool inLine = IsTabTableNode(table);
  COrvaneTableEditDlg editor(ui::ResolveOwner(hwnd), inLine);
  editor.SetDocumentFace(text::Utf8ToUtf16(FaceName()));
  if (editor.SetTableElement(element) == 0) {
    // Said, so that the user knows why no editor opens.
    if (!editor.Refusal().empty()) {
      ui::MessageBoxRequest box;
      box.owner = hwnd;
      box.text = editor.Refusal();
      box.caption = u"OrvaneTableEditor";
      box.type = MB_OK | MB_ICONWARNING;
      ui::ShowMessageBox(std::move(box));
    }
    return false;
  }
  if (editor.DoModal() != IDOK) return false;
  xml::Node edited;
  if (editor.GetTableElement(&edited) == 0 || edited.isNull()) return false;
  // The editor's table comes back in the form it went in: in line, or as a picture.
  if (inLine) edited.setAttribute(std::string_view("use_marray_data"), std::string_view("1"));
  SetSelection(after, table, 0, 0);
  return InsertFragment(kInsertAtCaret, edited, true, nullptr, true) != 0;
}
