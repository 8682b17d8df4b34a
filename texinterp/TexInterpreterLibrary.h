// The start and end of the TeX interpreter library libQXMLInterpreter.so.
//
// The host calls QXMLInterpreterAttach before its first interpretation and
// QXMLInterpreterDetach at its end. The start writes each of the four table files
// beside the library when it is missing or older than the library (so a user's edits
// survive, and a new build brings new tables), then reads all four. A table file that
// cannot be read refuses the start: the host shows and speaks QXMLInterpreterStartError.
#pragma once

#include <filesystem>
#include <string>

bool QXMLInterpreterAttach();
// The same start on the given folder as the library's own (a test's folder).
bool QXMLInterpreterAttachAt(const std::filesystem::path& libraryFolder);
void QXMLInterpreterDetach();
// Why the last start was refused, in the user's words in the host's interface language
// (empty after a good start).
std::u16string QXMLInterpreterStartError(bool japanese);
