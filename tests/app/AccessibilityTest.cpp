// The built program read by a screen reader's means: on a private Xvfb display with a
// private session bus, whose accessibility bus the AT-SPI launcher starts, the program runs
// with Qt's AT-SPI bridge always on, and a small pyatspi script finds its document text,
// reads it line by line with the attribute runs a screen reader builds its lines from,
// follows the caret through keys, and hears the text change after typing and deleting.
// A document of text and formulas (a fraction, a root, scripts, a matrix, an absolute
// value, a table) is read with formulas as words and, chosen in the settings, as LaTeX.
// Orca itself reads the same document, without sound: what it would say is read from its
// debug log. Skips when Xvfb, the bus or pyatspi is missing, and the Orca test when Orca
// is not installed or cannot start (with what Orca said).
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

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

  // Runs the pyatspi script against the running program, pressing the keys; its
  // findings by name.
  std::map<std::string, QJsonValue> ReadDocument(const QStringList& keys) {
    Child script;
    script.Process().setProcessEnvironment(BusEnvironment(true));
    script.Process().start(QString::fromLatin1(kPython),
                           QStringList{QStringLiteral(SAYVANE_ATSPI_SCRIPT), QStringLiteral("Sayvane"),
                                       QStringLiteral("文書")} +
                               keys);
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
  std::map<std::string, QJsonValue> found = ReadDocument({QStringLiteral("Down"), QStringLiteral("End")});
  ASSERT_EQ(found.count("error"), 0u) << found["error"].toString().toStdString();

  EXPECT_EQ(found["role"].toString(), QStringLiteral("text"));
  EXPECT_TRUE(found["editable"].toBool());
  EXPECT_TRUE(found["multi_line"].toBool());
  const QString text = found["text"].toString();
  EXPECT_TRUE(text.startsWith(QStringLiteral("Notes on linear equations.\nSolve エックス プラス 1 イコール 3 for x.\n")))
      << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Second page"))) << text.toStdString();
  EXPECT_EQ(found["caret"].toInt(-1), 0);

  // Down goes to the start of the second line, End to its end.
  const int second = static_cast<int>(text.indexOf(QLatin1Char('\n'))) + 1;
  const int secondEnd = static_cast<int>(text.indexOf(QLatin1Char('\n'), second));
  EXPECT_EQ(found["caret_after"].toArray(), (QJsonArray{second, secondEnd}));
  // A screen reader hears of the move (the event of Down may come before the program
  // knows that something listens; End comes well after).
  const QJsonArray caretEvents = found["caret_events"].toArray();
  EXPECT_TRUE(caretEvents.contains(QJsonValue(secondEnd))) << QJsonDocument(caretEvents).toJson().toStdString();

  // The typed letter is heard as text inserted where the caret stood, and its deletion as
  // that letter removed.
  EXPECT_EQ(found["inserted"].toArray(), (QJsonArray{secondEnd, QStringLiteral("z")}));
  QString typed = text;
  typed.insert(secondEnd, QLatin1Char('z'));
  EXPECT_EQ(found["text_after_typing"].toString(), typed);
  EXPECT_EQ(found["removed"].toArray(), (QJsonArray{secondEnd, QStringLiteral("z")}));
  EXPECT_EQ(found["text_after_deleting"].toString(), text);
}

// Text and formulas of every kind a document holds; the caret's walk through them.
constexpr char kFormulas[] =
    "<p>Notes.</p>"
    "<p>Half <mblock><munit entity=\"1\">frac<mlink type=\"upper\"><munit>1</munit></mlink><mlink type=\"under\">"
    "<munit>2</munit></mlink></munit></mblock> root <mblock><munit entity=\"1\">sqrt<mlink type=\"under\">"
    "<munit>2</munit></mlink></munit></mblock>.</p>"
    "<p><mblock><munit italic=\"1\">x<mlink type=\"rsup\"><munit>2</munit></mlink></munit><munit entity=\"1\">plus"
    "</munit><munit italic=\"1\">y<mlink type=\"rsub\"><munit>1</munit></mlink></munit></mblock></p>"
    "<p><mblock><munit italic=\"1\">A</munit><munit entity=\"1\">equal</munit><marray type=\"parenthesis\"><melem>"
    "<munit italic=\"1\">a</munit><munit entity=\"1\">Tab</munit><munit italic=\"1\">b</munit></melem><melem>"
    "<munit italic=\"1\">c</munit><munit entity=\"1\">Tab</munit><munit italic=\"1\">d</munit></melem></marray>"
    "</mblock></p>"
    "<p><mblock><marray type=\"vert\"><melem><munit italic=\"1\">x</munit><munit entity=\"1\">minus</munit>"
    "<munit>1</munit></melem></marray><munit entity=\"1\">lt</munit><munit>2</munit></mblock></p>"
    "<p>Table <table row_num=\"2\" column_num=\"2\"><cell row=\"1\" col=\"1\"><p>x</p></cell>"
    "<cell row=\"1\" col=\"2\"><p>y</p></cell><cell row=\"2\" col=\"1\"><p>1</p></cell>"
    "<cell row=\"2\" col=\"2\"><p>2</p></cell></table> end.</p>";

// The keys of the walk and, for each form, what the text holds from where the caret is
// reported after the key: the caret goes into the text of the node it stands at.
struct Step {
  const char* key;
  const char* words;
  const char* latex;
};
const Step kWalk[] = {
    // Down to the second line, Right to its formula: the fraction, its numerator and
    // denominator (said first in Japanese), each part's end.
    {"Down", "Half 2 ぶんの", "Half $\\fra"},
    {"Right", "alf 2 ぶんの", "alf $\\frac"},
    {"Right", "lf 2 ぶんの 1", "lf $\\frac{"},
    {"Right", "f 2 ぶんの 1", "f $\\frac{1"},
    {"Right", " 2 ぶんの 1 r", " $\\frac{1}"},
    {"Right", "2 ぶんの 1 ro", "\\frac{1}{2"},
    {"Right", "1 root ルート", "1}{2}$ roo"},
    {"Right", " root ルート", "}{2}$ root"},
    {"Right", "2 ぶんの 1 ro", "2}$ root $"},
    {"Right", " ぶんの 1 roo", "}$ root $\\"},
    // The matrix of the fourth line, cell by cell: a separator is its "&", a row break its "\\\\".
    {"ctrl+Home", "Notes.\nHal", "Notes.\nHal"},
    {"Down", "Half 2 ぶんの", "Half $\\fra"},
    {"Down", "エックス の 2じょ", "x^{2}+y_{1"},
    {"Down", "大文字のエー イコー", "A=\\begin{p"},
    {"Right", "イコール 行列 1行", "=\\begin{pm"},
    {"Right", "行列 1行目 エー", "\\begin{pma"},
    {"Right", "エー 、 ビー 、2", "a & b \\\\ c"},
    {"Right", " 、 ビー 、2行目", "& b \\\\ c &"},
    {"Right", "ビー 、2行目 シー", "b \\\\ c & d"},
    {"Right", " 、2行目 シー 、", "\\\\ c & d \\"},
    {"Right", "シー 、 ディー こ", "c & d \\end"},
    {"Right", " 、 ディー ここま", "& d \\end{p"},
    {"Right", "ディー ここまで\n絶", "d \\end{pma"},
    {"Right", " ここまで\n絶対値", " \\end{pmat"},
    {"Right", "ここまで\n絶対値 エ", "\\end{pmatr"},
    // The absolute value of the fifth line: its closing bar, then what follows.
    {"ctrl+Home", "Notes.\nHal", "Notes.\nHal"},
    {"Down", "Half 2 ぶんの", "Half $\\fra"},
    {"Down", "エックス の 2じょ", "x^{2}+y_{1"},
    {"Down", "大文字のエー イコー", "A=\\begin{p"},
    {"Down", "エックス マイナス", "x-1 \\right"},
    {"Right", "マイナス 1 絶対値", "-1 \\right|"},
    {"Right", "1 絶対値終わり 小", "1 \\right|<"},
    {"Right", " 絶対値終わり 小な", " \\right|<2"},
    {"Right", "絶対値終わり 小なり", "\\right|<2$"},
    {"Right", "小なり 2\nTabl", "<2$\nTable"},
    {"Right", "2\nTable 2行", "2$\nTable \\"},
};

// The document of kFormulas as the program's document, with formulas given to screen
// readers in the form chosen (ScreenReaderFormulas).
void WriteFormulasDocument(const fs::path& document, const fs::path& root, bool latex) {
  std::ofstream(document, std::ios::binary)
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OrvaneDocument version=\"2.6\"><head><title>formulas</title>"
         "</head><body>"
      << kFormulas << "</body></OrvaneDocument>\n";
  fs::create_directories(root / "config/Brisvale");
  std::ofstream(root / "config/Brisvale/Sayvane.ini", std::ios::binary)
      << "[Settings]\r\nScreenReaderFormulas=dword:0000000" << (latex ? 1 : 0) << "\r\n";
}

// The formulas' lines as words, as the program gives them to a screen reader.
const char* const kFormulaLines[] = {
    "Notes.",
    "Half 2 ぶんの 1 root ルート 2.",
    "エックス の 2じょう プラス ワイ 下付き 1",
    "大文字のエー イコール 行列 1行目 エー 、 ビー 、2行目 シー 、 ディー ここまで",
    "絶対値 エックス マイナス 1 絶対値終わり 小なり 2",
    "Table 2行2列の表 1行目 x、y、 2行目 1、2、 表終わり end.",
};

class AccessibleFormulasTest : public AccessibilityTest, public ::testing::WithParamInterface<int> {};

INSTANTIATE_TEST_SUITE_P(Forms, AccessibleFormulasTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) { return info.param == 0 ? "Words" : "Latex"; });

TEST_P(AccessibleFormulasTest, EveryLineIsWholeAndTheCaretGoesIntoTheTextOfItsNode) {
  const bool latex = GetParam() == 1;
  WriteFormulasDocument(document_, root_, latex);
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  QStringList keys;
  for (const Step& step : kWalk) keys << QString::fromLatin1(step.key);
  std::map<std::string, QJsonValue> found = ReadDocument(keys);
  ASSERT_EQ(found.count("error"), 0u) << found["error"].toString().toStdString();
  const QString text = found["text"].toString();
  // Formulas as the words of the plain reading in the interface's language, or as their
  // LaTeX source, every backslash and row break kept.
  EXPECT_EQ(text, latex ? QStringLiteral("Notes.\nHalf $\\frac{1}{2}$ root $\\sqrt{2}$.\n$x^{2}+y_{1}$\n"
                                         "$A=\\begin{pmatrix} a & b \\\\ c & d \\end{pmatrix}$\n$\\left| x-1 \\right|<2$\n"
                                         "Table \\begin{tabular}{|l|l|} \\hline x & y \\\\ \\hline 1 & 2 \\\\ \\hline "
                                         "\\end{tabular} end.")
                        : QStringList(std::begin(kFormulaLines), std::end(kFormulaLines)).join(QLatin1Char('\n')));
  // The caret after each key of the walk: where the text of the node it stands at begins.
  const QJsonArray after = found["caret_after"].toArray();
  ASSERT_EQ(after.size(), static_cast<qsizetype>(std::size(kWalk)));
  for (std::size_t i = 0; i < std::size(kWalk); ++i) {
    const QString expected = QString::fromUtf8(latex ? kWalk[i].latex : kWalk[i].words);
    const QString at = text.mid(after[static_cast<qsizetype>(i)].toInt());
    EXPECT_TRUE(at.startsWith(expected)) << "step " << i << " (" << kWalk[i].key << "): \"" << at.left(20).toStdString()
                                         << "\"";
  }

  // Every line a screen reader asks for is the line of the text, whole, and the runs it
  // builds the line from cover it to its last character.
  const QStringList expectedLines = text.split(QLatin1Char('\n'));
  const QJsonArray lines = found["lines"].toArray();
  const QJsonArray runs = found["runs"].toArray();
  ASSERT_EQ(lines.size(), expectedLines.size()) << text.toStdString();
  for (int i = 0; i < lines.size(); ++i) {
    const QJsonArray line = lines[i].toArray();
    const QString withBreak = expectedLines[i] + (i + 1 < lines.size() ? QStringLiteral("\n") : QString());
    EXPECT_EQ(line[2].toString(), withBreak) << "line " << i;
    int covered = line[0].toInt();
    for (const QJsonValue& run : runs[i].toArray()) {
      EXPECT_LE(run.toArray()[0].toInt(), covered) << "line " << i;
      covered = std::max(covered, run.toArray()[1].toInt());
    }
    EXPECT_GE(covered, line[1].toInt()) << "line " << i << ": the runs end before the line does";
  }

  // Typing in the formula and deleting what was typed are heard as the text they changed:
  // the changes, applied in order, give the text as it then stands.
  const auto applied = [](QString before, const QJsonArray& changes) {
    for (const QJsonValue& change : changes) {
      const QJsonArray c = change.toArray();
      if (c[0].toString() == QStringLiteral("insert")) {
        before.insert(c[1].toInt(), c[2].toString());
      } else {
        EXPECT_EQ(before.mid(c[1].toInt(), c[2].toString().size()), c[2].toString()) << "what is deleted stood there";
        before.remove(c[1].toInt(), c[2].toString().size());
      }
    }
    return before;
  };
  const QString typed = found["text_after_typing"].toString();
  ASSERT_FALSE(found["typing_changes"].toArray().isEmpty());
  EXPECT_NE(typed, text);
  EXPECT_EQ(applied(text, found["typing_changes"].toArray()), typed);
  ASSERT_FALSE(found["deleting_changes"].toArray().isEmpty());
  EXPECT_EQ(applied(typed, found["deleting_changes"].toArray()), found["text_after_deleting"].toString());
  EXPECT_EQ(found["text_after_deleting"].toString(), text);
}
}  // namespace

namespace {

// Orca, started on the test's bus and display with its settings in a folder of the test's
// own, its speech off (no sound: what it would say goes to its debug log all the same),
// reading the document of formulas line by line.
class OrcaTest : public AccessibilityTest {
 protected:
  void SetUp() override {
    orca_ = QStandardPaths::findExecutable(QStringLiteral("orca"));
    if (orca_.isEmpty()) GTEST_SKIP() << "Orca is not installed";
    AccessibilityTest::SetUp();
  }

  // Starts Orca; a skip with what Orca said when it does not come up.
  void StartOrca() {
    const fs::path home = root_ / "orca-home";
    fs::create_directories(home / "prefs");
    QProcessEnvironment environment = BusEnvironment(true);
    environment.insert(QStringLiteral("HOME"), QString::fromStdString(home.string()));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString((home / "config").string()));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString((home / "data").string()));
    environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
    QProcess& orca = orcaProcess_.Process();
    orca.setProcessEnvironment(environment);
    orca.setProcessChannelMode(QProcess::MergedChannels);
    log_ = home / "debug.txt";
    orca.start(orca_, {QStringLiteral("--user-prefs"), QString::fromStdString((home / "prefs").string()),
                       QStringLiteral("--debug-file"), QString::fromStdString(log_.string()), QStringLiteral("--disable"),
                       QStringLiteral("speech"), QStringLiteral("--replace")});
    if (!orca.waitForStarted(10000)) GTEST_SKIP() << "Orca did not start: " << orca.errorString().toStdString();
    const bool ready = test_support::WaitFor(
        [&] { return orca.state() == QProcess::NotRunning || Log().contains(QStringLiteral("ORCA: Initialized")); },
        std::chrono::seconds(30));
    if (!ready || orca.state() == QProcess::NotRunning) {
      const QString said = QString::fromUtf8(orca.readAll()).trimmed();
      GTEST_SKIP() << "Orca could not start: " << (said.isEmpty() ? Log().right(600) : said).toStdString();
    }
  }

  QString Log() const {
    QFile file(QString::fromStdString(log_.string()));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }

  // What Orca would have said, one utterance each, in order.
  QStringList Spoken() const {
    static const QRegularExpression utterance(QStringLiteral("SPEECH OUTPUT: '(.*)'(?:\\{| voice=|$)"));
    QStringList said;
    for (const QString& line : Log().split(QLatin1Char('\n'))) {
      if (const QRegularExpressionMatch match = utterance.match(line); match.hasMatch()) said << match.captured(1);
    }
    return said;
  }

  void TearDown() override {
    if (orcaProcess_.Process().state() != QProcess::NotRunning) {
      orcaProcess_.Process().terminate();
      orcaProcess_.Stop(std::chrono::seconds(5));
    }
    AccessibilityTest::TearDown();
  }

  QString orca_;
  Child orcaProcess_;
  fs::path log_;
};

TEST_F(OrcaTest, OrcaSaysEveryLineWholeAndTheFormulasInWords) {
  WriteFormulasDocument(document_, root_, false);
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  ASSERT_NO_FATAL_FAILURE(StartOrca());
  if (IsSkipped()) return;
  // The window takes the focus again once Orca listens: Orca says the line at the caret,
  // then each line Down reaches. Orca writes its log as it likes: it is read once Orca
  // has ended.
  // The waits are generous: every key goes through the accessibility bus to Orca and
  // back, which a loaded machine answers slowly.
  Tool(xdotoolPath_, {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window_});
  std::this_thread::sleep_for(std::chrono::seconds(3));
  for (std::size_t line = 1; line < std::size(kFormulaLines); ++line) {
    Keys({QStringLiteral("Down")});
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  }
  orcaProcess_.Process().terminate();
  orcaProcess_.Stop(std::chrono::seconds(10));
  const QStringList said = Spoken();
  for (const char* line : kFormulaLines) {
    EXPECT_TRUE(said.contains(QString::fromUtf8(line))) << "not said whole: " << line << "\nsaid:\n"
                                                        << said.join(QLatin1Char('\n')).toStdString();
  }
  for (const QString& utterance : said) {
    EXPECT_FALSE(utterance.contains(QLatin1Char('\\')) || utterance.contains(QLatin1Char('$')))
        << "a formula said as TeX: " << utterance.toStdString();
  }
}

}  // namespace
