// A script of keys pressed in the program's window as a user presses them, for
// walks of the program where no keyboard is attached (tests, benchmarks):
// SAYVANE_KEYS.
//
// Items are separated by ";":
//   a key in Qt's portable text ("Ctrl+7", "Down", "Shift+Right", "Escape");
//   "text:" and characters to type, one key per character;
//   "wait:" and milliseconds to rest (a moving key is read once the keys rest);
//   "answer:" and a button ("yes", "no", "ok", "cancel" or its id): the next
//   message box, which nobody can see offscreen, is answered with it (give it
//   before the key that brings the box);
//   "shot:" and a file: a PNG picture of the window in front (a dialog when one
//   is open); "names:" and a file: every control of the window in front that
//   takes the focus, one per
//     line as "<class>\t<accessible name>\t<label>", what a screen reader says
//     for it;
//   "seek:" and a command id: in the open menu, Down (and Right into a submenu)
//     pressed one at a time, as a user walks a menu by ear, until the entry of
//     that command is highlighted; where it cannot be reached (absent, or
//     greyed and so passed over) "[walk] not reached <id>" goes to the speech
//     and the items up to the next "settle:" are passed over;
//   "mark:" and a text: the text handed to the speech as it stands, so that a
//     walk's speech record shows where each of its steps begins;
//   "front:": "[walk] front <title>" to the speech, the window in front (an open
//     dialog, else the program's window);
//   "ticked:": "[walk] ticked 1" to the speech when the highlighted entry of the
//     open menu is ticked, else "[walk] ticked 0";
//   "settle:": anything a step left open (a menu, a dialog, a window of its own)
//     is closed, each said as "[walk] left open <title>", so that the next step
//     starts at the program's window;
//   "keep:" and a file: a copy of the document's file as it now is on disk.
// Every message box met, which nobody can see offscreen, is said as "[walk] box
// <caption>: <text>".
// Keys go on while a dialog is open: a key that opens one is followed by the
// next keys in that dialog, and the keys after the one that closes it go back
// to the window below.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVector>
#include <functional>

class QWidget;

// Presses one key item of the script ("Ctrl+Z", "Return", "PgDown") in the window in
// front as a script presses it: the shortcut override first, then the press and the
// release, to the focused control. Benchmarks send their keys through it.
void PressScriptKey(const QString &item);

class KeyScript : public QObject {
 public:
  // done runs once, after the last item.
  KeyScript(const QString &script, std::function<void()> done, QObject *parent = nullptr);
  ~KeyScript() override;

  // Starts once `window` is active and has its focus widget (or five seconds
  // passed).
  void Start(QWidget *window);

 private:
  void Step();
  bool MayRunNow() const;
  void RunItem(const QString &item);
  // One step of "seek:": true when the entry is reached or cannot be.
  bool SeekStep(int id);

  QStringList items_;
  qsizetype next_ = 0;
  int seekSteps_ = 0;
  std::function<void()> done_;
  QTimer timer_;
  // For each item being run (items nest when one opens a dialog): the dialog in
  // front when it began. A later item runs inside it only once another dialog
  // is in front.
  QVector<QPointer<QWidget>> running_;
};
