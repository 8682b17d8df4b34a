// The paint tool: the user's own picture editor, in which the context menu's "Open in Paint
// Tool" and a double click open a raster picture. It is the library's setting
// [Settings] PictureEditor (Quorlet.ini), a program path the user chose; nothing in a
// document ever names it. The exports keep the names hosts bind.
//
// Narrow texts are UTF-8 paths. A path is stored only when it names an existing regular
// file: the editor is run by its path, never through a shell.
#pragma once

#include <optional>
#include <string>

#include "platform/win/types.h"

extern "C" {
// Copies the stored path into buffer (at most length - 1 characters, always terminated)
// and answers the number of characters copied; 0 with the buffer emptied when no path is
// stored, 0 for a null buffer or a length below 1.
int Qlt_GetPaintToolPath(char* buffer, int length);
// Stores the path when it names an existing regular file; false for a null or empty path
// and for one that names nothing (or a folder).
bool Qlt_SetPaintToolPath(const char* path);
// Lets the user choose the program with an open-file dialog owned by owner, starting at
// initialPath (null: the stored path, else the system's program folder); 1 when a program
// was chosen and stored, 0 when the dialog was cancelled or the choice was refused.
int Qlt_SelectPaintTool(HWND owner, const char* initialPath);
}

// The stored path; empty when none.
std::string PaintToolPath();
// True when the stored path names an existing regular file.
bool HasPaintTool();
// Forgets the stored path: no paint tool is chosen.
void ClearPaintTool();
// The open-file dialog of Qlt_SelectPaintTool, without storing what was chosen; nothing
// when it was cancelled.
std::optional<std::string> ChoosePaintToolFile(HWND owner, const std::string& initialPath);
