#include "editctl/base/Css.h"

bool CCSS::Parse(const char* text) {
  if (text == nullptr) {
    map_.clear();
    return false;
  }
  return Parse(std::string_view(text));
}

bool CCSS::Parse(std::string_view text) {
  map_.clear();
  if (text.empty()) return false;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find_first_of(";\r\n\t", start);
    const std::size_t stop = end == std::string_view::npos ? text.size() : end;
    const std::string_view token = text.substr(start, stop - start);
    const std::size_t colon = token.find(':');
    if (colon != std::string_view::npos)
      map_.insert_or_assign(std::string(token.substr(0, colon)), std::string(token.substr(colon + 1)));
    start = stop + 1;
  }
  return true;
}

std::string& CCSS::operator[](std::string_view key) { return map_[std::string(key)]; }

bool CCSS::Lookup(std::string_view key, std::string& value) const {
  const auto found = map_.find(std::string(key));
  if (found == map_.end()) return false;
  value = found->second;
  return true;
}
