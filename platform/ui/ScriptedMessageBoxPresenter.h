// A message-box presenter for tests: answers boxes from a queue and records every box asked.
//
// Each box takes the next queued answer. A box with no answer left, an answer with a button
// the box does not have, or a checked state for a check box the box does not show is a
// ScriptError (also recorded in Failures(), in case library code swallows the exception).
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "platform/ui/MessageBox.h"

namespace ui {

class ScriptedMessageBoxPresenter : public MessageBoxPresenter {
 public:
  // Queues the answer to the next box: the button pressed and the check boxes' final states.
  ScriptedMessageBoxPresenter& Answer(int id, bool checked = false, bool secondChecked = false);

  MessageBoxAnswer Present(const MessageBoxRequest& request) override;

  // Every box asked, in order, as the presenter received it (normalised).
  const std::vector<MessageBoxRequest>& Asked() const { return asked_; }
  std::size_t PendingAnswers() const { return answers_.size(); }
  const std::vector<std::string>& Failures() const { return failures_; }

 private:
  [[noreturn]] void Fail(const MessageBoxRequest& request, const std::string& why);

  std::deque<MessageBoxAnswer> answers_;
  std::vector<MessageBoxRequest> asked_;
  std::vector<std::string> failures_;
};

}  // namespace ui
