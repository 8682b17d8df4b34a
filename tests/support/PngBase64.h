// A blank picture of the given size as base64 PNG text, as markup embeds pictures.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "editctl/base/Base64.h"
#include "platform/imagekit/ImageKit.h"

namespace test_support {

inline std::string PngBase64(int width, int height) {
  IKImage image = IKCreateImage(width, height, IK_FORMAT_RGB24);
  std::vector<std::uint8_t> png;
  EXPECT_TRUE(IKPngFileSaveMem(image, &png));
  IKFreeImage(image);
  return Base64EncodeA(png, 80);
}

}  // namespace test_support
