#include "editctl/base/ImageFiles.h"

#include "platform/text/Encoding.h"

IKImage LoadImageFileW(const char16_t* path) {
  if (path == nullptr) return nullptr;
  return IKFileLoad(text::Utf16ToUtf8(path));
}

bool GetImageFileTypeW(const char16_t* path, IKFileInfo* info) {
  if (path == nullptr || info == nullptr) return false;
  return IKFileType(text::Utf16ToUtf8(path), info);
}
