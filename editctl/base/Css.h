// CCSS: the map of a small CSS-like style text, such as the `groupstyle` of a group
// box's first paragraph ("width:%s;radius:%s;color:%s;").
//
// Grammar of the text, as Parse reads it:
//   text  = { token | separator }
//   separator = ";" | CR | LF | TAB          (empty tokens vanish)
//   token = key ":" value                    (split at the first ":"; neither trimmed)
// A token without ":" is ignored; a later token with the same key replaces the value.
// Keys and values are narrow (UTF-8) texts.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

class CCSS {
 public:
  // Clears the map, then fills it from the text; false (with the map empty) for a null
  // or empty text.
  bool Parse(const char* text);
  bool Parse(std::string_view text);

  // The value of key; a missing key is added with the empty value.
  std::string& operator[](std::string_view key);
  // The value of key without adding it; false when it is missing.
  bool Lookup(std::string_view key, std::string& value) const;
  std::size_t GetCount() const { return map_.size(); }
  void RemoveAll() { map_.clear(); }

 private:
  std::unordered_map<std::string, std::string> map_;
};
