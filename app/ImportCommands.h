// The import commands of the application and the document's conversion-option, test
// document and standard-font commands:
//   2101   LaTeX file: the TeX interpreter reads it into a new, untitled document
//   2105   MathML file: the formulas of a MathML file or XHTML page, with the text around
//          them, read into a new, untitled document (converter/MathmlReader.h)
//   9311   append a file: the body of another document added at the end of the open one
//   999    the test-pattern document (asks about unsaved work first)
//   32806  the conversion options dialog (ConvertOptionDialog.h)
//   5400   the standard font of the edit control (and, by its button, of new documents)
// and the document's commands:
//   32822 / 32823  the page frame on / off (checked by the document's page-frame mode)
//   32864  the LaTeX format settings: the preamble settings' dialog (9325)
//   9320   the page image of a recognised document (needs the OCR library)
//   9310 / 9309    the presentation window, read only / editable (needs its library)
// 32803, the LaTeX output options, is the frame's option sheet command.
// The recognition imports (PML, image, scanner, PDF) need a library this system does not
// have: the frame removes their items. Plug-in imports are app/PlugInCommands.h.
//
// What must stay true: an import never gives the new document a path, so no save
// writes over a file the user did not choose; nothing replaces the open document before
// the user answered the question about its unsaved changes; a failure is told, and so is
// a LaTeX formula nested deeper than the TeX interpreter follows (the rest stays TeX).
#pragma once

#include <string>

class COrvaneEditApp;
namespace ui {
class CommandTarget;
}

namespace app {

inline constexpr unsigned ID_IMPORT_LATEX = 2101;
inline constexpr unsigned ID_IMPORT_MATHML = 2105;
inline constexpr unsigned ID_APPEND_FILE = 9311;
inline constexpr unsigned ID_TEST_PATTERN_DOCUMENT = 999;
inline constexpr unsigned ID_CONVERT_OPTIONS = 32806;
inline constexpr unsigned ID_STANDARD_FONT = 5400;
inline constexpr unsigned ID_SHOW_PAGE_FRAME = 32822;
inline constexpr unsigned ID_HIDE_PAGE_FRAME = 32823;
inline constexpr unsigned ID_LATEX_PREAMBLE_SETTINGS = 9325;
inline constexpr unsigned ID_LATEX_FORMAT_SETTINGS = 32864;
inline constexpr unsigned ID_SHOW_ORIGINAL_IMAGE = 9320;
inline constexpr unsigned ID_PRESENTATION_WINDOW = 9310;
inline constexpr unsigned ID_PRESENTATION_WINDOW_EDITABLE = 9309;

void AddImportCommands(ui::CommandTarget& target, COrvaneEditApp& app);
// The document commands (page frame, format settings, page image, presentation window);
// AddImportCommands adds them.
void AddDocumentCommands(ui::CommandTarget& target, COrvaneEditApp& app);

// The steps after the file dialogs, for the commands and for tests. True when the
// document changed. askedAlready: the question about unsaved work was asked before the
// file was chosen (as the commands do), so it is not asked again.
bool ImportLatexFile(COrvaneEditApp& app, const std::string& path, bool askedAlready = false);
bool ImportMathmlFile(COrvaneEditApp& app, const std::string& path, bool askedAlready = false);
bool AppendDocumentFile(COrvaneEditApp& app, const std::string& path);
bool ShowTestPatternDocument(COrvaneEditApp& app);

}  // namespace app
