/*
 * Edits the toolbar's buttons and the status bar's panes in place. Toolbar edits find their button
 * by command id through IndexOf, which passes over separators, while pane edits go by position and
 * report false when the index is out of range.
 */
#include "platform/ui/ToolBarModel.h"

#include <algorithm>

namespace ui {

int ToolBarModel::IndexOf(int id) const {
  for (std::size_t i = 0; i < buttons.size(); ++i)
    if (!buttons[i].separator && buttons[i].id == id) return static_cast<int>(i);
  return -1;
}

ToolButton* ToolBarModel::Find(int id) {
  const int index = IndexOf(id);
  return index < 0 ? nullptr : &buttons[static_cast<std::size_t>(index)];
}

// A separator carrying the same id stays, since only real buttons are matched.
int ToolBarModel::Remove(int id) {
  const auto removed = std::erase_if(buttons, [id](const ToolButton& b) { return !b.separator && b.id == id; });
  return static_cast<int>(removed);
}

bool ToolBarModel::InsertSeparatorAfter(int after, int cmd, int width) {
  const int index = IndexOf(after);
  if (index < 0) return false;
  // Inserting shifts the later buttons and may move the whole vector, so pointers got from Find
  // before this must not be used afterwards.
  buttons.insert(buttons.begin() + index + 1, ToolButton::Separator(cmd, width));
  return true;
}

bool ToolBarModel::SetDropDown(int id, bool on) {
  ToolButton* button = Find(id);
  if (!button) return false;
  button->dropDown = on;
  return true;
}

// Builds the row anew, keeping a plain separator only after something that is not one, then trims
// the end: separator, A, separator, separator, B, separator becomes A, separator, B. A placeholder
// counts as a button here, so a plain separator beside it can stay.
void ToolBarModel::RemoveRedundantSeparators() {
  const auto plain = [](const ToolButton& b) { return b.separator && b.id == 0; };
  std::vector<ToolButton> kept;
  for (ToolButton& button : buttons) {
    if (plain(button) && (kept.empty() || plain(kept.back()))) continue;
    kept.push_back(std::move(button));
  }
  while (!kept.empty() && plain(kept.back())) kept.pop_back();
  buttons = std::move(kept);
}

int StatusBarModel::IndexOf(int id) const {
  for (std::size_t i = 0; i < panes.size(); ++i)
    if (panes[i].id == id) return static_cast<int>(i);
  return -1;
}

bool StatusBarModel::SetPaneInfo(std::size_t index, int id, unsigned style, int width) {
  StatusPane* pane = Pane(index);
  if (!pane) return false;
  pane->id = id;
  pane->style = style;
  pane->width = width;
  return true;
}

bool StatusBarModel::SetPaneText(std::size_t index, std::u16string_view text) {
  StatusPane* pane = Pane(index);
  if (!pane) return false;
  pane->text = std::u16string(text);
  return true;
}

}  // namespace ui
