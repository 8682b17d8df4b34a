/*
 * Loads a small sample module from its own folder, then looks up and calls its one exported
 * function. The handle is moved and closed along the way to check that a moved-from and a closed
 * library both test false. A second test passes names and folders that have to be refused with a
 * reason.
 */
#include "platform/module/Module.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

const fs::path kSample(SAMPLE_MODULE);

TEST(ModuleLibrary, OpensByPlainNameInItsFolderAndFindsSymbols) {
  module::Library library = module::Library::OpenInFolder(kSample.parent_path(), kSample.filename().u16string());
  ASSERT_TRUE(library);
  auto answer = reinterpret_cast<int (*)()>(library.Symbol("SampleAnswer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  EXPECT_EQ(library.Symbol("NoSuchSymbol"), nullptr);
  EXPECT_EQ(library.Symbol(""), nullptr);
  EXPECT_EQ(module::PathOfModuleContaining(reinterpret_cast<void*>(answer)), kSample);

  module::Library moved = std::move(library);
  EXPECT_FALSE(library);
  EXPECT_TRUE(moved);
  moved.Close();
  EXPECT_FALSE(moved);
  EXPECT_EQ(moved.Symbol("SampleAnswer"), nullptr);
}

TEST(ModuleLibrary, RefusesNamesThatLeaveTheFolder) {
  const fs::path folder = kSample.parent_path();
  // The "../" entry and the absolute path both lead to the real module, so they must fail because
  // of their form and not because nothing is there; the last entry is well formed but does not
  // exist.
  const std::u16string refused[] = {
      u"",
      u".",
      u"..",
      u"../" + folder.filename().u16string() + u"/" + kSample.filename().u16string(),
      kSample.u16string(),  // absolute
      u"sub/" + kSample.filename().u16string(),
      u"no-such-module.so",
  };
  for (const std::u16string& name : refused) {
    std::string why;
    EXPECT_FALSE(module::Library::OpenInFolder(folder, name, &why)) << fs::path(name).string();
    EXPECT_FALSE(why.empty());
  }
  std::string why;
  EXPECT_FALSE(module::Library::OpenInFolder("relative/folder", kSample.filename().u16string(), &why));
  EXPECT_FALSE(why.empty());
}

}  // namespace
