// The speech library's interface texts and its small window helpers: the resource XML
// from which its dialogs and menus take translated texts, the window-text and
// owner-drawn-text helpers, the system-error box, and the settings of the
// "do not show again" message boxes (its remembered answers).
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

#include "platform/ui/WindowText.h"
#include "platform/win/types.h"
#include "platform/xml/Document.h"

class QMenu;
namespace ui {
class Dialog;
}

// The resource XML. Setting a document keeps it (the caller's handle may go) and, when
// it was loaded from a file, makes OrvaneTalker.ini in that file's folder the library's
// settings file if it exists there; null forgets it. 1 when a document is held after.
int OrvaneVXR_SetResourceXml(const xml::Document* document);
// Stores the held document in *out: 0 when none is held or out is null.
int OrvaneVXR_GetResourceXml(xml::Document* out);

// Replaces the dialog's caption and its controls' texts with those of the resource XML's
// <dialog id="caption"> (controls looked up by their text without "&"; a list view's
// header columns from a comma-separated text). False without resource XML or without
// that dialog in it.
bool LocalizeDialog(ui::Dialog& dialog);
// Replaces the menu's item texts with those of <menu id="id">, items looked up by their
// text without "&"; with recurse, the submenus' items from the same element. Always false.
bool LocalizeMenu(QMenu* menu, std::u16string_view id, bool recurse);
// "\r", "\n", "\t" and "\a" in a replacement text made the characters they name.
std::u16string ReplaceTextEscapes(std::u16string_view text);

// The window's text (UTF-8; empty for no window), with every "&" removed when asked.
using ui::GetWindowTextString;
// Draws the formatted text clipped and opaque in rect, vertically centred; flags bit 1:
// right-aligned, else bit 0: centred, else left-aligned (the margins a quarter of the
// text height).
void DrawFormattedText(HDC dc, const RECT& rect, UINT flags, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// Shows the system's text for an error code in a message box of the given type; -1 is
// the thread's last error (errno). False, with no box, for code 0.
bool ShowSystemErrorMessage(int code, UINT flags);

extern "C" {
// The remembered answers of the "do not show again" boxes in this library's settings
// (platform/ui/MessageBoxCheck.h): how many there are, and forgetting them (1 when
// answers kept in the per-user registry were deleted).
int MessageBox2_HideCount();
int MessageBox2_Reset();
int OrvaneVXR_GetHideMsgBoxCount();
int OrvaneVXR_ResetHideMsgBox();
}
