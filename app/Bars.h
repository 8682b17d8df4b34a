// The reading, LaTeX and braille bars: one-line read-only fields under the document.
// A blind user moves into a bar, reviews its text with Home, Left and Right (each spoken)
// and returns to the document with any other key.
#pragma once

#include <QLineEdit>
#include <QWidget>
#include <functional>
#include <string>

#include "platform/win/types.h"

class QLabel;

// The bars' ids, shown/hidden by the frame's commands.
inline constexpr int kReadBarId = 101;
inline constexpr int kLatexBarId = 102;
inline constexpr int kBrailleBarId = 103;

// The read-only field of a bar: speaks on Home/Left/Right released, hands the focus back
// on any other key pressed.
class BarField : public QLineEdit {
  Q_OBJECT

 public:
  explicit BarField(QWidget* parent = nullptr);
  // Called on a key that leaves the bar.
  std::function<void()> returnFocus;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
};

// The text a bar speaks for a released review key at cursor position s (in characters):
// Home the whole text, Left the character at s, Right the one before s (the first at 0).
// Empty when nothing is spoken.
std::u16string BarReviewText(const std::u16string& text, int cursor, int qtKey);

// The LaTeX bar's text of a converted line: one line, without the display-only commands
// (\displaystyle, \vspace{1em}), line breaks removed and tabs as spaces.
std::string LatexBarText(std::string text);

class InfoBar : public QWidget {
  Q_OBJECT

 public:
  InfoBar(int id, const QString& caption, const QString& accessibleName, QWidget* parent = nullptr);
  int id() const { return id_; }
  BarField* field() const { return field_; }
  void SetText(const QString& text);
  QString Text() const;
  // Limits the field to the width of that many average characters (of "I" and "W") with a
  // scroll bar's room; 0 or less lets it take the bar's width.
  void SetFieldColumns(int columns);

 private:
  int id_;
  QLabel* label_;
  BarField* field_;
};

// A window of the window system whose text goes to a bar: the speech library writes the
// last reading into a window, so the read bar lends it one.
HWND CreateBarTextWindow(InfoBar* bar);
