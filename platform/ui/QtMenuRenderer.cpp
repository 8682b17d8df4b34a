/*
 * Builds Qt menus and toolbar buttons from the program's models and ties them to the command
 * router. Each command action carries its id, by which Triggered routes it and ApplyUpdate asks
 * for its state. The actions are also kept by id in two maps, one for menus and one for the
 * toolbar, which lookups and idle updates walk. The maps hold guarded pointers, because Qt deletes
 * actions when a menu or toolbar is cleared, so each use checks for null. Popups are filled afresh
 * on every opening, so an action pointer should not be kept across one.
 */
#include "platform/ui/QtMenuRenderer.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include "platform/ui/CommandRouter.h"
#include "platform/ui/Menu.h"
#include "platform/ui/QtText.h"
#include "platform/ui/ToolBarModel.h"

namespace ui {
namespace {

// Key of the dynamic property that holds an action's label without marks; Hovered hands it to the
// highlight hook. Whatever changes an action's text must set this too, or speech keeps the old
// label.
constexpr char kSpokenProperty[] = "sayvaneSpokenText";

// Qt shows the text after a tab right-aligned as the shortcut; a backspace-separated
// shortcut is shown the same way.
QString DisplayText(const std::u16string& text) {
  std::u16string shown = text;
  for (char16_t& c : shown)
    if (c == u'\b') c = u'\t';
  return ToQString(shown);
}

}  // namespace

QtMenuRenderer::QtMenuRenderer(Menu& menu, CommandRouter& router, QObject* parent)
    : QObject(parent), menu_(menu), router_(router) {}

QtMenuRenderer::~QtMenuRenderer() = default;

// Each action is connected by itself: menus pass a triggered action up to their parents
// only when opened by the user, so a menu-level connection would miss or double some.
void QtMenuRenderer::Connect(QAction* action) {
  connect(action, &QAction::triggered, this, [this, action] { Triggered(action); });
  connect(action, &QAction::hovered, this, [this, action] { Hovered(action); });
}

// A popup is filled now and again each time it opens, after the aboutToShow hook.
template <typename Host>
QMenu* QtMenuRenderer::AddPopup(Host* into, MenuItem& item) {
  QMenu* sub = into->addMenu(DisplayText(item.text));
  const QString plain = ToQString(PlainLabel(item.text));
  sub->setAccessibleName(plain);
  sub->menuAction()->setProperty(kSpokenProperty, plain);
  // The lambda below keeps this raw pointer, so the popup's model must live as long as the Qt menu
  // can still open.
  Menu* subModel = item.popup.get();
  connect(sub, &QMenu::aboutToShow, this, [this, sub, subModel] {
    // The hook comes before Fill, so entries it adds or removes already show in this opening.
    if (aboutToShow_) aboutToShow_(*subModel);
    Fill(sub, *subModel);
  });
  // The popup's own action gets no id: Hovered reports it as 0 with its label, and Triggered
  // ignores it.
  Connect(sub->menuAction());
  // Filled now as well, so that ActionFor and UpdateAll reach its commands before the user first
  // opens it.
  Fill(sub, *subModel);
  return sub;
}

QAction* QtMenuRenderer::AddItem(QMenu* into, Menu& owner, std::size_t position) {
  MenuItem& item = owner.At(position);
  if (item.IsSeparator()) return into->addSeparator();
  const QString plain = ToQString(PlainLabel(item.text));
  if (item.IsPopup()) return AddPopup(into, item)->menuAction();
  QAction* action = into->addAction(DisplayText(item.text));
  action->setData(item.id);
  action->setProperty(kSpokenProperty, plain);
  // Must come before setChecked, which has no effect on an action that is not checkable.
  action->setCheckable(item.checked);
  action->setChecked(item.checked);
  action->setEnabled(item.enabled);
  // The accessible name is the label as spoken; Qt would otherwise read the "&" and the tab.
  action->setIconText(plain);
  action->setToolTip(plain);
  ApplyIcon(action, item.id);
  // A multimap, since the same command may stand in several menus and each of its actions needs
  // updating.
  menuActions_.emplace(item.id, action);
  Connect(action);
  return action;
}

void QtMenuRenderer::Fill(QMenu* into, Menu& model) {
  // Drops the entries of this menu, whose actions have it as parent, and those already deleted.
  // Entries of other menus stay, so refilling one popup does not lose the rest.
  for (auto it = menuActions_.begin(); it != menuActions_.end();)
    it = (!it->second || it->second->parent() == into) ? menuActions_.erase(it) : std::next(it);
  into->clear();
  for (std::size_t i = 0; i < model.Count(); ++i) {
    QAction* action = AddItem(into, model, i);
    if (model.At(i).IsSeparator() || model.At(i).IsPopup()) continue;
    // The model's flags were set first; what the router answers then overrides them. Separators
    // and popups carry no command and are skipped above.
    ApplyUpdate(action, model.At(i).id);
  }
}

void QtMenuRenderer::RenderInto(QMenuBar* bar) {
  bar_ = bar;
  bar->clear();
  // Starts the map anew for the whole bar; the popups added below enter their commands again
  // through Fill.
  menuActions_.clear();
  for (std::size_t i = 0; i < menu_.Count(); ++i) {
    MenuItem& item = menu_.At(i);
    if (!item.IsPopup()) {
      // A command on the bar itself is legal in a resource; Qt shows it as an action.
      if (item.IsSeparator()) continue;
      QAction* action = bar->addAction(DisplayText(item.text));
      action->setData(item.id);
      action->setProperty(kSpokenProperty, ToQString(PlainLabel(item.text)));
      ApplyIcon(action, item.id);
      menuActions_.emplace(item.id, action);
      Connect(action);
      continue;
    }
    AddPopup(bar, item);
  }
}

void QtMenuRenderer::RenderInto(QMenu* popup, Menu& model) {
  // The popup is not remembered, so Rebuild does not refill it; the caller renders it again after
  // editing the model.
  Fill(popup, model);
}

void QtMenuRenderer::RenderToolBar(QToolBar* toolbar, ToolBarModel& model) {
  toolbar_ = toolbar;
  // Kept for Rebuild, so the model must outlive its use here.
  toolModel_ = &model;
  toolbar->clear();
  toolActions_.clear();
  for (ToolButton& button : model.buttons) {
    if (button.separator) {
      toolbar->addSeparator();
      continue;
    }
    std::u16string label = button.text;
    // The label comes from the button, else from the menu item with the same id, else from the
    // number: id 57 without any text is named "57", so no button is left nameless.
    if (label.empty())
      if (const MenuItem* item = menu_.FindById(button.id)) label = PlainLabel(item->text);
    const QString text = label.empty() ? QString::number(button.id) : ToQString(label);
    QAction* action = toolbar->addAction(text);
    action->setData(button.id);
    action->setProperty(kSpokenProperty, text);
    action->setToolTip(text);
    action->setCheckable(button.checked);
    ApplyIcon(action, button.id);
    Connect(action);
    // The toolbar makes the button widget when the action is added, so it can be named only from
    // here on.
    if (QWidget* widget = toolbar->widgetForAction(action)) widget->setAccessibleName(text);
    if (button.dropDown)
      if (auto* tool = qobject_cast<QToolButton*>(toolbar->widgetForAction(action)))
        tool->setPopupMode(QToolButton::MenuButtonPopup);
    // One action is kept per id: when two buttons share an id, the later one is found and updated.
    toolActions_[button.id] = action;
    ApplyUpdate(action, button.id);
  }
}

void QtMenuRenderer::Rebuild() {
  // The guarded pointers are null once a bar or toolbar is destroyed, and that target is then
  // skipped.
  if (bar_) RenderInto(bar_.data());
  if (toolbar_ && toolModel_) RenderToolBar(toolbar_.data(), *toolModel_);
}

QAction* QtMenuRenderer::ActionFor(int id) const {
  // Several menus may hold the id; the first action still alive is returned, and the toolbar is
  // asked only when there is none.
  const auto [first, last] = menuActions_.equal_range(id);
  for (auto it = first; it != last; ++it)
    if (it->second) return it->second.data();
  return ToolActionFor(id);
}

// Lasts until the next rendering, which takes the label from the model again, or until the router
// supplies a text of its own. An id without a live button is ignored.
void QtMenuRenderer::RenameToolAction(int id, const QString& text) {
  QAction* action = ToolActionFor(id);
  if (action == nullptr) return;
  action->setText(text);
  action->setIconText(text);
  action->setToolTip(text);
  action->setProperty(kSpokenProperty, text);
  // The button's accessible name was set explicitly at rendering, so it does not follow the
  // action's text and is renamed here.
  for (QObject* shown : action->associatedObjects()) {
    if (auto* button = qobject_cast<QToolButton*>(shown)) button->setAccessibleName(text);
  }
}

QAction* QtMenuRenderer::ToolActionFor(int id) const {
  const auto it = toolActions_.find(id);
  return it != toolActions_.end() && it->second ? it->second.data() : nullptr;
}

// Each part of the router's answer is optional, and an absent one leaves the action as it is. Any
// check value other than 0 shows as checked, so 2 looks the same as 1.
void QtMenuRenderer::ApplyUpdate(QAction* action, int id) const {
  const CommandUpdate update = router_.Update(id);
  if (update.Enabled()) action->setEnabled(*update.Enabled());
  if (update.Check()) {
    action->setCheckable(true);
    action->setChecked(*update.Check() != 0);
  }
  if (update.Text()) {
    const QString plain = ToQString(PlainLabel(*update.Text()));
    action->setText(DisplayText(*update.Text()));
    action->setProperty(kSpokenProperty, plain);
  }
}

void QtMenuRenderer::ApplyIcon(QAction* action, int id) const {
  if (!icon_) return;
  const QIcon icon = icon_(id);
  // A null icon changes nothing, so a picture set earlier stays.
  if (!icon.isNull()) action->setIcon(icon);
}

void QtMenuRenderer::UpdateAll() {
  // The loop walks the live map, so nothing reached from the router's update may render or refill
  // a menu meanwhile.
  for (const auto& [id, action] : menuActions_)
    if (action) ApplyUpdate(action.data(), id);
  for (const auto& [id, action] : toolActions_)
    if (action) ApplyUpdate(action.data(), id);
}

void QtMenuRenderer::UpdateToolBar() {
  for (const auto& [id, action] : toolActions_)
    if (action) ApplyUpdate(action.data(), id);
}

void QtMenuRenderer::Hovered(QAction* action) {
  if (!highlight_ || !action) return;
  const int id = action->data().isValid() ? action->data().toInt() : 0;
  highlight_(id, ToU16(action->property(kSpokenProperty).toString()));
}

void QtMenuRenderer::Triggered(QAction* action) {
  // Actions without an id, such as a popup's own, stop here; otherwise toInt would turn the
  // missing id into command 0.
  if (!action || !action->data().isValid()) return;
  router_.Route(action->data().toInt());
}

}  // namespace ui
