// Shows a ui::Menu in a QMenuBar or QMenu and a ui::ToolBarModel in a QToolBar.
//
// Every action carries its command id (QAction::data) and has as accessible name the item
// text without mnemonic marks and shortcut; the "&" mnemonics and the shortcut text stay
// visible as Qt shows them. Triggering an action routes its id through the router. When a
// popup is about to be shown, its items are updated from the router (enable, check, text),
// as the class library does at WM_INITMENUPOPUP; the aboutToShow hook runs first, so that
// the program can edit the model (plug-in entries) before the popup is rebuilt. A hovered
// item calls the highlight hook with its id and spoken text, for speech. The icon hook gives
// each command item and toolbar button its picture (a null icon leaves it without); Qt draws
// the disabled and checked looks from it.
//
// The renderer keeps pointers to the model and the router; both outlive it. Rebuild() after
// editing the model; actions do not survive a rebuild.
#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <functional>
#include <map>
#include <string>

class QAction;
class QMenu;
class QMenuBar;
class QToolBar;
class QWidget;

namespace ui {

class CommandRouter;
class Menu;
struct MenuItem;
struct ToolBarModel;

// Not a Q_OBJECT: it only connects signals to lambdas and plain member functions.
class QtMenuRenderer : public QObject {
 public:
  using HighlightHook = std::function<void(int id, const std::u16string& spokenText)>;
  using AboutToShowHook = std::function<void(Menu& popup)>;
  using ButtonTextHook = std::function<std::u16string(int id)>;
  using IconHook = std::function<QIcon(int id)>;

  QtMenuRenderer(Menu& menu, CommandRouter& router, QObject* parent = nullptr);
  ~QtMenuRenderer() override;

  void SetHighlightHook(HighlightHook hook) { highlight_ = std::move(hook); }
  void SetAboutToShowHook(AboutToShowHook hook) { aboutToShow_ = std::move(hook); }
  // Takes effect at the next rendering (set it before the first).
  void SetIconHook(IconHook hook) { icon_ = std::move(hook); }

  // Fills bar from the model (clears it first).
  void RenderInto(QMenuBar* bar);
  // Fills a popup menu from a model popup (clears it first).
  void RenderInto(QMenu* popup, Menu& model);
  // Fills a toolbar; a button's tooltip is its text, else the menu item's label with the id.
  void RenderToolBar(QToolBar* toolbar, ToolBarModel& model);
  // Builds again from the model into the targets last rendered.
  void Rebuild();

  // The action of the command id in the last rendering (menu first, then toolbar); nullptr when none.
  QAction* ActionFor(int id) const;
  QAction* ToolActionFor(int id) const;
  // Names a toolbar button anew (a label that carries a number, say): its text, its tip,
  // what is said of it and its name for a screen reader.
  void RenameToolAction(int id, const QString& text);
  // Updates every action from the router (the idle-time update).
  void UpdateAll();
  // Updates the toolbar's buttons only (the idle-time update: menus update as they open).
  void UpdateToolBar();

 private:
  void Connect(QAction* action);
  template <typename Host>
  QMenu* AddPopup(Host* into, MenuItem& item);
  QAction* AddItem(QMenu* into, Menu& owner, std::size_t position);
  void Fill(QMenu* into, Menu& model);
  void Hovered(QAction* action);
  void Triggered(QAction* action);
  void ApplyUpdate(QAction* action, int id) const;
  void ApplyIcon(QAction* action, int id) const;

  Menu& menu_;
  CommandRouter& router_;
  HighlightHook highlight_;
  AboutToShowHook aboutToShow_;
  IconHook icon_;
  QPointer<QMenuBar> bar_;
  QPointer<QToolBar> toolbar_;
  ToolBarModel* toolModel_ = nullptr;
  std::multimap<int, QPointer<QAction>> menuActions_;
  std::map<int, QPointer<QAction>> toolActions_;
};

}  // namespace ui
