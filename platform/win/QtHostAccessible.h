// The host widget as assistive technology sees it. A host whose window (or a window
// below it) has an AccessibleTableProvider is a table of cells (a grid); one with an
// AccessibleTextProvider is an editable multi-line text: Qt's text
// interface reads the provider, and the host posts Qt's text events (inserted, removed,
// caret moved, selection changed) after the window raises NotifyWinEvent, so that Orca
// and braille displays follow the caret beside the program's own speech. A host without
// a provider is a plain client area.
//
// The events are posted once the window's own handling is over (the next turn of the
// event loop), so that one keystroke that changes the text, moves the caret and selects
// gives one consistent set of events: the text change first, then the selection, then
// the caret. Nothing of this runs while no assistive technology listens: the provider
// builds its text only when asked.
#pragma once

#include <QAccessibleWidget>
#include <map>
#include <utility>

#include "platform/win/types.h"

class QAccessibleEvent;

namespace win {

class AccessibleTableProvider;
class AccessibleTextProvider;
class QtWindowHost;

// Where hosts send their accessibility events: Qt's accessibility (which passes them to
// the platform's bridge only while an assistive technology listens) when null, the
// default. Tests hand in a recorder, since the offscreen platform has no bridge; while
// one is set the hosts keep their text state as if something listened.
using AccessibleEventSink = void (*)(QAccessibleEvent* event);
void SetAccessibleEventSink(AccessibleEventSink sink);
// Whether hosts post events: an assistive technology listens, or a sink is set.
bool AccessibleEventsWanted();

// Registers the interface below as the one for QtWindowHost; done by the first host.
void InstallHostAccessibleFactory();

class QtHostAccessible : public QAccessibleWidget, public QAccessibleTextInterface, public QAccessibleTableInterface {
 public:
  explicit QtHostAccessible(QtWindowHost* host);
  ~QtHostAccessible() override;

  using QAccessibleWidget::text;  // the name and description beside the text's ranges
  QAccessible::Role role() const override;
  QAccessible::State state() const override;
  void* interface_cast(QAccessible::InterfaceType type) override;

  // --- QAccessibleTextInterface: offsets of the provider's text, screen coordinates ---
  void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
  int selectionCount() const override;
  void addSelection(int startOffset, int endOffset) override;
  void removeSelection(int selectionIndex) override;
  void setSelection(int selectionIndex, int startOffset, int endOffset) override;
  int cursorPosition() const override;
  void setCursorPosition(int position) override;
  QString text(int startOffset, int endOffset) const override;
  // Lines and paragraphs are the provider's lines with their '\n'; characters, words and
  // sentences are found within the line that holds the offset, so that no question
  // builds the whole text.
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                           int* endOffset) const override;
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                          int* endOffset) const override;
  QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                       int* endOffset) const override;
  int characterCount() const override;
  QRect characterRect(int offset) const override;
  int offsetAtPoint(const QPoint& point) const override;
  // The window keeps its caret in view by itself; nothing scrolls to a range it does not
  // select.
  void scrollToSubstring(int startIndex, int endIndex) override;
  // No text attributes are offered, so the whole text is one run of them: a screen
  // reader builds what it says of a line from the runs that cover it (Orca said every
  // line without its last character while the run was the offset alone). An offset
  // outside the text has no run (-1, -1).
  QString attributes(int offset, int* startOffset, int* endOffset) const override;

  // --- A host whose window (or a window below it) has an AccessibleTableProvider is a
  // table whose children are its cells, row by row, each a table cell with a text (what
  // the cell holds, formulas as their words), its place, selected state and box. Asked
  // each time, so that a grid made after the host is found. ---
  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* caption() const override { return nullptr; }
  QAccessibleInterface* summary() const override { return nullptr; }
  QAccessibleInterface* cellAt(int row, int column) const override;
  int selectedCellCount() const override;
  QList<QAccessibleInterface*> selectedCells() const override;
  QString columnDescription(int) const override { return {}; }
  QString rowDescription(int) const override { return {}; }
  int selectedColumnCount() const override { return 0; }
  int selectedRowCount() const override { return 0; }
  int columnCount() const override;
  int rowCount() const override;
  QList<int> selectedColumns() const override { return {}; }
  QList<int> selectedRows() const override { return {}; }
  bool isColumnSelected(int) const override { return false; }
  bool isRowSelected(int) const override { return false; }
  // The grid's own keys select; a screen reader's requests change nothing.
  bool selectRow(int) override { return false; }
  bool selectColumn(int) override { return false; }
  bool unselectRow(int) override { return false; }
  bool unselectColumn(int) override { return false; }
  void modelChange(QAccessibleTableModelChangeEvent*) override {}

  // What the cells ask of their table.
  AccessibleTableProvider* TableProvider(HWND* owner = nullptr) const;
  // The cell's box on the screen; empty when it has none.
  QRect CellScreenRect(int row, int column) const;

  // Posts what changed since the last call: the text, then the selection, then the caret.
  void Sync();

 private:
  QtWindowHost* Host() const;
  AccessibleTextProvider* Provider(HWND* owner = nullptr) const;
  // The unit of the boundary type that holds offset, as [*start, *end); false (both -1)
  // when there is none.
  bool UnitAt(AccessibleTextProvider& provider, int offset, QAccessible::TextBoundaryType type, int* start,
              int* end) const;
  // The unit at offset (step 0), or the one before (-1) or after (1) it.
  QString TextNear(int offset, QAccessible::TextBoundaryType type, int step, int* startOffset, int* endOffset) const;
  // Between the owner window's client coordinates and the screen.
  QPoint ClientOrigin(HWND owner) const;

  // The cells made so far by their top-left slot, registered with Qt's cache.
  mutable std::map<std::pair<int, int>, QAccessible::Id> cells_;
  int postedCaret_ = -1;
  int postedSelectionStart_ = -1;
  int postedSelectionEnd_ = -1;
};

}  // namespace win
