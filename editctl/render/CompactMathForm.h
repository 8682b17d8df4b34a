// The compact form of a math block: one short Base64 text that stands for an `mblock`
// element with its `munit`, `mlink`, `marray` and `melem` descendants, for other
// programs to keep and hand back.
//
// The bytes: a little-endian header word (bits 0-3, 4-7, 8-11 and 12-31 count the
// strings of lists 0..3), the four sorted lists of NUL-terminated CP932 strings (`mlink`
// types; `munit` styles; `marray` types and right parentheses; `munit` texts), then the
// element records in pre-order, each followed by its children's records:
//   kind 1 mblock  2 bytes: word kind | children << 3
//   kind 2 munit   3 bytes: byte kind | italic 8 | bold 16 | entity 32 | error 64, then
//                           word style index | mlink children << 3 | text index << 6
//   kind 3 mlink   2 bytes: word kind | type index << 3 | children << 6
//   kind 4 marray  3 bytes: word kind | children << 3, byte type index | rightpar << 4
//   kind 5 melem   2 bytes: word kind | children << 3
// An index at or past its list's end stands for an absent value; the encoder writes all
// ones for one. Only element kinds, the four flags, `style`, `type`, `rightpar` and the
// first text of a `munit` are kept, so an encoding is checked by decoding it again.
//
// The decoder reads outside input: it refuses (false) a header or string list that runs
// past the data, a record that is cut short, a child count that the remaining bytes
// cannot hold, a kind that is none of the five, and nesting deeper than
// kMaxCompactDepth; nothing it does depends on a count more than on the bytes present.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xml/Dom.h"

// Records nest at most this deep, in both directions (a formula nests two records,
// `mlink` and `munit`, per level of fraction, root or script).
inline constexpr int kMaxCompactDepth = 256;

// The four string lists of a compact form, each sorted by unsigned bytes, with the
// header word that counts them.
struct CompactStringTable {
  std::vector<std::string> lists[4];

  // Fills the lists from the element's descendants (not the element itself).
  void FillFromElement(const xml::Node& element);
  // Reads the header and the lists from bytes; the position after them, or nullopt when
  // the header or a string runs past the end.
  std::optional<std::size_t> ReadFromBytes(std::span<const std::uint8_t> bytes);

  std::uint32_t HeaderWord() const;
  // The index of value in list, or all ones for the field width when it is not there.
  unsigned IndexOf(int list, std::u16string_view value, unsigned absent) const;
  // The value at index of list as UTF-16; nullopt when index is past the list's end.
  std::optional<std::u16string> ValueAt(int list, unsigned index) const;
  void AppendTo(std::vector<std::uint8_t>& bytes) const;
};

// The compact form of element: empty when it writes no record (it is not one of the five
// names); nullopt when it is beyond the form's limits or does not decode back to the same
// XML text.
std::optional<std::string> EncodeMathBlockText(const xml::Node& element);

// Decodes a compact form into a new document whose root element is `root`; true, with
// the decoded element in *out, when an element results. False for text that does not
// decode or is malformed. DOM failures reach the caller as xml::DomError.
bool DecodeMathBlockText(std::u16string_view text, xml::Node* out);

// The byte-level halves, for tests and the fuzz target: the bytes of element's form
// (empty when it writes no record, nullopt beyond the limits), and the decoding of bytes.
std::optional<std::vector<std::uint8_t>> EncodeMathBlockBytes(const xml::Node& element);
bool DecodeMathBlockBytes(std::span<const std::uint8_t> bytes, xml::Node* out);

// The exported pair. The encoding is a NUL-terminated narrow text in a zero-filled block
// from std::calloc that the caller frees with std::free; null when the form is empty,
// the check fails or anything fails. The decoding returns 1 when an element was decoded
// into *out and 0 otherwise (also for null arguments); DOM failures reach the caller.
char* OmlData_EncodingOML(const xml::Node* block);
int OmlData_DecodingOML(const char16_t* text, xml::Node* out);
