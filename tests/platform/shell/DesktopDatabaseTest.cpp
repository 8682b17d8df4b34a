// The desktop's caches refreshed after a MIME package was added: the installed tools run on
// the user's folders only, a missing tool or folder is passed over, and a failing tool says why.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/shell/DesktopDatabase.h"
#include "platform/shell/Shell.h"

namespace {

namespace fs = std::filesystem;

// Starts each test from an empty folder below the test output, so caches of an earlier run cannot
// satisfy a check.
fs::path FreshFolder(const char* name) {
  const fs::path folder = fs::path(SAYVANE_TEST_OUTPUT_DIR) / "desktop_database" / name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

// A made-up type whose pattern *.rft serves as the trace to look for in the generated globs2 file.
constexpr char kPackage[] =
    "<?xml version=\"1.0\"?>\n<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
    "<mime-type type=\"application/x-refresh-test\"><comment>t</comment><glob pattern=\"*.rft\"/></mime-type>\n"
    "</mime-info>\n";

TEST(DesktopDatabase, TheMimeCacheKnowsAnAddedPackageAndForgetsItAfterItsRemoval) {
  if (shell::FindProgramOnPath(u"update-mime-database").empty()) GTEST_SKIP() << "shared-mime-info is not installed";
  const fs::path data = FreshFolder("mime");
  fs::create_directories(data / "mime/packages");
  // The temporary stream closes at the end of this statement, so the package is complete on disk
  // before the tool reads it.
  std::ofstream(data / "mime/packages/refresh-test.xml") << kPackage;
  shell::DesktopDatabaseRefresh refresh = shell::RefreshDesktopDatabases(data);
  // The streamed message is evaluated only if the check fails, so front() is not called on an
  // empty list of failures.
  EXPECT_TRUE(refresh.Ok()) << refresh.failures.front();
  ASSERT_TRUE(fs::exists(data / "mime/globs2"));
  std::ifstream globs(data / "mime/globs2");
  EXPECT_NE(std::string(std::istreambuf_iterator<char>(globs), {}).find("*.rft"), std::string::npos);
  // No applications folder: that tool is passed over, nothing is created.
  EXPECT_FALSE(fs::exists(data / "applications"));

  // The refresh must rebuild the cache from the packages still there, so the pattern has to vanish
  // along with its file.
  fs::remove(data / "mime/packages/refresh-test.xml");
  refresh = shell::RefreshDesktopDatabases(data);
  EXPECT_TRUE(refresh.Ok());
  std::ifstream again(data / "mime/globs2");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), {}).find("*.rft"), std::string::npos);
}

TEST(DesktopDatabase, MissingToolsAreSkippedAndAFailingToolSaysWhy) {
  const fs::path data = FreshFolder("missing");
  fs::create_directories(data / "mime");
  fs::create_directories(data / "applications");
  shell::RecordingShellBackend backend;
  // Both folders exist, so the two skips counted below come from the tools being reported as
  // missing.
  backend.missingPrograms = {u"update-mime-database", u"update-desktop-database"};
  {
    // Limited to this block, so that the rest of the test runs the installed tool.
    shell::ScopedShellBackend scope(backend);
    const shell::DesktopDatabaseRefresh refresh = shell::RefreshDesktopDatabases(data);
    EXPECT_TRUE(refresh.Ok());
    EXPECT_TRUE(refresh.ran.empty());
    EXPECT_EQ(refresh.skipped.size(), 2u);
  }
  // A plain return instead of a skip, since the first half has already been checked.
  if (shell::FindProgramOnPath(u"update-mime-database").empty()) return;
  // A folder the tool cannot write: the failure names the tool.
  const fs::path locked = FreshFolder("locked");
  fs::create_directories(locked / "mime/packages");
  std::ofstream(locked / "mime/packages/refresh-test.xml") << kPackage;
  fs::permissions(locked / "mime", fs::perms::owner_read | fs::perms::owner_exec);
  // Permissions do not hold root back, so the tool would succeed. The folder is unlocked before
  // skipping to let a later run remove it.
  if (::geteuid() == 0) {
    fs::permissions(locked / "mime", fs::perms::owner_all);
    GTEST_SKIP() << "root writes every folder";
  }
  const shell::DesktopDatabaseRefresh refresh = shell::RefreshDesktopDatabases(locked);
  // Unlocked ahead of the checks, because a failing ASSERT leaves the test at once.
  fs::permissions(locked / "mime", fs::perms::owner_all);
  // Exactly one failure: this folder has no "applications", so the other tool has nothing to run
  // on.
  ASSERT_EQ(refresh.failures.size(), 1u);
  EXPECT_EQ(refresh.failures.front().rfind("update-mime-database: ", 0), 0u);
}

}  // namespace
