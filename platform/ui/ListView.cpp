#include "platform/ui/ListView.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <algorithm>

#include "platform/ui/QtText.h"
#include "platform/win/QtHost.h"
#include "platform/win/VirtualKeys.h"

namespace ui {

namespace {

constexpr int kDataRole = Qt::UserRole;
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kIconPixels = 16;

// The grid lines of LVS_EX_GRIDLINES: each cell framed on its right and bottom side.
class GridDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyledItemDelegate::paint(painter, option, index);
    painter->save();
    painter->setPen(option.palette.color(QPalette::Mid));
    painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    painter->restore();
  }
};

}  // namespace

ListView::ListView(QWidget* parent) : QTreeWidget(parent) {
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);  // full-row selection
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setIconSize(QSize(kIconPixels, kIconPixels));
  setItemDelegate(new GridDelegate(this));
  setColumnCount(0);
  header()->setStretchLastSection(false);
  header()->setSectionsMovable(false);
  connect(this, &QTreeWidget::itemSelectionChanged, this, [this] {
    const QTreeWidgetItem* selected = Row(SelectedItem());
    if (selected == selectedRow_) return;
    selectedRow_ = selected;
    Notify(LVN_ITEMCHANGED);
  });
  connect(this, &QTreeWidget::itemDoubleClicked, this, [this] { Notify(NM_DBLCLK); });
}

QTreeWidgetItem* ListView::Row(int row) const { return row >= 0 ? topLevelItem(row) : nullptr; }

void ListView::Notify(int code) {
  if (notify_) notify_(code);
}

int ListView::InsertColumn(int column, std::u16string_view heading, int width, Qt::Alignment alignment) {
  const int count = columnCount();
  if (column < 0) return -1;
  column = std::min(column, count);
  QTreeWidgetItem* head = headerItem();
  QStringList headings;
  std::vector<int> alignments;
  for (int c = 0; c < count; ++c) {
    headings << head->text(c);
    alignments.push_back(head->textAlignment(c));
  }
  headings.insert(column, ToQString(heading));
  alignments.insert(alignments.begin() + column, static_cast<int>(alignment | Qt::AlignVCenter));
  setColumnCount(count + 1);
  setHeaderLabels(headings);
  for (int c = 0; c <= count; ++c) head->setTextAlignment(c, Qt::Alignment(alignments[static_cast<std::size_t>(c)]));
  setColumnWidth(column, width);
  return column;
}

std::u16string ListView::ColumnHeading(int column) const {
  return column >= 0 && column < columnCount() ? ToU16(headerItem()->text(column)) : std::u16string();
}

void ListView::AutoSizeColumns() {
  for (int c = 0; c < columnCount(); ++c) {
    resizeColumnToContents(c);
    setColumnWidth(c, std::max(columnWidth(c), header()->sectionSizeHint(c)));
  }
}

void ListView::SetImages(std::vector<ListViewImage> images) {
  images_ = std::move(images);
  for (int row = 0; row < ItemCount(); ++row) SetItemImage(row, ItemImage(row));
}

int ListView::InsertItem(int row, std::u16string_view text, int image) {
  if (row < 0) return -1;
  row = std::min(row, ItemCount());
  QSignalBlocker block(this);
  auto* item = new QTreeWidgetItem;
  item->setText(0, ToQString(text));
  item->setData(0, kDataRole, QVariant::fromValue<qlonglong>(0));
  item->setData(0, kImageRole, -1);
  insertTopLevelItem(row, item);
  SetItemImage(row, image);
  return row;
}

bool ListView::SetItemText(int row, int column, std::u16string_view text) {
  QTreeWidgetItem* item = Row(row);
  if (item == nullptr || column < 0 || column >= columnCount()) return false;
  item->setText(column, ToQString(text));
  item->setTextAlignment(column, Qt::Alignment(headerItem()->textAlignment(column)));
  RefreshAccessibleText(item);
  return true;
}

std::u16string ListView::ItemText(int row, int column) const {
  QTreeWidgetItem* item = Row(row);
  return item != nullptr && column >= 0 && column < columnCount() ? ToU16(item->text(column)) : std::u16string();
}

bool ListView::SetItemData(int row, LPARAM data) {
  QTreeWidgetItem* item = Row(row);
  if (item == nullptr) return false;
  item->setData(0, kDataRole, QVariant::fromValue<qlonglong>(static_cast<qlonglong>(data)));
  return true;
}

LPARAM ListView::ItemData(int row) const {
  QTreeWidgetItem* item = Row(row);
  return item != nullptr ? static_cast<LPARAM>(item->data(0, kDataRole).toLongLong()) : 0;
}

bool ListView::SetItemImage(int row, int image) {
  QTreeWidgetItem* item = Row(row);
  if (item == nullptr) return false;
  item->setData(0, kImageRole, image);
  const bool known = image >= 0 && image < static_cast<int>(images_.size());
  item->setIcon(0, known ? images_[static_cast<std::size_t>(image)].icon : QIcon());
  RefreshAccessibleText(item);
  return true;
}

int ListView::ItemImage(int row) const {
  QTreeWidgetItem* item = Row(row);
  return item != nullptr ? item->data(0, kImageRole).toInt() : -1;
}

bool ListView::DeleteItem(int row) {
  QTreeWidgetItem* item = Row(row);
  if (item == nullptr) return false;
  QSignalBlocker block(this);
  const bool wasSelected = SelectedItem() == row;
  delete takeTopLevelItem(row);
  if (wasSelected) SelectItem(-1);
  return true;
}

void ListView::DeleteAllItems() {
  QSignalBlocker block(this);
  clear();
  selectedRow_ = nullptr;
}

int ListView::SelectedItem() const {
  const QList<QTreeWidgetItem*> selected = selectedItems();
  return selected.isEmpty() ? -1 : indexOfTopLevelItem(selected.front());
}

void ListView::SelectItem(int row) {
  QSignalBlocker block(this);
  QTreeWidgetItem* item = Row(row);
  if (item == nullptr) {
    clearSelection();
    setCurrentItem(nullptr);
  } else {
    setCurrentItem(item);
    item->setSelected(true);
  }
  selectedRow_ = item;
}

void ListView::EnsureVisible(int row) {
  if (QTreeWidgetItem* item = Row(row)) scrollToItem(item);
}

void ListView::SortItems(const std::function<int(LPARAM, LPARAM)>& compare) {
  QSignalBlocker block(this);
  const int selected = SelectedItem();
  QTreeWidgetItem* keep = Row(selected);
  std::vector<QTreeWidgetItem*> rows;
  while (ItemCount() > 0) rows.push_back(takeTopLevelItem(0));
  std::stable_sort(rows.begin(), rows.end(), [&](QTreeWidgetItem* a, QTreeWidgetItem* b) {
    return compare(static_cast<LPARAM>(a->data(0, kDataRole).toLongLong()),
                   static_cast<LPARAM>(b->data(0, kDataRole).toLongLong())) < 0;
  });
  for (QTreeWidgetItem* item : rows) addTopLevelItem(item);
  if (keep != nullptr) SelectItem(indexOfTopLevelItem(keep));
}

std::u16string ListView::RowAccessibleText(int row) const {
  QTreeWidgetItem* item = Row(row);
  if (item == nullptr) return {};
  return ToU16(item->data(0, Qt::AccessibleTextRole).toString());
}

void ListView::RefreshAccessibleText(QTreeWidgetItem* item) const {
  QString text = item->text(0);
  const int image = item->data(0, kImageRole).toInt();
  const auto append = [&text](const QString& part) {
    if (!text.isEmpty()) text += QStringLiteral(", ");
    text += part;
  };
  if (image >= 0 && image < static_cast<int>(images_.size()) &&
      !images_[static_cast<std::size_t>(image)].name.empty()) {
    append(ToQString(images_[static_cast<std::size_t>(image)].name));
  }
  for (int c = 1; c < columnCount(); ++c) {
    if (item->text(c).isEmpty()) continue;
    append(headerItem()->text(c) + QStringLiteral(": ") + item->text(c));
  }
  item->setData(0, Qt::AccessibleTextRole, text);
}

QPoint ListView::KeyboardMenuPosition() const {
  QTreeWidgetItem* item = Row(SelectedItem());
  const QRect rect = item != nullptr ? visualItemRect(item) : QRect();
  const QPoint local = rect.isValid() ? rect.bottomLeft() : QPoint(0, 0);
  return viewport()->mapToGlobal(local);
}

void ListView::keyPressEvent(QKeyEvent* event) {
  lastKey_ = win::QtWindowHost::VirtualKeyFor(event->key(), event->modifiers());
  const bool shiftF10 = event->key() == Qt::Key_F10 && (event->modifiers() & Qt::ShiftModifier) != 0;
  Notify(LVN_KEYDOWN);
  if (shiftF10) {
    // Qt leaves Shift+F10 a plain key; Windows makes it the shortcut menu. The menu key
    // itself reaches contextMenuEvent from the platform.
    menuPosition_ = KeyboardMenuPosition();
    Notify(LVN_CONTEXTMENU);
    event->accept();
    return;
  }
  QTreeWidget::keyPressEvent(event);
}

void ListView::contextMenuEvent(QContextMenuEvent* event) {
  menuPosition_ = event->reason() == QContextMenuEvent::Mouse ? event->globalPos() : KeyboardMenuPosition();
  Notify(LVN_CONTEXTMENU);
  event->accept();
}

}  // namespace ui
