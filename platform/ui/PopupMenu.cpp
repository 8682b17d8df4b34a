/*
 * Turns the menu model into a QMenu and returns the id of the command chosen from it.
 * TrackPopupMenu passes a request to the current presenter, which is Qt's unless a scoped object
 * has installed another. Both presenters fill the menu with FillPopupMenu and then run the prepare
 * hook, so a scripted run sees the same items and texts as a real one.
 */
#include "platform/ui/PopupMenu.h"

#include <QAction>
#include <QMenu>

#include "platform/ui/Menu.h"
#include "platform/ui/QtText.h"
#include "platform/ui/ScriptError.h"

namespace ui {

namespace {

// Null stands for the Qt presenter. The pointer does not own its target, so an installed presenter
// must outlive its scope.
PopupMenuPresenter* g_current = nullptr;

class QtPopupMenuPresenter : public PopupMenuPresenter {
 public:
  int Present(const PopupMenuRequest& request) override {
    QMenu menu(request.owner);
    FillPopupMenu(menu, *request.menu);
    if (request.prepare) request.prepare(menu);
    // The call waits for the choice: the menu stands in front as a modal dialog would.
    menu.setWindowModality(Qt::ApplicationModal);
    const QAction* chosen = menu.exec(request.globalPosition);
    // The action belongs to the local menu, so its id is read before the menu is destroyed.
    return chosen != nullptr ? chosen->data().toInt() : 0;
  }
};

PopupMenuPresenter& QtPresenter() {
  static QtPopupMenuPresenter presenter;
  return presenter;
}

// Flattens nested popups depth first into one list, so an answer can name an item at any level by
// id alone.
void CollectCommands(const QMenu& menu, std::vector<ScriptedPopupMenuPresenter::ShownItem>& into) {
  for (QAction* action : menu.actions()) {
    if (action->isSeparator()) continue;
    if (action->menu() != nullptr) {
      CollectCommands(*action->menu(), into);
      continue;
    }
    into.push_back({action->data().toInt(), ToU16(action->text()), action->isEnabled()});
  }
}

}  // namespace

PopupMenuPresenter& CurrentPopupMenuPresenter() { return g_current != nullptr ? *g_current : QtPresenter(); }

// Scopes nest: each restores the presenter it found, so they must end in reverse order of
// creation.
ScopedPopupMenuPresenter::ScopedPopupMenuPresenter(PopupMenuPresenter& presenter) : previous_(g_current) {
  g_current = &presenter;
}

ScopedPopupMenuPresenter::~ScopedPopupMenuPresenter() { g_current = previous_; }

// Both presenters dereference request.menu unchecked; this is where a null menu is stopped.
int TrackPopupMenu(const PopupMenuRequest& request) {
  return request.menu != nullptr ? CurrentPopupMenuPresenter().Present(request) : 0;
}

void FillPopupMenu(QMenu& into, const Menu& model) {
  into.clear();
  for (const MenuItem& item : model.Items()) {
    if (item.IsSeparator()) {
      into.addSeparator();
      continue;
    }
    const QString plain = ToQString(PlainLabel(item.text));
    if (item.IsPopup()) {
      QMenu* sub = into.addMenu(ToQString(item.text));
      sub->setAccessibleName(plain);
      sub->menuAction()->setEnabled(item.enabled);
      FillPopupMenu(*sub, *item.popup);
      continue;
    }
    QAction* action = into.addAction(ToQString(item.text));
    action->setData(item.id);
    action->setEnabled(item.enabled);
    // Qt ignores setChecked on an action that is not checkable, so this comes first. Unchecked
    // items stay plain.
    action->setCheckable(item.checked);
    action->setChecked(item.checked);
    // Read as its label: Qt would otherwise speak the "&" and the shortcut.
    action->setIconText(plain);
    action->setToolTip(plain);
  }
}

ScriptedPopupMenuPresenter& ScriptedPopupMenuPresenter::Choose(int id) {
  answers_.push_back(id);
  return *this;
}

int ScriptedPopupMenuPresenter::Present(const PopupMenuRequest& request) {
  QMenu menu(request.owner);
  FillPopupMenu(menu, *request.menu);
  if (request.prepare) request.prepare(menu);
  std::vector<ShownItem> items;
  CollectCommands(menu, items);
  // Recorded before the answer is looked at, so Shown() includes a menu that then raises a
  // ScriptError.
  shown_.push_back(items);
  if (answers_.empty()) throw ScriptError("a shortcut menu opened with no answer");
  const int id = answers_.front();
  answers_.pop_front();
  // 0 is a queued dismissal and must not be searched for as an item id.
  if (id == 0) return 0;
  for (const ShownItem& item : items) {
    if (item.id != id) continue;
    if (!item.enabled) throw ScriptError("shortcut menu item " + std::to_string(id) + " is disabled");
    return id;
  }
  throw ScriptError("the shortcut menu has no item " + std::to_string(id));
}

}  // namespace ui
