// The bridge between the image kit and Qt, for layers that hold QImages and for tests.
#pragma once

#include <QImage>

#include "platform/imagekit/ImageKit.h"

// A kit image holding a copy of `image` in the nearest kit format (mono: black and
// white; indexed: palette; grayscale: grey; RGB888: 24-bit; formats with alpha: 32-bit
// with alpha; any other: 24-bit). Null for a null image.
IKImage IKImageFromQImage(const QImage& image);

// The pixels of a kit image (null for a null image). Formats: Mono, Grayscale8,
// Indexed8, RGB888, ARGB32.
const QImage* IKQImage(IKImage image);
