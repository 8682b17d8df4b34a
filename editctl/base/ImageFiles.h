// Picture files named by wide paths, read through the image kit. The library's paths are
// UTF-16 and the file system's are UTF-8: the whole path is converted, so that a name in
// any script (a Japanese folder, an emoji) reaches the file it names.
#pragma once

#include "platform/imagekit/ImageKit.h"

// The picture in the file; null when the path is null or the kit cannot load it (the
// kit's error status says why).
IKImage LoadImageFileW(const char16_t* path);
// What the file's header says (type, size, depth, dpi, a PNG's comment). False when the
// path is null, the file cannot be read or holds no picture the kit knows.
bool GetImageFileTypeW(const char16_t* path, IKFileInfo* info);
