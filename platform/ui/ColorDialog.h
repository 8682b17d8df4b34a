// The colour dialog: the user picks one colour, starting from the one offered.
//
// Stands in for the common colour dialog (ChooseColor, CColorDialog). Colours travel as
// COLORREF (0x00BBGGRR). A dialog is shown by the current presenter: the real program uses
// Qt's colour dialog, tests install the scripted presenter, so library code never opens a
// dialog a test cannot answer.
#pragma once

#include <deque>
#include <vector>

#include "platform/win/types.h"

namespace ui {

struct ColorDialogRequest {
  HWND owner = nullptr;  // resolved through the owner resolver (OwnerWindow.h)
  COLORREF initial = 0;  // the colour the dialog starts on
};

struct ColorDialogAnswer {
  bool ok = false;  // false: cancelled, or no dialog could be shown
  COLORREF color = 0;
};

class ColorDialogPresenter {
 public:
  virtual ~ColorDialogPresenter() = default;
  virtual ColorDialogAnswer Present(const ColorDialogRequest& request) = 0;
};

// The presenter dialogs go to; the Qt presenter unless a scope replaced it.
ColorDialogPresenter& CurrentColorDialogPresenter();

class ScopedColorDialogPresenter {
 public:
  explicit ScopedColorDialogPresenter(ColorDialogPresenter& presenter);
  ~ScopedColorDialogPresenter();
  ScopedColorDialogPresenter(const ScopedColorDialogPresenter&) = delete;
  ScopedColorDialogPresenter& operator=(const ScopedColorDialogPresenter&) = delete;

 private:
  ColorDialogPresenter* previous_;
};

ColorDialogAnswer ShowColorDialog(const ColorDialogRequest& request);

// For tests: answers dialogs from a queue and records every request. A dialog with no
// answer left is a ScriptError.
class ScriptedColorDialogPresenter : public ColorDialogPresenter {
 public:
  ScriptedColorDialogPresenter& Choose(COLORREF color);
  ScriptedColorDialogPresenter& Cancel();
  ColorDialogAnswer Present(const ColorDialogRequest& request) override;
  const std::vector<ColorDialogRequest>& Asked() const { return asked_; }
  std::size_t PendingAnswers() const { return answers_.size(); }

 private:
  std::deque<ColorDialogAnswer> answers_;
  std::vector<ColorDialogRequest> asked_;
};

}  // namespace ui
