// The built program registered with the desktop and taken away again, as a user runs it
// from a terminal, in each interface language: a private data folder, the desktop asked
// (xdg-mime, where installed) which application opens our documents, the user's own entry
// left where it was, and a registration that cannot write told as a failure.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/FileBytes.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int code = -1;
  std::string out;
  std::string err;
};

class RegisterProgramTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(test.begin(), test.end(), '/', '-');
    root_ = fs::path(SAYVANE_TEST_OUTPUT_DIR) / "register-program" / test;
    fs::remove_all(root_);
    for (const char* folder : {"config/Brisvale", "data", "system-data", "system-config"})
      fs::create_directories(root_ / folder);
    std::ofstream(root_ / "config/Brisvale/Sayvane.ini", std::ios::binary)
        << "[Settings]\r\nLanguage=" << (GetParam() ? "Japanese" : "English") << "\r\n";
  }

  // The desktop's folders are the test's own: nothing of the system's or the user's is seen.
  QProcessEnvironment Environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString((root_ / "config").string()));
    environment.insert("XDG_DATA_HOME", QString::fromStdString(Data().string()));
    environment.insert("XDG_DATA_DIRS", QString::fromStdString((root_ / "system-data").string()));
    environment.insert("XDG_CONFIG_DIRS", QString::fromStdString((root_ / "system-config").string()));
    environment.remove("XDG_CURRENT_DESKTOP");
    environment.remove("KDE_FULL_SESSION");
    for (const char* name : {"GNOME_DESKTOP_SESSION_ID", "DESKTOP_SESSION", "XDG_SESSION_DESKTOP"})
      environment.remove(name);
    return environment;
  }

  Outcome Run(const QString& program, const QStringList& arguments) const {
    QProcess process;
    process.setProcessEnvironment(Environment());
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForStarted(10000));
    if (!process.waitForFinished(60000)) {
      process.kill();
      process.waitForFinished(5000);
      ADD_FAILURE() << "did not end";
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput().toStdString(), process.readAllStandardError().toStdString()};
  }
  Outcome Sayvane(const QStringList& arguments) const { return Run(SAYVANE_PROGRAM, arguments); }

  fs::path Data() const { return root_ / "data"; }
  const char* Text(const char* ja, const char* en) const { return GetParam() ? ja : en; }

  fs::path root_;
};

TEST_P(RegisterProgramTest, RegisterNamesOurEntryAndUnregisterRemovesOnlyWhatItAdded) {
  fs::create_directories(Data() / "applications");
  std::ofstream(Data() / "applications/users-own.desktop")
      << "[Desktop Entry]\nType=Application\nName=Own\nExec=true\n";

  const Outcome registered = Sayvane({"--register"});
  EXPECT_EQ(registered.code, 0) << registered.err;
  EXPECT_NE(registered.out.find(Text("登録が正常に終了しました", "Regist Normal End")), std::string::npos)
      << registered.out << registered.err;
  EXPECT_TRUE(fs::exists(Data() / "applications/sayvane.desktop"));
  EXPECT_TRUE(fs::exists(Data() / "mime/packages/sayvane.xml"));
  const std::string entry = test_support::ReadBytes(Data() / "applications/sayvane.desktop");
  EXPECT_NE(entry.find("Exec=" + std::string(SAYVANE_PROGRAM) + " %f"), std::string::npos) << entry;

  const QString xdgMime = QStandardPaths::findExecutable("xdg-mime");
  if (!xdgMime.isEmpty()) {
    const Outcome opener = Run(xdgMime, {"query", "default", "application/x-sayvane-oml"});
    EXPECT_EQ(opener.out, "sayvane.desktop\n") << opener.err;
    const Outcome omlx = Run(xdgMime, {"query", "default", "application/x-sayvane-omlx"});
    EXPECT_EQ(omlx.out, "sayvane.desktop\n") << omlx.err;
  }
  if (!QStandardPaths::findExecutable("update-mime-database").isEmpty()) {
    // The refreshed MIME database knows both endings.
    const std::string globs = test_support::ReadBytes(Data() / "mime/globs2");
    EXPECT_NE(globs.find("application/x-sayvane-oml:*.oml"), std::string::npos) << globs;
    EXPECT_NE(globs.find("application/x-sayvane-omlx:*.omlx"), std::string::npos) << globs;
  }

  // The Windows spelling, in lower case and silent, does the same.
  const Outcome unregistered = Sayvane({"/unreg", "/s"});
  EXPECT_EQ(unregistered.code, 0) << unregistered.err;
  EXPECT_NE(unregistered.out.find(Text("登録の解除が正常に終了しました", "Unregist Normal End")), std::string::npos);
  EXPECT_FALSE(fs::exists(Data() / "applications/sayvane.desktop"));
  EXPECT_FALSE(fs::exists(Data() / "mime/packages/sayvane.xml"));
  EXPECT_TRUE(fs::exists(Data() / "applications/users-own.desktop"));
  if (!xdgMime.isEmpty()) {
    const Outcome opener = Run(xdgMime, {"query", "default", "application/x-sayvane-oml"});
    EXPECT_EQ(opener.out.find("sayvane.desktop"), std::string::npos) << opener.out;
  }
  if (fs::exists(Data() / "mime/globs2")) {
    EXPECT_EQ(test_support::ReadBytes(Data() / "mime/globs2").find("sayvane"), std::string::npos);
  }
}

// Registering into an empty data folder and unregistering again leaves it empty: the
// desktop's caches the first registration made describe nothing any more, and go.
TEST_P(RegisterProgramTest, RegisterThenUnregisterLeavesAnEmptyDataFolderEmpty) {
  ASSERT_EQ(Sayvane({"/REG", "/S"}).code, 0);
  EXPECT_TRUE(fs::exists(Data() / "mime/packages/sayvane.xml"));
  ASSERT_EQ(Sayvane({"/UNREG", "/S"}).code, 0);
  std::string left;
  for (const auto& entry : fs::recursive_directory_iterator(Data())) left += entry.path().string() + "\n";
  EXPECT_TRUE(fs::is_empty(Data())) << left;
}

TEST_P(RegisterProgramTest, UnregisterOnAnEmptyFolderCreatesNothingAndAFailedWriteIsNoSuccess) {
  const Outcome unregistered = Sayvane({"/UNREG"});
  EXPECT_EQ(unregistered.code, 0) << unregistered.err;
  EXPECT_TRUE(fs::is_empty(Data()));

  // A file where the desktop entries' folder should be.
  std::ofstream(Data() / "applications") << "not a folder";
  const Outcome registered = Sayvane({"/REG"});
  EXPECT_EQ(registered.code, 1);
  EXPECT_EQ(registered.out.find(Text("登録が正常に終了しました", "Regist Normal End")), std::string::npos);
  EXPECT_NE(registered.err.find(Text("登録を完了できませんでした", "The registration was not completed")),
            std::string::npos)
      << registered.err;
  EXPECT_NE(registered.err.find((Data() / "applications").string()), std::string::npos) << registered.err;
}

INSTANTIATE_TEST_SUITE_P(Languages, RegisterProgramTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("Japanese") : std::string("English");
                         });

}  // namespace
