// The program's start: a Qt application around the application object, whose
// start and end follow the order the program's libraries need.
//
// SAYVANE_QUIT_AFTER_START=<ms> (environment): ends the program that many
// milliseconds after its window is up, as if the user had chosen Exit; used to
// check that the program starts and ends cleanly where nobody can close it.
// SAYVANE_KEYS=<item>[;<item>...] (environment): keys pressed in the window
// once it is up, dialogs included (app/KeyScript.h); the quit delay above
// starts after the last item. Used to walk the program as a user does where no
// keyboard is attached (tests, benchmarks).
//
// Before the application starts: "/REG" or "/UNREG" registers the program with the
// desktop or takes it away and ends (app/DesktopRegistration.h); an image or a folder may
// go to the OCR library instead (app/CommandLine.h); the plug-ins of the program's folder
// are loaded (app/PlugIns.h) before the frame that lists them is made.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/AboutBox.h"
#include "app/CommandLine.h"
#include "app/DesktopRegistration.h"
#include "app/GuardedApplication.h"
#include "app/KeyScript.h"
#include "app/MainFrame.h"
#include "app/OrvaneEditApp.h"
#include "app/PlugIns.h"
#include "app/SplashWindow.h"
#include "platform/ui/ApplicationAccessible.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/ThreadLocale.h"

int main(int argc, char **argv) {
  // Before the application exists: its first accessible answer is the one that lists
  // an open shortcut menu.
  ui::InstallApplicationAccessible();
  GuardedApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Sayvane"));
  std::vector<std::string> given;
  const QStringList arguments = QApplication::arguments();
  for (qsizetype i = 1; i < arguments.size(); ++i) given.push_back(arguments[i].toStdString());
  const app::CommandLine line = app::ReadCommandLine(std::move(given));
  const std::filesystem::path program = QCoreApplication::applicationFilePath().toStdString();
  if (line.registration != app::Registration::None) return app::RunRegistration(line, program);
  if (app::RunStartUpRecognition(line.arguments, app::InterfaceLanguageIsJapanese())) return 0;
  // The plug-ins describe their entries in the interface's language, which the thread
  // locale carries from here on (the application sets the same one).
  SetThreadLocale(app::InterfaceLanguageIsJapanese() ? kLocaleJapanese : kLocaleEnglishUs);
  app::LoadPlugins(program.parent_path());
  AppStartOptions options;
  options.arguments = line.documents;
  COrvaneEditApp app(std::move(options));
  GuardedApplication::SetFailureHandler([&app](const std::string &) { app.OnCommandFailure(); });
  // Only where a screen can be seen; nothing waits for it.
  CSplashDlg::ShowAtStart(app::ProgramFileVersion());
  if (!app.InitInstance()) {
    CSplashDlg::CloseCurrent();
    app.ExitInstance();
    return 1;
  }
  // A second after the main window is up, without holding the program.
  if (CSplashDlg::Current() != nullptr) QTimer::singleShot(1000, app.MainFrame(), [] { CSplashDlg::CloseCurrent(); });
  const char *quitAfter = std::getenv("SAYVANE_QUIT_AFTER_START");
  const char *keys = std::getenv("SAYVANE_KEYS");
  const auto quitLater = [&app, quitAfter] {
    if (quitAfter != nullptr) {
      QTimer::singleShot(std::atoi(quitAfter), app.MainFrame(), [&app] { app.OnCommand(ID_APP_EXIT); });
    }
  };
  KeyScript *script = keys != nullptr ? new KeyScript(QString::fromUtf8(keys), quitLater, app.MainFrame()) : nullptr;
  QTimer::singleShot(0, app.MainFrame(), [&app, script, quitLater] {
    if (script != nullptr) {
      script->Start(app.MainFrame());
    } else {
      quitLater();
    }
  });
  QApplication::setQuitOnLastWindowClosed(true);
  const int code = QApplication::exec();
  GuardedApplication::SetFailureHandler({});
  CSplashDlg::CloseCurrent();
  app.ExitInstance();
  return code;
}
