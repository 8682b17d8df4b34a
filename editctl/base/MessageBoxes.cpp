#include "editctl/base/MessageBoxes.h"

#include <optional>
#include <string>

#include "editctl/base/FrameUi.h"
#include "editctl/base/UiLanguage.h"
#include "platform/text/Encoding.h"

namespace {

std::u16string Wide(const char* text) { return text != nullptr ? text::Utf8ToUtf16(text) : std::u16string(); }

std::optional<std::u16string> WideCaption(const char* caption) {
  return caption != nullptr ? std::optional<std::u16string>(text::Utf8ToUtf16(caption)) : std::nullopt;
}

ui::MessageBoxCheckStyle Style(int iconId, HICON icon, tagMSGBOXCHECKINFOW* options) {
  return {iconId, icon, options, IsJapaneseThreadLocale()};
}

// Runs `show` with the wide form of the narrow options and copies the check states back.
template <typename Show>
int WithWideOptions(tagMSGBOXCHECKINFOA* options, Show show) {
  if (options == nullptr) return show(nullptr);
  tagMSGBOXCHECKINFOW wide = ui::WideCheckInfo(*options);
  const int result = show(&wide);
  ui::CopyCheckStates(wide, *options);
  return result;
}

int CheckA(HWND owner, const char* text, const char* caption, UINT type, bool* checked, int iconId, HICON icon,
           tagMSGBOXCHECKINFOA* options) {
  return WithWideOptions(options, [&](tagMSGBOXCHECKINFOW* wide) {
    return ui::MessageBoxCheck(owner, Wide(text), Wide(caption), type, checked, Style(iconId, icon, wide));
  });
}

}  // namespace

int MessageBoxCheckA(HWND owner, const char* text, const char* caption, UINT type, bool* checked, int iconId,
                     tagMSGBOXCHECKINFOA* options) {
  return CheckA(owner, text, caption, type, checked, iconId, nullptr, options);
}

int MessageBoxCheckIconA(HWND owner, const char* text, const char* caption, UINT type, bool* checked, HICON icon,
                         tagMSGBOXCHECKINFOA* options) {
  return CheckA(owner, text, caption, type, checked, 0, icon, options);
}

int MessageBoxCheckW(HWND owner, const char16_t* text, const char16_t* caption, UINT type, bool* checked,
                     int iconId, tagMSGBOXCHECKINFOW* options) {
  return ui::MessageBoxCheck(owner, text != nullptr ? text : u"", caption != nullptr ? caption : u"", type, checked,
                             Style(iconId, nullptr, options));
}

int MessageBox2A(HWND owner, const char* text, const char* caption, UINT type, const char* key, int fixedAnswer,
                 int iconId, tagMSGBOXCHECKINFOA* options) {
  const std::optional<std::u16string> wideCaption = WideCaption(caption);
  return WithWideOptions(options, [&](tagMSGBOXCHECKINFOW* wide) {
    return ui::MessageBox2(FrameUi().profile, owner, Wide(text), wideCaption ? wideCaption->c_str() : nullptr, type,
                           Wide(key), fixedAnswer, Style(iconId, nullptr, wide));
  });
}

int MessageBox2W(HWND owner, const char16_t* text, const char16_t* caption, UINT type, const char16_t* key,
                 int fixedAnswer, int iconId, tagMSGBOXCHECKINFOW* options) {
  return ui::MessageBox2(FrameUi().profile, owner, text != nullptr ? text : u"", caption, type,
                         key != nullptr ? key : u"", fixedAnswer, Style(iconId, nullptr, options));
}

int MessageBox2_HideCount() { return ui::CountRememberedAnswers(FrameUi().profile); }

int MessageBox2_Reset() { return ui::ForgetRememberedAnswers(FrameUi().profile); }
