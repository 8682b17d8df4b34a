// The loaded character code table: records, categories and fonts with their lookups.
//
// Reads the three text files of data/codetable/ (their header comments define the
// columns) and indexes the records by code, by entity name with style, and by Unicode
// with style, all hash lookups. A damaged file makes Load fail with a message naming the
// file and line; nothing is half-loaded. The table owns every record, string and font;
// pointers stay valid until the table is destroyed (it is not copyable or movable).
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/codetable/CodeData.h"

namespace codetable {

struct LoadResult {
  bool ok = false;
  std::string message;  // "codes.tsv:12: unknown category \"Foo\"" when !ok
  explicit operator bool() const { return ok; }
};

class CodeTable {
 public:
  CodeTable();
  ~CodeTable();
  CodeTable(const CodeTable&) = delete;
  CodeTable& operator=(const CodeTable&) = delete;

  // Replaces nothing on failure: a table is loaded once, into a new object.
  LoadResult Load(std::string_view codesTsv, std::string_view categoriesTsv,
                  std::string_view fontsTsv);

  // Lookups answer null for unknown keys. An empty or null style means unstyled.
  //
  // FindEntity: the record of (name, style); without style, a name that only exists
  // styled (a Cyrillic letter, an examination mark) finds its styled record. With a
  // style and a one-character name, the record of that character in that style (a
  // styled letter is written as its letter). With retry, a failed lookup is repeated
  // ignoring letter case and then ignoring the style. The italic and bold flags then
  // choose the variant; a missing variant falls back to italic only, then bold only,
  // then plain.
  tagCODEDATA* FindEntity(std::string_view name, bool italic, bool bold,
                          std::string_view style, bool retry) const;
  // The same by Unicode value (also the extra values of a record's alias column).
  tagCODEDATA* FindUnicode(char16_t unicode, bool italic, bool bold, std::string_view style) const;
  tagCODEDATA* FindCodeData(unsigned code) const;

  tagCODEDATA* Records() { return records_.data(); }
  int RecordCount() const { return static_cast<int>(records_.size()); }
  tagCODECATEGORY* Categories() { return categories_.data(); }
  int CategoryCount() const { return static_cast<int>(categories_.size()); }
  int FontCount() const { return static_cast<int>(fonts_.size()); }
  tagCODELOGFONT* Font(int index);

 private:
  struct NameKey {
    std::string_view name;
    std::string_view style;
    bool operator==(const NameKey&) const = default;
  };
  struct NameKeyHash {
    std::size_t operator()(const NameKey& k) const;
  };
  struct CharKey {
    char16_t unicode;
    std::string_view style;
    bool operator==(const CharKey&) const = default;
  };
  struct CharKeyHash {
    std::size_t operator()(const CharKey& k) const;
  };

  const char* Keep(std::string_view text);
  static tagCODEDATA* PickVariant(tagCODEDATA* record, bool italic, bool bold);
  tagCODEDATA* FindPlainByName(std::string_view name, std::string_view style, bool retry) const;

  std::deque<std::string> strings_;  // deque: elements never move, so c_str() stays valid
  std::vector<tagCODEDATA> records_;
  std::vector<tagCODECATEGORY> categories_;
  std::vector<std::vector<tagCODEDATA*>> categoryCodes_;
  std::vector<tagCODELOGFONT> fonts_;
  std::unordered_map<unsigned, tagCODEDATA*> byCode_;
  // Plain records only; variants are reached through their links.
  std::unordered_map<NameKey, tagCODEDATA*, NameKeyHash> byName_;
  std::unordered_map<std::string_view, tagCODEDATA*> byNameAnyStyle_;   // first in file order
  std::unordered_map<std::string, tagCODEDATA*> byFoldedName_;          // lower-cased, first wins
  std::unordered_map<CharKey, tagCODEDATA*, CharKeyHash> byChar_;
  std::unordered_map<char16_t, tagCODEDATA*> byCharAnyStyle_;
};

}  // namespace codetable
