// The character of a node (CCharNode::ch) is one Unicode scalar value, char32_t: a
// character beyond U+FFFF (the Mathematical Alphanumeric Symbols, emoji, CJK extension
// ideographs) is one node, never the two halves of its UTF-16 pair. Readers walk text by
// these characters and writers give each back as its UTF-16 form.
//
// Malformed text keeps what it has: a lone surrogate is a character of its own (its unit
// value), never merged with a neighbour, replaced or dropped.
#pragma once

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

namespace nodechar {

constexpr bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
// Beyond the Basic Multilingual Plane: two UTF-16 units.
constexpr bool IsSupplementary(char32_t c) { return c > 0xFFFF; }

// The character that starts at pos; pos moves past it (one unit, or two for a pair).
// pos must be below text.size().
inline char32_t Next(std::u16string_view text, std::size_t& pos) {
  const char16_t unit = text[pos++];
  if (IsHighSurrogate(unit) && pos < text.size() && IsLowSurrogate(text[pos])) {
    const char16_t low = text[pos++];
    return 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (static_cast<char32_t>(low) - 0xDC00);
  }
  return unit;
}

// The first character of text; 0 for the empty text.
inline char32_t First(std::u16string_view text) {
  std::size_t pos = 0;
  return text.empty() ? 0 : Next(text, pos);
}

// How many characters text holds (a pair counts once).
inline std::size_t Count(std::u16string_view text) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size(); ++count) Next(text, pos);
  return count;
}

// Appends c in UTF-16: a pair beyond U+FFFF, else its one unit (a lone surrogate stays
// itself). A value beyond U+10FFFF is no character and is written as U+FFFD.
inline void Append(std::u16string& out, char32_t c) {
  if (c > 0x10FFFF) {
    out.push_back(u'\uFFFD');
  } else if (IsSupplementary(c)) {
    const char32_t v = c - 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(c));
  }
}

// The UTF-16 text of one character; empty for 0.
inline std::u16string Text(char32_t c) {
  std::u16string out;
  if (c != 0) Append(out, c);
  return out;
}

// The characters of a text, for a range-for: `for (char32_t c : nodechar::Chars(text))`.
// It keeps its own copy of the text, so a temporary text (a DOM node's value) lives as
// long as the walk.
class Chars {
 public:
  explicit Chars(std::u16string text) : text_(std::move(text)) {}

  class iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char32_t;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = char32_t;

    iterator(std::u16string_view text, std::size_t pos) : text_(text), pos_(pos) {}
    char32_t operator*() const {
      std::size_t at = pos_;
      return Next(text_, at);
    }
    iterator& operator++() {
      Next(text_, pos_);
      return *this;
    }
    bool operator==(const iterator& other) const { return pos_ == other.pos_; }

   private:
    std::u16string_view text_;
    std::size_t pos_;
  };

  iterator begin() const { return iterator(text_, 0); }
  iterator end() const { return iterator(text_, text_.size()); }

 private:
  std::u16string text_;
};

}  // namespace nodechar
