// Arbitrary bytes as a table and a sequence of edits of the table model: every edit
// must leave a whole grid, keep every cell's words (a delete may only drop some), and
// write a table that reads back and writes the same.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "tests/editctl/tables/TableEditSequence.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  const std::string failure = table_edit_sequence::RunEditSequence(std::span<const std::uint8_t>(data, size));
  if (!failure.empty()) {
    std::fprintf(stderr, "%s\n", failure.c_str());
    std::abort();
  }
  return 0;
}
