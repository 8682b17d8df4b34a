// What an update handler says about one command's control at idle time: enabled or not,
// its check state, its text. Whatever the handler leaves unset stays as it is.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/UiConstants.h"

namespace ui {

class CommandUpdate {
 public:
  explicit CommandUpdate(int id) : id_(id) {}

  int Id() const { return id_; }
  void Enable(bool on = true) { enabled_ = on; }
  void SetCheck(int state = BST_CHECKED) { check_ = state; }
  void SetText(std::u16string_view text) { text_ = std::u16string(text); }

  const std::optional<bool>& Enabled() const { return enabled_; }
  const std::optional<int>& Check() const { return check_; }
  const std::optional<std::u16string>& Text() const { return text_; }

 private:
  int id_;
  std::optional<bool> enabled_;
  std::optional<int> check_;
  std::optional<std::u16string> text_;
};

}  // namespace ui
