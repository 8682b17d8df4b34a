// The four plain find and replace dialogs of the edit control: find text (6009), replace
// text (6006), find a math character (1540) and replace a math character (1541). Each runs
// modally over its control, acts on the control's document while it is open, and ends with
// the number of matches it selected or replaced since it opened.
//
// A replacement run is one undo step: "Replace" one match, "Replace All" every match. The
// replacement text is put in as text (a text node of a `p` built with the DOM), so markup
// characters in it are characters, never markup.
#pragma once

#include "platform/ui/DialogRs.h"

class CCharNode;
class CEditCtrl;
class QBoxLayout;
class QGridLayout;
struct tagCODEDATA;

namespace plain_find {

enum ControlId : int {
  kIdReplaceNext = 1024,
  kIdReplacementText = 1032,
  kIdSearchText = 1033,
  kIdFindCode = 1034,
  kIdReplaceCode = 1035,
  kIdReplaceAll = 1036,
  kIdMatchCase = 1041,
  kIdUp = 1056,
  kIdDown = 1057,
  kIdSearchLabel = 1090,
  kIdReplacementLabel = 1091,
  kIdDirection = 1072,
};

enum TemplateId : int {
  kTextFindDialog = 6009,
  kTextReplaceDialog = 6006,
  kMathCharFindDialog = 1540,
  kMathCharReplaceDialog = 1541,
};

// The code record a code box's text names: one character (its plain record) or an entity
// name; null when the code table knows neither.
const tagCODEDATA* CodeOfBoxText(std::u16string_view text);

}  // namespace plain_find

class CPlainFindDialog : public CDialogRs {
 public:
  CPlainFindDialog(int templateId, CEditCtrl& control, QWidget* parent);
  // After the run: a replace dialog puts the caret on the first replacement.
  void FinishRun();

 protected:
  bool OnInitDialog() override;

 private:
  void BuildTextDialog(bool replace);
  void BuildMathDialog(bool replace);
  void AddDirection();
  void AddBottomButtons(bool replace, QBoxLayout* into);
  void AddLabeledEdit(QGridLayout* fields, int id, int labelId, const std::u16string& label, int row);
  void FinishLayout(QGridLayout* fields, bool replace, int directionRow);
  // The replacement text cannot be stored: said in a box, nothing replaced.
  void TellReplacementRefused();

  // 6009 and 6006.
  void OnFindText();
  void OnReplaceText();
  void OnReplaceAllText();
  // 1540 and 1541.
  void OnFindMathChar();
  void OnReplaceMathChar();
  void OnReplaceAllMathChar();
  bool ReplaceCodeAt(CCharNode& node, const tagCODEDATA* to, bool record);

  void ReadTexts();
  const tagCODEDATA* BoxCode(int id) const;
  void ShowNotFound(bool replaceCaption, std::u16string_view argument, bool replaced);
  void NoteReplacement(CCharNode* first);

  int templateId_;
  CEditCtrl& control_;
  bool replace_ = false;
  bool math_ = false;
};

// Runs one of the four dialogs over the control; the match count, or -1 when the template
// id names none of them.
int RunPlainFindDialog(int templateId, CEditCtrl& control);
