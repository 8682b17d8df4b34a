/*
 * Catches what an event's receiver throws, reads its text by throwing it once more, and passes
 * that text to one handler shared by the whole program.
 */
#include "app/GuardedApplication.h"

#include <QtGlobal>
#include <exception>
#include <utility>

namespace {

// The function-local static is built on first use, so a handler can be set before the application
// object exists.
GuardedApplication::FailureHandler& Handler() {
  static GuardedApplication::FailureHandler handler;
  return handler;
}

bool reporting = false;

}  // namespace

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

void GuardedApplication::SetFailureHandler(FailureHandler handler) { Handler() = std::move(handler); }

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    ReportCurrentException();
  }
  return false;
}

void GuardedApplication::ReportCurrentException() {
  try {
    // A bare throw with no exception being handled calls std::terminate, and neither catch below
    // can stop that.
    throw;
  } catch (const std::exception& failure) {
    ReportFailure(failure.what());
  } catch (...) {
    ReportFailure("an exception of an unknown type");
  }
}

void GuardedApplication::ReportFailure(const std::string& detail) {
  qWarning("Sayvane: a command failed: %s", detail.c_str());
  if (reporting || !Handler()) return;
  reporting = true;
  try {
    Handler()(detail);
  } catch (...) {
    // The handler's own failure must not end the program either.
  }
  reporting = false;
}
