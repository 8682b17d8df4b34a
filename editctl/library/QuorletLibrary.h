// The start and end of the edit-control library libQuorlet.so, and the state they set up.
//
// The host (the program's main, or a test) calls QuorletAttach after the speech
// library's OrvaneTalkerAttach, on a thread with a Qt GUI application, and
// QuorletDetach before it ends; then Qlt_Initialize (LibraryInitialize.h) completes the
// start. The start is the one place of the library that reaches every subsystem. In
// this order it:
//   1. refuses (false) without a GUI application: windows, fonts and boxes need it.
//      Nothing else stops the start; a step that fails leaves its feature out;
//   2. binds the optional reading-text and cluster libraries (OptionalLibraries.h);
//   3. adds every fonts/*.ttf of the library's folder as a private font;
//   4. moves the settings to Quorlet.ini beside the library (QuorletProfile(); in the
//      per-user configuration folder Brisvale/ when the library's folder cannot be
//      written); values kept per user are read under a CProfileScope
//      (Brisvale\Quorlex\Settings);
//   5. reads the caret width, sets the code display level 4, looks for the OCR library;
//   6. reads the current markup version from [OML] Version (OmlTemplates.h) and points
//      the templates at the library's folder;
//   7. registers the window classes (the edit control's; the math view's when the
//      library has one);
//   8. starts the speech library: OrvaneVXR_Initialize(0), SetOrvaneEditControlHandle;
//   9. binds the OCR-import library, registers the clipboard formats "OML Data Format",
//      "OML Data Format Unicode", "OML Table Data Format" and "Csv", and installs the
//      hooks through which the markup readers and writers reach the tables;
//  10. loads the extra plug-in, binds the resource-text library, and reads the
//      word-division mark type ([Settings] WakachigakiType, per user; a stored digit's
//      character code counts as the digit).
// QuorletDetach, in this order: closes the phrase store (writing changed phrases, and
// telling the user when they could not be written), unregisters the window classes, writes [OML] Version
// ("2.4", "2.5" or "2.6"), frees the style tag tables and the undefined tag tables,
// takes the reader and writer hooks out, unbinds the optional libraries and the plug-in,
// forgets what Qlt_Initialize loaded, and returns the state to the one before the start.
// Fonts added from fonts/ stay for the process.
#pragma once

#include <filesystem>

#include "editctl/base/LibraryContext.h"

// The library's start on its own folder, or on the given folder (a test's copy of it).
bool QuorletAttach();
bool QuorletAttachAt(const std::filesystem::path& libraryFolder);
// The library's end; nothing when it was not attached.
void QuorletDetach();

extern "C" {
// Ends the library's use by a host: the phrase store is closed (written when changed) and
// the context menu's menus and items go (its recent list is saved). Always 1.
int Qlt_Terminate();
}

// The word-division mark type of a stored value: a value above 7 that is the character
// code of a decimal digit is that digit ("3" stored as 51 is 3).
int WakachigakiTypeOfStoredValue(int stored);
