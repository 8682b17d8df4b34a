// The lines of the product's data files (tables embedded or shipped beside a library):
// LF or CR LF line ends; empty lines and lines starting with "#" are not records.
#pragma once

#include <cstddef>
#include <string_view>
#include <type_traits>
#include <vector>

namespace text {

// Calls visit(line, lineNumber) for every record line, lineNumber counting every line of
// the text from 1 (so a reader can name the line it refuses). visit returns void, or a
// bool: false stops the walk, and ForEachDataLine then answers false.
template <class Visit>
bool ForEachDataLine(std::string_view text, Visit&& visit) {
  int lineNumber = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    if constexpr (std::is_same_v<decltype(visit(line, lineNumber)), bool>) {
      if (!visit(line, lineNumber)) return false;
    } else {
      visit(line, lineNumber);
    }
  }
  return true;
}

// The fields of a record, split at single tabs; empty fields stay (a doubled tab gives an
// empty field, which a reader may refuse as a malformed record).
inline std::vector<std::string_view> SplitTabs(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

}  // namespace text
