// The link control: a text drawn underlined and centred in its area, which opens its own
// text with the desktop (shell "open") when clicked.
//
// Stands in for the window class "HyperLinkControl". Its messages become calls:
// WM_SETTEXT SetText (null is empty; the text rectangle is recomputed, nothing is
// redrawn), WM_GETTEXT GetText (cut to the buffer with its terminating NUL),
// WM_GETTEXTLENGTH TextLength, WM_SETFONT SetLinkFont (redraws when asked), WM_GETFONT
// LinkFont.
//
// Behaviours kept:
// - The text rectangle is the text's extent with the underlined font, centred in the
//   control; only it reacts to the mouse.
// - While the mouse is over the text the control is hovering: the text is blue and the
//   mouse is held (grabbed), so that leaving the text ends hovering at once, even across
//   the control's border.
// - A left button press on the text ends hovering, releases the mouse and opens the text,
//   whatever it holds (the program sets it; it never comes from a document).
// Ours, for keyboard and screen-reader users: the control takes the focus by Tab, Enter
// and Space open it as a click does, and its accessible name is its text (role: link).
#pragma once

#include <QFont>
#include <QRect>
#include <QWidget>
#include <functional>
#include <string>
#include <string_view>

namespace ui {

class HyperLinkControl : public QWidget {
 public:
  explicit HyperLinkControl(std::u16string_view text = {}, QWidget* parent = nullptr);

  void SetText(const char16_t* text);
  void SetText(std::u16string_view text);
  std::u16string Text() const { return text_; }
  // Copies the text into buffer (size characters, NUL included); the characters copied.
  int GetText(char16_t* buffer, int size) const;
  int TextLength() const { return static_cast<int>(text_.size()); }
  void SetLinkFont(const QFont& font, bool redraw);
  QFont LinkFont() const { return givenFont_; }

  // The text's rectangle in the control's coordinates.
  QRect TextRect() const;
  bool IsHovering() const { return hovering_; }

  // What opens the text, for every link control of the process: the program hands it to
  // the desktop (shell "open"), tests record it. None set: a click opens nothing.
  using Opener = std::function<void(const std::u16string&)>;
  static void SetOpener(Opener opener);
  static bool HasOpener();

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Recompute();
  void SetHovering(bool on);
  void Open();

  std::u16string text_;
  QFont givenFont_;
  QFont underlined_;
  QSize textSize_;
  bool hovering_ = false;
};

}  // namespace ui
