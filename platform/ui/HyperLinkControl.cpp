#include "platform/ui/HyperLinkControl.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "platform/ui/QtText.h"
#include "platform/win/UiText.h"

namespace ui {
namespace {

HyperLinkControl::Opener& CurrentOpener() {
  static HyperLinkControl::Opener opener;
  return opener;
}

// What a screen reader says the control is.
constexpr UiText kLinkWord{u"リンク", u"Link"};

// The link's colour while hovering (COLORREF 0xFF0000: blue).
const QColor kHoverColour(0, 0, 255);

}  // namespace

HyperLinkControl::HyperLinkControl(std::u16string_view text, QWidget* parent) : QWidget(parent), text_(text) {
  setObjectName(QStringLiteral("HyperLinkControl"));
  setCursor(Qt::PointingHandCursor);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_NoSystemBackground);
  givenFont_ = font();
  Recompute();
}

void HyperLinkControl::SetOpener(Opener opener) { CurrentOpener() = std::move(opener); }

bool HyperLinkControl::HasOpener() { return static_cast<bool>(CurrentOpener()); }

void HyperLinkControl::SetText(const char16_t* text) {
  SetText(text != nullptr ? std::u16string_view(text) : std::u16string_view());
}

void HyperLinkControl::SetText(std::u16string_view text) {
  text_ = std::u16string(text);
  Recompute();
}

int HyperLinkControl::GetText(char16_t* buffer, int size) const {
  if (buffer == nullptr || size <= 0) return 0;
  const int copied = std::min(size - 1, TextLength());
  std::copy_n(text_.begin(), copied, buffer);
  buffer[copied] = u'\0';
  return copied;
}

void HyperLinkControl::SetLinkFont(const QFont& font, bool redraw) {
  givenFont_ = font;
  Recompute();
  if (redraw) update();
}

QSize HyperLinkControl::sizeHint() const { return textSize_.expandedTo(QSize(16, 16)) + QSize(8, 4); }

void HyperLinkControl::Recompute() {
  underlined_ = givenFont_;
  underlined_.setUnderline(true);
  const QFontMetrics metrics(underlined_);
  textSize_ = QSize(metrics.horizontalAdvance(ToQString(text_)), metrics.height());
  setAccessibleName(ToQString(text_));
  setAccessibleDescription(ToQString(kLinkWord.Current()));
  updateGeometry();
}

// Centred in the control as it is now, so that a resize needs no event to keep it true.
QRect HyperLinkControl::TextRect() const {
  return QRect(QPoint((width() - textSize_.width()) / 2, (height() - textSize_.height()) / 2), textSize_);
}

void HyperLinkControl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setClipRect(rect());
  painter.setFont(underlined_);
  painter.setPen(hovering_ ? kHoverColour : palette().color(QPalette::WindowText));
  const QFontMetrics metrics(underlined_);
  painter.drawText(TextRect().left(), TextRect().top() + metrics.ascent(), ToQString(text_));
  if (hasFocus()) {
    painter.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
    painter.drawRect(TextRect().adjusted(-2, -1, 1, 0));
  }
}

void HyperLinkControl::SetHovering(bool on) {
  if (hovering_ == on) return;
  hovering_ = on;
  if (on) {
    grabMouse();
  } else {
    releaseMouse();
  }
  update();
}

void HyperLinkControl::mouseMoveEvent(QMouseEvent* event) {
  SetHovering(TextRect().contains(event->position().toPoint()));
}

void HyperLinkControl::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  SetHovering(false);
  Open();
}

void HyperLinkControl::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && event->modifiers() == Qt::NoModifier) {
    Open();
    return;
  }
  QWidget::keyPressEvent(event);
}

void HyperLinkControl::Open() {
  if (CurrentOpener()) CurrentOpener()(text_);
}

}  // namespace ui
