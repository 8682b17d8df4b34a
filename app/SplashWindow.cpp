/*
 * Paints the start picture in code and shows it, with the version text, as a frameless window
 * centred on the primary screen. ShowAtStart creates the window and hangs an event filter on the
 * application; the constructor renders the picture once, and paintEvent copies it and draws the
 * version over it. A click, once a main window is visible, or the appearance of a dialog queues
 * CloseCurrent, which destroys the window. These paths share one global pointer, null whenever no
 * splash exists.
 */
#include "app/SplashWindow.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

namespace {

// Set by ShowAtStart; CloseCurrent clears it and deletes the window, so a pointer got from
// Current() must not be kept across a return to the event loop.
CSplashDlg* g_splash = nullptr;

constexpr int kSplashWidth = 480;
constexpr int kSplashHeight = 280;
// The version text's distance from the picture's right and bottom edges.
constexpr int kVersionMargin = 40;
// The version's shadow: drawn at these offsets in dark grey, then once in white.
constexpr QPoint kShadowOffsets[] = {{2, 2}, {1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
const QColor kShadowColour(0x40, 0x40, 0x40);

QFont VersionFont() {
  QFont font(QStringLiteral("Sans Serif"));
  font.setPixelSize(14);
  font.setBold(true);
  return font;
}

}  // namespace

namespace app {

QPixmap ProgramEmblem(int size) {
  QPixmap pixmap(size, size);
  // A new pixmap's content is undefined, and the corners outside the rounded square are never
  // painted.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient fill(0, 0, size, size);
  fill.setColorAt(0, QColor(0x1d, 0x4e, 0x89));
  fill.setColorAt(1, QColor(0x0b, 0x2a, 0x4a));
  painter.setBrush(fill);
  painter.setPen(Qt::NoPen);
  painter.drawRoundedRect(QRectF(0, 0, size, size), size * 0.18, size * 0.18);
  QFont font(QStringLiteral("Serif"));
  font.setPixelSize(static_cast<int>(size * 0.72));
  font.setItalic(true);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(QRectF(0, -size * 0.04, size, size), Qt::AlignCenter, QStringLiteral("\u222B"));
  return pixmap;
}

QImage SplashBitmap() {
  QImage image(kSplashWidth, kSplashHeight, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, kSplashHeight);
  sky.setColorAt(0, QColor(0x2a, 0x6c, 0xb0));
  sky.setColorAt(1, QColor(0x0b, 0x2a, 0x4a));
  painter.fillRect(image.rect(), sky);
  painter.drawPixmap(36, 48, ProgramEmblem(96));
  QFont title(QStringLiteral("Sans Serif"));
  title.setPixelSize(52);
  title.setBold(true);
  painter.setFont(title);
  painter.setPen(Qt::white);
  painter.drawText(QRect(150, 48, kSplashWidth - 170, 70), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Sayvane"));
  QFont subtitle(QStringLiteral("Sans Serif"));
  subtitle.setPixelSize(17);
  painter.setFont(subtitle);
  painter.setPen(QColor(0xdd, 0xe8, 0xf4));
  painter.drawText(QRect(152, 116, kSplashWidth - 170, 30), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("x\u00B2 + y\u00B2 = r\u00B2     \u2211 \u221A \u03C0"));
  return image;
}

}  // namespace app

CSplashDlg::CSplashDlg(std::u16string version)
    : QWidget(nullptr), bitmap_(app::SplashBitmap()), version_(std::move(version)) {
  setObjectName(QStringLiteral("SplashWindow"));
  setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  setAccessibleName(QStringLiteral("Sayvane"));
  OnInitDialog();
}

// Relative to the screen's own corner, which the caller adds: 1920x1080 gives (720, 400) for the
// 480x280 picture. A screen smaller than the picture gives negative offsets.
QPoint CSplashDlg::CentredOn(const QSize& screen, const QSize& picture) {
  return {(screen.width() - picture.width()) / 2, (screen.height() - picture.height()) / 2};
}

// The top left corner of the text, not its baseline: a text of 90x17 on the 480x280 picture starts
// at (350, 223).
QPoint CSplashDlg::VersionTextOrigin(const QSize& picture, const QSize& text) {
  return {picture.width() - (text.width() + kVersionMargin), picture.height() - (text.height() + kVersionMargin)};
}

void CSplashDlg::OnInitDialog() {
  setFixedSize(bitmap_.size());
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Without a screen the area equals the picture, so the offset comes out as zero.
  const QRect area = screen != nullptr ? screen->geometry() : QRect(0, 0, bitmap_.width(), bitmap_.height());
  move(area.topLeft() + CentredOn(area.size(), bitmap_.size()));
}

void CSplashDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, bitmap_);
  painter.setClipRect(bitmap_.rect());
  painter.setFont(VersionFont());
  const QString text = QStringLiteral("Version %1").arg(QString::fromStdU16String(version_));
  const QFontMetrics metrics(painter.font());
  const QSize size(metrics.horizontalAdvance(text), metrics.height());
  const QPoint origin = VersionTextOrigin(bitmap_.size(), size);
  // drawText takes the baseline, so the ascent is added to the top edge.
  const int baseline = origin.y() + metrics.ascent();
  painter.setPen(kShadowColour);
  for (const QPoint& offset : kShadowOffsets) painter.drawText(origin.x() + offset.x(), baseline + offset.y(), text);
  painter.setPen(Qt::white);
  painter.drawText(origin.x(), baseline, text);
}

// Until a main window is visible a click closes nothing.
void CSplashDlg::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (qobject_cast<QMainWindow*>(top) != nullptr && top->isVisible()) {
        // Not from inside its own event: the window goes once the click is handled.
        QMetaObject::invokeMethod(
            qApp, [] { CloseCurrent(); }, Qt::QueuedConnection);
        break;
      }
    }
  }
  QWidget::mousePressEvent(event);
}

bool CSplashDlg::MayShow() {
  const QString platform = QGuiApplication::platformName();
  return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal") &&
         QGuiApplication::primaryScreen() != nullptr;
}

namespace {

// A box or dialog the start shows (an error in a document, a missing file) goes to the
// user without the splash in the way: the splash closes as the box appears.
class SplashCloser : public QObject {
 public:
  using QObject::QObject;

 protected:
  // Sees the events of every object in the application, and returns false so that each still
  // reaches its receiver. The splash is no QDialog, so its own Show event does not close it.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      auto* widget = qobject_cast<QWidget*>(watched);
      if (widget != nullptr && widget->isWindow() && qobject_cast<QDialog*>(widget) != nullptr) {
        // Queued because closing deletes the splash and, with it, this filter, its child, which is
        // still running here.
        QMetaObject::invokeMethod(
            qApp, [] { CSplashDlg::CloseCurrent(); }, Qt::QueuedConnection);
      }
    }
    return false;
  }
};

}  // namespace

CSplashDlg* CSplashDlg::ShowAtStart(std::u16string version) {
  // A second call returns the existing window and ignores its version; the result is null where no
  // splash may show.
  if (g_splash != nullptr || !MayShow()) return g_splash;
  g_splash = new CSplashDlg(std::move(version));
  qApp->installEventFilter(new SplashCloser(g_splash));
  g_splash->show();
  // Paints at once, without waiting for the event loop.
  g_splash->repaint();
  return g_splash;
}

CSplashDlg* CSplashDlg::Current() { return g_splash; }

// Does nothing without a splash, so several queued calls do no harm. The pointer is cleared first:
// a call arriving during close() finds null and cannot delete twice.
void CSplashDlg::CloseCurrent() {
  if (g_splash == nullptr) return;
  CSplashDlg* splash = g_splash;
  g_splash = nullptr;
  splash->close();
  delete splash;
}
