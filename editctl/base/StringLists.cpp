#include "editctl/base/StringLists.h"

#include <algorithm>
#include <climits>
#include <new>
#include <stdexcept>

int SplitQuotedFields(std::string_view text, std::vector<std::string>& fields, char separator) {
  fields.clear();
  bool quoted = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"') {
      quoted = !quoted;
    } else if (text[i] == separator && !quoted) {
      fields.emplace_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  fields.emplace_back(text.substr(start));
  return static_cast<int>(fields.size());
}

namespace {

int AtoI(std::string_view token) {
  std::size_t i = 0;
  while (i < token.size() && (token[i] == ' ' || (token[i] >= '\t' && token[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
  long long magnitude = 0;
  for (; i < token.size() && token[i] >= '0' && token[i] <= '9'; ++i)
    magnitude = std::min<long long>(magnitude * 10 + (token[i] - '0'), 1LL << 32);
  return static_cast<int>(std::clamp<long long>(negative ? -magnitude : magnitude, INT_MIN, INT_MAX));
}

}  // namespace

int ParseCommaIntList(std::vector<int>& values, std::string_view text) {
  values.clear();
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) comma = text.size();
    if (comma > start) values.push_back(AtoI(text.substr(start, comma - start)));
    start = comma + 1;
  }
  return static_cast<int>(values.size());
}

int AddUniqueStringToList(std::string_view text, std::vector<std::string>& list, int base) {
  const auto found = std::find(list.begin(), list.end(), text);
  if (found != list.end()) return base + static_cast<int>(found - list.begin());
  try {
    list.emplace_back(text);
  } catch (const std::bad_alloc&) {
    return -1;
  } catch (const std::length_error&) {
    return -1;
  }
  return base + static_cast<int>(list.size() - 1);
}
