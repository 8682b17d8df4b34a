/*
 * Builds a ZIP archive in two stages that share data_ and entries_. Add packs the bytes, appends a
 * local header, name and packed data to data_, and records the same checksum and sizes, plus the
 * offset, in entries_. Finish copies data_, writes a central directory from those records, then
 * the end record that locates it. Finish changes no state, so entries can still be added after it.
 */
#include "word/ZipWriter.h"

#include <zlib.h>

#include <limits>

namespace word {
namespace {

constexpr std::uint64_t kMax32 = std::numeric_limits<std::uint32_t>::max();
// 1980-01-01 00:00: a fixed time, so the same document gives the same bytes.
constexpr std::uint16_t kDosTime = 0;
// Packs years since 1980 from bit 9, month from bit 5 and day in the low bits, giving 0x0021;
// month and day count from 1.
constexpr std::uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;
constexpr std::uint16_t kUtf8Names = 0x0800;  // general purpose flag bit 11

void Put16(std::string& out, std::uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
// Low half first, so 0x04034B50 is written as 50 4B 03 04. Higher bits are dropped, so sizes must
// be range-checked elsewhere.
void Put32(std::string& out, std::uint64_t v) {
  Put16(out, static_cast<std::uint32_t>(v & 0xFFFF));
  Put16(out, static_cast<std::uint32_t>((v >> 16) & 0xFFFF));
}

std::optional<std::string> Deflate(std::string_view bytes) {
  z_stream stream{};
  // Negative window bits select raw deflate without the zlib header and trailer, as ZIP method 8
  // requires.
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    return std::nullopt;
  // Sized for the worst case, so one Z_FINISH call can complete the stream.
  std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&stream, Z_FINISH);
  const std::size_t written = stream.total_out;
  deflateEnd(&stream);
  if (result != Z_STREAM_END) return std::nullopt;
  out.resize(written);
  return out;
}

}  // namespace

bool ZipWriter::Add(std::string_view name, std::string_view bytes, bool store) {
  // Checked before data_ is touched, so a refused entry leaves the archive unchanged.
  if (bytes.size() > kMax32 || name.size() > 0xFFFF) return false;
  Entry entry;
  entry.name = std::string(name);
  entry.crc = static_cast<std::uint32_t>(
      crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
  entry.size = bytes.size();
  std::string packed;
  if (!store) {
    std::optional<std::string> deflated = Deflate(bytes);
    if (!deflated) return false;
    packed = std::move(*deflated);
    entry.method = 8;
  } else {
    packed = std::string(bytes);
  }
  entry.compressedSize = packed.size();
  // Taken before the header is appended, so it points at the entry's signature; the first entry
  // gets 0.
  entry.offset = data_.size();
  Put32(data_, 0x04034B50);
  Put16(data_, 20);  // version needed: 2.0
  Put16(data_, kUtf8Names);
  Put16(data_, entry.method);
  Put16(data_, kDosTime);
  Put16(data_, kDosDate);
  Put32(data_, entry.crc);
  Put32(data_, entry.compressedSize);
  Put32(data_, entry.size);
  Put16(data_, static_cast<std::uint32_t>(entry.name.size()));
  Put16(data_, 0);
  data_ += entry.name;
  data_ += packed;
  entries_.push_back(std::move(entry));
  return true;
}

std::optional<std::string> ZipWriter::Finish() const {
  // The count has a 16-bit field; bounding data_ also bounds every offset and compressed size.
  if (entries_.size() > 0xFFFF || data_.size() > kMax32) return std::nullopt;
  std::string out = data_;
  const std::uint64_t directoryStart = out.size();
  for (const Entry& e : entries_) {
    Put32(out, 0x02014B50);
    Put16(out, 20);  // made by: 2.0
    Put16(out, 20);
    Put16(out, kUtf8Names);
    Put16(out, e.method);
    Put16(out, kDosTime);
    Put16(out, kDosDate);
    Put32(out, e.crc);
    Put32(out, e.compressedSize);
    Put32(out, e.size);
    Put16(out, static_cast<std::uint32_t>(e.name.size()));
    Put16(out, 0);  // extra
    Put16(out, 0);  // comment
    Put16(out, 0);  // disk
    Put16(out, 0);  // internal attributes
    Put32(out, 0);  // external attributes
    Put32(out, e.offset);
    out += e.name;
  }
  const std::uint64_t directorySize = out.size() - directoryStart;
  // Checked again because the directory has grown the output.
  if (out.size() > kMax32) return std::nullopt;
  Put32(out, 0x06054B50);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, static_cast<std::uint32_t>(entries_.size()));
  Put16(out, static_cast<std::uint32_t>(entries_.size()));
  Put32(out, directorySize);
  Put32(out, directoryStart);
  Put16(out, 0);
  return out;
}

}  // namespace word
