/*
 * Shows message boxes with a check box and lets a ticked answer stand in for the box next time.
 * MessageBox2 looks up its key in the settings first: a stored value other than "enable" is
 * answered without a box, otherwise MessageBoxCheck builds a request, hands it to ShowMessageBox,
 * and the outcome is stored as a word. Counting and forgetting walk the same section, in the
 * registry and, for an INI profile, in the file too. What carries over between calls lives in the
 * settings object, not here.
 */
#include "platform/ui/MessageBoxCheck.h"

#include <algorithm>
#include <vector>

#include "platform/profile/PrivateProfile.h"
#include "platform/text/Encoding.h"
#include "platform/ui/MessageBox.h"
#include "platform/win/Window.h"

namespace ui {

namespace {

// The index is the answer id, so "yes" at 6 is IDYES and a search gives the id back. Index 0 is a
// filler that equals an empty stored string, which is why lookups test for empty first. Reordering
// the words would make stored entries answer with other ids.
constexpr std::array<std::u16string_view, 10> kAnswerWords = {
    u"", u"ok", u"cancel", u"abort", u"retry", u"ignore", u"yes", u"no", u"close", u"help"};
constexpr std::u16string_view kDisable = u"disable";
constexpr std::u16string_view kEnable = u"enable";

// A value of another registry type is never "enable", whatever it holds, so it counts as
// remembered.
bool IsEnable(const profile::RegistryValue& value) {
  return value.type == profile::RegistryType::String && value.text == kEnable;
}

// Every "key=value" line of an INI file's section, however long the section is.
std::vector<std::u16string> SectionLines(const std::u16string& iniFile) {
  std::u16string buffer(4096, u'\0');
  DWORD got = 0;
  for (;;) {
    got = GetPrivateProfileSectionW(kRememberedAnswersSection, buffer.data(), static_cast<DWORD>(buffer.size()),
                                    iniFile.c_str());
    // With 4096 characters a cut-off read returns 4094, and 4094 + 2 < 4096 fails, so the call is
    // repeated with 8192. A missing section returns 0 and ends the loop at once.
    if (got + 2 < buffer.size()) break;  // size - 2 means the section did not fit
    buffer.assign(buffer.size() * 2, u'\0');
  }
  std::vector<std::u16string> lines;
  // Each string ends in a null: for "a=1", null, "b=2", null, got is 8, so the loop takes 0 to 3,
  // then 4 to 7, and stops at 8.
  for (std::size_t at = 0; at < got && buffer[at] != u'\0';) {
    const std::size_t end = buffer.find(u'\0', at);
    lines.emplace_back(buffer, at, end - at);
    at = end + 1;
  }
  return lines;
}

// Splits at the first '=', so a value may contain more of them. A line without one yields an empty
// value, which differs from "enable" and so counts as remembered.
std::u16string_view ValueOf(std::u16string_view line) {
  const std::size_t equals = line.find(u'=');
  return equals == std::u16string_view::npos ? std::u16string_view() : line.substr(equals + 1);
}

std::u16string OwnerText(HWND owner) {
  if (owner == nullptr) return {};
  std::array<char16_t, 256> text{};
  const int length = GetWindowTextW(owner, text.data(), static_cast<int>(text.size()));
  return std::u16string(text.data(), static_cast<std::size_t>(std::max(length, 0)));
}

}  // namespace

std::u16string DefaultCheckBoxText(bool japanese) {
  return japanese ? u"今後このメッセージを表示しない" : u"Don't ask me again";
}

int MessageBoxCheck(HWND owner, std::u16string_view text, std::u16string_view caption, UINT type, bool* checked,
                    const MessageBoxCheckStyle& style) {
  if (checked != nullptr) *checked = false;
  MessageBoxRequest request;
  request.owner = owner;
  request.text.assign(text);
  request.caption.assign(caption);
  request.type = type;
  // The icon is a number within these bits, so the old one is cleared before the new one is set.
  // MB_YESNO | MB_ICONWARNING is 0x34: an iconId turns it into 0x84, a handle alone into 0x44. The
  // second mask can leave 0x40 because that bit is set next anyway. iconId wins when both are
  // given.
  if (style.iconId != 0)
    request.type = (type & ~0x70u) | MB_USERICON;
  else if (style.icon != nullptr)
    request.type = (type & ~0xB0u) | MB_ICONINFORMATION;
  tagMSGBOXCHECKINFOW* options = style.options;
  if (options == nullptr || !options->noCheckBox) {
    request.checkBox =
        options != nullptr && options->checkText ? *options->checkText : DefaultCheckBoxText(style.japanese);
    if (options != nullptr && options->secondCheckText) request.secondCheckBox = *options->secondCheckText;
  }
  if (options != nullptr) {
    // Keeps the index inside the array whatever the caller passes: 9 uses five texts, -1 uses
    // none.
    const int count = std::clamp(options->count, 0, static_cast<int>(options->buttons.size()));
    for (int i = 0; i < count; ++i)
      request.buttonTexts.push_back({options->buttons[static_cast<std::size_t>(i)].id,
                                     options->buttons[static_cast<std::size_t>(i)].text});
  }
  const MessageBoxAnswer answer = ShowMessageBox(std::move(request));
  if (options != nullptr) {
    options->checked = answer.checked ? 1 : 0;
    options->secondChecked = answer.secondChecked ? 1 : 0;
  }
  if (checked != nullptr) *checked = answer.checked;
  return answer.id;
}

// Ids 1 to 9 have a word of their own; 0 and ids from 10 up share "disable", which does not keep
// the id.
std::u16string_view AnswerWord(int id) {
  return id >= 1 && id < static_cast<int>(kAnswerWords.size()) ? kAnswerWords[static_cast<std::size_t>(id)]
                                                                 : kDisable;
}

// Undoes AnswerWord for ids 1 to 9, so "no" gives 7. "disable" carries no id, so the box type
// decides; "enable" is not in the table and gives 0.
int AnswerOfWord(std::u16string_view word, UINT type) {
  if (word.empty()) return 0;
  if (word == kDisable) return MessageBoxButtonsOf(type).defaultId;
  const auto found = std::find(kAnswerWords.begin(), kAnswerWords.end(), word);
  return found != kAnswerWords.end() ? static_cast<int>(found - kAnswerWords.begin()) : 0;
}

int MessageBox2(profile::AppProfile& settings, HWND owner, std::u16string_view text, const char16_t* caption,
                UINT type, std::u16string_view key, int fixedAnswer, const MessageBoxCheckStyle& style) {
  const std::u16string entry(key);
  // A missing entry reads as "enable", so a box with nothing stored is shown.
  const std::u16string stored =
      settings.GetProfileString(kRememberedAnswersSection, entry.c_str(), std::u16string(kEnable).c_str());
  if (stored != kEnable) {
    // A stored answer word outranks fixedAnswer, which outranks the default button. With
    // fixedAnswer 6, "no" returns 7 and "disable" returns 6; with fixedAnswer 0, meaning none,
    // "disable" falls to the default button.
    const bool isWord = !stored.empty() && stored != kDisable &&
                        std::find(kAnswerWords.begin(), kAnswerWords.end(), stored) != kAnswerWords.end();
    if (isWord || fixedAnswer == 0) return AnswerOfWord(stored, type);
    return fixedAnswer;
  }

  const std::u16string title = caption != nullptr ? std::u16string(caption) : OwnerText(owner);
  bool checked = false;
  const int answer = MessageBoxCheck(owner, text, title, type, &checked, style);
  // Without a tick the entry is still written, as "enable", so the next call shows the box again.
  const std::u16string word(checked ? AnswerWord(answer) : kEnable);
  settings.WriteProfileString(kRememberedAnswersSection, entry.c_str(), word.c_str());
  return answer;
}

int CountRememberedAnswers(profile::AppProfile& settings) {
  // Asks for Registry() at each call, so the same lambda serves both the plain case and the one
  // inside the profile scope.
  const auto countRegistry = [&settings] {
    const auto values = settings.Registry().EnumValues(kRememberedAnswersSection);
    return static_cast<int>(std::count_if(values.begin(), values.end(), [](const auto& v) { return !IsEnable(v); }));
  };
  if (settings.UsesRegistry()) return countRegistry();
  // Taken before the scope opens, so the INI pass below does not depend on what the scope does to
  // settings.
  const std::u16string iniFile = settings.profileName();
  int count = 0;
  {
    profile::CProfileScope scope(settings);
    count = countRegistry();
  }
  for (const std::u16string& line : SectionLines(iniFile))
    if (ValueOf(line) != kEnable) ++count;
  return count;
}

int ForgetRememberedAnswers(profile::AppProfile& settings) {
  const auto deleteValues = [&settings](bool onlyRemembered) {
    profile::UserRegistry registry = settings.Registry();
    bool deleted = false;
    // DeleteValue must stand left of ||: the other way round, the first success would
    // short-circuit the remaining deletions.
    for (const profile::RegistryValue& value : registry.EnumValues(kRememberedAnswersSection))
      if (!onlyRemembered || !IsEnable(value))
        deleted = static_cast<bool>(registry.DeleteValue(kRememberedAnswersSection, value.name)) || deleted;
    return deleted;
  };
  if (settings.UsesRegistry()) return deleteValues(false) ? 1 : 0;
  const std::u16string iniFile = settings.profileName();
  bool deleted = false;
  {
    profile::CProfileScope scope(settings);
    deleted = deleteValues(true);
  }
  // SectionLines has copied the whole section before the first write, so rewriting entries does
  // not disturb the walk. These writes leave the result alone.
  for (const std::u16string& line : SectionLines(iniFile)) {
    const std::u16string name = line.substr(0, line.find(u'='));
    if (!name.empty())
      WritePrivateProfileStringW(kRememberedAnswersSection, name.c_str(), kEnable.data(), iniFile.c_str());
  }
  return deleted ? 1 : 0;
}

// Converts all the buttons regardless of count, which MessageBoxCheck clamps later. An absent
// optional text stays absent, so it keeps its meaning.
tagMSGBOXCHECKINFOW WideCheckInfo(const tagMSGBOXCHECKINFOA& options) {
  tagMSGBOXCHECKINFOW wide;
  wide.count = options.count;
  for (std::size_t i = 0; i < options.buttons.size(); ++i)
    wide.buttons[i] = {options.buttons[i].id, text::Utf8ToUtf16(options.buttons[i].text)};
  if (options.checkText) wide.checkText = text::Utf8ToUtf16(*options.checkText);
  wide.noCheckBox = options.noCheckBox;
  if (options.secondCheckText) wide.secondCheckText = text::Utf8ToUtf16(*options.secondCheckText);
  wide.checked = options.checked;
  wide.secondChecked = options.secondChecked;
  return wide;
}

// Belongs after the box has closed, because MessageBoxCheck writes the states into the wide copy
// only.
void CopyCheckStates(const tagMSGBOXCHECKINFOW& from, tagMSGBOXCHECKINFOA& to) {
  to.checked = from.checked;
  to.secondChecked = from.secondChecked;
}

}  // namespace ui
