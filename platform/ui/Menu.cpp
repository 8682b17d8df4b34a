#include "platform/ui/Menu.h"

#include <algorithm>
#include <cctype>

namespace ui {

MenuItem MenuItem::Command(int id, std::u16string_view text) {
  MenuItem item;
  item.id = id;
  item.text = std::u16string(text);
  return item;
}

MenuItem MenuItem::Separator() {
  MenuItem item;
  item.kind = MenuItemKind::Separator;
  return item;
}

MenuItem MenuItem::Popup(std::u16string_view text, std::shared_ptr<Menu> sub) {
  MenuItem item;
  item.kind = MenuItemKind::Popup;
  item.text = std::u16string(text);
  item.popup = sub ? std::move(sub) : std::make_shared<Menu>(text);
  return item;
}

std::u16string_view MenuLabel(std::u16string_view text) {
  const std::size_t cut = text.find_first_of(u"\t\b");
  return cut == std::u16string_view::npos ? text : text.substr(0, cut);
}

std::u16string PlainLabel(std::u16string_view text) {
  const std::u16string_view label = MenuLabel(text);
  std::u16string plain;
  for (std::size_t i = 0; i < label.size(); ++i) {
    if (label[i] == u'&') {
      if (i + 1 < label.size() && label[i + 1] == u'&') {
        plain += u'&';
        ++i;
      }
      continue;
    }
    plain += label[i];
  }
  return plain;
}

std::u16string SpokenLabel(std::u16string_view text) {
  std::u16string spoken = PlainLabel(text);
  const auto dropDots = [&spoken] {
    while (!spoken.empty() && (spoken.back() == u'.' || spoken.back() == u' ')) spoken.pop_back();
  };
  // A Japanese label shows its mnemonic letter in brackets after the text, before the
  // dots of an item that opens a dialog: "元に戻す(U)", "形式を選択して貼り付け(S)...".
  dropDots();
  if (const std::size_t n = spoken.size(); n >= 3 && spoken[n - 3] == u'(' && spoken[n - 1] == u')' &&
                                           spoken[n - 2] < 0x80 && std::isalnum(spoken[n - 2])) {
    spoken.resize(n - 3);
  }
  dropDots();
  return spoken;
}

char16_t Mnemonic(std::u16string_view text) {
  const std::u16string_view label = MenuLabel(text);
  for (std::size_t i = 0; i + 1 < label.size(); ++i) {
    if (label[i] != u'&') continue;
    if (label[i + 1] == u'&') {
      ++i;
      continue;
    }
    return label[i + 1];
  }
  return 0;
}

std::u16string_view ShortcutText(std::u16string_view text) {
  const std::size_t tab = text.rfind(u'\t');
  return tab == std::u16string_view::npos ? std::u16string_view() : text.substr(tab + 1);
}

std::u16string_view DisplayShortcut(std::u16string_view text) {
  std::size_t cut = text.rfind(u'\t');
  if (cut == std::u16string_view::npos) cut = text.rfind(u'\b');
  return cut == std::u16string_view::npos ? std::u16string_view() : text.substr(cut + 1);
}

MenuItem& Menu::Append(MenuItem item) { return items_.emplace_back(std::move(item)); }

MenuItem& Menu::AppendCommand(int id, std::u16string_view text) { return Append(MenuItem::Command(id, text)); }

void Menu::AppendSeparator() { Append(MenuItem::Separator()); }

Menu& Menu::AppendPopup(std::u16string_view text) { return *Append(MenuItem::Popup(text, nullptr)).popup; }

bool Menu::InsertAt(std::size_t position, MenuItem item) {
  if (item.IsPopup() && !item.popup) return false;
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(std::min(position, items_.size())), std::move(item));
  return true;
}

bool Menu::InsertBefore(int id, MenuItem item) {
  Menu* holder = FindMenuContaining(id);
  if (!holder) return false;
  return holder->InsertAt(static_cast<std::size_t>(holder->PositionOf(id)), std::move(item));
}

bool Menu::RemoveAt(std::size_t position) {
  if (position >= items_.size()) return false;
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(position));
  return true;
}

int Menu::RemoveById(int id) {
  int removed = 0;
  for (std::size_t i = 0; i < items_.size();) {
    MenuItem& item = items_[i];
    if (!item.IsSeparator() && !item.IsPopup() && item.id == id) {
      items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
      ++removed;
      continue;
    }
    if (item.IsPopup()) removed += item.popup->RemoveById(id);
    ++i;
  }
  return removed;
}

int Menu::RemoveSubMenuByText(std::u16string_view text) {
  int removed = 0;
  for (std::size_t i = 0; i < items_.size();) {
    MenuItem& item = items_[i];
    if (item.IsPopup() && item.text == text) {
      items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
      ++removed;
      continue;
    }
    if (item.IsPopup()) removed += item.popup->RemoveSubMenuByText(text);
    ++i;
  }
  return removed;
}

void Menu::RemoveRedundantSeparators() {
  std::vector<MenuItem> kept;
  for (MenuItem& item : items_) {
    if (item.IsPopup()) item.popup->RemoveRedundantSeparators();
    if (item.IsSeparator() && (kept.empty() || kept.back().IsSeparator())) continue;
    kept.push_back(std::move(item));
  }
  while (!kept.empty() && kept.back().IsSeparator()) kept.pop_back();
  items_ = std::move(kept);
}

MenuItem* Menu::FindById(int id) {
  for (MenuItem& item : items_) {
    if (item.IsPopup()) {
      if (MenuItem* found = item.popup->FindById(id)) return found;
    } else if (!item.IsSeparator() && item.id == id) {
      return &item;
    }
  }
  return nullptr;
}

const MenuItem* Menu::FindById(int id) const { return const_cast<Menu*>(this)->FindById(id); }

Menu* Menu::FindMenuContaining(int id) {
  for (MenuItem& item : items_) {
    if (item.IsPopup()) {
      if (Menu* found = item.popup->FindMenuContaining(id)) return found;
    } else if (!item.IsSeparator() && item.id == id) {
      return this;
    }
  }
  return nullptr;
}

int Menu::PositionOf(int id) const {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (!items_[i].IsSeparator() && !items_[i].IsPopup() && items_[i].id == id) return static_cast<int>(i);
  return -1;
}

Menu* Menu::FindSubMenuByText(std::u16string_view text) {
  for (MenuItem& item : items_) {
    if (!item.IsPopup()) continue;
    if (item.text == text) return item.popup.get();
    if (Menu* found = item.popup->FindSubMenuByText(text)) return found;
  }
  return nullptr;
}

Menu* Menu::SubMenuAt(std::size_t position) {
  return position < items_.size() && items_[position].IsPopup() ? items_[position].popup.get() : nullptr;
}

namespace {

template <typename F>
bool ForEachWithId(Menu& menu, int id, F apply) {
  bool found = false;
  for (std::size_t i = 0; i < menu.Count(); ++i) {
    MenuItem& item = menu.At(i);
    if (item.IsPopup()) {
      found = ForEachWithId(*item.popup, id, apply) || found;
    } else if (!item.IsSeparator() && item.id == id) {
      apply(item);
      found = true;
    }
  }
  return found;
}

void CollectIds(const Menu& menu, std::vector<int>& ids) {
  for (const MenuItem& item : menu.Items()) {
    if (item.IsPopup()) CollectIds(*item.popup, ids);
    else if (!item.IsSeparator()) ids.push_back(item.id);
  }
}

}  // namespace

bool Menu::Enable(int id, bool on) {
  return ForEachWithId(*this, id, [on](MenuItem& item) { item.enabled = on; });
}

bool Menu::Check(int id, bool on) {
  return ForEachWithId(*this, id, [on](MenuItem& item) { item.checked = on; });
}

std::vector<int> Menu::CommandIds() const {
  std::vector<int> ids;
  CollectIds(*this, ids);
  return ids;
}

}  // namespace ui
