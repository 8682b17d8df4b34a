// The File > Export commands and the LaTeX menu: each asks for a target file, brings the
// document's DOM up to date with the edit control, converts an export copy of it and
// reports the result, in the interface language, shown and said.
//
// What must stay true: an export never changes the open document. Every converter, the
// picture export and the background-colour style work on a copy (CreateExportDocument);
// the document's markup and its modified flag are the same after an export as before.
// Every failure (a converter that refuses, a picture that cannot be written, a missing
// tool) is shown in a message box and said; nothing is reported as written that was not.
//
// The HTML exports and the Word export call libraries bound in by the program's linker
// step through one seam each; without them those commands say they are not available.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/win/types.h"
#include "platform/xml/Document.h"

class COrvaneEd2Doc;
class COrvaneEditApp;
class QMainWindow;
class QDockWidget;
class QTimer;

#include "platform/ui/CommandRouter.h"

namespace app {

class CConsoleDlg;
class CTexLogDlg;
class TexToolChain;
class TexToolSearch;

// The HTML converter: the document as HTML at path; nonzero when written.
using HtmlExporter = int (*)(const xml::Document& document, const char* path, int, int);
// The Word writer: the export copy as a Word (.docx) file at path; nonzero when written. It
// reports its own failures, in boxes owned by the window given (the document's edit control).
using WordExporter = int (*)(HWND mainFrame, const xml::Document& exportCopy, const char* path);
// Each replaces the converter and returns the one it replaced (the linked one at first).
HtmlExporter SetHtmlExporter(HtmlExporter exporter);
WordExporter SetWordExporter(WordExporter exporter);

// Export command ids.
inline constexpr UINT ID_EXPORT_HTML = 2308;
inline constexpr UINT ID_EXPORT_READING_HTML = 32860;
inline constexpr UINT ID_EXPORT_MATHML = 2309;
inline constexpr UINT ID_EXPORT_READABLE_TEX = 2310;
inline constexpr UINT ID_EXPORT_JBC = 2311;
inline constexpr UINT ID_EXPORT_KAMS = 2312;
inline constexpr UINT ID_EXPORT_UBC = 2313;
inline constexpr UINT ID_EXPORT_LATEX = 2314;
inline constexpr UINT ID_EXPORT_WORD = 32859;
inline constexpr UINT ID_LATEX_SETTINGS = 9325;

class ExportCommands {
 public:
  // The console bar's buttons go through router; the frame puts Target() into its
  // document slot.
  ExportCommands(QMainWindow& frame, ui::CommandRouter& router, COrvaneEd2Doc& document, COrvaneEditApp& app);
  ~ExportCommands();
  ExportCommands(const ExportCommands&) = delete;
  ExportCommands& operator=(const ExportCommands&) = delete;

  // The handlers and command states of the export, LaTeX and console commands.
  ui::CommandTarget& Target() { return target_; }

  // The console bar: shown or hidden; with clear its output is emptied (showing a hidden
  // bar empties it too). The console.
  CConsoleDlg* ShowConsole(bool show, bool clear);
  bool IsConsoleVisible() const;
  CConsoleDlg* Console() const { return console_; }
  // The TeX log window with the log loaded, shown.
  CTexLogDlg* ShowTexLog(const std::string& path);
  bool IsTexLogVisible() const;
  CTexLogDlg* TexLog() const { return texLog_; }
  TexToolChain& Tools() { return *tools_; }

  bool OnExportHtml(bool readingText);
  bool OnExportXhtml();
  bool OnExportReadableTex();
  bool OnExportJapaneseBraille();
  bool OnExportUbc();
  bool OnExportKams();
  bool OnExportWord();
  bool OnExportLatex();
  // The LaTeX option dialog for the record in use; true when confirmed.
  bool OnLatexSettings();

 private:
  struct SaveTarget;
  std::optional<std::string> AskTarget(const SaveTarget& target, const std::string& proposed,
                                       bool overwritePrompt = true);
  xml::Document SyncedCopy();
  void Failed(const std::u16string& what, const std::string& path = {});
  void Written(const std::string& path);
  bool Ask(const std::u16string& question);
  // Tells that the export of the command is turned off in the conversion settings, and where.
  void TellTurnedOff(UINT id, UINT conversionSwitch);
  bool Open(const std::string& path);
  bool EnsureLatexSetting(int index, bool pageFrame, bool styles, bool edit);
  HWND EditControlWindow() const;
  std::string DocumentBase(const char* extension, bool titleWhenNoPath) const;

  void AddCommands();

  QMainWindow& frame_;
  ui::CommandRouter& router_;
  ui::CommandTarget target_;
  COrvaneEd2Doc& document_;
  COrvaneEditApp& app_;
  QDockWidget* consoleDock_ = nullptr;
  CConsoleDlg* console_ = nullptr;
  CTexLogDlg* texLog_ = nullptr;
  std::unique_ptr<TexToolChain> tools_;
  // The TeX programs and the desktop's viewers, looked for a while after the window starts.
  std::unique_ptr<QTimer> texSearchTimer_;
  std::unique_ptr<TexToolSearch> texTools_;
};

}  // namespace app
