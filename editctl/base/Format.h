// printf-style formatting into new strings, type-safe.
//
// The format language is C printf's: "%" [flags -+ #0] [width|*] [.precision|*]
// [length h hh l ll L q j z t I I32 I64, all ignored] conversion, with the conversions
// d i u o x X c s f F e E g G a A p and "%%". Numbers are always written as in the C
// locale (point as decimal separator), whatever the process locale.
//
// Arguments are checked, not trusted: each carries its own type, so a mismatch formats
// what was given instead of reading garbage. An integer under %s is written in
// decimal, a floating value under an integer conversion is truncated, a text under a
// number conversion is written as text; %n writes nothing; a conversion without an
// argument writes nothing; an unknown conversion is copied as it stands. %u %x %o of a
// negative integer show it in the width of its own type, as printf would.
//
// Narrow text is UTF-8. A UTF-16 argument is converted to UTF-8, so "%s" takes narrow
// and wide texts alike. Width and precision count bytes of the UTF-8 form, and a
// precision never cuts a character in two. A floating precision above 1100 counts as
// 1100 (every further digit of a double would be 0).
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

// One checked argument of a format call. It only lives during the call and may refer
// to the caller's text, so it is neither copied nor moved.
class FormatArg {
 public:
  enum class Kind { None, Signed, Unsigned, Double, Text, Pointer };

  FormatArg() = default;
  template <std::integral T>
  FormatArg(T value) : size_(sizeof(T)) {  // NOLINT(google-explicit-constructor)
    if constexpr (std::is_signed_v<T>) {
      kind_ = Kind::Signed;
      signed_ = value;
    } else {
      kind_ = Kind::Unsigned;
      unsigned_ = value;
    }
  }
  template <typename T>
    requires std::is_enum_v<T>
  FormatArg(T value) : FormatArg(static_cast<std::underlying_type_t<T>>(value)) {}
  template <std::floating_point T>
  FormatArg(T value) : kind_(Kind::Double), double_(static_cast<double>(value)) {}
  FormatArg(const char* text);
  FormatArg(char* text) : FormatArg(static_cast<const char*>(text)) {}
  FormatArg(std::string_view text) : kind_(Kind::Text), text_(text) {}
  FormatArg(const std::string& text) : kind_(Kind::Text), text_(text) {}
  FormatArg(const char16_t* text);
  FormatArg(char16_t* text) : FormatArg(static_cast<const char16_t*>(text)) {}
  FormatArg(std::u16string_view text);
  FormatArg(const std::u16string& text) : FormatArg(std::u16string_view(text)) {}
  FormatArg(const void* pointer) : kind_(Kind::Pointer), unsigned_(reinterpret_cast<std::uintptr_t>(pointer)) {}
  FormatArg(std::nullptr_t) : kind_(Kind::Text), isNull_(true) {}

  FormatArg(const FormatArg&) = delete;
  FormatArg& operator=(const FormatArg&) = delete;

  Kind kind() const { return kind_; }
  std::size_t size() const { return size_; }  // bytes of an integer's own type
  long long asSigned() const { return signed_; }
  unsigned long long asUnsigned() const { return unsigned_; }
  double asDouble() const { return double_; }
  std::string_view text() const { return text_; }
  bool isNullText() const { return isNull_; }

 private:
  Kind kind_ = Kind::None;
  std::size_t size_ = sizeof(long long);
  long long signed_ = 0;
  unsigned long long unsigned_ = 0;
  double double_ = 0;
  std::string owned_;  // the UTF-8 form of a wide text; text_ refers to it
  std::string_view text_;
  bool isNull_ = false;
};

// The engine behind the templates below.
std::string FormatTextArgs(std::string_view format, std::span<const FormatArg> args);

// The formatted text.
template <typename... Args>
std::string FormatText(std::string_view format, const Args&... args) {
  const FormatArg list[] = {FormatArg(args)..., FormatArg()};
  return FormatTextArgs(format, std::span<const FormatArg>(list, sizeof...(Args)));
}

// The same for a UTF-16 format; the result is UTF-16.
std::u16string FormatBstrArgs(std::u16string_view format, std::span<const FormatArg> args);
template <typename... Args>
std::u16string FormatBstr(std::u16string_view format, const Args&... args) {
  const FormatArg list[] = {FormatArg(args)..., FormatArg()};
  return FormatBstrArgs(format, std::span<const FormatArg>(list, sizeof...(Args)));
}

// Replaces the buffer's content by the formatted text; the number of bytes written.
template <typename... Args>
std::size_t PrintToBuffer(std::string& buffer, std::string_view format, const Args&... args) {
  buffer = FormatText(format, args...);
  return buffer.size();
}

// A size or other measure as attribute text: 0 gives "0" followed by unit; any other
// value is moved 0.0000005 away from zero, written with five decimals ("%.05lf", C
// locale), trailing "0" characters and then a trailing "." are cut, and unit is
// appended. So 56.25 with "mm" gives "56.25mm" and 45.0 gives "45mm".
std::u16string FormatNumberWithUnit(double value, std::u16string_view unit);
