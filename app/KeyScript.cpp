#include "app/KeyScript.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QPixmap>
#include <QWidget>
#include <filesystem>
#include <string>
#include <utility>

#include "app/MainFrame.h"
#include "app/OrvaneEd2Doc.h"
#include "app/OrvaneEditApp.h"
#include "platform/screenreader/ScreenReader.h"
#include "platform/ui/UiConstants.h"

// Qt's own road for a key from the keyboard: shortcuts (menu access keys among
// them) are offered the key first, as QTest does.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject *o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString &text, bool autorep, ushort count);

namespace {

QPointer<QWidget> g_mainWindow;

// The window in front: the innermost open dialog, else the active window. A
// closed dialog or menu gives the activation back to the window below it (a
// dialog that opened it, else the program's window); where no window system does
// (offscreen), that window takes it again here.
QWidget *FrontWindow() {
  QWidget *modal = QApplication::activeModalWidget();
  QWidget *below = modal != nullptr ? modal : g_mainWindow.data();
  const QWidget *active = QApplication::activeWindow();
  if ((active == nullptr || !active->isVisible()) && QApplication::activePopupWidget() == nullptr && below != nullptr)
    QApplication::setActiveWindow(below);
  return modal != nullptr ? modal : QApplication::activeWindow();
}

// Where a key goes: the focused control of the window in front, as the keyboard
// delivers it.
QWidget *KeyTarget() {
  if (QWidget *popup = QApplication::activePopupWidget()) return popup;  // an open menu takes the keys
  QWidget *front = FrontWindow();
  QWidget *focus = QApplication::focusWidget();
  if (front == nullptr) return focus;
  if (focus != nullptr && (focus == front || front->isAncestorOf(focus))) return focus;
  return front->focusWidget() != nullptr ? front->focusWidget() : front;
}

void PressKey(QKeyCombination combination, const QString &text) {
  QWidget *target = KeyTarget();
  if (target == nullptr) return;
  if (qt_sendShortcutOverrideEvent(target, 0, combination.key(), combination.keyboardModifiers(), text, false, 1)) {
    return;
  }
  QKeyEvent press(QEvent::KeyPress, combination.key(), combination.keyboardModifiers(), text);
  QApplication::sendEvent(target, &press);
  // A key that opened a dialog comes back only once the dialog is closed: the
  // target may be gone by then.
  QKeyEvent release(QEvent::KeyRelease, combination.key(), combination.keyboardModifiers(), text);
  if (QWidget *now = KeyTarget()) QApplication::sendEvent(now, &release);
}

void PressNamedKey(const QString &item) {
  const QKeySequence sequence = QKeySequence::fromString(item.trimmed(), QKeySequence::PortableText);
  if (sequence.isEmpty()) {
    qWarning("SAYVANE_KEYS: not a key: %s", qPrintable(item));
    return;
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

void SavePicture(const QString &file) {
  QWidget *front = FrontWindow();
  if (front == nullptr || !front->grab().save(file, "PNG"))
    qWarning("SAYVANE_KEYS: no picture saved: %s", qPrintable(file));
}

// The controls a person reaches with Tab, each with the name a screen reader
// says and the label it says with it (Qt on Linux names a list box by its value
// and ties its label to it as a relation).
void SaveAccessibleNames(const QString &file) {
  QFile out(file);
  QWidget *front = FrontWindow();
  if (front == nullptr || !out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    qWarning("SAYVANE_KEYS: no names saved: %s", qPrintable(file));
    return;
  }
  const auto oneLine = [](QString text) { return text.replace(QLatin1Char('\n'), QLatin1Char(' ')); };
  for (QWidget *widget : front->findChildren<QWidget *>()) {
    if (!widget->isVisibleTo(front) || widget->focusPolicy() == Qt::NoFocus) continue;
    QString name;
    QString label;
    if (QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget)) {
      name = accessible->text(QAccessible::Name);
      const auto labels = accessible->relations(QAccessible::Label);
      if (!labels.isEmpty() && labels.first().first != nullptr) label = labels.first().first->text(QAccessible::Name);
    }
    out.write((QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char('\t') + oneLine(name) +
               QLatin1Char('\t') + oneLine(label) + QLatin1Char('\n'))
                  .toUtf8());
  }
}

// The button a message box that nobody can see is answered with, by its name or its id.
void AnswerBox(const QString &button) {
  static const std::pair<const char *, int> kNames[] = {
      {"ok", IDOK}, {"cancel", IDCANCEL}, {"yes", IDYES}, {"no", IDNO}};
  for (const auto &[name, id] : kNames) {
    if (button.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return AnswerNextUnseenMessageBox(id);
  }
  bool number = false;
  const int id = button.toInt(&number);
  if (number) return AnswerNextUnseenMessageBox(id);
  qWarning("SAYVANE_KEYS: not a button: %s", qPrintable(button));
}

// A line of the walk's own in the speech record.
void SayForWalk(const QString &text) { screenreader::Speak((QStringLiteral("[walk] ") + text).toStdString()); }

QString TitleOf(const QWidget *window) {
  const QString title = window->windowTitle();
  return title.isEmpty() ? QString::fromLatin1(window->metaObject()->className()) : title;
}

// The action of `menu` that is or leads to the entry of command id, or null.
QAction *ActionTowards(const QMenu *menu, int id) {
  for (QAction *action : menu->actions()) {
    if (action->isSeparator() || !action->isVisible()) continue;
    if (action->menu() != nullptr) {
      if (ActionTowards(action->menu(), id) != nullptr) return action;
    } else if (action->data().toInt() == id) {
      return action;
    }
  }
  return nullptr;
}

// Closes whatever is open above the program's window, each said by its title.
void Settle() {
  for (int guard = 0; guard < 20; ++guard) {
    QWidget *open = QApplication::activePopupWidget();
    if (open == nullptr) open = QApplication::activeModalWidget();
    if (open == nullptr) {
      for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top != g_mainWindow && top->isVisible() && top->isWindow() && !top->inherits("QMenu") &&
            top->windowType() != Qt::ToolTip && top->windowType() != Qt::SplashScreen &&
            !top->inherits("QDockWidget") && (top->windowType() == Qt::Dialog || top->windowType() == Qt::Window)) {
          open = top;
          break;
        }
      }
    }
    if (open == nullptr) break;
    SayForWalk(QStringLiteral("left open ") + TitleOf(open));
    if (auto *dialog = qobject_cast<QDialog *>(open)) {
      dialog->reject();  // ends its loop, as Escape would
    } else {
      open->close();
    }
    if (open->isVisible()) open->hide();
    QApplication::processEvents();
  }
  if (g_mainWindow != nullptr) {
    g_mainWindow->activateWindow();
    QApplication::setActiveWindow(g_mainWindow);
  }
}

void KeepDocument(const QString &file) {
  COrvaneEditApp *app = COrvaneEditApp::Current();
  std::error_code error;
  if (app != nullptr && app->MainFrame() != nullptr) {
    const std::filesystem::path from = app->MainFrame()->GetActiveDocument().GetPathName();
    std::filesystem::copy_file(from, file.toStdString(), std::filesystem::copy_options::overwrite_existing, error);
    if (!error) return;
  }
  qWarning("SAYVANE_KEYS: no copy kept: %s", qPrintable(file));
}

}  // namespace

void PressScriptKey(const QString &item) { PressNamedKey(item); }

KeyScript::KeyScript(const QString &script, std::function<void()> done, QObject *parent)
    : QObject(parent), items_(script.split(QLatin1Char(';'), Qt::SkipEmptyParts)), done_(std::move(done)) {
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, [this] { Step(); });
  WatchUnseenMessageBoxes([](const std::u16string &caption, const std::u16string &text) {
    SayForWalk(QStringLiteral("box ") + QString::fromStdU16String(caption) + QStringLiteral(": ") +
               QString::fromStdU16String(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
  });
}

KeyScript::~KeyScript() { WatchUnseenMessageBoxes({}); }

bool KeyScript::SeekStep(int id) {
  auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
  QAction *towards = menu != nullptr ? ActionTowards(menu, id) : nullptr;
  if (towards == nullptr || ++seekSteps_ > 3 * static_cast<int>(menu->actions().size()) + 3) {
    SayForWalk(QStringLiteral("not reached %1").arg(id));
    // The keys that would have chosen it would choose something else: the step ends here.
    while (next_ < items_.size() && items_[next_] != QLatin1String("settle:")) ++next_;
    return true;
  }
  if (menu->activeAction() != towards) {
    PressKey(QKeyCombination(Qt::Key_Down), QString());
    return false;
  }
  if (towards->menu() == nullptr) return true;
  PressKey(QKeyCombination(Qt::Key_Right), QString());
  seekSteps_ = 0;
  return false;
}

void KeyScript::Start(QWidget *window) {
  // Keys reach the document only once the window is active and has its focus
  // widget, which the window system gives some time after the window is shown.
  g_mainWindow = window;
  window->activateWindow();
  QElapsedTimer waited;
  waited.start();
  while ((!window->isActiveWindow() || QApplication::focusWidget() == nullptr) && waited.elapsed() < 5000) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  timer_.start(0);
}

// An item runs when no other is running, or inside the dialog the running one
// opened.
bool KeyScript::MayRunNow() const {
  if (running_.isEmpty()) return true;
  QWidget *front = QApplication::activeModalWidget();
  return front != nullptr && front != running_.back().data() && front->isVisible();
}

void KeyScript::Step() {
  if (!MayRunNow()) {
    timer_.start(10);
    return;
  }
  if (next_ >= items_.size()) {
    if (running_.isEmpty() && done_) {
      auto done = std::move(done_);
      done_ = nullptr;
      done();
    } else if (!running_.isEmpty()) {
      timer_.start(10);  // the end comes once the dialogs below are closed
    }
    return;
  }
  const QString item = items_[next_++];
  if (item.startsWith(QLatin1String("wait:"))) {
    timer_.start(item.mid(5).toInt());
    return;
  }
  if (item.startsWith(QLatin1String("seek:"))) {
    // One key a step, the menu's own events handled between two.
    if (SeekStep(item.mid(5).toInt())) {
      seekSteps_ = 0;
    } else {
      --next_;
    }
    timer_.start(10);
    return;
  }
  running_.push_back(QPointer<QWidget>(QApplication::activeModalWidget()));
  // Armed before the item: should it open a dialog, the next item runs in the
  // dialog's loop.
  timer_.start(10);
  RunItem(item);
  running_.pop_back();
  timer_.start(0);
}

void KeyScript::RunItem(const QString &item) {
  if (item.startsWith(QLatin1String("text:"))) {
    // One key per character: a letter beyond the basic plane comes whole, as a
    // keyboard delivers it.
    for (const char32_t ch : item.mid(5).toUcs4())
      PressKey(QKeyCombination(Qt::Key_unknown), QString::fromUcs4(&ch, 1));
  } else if (item.startsWith(QLatin1String("shot:"))) {
    SavePicture(item.mid(5));
  } else if (item.startsWith(QLatin1String("names:"))) {
    SaveAccessibleNames(item.mid(6));
  } else if (item.startsWith(QLatin1String("answer:"))) {
    AnswerBox(item.mid(7));
  } else if (item.startsWith(QLatin1String("mark:"))) {
    screenreader::Speak(item.mid(5).toStdString());
  } else if (item == QLatin1String("front:")) {
    QWidget *front = FrontWindow();
    SayForWalk(QStringLiteral("front ") + (front != nullptr ? TitleOf(front) : QString()));
  } else if (item == QLatin1String("ticked:")) {
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QAction *active = menu != nullptr ? menu->activeAction() : nullptr;
    SayForWalk(QStringLiteral("ticked %1").arg(active != nullptr && active->isChecked() ? 1 : 0));
  } else if (item == QLatin1String("settle:")) {
    Settle();
  } else if (item.startsWith(QLatin1String("keep:"))) {
    KeepDocument(item.mid(5));
  } else {
    PressNamedKey(item);
  }
}
