// Picture files reached by wide paths: a name in Japanese or beyond the Basic
// Multilingual Plane reaches its file, and what cannot be read says so.
#include "editctl/base/ImageFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/text/Encoding.h"

namespace {

namespace fs = std::filesystem;

class ImageFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("image_files_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  // A 4 x 3 picture saved under the wide name; its wide path.
  std::u16string SavePicture(std::u16string_view name) {
    const std::string path = (folder_ / text::Utf16ToUtf8(name)).string();
    IKImage image = IKCreateImage(4, 3, IK_FORMAT_RGB24);
    EXPECT_TRUE(IKPngFileSave(path, image, false, 255, 255, 255, "x^2"));
    IKFreeImage(image);
    return text::Utf8ToUtf16(path);
  }
  fs::path folder_;
};

TEST_F(ImageFilesTest, WideNamesReachTheirFiles) {
  for (const std::u16string& name : {std::u16string(u"図1 グラフ.png"), std::u16string(u"\U0001D465-plot.png")}) {
    const std::u16string path = SavePicture(name);
    IKFileInfo info;
    ASSERT_TRUE(GetImageFileTypeW(path.c_str(), &info)) << text::Utf16ToUtf8(name);
    EXPECT_EQ(info.type, IK_TYPE_PNG);
    EXPECT_EQ(info.width, 4);
    EXPECT_EQ(info.height, 3);
    EXPECT_EQ(info.comment, "x^2");
    IKImage image = LoadImageFileW(path.c_str());
    ASSERT_NE(image, nullptr);
    IKImageInfo loaded;
    ASSERT_TRUE(IKGetImageType(image, &loaded));
    EXPECT_EQ(loaded.width, 4);
    EXPECT_EQ(loaded.height, 3);
    IKFreeImage(image);
  }
}

TEST_F(ImageFilesTest, MissingAndNullPathsFail) {
  const std::u16string missing = text::Utf8ToUtf16((folder_ / "nothing.png").string());
  IKFileInfo info;
  EXPECT_FALSE(GetImageFileTypeW(missing.c_str(), &info));
  EXPECT_EQ(LoadImageFileW(missing.c_str()), nullptr);
  EXPECT_EQ(IKGetErrorStatus(), IK_ERROR_FILE);
  EXPECT_FALSE(GetImageFileTypeW(nullptr, &info));
  EXPECT_EQ(LoadImageFileW(nullptr), nullptr);
}

}  // namespace
