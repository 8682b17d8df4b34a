// Where profile files live on Linux.
//
// The per-user configuration home stands in for HKEY_CURRENT_USER and for the Windows
// folder that receives INI files named without a folder: $XDG_CONFIG_HOME when it is an
// absolute path, else $HOME/.config. An empty result means neither is usable; reads
// then see no file and writes fail.
#pragma once

#include <filesystem>
#include <string_view>

namespace profile {

// The maker's key word, the default registry key of every program of the family.
inline constexpr std::u16string_view kMakerKey = u"Brisvale";

std::filesystem::path ConfigHome();

// An INI file name as the profile functions take it: an absolute path stays as it is;
// any other name lies in ConfigHome()/Brisvale, as Windows puts such names in its own
// folder. Empty for an empty name or when there is no configuration home.
std::filesystem::path ResolveProfilePath(std::u16string_view fileName);

// The per-user data home: $XDG_DATA_HOME when it is an absolute path, else
// $HOME/.local/share; empty when neither is usable.
std::filesystem::path DataHome();
// Where the data files a library writes at its start (and reads back) lie: its own
// folder when this user may write there; otherwise, as in a system-wide installation,
// DataHome()/Brisvale/Sayvane (created). The folder itself when there is no
// usable data home.
std::filesystem::path DataFolderFor(const std::filesystem::path& libraryFolder);

}  // namespace profile
