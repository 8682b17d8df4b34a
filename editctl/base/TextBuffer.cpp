#include "editctl/base/TextBuffer.h"

std::string& AppendToBuffer(std::string& buffer, std::string_view text) { return buffer.append(text); }

std::string& CopyStringA(std::string& buffer, std::string_view text) { return buffer.assign(text); }

std::u16string& CopyStringW(std::u16string& buffer, std::u16string_view text) { return buffer.assign(text); }
