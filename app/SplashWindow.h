// The splash window (dialog 130, CSplashDlg): a picture of the program's name with its
// version, shown centred on the primary screen while the program starts.
//
// It never holds the start up: it is shown only where a screen can be seen (not on the
// offscreen and minimal platforms, so tests and CI never meet it), it takes no focus and
// no key, and the program closes it a second after the main window is up, without
// waiting for it. A click on it closes it at once once the main window is visible. A box
// or dialog shown while it is up (an error in a document, a missing file) closes it.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <string>

namespace app {

// The program's emblem, size pixels square (the about box's icon, the splash's mark).
QPixmap ProgramEmblem(int size);
// The splash picture without the version (bitmap 130).
QImage SplashBitmap();

}  // namespace app

class CSplashDlg : public QWidget {
 public:
  // version: the program file's version ("Version %s" is drawn with it; empty when none).
  explicit CSplashDlg(std::u16string version);

  // Moves the window onto the picture, centred on the primary screen.
  void OnInitDialog();
  // The place the window takes on a screen of that size (negative where the picture is
  // larger than the screen: it stays centred).
  static QPoint CentredOn(const QSize& screen, const QSize& picture);
  // Where the version text goes on the picture for a text of that size.
  static QPoint VersionTextOrigin(const QSize& picture, const QSize& text);

  // Whether a splash may be shown at all (a screen can be seen).
  static bool MayShow();
  // Creates and shows the process's splash window where MayShow; null otherwise.
  static CSplashDlg* ShowAtStart(std::u16string version);
  // The splash window being shown, null when none.
  static CSplashDlg* Current();
  // Closes and deletes the splash window being shown; nothing when none.
  static void CloseCurrent();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QImage bitmap_;
  std::u16string version_;
};
