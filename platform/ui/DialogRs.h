// CDialogRs: the dialog base whose caption, control texts, tab and column titles and
// tooltips come from the library's resource XML (ResourceTexts.h), and which has an
// accelerator table of its own.
//
// Stands in for the dialog base of the edit control's dialogs. Each run of the dialog
// (each DoModal, as each creation of its window) applies the texts once, after the
// dialog's own initialisation has filled the controls:
// - the dialog is found by its current caption (<dialog id="caption">); its `caption`
//   attribute, escapes replaced, becomes the caption;
// - each control is found by its current text with every "&" and CR removed and every LF
//   written as backslash and n (<item id="key">); a text with a line feed is also tried
//   with LF as two backslashes and n, then as a space. The item's text replaces the
//   control's: for a tab control ("SysTabControl32") it is split at ",", ";" and TAB
//   ("\t" counts as TAB) into tab titles, for a list view ("SysListView32") at "," into
//   column titles, each only as far as tabs or columns exist; any other control takes it
//   with its escapes replaced;
// - an item's tooltip is its `tips` attribute, else its comment (directly or inside a
//   <tips> child), else the text of a <tips> child; trimmed of CR, LF, TAB, space and
//   the ideographic space, with "\n" and CR LF made LF. A label's tip goes to the next
//   tab-stop control after it (the control it labels); a tip that stays on a label also
//   goes to a combo or list box that directly follows it.
// A control whose texts fail is skipped; the others follow. When the run ends the
// template's texts come back and the tips go, so the next run keys from the template's
// texts again and starts with an empty tip list.
//
// The accelerator table is loaded from the module's resources under the template id; a
// key of it is turned into its command before any control sees the key. At idle time,
// push buttons whose command no handler serves are disabled.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Dialog.h"
#include "platform/ui/ResourceTexts.h"

// A tooltip from the resource XML: the control it was read for, that control's id (or
// the id of the combo or list box the tip was passed on to), and the text.
struct tagDLGITEMTIP {
  ui::DialogItem item;
  int id = 0;
  std::u16string text;
};

class CDialogRs : public ui::Dialog {
 public:
  CDialogRs(int templateId, QWidget* parent, const ui::ModuleResources& resources);
  ~CDialogRs() override;

  int TemplateId() const { return templateId_; }
  const std::vector<tagDLGITEMTIP>& Tips() const { return tips_; }
  const ui::ResourceAccelerators& Accelerators() const { return accelerators_; }

  // Applies the resource texts to this dialog and appends its tips to `tips` (when given).
  // True when the dialog's element was found and its controls were visited.
  bool ApplyResourceTexts(std::vector<tagDLGITEMTIP>* tips);

 protected:
  // Derived dialogs call this first from their own OnInitDialog: the base dialog's
  // initialisation, then the texts and tips, once per run.
  bool OnInitDialog() override;
  void done(int result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ApplyItemTexts(const ui::DialogItem& item, const xml::Node& dialogElement, std::vector<tagDLGITEMTIP>* tips);
  void AttachTips();
  void RestoreTemplateTexts();

  int templateId_;
  const ui::ModuleResources& resources_;
  ui::ResourceAccelerators accelerators_;
  std::vector<tagDLGITEMTIP> tips_;
  std::vector<std::function<void()>> restore_;  // undoes this run's text changes
  bool textsApplied_ = false;
};
