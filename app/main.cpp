// The program's start: a Qt application around the application object, whose start
// and end follow the order the program's libraries need.
//
// SAYVANE_QUIT_AFTER_START=<ms> (environment): ends the program that many milliseconds
// after its window is up, as if the user had chosen Exit; used to check that the
// program starts and ends cleanly where nobody can close it.
// SAYVANE_KEYS=<key>[;<key>...] (environment): keys pressed in the window once it is up,
// each a key in Qt's portable text ("Ctrl+7", "Down", "Shift+Right") or "text:" and
// characters to type, or "wait:" and milliseconds to rest (a moving key is read once the
// keys rest); the quit delay above starts after the last key. Used to walk the
// program as a user does where no keyboard is attached (tests, benchmarks).
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QKeySequence>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/MainFrame.h"
#include "app/OrvaneEditApp.h"
#include "platform/win/MessageQueue.h"

namespace {

// One key pressed and let go in the focused widget, as the keyboard would deliver it.
void PressKey(QKeyCombination combination, const QString& text) {
  QWidget* target = QApplication::focusWidget();
  if (target == nullptr) target = QApplication::activeWindow();
  if (target == nullptr) return;
  QKeyEvent press(QEvent::KeyPress, combination.key(), combination.keyboardModifiers(), text);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, combination.key(), combination.keyboardModifiers(), text);
  QApplication::sendEvent(target, &release);
  QApplication::processEvents();
}

// Keys reach the document only once the window is active and has its focus widget,
// which the window system gives some time after the window is shown.
void WaitUntilActive(QWidget* window) {
  window->activateWindow();
  QElapsedTimer waited;
  waited.start();
  while ((!window->isActiveWindow() || QApplication::focusWidget() == nullptr) && waited.elapsed() < 5000) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
}

void PressKeys(const QString& script) {
  for (const QString& item : script.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    if (item.startsWith(QLatin1String("wait:"))) {
      // A person's pause: readings that wait for the keys to rest are heard.
      QElapsedTimer waited;
      waited.start();
      const int ms = item.mid(5).toInt();
      while (waited.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
      continue;
    }
    if (item.startsWith(QLatin1String("text:"))) {
      // One key per character: a letter beyond the basic plane comes whole, as a
      // keyboard delivers it.
      for (const char32_t ch : item.mid(5).toUcs4()) PressKey(QKeyCombination(Qt::Key_unknown), QString::fromUcs4(&ch, 1));
      continue;
    }
    const QKeySequence sequence = QKeySequence::fromString(item.trimmed(), QKeySequence::PortableText);
    if (sequence.isEmpty()) {
      qWarning("SAYVANE_KEYS: not a key: %s", qPrintable(item));
      continue;
    }
    const QKeyCombination combination = sequence[0];
    // Keys that type a character carry it, as a keyboard's events do.
    QString text;
    const int key = combination.key();
    if (key >= 0x20 && key < 0x7F && (combination.keyboardModifiers() & ~Qt::ShiftModifier) == Qt::NoModifier) {
      text = QString(QChar(key));
      if ((combination.keyboardModifiers() & Qt::ShiftModifier) == 0) text = text.toLower();
    }
    PressKey(combination, text);
  }
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Sayvane"));
  AppStartOptions options;
  const QStringList arguments = QApplication::arguments();
  for (qsizetype i = 1; i < arguments.size(); ++i) options.arguments.push_back(arguments[i].toStdString());
  COrvaneEditApp app(std::move(options));
  if (!app.InitInstance()) {
    app.ExitInstance();
    return 1;
  }
  const char* quitAfter = std::getenv("SAYVANE_QUIT_AFTER_START");
  const char* keys = std::getenv("SAYVANE_KEYS");
  QTimer::singleShot(0, app.MainFrame(), [&app, quitAfter, keys] {
    if (keys != nullptr) {
      WaitUntilActive(app.MainFrame());
      PressKeys(QString::fromUtf8(keys));
    }
    if (quitAfter != nullptr) {
      QTimer::singleShot(std::atoi(quitAfter), app.MainFrame(), [&app] { app.OnCommand(ID_APP_EXIT); });
    }
  });
  QApplication::setQuitOnLastWindowClosed(true);
  const int code = QApplication::exec();
  app.ExitInstance();
  return code;
}
