// Shortcut menus: a popup of the menu model shown at a point, answering the command the
// user chose.
//
// Stands in for TrackPopupMenu with TPM_RETURNCMD: the call returns the chosen item's id,
// or 0 when the menu was dismissed, and sends nothing. A menu is shown by the current
// presenter: the program uses Qt's popup menu, tests install the scripted presenter, so
// library code never opens a menu a test cannot answer.
//
// Items keep the model's enabled and checked states; texts keep their "&" mnemonics, and
// each item's accessible name is its label as spoken (PlainLabel). The prepare hook runs
// on the built Qt menu before it is shown, for callers that replace texts there (a
// library's resource texts).
#pragma once

#include <QPoint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

class QMenu;
class QWidget;

namespace ui {

class Menu;

struct PopupMenuRequest {
  QWidget* owner = nullptr;  // the widget the menu belongs to (its window owns it)
  const Menu* menu = nullptr;
  QPoint globalPosition;
  std::function<void(QMenu&)> prepare;
};

class PopupMenuPresenter {
 public:
  virtual ~PopupMenuPresenter() = default;
  // The chosen command's id; 0 when the menu was dismissed.
  virtual int Present(const PopupMenuRequest& request) = 0;
};

PopupMenuPresenter& CurrentPopupMenuPresenter();

class ScopedPopupMenuPresenter {
 public:
  explicit ScopedPopupMenuPresenter(PopupMenuPresenter& presenter);
  ~ScopedPopupMenuPresenter();
  ScopedPopupMenuPresenter(const ScopedPopupMenuPresenter&) = delete;
  ScopedPopupMenuPresenter& operator=(const ScopedPopupMenuPresenter&) = delete;

 private:
  PopupMenuPresenter* previous_;
};

// Shows the menu through the current presenter; 0 for a request without a menu.
int TrackPopupMenu(const PopupMenuRequest& request);

// Fills a Qt menu from the model (clears it first); each action's data is its id.
void FillPopupMenu(QMenu& into, const Menu& model);

// For tests: answers menus from a queue and records what each menu showed. A menu with no
// answer left, or an answer naming an item the menu lacks or shows disabled, is a
// ScriptError.
class ScriptedPopupMenuPresenter : public PopupMenuPresenter {
 public:
  struct ShownItem {
    int id = 0;
    std::u16string text;  // as shown, after the prepare hook
    bool enabled = true;
  };
  // Queues a choice of the item with the id; Dismiss queues closing the menu.
  ScriptedPopupMenuPresenter& Choose(int id);
  ScriptedPopupMenuPresenter& Dismiss() { return Choose(0); }

  int Present(const PopupMenuRequest& request) override;

  // The command items of every menu shown, in order (separators and popups left out).
  const std::vector<std::vector<ShownItem>>& Shown() const { return shown_; }
  std::size_t PendingAnswers() const { return answers_.size(); }

 private:
  std::deque<int> answers_;
  std::vector<std::vector<ShownItem>> shown_;
};

}  // namespace ui
