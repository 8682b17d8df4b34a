/*
 * Presents a hosted window to screen readers through Qt's accessibility interfaces, as editable
 * text or as a table of cells, depending on which provider the host finds. Queries ask the host
 * for the provider anew instead of keeping one, and answer with an empty, zero or -1 result when
 * there is none. Sync works the other way: it takes the pending text change, compares selection
 * and caret with those last posted, and sends the differences through Post. Table cells are made
 * on demand by cellAt, registered with QAccessible and remembered by id in cells_; they read their
 * content back through the table that made them, whose destructor deletes them.
 */
#include "platform/win/QtHostAccessible.h"

#include <QAccessible>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <string>

#include "platform/win/AccessibleText.h"
#include "platform/win/QtHost.h"
#include "platform/win/Window.h"

namespace win {

namespace {

// While this is set, Post sends events here instead of to QAccessible.
AccessibleEventSink eventSink = nullptr;

// The length is passed along, so a null character inside the text does not cut it short. Both
// sides count UTF-16 units, which lets provider offsets serve as QString offsets unchanged.
QString ToQString(const std::u16string& text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// The events live on the caller's stack, so a sink must copy what it wants to keep beyond the
// call.
void Post(QAccessibleEvent& event) {
  if (eventSink)
    eventSink(&event);
  else
    QAccessible::updateAccessibility(&event);
}

// Returning null tells Qt that this factory does not serve the class, so that it can try others.
QAccessibleInterface* HostFactory(const QString& className, QObject* object) {
  if (className != QLatin1String(QtWindowHost::staticMetaObject.className())) return nullptr;
  auto* host = qobject_cast<QtWindowHost*>(object);
  return host ? new QtHostAccessible(host) : nullptr;
}

// One cell of a host's table: its text is what the cell holds, read whole.
class HostTableCell : public QAccessibleInterface,
                      public QAccessibleTableCellInterface,
                      public QAccessibleTextInterface {
 public:
  // row and column must be the first row and column of a cell, as cellAt passes them: isValid
  // turns false for a position inside a span.
  HostTableCell(QtHostAccessible* table, int row, int column) : table_(table), row_(row), column_(column) {}

  // The grid can change after the cell was handed out. If (2,3) is merged into a cell that begins
  // at (2,2), CellAt reports first column 2 for it, and this object stops being valid.
  bool isValid() const override {
    int firstRow = 0, firstColumn = 0, rows = 0, columns = 0;
    AccessibleTableProvider* provider = table_->TableProvider();
    return provider != nullptr && provider->CellAt(row_, column_, &firstRow, &firstColumn, &rows, &columns) &&
           firstRow == row_ && firstColumn == column_;
  }
  // A cell has no QObject behind it, so Qt cannot find or delete it by way of one; it lives by its
  // registered id.
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return table_->window(); }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override { return table_; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text t) const override { return t == QAccessible::Name ? Text() : QString(); }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override { return table_->CellScreenRect(row_, column_); }
  QAccessible::Role role() const override { return QAccessible::Cell; }
  // Focus here means the provider's current cell, not Qt's keyboard focus, which stays with the
  // host widget.
  QAccessible::State state() const override {
    QAccessible::State s;
    s.selectable = true;
    s.focusable = true;
    AccessibleTableProvider* provider = table_->TableProvider();
    if (provider == nullptr) return s;
    s.selected = provider->IsCellSelected(row_, column_);
    s.focused = provider->IsCellCurrent(row_, column_);
    return s;
  }
  // The cast to the particular base matters: with several base classes each has its own address
  // inside the object, and a void pointer made from plain this would be read as the wrong one.
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TableCellInterface) return static_cast<QAccessibleTableCellInterface*>(this);
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return nullptr;
  }

  // --- QAccessibleTableCellInterface ---
  bool isSelected() const override { return state().selected; }
  QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
  QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
  int columnIndex() const override { return column_; }
  int rowIndex() const override { return row_; }
  int columnExtent() const override { return Spans().second; }
  int rowExtent() const override { return Spans().first; }
  QAccessibleInterface* table() const override { return table_; }

  // --- QAccessibleTextInterface: the cell's text, no caret and no selection ---
  void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  // A negative end means the end of the text, and an end before the start gives an empty string.
  // With "abcde", (2, -1) gives "cde" and (4, 2) gives "".
  QString text(int startOffset, int endOffset) const override {
    const QString whole = Text();
    const int start = std::clamp(startOffset, 0, static_cast<int>(whole.size()));
    const int end =
        endOffset < 0 ? static_cast<int>(whole.size()) : std::clamp(endOffset, start, static_cast<int>(whole.size()));
    return whole.mid(start, end - start);
  }
  int characterCount() const override { return static_cast<int>(Text().size()); }
  QRect characterRect(int) const override { return {}; }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  // The whole text is one run without attributes, reported as 0 to count. An offset outside the
  // text gives -1 for both ends.
  QString attributes(int offset, int* startOffset, int* endOffset) const override {
    const int count = characterCount();
    *startOffset = offset < 0 || offset > count ? -1 : 0;
    *endOffset = offset < 0 || offset > count ? -1 : count;
    return {};
  }

 private:
  QString Text() const {
    AccessibleTableProvider* provider = table_->TableProvider();
    return provider != nullptr ? ToQString(provider->CellText(row_, column_)) : QString();
  }
  // Rows first, then columns. A position the provider no longer knows counts as a single cell, so
  // the extents do not drop to zero.
  std::pair<int, int> Spans() const {
    int firstRow = 0, firstColumn = 0, rows = 1, columns = 1;
    AccessibleTableProvider* provider = table_->TableProvider();
    if (provider == nullptr || !provider->CellAt(row_, column_, &firstRow, &firstColumn, &rows, &columns))
      return {1, 1};
    return {rows, columns};
  }

  // Not owned. The table deletes the cells registered in cells_ when it is destroyed.
  QtHostAccessible* table_;
  int row_;
  int column_;
};

// Whether the finder stands at the start or end of an item (a word, a sentence, a
// character), not at a boundary inside white space or punctuation runs.
bool AtItemEdge(const QTextBoundaryFinder& finder) {
  return (finder.boundaryReasons() & (QTextBoundaryFinder::StartOfItem | QTextBoundaryFinder::EndOfItem)) != 0;
}

}  // namespace

void SetAccessibleEventSink(AccessibleEventSink sink) { eventSink = sink; }

// An installed sink counts as a listener even when no assistive technology has activated
// QAccessible.
bool AccessibleEventsWanted() { return eventSink != nullptr || QAccessible::isActive(); }

// The initialiser of the static runs once, so repeated calls install the factory a single time.
void InstallHostAccessibleFactory() {
  static const bool installed = [] {
    QAccessible::installFactory(&HostFactory);
    return true;
  }();
  (void)installed;
}

// Client is the role that role() falls back to when the window has neither a text nor a table
// provider.
QtHostAccessible::QtHostAccessible(QtWindowHost* host) : QAccessibleWidget(host, QAccessible::Client) {
  // Asking once makes the window keep its text and tell of its changes from now on:
  // something is about to read it.
  Provider();
}

// Null once the object is no longer a QtWindowHost, which is why the callers test the result.
QtWindowHost* QtHostAccessible::Host() const { return qobject_cast<QtWindowHost*>(object()); }

AccessibleTextProvider* QtHostAccessible::Provider(HWND* owner) const {
  QtWindowHost* host = Host();
  return host ? host->TextProvider(owner) : nullptr;
}

// Text wins over table: a window with both providers is announced as editable text, although
// interface_cast still offers both interfaces.
QAccessible::Role QtHostAccessible::role() const {
  if (Provider()) return QAccessible::EditableText;
  return TableProvider() ? QAccessible::Table : QAccessibleWidget::role();
}

QAccessible::State QtHostAccessible::state() const {
  QAccessible::State s = QAccessibleWidget::state();
  if (AccessibleTextProvider* provider = Provider()) {
    s.multiLine = true;
    s.selectableText = true;
    const bool readOnly = provider->IsReadOnly();
    s.readOnly = readOnly;
    s.editable = !readOnly;
  }
  return s;
}

// Text and table are offered only while a provider answers, so the result for the same object can
// change as the windows below the host change.
void* QtHostAccessible::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::TextInterface && Provider()) return static_cast<QAccessibleTextInterface*>(this);
  if (type == QAccessible::TableInterface && TableProvider()) return static_cast<QAccessibleTableInterface*>(this);
  return QAccessibleWidget::interface_cast(type);
}

// There is at most one selection, with index 0. The offsets are zeroed first, so another index or
// a missing selection yields 0, 0.
void QtHostAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
  *startOffset = *endOffset = 0;
  AccessibleTextProvider* provider = Provider();
  if (selectionIndex != 0 || !provider) return;
  int start = 0, end = 0;
  if (provider->Selection(&start, &end)) {
    *startOffset = start;
    *endOffset = end;
  }
}

int QtHostAccessible::selectionCount() const {
  AccessibleTextProvider* provider = Provider();
  int start = 0, end = 0;
  return provider && provider->Selection(&start, &end) ? 1 : 0;
}

// With a single selection to work on, adding one replaces the one that is there.
void QtHostAccessible::addSelection(int startOffset, int endOffset) { setSelection(0, startOffset, endOffset); }

// Collapses the selection onto the caret, which leaves the caret where it stands.
void QtHostAccessible::removeSelection(int selectionIndex) {
  AccessibleTextProvider* provider = Provider();
  if (selectionIndex != 0 || !provider) return;
  const int caret = provider->CaretOffset();
  provider->SetSelection(caret, caret);
}

void QtHostAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
  if (AccessibleTextProvider* provider = Provider(); provider && selectionIndex == 0)
    provider->SetSelection(startOffset, endOffset);
}

int QtHostAccessible::cursorPosition() const {
  AccessibleTextProvider* provider = Provider();
  return provider ? provider->CaretOffset() : 0;
}

void QtHostAccessible::setCursorPosition(int position) {
  if (AccessibleTextProvider* provider = Provider()) provider->SetSelection(position, position);
}

QString QtHostAccessible::text(int startOffset, int endOffset) const {
  AccessibleTextProvider* provider = Provider();
  return provider ? ToQString(provider->Text(startOffset, endOffset)) : QString();
}

int QtHostAccessible::characterCount() const {
  AccessibleTextProvider* provider = Provider();
  return provider ? provider->CharacterCount() : 0;
}

// Finds the unit of the given type around offset, as the half-open range start to end in document
// offsets; on false both are -1. Words, sentences and characters are sought within one line, so
// the work grows with the line and not with the document. Example: a line starting at 10 holds
// "one two\n" and offset is 15. The finder starts at 5, goes back to the edge at 4 and on to the
// edge at 7, which gives 14 to 17, "two".
bool QtHostAccessible::UnitAt(AccessibleTextProvider& provider, int offset, QAccessible::TextBoundaryType type,
                              int* start, int* end) const {
  *start = *end = -1;
  const int count = provider.CharacterCount();
  // An offset equal to count passes here, because the caret may stand behind the last character
  // and still be on a line. Empty text has no unit of any type.
  if (offset < 0 || offset > count || count == 0) return false;
  if (type == QAccessible::NoBoundary) {
    *start = 0;
    *end = count;
    return true;
  }
  const int line = provider.LineAt(offset);
  const int lineStart = provider.LineStart(line);
  const int lineEnd = std::min(provider.LineStart(line + 1), count);  // with its '\n'
  // A paragraph is treated as a line; both include the line break that ends them.
  if (type == QAccessible::LineBoundary || type == QAccessible::ParagraphBoundary) {
    *start = lineStart;
    *end = lineEnd;
    return true;
  }
  if (offset == count) return false;  // no character, word or sentence stands at the end
  QTextBoundaryFinder::BoundaryType finderType = QTextBoundaryFinder::Grapheme;
  if (type == QAccessible::WordBoundary) finderType = QTextBoundaryFinder::Word;
  if (type == QAccessible::SentenceBoundary) finderType = QTextBoundaryFinder::Sentence;
  const QString lineText = ToQString(provider.Text(lineStart, lineEnd));
  QTextBoundaryFinder finder(finderType, lineText);
  // The finder counts from the start of the line, so lineStart is taken off here and added back to
  // its results.
  finder.setPosition(offset - lineStart);
  // The loops have no body because their conditions move the finder. This one goes back to the
  // nearest item edge, or to the beginning of the line if it meets none.
  while (!AtItemEdge(finder) && finder.toPreviousBoundary() > 0) {
  }
  *start = lineStart + std::max<qsizetype>(0, finder.position());
  while (finder.toNextBoundary() >= 0 && finder.position() < lineText.size() && !AtItemEdge(finder)) {
  }
  *end = lineStart + (finder.position() < 0 ? static_cast<int>(lineText.size()) : static_cast<int>(finder.position()));
  // Keeps the unit from being empty: TextNear continues at its end, and an empty unit would bring
  // it back to the same place.
  if (*end <= *start) *end = std::min(*start + 1, lineEnd);
  return true;
}

QString QtHostAccessible::TextNear(int offset, QAccessible::TextBoundaryType type, int step, int* startOffset,
                                   int* endOffset) const {
  *startOffset = *endOffset = -1;
  AccessibleTextProvider* provider = Provider();
  if (!provider) return QString();
  const int count = provider->CharacterCount();
  // -1 stands for the end of the text.
  if (offset == -1) offset = count;
  if (step != 0) {
    // The unit that holds offset (at the very end, where no character stands, the end
    // itself), then its neighbour on that side.
    int start = offset, end = offset;
    if (!UnitAt(*provider, offset, type, &start, &end)) {
      if (offset != count) return QString();
      start = end = count;
    }
    // Nothing lies before the first unit or after the last one; the offsets are then still the -1
    // set at the top.
    if (step < 0 ? start <= 0 : end >= count) return QString();
    // start - 1 is the last position of the unit before, and end, being exclusive, is the first
    // position of the unit after.
    offset = step < 0 ? start - 1 : end;
  }
  if (!UnitAt(*provider, offset, type, startOffset, endOffset)) return QString();
  return ToQString(provider->Text(*startOffset, *endOffset));
}

QString QtHostAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                       int* endOffset) const {
  return TextNear(offset, boundaryType, 0, startOffset, endOffset);
}

QString QtHostAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                           int* endOffset) const {
  return TextNear(offset, boundaryType, -1, startOffset, endOffset);
}

QString QtHostAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                          int* endOffset) const {
  return TextNear(offset, boundaryType, 1, startOffset, endOffset);
}

// The owner may be a child of the hosted window. Only the distance between the two client origins
// is used, and Qt maps it to the screen, so the two systems need not agree on screen coordinates.
// With the owner at (130,220) and the hosted window at (100,200), the point (30,20) of the widget
// is mapped.
QPoint QtHostAccessible::ClientOrigin(HWND owner) const {
  QtWindowHost* host = Host();
  if (!host || !host->window()) return QPoint();
  POINT origin{0, 0};
  ClientToScreen(owner, &origin);
  POINT top{0, 0};
  ClientToScreen(host->window(), &top);
  return host->mapToGlobal(QPoint(origin.x - top.x, origin.y - top.y));
}

// The rectangle is relative to the window that answered, hence the owner's origin. Its right and
// bottom edges are exclusive: 10 to 18 is 8 wide.
QRect QtHostAccessible::characterRect(int offset) const {
  HWND owner = nullptr;
  AccessibleTextProvider* provider = Provider(&owner);
  RECT r;
  if (!provider || !provider->CharacterRect(offset, &r)) return QRect();
  return QRect(ClientOrigin(owner) + QPoint(r.left, r.top), QSize(r.right - r.left, r.bottom - r.top));
}

// The reverse of characterRect: the screen point is brought into the owner's client coordinates
// before the provider sees it.
int QtHostAccessible::offsetAtPoint(const QPoint& point) const {
  HWND owner = nullptr;
  AccessibleTextProvider* provider = Provider(&owner);
  if (!provider) return -1;
  const QPoint client = point - ClientOrigin(owner);
  return provider->OffsetAtPoint(POINT{client.x(), client.y()});
}

void QtHostAccessible::scrollToSubstring(int, int) {}

// Describes the text as one run without attributes, as the table cells do.
QString QtHostAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
  AccessibleTextProvider* provider = Provider();
  const int count = provider ? provider->CharacterCount() : 0;
  if (offset < 0 || offset > count) {
    *startOffset = *endOffset = -1;
  } else {
    *startOffset = 0;
    *endOffset = count;
  }
  return QString();
}

// Posts what changed since the last call. The text change goes first, because the selection and
// caret offsets that follow refer to the text after it.
void QtHostAccessible::Sync() {
  AccessibleTextProvider* provider = Provider();
  QObject* host = object();
  if (!provider || !host) return;
  AccessibleTextChange change;
  if (provider->TakeTextChange(&change)) {
    const QString removed = ToQString(change.removed);
    const QString inserted = ToQString(change.inserted);
    // A replacement is one update event: "ab" replaced by "c" at 5 is posted once at position 5,
    // not as a removal and an insertion. If both strings are empty, nothing is posted.
    if (!removed.isEmpty() && !inserted.isEmpty()) {
      QAccessibleTextUpdateEvent event(host, change.position, removed, inserted);
      Post(event);
    } else if (!removed.isEmpty()) {
      QAccessibleTextRemoveEvent event(host, change.position, removed);
      Post(event);
    } else if (!inserted.isEmpty()) {
      QAccessibleTextInsertEvent event(host, change.position, inserted);
      Post(event);
    }
  }
  int start = -1, end = -1;
  // No selection is recorded as -1, -1, so losing the selection differs from the last posted state
  // and is itself reported, once.
  if (!provider->Selection(&start, &end)) start = end = -1;
  const int caret = provider->CaretOffset();
  if (start != postedSelectionStart_ || end != postedSelectionEnd_) {
    // Stored before posting, so a Sync entered again while the event is delivered does not post
    // the same selection twice.
    postedSelectionStart_ = start;
    postedSelectionEnd_ = end;
    QAccessibleTextSelectionEvent event(host, start, end);
    // The event would otherwise take the selection's end as the cursor, which is wrong when the
    // caret stands at its start.
    event.setCursorPosition(caret);
    Post(event);
  }
  // Tested apart from the selection: a change that moves both posts two events.
  if (caret != postedCaret_) {
    postedCaret_ = caret;
    QAccessibleTextCursorEvent event(host, caret);
    Post(event);
  }
}

// --- the table of a grid window ---

QtHostAccessible::~QtHostAccessible() {
  // Cells have no QObject whose end would remove them from Qt's registry, and they point back to
  // this table, so they must go with it.
  for (const auto& [slot, id] : cells_) QAccessible::deleteAccessibleInterface(id);
}

AccessibleTableProvider* QtHostAccessible::TableProvider(HWND* owner) const {
  auto* host = qobject_cast<QtWindowHost*>(object());
  return host != nullptr ? host->TableProvider(owner) : nullptr;
}

// Gives screen coordinates by the same route as ClientOrigin, with the cell's corner added before
// Qt maps the point. Without a provider or a rectangle for the cell the result is an empty
// rectangle.
QRect QtHostAccessible::CellScreenRect(int row, int column) const {
  auto* host = qobject_cast<QtWindowHost*>(object());
  HWND owner = nullptr;
  AccessibleTableProvider* provider = TableProvider(&owner);
  RECT box{};
  if (host == nullptr || provider == nullptr || !provider->CellRect(row, column, &box)) return {};
  POINT origin{0, 0};
  ClientToScreen(owner, &origin);
  POINT top{0, 0};
  ClientToScreen(host->window(), &top);
  const QPoint at = host->mapToGlobal(QPoint(origin.x - top.x + box.left, origin.y - top.y + box.top));
  return QRect(at, QSize(box.right - box.left, box.bottom - box.top));
}

int QtHostAccessible::rowCount() const {
  AccessibleTableProvider* provider = TableProvider();
  return provider != nullptr ? provider->RowCount() : 0;
}

int QtHostAccessible::columnCount() const {
  AccessibleTableProvider* provider = TableProvider();
  return provider != nullptr ? provider->ColumnCount() : 0;
}

// Counts grid positions, not distinct cells: 3 rows of 4 columns make 12 children, including
// positions covered by a spanning cell.
int QtHostAccessible::childCount() const {
  if (TableProvider() == nullptr) return QAccessibleWidget::childCount();
  return rowCount() * columnCount();
}

// Children are numbered row by row. With 4 columns, index 6 is row 1, column 2.
QAccessibleInterface* QtHostAccessible::child(int index) const {
  if (TableProvider() == nullptr) return QAccessibleWidget::child(index);
  const int columns = columnCount();
  // The test for zero columns must come before the division below.
  if (index < 0 || columns == 0 || index >= childCount()) return nullptr;
  return cellAt(index / columns, index % columns);
}

// The inverse of child for the first position of a cell; a spanning cell gets the index of that
// position. Cells of another table give -1.
int QtHostAccessible::indexOfChild(const QAccessibleInterface* child) const {
  if (TableProvider() == nullptr) return QAccessibleWidget::indexOfChild(child);
  // The const_cast is needed because tableCellInterface is not a const method; nothing is changed
  // through it.
  if (child == nullptr || child->role() != QAccessible::Cell) return -1;
  auto* cell = const_cast<QAccessibleInterface*>(child)->tableCellInterface();
  if (cell == nullptr || cell->table() != this) return -1;
  return cell->rowIndex() * columnCount() + cell->columnIndex();
}

QAccessibleInterface* QtHostAccessible::cellAt(int row, int column) const {
  AccessibleTableProvider* provider = TableProvider();
  int firstRow = 0, firstColumn = 0, rows = 0, columns = 0;
  if (provider == nullptr || !provider->CellAt(row, column, &firstRow, &firstColumn, &rows, &columns)) return nullptr;
  // Keyed by the first position of the cell, so asking for different positions inside one span
  // returns the same interface object.
  const std::pair<int, int> slot{firstRow, firstColumn};
  if (const auto found = cells_.find(slot); found != cells_.end()) {
    // The id is looked up rather than a pointer kept, since the interface may have been deleted
    // through QAccessible. A stale id finds nothing; its entry is dropped and a new cell made.
    if (QAccessibleInterface* cell = QAccessible::accessibleInterface(found->second)) return cell;
    cells_.erase(found);
  }
  auto* cell = new HostTableCell(const_cast<QtHostAccessible*>(this), firstRow, firstColumn);
  // Registration hands the cell to QAccessible, which then owns it; the id kept here is what the
  // destructor deletes it by.
  cells_[slot] = QAccessible::registerAccessibleInterface(cell);
  return cell;
}

// Walks the whole grid and creates interfaces for the selected cells, so it costs as much as
// selectedCells.
int QtHostAccessible::selectedCellCount() const { return static_cast<int>(selectedCells().size()); }

QList<QAccessibleInterface*> QtHostAccessible::selectedCells() const {
  QList<QAccessibleInterface*> selected;
  AccessibleTableProvider* provider = TableProvider();
  if (provider == nullptr) return selected;
  const int rows = provider->RowCount();
  const int columns = provider->ColumnCount();
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      int firstRow = 0, firstColumn = 0, rowSpan = 0, columnSpan = 0;
      // A spanning cell is met at each position it covers but taken only at its first one. A cell
      // over rows 0 and 1 is listed at row 0 and skipped at row 1.
      if (!provider->CellAt(r, c, &firstRow, &firstColumn, &rowSpan, &columnSpan) || firstRow != r || firstColumn != c)
        continue;
      if (provider->IsCellSelected(r, c)) selected.push_back(cellAt(r, c));
    }
  }
  return selected;
}

}  // namespace win
