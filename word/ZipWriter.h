// A ZIP archive built in memory, as the Office Open XML package needs it: entries in
// the order added, each deflated (zlib, raw deflate) or stored, with the local headers,
// the central directory and its end record. No ZIP64: an archive or entry past 4 GB is
// refused (Finish answers nothing), which no document reaches.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace word {

class ZipWriter {
 public:
  // Adds an entry named `name` (UTF-8, "/" as separator); deflated unless `store`.
  // False when zlib refused the data.
  bool Add(std::string_view name, std::string_view bytes, bool store = false);
  // The archive's bytes; nothing when it cannot be written without ZIP64.
  std::optional<std::string> Finish() const;

 private:
  struct Entry {
    std::string name;
    std::uint32_t crc = 0;
    std::uint64_t size = 0;
    std::uint64_t compressedSize = 0;
    std::uint16_t method = 0;  // 0 stored, 8 deflated
    std::uint64_t offset = 0;
  };
  std::vector<Entry> entries_;
  std::string data_;  // local headers and entry data, in order
};

}  // namespace word
