// The import commands of the application and the document's conversion-option, test
// document and standard-font commands:
//   2101   LaTeX file: the TeX interpreter reads it into a new, untitled document
//   9311   append a file: the body of another document added at the end of the open one
//   999    the test-pattern document (asks about unsaved work first)
//   32806  the conversion options dialog (ConvertOptionDialog.h)
//   5400   the standard font of the edit control (and, by its button, of new documents)
// The recognition imports (PML, image, scanner, PDF) need a library this system does not
// have: the frame removes their items. Plug-in imports are app/PlugInCommands.h.
//
// What must stay true: an import never gives the new document a path, so no save
// writes over a file the user did not choose; nothing replaces the open document before
// the user answered the question about its unsaved changes; a failure is told.
#pragma once

#include <string>

class COrvaneEditApp;
namespace ui {
class CommandTarget;
}

namespace app {

inline constexpr unsigned ID_IMPORT_LATEX = 2101;
inline constexpr unsigned ID_APPEND_FILE = 9311;
inline constexpr unsigned ID_TEST_PATTERN_DOCUMENT = 999;
inline constexpr unsigned ID_CONVERT_OPTIONS = 32806;
inline constexpr unsigned ID_STANDARD_FONT = 5400;

void AddImportCommands(ui::CommandTarget& target, COrvaneEditApp& app);

// The steps after the file dialogs, for the commands and for tests. True when the
// document changed.
bool ImportLatexFile(COrvaneEditApp& app, const std::string& path);
bool AppendDocumentFile(COrvaneEditApp& app, const std::string& path);
bool ShowTestPatternDocument(COrvaneEditApp& app);

}  // namespace app
