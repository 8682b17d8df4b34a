// Small helpers of the code-table tests: reading files of the source tree.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace codetable_test {

inline std::string ReadSourceFile(const std::string& relative) {
  std::ifstream in(std::string(SAYVANE_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The tab-separated data lines of a file ("#" lines and empty lines skipped).
inline std::vector<std::vector<std::string>> ReadRows(const std::string& relative) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(ReadSourceFile(relative));
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> cells;
    std::size_t start = 0;
    for (;;) {
      std::size_t tab = line.find('\t', start);
      cells.push_back(line.substr(start, tab == std::string::npos ? tab : tab - start));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    rows.push_back(cells);
  }
  return rows;
}

}  // namespace codetable_test
