// Command routing: a command (from a menu item, a toolbar button or an accelerator) goes
// along a chain of targets, the frame's order being active view, document, frame,
// application; the first target that handles it ends the walk. At idle time, and when a
// menu is about to be shown, every visible item asks the same chain for its state: the
// first target with an update handler for the id fills a CommandUpdate, and what it
// leaves unset stays as it is.
//
// A target is a table from command id (or id range) to handler, never a switch. Targets
// are not owned: whoever adds one removes it before it dies (the router is normally owned
// by the frame, which outlives its view and document only by the time it takes to
// replace them, see SetTarget).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/CommandUpdate.h"

namespace ui {

class Menu;
struct ToolBarModel;

class CommandTarget {
 public:
  using Handler = std::function<void(int id)>;
  using UpdateHandler = std::function<void(CommandUpdate& update)>;

  // Handles the ids first..last (inclusive). A later entry for the same id takes precedence,
  // so a target may override a range with a single id.
  void On(int id, Handler handler) { OnRange(id, id, std::move(handler)); }
  void OnRange(int first, int last, Handler handler);
  void OnUpdate(int id, UpdateHandler handler) { OnUpdateRange(id, id, std::move(handler)); }
  void OnUpdateRange(int first, int last, UpdateHandler handler);
  // Disables first..last whenever allowed() answers false, after (and whatever) their update
  // handler decided: for commands whose means are missing at the moment.
  void EnableOnlyWhen(int first, int last, std::function<bool()> allowed);

  bool Handles(int id) const;
  bool HasUpdate(int id) const;
  // Runs the handler; false when this target has none for the id.
  bool OnCommand(int id);
  bool OnUpdateCommand(CommandUpdate& update);

 private:
  struct Entry {
    int first, last;
    Handler handler;
  };
  struct UpdateEntry {
    int first, last;
    UpdateHandler handler;
  };
  const Entry* FindEntry(int id) const;
  const UpdateEntry* FindUpdate(int id) const;

  std::vector<Entry> entries_;
  std::vector<UpdateEntry> updates_;
  struct Gate {
    int first, last;
    std::function<bool()> allowed;
  };
  std::vector<Gate> gates_;
};

// Where a target sits in the chain; the chain is walked in this order.
enum class RouteSlot { View = 0, Document = 1, Frame = 2, Application = 3 };

class CommandRouter {
 public:
  // Puts target into slot (nullptr empties it); used when the view is replaced.
  void SetTarget(RouteSlot slot, CommandTarget* target);
  CommandTarget* Target(RouteSlot slot) const;

  // Routes the command; true when some target handled it. An exception a target lets out
  // goes to the failure handler when one is set (called inside the catch block, so it may
  // ask for the exception); the command then counts as handled. A command the program
  // gives itself on the way to another passes afterRoute false: the user chose none.
  bool Route(int id, bool afterRoute = true);
  void SetFailureHandler(std::function<void()> onFailure) { onFailure_ = std::move(onFailure); }
  // Called after every command a target handled (from a menu, a button or a key), with
  // its id: for what the frame tells of a command's outcome.
  void SetAfterRoute(std::function<void(int id)> afterRoute) { afterRoute_ = std::move(afterRoute); }
  // Asks the chain for the state of the id. A command no target handles is disabled (as the
  // class library disables items without a handler), unless a target's update handler
  // decides otherwise.
  CommandUpdate Update(int id) const;
  bool IsHandled(int id) const;

  // Applies the chain's answers to every command item of the menu and its sub-menus.
  void UpdateMenu(Menu& menu) const;
  // Applies the chain's answers to every button of the toolbar.
  void UpdateToolBar(ToolBarModel& bar) const;

 private:
  CommandTarget* targets_[4] = {nullptr, nullptr, nullptr, nullptr};
  std::function<void()> onFailure_;
  std::function<void(int id)> afterRoute_;
};

}  // namespace ui
