/*
 * Keeps the lines of a reading table in one vector that is re-sorted on demand: a search first
 * brings it into the order its binary search needs, and sortOrder_ remembers that order to spare
 * the next sort. Each line also carries its file position, from which file order can be restored.
 * Loading converts an old section, reads the lines, sorts them and drops repeated keys. Sorting
 * moves only the owning pointers, so a line handed out by a search stays valid until it is
 * removed. The main and the chemical table are shared by all callers.
 */
#include "speech/MathReadTable.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <new>
#include <system_error>
#include <tuple>
#include <utility>

#include "platform/codetable/Glyphbank.h"
#include "platform/profile/IniCache.h"
#include "platform/profile/IniFile.h"
#include "platform/text/Encoding.h"

namespace {

using profile::IniCache;
using profile::IniEncoding;
using profile::IniFile;

bool IsCommentLine(std::u16string_view line) {
  return !line.empty() && (line.front() == u'/' || line.front() == u';');
}

// The error_code overload makes a failed query answer false instead of throwing.
bool FileExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(std::filesystem::path(path), ec);
}

bool ByIndex(const std::unique_ptr<CMathReadChar>& a, const std::unique_ptr<CMathReadChar>& b) {
  return a->index < b->index;
}

// The index stands before the readings so that lines with equal keys stay in file order, on which
// Load relies when it drops duplicates.
bool ByText(const std::unique_ptr<CMathReadChar>& a, const std::unique_ptr<CMathReadChar>& b) {
  return std::tie(a->texts[kReadCharEntity], a->texts[kReadCharStyle], a->index, a->texts[kReadCharPlain],
                  a->texts[kReadCharDetail]) < std::tie(b->texts[kReadCharEntity], b->texts[kReadCharStyle],
                                                        b->index, b->texts[kReadCharPlain], b->texts[kReadCharDetail]);
}

// Lines without a code record come after all others.
bool CodeBefore(const tagCODEDATA* a, const tagCODEDATA* b) {
  // Two null records compare as equal, which the sort needs for a valid ordering.
  if (a == nullptr || b == nullptr) return a != nullptr && b == nullptr;
  // std::less orders any two pointers, while a plain < promises nothing for unrelated ones.
  return std::less<const tagCODEDATA*>()(a, b);
}

bool ByCode(const std::unique_ptr<CMathReadChar>& a, const std::unique_ptr<CMathReadChar>& b) {
  return CodeBefore(a->codeData, b->codeData);
}

}  // namespace

CMathReadTable::CMathReadTable(const std::string& path) {
  if (!path.empty()) Load(path);
}

CMathReadTable::CMathReadTable(const CMathReadTable& other)
    : sortOrder_(other.sortOrder_), filePath_(other.filePath_) {
  lines_.reserve(other.lines_.size());
  for (const auto& line : other.lines_) lines_.push_back(std::make_unique<CMathReadChar>(*line));
}

CMathReadTable& CMathReadTable::operator=(const CMathReadTable& other) {
  if (this != &other) {
    // The copy is finished first, so running out of memory leaves this table as it was.
    CMathReadTable copy(other);
    *this = std::move(copy);
  }
  return *this;
}

void CMathReadTable::RemoveAll() {
  lines_.clear();
  lines_.shrink_to_fit();
  filePath_.clear();
  sortOrder_ = kReadTableUnsorted;
}

// Does nothing when sortOrder_ already names the order, so code that adds or replaces lines must
// reset it or keep the order true. An unknown order changes nothing.
void CMathReadTable::Sort(int order) {
  if (order == sortOrder_) return;
  switch (order) {
    case kReadTableByIndex: std::stable_sort(lines_.begin(), lines_.end(), ByIndex); break;
    case kReadTableByText: std::stable_sort(lines_.begin(), lines_.end(), ByText); break;
    case kReadTableByCode: std::stable_sort(lines_.begin(), lines_.end(), ByCode); break;
    default: return;
  }
  sortOrder_ = order;
}

// False also means that the table is in this order already, not only that the order is invalid.
bool CMathReadTable::SetSortOrder(int order) {
  if (order == sortOrder_ || order < kReadTableByIndex || order > kReadTableByCode) return false;
  Sort(order);
  return true;
}

bool CMathReadTable::Load(const std::string& path) {
  // The old lines are gone even if loading fails. This also resets sortOrder_; with a leftover
  // by-text mark, the sort below would be skipped and the duplicates would not be adjacent.
  RemoveAll();
  // Lines are bound to code records by entity name: the code table must be there,
  // whichever library happened to start first.
  if (GlyphbankPack_Initialize() != 1 || nCodeCount <= 0 || !FileExists(path)) return false;
  // Must come before the read, which knows only the new section. The result is ignored because
  // false also means there was nothing to convert.
  ConvertReadingCharacters(path);
  const auto file = IniCache::Load(std::filesystem::path(path));
  if (!file) return false;
  try {
    for (const std::u16string& text : file->SectionLines(kMathReadingCharactersSection)) {
      if (IsCommentLine(text)) continue;
      auto line = std::make_unique<CMathReadChar>(text);
      line->index = static_cast<int>(lines_.size());
      lines_.push_back(std::move(line));
    }
  } catch (const std::bad_alloc&) {
    RemoveAll();
    return false;
  }
  if (lines_.empty()) return false;
  Sort(kReadTableByText);
  filePath_ = path;
  // Sorted by keys and then by file position, so the first line of a run of equal keys
  // is the one the file gave first.
  const auto sameKeys = [](const std::unique_ptr<CMathReadChar>& a, const std::unique_ptr<CMathReadChar>& b) {
    return a->EntityName() == b->EntityName() && a->StyleName() == b->StyleName();
  };
  lines_.erase(std::unique(lines_.begin(), lines_.end(), sameKeys), lines_.end());
  return true;
}

// Lines are written in the order the table has now, which is not file order after a load or a
// search by keys. An empty path means the file the table was loaded from.
bool CMathReadTable::Save(const std::string& path) {
  const std::string target = path.empty() ? filePath_ : path;
  if (target.empty()) return false;
  std::vector<std::u16string> written;
  written.reserve(lines_.size());
  for (const auto& line : lines_) {
    std::u16string text = FormatReadCharLine(*line);
    // An all-empty line reads back as nothing; writing it would end the section list.
    if (!text.empty()) written.push_back(std::move(text));
  }
  bool refused = false;
  const auto result = IniCache::Modify(std::filesystem::path(target), IniEncoding::Utf16Le, [&](IniFile& file) {
    if (written.empty()) return file.DeleteSection(kMathReadingCharactersSection);
    // All lines are checked before the section is replaced, so one unrepresentable character keeps
    // the whole list from being written.
    if (file.encoding() == IniEncoding::Ansi) {
      for (const std::u16string& text : written) {
        if (!text::IsAnsiRepresentable(text)) {
          // Carries the refusal out of the callback, so that Save fails whatever Modify itself
          // reports.
          refused = true;
          return false;
        }
      }
    }
    return file.ReplaceSection(kMathReadingCharactersSection, written);
  });
  return static_cast<bool>(result) && !refused;
}

CMathReadChar* CMathReadTable::Find(std::u16string_view text, std::u16string_view secondKey) {
  Sort(kReadTableByText);
  const auto keysBefore = [](const std::unique_ptr<CMathReadChar>& line,
                             const std::pair<std::u16string_view, std::u16string_view>& keys) {
    // Compares the keys alone, so among lines with equal keys the one with the lowest index is
    // found. Add does not look for duplicates, so an added line stays hidden behind an older one
    // with its keys.
    return std::pair<std::u16string_view, std::u16string_view>(line->EntityName(), line->StyleName()) < keys;
  };
  const std::pair<std::u16string_view, std::u16string_view> keys(text, secondKey);
  const auto found = std::lower_bound(lines_.begin(), lines_.end(), keys, keysBefore);
  if (found == lines_.end() || (*found)->EntityName() != text || (*found)->StyleName() != secondKey) return nullptr;
  return found->get();
}

// The first tab separates the two keys: "alpha", a tab and "bold" search for alpha with the style
// bold. Without a tab the second key is empty, which means the plain character.
CMathReadChar* CMathReadTable::FindByText(std::u16string_view text) {
  const std::size_t tab = text.find(u'\t');
  if (tab == std::u16string_view::npos) return Find(text, {});
  return Find(text.substr(0, tab), text.substr(tab + 1));
}

CMathReadChar* CMathReadTable::FindByCodeData(const tagCODEDATA* record) {
  // Lines without a record also hold null, and a search for null would return one of them.
  if (record == nullptr) return nullptr;
  Sort(kReadTableByCode);
  const auto found = std::lower_bound(
      lines_.begin(), lines_.end(), record,
      [](const std::unique_ptr<CMathReadChar>& line, const tagCODEDATA* r) { return CodeBefore(line->codeData, r); });
  if (found == lines_.end() || (*found)->codeData != record) return nullptr;
  return found->get();
}

bool CMathReadTable::Add(const CMathReadChar& line) {
  try {
    // The line count would not do: if a load kept the indexes 0 and 2, the next is 3, while the
    // count of 2 is already taken.
    int next = 0;
    for (const auto& existing : lines_) next = std::max(next, existing->index + 1);
    auto copy = std::make_unique<CMathReadChar>(line);
    // After every line in file order, even when removed duplicates left gaps.
    copy->index = next;
    lines_.push_back(std::move(copy));
  } catch (const std::bad_alloc&) {
    RemoveAll();
    return false;
  }
  // The new line has the highest index and stands last, so index order still holds; any other
  // order has to be given up.
  if (sortOrder_ != kReadTableByIndex) {
    sortOrder_ = kReadTableUnsorted;
    Sort(kReadTableByIndex);
  }
  return true;
}

// The file path is copied too, so a later Save without a path writes to the other table's file.
void CMathReadTable::CopyFrom(const CMathReadTable& other) {
  CMathReadTable copy(other);
  copy.sortOrder_ = kReadTableUnsorted;
  copy.Sort(kReadTableByIndex);
  *this = std::move(copy);
}

// An empty source empties this table and counts as failure, as does running out of memory. On
// success the lines are in file order.
bool CMathReadTable::Assign(const CMathReadTable& other) {
  if (other.lines_.empty()) {
    RemoveAll();
    return false;
  }
  if (this == &other) {
    Sort(kReadTableByIndex);
    return true;
  }
  try {
    CopyFrom(other);
  } catch (const std::bad_alloc&) {
    RemoveAll();
    return false;
  }
  return true;
}

bool CMathReadTable::CommitOverrides() {
  bool moved = false;
  for (const auto& line : lines_) {
    for (std::size_t f = kReadCharPlainOverride; f <= kReadCharSmoothOverride; ++f) {
      std::u16string& override = line->texts[f];
      if (override.empty()) continue;
      // Field 5 goes to 2, 6 to 3 and 7 to 4, each override replacing the shipped reading of its
      // mode.
      line->texts[f - (kReadCharPlainOverride - kReadCharPlain)] = std::move(override);
      // A moved-from string has unspecified contents, and leftovers would still count as an
      // override.
      override.clear();
      moved = true;
    }
  }
  return moved;
}

std::array<std::u16string, 4> ParseOldReadCharFields(std::u16string_view line) {
  const ReadCharFields fields = SplitReadCharFields(line);
  // The fields are only split, so a written "\t" stays two characters and passes through
  // FormatReadCharFields unchanged.
  return {fields[0], fields[1], fields[2], fields[3]};
}

bool ConvertReadingCharacters(const std::string& path) {
  if (!FileExists(path)) return false;
  bool converted = false;
  const auto result = IniCache::Modify(std::filesystem::path(path), IniEncoding::Utf16Le, [&](IniFile& file) {
    // A file that has the new section is left alone, so the conversion happens only once.
    if (file.HasSection(kMathReadingCharactersSection)) return false;
    std::vector<std::u16string> lines;
    for (const std::u16string& old : file.SectionLines(kOldReadingCharactersSection)) {
      if (IsCommentLine(old)) continue;
      const auto [entity, plain, detailed, style] = ParseOldReadCharFields(old);
      // The style moves from last to second place, and the plain text also becomes the smooth one;
      // left empty, smooth mode would fall back to the detailed text. For example, alpha,a,b,bold
      // becomes "alpha","bold","a","b","a".
      std::u16string line = FormatReadCharFields({entity, style, plain, detailed, plain, {}, {}, {}});
      if (!line.empty()) lines.push_back(std::move(line));
    }
    // With nothing to carry over, the old section stays in the file.
    if (lines.empty()) return false;
    file.DeleteSection(kOldReadingCharactersSection);
    file.ReplaceSection(kMathReadingCharactersSection, lines);
    converted = true;
    return true;
  });
  return converted && static_cast<bool>(result);
}

CMathReadTable& MainReadTable() {
  static CMathReadTable table;
  return table;
}

CMathReadTable& ChemicalReadTable() {
  static CMathReadTable table;
  return table;
}

// The result speaks for the main table only: the chemical table is loaded from the same folder
// even if the main one failed, and its own failure just leaves it empty. An empty path unloads
// both.
bool LoadCharReadTables(const std::string& readSettingPath) {
  if (readSettingPath.empty()) {
    FreeCharReadTables();
    return false;
  }
  const bool loaded = MainReadTable().Load(readSettingPath);
  const std::filesystem::path chemical = std::filesystem::path(readSettingPath).parent_path() / "ChemicalRead.txt";
  ChemicalReadTable().Load(chemical.string());
  return loaded;
}

// Pointers to lines got from either table are dangling after this.
void FreeCharReadTables() {
  MainReadTable().RemoveAll();
  ChemicalReadTable().RemoveAll();
}
