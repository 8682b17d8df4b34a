// The failure of a scripted presenter or runner: a box or dialog came that no script
// answers, a scripted answer does not fit the box, or a script acts on a control a user
// could not reach. Thrown so that the test stops at the step that went wrong; it exists
// only in tests, since the real presenters never throw.
#pragma once

#include <stdexcept>
#include <string>

namespace ui {

class ScriptError : public std::logic_error {
 public:
  explicit ScriptError(const std::string& what) : std::logic_error(what) {}
};

}  // namespace ui
