// Saving a window's placement in a library's profile and restoring it, fitted wholly
// inside one monitor's work area (DisplayMonitors.h).
//
// Stands in for the application object's SaveWindowPlacement and LoadWindowPlacement.
// The entry is the text "left,top,width,height,show" of the window's normal position
// (its frame, as the window system places it) and its show command (1 normal, 2
// minimised, 3 maximised). A window is never restored minimised: a stored 2 gives the
// show command the caller asked for. Restoring places the window and sets its state; it
// does not show a hidden window (the dialog's own run shows it).
#pragma once

#include "platform/profile/AppProfile.h"

class QWidget;

namespace ui {

inline constexpr int kShowMinimized = 2;  // SW_SHOWMINIMIZED
inline constexpr int kShowMaximized = 3;  // SW_SHOWMAXIMIZED

// 1, or 0 without a window. shift: what LoadWindowPlacement moved the window by, taken
// back so that the stored place stays where it was.
int SaveWindowPlacement(profile::AppProfile& settings, QWidget* window, const char16_t* section,
                        const char16_t* entry, int shift = 0);
// The show command used (showCommand, or startupShowCommand when showCommand is
// negative); 0 without a window or when the entry is empty or not five integers (nothing
// is changed then). Without an entry the window's own placement is fitted.
// shift moves the stored place right and down by that many pixels before it is fitted
// (a second window of the program, which must not hide the first).
int LoadWindowPlacement(profile::AppProfile& settings, QWidget* window, const char16_t* section,
                        const char16_t* entry, int showCommand, int startupShowCommand, int shift = 0);

}  // namespace ui
