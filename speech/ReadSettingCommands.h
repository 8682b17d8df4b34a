// The commands a host gives about read-setting files: adding a file to the library's
// files, editing the current file (or ChemicalRead.txt beside it) in the user's editor,
// opening its folder, choosing by pattern, and the pause options of the AITalk engine,
// which are a pair of read-setting files in the host program's folder.
//
// Every question goes through the platform's message box, so a test answers them with a
// scripted presenter. Outside programs (the editor, the folder opener) are started with
// an argument list, never through a shell, so a file name is never read as a command.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/win/types.h"

// With ask, asks whether the file should become the current one and stops on No; then
// makes it current and loads it, remembering it. True when it was loaded.
bool OfferReadSettingFile(const std::filesystem::path& path, bool ask);

// Starts a program from an argument list (argv[0] is looked up on PATH) and, with wait,
// waits until it ends. True when it started. The default spawns the program; a test may
// put its own runner in place (an empty function restores the default).
using ProgramRunner = std::function<bool(const std::vector<std::string>& argv, bool wait)>;
void SetProgramRunner(ProgramRunner runner);

// The editor a read-setting file is opened in: $VISUAL, else $EDITOR (split at blanks
// into program and arguments, never given to a shell), else xdg-open. xdg-open hands the
// file to the desktop's program and returns at once, so the editing cannot be waited for.
std::vector<std::string> ReadSettingEditorCommand();

// The folder whose ReadSettings/ holds the AITalk read-setting files: the host program's
// folder, unless a test set another (an empty path restores the program's folder).
std::filesystem::path HostProgramFolder();
void SetHostProgramFolder(const std::filesystem::path& folder);

// The twelve category option strings joined by ","; elementary (when asked) is 1 when the
// current read-setting file's name holds "小学校". 0 when list is null, else 1.
int OrvaneVXR_AITalkGetPauseOptions(std::u16string* list, int* elementary);

extern "C" {
// Adds a read-setting file (a UTF-8 path) to ReadSettings/ beside the library, asking
// the user; 1 when a file was added or made current, else 0.
int OrvaneVXR_AppendReadSettingFile(HWND owner, const char* path);
// Opens the current file (ChemicalRead.txt beside it) in the user's editor and waits;
// with reload (its low byte), a file whose modification time moved is loaded again with
// everything. Always 0.
int OrvaneVXR_ReadTableEdit(HWND owner, int reload);
int OrvaneVXR_ChemicalReadTableEdit(HWND owner, int reload);
// Opens the current file's folder in the desktop's file manager. Always 1.
int OrvaneVXR_OpenReadTableDirectory(HWND owner);
// With a pattern and no owner: the first listed file whose name matches becomes current.
// Otherwise the read table select dialog (ReadTableSelectDialog.h); without any file the
// user is told. True when a file was made current (or, by pattern, already was).
bool OrvaneVXR_ReadTableSelect(HWND owner, const char16_t* pattern);
// Reloads the formula reading definitions of the current file; true when they hold a group.
bool OrvaneVXR_ReloadMathReading();
// Replaces the twelve category option strings by the pieces of list (cut at ",", the
// twelfth piece keeps the rest; missing pieces become empty) and loads the elementary or
// the standard AITalk read-setting file. 0 when list is null, else 1.
int OrvaneVXR_AITalkSetPauseOptions(const char16_t* list, int elementary);
}
