// The character information dialog (dialog 125): a developer's inspector of one node of the
// control's document. A read-only report (kind, flags, code record, fonts, rectangles, links,
// span attributes, table markup, ruby) that a screen reader reads line by line, check boxes
// showing the node's flag bits (display only: nothing is written back), and buttons that move
// the inspection to the parent, previous or next node. A double click on the caption switches
// the library's markup version between 2.6 and 2.5 and tells the control's parent.
//
// The report's lines are technical and stay English in both interface languages; the
// caption, buttons and box labels follow the interface language.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/DialogRs.h"

class CCharNode;
class CEditCtrl;
class QEvent;

namespace char_info {

enum ControlId : int {
  kIdReport = 9001,
  kIdParent = 9002,
  kIdBoxStyle = 9014,  // the box-style number, bits 12-17
  kIdPrev = 9020,
  kIdNext = 9021,
};

// A flag box and the node flag bit it shows.
struct FlagBox {
  int id;
  int bit;
};
inline constexpr FlagBox kFlagBoxes[] = {
    {9003, 0}, {9004, 1}, {9005, 2},  {9006, 3},  {9007, 4},  {9008, 5},  {9009, 6},  {9010, 7},
    {9011, 8}, {9012, 9}, {9013, 11}, {9015, 18}, {9016, 19}, {9017, 20}, {9018, 21}, {9019, 22},
};

// The report of node, lines ending with CR LF (UTF-16).
std::u16string NodeReport(CCharNode& node);

// What the caption carries for a markup version: " Oml-Ver2.6 / Omlx-Ver3.3" for 260, the 2.5
// and 2.4 forms for 250 and 240, nothing for any other.
std::u16string VersionSuffix(int version);

}  // namespace char_info

class CCharInfoDlg : public CDialogRs {
 public:
  // control: the control whose parent hears a version change (may be null).
  CCharInfoDlg(CEditCtrl* control, CCharNode* node, QWidget* parent = nullptr);

  CCharNode* Node() const { return node_; }
  // The caption double click: 2.6 becomes 2.5, any other version 2.6.
  void SwitchMarkupVersion();

 protected:
  bool OnInitDialog() override;
  bool event(QEvent* event) override;

 private:
  void Show(CCharNode* node);
  void ShowFlags();

  CEditCtrl* control_;
  CCharNode* node_;         // not owned
  std::u16string caption_;  // the caption without the version
};

// Runs the dialog for node over the control; false for a null node, else whether it ended
// with OK.
bool ShowCharInfoDialog(CEditCtrl* control, CCharNode* node);
