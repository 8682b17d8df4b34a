// The formula find dialog (133) and the formula replace dialog (134): the pattern, and for
// replace the replacement, are written in embedded edit controls (1059; 1060 and 1061) with
// a toolbar of input modes, character styles and frames. The dialog opens with the initial
// pattern, replaced by the history file's when it has one, and on OK writes the history and
// the controls' contents into the parameter record's documents.
#pragma once

#include <memory>

#include "platform/ui/DialogRs.h"
#include "platform/xml/Document.h"

class ReadingEditorHost;
namespace win {
class QtWindowHost;
}

namespace formula_find {

enum ControlId : int {
  kIdPattern = 1059,      // dialog 133
  kIdFind = 1060,         // dialog 134
  kIdReplacement = 1061,  // dialog 134
  kIdToolbar = 4,
  kCmdText = 4000,
  kCmdMath = 4001,
  kCmdChemical = 4002,
  kCmdLatex = 4003,
  kCmdItalic = 4004,
  kCmdBold = 4005,
  kCmdUnderline = 4006,
  kCmdStrike = 4007,
  kCmdSuperscript = 4008,
  kCmdSubscript = 4009,
  kCmdFrame = 5302,  // also the first item of the frame menu
  kCmdFrameLast = 5307,
  kCmdFrameReset = 5399,
};

inline constexpr int kFindTemplate = 133;
inline constexpr int kReplaceTemplate = 134;

// The parameter record: the documents the dialog starts from and writes into.
struct FormulaFindParams {
  xml::Document findDocument = xml::Document::null();
  xml::Document replacementDocument = xml::Document::null();
};

}  // namespace formula_find

class CFormulaFindDialog : public CDialogRs {
 public:
  CFormulaFindDialog(bool replace, formula_find::FormulaFindParams& params, QWidget* parent);
  ~CFormulaFindDialog() override;

  // The pattern controls' windows (null when one could not be made).
  HWND FindControl() const;
  HWND ReplacementControl() const;
  // The control the toolbar acts on: the pattern control that had the focus last.
  HWND ActiveControl() const;
  void SetActiveControl(HWND control) { active_ = control; }

  // The toolbar command on control, then the toolbar shows its state.
  void ApplyPatternToolbarCommand(int command, HWND control);
  void UpdatePatternToolbar(HWND control);

 protected:
  bool OnInitDialog() override;

 private:
  HWND AddPatternControl(int id, std::u16string_view label, class QBoxLayout* into);
  void BuildToolbar(class QBoxLayout* into);
  void OnOk();

  bool replace_;
  formula_find::FormulaFindParams& params_;
  std::unique_ptr<ReadingEditorHost> editors_[2];
  HWND active_ = nullptr;
};

// The frame command (5302-5307, 5399) on a control, from its box style.
void ApplyBoxStyleCommand(HWND target, int command);
