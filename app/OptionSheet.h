// The option sheet of the main frame: one property sheet "Options" holding the four
// option pages (general, colours, DVI conversion, LaTeX output), opened at the page of
// the command that asked for it.
//
// The pages read their values when they are made and, on OK or Apply, write them to the
// program's profile and push them into the edit control of the active view, the
// edit-control library and the document. What they need of the running program comes
// through OptionSheetHost, so tests run the pages on a profile and a control of their own.
#pragma once

#include <functional>
#include <string>

#include "platform/profile/AppProfile.h"
#include "platform/ui/PropertySheet.h"
#include "platform/win/types.h"

class COrvaneEd2Doc;
class QWidget;

namespace app {

// The option commands and the page each opens at.
inline constexpr UINT ID_OPTION_SHEET = 9313;
inline constexpr UINT ID_LATEX_OUTPUT_OPTIONS = 32803;
inline constexpr UINT IDD_OPTION_GENERAL = 180;
inline constexpr UINT IDD_OPTION_COLOR = 181;
inline constexpr UINT IDD_OPTION_DVI = 182;
inline constexpr UINT IDD_OPTION_LATEXOUT = 183;

// The index of the page a command opens the sheet at: general for 9313 and any command
// without a page of its own.
int OptionStartPage(UINT command);

// What the pages reach of the running program.
struct OptionSheetHost {
  profile::AppProfile* settings = nullptr;  // the program's profile; required
  COrvaneEd2Doc* document = nullptr;        // may be null: document values are then left alone
  // The active view's edit control; null while there is none.
  std::function<HWND()> control;
  // Fraction entry (COrvaneEditApp::SetFractionMode): the library, F5's table and FracMode.
  std::function<void(int mode)> setFractionMode;
  // Replaces the view by one made afresh (a setting the view applies at creation changed).
  std::function<void()> recreateView;

  HWND Control() const { return control ? control() : nullptr; }
  // The page frame off, as the document's hide command does it; the document is marked
  // changed even when the frame was already off.
  void HidePageFrame() const;
};

// The sheet: caption "Options", its pages added by the caller.
class CCBPropertySheet : public ui::PropertySheet {
 public:
  CCBPropertySheet(QWidget* parent, int startPage);
};

// Builds the sheet with the four pages, starts at the command's page and runs it
// modally; the sheet's result (IDOK or IDCANCEL).
int RunOptionSheet(QWidget* parent, OptionSheetHost& host, UINT command);

}  // namespace app
