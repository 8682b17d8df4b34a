/*
 * Draws and sizes the grid in which a picture's placement is chosen. SetUpPlacementList gives the
 * list a PlacementDelegate and a first size; once the names are in, FitPlacementItems measures
 * them and writes the width they need into the delegate's itemWidth. The delegate hands that width
 * back to the view through sizeHint, and the list's fixed size is worked out from the same number,
 * so items and list stay in step. Painting takes an item's name and its Qt::UserRole number from
 * the model and keeps no state of its own.
 */
#include "editctl/dialogs/PicturePlacementList.h"

#include <qdrawutil.h>

#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>

#include "editctl/dialogs/PictureSettingDialog.h"
#include "editctl/render/PictureData.h"

namespace picture_setting {

namespace {

// Geometry of the list and its items.
constexpr int kPlacementColumns = 3;
constexpr int kPlacementRows = 2;
constexpr int kPlacementItemWidth = 96;
constexpr int kPlacementItemHeight = 56;
constexpr int kItemInset = 4;
constexpr int kSchematicWidth = 48;
constexpr int kSchematicHeight = 20;
constexpr int kImageBlockHeight = 24;
constexpr int kSelectedFrameWidth = 2;
const QColor kSelectedFrameColour(0, 0, 255);  // COLORREF 0xFF0000
const QColor kSchematicText(160, 160, 160);
const QColor kSchematicPicture(70, 110, 170);

// Draws the small schematic of a placement: grey text lines with the picture as a block,
// in line at its top, middle or bottom, or floating at the left or right with the text
// wrapping beside it.
void DrawPlacementSchematic(QPainter& painter, const QRect& box, int alignment) {
  painter.save();
  painter.setPen(Qt::NoPen);
  const int picture = 12;
  if (alignment == kAlignLeft || alignment == kAlignRight) {
    // QRect::right() is the last pixel inside the box, so a 12-pixel block that ends there starts
    // at right() - 12 + 1.
    const int pictureX = alignment == kAlignLeft ? box.left() : box.right() - picture + 1;
    painter.fillRect(QRect(pictureX, box.top(), picture, picture + 2), kSchematicPicture);
    const int textLeft = alignment == kAlignLeft ? box.left() + picture + 3 : box.left();
    const int textWidth = box.width() - picture - 3;
    for (int row = 0; row < 4; ++row) {
      const int y = box.top() + 1 + row * 5;
      // The rows start 1, 6, 11 and 16 below the top and the picture is 14 high here, so three
      // rows stand beside it and the fourth runs the full width.
      const bool beside = y < box.top() + picture + 2;
      painter.fillRect(QRect(beside ? textLeft : box.left(), y, beside ? textWidth : box.width(), 2), kSchematicText);
    }
  } else {
    // In a box 20 high the baseline lies 13 below the top. The picture then starts at 1 for
    // bottom, 4 for middle and 7 for top, and its 12 pixels stay inside the box each time.
    const int baseline = box.top() + box.height() / 2 + 3;
    const int pictureX = box.left() + (box.width() - picture) / 2;
    int pictureY = baseline - picture;  // bottom: standing on the baseline
    if (alignment == kAlignTop) pictureY = baseline - 6;
    if (alignment == kAlignMiddle) pictureY = baseline - 3 - picture / 2;
    painter.fillRect(QRect(box.left(), baseline - 3, pictureX - box.left() - 2, 3), kSchematicText);
    painter.fillRect(QRect(pictureX + picture + 2, baseline - 3, box.right() - pictureX - picture - 2, 3),
                     kSchematicText);
    painter.fillRect(QRect(pictureX, pictureY, picture, picture), kSchematicPicture);
  }
  painter.restore();
}

// Each placement as a sunken box on the window colour with its schematic above its
// name; the selected one framed in blue.
class PlacementDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    return {itemWidth, kPlacementItemHeight};
  }

  // Public so that FitPlacementItems can set it. One width serves the whole list, which
  // setUniformItemSizes relies on.
  int itemWidth = kPlacementItemWidth;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QRect rect = option.rect.adjusted(kItemInset, kItemInset, -kItemInset, -kItemInset);
    qDrawShadePanel(painter, rect, option.palette, true, 2, nullptr);
    painter->fillRect(rect.adjusted(2, 2, -2, -2), option.palette.base());
    const QString text = index.data(Qt::DisplayRole).toString();
    const QFontMetrics metrics(option.font);
    const int blockHeight = kImageBlockHeight + metrics.height();
    // Schematic and name are centred as one block: in a box 48 high with a font 12 high, the block
    // is 24 + 12 = 36 and starts 6 below the edge.
    const int top = rect.top() + (rect.height() - blockHeight) / 2;
    const QRect schematic(rect.left() + (rect.width() - kSchematicWidth) / 2, top + 2, kSchematicWidth,
                          kSchematicHeight);
    const int alignment = index.data(Qt::UserRole).toInt() - kPlacementTop;
    DrawPlacementSchematic(*painter, schematic, alignment);
    painter->setPen(option.palette.color(QPalette::Text));
    painter->drawText(QRect(rect.left(), top + kImageBlockHeight, rect.width(), metrics.height()),
                      Qt::AlignHCenter | Qt::AlignTop, text);
    if (option.state & QStyle::State_Selected) {
      painter->save();
      painter->setPen(QPen(kSelectedFrameColour, kSelectedFrameWidth));
      painter->setBrush(Qt::NoBrush);
      // Three pixels in, the two-pixel pen stays clear of the panel's two-pixel sunken edge.
      painter->drawRect(rect.adjusted(3, 3, -3, -3));
      painter->restore();
    }
  }
};

}  // namespace

void FitPlacementItems(QListWidget* list) {
  auto* delegate = dynamic_cast<PlacementDelegate*>(list->itemDelegate());
  // Until SetUpPlacementList has installed its delegate there is no width to set, and the call
  // does nothing.
  if (delegate == nullptr) return;
  // Every name shows whole, however long the interface language makes it.
  const QFontMetrics metrics(list->font());
  int width = kPlacementItemWidth;
  for (int row = 0; row < list->count(); ++row) {
    // The margins add 20 in all: a name 90 pixels wide asks for 110, while names up to 76 keep the
    // default 96.
    width = std::max(width, metrics.horizontalAdvance(list->item(row)->text()) + 2 * kItemInset + 12);
  }
  delegate->itemWidth = width;
  list->setFixedSize(kPlacementColumns * width + 2 * list->frameWidth() + 4,
                     kPlacementRows * kPlacementItemHeight + 2 * list->frameWidth() + 4);
  // Writing the delegate's field sends the view no signal, so the new layout has to be asked for.
  list->doItemsLayout();
}

void SetUpPlacementList(QListWidget* list) {
  // The list fills its columns top to bottom.
  list->setFlow(QListView::TopToBottom);
  list->setWrapping(true);
  list->setResizeMode(QListView::Adjust);
  list->setUniformItemSizes(true);
  // The view does not take ownership of a delegate; the list is made its parent so that it is
  // deleted with the list.
  list->setItemDelegate(new PlacementDelegate(list));
  FitPlacementItems(list);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QPalette buttonFace = list->palette();
  buttonFace.setColor(QPalette::Window, buttonFace.color(QPalette::Button));
  buttonFace.setColor(QPalette::WindowText, buttonFace.color(QPalette::ButtonText));
  list->viewport()->setBackgroundRole(QPalette::Window);
  list->setPalette(buttonFace);
}

}  // namespace picture_setting
