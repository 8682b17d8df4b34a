// The built program read by a screen reader's means: on a private Xvfb display with a
// private session bus, whose accessibility bus the AT-SPI launcher starts, the program runs
// with Qt's AT-SPI bridge always on, and a small pyatspi script finds its document text,
// reads it, follows the caret after Down and End, and hears the text change after typing.
// Skips when Xvfb, the bus or pyatspi is missing.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <map>

#include "tests/app/RealProgram.h"

namespace fs = std::filesystem;
using test_support::Child;

namespace {

constexpr char kPython[] = "/usr/bin/python3";
// The session bus starts the accessibility bus's launcher through this service.
constexpr char kBusService[] = "/usr/share/dbus-1/services/org.a11y.Bus.service";

class AccessibilityTest : public test_support::RealProgramTest {
 protected:
  void SetUp() override {
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty()) GTEST_SKIP() << "dbus-daemon is not installed";
    if (!QFile::exists(QString::fromLatin1(kBusService))) GTEST_SKIP() << "the AT-SPI bus (at-spi2-core) is not installed";
    if (QProcess::execute(QString::fromLatin1(kPython), {QStringLiteral("-c"), QStringLiteral("import pyatspi")}) != 0)
      GTEST_SKIP() << "pyatspi is not installed";
    ASSERT_NO_FATAL_FAILURE(SetUpProgram("accessibility"));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(StartBus(daemon));
  }

  // A session bus of the test's own, with a runtime folder of its own for the
  // accessibility bus's socket.
  void StartBus(const QString& daemon) {
    runtime_ = root_ / "runtime";
    fs::create_directories(runtime_);
    fs::permissions(runtime_, fs::perms::owner_all, fs::perm_options::replace);
    QProcess& bus = bus_.Process();
    bus.setProcessEnvironment(BusEnvironment(false));
    bus.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    ASSERT_NO_FATAL_FAILURE(test_support::ReadFirstLine(bus, "dbus-daemon", &address_));
  }

  QProcessEnvironment BusEnvironment(bool withBus) const {
    QProcessEnvironment environment = DisplayEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime_.string()));
    if (withBus) environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address_);
    return environment;
  }

  // The program on the private bus with Qt's AT-SPI bridge on, on a Japanese desktop as
  // the real-window test has it: a first start writes the reading language into the
  // speech library's settings beside the program, which both tests share.
  QProcessEnvironment ProgramEnvironment() const override {
    QProcessEnvironment environment = RealProgramTest::ProgramEnvironment();
    const QProcessEnvironment bus = BusEnvironment(true);
    for (const QString& name : {QStringLiteral("XDG_RUNTIME_DIR"), QStringLiteral("DBUS_SESSION_BUS_ADDRESS")})
      environment.insert(name, bus.value(name));
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    environment.insert(QStringLiteral("SAYVANE_SPEECH"), QString::fromStdString("record:" + (root_ / "spoken.txt").string()));
    environment.insert(QStringLiteral("LANGUAGE"), QStringLiteral("ja"));
    return environment;
  }

  // Runs the pyatspi script against the running program; its findings by name.
  std::map<std::string, QJsonValue> ReadDocument() {
    Child script;
    script.Process().setProcessEnvironment(BusEnvironment(true));
    script.Process().start(QString::fromLatin1(kPython),
                           {QStringLiteral(SAYVANE_ATSPI_SCRIPT), QStringLiteral("Sayvane"), QStringLiteral("文書")});
    EXPECT_TRUE(script.Process().waitForFinished(60000)) << "the script did not end";
    const QString output = QString::fromUtf8(script.Process().readAllStandardOutput());
    EXPECT_EQ(script.Process().exitCode(), 0) << output.toStdString() << script.Process().readAllStandardError().toStdString();
    std::map<std::string, QJsonValue> findings;
    for (const QString& line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
      const qsizetype equals = line.indexOf(QLatin1Char('='));
      if (equals <= 0) continue;
      // Each value is JSON; wrapped in an array so that plain values parse too.
      const QJsonDocument value = QJsonDocument::fromJson(QStringLiteral("[%1]").arg(line.mid(equals + 1)).toUtf8());
      findings[line.left(equals).toStdString()] = value.array().at(0);
    }
    return findings;
  }

  void TearDown() override {
    RealProgramTest::TearDown();
    // The accessibility bus's launcher ends with the session bus it was started on.
    if (bus_.Process().state() != QProcess::NotRunning) {
      bus_.Process().terminate();
      bus_.Stop(std::chrono::seconds(5));
    }
  }

  fs::path runtime_;
  QString address_;
  Child bus_;
};

TEST_F(AccessibilityTest, AScreenReaderReadsTheDocumentFollowsTheCaretAndHearsTyping) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  std::map<std::string, QJsonValue> found = ReadDocument();
  ASSERT_EQ(found.count("error"), 0u) << found["error"].toString().toStdString();

  EXPECT_EQ(found["role"].toString(), QStringLiteral("text"));
  EXPECT_TRUE(found["editable"].toBool());
  EXPECT_TRUE(found["multi_line"].toBool());
  const QString text = found["text"].toString();
  EXPECT_TRUE(text.startsWith(QStringLiteral("Notes on linear equations.\nSolve x+1=3 for x.\n"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Second page"))) << text.toStdString();
  EXPECT_EQ(found["caret"].toInt(-1), 0);

  // Down goes to the start of the second line, End to its end.
  const int second = static_cast<int>(text.indexOf(QLatin1Char('\n'))) + 1;
  const int secondEnd = static_cast<int>(text.indexOf(QLatin1Char('\n'), second));
  EXPECT_EQ(found["caret_after_down"].toInt(-1), second);
  EXPECT_EQ(found["caret_after_end"].toInt(-1), secondEnd);
  // A screen reader hears of the move (the event of Down may come before the program
  // knows that something listens; End comes well after).
  const QJsonArray caretEvents = found["caret_events"].toArray();
  EXPECT_TRUE(caretEvents.contains(QJsonValue(secondEnd))) << QJsonDocument(caretEvents).toJson().toStdString();

  // The typed letter is heard as text inserted where the caret stood.
  EXPECT_EQ(found["inserted"].toArray(), (QJsonArray{secondEnd, QStringLiteral("z")}));
  QString typed = text;
  typed.insert(secondEnd, QLatin1Char('z'));
  EXPECT_EQ(found["text_after"].toString(), typed);
}

}  // namespace
