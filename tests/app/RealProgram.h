// What the tests of the built program in a real X window share: child processes that are
// always ended, polling with a time limit, a private Xvfb display, and the program
// started there on a copy of a fixture document, driven by xdotool. A suite derives from
// RealProgramTest and adds to the program's environment what it needs. The target
// defines SAYVANE_PROGRAM (the built program) and SAYVANE_FIXTURES_DIR.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "platform/files/TempBeside.h"

namespace test_support {

// Polls until the condition holds or the time is up; true when it held.
inline bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// A child process that is always ended: killed when the test leaves early.
class Child {
 public:
  ~Child() { Stop(std::chrono::milliseconds(0)); }
  QProcess& Process() { return process_; }
  // Waits for the child to end by itself for at most the given time, then kills it;
  // true when it ended by itself.
  bool Stop(std::chrono::milliseconds grace) {
    if (process_.state() == QProcess::NotRunning) return true;
    if (grace.count() > 0 && process_.waitForFinished(static_cast<int>(grace.count()))) return true;
    process_.kill();
    process_.waitForFinished(5000);
    return false;
  }

 private:
  QProcess process_;
};

// The first line a process just started writes (Xvfb its display, dbus-daemon its
// address), trimmed; a fatal failure when it does not start, ends or stays silent.
inline void ReadFirstLine(QProcess& process, const char* what, QString* line) {
  ASSERT_TRUE(process.waitForStarted(10000)) << what << " did not start";
  QByteArray output;
  ASSERT_TRUE(WaitFor(
      [&] {
        process.waitForReadyRead(50);
        output += process.readAllStandardOutput();
        return output.contains('\n') || process.state() == QProcess::NotRunning;
      },
      std::chrono::seconds(15)))
      << what << " wrote nothing";
  ASSERT_TRUE(output.contains('\n')) << what << " ended: " << process.readAllStandardError().toStdString();
  *line = QString::fromLatin1(output.left(output.indexOf('\n')).trimmed());
}

// Copies a file, or a folder with everything in it, leaving out the temporary files of
// writes in progress: a program started from the build folder by another test may be
// rewriting one of its settings files there right now, and its temporary file may be gone
// before it could be copied.
inline void CopySkippingTemporaryFiles(const std::filesystem::path& from, const std::filesystem::path& to) {
  namespace fs = std::filesystem;
  if (!fs::is_directory(from)) {
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    return;
  }
  fs::create_directories(to);
  for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
    if (files::IsTempName(entry.path().filename().string())) continue;
    CopySkippingTemporaryFiles(entry.path(), to / entry.path().filename());
  }
}

// A program folder of the walk's own, for a walk that changes or keeps state in the files
// beside the program (the reading tables, the libraries' settings files): the program and
// every data file copied, only the shared libraries linked to the build's. The libraries
// are found beside the program ($ORIGIN), so they read and write the copies, and walks
// running at the same time never see each other's files.
inline std::filesystem::path PrivateProgramFolder(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  const fs::path built = fs::path(SAYVANE_PROGRAM).parent_path();
  fs::remove_all(folder);
  fs::create_directories(folder);
  for (const fs::directory_entry& entry : fs::directory_iterator(built)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("test_") || name.starts_with("bench_") || name.starts_with("fuzz_")) continue;
    if (files::IsTempName(name)) continue;
    if (name.starts_with("lib") && name.ends_with(".so")) {
      fs::create_symlink(entry.path(), folder / name);
    } else {
      // The program among them: it finds its folder through its own path, which a link
      // would leave.
      CopySkippingTemporaryFiles(entry.path(), folder / name);
    }
  }
  return folder / fs::path(SAYVANE_PROGRAM).filename();
}

// True when the program's exit code comes from the leak checker failing to stop the
// program's threads at exit (its tracer crashes while a system service's thread is
// being torn down), with no leak reported: the program itself did its work and ended.
inline bool LeakCheckerBrokeDown(const QByteArray& errors) {
  return errors.contains("LeakSanitizer has encountered a fatal error") &&
         !errors.contains("ERROR: LeakSanitizer: detected memory leaks") && !errors.contains("ERROR: AddressSanitizer");
}

// Runs the built program (or `program`) offscreen on `document` with the configuration
// folder, the speech record and the keys given, quitting once the keys are done; a failure
// when it does not end within `limit` or ends with an error. The user's data folder is a
// sibling of the configuration folder, so nothing the walk saves reaches the real home.
inline void RunOffscreenProgram(const std::filesystem::path& document, const std::filesystem::path& config,
                                const std::filesystem::path& speechRecord, const QStringList& keys,
                                std::chrono::milliseconds limit,
                                const std::filesystem::path& program = SAYVANE_PROGRAM) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(config.string()));
  environment.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString((config.parent_path() / "data").string()));
  environment.insert(QStringLiteral("SAYVANE_SPEECH"), QString::fromStdString("record:" + speechRecord.string()));
  environment.insert(QStringLiteral("SAYVANE_KEYS"), keys.join(QLatin1Char(';')));
  environment.insert(QStringLiteral("SAYVANE_QUIT_AFTER_START"), QStringLiteral("0"));
  QProcess process;
  process.setProcessEnvironment(environment);
  // Standard output goes straight through; the error channel is read so that a breakdown
  // of the leak checker itself can be told apart from a failure of the program.
  process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
  QByteArray errors;
  QObject::connect(&process, &QProcess::readyReadStandardError, [&] {
    const QByteArray chunk = process.readAllStandardError();
    errors += chunk;
    std::cerr.write(chunk.constData(), chunk.size());
  });
  process.start(QString::fromStdString(program.string()), {QString::fromStdString(document.string())});
  EXPECT_TRUE(process.waitForStarted(10000));
  if (!process.waitForFinished(static_cast<int>(limit.count()))) {
    process.kill();
    process.waitForFinished(5000);
    ADD_FAILURE() << "the program did not end";
  }
  const QByteArray rest = process.readAllStandardError();
  errors += rest;
  std::cerr.write(rest.constData(), rest.size());
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  if (process.exitCode() != 0 && LeakCheckerBrokeDown(errors)) return;
  EXPECT_EQ(process.exitCode(), 0);
}

class RealProgramTest : public ::testing::Test {
 protected:
  // A fresh folder `name` under the test output with a configuration folder and a copy of
  // the fixture document as docs/notes.oml, and a private X display. Skips when Xvfb is
  // not installed.
  void SetUpProgram(const std::string& name) {
    namespace fs = std::filesystem;
    xvfbPath_ = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfbPath_.isEmpty()) GTEST_SKIP() << "Xvfb is not installed";
    xdotoolPath_ = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    ASSERT_FALSE(xdotoolPath_.isEmpty()) << "xdotool is not installed (scripts/install-deps.sh)";
    root_ = fs::path(SAYVANE_TEST_OUTPUT_DIR) / name;
    fs::remove_all(root_);
    fs::create_directories(root_ / "config");
    fs::create_directories(root_ / "docs");
    document_ = root_ / "docs" / "notes.oml";
    fs::copy_file(fs::path(SAYVANE_FIXTURES_DIR) / "documents/algebra-notes.oml", document_);
    ASSERT_NO_FATAL_FAILURE(StartServer());
  }

  // A private display: Xvfb on a number of the test's own, kept only once a client reaches
  // it through the same sockets the program uses. A number that is taken, or whose
  // sockets lead to some other server, is passed over; no reachable display skips.
  void StartServer() {
    const int first = 100 + static_cast<int>(QCoreApplication::applicationPid() % 300);
    QString complaint;
    for (int attempt = 0; attempt < 8; ++attempt) {
      display_ = QStringLiteral(":%1").arg(first + attempt * 37);
      server_.Stop(std::chrono::milliseconds(0));
      // -noreset: an X server resets when its last client leaves, and refuses connections
      // meanwhile; the probe below is such a client, and the program comes right after it.
      server_.Process().start(xvfbPath_, {display_, QStringLiteral("-noreset"), QStringLiteral("-screen"),
                                          QStringLiteral("0"), QStringLiteral("1024x768x24"),
                                          QStringLiteral("-nolisten"), QStringLiteral("tcp")});
      if (!server_.Process().waitForStarted(10000)) continue;
      bool ended = false;
      const bool reached = WaitFor(
          [&] {
            ended = server_.Process().waitForFinished(0) || server_.Process().state() == QProcess::NotRunning;
            return ended || DisplayAnswers();
          },
          std::chrono::seconds(15));
      if (reached && !ended) return;
      complaint = QString::fromLocal8Bit(server_.Process().readAllStandardError()).trimmed();
    }
    server_.Stop(std::chrono::milliseconds(0));
    GTEST_SKIP() << "no private X display could be reached; Xvfb said: " << complaint.toStdString();
  }

  // What a failure report needs to know of the private display.
  std::string ServerState() {
    const bool running = !server_.Process().waitForFinished(0) && server_.Process().state() == QProcess::Running;
    return "display " + display_.toStdString() + (running ? " running" : " ended") +
           (DisplayAnswers() ? ", answers" : ", does not answer") + "; Xvfb said: " +
           QString::fromLocal8Bit(server_.Process().readAllStandardError()).trimmed().toStdString();
  }

  // True when an X client on the private display gets an answer.
  bool DisplayAnswers() const {
    Child probe;
    probe.Process().setProcessEnvironment(DisplayEnvironment());
    probe.Process().start(xdotoolPath_, {QStringLiteral("getdisplaygeometry")});
    return probe.Process().waitForFinished(5000) && probe.Process().exitStatus() == QProcess::NormalExit &&
           probe.Process().exitCode() == 0;
  }

  // The environment of the private display: the system's with DISPLAY set.
  QProcessEnvironment DisplayEnvironment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display_);
    return environment;
  }
  // What the program runs with: the display, X11, the configuration folder, no quitting
  // after start. A suite adds its own.
  virtual QProcessEnvironment ProgramEnvironment() const {
    QProcessEnvironment environment = DisplayEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString((root_ / "config").string()));
    environment.remove(QStringLiteral("SAYVANE_QUIT_AFTER_START"));
    // libxkbcommon-x11 hands strndup an unterminated buffer with its length, which strict
    // string checks take for an overflow.
    if (environment.contains(QStringLiteral("ASAN_OPTIONS"))) {
      environment.insert(QStringLiteral("ASAN_OPTIONS"),
                         environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":strict_string_checks=0"));
    }
    return environment;
  }

  // Runs xdotool (or another X tool) on the private display; its standard output.
  std::string Tool(const QString& program, const QStringList& arguments,
                   std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    Child tool;
    tool.Process().setProcessEnvironment(DisplayEnvironment());
    tool.Process().start(program, arguments);
    const bool ended = tool.Process().waitForFinished(static_cast<int>(limit.count()));
    EXPECT_TRUE(ended) << program.toStdString() << " " << arguments.join(' ').toStdString() << " did not end";
    EXPECT_EQ(tool.Process().exitCode(), 0) << program.toStdString() << " " << arguments.join(' ').toStdString() << ": "
                                            << tool.Process().readAllStandardError().toStdString();
    return tool.Process().readAllStandardOutput().toStdString();
  }
  void Keys(const QStringList& keys) {
    Tool(xdotoolPath_, QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("40")} + keys);
  }
  void Type(const QString& text) {
    Tool(xdotoolPath_, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text});
  }

  // The program from the build, on the document copy; returns once its main window is
  // shown and has the keyboard.
  void StartProgram() {
    program_ = std::make_unique<Child>();
    program_->Process().setProcessEnvironment(ProgramEnvironment());
    program_->Process().setProcessChannelMode(QProcess::ForwardedChannels);
    program_->Process().start(QStringLiteral(SAYVANE_PROGRAM), {QString::fromStdString(document_.string())});
    ASSERT_TRUE(program_->Process().waitForStarted(10000));
    // The window titled with the document, looked for until it shows or the program ends.
    ASSERT_TRUE(WaitFor(
        [&] {
          // waitForFinished(0) takes notice of an end no event loop has seen yet.
          if (program_->Process().waitForFinished(0) || program_->Process().state() == QProcess::NotRunning)
            return true;
          Child search;
          search.Process().setProcessEnvironment(DisplayEnvironment());
          search.Process().start(xdotoolPath_, {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                QStringLiteral("--name"), QStringLiteral("\\[notes\\.oml\\]")});
          search.Process().waitForFinished(5000);
          const QString found = QString::fromLatin1(search.Process().readAllStandardOutput()).trimmed();
          window_ = found.section(QLatin1Char('\n'), 0, 0);
          return !window_.isEmpty();
        },
        std::chrono::seconds(60)))
        << "no window of the program within a minute; " << ServerState();
    ASSERT_EQ(program_->Process().state(), QProcess::Running)
        << "the program ended at start, code " << program_->Process().exitCode() << "; " << ServerState();
    Tool(xdotoolPath_, {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window_});
  }
  // Ends the program through its File menu, as a keyboard user does; true when it ended cleanly.
  bool ExitProgram() {
    Keys({QStringLiteral("alt+f"), QStringLiteral("x")});
    const bool ended = program_->Stop(std::chrono::seconds(30));
    return ended && program_->Process().exitStatus() == QProcess::NormalExit && program_->Process().exitCode() == 0;
  }

  void TearDown() override {
    program_.reset();  // the program before its display
    server_.Stop(std::chrono::milliseconds(0));
  }

  QString xvfbPath_;
  QString xdotoolPath_;
  QString display_;
  QString window_;
  std::filesystem::path root_;
  std::filesystem::path document_;
  Child server_;
  std::unique_ptr<Child> program_;
};

}  // namespace test_support
