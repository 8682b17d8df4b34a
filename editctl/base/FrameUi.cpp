#include "editctl/base/FrameUi.h"

#include <memory>

#include "editctl/base/LibraryContext.h"
#include "editctl/base/LibraryModes.h"
#include "platform/module/Module.h"
#include "platform/text/Encoding.h"
#include "platform/ui/WindowPlacement.h"

namespace {

// An object of the library itself, whose address names the library's file.
const char kLibraryMarker = 0;

std::unique_ptr<FrameUiState>& State() {
  static std::unique_ptr<FrameUiState> state;
  return state;
}

}  // namespace

FrameUiState& FrameUi() {
  if (!State()) ResetFrameUi(module::PathOfModuleContaining(&kLibraryMarker).parent_path());
  return *State();
}

void ResetFrameUi(const std::filesystem::path& libraryFolder) {
  auto state = std::make_unique<FrameUiState>();
  state->profile.UseIniFile(text::Utf8ToUtf16(LibrarySettingsFile(libraryFolder).string()));
  state->resources.SetResourceXmlSource(LibraryResourceDocument);
  State() = std::move(state);
}

bool GetResourceMessageTextW(std::u16string_view identifier, std::u16string& text, std::u16string_view defaultText) {
  if (std::optional<std::u16string> found = FrameUi().resources.MessageText(identifier)) {
    text = std::move(*found);
    return true;
  }
  text.assign(defaultText);
  return false;
}

bool GetResourceMessageTextA(std::string_view identifier, std::string& text, std::string_view defaultText) {
  if (std::optional<std::u16string> found = FrameUi().resources.MessageText(text::Utf8ToUtf16(identifier))) {
    text = text::Utf16ToUtf8(*found);
    return true;
  }
  text.assign(defaultText);
  return false;
}

int SaveWindowPlacement(QWidget* window, const char16_t* section, const char16_t* entry) {
  return ui::SaveWindowPlacement(FrameUi().profile, window, section, entry);
}

int LoadWindowPlacement(QWidget* window, const char16_t* section, const char16_t* entry, int showCommand) {
  FrameUiState& state = FrameUi();
  return ui::LoadWindowPlacement(state.profile, window, section, entry, showCommand, state.startupShowCommand);
}
