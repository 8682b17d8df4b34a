// Property sheets: a modal dialog of pages under tabs, with OK, Cancel and Apply.
//
// Stands in for the class library's property sheet and property page. Each page is a
// dialog by control id (Dialog.h) shown inside the sheet; the sheet itself is a Dialog
// too, so it runs through the dialog presenter (the program shows it, tests script it).
//
// Behaviours kept:
// - A page is initialised (OnInitPage) the first time it becomes active; pages never
//   activated take no part in OK, Apply and Cancel.
// - Changing pages asks the active page's OnKillActive (false: its input is not valid and
//   it stays), then the new page's OnSetActive (false: the old page stays).
// - OK and Apply ask OnKillActive of the active page, then OnApply of every initialised
//   page in order; a page that refuses becomes active and the sheet stays open. OK then
//   ends the sheet with IDOK; Apply clears every page's modified state. Apply is enabled
//   only while a page has called SetModified(true).
// - Cancel (the button, Escape, closing) asks the active page's OnQueryCancel, then runs
//   OnCancel of every initialised page and ends the sheet with IDCANCEL.
// - Ctrl+Tab and Ctrl+Page Down go to the next page, Ctrl+Shift+Tab and Ctrl+Page Up to the
//   previous one, wrapping around; clicking a tab does the same checks.
// - The sheet's own controls (tabs, buttons) and each page have accessible names; a page's
//   controls follow the Dialog rules, so UnnamedItemsOfAllPages() lets tests check them.
// - With a face name and a point size (DoModal(face, points)), the sheet and every page
//   use that font; otherwise the toolkit's dialog font.
// Pages are not owned: a page may be a member of a sheet class or live beside the sheet;
// whichever goes first, the other is left sound.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/win/ThreadLocale.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogRunner.h"

class QStackedWidget;
class QTabBar;

namespace ui {

inline constexpr int ID_APPLY_NOW = 0x3021;
inline constexpr int AFX_IDC_TAB_CONTROL = 0x3020;

class PropertySheet;

class PropertyPage : public Dialog {
 public:
  explicit PropertyPage(std::u16string_view title);
  ~PropertyPage() override;  // leaves its sheet (a page may go before the sheet does)

  std::u16string Title() const { return title_; }
  PropertySheet* Sheet() const { return sheet_; }
  bool IsInitialised() const { return initialised_; }

  // The page's values changed (true) or were applied (false); Apply follows.
  void SetModified(bool changed = true);
  bool IsModified() const { return modified_; }

  // Fills the page's controls, once, when it first becomes active.
  virtual void OnInitPage() {}
  virtual bool OnSetActive() { return true; }
  // False when the page's input is not valid (the page says why, e.g. in a message box).
  virtual bool OnKillActive() { return true; }
  // Takes the page's values; the default calls OnOK. False keeps the sheet open here.
  virtual bool OnApply() {
    OnOK();
    return true;
  }
  virtual void OnOK() {}
  virtual bool OnQueryCancel() { return true; }
  virtual void OnCancel() {}

 protected:
  bool OnInitDialog() final;
  // Escape and Enter belong to the sheet, not to the embedded page.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  friend class PropertySheet;
  std::u16string title_;
  PropertySheet* sheet_ = nullptr;
  bool initialised_ = false;
  bool modified_ = false;
};

class PropertySheet : public Dialog {
 public:
  // japanese: the language of the sheet's own button texts (by default the interface's).
  explicit PropertySheet(std::u16string_view caption, QWidget* parent = nullptr, int startPage = 0,
                         bool japanese = IsJapaneseLocale(GetThreadLocale()));
  ~PropertySheet() override;

  void AddPage(PropertyPage& page);
  int GetPageCount() const { return static_cast<int>(pages_.size()); }
  PropertyPage* GetPage(int index) const;
  int GetActiveIndex() const { return active_; }
  PropertyPage* GetActivePage() const { return GetPage(active_); }
  // Activates page `index` with the checks above; false when a page refused or the index
  // is outside the sheet.
  bool SetActivePage(int index);
  void SetStartPage(int index) { startPage_ = index; }

  // The next or previous page, wrapping (Ctrl+Tab, Ctrl+Shift+Tab).
  bool ActivateNextPage(bool forward);
  // Runs modally; with a face and a point size other than 0 the sheet and pages use that font.
  using Dialog::DoModal;
  int DoModal(std::u16string_view face, int pointSize);
  bool AnyPageModified() const;

  std::vector<DialogItem> UnnamedItemsOfAllPages() const;

 protected:
  bool OnInitDialog() override;

 private:
  friend class PropertyPage;
  bool ApplyAll();
  void OnTabChosen(int index);
  void ForgetPage(PropertyPage* page);

  std::vector<PropertyPage*> pages_;
  QTabBar* tabs_ = nullptr;
  QStackedWidget* stack_ = nullptr;
  int active_ = -1;
  int startPage_ = 0;
  bool switching_ = false;
  std::u16string fontFace_;
  int fontPoints_ = 0;
};

// Acts as the user on a sheet a ScriptedDialogPresenter runs: choose pages, act on the
// active page's controls by id, press the sheet's buttons. An action the user could not
// do is a ScriptError, as with DialogRunner.
class PropertySheetRunner {
 public:
  explicit PropertySheetRunner(DialogRunner& sheetRunner);

  // Clicking the page's tab.
  PropertySheetRunner& SelectPage(int index);
  // Ctrl+Tab (forward) or Ctrl+Shift+Tab.
  PropertySheetRunner& NextPage(bool forward = true);
  // The controls of the active page.
  DialogRunner& Page();
  PropertySheetRunner& Ok();
  PropertySheetRunner& Apply();
  PropertySheetRunner& Cancel();

  PropertySheet& Sheet() const { return sheet_; }

 private:
  DialogRunner& sheetRunner_;
  PropertySheet& sheet_;
  std::unique_ptr<DialogRunner> page_;
  PropertyPage* pageOfRunner_ = nullptr;
};

}  // namespace ui
