// The history file of the formula find and replace dialogs: the last pattern (item 1) and
// the last replacement (item 2), each one `p` as the edit control writes it. Each user has
// their own, in the data home (~/.local/share/Brisvale/Sayvane/), named after the library
// with the extension ".replace_info"; a file an earlier version left beside the library is
// read until the user's first save:
//
//   <?xml version="1.0" encoding="shift_jis"?>
//   <replace>
//     <item id="1"><p>…</p></item>
//     <item id="2"><p>…</p></item>
//   </replace>
//
// Characters that Shift_JIS lacks are written as character references, so nothing typed is
// lost. The file is written whole or not at all (a temporary file and a rename); a file that
// is missing or does not parse counts as empty and is replaced by the next save.
#pragma once

#include <filesystem>

#include "platform/win/types.h"
#include "platform/xml/Document.h"

namespace replace_history {

inline constexpr char kSkeleton[] =
    "<?xml version=\"1.0\" encoding=\"shift_jis\"?>\n<replace>\n<item id=\"1\"/>\n<item id=\"2\"/>\n</replace>";

// The file's path (the user's own); tests point it elsewhere (an empty path returns to the
// user's).
std::filesystem::path HistoryPath();
void SetHistoryPathForTesting(const std::filesystem::path& path);

// A document with an empty body, as the pattern controls load and write them.
xml::Document EmptyDocument();
// The `p` of item k (1 or 2) as a new document whose body holds that `p` alone; null when the
// file, the item or its `p` is missing.
xml::Document LoadItem(int k);
// Writes the given paragraphs (null: that item stays as it is) into the file. True when saved.
bool SaveItems(const xml::Node& first, const xml::Node& second);

}  // namespace replace_history

// Loads the history into the pattern controls (edit-control windows; null: none).
void LoadReplaceHistory(HWND firstControl, HWND secondControl);
// Saves what the pattern controls hold; true when the file was written.
bool SaveReplaceHistory(HWND firstControl, HWND secondControl);
