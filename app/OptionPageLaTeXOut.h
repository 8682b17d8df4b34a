// The LaTeX output option page (183): the page-frame (WYSIWYG) output of the document,
// the question before overwriting, compiling after the output with its console and DVI
// viewer, and ruby. The double-newline choice is the document's and is kept hidden.
#pragma once

#include "app/OptionSheet.h"

namespace option_latexout {
inline constexpr int kSingleNewline = 1013, kDoubleNewline = 1014;
inline constexpr int kAutoCompile = 1026, kShowDviViewer = 1027, kOverwritePrompt = 1028;
inline constexpr int kRubySupport = 1029, kShowConsole = 1030, kWysiwyg = 6812;
}  // namespace option_latexout

class COptionPageLaTeXOut : public ui::PropertyPage {
 public:
  explicit COptionPageLaTeXOut(app::OptionSheetHost& host);

  bool OnApply() override;

 protected:
  void OnInitPage() override;

 private:
  app::OptionSheetHost& host_;
  bool wysiwyg_ = false;
  bool appliedWysiwyg_ = false;  // as last applied (at first: the document's mode)
  bool doubleNewline_ = false;
  bool overwritePrompt_ = true, autoCompile_ = true, showConsole_ = true, showDviViewer_ = true, ruby_ = false;
};
