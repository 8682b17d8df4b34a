// Growable text buffers that the Base64 encoder writes through, and the small
// copy/append helpers of the library.
//
// A buffer holds 8-bit characters: TextBufferA as chars, TextBufferW as UTF-16 units of
// the same value (so a wide buffer only ever holds what was appended byte by byte, in
// practice ASCII). With a line length N above 0, a CR LF pair follows every N appended
// characters. Storage grows as needed; a failed allocation empties the buffer and the
// append reports failure, so the caller decides what to do (nothing here ends the
// process or shows a message).
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

template <typename Char>
class BasicTextBuffer {
 public:
  // initialCapacity is a hint in characters; lineLength 0 means no line breaks.
  explicit BasicTextBuffer(std::size_t lineLength = 0, std::size_t initialCapacity = 0) : lineLength_(lineLength) {
    try {
      text_.reserve(initialCapacity);
    } catch (const std::bad_alloc&) {
      failed_ = true;
    } catch (const std::length_error&) {
      failed_ = true;
    }
  }

  // 1 when the character (and a line break that falls due after it) was appended; 0
  // when the buffer failed to grow, now or earlier (it is then empty).
  int AppendChar(std::uint8_t ch) {
    if (failed_) return 0;
    try {
      text_.push_back(static_cast<Char>(ch));
      if (lineLength_ > 0 && ++column_ >= lineLength_) {
        text_.push_back(static_cast<Char>('\r'));
        text_.push_back(static_cast<Char>('\n'));
        column_ = 0;
      }
      return 1;
    } catch (const std::bad_alloc&) {
      Fail();
      return 0;
    } catch (const std::length_error&) {
      Fail();
      return 0;
    }
  }

  bool Failed() const { return failed_; }
  std::size_t Length() const { return text_.size(); }
  std::size_t LineLength() const { return lineLength_; }
  // Characters appended since the last line break.
  std::size_t Column() const { return column_; }
  const std::basic_string<Char>& Text() const& { return text_; }
  std::basic_string<Char> Take() && { return std::move(text_); }

 private:
  void Fail() {
    std::basic_string<Char>().swap(text_);
    column_ = 0;
    failed_ = true;
  }

  std::basic_string<Char> text_;
  std::size_t lineLength_ = 0;
  std::size_t column_ = 0;
  bool failed_ = false;
};

using TextBufferA = BasicTextBuffer<char>;
using TextBufferW = BasicTextBuffer<char16_t>;

// Appends the text; the buffer grows as needed. Returns the buffer.
std::string& AppendToBuffer(std::string& buffer, std::string_view text);
// Replaces the buffer's content by the text. Returns the buffer.
std::string& CopyStringA(std::string& buffer, std::string_view text);
std::u16string& CopyStringW(std::u16string& buffer, std::u16string_view text);
