// The built program installed where its user may not write, as a system-wide
// installation is: started as an unprivileged user, it writes the data files it carries
// into that user's data folder, reads them from there and starts.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST(SystemInstall, AProgramFolderItsUserCannotWriteTakesTheDataFilesToTheUsersDataFolder) {
  if (::geteuid() != 0) GTEST_SKIP() << "running the program as another user needs root";
  const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
  if (setpriv.isEmpty()) GTEST_SKIP() << "setpriv is not installed";
  constexpr int kNobody = 65534;
  const fs::path program = SAYVANE_PROGRAM;
  ASSERT_NE(::access(program.parent_path().c_str(), R_OK | X_OK), -1);
  // A checkout inside a private folder (mktemp -d makes one) cannot be reached by the
  // other user at all: nothing to learn about the data folder there.
  for (fs::path folder = program.parent_path(); folder != folder.root_path(); folder = folder.parent_path()) {
    if ((fs::status(folder).permissions() & fs::perms::others_exec) == fs::perms::none)
      GTEST_SKIP() << folder << " cannot be entered by another user";
  }

  // The user's own folders, and a document the user may write.
  const fs::path root = fs::temp_directory_path() / ("sayvane-system-install-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "config");
  fs::create_directories(root / "data");
  for (const fs::path& folder : {root, root / "config", root / "data"}) fs::permissions(folder, fs::perms::all);
  const fs::path document = root / "notes.oml";
  fs::copy_file(fs::path(SAYVANE_FIXTURES_DIR) / "documents/algebra-notes.oml", document);
  fs::permissions(document, fs::perms::all);

  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("HOME"), QString::fromStdString(root.string()));
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString((root / "config").string()));
  environment.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString((root / "data").string()));
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  environment.insert(QStringLiteral("SAYVANE_SPEECH"), QString::fromStdString("record:" + (root / "said.txt").string()));
  environment.insert(QStringLiteral("SAYVANE_QUIT_AFTER_START"), QStringLiteral("0"));
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(root.string()));
  // Leak checking stops the world through ptrace, which the other user's process may not do.
  environment.insert(QStringLiteral("ASAN_OPTIONS"),
                     environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
  QProcess run;
  run.setProcessEnvironment(environment);
  run.setProcessChannelMode(QProcess::MergedChannels);
  run.start(setpriv, {QStringLiteral("--reuid=%1").arg(kNobody), QStringLiteral("--regid=%1").arg(kNobody),
                      QStringLiteral("--clear-groups"), QString::fromStdString(program.string()),
                      QString::fromStdString(document.string())});
  ASSERT_TRUE(run.waitForStarted(10000));
  ASSERT_TRUE(run.waitForFinished(180000)) << "the program did not end";
  const std::string output = run.readAll().toStdString();
  EXPECT_EQ(run.exitStatus(), QProcess::NormalExit) << output;
  EXPECT_EQ(run.exitCode(), 0) << output;

  const fs::path data = root / "data" / "Brisvale" / "Sayvane";
  for (const char* name : {"TexToEntity.dat", "LayoutCmd.dat", "CodeMenu.tbl", "ComboData.tbl", "Orvane25Doc.tmp",
                           "FunctionKey.tbl"}) {
    EXPECT_TRUE(fs::is_regular_file(data / name)) << name << "\n" << output;
  }
  const std::string said = ReadFile(root / "said.txt");
  EXPECT_EQ(said.find("TexToEntity"), std::string::npos) << said;
  fs::remove_all(root);
}

}  // namespace
