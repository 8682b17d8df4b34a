#include "editctl/base/StyleTags.h"

#include <array>
#include <system_error>

#include "editctl/base/DataFiles.h"
#include "editctl/base/StringLists.h"
#include "editctl/base/StyleTagData.h"
#include "editctl/base/UiLanguage.h"
#include "platform/profile/IniCache.h"
#include "platform/text/CharClass.h"
#include "platform/text/Encoding.h"

std::vector<std::string> lineTagName;
std::vector<std::uint32_t> lineTagColors;
int lineTagNameNumber = 0;
std::vector<std::string> wordTagName;
int wordTagNameNumber = 0;
std::vector<std::string> noDisplayLineTagName;
std::vector<std::string> noDisplayWordTagName;
std::vector<std::string> centerAlignLineTagName;
std::optional<std::string> pszDefaultStyleName;
int nDefaultStyleNumber = -1;
std::optional<std::string> pszEquationNumStyleName;
int nPageNumberStyleIndex = -1;
int nTitleNumberStyleIndex = -1;
std::vector<tagSTYLEMENUPOPUPINFO> lpLineStyleMenuPopupInfo;
int nLineStyleMenuPopupInfo = 0;
std::vector<tagSTYLEMENUPOPUPINFO> lpWordStyleMenuPopupInfo;
int nWordStyleMenuPopupInfo = 0;
std::vector<std::string> undefineLineTagName;
int undefineLineTagNumber = 0;
std::vector<std::string> undefineWordTagName;
int undefineWordTagNumber = 0;

namespace {

// What a section read delivers at most: 2048 bytes in the ANSI code page, of which the
// list of NUL-ended lines may use all but the two closing NULs when it does not fit.
constexpr std::size_t kSectionBytes = 2048;

// Which tables a load has filled; a filled table is left alone until freed.
struct Filled {
  bool lineTags = false;
  bool linePopups = false;
  bool wordPopups = false;
  bool defaultName = false;
  bool equationName = false;
  bool wordTags = false;
  bool noDisplayLine = false;
  bool noDisplayWord = false;
  bool centerAlign = false;
};
Filled filled;

constexpr std::array<std::string_view, 2> kPageNumberNames{"ページ番号", "PageNumber"};
constexpr std::array<std::string_view, 3> kTitleNames{"タイトル", "Title", "DocTitle"};

std::vector<std::u16string> ReadSection(const profile::IniFile* file, std::u16string_view section) {
  if (file == nullptr) return {};
  std::vector<std::u16string> lines = file->SectionLines(section);
  std::size_t whole = 1;  // the closing NUL
  for (const std::u16string& line : lines) whole += text::AnsiByteLength(line) + 1;
  if (whole <= kSectionBytes) return lines;
  std::size_t left = kSectionBytes - 2;
  std::vector<std::u16string> kept;
  for (const std::u16string& line : lines) {
    if (left == 0) break;
    const std::size_t bytes = text::AnsiByteLength(line);
    if (bytes < left) {
      kept.push_back(line);
      left -= bytes + 1;
    } else {
      std::u16string cut = text::CutAtAnsiBytes(line, left);
      if (!cut.empty()) kept.push_back(std::move(cut));
      break;
    }
  }
  return kept;
}

std::string TrimSpaces(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

// The non-empty pieces of a line between tabs, commas, CR and LF.
std::vector<std::string_view> Pieces(std::string_view line) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (start < line.size()) {
    const std::size_t end = line.find_first_of("\t,\r\n", start);
    const std::size_t stop = end == std::string_view::npos ? line.size() : end;
    if (stop > start) pieces.push_back(line.substr(start, stop - start));
    start = stop + 1;
  }
  return pieces;
}

// The leading hexadecimal number (an optional "0x" first); none gives no colour.
std::uint32_t ParseColor(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (text.size() - i > 2 && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) i += 2;
  std::uint32_t value = 0;
  int digits = 0;
  for (; i < text.size() && digits < 8; ++i, ++digits) {
    const int digit = text::HexDigitValue(text[i]);
    if (digit < 0) break;
    value = value * 16 + static_cast<std::uint32_t>(digit);
  }
  return digits == 0 ? kNoLineTagColor : value;
}

template <std::size_t N>
bool IsOneOf(std::string_view name, const std::array<std::string_view, N>& names) {
  for (std::string_view candidate : names)
    if (text::EqualsIgnoreCase(name, candidate)) return true;
  return false;
}

void LoadLineTags(const std::vector<std::u16string>& lines) {
  for (const std::u16string& wide : lines) {
    const std::string line = text::Utf16ToUtf8(wide);
    std::string name;
    std::uint32_t color = kNoLineTagColor;
    if (line.find(',') != std::string::npos) {
      const std::vector<std::string_view> pieces = Pieces(line);
      if (!pieces.empty()) name = TrimSpaces(pieces[0]);
      if (pieces.size() > 1) color = ParseColor(pieces[1]);
    } else {
      name = TrimSpaces(line);
    }
    if (name.empty()) continue;  // names no style; a null here would cut the list short
    const int number = kFirstLineTagStyleNumber + static_cast<int>(lineTagName.size());
    if (IsOneOf(name, kPageNumberNames)) nPageNumberStyleIndex = number;
    if (IsOneOf(name, kTitleNames)) nTitleNumberStyleIndex = number;
    lineTagName.push_back(std::move(name));
    lineTagColors.push_back(color);
  }
  lineTagNameNumber = static_cast<int>(lineTagName.size());
}

void LoadPopups(const std::vector<std::u16string>& lines, std::vector<tagSTYLEMENUPOPUPINFO>& popups, int& count) {
  for (const std::u16string& wide : lines) {
    const std::string line = text::Utf16ToUtf8(wide);
    const std::vector<std::string_view> pieces = Pieces(line);
    if (pieces.size() < 2) continue;
    tagSTYLEMENUPOPUPINFO pair{TrimSpaces(pieces[0]), TrimSpaces(pieces[1])};
    if (pair.group.empty() || pair.member.empty()) continue;
    popups.push_back(std::move(pair));
  }
  count = static_cast<int>(popups.size());
}

void LoadNames(const std::vector<std::u16string>& lines, std::vector<std::string>& names) {
  for (const std::u16string& wide : lines) {
    std::string name = TrimSpaces(text::Utf16ToUtf8(wide));
    if (!name.empty()) names.push_back(std::move(name));
  }
}

std::optional<std::string> FirstName(const std::vector<std::u16string>& lines) {
  if (lines.empty()) return std::nullopt;
  std::string name = TrimSpaces(text::Utf16ToUtf8(lines.front()));
  if (name.empty()) return std::nullopt;
  return name;
}

int LineStyleNumberOf(const std::string& name) {
  int number = -1;
  for (std::size_t i = 0; i < lineTagName.size(); ++i)
    if (text::EqualsIgnoreCase(lineTagName[i], name)) number = kFirstLineTagStyleNumber + static_cast<int>(i);
  return number;
}

int AddUndefined(std::string_view name, std::vector<std::string>& list, int& count) {
  const int position = AddUniqueStringToList(name, list, 0);
  count = static_cast<int>(list.size());
  return position;
}

}  // namespace

void LoadStyleTagTables(const std::filesystem::path& path) {
  const std::shared_ptr<const profile::IniFile> file = profile::IniCache::Load(path);
  const profile::IniFile* ini = file.get();
  if (!filled.lineTags) {
    LoadLineTags(ReadSection(ini, u"LineTagName"));
    filled.lineTags = true;
  }
  if (!filled.linePopups) {
    LoadPopups(ReadSection(ini, u"PopupLineTagName"), lpLineStyleMenuPopupInfo, nLineStyleMenuPopupInfo);
    filled.linePopups = true;
  }
  if (!filled.wordPopups) {
    LoadPopups(ReadSection(ini, u"PopupWordTagName"), lpWordStyleMenuPopupInfo, nWordStyleMenuPopupInfo);
    filled.wordPopups = true;
  }
  if (!filled.defaultName) {
    pszDefaultStyleName = FirstName(ReadSection(ini, u"DefaultTagName"));
    nDefaultStyleNumber = pszDefaultStyleName ? LineStyleNumberOf(*pszDefaultStyleName) : -1;
    filled.defaultName = true;
  }
  if (!filled.equationName) {
    pszEquationNumStyleName = FirstName(ReadSection(ini, u"EquationNumberTagName"));
    filled.equationName = true;
  }
  if (!filled.wordTags) {
    LoadNames(ReadSection(ini, u"WordTagName"), wordTagName);
    wordTagNameNumber = static_cast<int>(wordTagName.size());
    filled.wordTags = true;
  }
  if (!filled.noDisplayLine) {
    LoadNames(ReadSection(ini, u"NoDisplayLineTagName"), noDisplayLineTagName);
    filled.noDisplayLine = true;
  }
  if (!filled.noDisplayWord) {
    LoadNames(ReadSection(ini, u"NoDisplayWordTagName"), noDisplayWordTagName);
    filled.noDisplayWord = true;
  }
  if (!filled.centerAlign) {
    LoadNames(ReadSection(ini, u"CenterAlignTagName"), centerAlignLineTagName);
    filled.centerAlign = true;
  }
}

void FreeStyleTagTables() {
  lineTagName.clear();
  lineTagColors.clear();
  lineTagNameNumber = 0;
  wordTagName.clear();
  wordTagNameNumber = 0;
  noDisplayLineTagName.clear();
  noDisplayWordTagName.clear();
  centerAlignLineTagName.clear();
  pszDefaultStyleName.reset();
  pszEquationNumStyleName.reset();
  // The numbers named styles of the freed tables; they must not outlive them.
  nDefaultStyleNumber = -1;
  nPageNumberStyleIndex = -1;
  nTitleNumberStyleIndex = -1;
  lpLineStyleMenuPopupInfo.clear();
  nLineStyleMenuPopupInfo = 0;
  lpWordStyleMenuPopupInfo.clear();
  nWordStyleMenuPopupInfo = 0;
  filled = Filled();
}

int AddUndefinedLineTag(std::string_view name) { return AddUndefined(name, undefineLineTagName, undefineLineTagNumber); }

int AddUndefinedWordTag(std::string_view name) { return AddUndefined(name, undefineWordTagName, undefineWordTagNumber); }

void ClearUndefinedStyleTags() {
  undefineLineTagName.clear();
  undefineLineTagNumber = 0;
  undefineWordTagName.clear();
  undefineWordTagNumber = 0;
}

namespace {
std::string_view EmbeddedFile(std::string_view wanted) {
  const SayvaneEmbeddedModule& module = style_tag_data::kModule;
  for (std::size_t i = 0; i < module.count; ++i)
    if (wanted == module.files[i].name)
      return {reinterpret_cast<const char*>(module.files[i].data), module.files[i].size};
  return {};
}

// "name<TAB>caption" lines; "#" starts a comment line.
std::vector<std::pair<std::string, std::u16string>> ReadCaptions(std::string_view table) {
  std::vector<std::pair<std::string, std::u16string>> captions;
  while (!table.empty()) {
    const std::size_t end = table.find('\n');
    std::string_view line = table.substr(0, end);
    table = end == std::string_view::npos ? std::string_view() : table.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::size_t tab = line.find('\t');
    if (line.empty() || line.front() == '#' || tab == std::string_view::npos) continue;
    captions.emplace_back(std::string(line.substr(0, tab)), text::Utf8ToUtf16(line.substr(tab + 1)));
  }
  return captions;
}
}  // namespace

std::string_view EmbeddedStyleTagFile(bool english) { return EmbeddedFile(english ? "TagInfo-E.txt" : "TagInfo-J.txt"); }

std::u16string TagNameInInterface(std::string_view name) {
  if (!IsJapaneseThreadLocale()) {
    static const std::vector<std::pair<std::string, std::u16string>> captions =
        ReadCaptions(EmbeddedFile("TagCaptions-E.tsv"));
    for (const auto& [tag, caption] : captions) {
      if (text::EqualsIgnoreCase(tag, name)) return caption;
    }
  }
  return text::Utf8ToUtf16(name);
}

bool WriteStyleTagFile(const std::filesystem::path& folder, bool english) {
  const std::filesystem::path path = folder / StyleTagFileName(english);
  std::error_code error;
  if (std::filesystem::exists(path, error)) return true;
  return WriteFileWhole(path, EmbeddedStyleTagFile(english));
}
