// What the edit control says by itself: the reading at the caret after a caret move, a
// click, an insertion or a load (CEditCtrl::ReadAloud), the whole document and the
// selection on their messages, the switch between plain and detailed reading, and the
// start and stop of the speech library with this library.
//
// Reading commands are the virtual-key codes of the key that moved the caret (VK_END,
// VK_HOME, VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN), or VK_LBUTTON after a click; any other
// command reads nothing. Callers read only while the control's speech echo is on.
//
// The control speaks only after InitializeSpeech has started the speech library for
// this library (the library's start does so before any control exists): a control in a
// host that never started it stays silent rather than reaching a screen reader nobody
// chose.
#pragma once

#include <cstddef>

class CCharNode;
class CEditCtrl;

// The table reading offered each caret move first: nonzero when it spoke (the caret
// entered, left or moved inside a table) and the ordinary reading is skipped. The tab
// tables' reading (TabTableReading.h) until another is installed; with none every move
// is read in the ordinary way.
using TableReadingHook = int (*)(CCharNode* caret, int command);
// Installs hook (null: none); returns the previous one.
TableReadingHook SetTableReadingHook(TableReadingHook hook);

// Switches the speech library between plain and detailed reading (smooth goes to plain)
// and lets it announce the new mode.
void TogglePlainReadMode();

// Reads the character at the caret in detailed reading (bold and italic said first),
// whatever the read mode, which is put back afterwards however the reading ends.
void ReadCaretCharInDetail(CEditCtrl& control);

// Starts the speech library for this library's readings; what OrvaneVXR_Initialize
// returns (nonzero when started). No start announcement.
int InitializeSpeech();
// Ends this library's use of the speech library; the control is silent afterwards.
void TerminateSpeech();
// Whether InitializeSpeech has started the speech library and TerminateSpeech not
// ended it since.
bool IsSpeechStarted();

// The most HalfSpace characters the whole-document reading keeps as pauses; the rest
// are read as line breaks.
inline constexpr std::size_t kMostHalfSpacesRead = 80;
