// The program's application object: every event reaches its receiver inside one guard.
//
// An exception that a command, a timer or a dialog lets out would otherwise run through
// the toolkit into std::terminate and end the program with the user's unsaved edits.
// The guard stops it at the event's delivery and hands it to the failure handler (the
// application object tells the user and writes a recovery copy); the document stays open
// as it was, and the event counts as not handled. The main frame's command router hands
// its failures to the same handler before they reach the toolkit's frames (which release
// nothing on the way). A failure met while the handler is still at work (its own
// box open) is only written to the error output.
#pragma once

#include <QApplication>
#include <functional>
#include <string>

class GuardedApplication : public QApplication {
 public:
  // detail: what the exception said, for the error output; never shown to the user.
  using FailureHandler = std::function<void(const std::string& detail)>;

  GuardedApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;

  static void SetFailureHandler(FailureHandler handler);
  // Hands a failure caught elsewhere to the handler, as the guard does.
  static void ReportFailure(const std::string& detail);
  // The same for the exception being handled (call inside a catch block only).
  static void ReportCurrentException();
};
