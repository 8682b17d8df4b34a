#include "editctl/base/ExtraPlugin.h"

#include <array>
#include <string>

#include "platform/module/Module.h"
#include "platform/profile/PrivateProfile.h"
#include "platform/text/Encoding.h"

namespace {

struct PluginState {
  bool tried = false;
  module::Library library;
  ExtraPluginMoveCursor moveCursor = nullptr;
  ExtraPluginSetEditControl setEditControl = nullptr;
};

PluginState& State() {
  static PluginState state;
  return state;
}

// A value of section ExtraPlugin, at most 63 characters as the INI file allows it.
std::u16string ReadSetting(const char16_t* key, const std::u16string& iniFile) {
  std::array<char16_t, 64> buffer{};
  GetPrivateProfileStringW(u"ExtraPlugin", key, u"", buffer.data(), static_cast<DWORD>(buffer.size()),
                           iniFile.c_str());
  return std::u16string(buffer.data());
}

}  // namespace

bool LoadExtraPlugin(const std::filesystem::path& libraryPath) {
  PluginState& s = State();
  if (s.tried) return static_cast<bool>(s.library);
  s.tried = true;
  if (libraryPath.empty()) return false;
  // libQuorlet.so reads Quorlet.ini: the library's own name, without the prefix that
  // shared libraries carry here.
  std::string stem = libraryPath.stem().string();
  if (stem.rfind("lib", 0) == 0 && stem.size() > 3) stem.erase(0, 3);
  const std::filesystem::path ini = libraryPath.parent_path() / (stem + ".ini");
  const std::u16string iniFile = text::Utf8ToUtf16(ini.string());
  const std::u16string moduleName = ReadSetting(u"Module", iniFile);
  if (moduleName.empty()) return false;
  module::Library library = module::Library::OpenInFolder(libraryPath.parent_path(), moduleName);
  if (!library) return false;
  const std::string moveCursor = text::Utf16ToUtf8(ReadSetting(u"MoveCursor", iniFile));
  const std::string setEditControl = text::Utf16ToUtf8(ReadSetting(u"SetEditControl", iniFile));
  s.moveCursor = reinterpret_cast<ExtraPluginMoveCursor>(library.Symbol(moveCursor));
  s.setEditControl = reinterpret_cast<ExtraPluginSetEditControl>(library.Symbol(setEditControl));
  if (s.moveCursor == nullptr && s.setEditControl == nullptr) return false;  // unloaded again
  s.library = std::move(library);
  return true;
}

ExtraPluginMoveCursor ExtraPluginMoveCursorEntry() { return State().moveCursor; }

void UnloadExtraPlugin() {
  PluginState& s = State();
  s.moveCursor = nullptr;
  s.setEditControl = nullptr;
  s.library.Close();
  s.tried = false;
}
