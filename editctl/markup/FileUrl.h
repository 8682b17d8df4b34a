// File URLs of picture sources (`src` of `img`) as local paths.
#pragma once

#include <string>
#include <string_view>

// The path a "file:" URL names, UTF-8. "file:///a/b%20c" gives "/a/b c"; a "file://host/"
// URL keeps the host as "//host/". Percent escapes are decoded as UTF-8 bytes: a "%" not
// followed by two hexadecimal digits stays as it is, and decoded bytes that do not form
// UTF-8 are kept as U+FFFD, so no escape reads past the text or garbles a file name.
// Any text that does not begin with "file:" (any case) is returned unchanged.
std::string FileUrlToPath(std::u16string_view url);
