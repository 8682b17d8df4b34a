#include "editctl/dialogs/CellFormatSettingDialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <functional>

#include "editctl/base/UiLanguage.h"
#include "editctl/dialogs/TableDialogParts.h"
#include "platform/win/UiText.h"

namespace cell_format {

namespace {

// Per side: its button, the image drawn on it (bitmap 142's order) and its name.
struct SideEntry {
  int button;
  int image;  // 0 left, 1 top, 2 right, 3 bottom, 4 inner horizontal, 5 inner vertical
  UiText name;
};
constexpr SideEntry kSides[kSideCount] = {
    {kIdLeftSide, 0, {u"左の罫線", u"Left border"}},
    {kIdTopSide, 1, {u"上の罫線", u"Top border"}},
    {kIdRightSide, 2, {u"右の罫線", u"Right border"}},
    {kIdBottomSide, 3, {u"下の罫線", u"Bottom border"}},
    {kIdInnerHorzSide, 4, {u"内側の横罫線", u"Inner horizontal lines"}},
    {kIdInnerVertSide, 5, {u"内側の縦罫線", u"Inner vertical lines"}},
};

}  // namespace

int SideButton(Side side) { return kSides[side].button; }

int AlignmentOf(int horizontalIndex, int verticalIndex) {
  constexpr int kHorizontal[] = {1, 2, 4};
  constexpr int kVertical[] = {16, 32, 64};
  int flags = 0;
  if (horizontalIndex >= 0 && horizontalIndex < 3) flags |= kHorizontal[horizontalIndex];
  if (verticalIndex >= 0 && verticalIndex < 3) flags |= kVertical[verticalIndex];
  return flags;
}

int HorizontalIndexOf(int alignment) {
  if ((alignment & 2) != 0) return 1;
  if ((alignment & 4) != 0) return 2;
  if ((alignment & 1) != 0) return 0;
  return -1;
}

int VerticalIndexOf(int alignment) {
  if ((alignment & 16) != 0) return 0;
  if ((alignment & 64) != 0) return 2;
  if ((alignment & 32) != 0) return 1;
  return -1;
}

}  // namespace cell_format

namespace {

using namespace cell_format;

enum class Text {
  Borders,
  LineKind,
  Horizontal,
  Vertical,
  Left,
  Centre,
  Right,
  Top,
  Middle,
  Bottom,
  BordersPreview,
  PositionPreview,
  Position
};
constexpr UiText kTexts[] = {
    {u"罫線の設定", u"Borders"},
    {u"罫線の種類", u"Line style"},
    {u"横位置", u"Horizontal position"},
    {u"縦位置", u"Vertical position"},
    {u"左", u"Left"},
    {u"中央", u"Centre"},
    {u"右", u"Right"},
    {u"上", u"Top"},
    {u"中央", u"Middle"},
    {u"下", u"Bottom"},
    {u"罫線の見本", u"Borders preview"},
    {u"文字位置の見本", u"Text position preview"},
    {u"Position", u"Position"},
};

// The kinds' names, 0 to 6, then the name of -1.
constexpr UiText kKindNames[] = {
    {u"実線", u"solid"},        {u"破線", u"dashed"},           {u"点線", u"dotted"},
    {u"一点鎖線", u"dash-dot"}, {u"二点鎖線", u"dash-dot-dot"}, {u"なし", u"none"},
    {u"混在", u"mixed"},        {u"対象外", u"not applicable"},
};
// The entry texts of the line kind list (entry 5 is drawn as its text).
constexpr UiText kListNames[kLineKindCount] = {
    {u"実線", u"Solid"},        {u"破線", u"Dashed"},           {u"点線", u"Dotted"},
    {u"一点鎖線", u"Dash-dot"}, {u"二点鎖線", u"Dash-dot-dot"}, {u"線なし", u"No Line"},
};

bool Japanese() { return IsJapaneseThreadLocale(); }
std::u16string Words(const UiText& text) { return std::u16string(text.In(Japanese())); }
std::u16string Words(Text which) { return Words(UiTextOf(kTexts, which)); }

constexpr int kImageSize = 16;
constexpr int kItemHeight = 16;
constexpr int kListLineWidth = 4;
constexpr int kPreviewInset = 10;
constexpr int kCornerMark = 5;
constexpr int kBandWidth = 3;
constexpr int kPositionInset = 11;

Qt::PenStyle PenStyleOf(int kind) {
  switch (kind) {
    case 0:
      return Qt::SolidLine;
    case 1:
      return Qt::DashLine;
    case 2:
      return Qt::DotLine;
    case 3:
      return Qt::DashDotLine;
    case 4:
      return Qt::DashDotDotLine;
    default:
      return Qt::NoPen;
  }
}

// The image of a side button: the cell's outline in grey, the side in black.
QIcon SideImage(int image) {
  QPixmap pixmap(kImageSize, kImageSize);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  const QRect box(2, 2, 11, 11);
  painter.setPen(QPen(QColor(160, 160, 160), 1, Qt::DotLine));
  painter.drawRect(box);
  painter.drawLine(box.left(), box.center().y(), box.right(), box.center().y());
  painter.drawLine(box.center().x(), box.top(), box.center().x(), box.bottom());
  painter.setPen(QPen(Qt::black, 2));
  switch (image) {
    case 0:
      painter.drawLine(box.topLeft(), box.bottomLeft());
      break;
    case 1:
      painter.drawLine(box.topLeft(), box.topRight());
      break;
    case 2:
      painter.drawLine(box.topRight(), box.bottomRight());
      break;
    case 3:
      painter.drawLine(box.bottomLeft(), box.bottomRight());
      break;
    case 4:
      painter.drawLine(box.left(), box.center().y(), box.right(), box.center().y());
      break;
    default:
      painter.drawLine(box.center().x(), box.top(), box.center().x(), box.bottom());
      break;
  }
  return QIcon(pixmap);
}

// Entries of the line kind list drawn as lines of their kind; "No Line" as its text.
class LineKindDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width(), kItemHeight};
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const bool enabled = (option.state & QStyle::State_Enabled) != 0;
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    QColor back = option.palette.color(QPalette::Base);
    QColor fore = option.palette.color(QPalette::Text);
    if (!enabled) {
      back = option.palette.color(QPalette::Button);
      fore = option.palette.color(QPalette::Disabled, QPalette::Text);
    } else if (selected) {
      back = option.palette.color(QPalette::Highlight);
      fore = option.palette.color(QPalette::HighlightedText);
    }
    painter->save();
    painter->fillRect(option.rect, back);
    if (index.row() == kKindNone) {
      painter->setPen(fore);
      painter->drawText(option.rect.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, index.data().toString());
    } else {
      QPen pen(fore, kListLineWidth, PenStyleOf(index.row()), Qt::FlatCap);
      painter->setPen(pen);
      const int y = option.rect.center().y();
      painter->drawLine(option.rect.left() + 4, y, option.rect.right() - 4, y);
    }
    painter->restore();
  }
};

// A preview drawn by the page.
class Preview : public QWidget {
 public:
  Preview(std::function<void(QPainter&, const QRect&)> draw, QWidget* parent)
      : QWidget(parent), draw_(std::move(draw)) {
    setMinimumSize(120, 80);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QRect frame = rect();
    painter.fillRect(frame, Qt::white);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
    draw_(painter, frame);
  }

 private:
  std::function<void(QPainter&, const QRect&)> draw_;
};

}  // namespace

CCellFormatSettingDlg::CCellFormatSettingDlg(QWidget* parent) : ui::Dialog(parent) {
  colors.fill(SystemWindowTextColor());
  chosenColor = SystemWindowTextColor();

  QGroupBox* borders = AddGroupBox(ui::IDC_STATIC, Words(Text::Borders));
  auto* sideGrid = new QGridLayout;
  // The buttons stand where their sides are: top above, bottom below, inner ones between.
  const struct {
    Side side;
    int row, column;
  } places[] = {{kTop, 0, 1}, {kInnerHorz, 1, 1}, {kBottom, 2, 1}, {kLeft, 1, 0}, {kRight, 1, 2}, {kInnerVert, 3, 1}};
  for (const auto& place : places) {
    QPushButton* button = AddButton(kSides[place.side].button, u"");
    button->setIcon(SideImage(kSides[place.side].image));
    button->setIconSize(QSize(kImageSize, kImageSize));
    button->setFixedSize(kImageSize + 8, kImageSize + 8);
    const Side side = place.side;
    OnClicked(kSides[side].button, [this, side] { ClickSide(side); });
    sideGrid->addWidget(button, place.row, place.column);
  }
  QLabel* kindLabel = AddStatic(ui::IDC_STATIC, Words(Text::LineKind));
  QComboBox* kindList = AddComboBox(kIdLineKind);
  SetLabel(kIdLineKind, kindLabel);
  kindList->setItemDelegate(new LineKindDelegate(kindList));
  for (const UiText& name : kListNames) Item(kIdLineKind).AddString(Words(name));
  OnCommand(kIdLineKind, CBN_SELCHANGE, [this] {
    const int chosen = Item(kIdLineKind).CurSel();
    if (chosen >= 0) currentKind = chosen;
    RepaintPreviews();
  });
  bordersPreview_ = new Preview(
      [this](QPainter& painter, const QRect& frame) {
        const QRect inner = frame.adjusted(kPreviewInset, kPreviewInset, -kPreviewInset, -kPreviewInset);
        painter.setPen(QPen(Qt::black, 1));
        for (const QPoint corner : {inner.topLeft(), inner.topRight(), inner.bottomLeft(), inner.bottomRight()}) {
          const int dx = corner.x() == inner.left() ? -kCornerMark : kCornerMark;
          const int dy = corner.y() == inner.top() ? -kCornerMark : kCornerMark;
          painter.drawLine(corner, corner + QPoint(dx, 0));
          painter.drawLine(corner, corner + QPoint(0, dy));
        }
        const QBrush hatch(Qt::black, Qt::Dense4Pattern);
        const int midY = inner.center().y();
        const int midX = inner.center().x();
        const struct {
          Side side;
          QLine line;
          QRect band;
        } lines[] = {
            {kLeft, {inner.topLeft(), inner.bottomLeft()}, {inner.left(), inner.top(), kBandWidth, inner.height()}},
            {kTop, {inner.topLeft(), inner.topRight()}, {inner.left(), inner.top(), inner.width(), kBandWidth}},
            {kRight,
             {inner.topRight(), inner.bottomRight()},
             {inner.right() - kBandWidth + 1, inner.top(), kBandWidth, inner.height()}},
            {kBottom,
             {inner.bottomLeft(), inner.bottomRight()},
             {inner.left(), inner.bottom() - kBandWidth + 1, inner.width(), kBandWidth}},
            {kInnerHorz,
             {inner.left(), midY, inner.right(), midY},
             {inner.left(), midY - 1, inner.width(), kBandWidth}},
            {kInnerVert,
             {midX, inner.top(), midX, inner.bottom()},
             {midX - 1, inner.top(), kBandWidth, inner.height()}},
        };
        for (const auto& line : lines) {
          const int kind = kinds[line.side];
          const bool inside = line.side == kInnerHorz || line.side == kInnerVert;
          if (kind == kKindMixed || (kind == kKindNotApplicable && !inside)) {
            painter.fillRect(line.band, hatch);
          } else if (kind != kKindNotApplicable && PenStyleOf(kind) != Qt::NoPen) {
            painter.setPen(QPen(table_dialogs::ToQColor(colors[line.side].value), 1, PenStyleOf(kind)));
            painter.drawLine(line.line);
          }
        }
      },
      this);
  bordersPreview_->setAccessibleName(QString::fromStdU16String(Words(Text::BordersPreview)));
  auto* bordersLayout = new QHBoxLayout(borders);
  auto* kindColumn = new QVBoxLayout;
  kindColumn->addWidget(kindLabel);
  kindColumn->addWidget(kindList);
  kindColumn->addLayout(sideGrid);
  kindColumn->addStretch();
  bordersLayout->addLayout(kindColumn);
  bordersLayout->addWidget(bordersPreview_, 1);

  const struct {
    Text group;
    int first;
    Text names[3];
    int* index;
  } positions[] = {{Text::Horizontal, kIdLeftAlign, {Text::Left, Text::Centre, Text::Right}, &horizontalIndex},
                   {Text::Vertical, kIdTopAlign, {Text::Top, Text::Middle, Text::Bottom}, &verticalIndex}};
  auto* positionLayout = new QHBoxLayout;
  auto* radios = new QVBoxLayout;
  for (const auto& position : positions) {
    QGroupBox* group = AddGroupBox(ui::IDC_STATIC, Words(position.group));
    auto* row = new QHBoxLayout(group);
    for (int i = 0; i < 3; ++i) {
      const int id = position.first + i;
      row->addWidget(AddRadioButton(id, Words(position.names[i]), i == 0));
      int* index = position.index;
      OnClicked(id, [this, index, i] {
        *index = i;
        RepaintPreviews();
      });
    }
    radios->addWidget(group);
  }
  positionPreview_ = new Preview(
      [this](QPainter& painter, const QRect& frame) {
        const QRect area = frame.adjusted(kPositionInset, kPositionInset, -kPositionInset, -kPositionInset);
        Qt::Alignment align = Qt::AlignLeft;
        if (horizontalIndex == 1) align = Qt::AlignHCenter;
        if (horizontalIndex == 2) align = Qt::AlignRight;
        align |= verticalIndex == 0 ? Qt::AlignTop : verticalIndex == 2 ? Qt::AlignBottom : Qt::AlignVCenter;
        painter.setPen(Qt::black);
        painter.drawText(area, align, QString::fromStdU16String(Words(Text::Position)));
      },
      this);
  positionPreview_->setAccessibleName(QString::fromStdU16String(Words(Text::PositionPreview)));
  positionLayout->addLayout(radios);
  positionLayout->addWidget(positionPreview_, 1);

  auto* main = new QVBoxLayout(this);
  main->addWidget(borders);
  main->addLayout(positionLayout);
}

bool CCellFormatSettingDlg::OnInitDialog() {
  horizontalIndex = HorizontalIndexOf(alignment);
  verticalIndex = VerticalIndexOf(alignment);
  for (int i = 0; i < 3; ++i) {
    Item(kIdLeftAlign + i).SetCheck(horizontalIndex == i ? BST_CHECKED : BST_UNCHECKED);
    Item(kIdTopAlign + i).SetCheck(verticalIndex == i ? BST_CHECKED : BST_UNCHECKED);
  }
  Item(kIdLineKind).SetCurSel(0);
  currentKind = 0;
  RefreshSides();
  return true;
}

CellBorders CCellFormatSettingDlg::ResultBorders() const {
  CellBorders result;
  for (const Side side : {kLeft, kTop, kRight, kBottom}) {
    result.kinds[static_cast<std::size_t>(side)] = kinds[side];
    result.colors[static_cast<std::size_t>(side)] = colors[side];
  }
  return result;
}

void CCellFormatSettingDlg::ClickSide(Side side) {
  if (side < 0 || side >= kSideCount || kinds[side] == kKindNotApplicable) return;
  kinds[side] = kinds[side] == currentKind ? kKindNone : currentKind;
  if (colorChosen) colors[side] = chosenColor;
  RefreshSides();
}

std::u16string CCellFormatSettingDlg::SideName(Side side) const {
  const int kind = kinds[side];
  const UiText& kindName = kind >= 0 && kind <= kKindMixed ? kKindNames[kind] : kKindNames[kKindMixed + 1];
  return Words(kSides[side].name) + u": " + Words(kindName);
}

void CCellFormatSettingDlg::RefreshSides() {
  for (int side = 0; side < kSideCount; ++side) {
    const auto which = static_cast<Side>(side);
    Item(kSides[side].button).Enable(kinds[side] != kKindNotApplicable);
    SetAccessibleName(kSides[side].button, SideName(which));
  }
  RepaintPreviews();
}

void CCellFormatSettingDlg::RepaintPreviews() {
  if (bordersPreview_ != nullptr) bordersPreview_->update();
  if (positionPreview_ != nullptr) positionPreview_->update();
}
