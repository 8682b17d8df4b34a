/*
 * Plays queued answers back in order, each checked against the box it is meant for. Present notes
 * the request, takes the front answer and compares its button and check states with what the box
 * offers; a mismatch ends in Fail, which does not return.
 */
#include "platform/ui/ScriptedMessageBoxPresenter.h"

#include <QString>
#include <algorithm>

#include "platform/ui/ScriptError.h"

namespace ui {

ScriptedMessageBoxPresenter& ScriptedMessageBoxPresenter::Answer(int id, bool checked, bool secondChecked) {
  answers_.push_back({id, checked, secondChecked});
  return *this;
}

MessageBoxAnswer ScriptedMessageBoxPresenter::Present(const MessageBoxRequest& request) {
  // Noted before the checks, so Asked() also holds a box that then fails.
  asked_.push_back(request);
  if (answers_.empty()) Fail(request, "no scripted answer");
  MessageBoxAnswer answer = answers_.front();
  // The answer leaves the queue before it is checked, so a rejected one is not offered to the next
  // box.
  answers_.pop_front();
  const std::vector<int> ids = MessageBoxButtonsOf(request.type).ids;
  if (std::find(ids.begin(), ids.end(), answer.id) == ids.end()) {
    Fail(request, "scripted answer " + std::to_string(answer.id) + " is not a button of this box");
  }
  // Only a checked state needs a check box; false fits a box with or without one.
  if (answer.checked && !request.checkBox) Fail(request, "scripted check for a box without a check box");
  if (answer.secondChecked && !request.secondCheckBox) {
    Fail(request, "scripted second check for a box without a second check box");
  }
  return answer;
}

void ScriptedMessageBoxPresenter::Fail(const MessageBoxRequest& request, const std::string& why) {
  std::string message = "message box \"" +
                        QString::fromUtf16(request.text.data(), static_cast<qsizetype>(request.text.size())).toStdString() +
                        "\": " + why;
  failures_.push_back(message);
  throw ScriptError(message);
}

}  // namespace ui
