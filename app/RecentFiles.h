// The recent-file list: the ten documents last opened, newest first, kept in the settings
// where the framework keeps its own list (section "Recent File List", values "File1" to
// "File10"), so the next start finds them. The list is read from and written to the
// settings on every change: no copy in memory can drift from what is stored.
//
// The File menu shows the entries as the commands 57616 (the newest) and up, in place of
// the one disabled "Recent File" item that stands there while the list is empty.
#pragma once

#include <string>
#include <vector>

#include "platform/profile/AppProfile.h"

namespace ui {
class Menu;
}

namespace app {

inline constexpr int kRecentFileCount = 10;
inline constexpr int ID_FILE_MRU_FIRST = 57616;
inline constexpr int ID_FILE_MRU_LAST = 57631;
inline constexpr char16_t kRecentFileSection[] = u"Recent File List";

// The stored entries, newest first; empty values are skipped.
std::vector<std::string> RecentFiles(const profile::AppProfile& settings);
// Puts path (made absolute) at the head; an entry for the same file moves there.
void AddRecentFile(profile::AppProfile& settings, const std::string& path);
// Removes the entry at index; nothing when the index is outside the list.
void RemoveRecentFile(profile::AppProfile& settings, int index);

// Replaces the recent-file items of the popup holding them (found by the command ids)
// with the entries: "&1 name" and so on, or the disabled placeholder when there are none.
// False when the menu holds no place for them.
bool FillRecentFileMenu(ui::Menu& menu, const std::vector<std::string>& entries, bool japanese);

}  // namespace app
