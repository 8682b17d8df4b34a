#include "editctl/base/ResourceStrings.h"

#include <charconv>

#include "editctl/base/ResourceStringData.h"
#include "editctl/base/UiLanguage.h"
#include "platform/text/Encoding.h"

namespace {

constexpr std::size_t kNarrowStringBytes = 127;
constexpr std::size_t kNarrowResultBytes = 255;
constexpr std::size_t kWideStringUnits = 255;
constexpr std::size_t kWideResultUnits = 511;

// The longest prefix of at most maxUnits UTF-16 units that does not split a surrogate pair.
std::u16string CutAtUnits(std::u16string text, std::size_t maxUnits) {
  if (text.size() <= maxUnits) return text;
  std::size_t end = maxUnits;
  if (end > 0 && text[end - 1] >= 0xD800 && text[end - 1] <= 0xDBFF) --end;
  text.resize(end);
  return text;
}

std::string CutAtAnsiBytes(std::u16string_view text, std::size_t maxBytes) {
  return text::Utf16ToUtf8(text::CutAtAnsiBytes(text, maxBytes));
}

}  // namespace

ResourceStringTable::ResourceStringTable(std::string_view rest) {
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    const std::size_t tab = line.find('\t');
    unsigned id = 0;
    if (tab == std::string_view::npos || std::from_chars(line.data(), line.data() + tab, id).ptr != line.data() + tab)
      continue;
    const std::string_view texts = line.substr(tab + 1);
    const std::size_t second = texts.find('\t');
    Texts& entry = strings_[id];
    entry.japanese = text::Utf8ToUtf16(texts.substr(0, second));
    // A text the same in both languages ("[TeX]") may stand alone.
    entry.english = second == std::string_view::npos ? entry.japanese : text::Utf8ToUtf16(texts.substr(second + 1));
  }
}

std::u16string_view ResourceStringTable::Text(unsigned id, bool japanese) const {
  const auto found = strings_.find(id);
  if (found == strings_.end()) return {};
  return japanese ? std::u16string_view(found->second.japanese) : std::u16string_view(found->second.english);
}

std::vector<unsigned> ResourceStringTable::Ids() const {
  std::vector<unsigned> ids;
  for (const auto& [id, texts] : strings_) ids.push_back(id);
  return ids;
}

std::u16string_view ResourceStringTable::Find(unsigned id) const { return Text(id, IsJapaneseThreadLocale()); }

std::string ResourceStringTable::LoadA(unsigned id) const { return CutAtAnsiBytes(Find(id), kNarrowStringBytes); }

std::u16string ResourceStringTable::LoadW(unsigned id) const {
  return CutAtUnits(std::u16string(Find(id)), kWideStringUnits);
}

std::string ResourceStringTable::FormatA(unsigned id, std::span<const FormatArg> args) const {
  return CutAtAnsiBytes(text::Utf8ToUtf16(FormatTextArgs(LoadA(id), args)), kNarrowResultBytes);
}

std::u16string ResourceStringTable::FormatW(unsigned id, std::span<const FormatArg> args) const {
  return CutAtUnits(FormatBstrArgs(LoadW(id), args), kWideResultUnits);
}

const ResourceStringTable& LibraryStrings() {
  static const ResourceStringTable table = [] {
    const SayvaneEmbeddedFile& file = resource_string_data::kModule.files[0];
    return ResourceStringTable(std::string_view(reinterpret_cast<const char*>(file.data), file.size));
  }();
  return table;
}
