/*
 * Keeps the list of recently opened documents in the settings and shows it in the menu. Adding and
 * removing both read the stored list, change that copy and write the whole of it back through
 * Store. FillRecentFileMenu does not touch the settings: it shows the entries it is given, so it
 * has to be called again after a change.
 */
#include "app/RecentFiles.h"

#include <algorithm>
#include <filesystem>

#include "platform/text/Encoding.h"
#include "platform/ui/Menu.h"
#include "platform/win/UiText.h"

namespace app {
namespace {

std::u16string Key(int index) { return u"File" + text::Utf8ToUtf16(std::to_string(index + 1)); }

// The whole list in one change: an open that moves a file to the top shifts every entry.
void Store(profile::AppProfile& settings, const std::vector<std::string>& entries) {
  std::vector<std::pair<std::u16string, std::u16string>> values;
  // Every slot is written, those past the end of the list as empty strings; otherwise a removed
  // entry would stay behind in its old slot. With two entries, "File3" to "File10" become empty.
  for (int i = 0; i < kRecentFileCount; ++i) {
    values.emplace_back(Key(i), i < static_cast<int>(entries.size())
                                    ? text::Utf8ToUtf16(entries[static_cast<std::size_t>(i)])
                                    : u"");
  }
  settings.WriteProfileStrings(kRecentFileSection, values);
}

// "&&" keeps an ampersand in a file name from becoming a mnemonic.
std::u16string MenuText(int index, const std::string& path) {
  std::u16string name = text::Utf8ToUtf16(std::filesystem::path(path).filename().string());
  std::u16string escaped;
  for (char16_t ch : name) {
    if (ch == u'&') escaped += u'&';
    escaped += ch;
  }
  // Index 0 gives "&1" and index 8 "&9"; the tenth entry shows 10 with the 0 as its mnemonic.
  const std::u16string number = index + 1 < 10 ? u"&" + text::Utf8ToUtf16(std::to_string(index + 1)) : u"1&0";
  return number + u" " + escaped;
}

}  // namespace

std::vector<std::string> RecentFiles(const profile::AppProfile& settings) {
  std::vector<std::string> entries;
  for (int i = 0; i < kRecentFileCount; ++i) {
    const std::u16string value = settings.GetProfileString(kRecentFileSection, Key(i).c_str(), u"");
    // Skipping closes gaps: with only "File1" and "File3" filled, the latter is entry 1. Indexes
    // therefore count the filled values, not the value numbers.
    if (!value.empty()) entries.push_back(text::Utf16ToUtf8(value));
  }
  return entries;
}

void AddRecentFile(profile::AppProfile& settings, const std::string& path) {
  if (path.empty()) return;
  std::error_code error;
  // Normalizing works on the text alone: "/a/b/../c.oml" becomes "/a/c.oml", but links are not
  // resolved. The comparison below needs this one spelling to find the older entry.
  std::string absolute = std::filesystem::absolute(path, error).lexically_normal().string();
  if (error) absolute = path;
  std::vector<std::string> entries = RecentFiles(settings);
  std::erase(entries, absolute);
  entries.insert(entries.begin(), absolute);
  if (entries.size() > static_cast<std::size_t>(kRecentFileCount)) entries.resize(kRecentFileCount);
  Store(settings, entries);
}

void RemoveRecentFile(profile::AppProfile& settings, int index) {
  std::vector<std::string> entries = RecentFiles(settings);
  // Checked against the list as stored now, which may be shorter than the one a menu was filled
  // from.
  if (index < 0 || index >= static_cast<int>(entries.size())) return;
  entries.erase(entries.begin() + index);
  Store(settings, entries);
}

bool FillRecentFileMenu(ui::Menu& menu, const std::vector<std::string>& entries, bool japanese) {
  ui::Menu* popup = nullptr;
  // Any one id of the range is enough to find the popup, be it an entry or the placeholder.
  for (int id = ID_FILE_MRU_FIRST; id <= ID_FILE_MRU_LAST && popup == nullptr; ++id) popup = menu.FindMenuContaining(id);
  if (popup == nullptr) return false;
  int position = -1;
  // The topmost place is taken before anything is removed. Items above it stay put, so it is still
  // right afterwards.
  for (int id = ID_FILE_MRU_FIRST; id <= ID_FILE_MRU_LAST; ++id) {
    const int at = popup->PositionOf(id);
    if (at >= 0 && (position < 0 || at < position)) position = at;
  }
  for (int id = ID_FILE_MRU_FIRST; id <= ID_FILE_MRU_LAST; ++id) popup->RemoveById(id);
  auto at = static_cast<std::size_t>(position);
  if (entries.empty()) {
    constexpr UiText kPlaceholder = {u"最近使ったファイル(&F)", u"Recent &File"};
    ui::MenuItem placeholder = ui::MenuItem::Command(ID_FILE_MRU_FIRST, std::u16string(kPlaceholder.In(japanese)));
    // The placeholder carries the first id, so the next call finds the place again by it.
    placeholder.enabled = false;
    popup->InsertAt(at, placeholder);
    return true;
  }
  const int count = std::min(static_cast<int>(entries.size()), kRecentFileCount);
  for (int i = 0; i < count; ++i) {
    popup->InsertAt(at + static_cast<std::size_t>(i),
                    ui::MenuItem::Command(ID_FILE_MRU_FIRST + i, MenuText(i, entries[static_cast<std::size_t>(i)])));
  }
  return true;
}

}  // namespace app
