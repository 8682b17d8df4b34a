// The program's start: a Qt application around the application object, whose start
// and end follow the order the program's libraries need.
//
// SAYVANE_QUIT_AFTER_START=<ms> (environment): ends the program that many milliseconds
// after its window is up, as if the user had chosen Exit; used to check that the
// program starts and ends cleanly where nobody can close it.
#include <QApplication>
#include <QTimer>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/MainFrame.h"
#include "app/OrvaneEditApp.h"
#include "platform/win/MessageQueue.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Sayvane"));
  AppStartOptions options;
  const QStringList arguments = QApplication::arguments();
  for (qsizetype i = 1; i < arguments.size(); ++i) options.arguments.push_back(arguments[i].toStdString());
  COrvaneEditApp app(std::move(options));
  if (!app.InitInstance()) {
    app.ExitInstance();
    return 1;
  }
  if (const char* quitAfter = std::getenv("SAYVANE_QUIT_AFTER_START"); quitAfter != nullptr) {
    QTimer::singleShot(std::atoi(quitAfter), app.MainFrame(), [&app] { app.OnCommand(ID_APP_EXIT); });
  }
  QApplication::setQuitOnLastWindowClosed(true);
  const int code = QApplication::exec();
  app.ExitInstance();
  return code;
}
