// From a LOGFONT to the Qt font that draws it.
//
// Windows face names are mapped to the fonts the project installs (Noto CJK for Japanese
// and user-interface faces, STIX for Times-like and symbol faces, DejaVu last), so text
// measures the same on every run; an installed face is used as it is. Missing glyphs
// fall back in a fixed order (the face, Noto Sans CJK JP, STIX, DejaVu Sans).
#pragma once

#include "platform/gdi/GdiTypes.h"

#include <QFont>

#include <filesystem>
#include <string>

namespace gdi {

// Text needs Qt's font database, which needs a QGuiApplication.
bool FontsAvailable();

// Adds the fonts of a font file for this process (AddFontResource of a private font; they
// stay until the process ends). Returns the number of families the file added; 0 when
// the file is not a font or text is not available.
int AddFontFile(const std::filesystem::path& path);

// deviceHeight is lfHeight converted to device pixels (sign kept: negative = em size,
// positive = cell height, 0 = the default size).
QFont ResolveFont(const LOGFONTW& lf, int deviceHeight);

}  // namespace gdi
