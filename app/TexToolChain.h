// The TeX tool chain of the LaTeX menu and the console bar's buttons: platex compiles
// the exported LaTeX file to DVI, dvipdfmx (or dvipdfm) makes PDF, dvips makes
// PostScript, and the desktop's applications show the source, the DVI and the PDF.
//
// Every tool gets an argument list built from the file names (no shell, no command line
// parsed by anyone): a file argument is always "./<name>" in the file's own folder, which
// is the tool's working folder, so no name is ever taken for an option. The user's DVI
// command settings ("dvipdfmx %n.dvi", "dvips -D 600 %n.dvi") are split into words where
// they are read; "%n" stands for the DVI file's name without folder and extension.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/shell/Process.h"

class COrvaneEd2Doc;

namespace app {

class CConsoleDlg;
class AppSettings;

// The paper name the DVI tools take for the first option of the preamble's first
// "\documentclass[" line ("b5j" gives "jisb5"); empty for A4 and anything unknown.
std::string GetLatexPaperName(const std::u16string& preamble);

// The words of a command setting: split at blanks; double quotation marks group and are
// removed.
std::vector<std::string> SplitCommandWords(const std::string& command);

// A DVI tool's run, built from a command setting for the DVI file: the first word names
// the program (an old ".exe" ending dropped), `option` words follow it, "%n" in the
// other words becomes the DVI file's name (a word that then begins with "-" gets "./"
// first). `output` is the file the tool writes: the DVI file with `extension`, or the
// file named after "-o" (a relative name in the DVI file's folder, an absolute one as
// it stands).
struct DviToolRun {
  shell::ProcessRequest request;
  std::filesystem::path output;
};
DviToolRun BuildDviToolRun(const std::string& command, const std::filesystem::path& dvi,
                           const std::vector<std::string>& option, const char* extension);

// The platex run compiling the LaTeX file (in its folder).
shell::ProcessRequest BuildCompileRun(const std::filesystem::path& platex, const std::filesystem::path& tex);

// What the tool chain needs of the program around it.
struct TexHost {
  std::function<CConsoleDlg*(bool show, bool clear)> showConsole;  // the console, shown or left
  std::function<bool()> consoleVisible;
  std::function<void(const std::string& log)> showTexLog;  // loads and shows the log window
  std::function<bool()> texLogVisible;
  std::function<void(const std::u16string& text)> reportFailure;  // shown and said
  std::function<void(const std::u16string& text)> say;            // said only
  std::function<bool(const std::string& path)> open;              // the desktop opens a file
};

class TexToolChain {
 public:
  TexToolChain(COrvaneEd2Doc& document, TexHost host);

  // Compiles the LaTeX file (platex, twice); true when it ended well and wrote the DVI
  // file. The result is said; a failure is shown with the log's first error and the log
  // window opens on it.
  bool CompileLatex();
  bool OnEditLatexSource();
  bool OnViewDvi();
  bool OnViewTexLog();
  int OnDviToPdf();
  int OnDviToPs();
  // The paper name of the LaTeX setting in use.
  std::string PaperName() const;
  // Command state of 4001-4006.
  bool IsEnabled(unsigned id) const;

  std::filesystem::path TexFile() const;
  std::filesystem::path WithExtension(const char* extension) const;

 private:
  int RunDviTool(bool pdf);

  COrvaneEd2Doc& document_;
  TexHost host_;
};

}  // namespace app
