// The settings and interface resources that the library's dialogs and message boxes use:
// the library's profile (Quorlet.ini beside the library), the resource XML a host hands
// over (Qlt_SetResourceXml) with the library's accelerator tables, and the show command
// the host started with.
//
// The state is one object for the library. Until the library's start-up sets it up on its
// own folder, the first use sets it up on the folder of the loaded library; a test sets it
// up on a folder of its own with ResetFrameUi.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/profile/AppProfile.h"
#include "platform/ui/ResourceTexts.h"

class QWidget;

struct FrameUiState {
  profile::AppProfile profile{u"Quorlet"};
  ui::ModuleResources resources;
  int startupShowCommand = 1;  // SW_SHOWNORMAL
};

FrameUiState& FrameUi();
// Starts the state afresh: settings in Quorlet.ini in the folder; the resource XML is
// the one Qlt_SetResourceXml keeps.
void ResetFrameUi(const std::filesystem::path& libraryFolder);

// The text of a message box by identifier from the resource XML, escapes replaced (true);
// without the document or the message, the default (false). Narrow texts are UTF-8; both
// forms keep every character of the document.
bool GetResourceMessageTextA(std::string_view identifier, std::string& text, std::string_view defaultText);
bool GetResourceMessageTextW(std::u16string_view identifier, std::u16string& text, std::u16string_view defaultText);

// A dialog's placement in the library's profile (see platform/ui/WindowPlacement.h); a
// negative show command restores with the host's start-up show command.
int SaveWindowPlacement(QWidget* window, const char16_t* section, const char16_t* entry);
int LoadWindowPlacement(QWidget* window, const char16_t* section, const char16_t* entry, int showCommand);
