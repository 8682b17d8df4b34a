#include "platform/ui/CommandRouter.h"

#include <iterator>

#include "platform/ui/Menu.h"
#include "platform/ui/ToolBarModel.h"

namespace ui {

void CommandTarget::OnRange(int first, int last, Handler handler) {
  entries_.push_back(Entry{first, last, std::move(handler)});
}

void CommandTarget::OnUpdateRange(int first, int last, UpdateHandler handler) {
  updates_.push_back(UpdateEntry{first, last, std::move(handler)});
}

// Searched from the back so that a later, narrower entry overrides a range.
const CommandTarget::Entry* CommandTarget::FindEntry(int id) const {
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
    if (id >= it->first && id <= it->last) return &*it;
  return nullptr;
}

const CommandTarget::UpdateEntry* CommandTarget::FindUpdate(int id) const {
  for (auto it = updates_.rbegin(); it != updates_.rend(); ++it)
    if (id >= it->first && id <= it->last) return &*it;
  return nullptr;
}

bool CommandTarget::Handles(int id) const { return FindEntry(id) != nullptr; }
bool CommandTarget::HasUpdate(int id) const { return FindUpdate(id) != nullptr; }

bool CommandTarget::OnCommand(int id) {
  const Entry* entry = FindEntry(id);
  if (!entry) return false;
  // Copied: the handler may replace this target's table (a view recreating itself).
  Handler handler = entry->handler;
  if (handler) handler(id);
  return true;
}

void CommandTarget::EnableOnlyWhen(int first, int last, std::function<bool()> allowed) {
  gates_.push_back(Gate{first, last, std::move(allowed)});
}

bool CommandTarget::OnUpdateCommand(CommandUpdate& update) {
  const int id = update.Id();
  const UpdateEntry* entry = FindUpdate(id);
  const bool handled = entry != nullptr || Handles(id);
  if (entry != nullptr) {
    UpdateHandler handler = entry->handler;
    if (handler) handler(update);
  }
  for (const Gate& gate : gates_) {
    if (id >= gate.first && id <= gate.last && !gate.allowed()) update.Enable(false);
  }
  return entry != nullptr || (handled && update.Enabled().has_value());
}

void CommandRouter::SetTarget(RouteSlot slot, CommandTarget* target) { targets_[static_cast<int>(slot)] = target; }

CommandTarget* CommandRouter::Target(RouteSlot slot) const { return targets_[static_cast<int>(slot)]; }

bool CommandRouter::Route(int id, bool afterRoute) {
  try {
    for (CommandTarget* target : targets_) {
      if (target && target->OnCommand(id)) {
        if (afterRoute && afterRoute_) afterRoute_(id);
        return true;
      }
    }
  } catch (...) {
    if (!onFailure_) throw;
    onFailure_();
    return true;
  }
  return false;
}

bool CommandRouter::IsHandled(int id) const {
  for (CommandTarget* target : targets_)
    if (target && target->Handles(id)) return true;
  return false;
}

CommandUpdate CommandRouter::Update(int id) const {
  CommandUpdate update(id);
  for (CommandTarget* target : targets_)
    if (target && target->OnUpdateCommand(update)) return update;
  update.Enable(IsHandled(id));
  return update;
}

namespace {

void Apply(const CommandUpdate& update, bool& enabled, bool& checked, std::u16string* text) {
  if (update.Enabled()) enabled = *update.Enabled();
  if (update.Check()) checked = *update.Check() != 0;
  if (update.Text() && text) *text = *update.Text();
}

}  // namespace

void CommandRouter::UpdateMenu(Menu& menu) const {
  for (std::size_t i = 0; i < menu.Count(); ++i) {
    MenuItem& item = menu.At(i);
    if (item.IsPopup()) {
      UpdateMenu(*item.popup);
    } else if (!item.IsSeparator()) {
      // A text update keeps the shortcut the resource wrote after the label.
      const CommandUpdate update = Update(item.id);
      std::u16string text;
      Apply(update, item.enabled, item.checked, &text);
      if (update.Text()) {
        const std::u16string_view shortcut = DisplayShortcut(item.text);
        const std::size_t cut = item.text.size() - shortcut.size();
        item.text = shortcut.empty() ? text : text + item.text.substr(cut - 1);
      }
    }
  }
}

void CommandRouter::UpdateToolBar(ToolBarModel& bar) const {
  for (ToolButton& button : bar.buttons)
    if (!button.separator && button.id != 0) Apply(Update(button.id), button.enabled, button.checked, nullptr);
}

}  // namespace ui
