// The optional plug-in module named in the library's INI file (section ExtraPlugin):
// it is told the caret line each time the caret moves.
//
// At the library's start LoadExtraPlugin reads Module, MoveCursor and SetEditControl
// from the INI file beside the library (Quorlet.ini for libQuorlet.so) and binds the
// module from the library's folder, by plain file name only. The first call in the
// process decides; the entries stay bound until the process ends.
#pragma once

#include <filesystem>

#include "platform/win/types.h"
#include "platform/xml/Node.h"

// The plug-in's MoveCursor entry: the control's window, the caret line as a `p` element
// (the plug-in may read it during the call only) and 0. Nonzero: the line was taken.
using ExtraPluginMoveCursor = int (*)(HWND window, const xml::Node* line, int reserved);
// The SetEditControl entry: bound, never called.
using ExtraPluginSetEditControl = int (*)(HWND window);

// Binds the plug-in named in the INI file of the library at libraryPath; true when it is
// loaded with at least one of its two entries. Only the first call works; later calls
// report whether the plug-in is loaded.
bool LoadExtraPlugin(const std::filesystem::path& libraryPath);
// The bound MoveCursor entry, or null.
ExtraPluginMoveCursor ExtraPluginMoveCursorEntry();
// Unbinds the plug-in and lets the next LoadExtraPlugin bind again (library shutdown, tests).
void UnloadExtraPlugin();
