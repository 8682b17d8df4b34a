#include "editctl/base/Format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/text/CharClass.h"
#include "platform/text/Encoding.h"

FormatArg::FormatArg(const char* text) : kind_(Kind::Text), isNull_(text == nullptr) {
  if (text != nullptr) text_ = text;
}

FormatArg::FormatArg(const char16_t* text) : kind_(Kind::Text), isNull_(text == nullptr) {
  if (text != nullptr) {
    owned_ = text::Utf16ToUtf8(text);
    text_ = owned_;
  }
}

FormatArg::FormatArg(std::u16string_view text) : kind_(Kind::Text), owned_(text::Utf16ToUtf8(text)), text_(owned_) {}

namespace {

struct Spec {
  bool left = false;      // '-'
  bool plus = false;      // '+'
  bool space = false;     // ' '
  bool alternate = false; // '#'
  bool zero = false;      // '0'
  int width = 0;
  int precision = -1;     // -1: none given
  char conversion = 0;
};

// Hands out the arguments in order; past the last one, nothing.
class ArgReader {
 public:
  explicit ArgReader(std::span<const FormatArg> args) : args_(args) {}
  const FormatArg* Next() { return next_ < args_.size() ? &args_[next_++] : nullptr; }
  // An int for "*": integers as they are, floating values truncated, others 0.
  int NextInt() {
    const FormatArg* arg = Next();
    if (arg == nullptr) return 0;
    long long value = 0;
    switch (arg->kind()) {
      case FormatArg::Kind::Signed: value = arg->asSigned(); break;
      case FormatArg::Kind::Unsigned:
        value = static_cast<long long>(std::min<unsigned long long>(arg->asUnsigned(), std::numeric_limits<int>::max()));
        break;
      case FormatArg::Kind::Double:
        value = std::isfinite(arg->asDouble()) ? static_cast<long long>(std::clamp(arg->asDouble(), -1e9, 1e9)) : 0;
        break;
      default: break;
    }
    return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min() + 1, std::numeric_limits<int>::max()));
  }

 private:
  std::span<const FormatArg> args_;
  std::size_t next_ = 0;
};

constexpr int kMaxFloatPrecision = 1100;

int ReadNumber(std::string_view format, std::size_t& i) {
  long long value = 0;
  while (i < format.size() && text::IsAsciiDigit(format[i])) {
    value = std::min<long long>(value * 10 + (format[i] - '0'), std::numeric_limits<int>::max());
    ++i;
  }
  return static_cast<int>(value);
}

void SkipLengthModifier(std::string_view format, std::size_t& i) {
  auto at = [&](std::string_view s) { return format.substr(i, s.size()) == s; };
  while (i < format.size()) {
    if (at("I64") || at("I32")) {
      i += 3;
    } else if (std::string_view("hlLqjztI").find(format[i]) != std::string_view::npos) {
      ++i;
    } else {
      break;
    }
  }
}

// Pads body to the width: prefix (sign, "0x") stays in front of zero padding.
void Emit(std::string& out, const Spec& spec, std::string_view prefix, std::string_view body, bool zeroPad) {
  const std::size_t length = prefix.size() + body.size();
  const std::size_t pad = spec.width > 0 && static_cast<std::size_t>(spec.width) > length ? spec.width - length : 0;
  if (spec.left) {
    out += prefix;
    out += body;
    out.append(pad, ' ');
  } else if (zeroPad) {
    out += prefix;
    out.append(pad, '0');
    out += body;
  } else {
    out.append(pad, ' ');
    out += prefix;
    out += body;
  }
}

// The longest prefix of at most n bytes that ends on a UTF-8 character boundary.
std::string_view CutUtf8(std::string_view text, std::size_t n) {
  if (text.size() <= n) return text;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return text.substr(0, n);
}

void EmitText(std::string& out, const Spec& spec, std::string_view text) {
  if (spec.precision >= 0) text = CutUtf8(text, static_cast<std::size_t>(spec.precision));
  Emit(out, spec, {}, text, false);
}

void EmitInteger(std::string& out, const Spec& spec, bool negative, unsigned long long magnitude) {
  int base = 10;
  bool upper = false;
  switch (spec.conversion) {
    case 'o': base = 8; break;
    case 'x': base = 16; break;
    case 'X': base = 16, upper = true; break;
    case 'p': base = 16; break;
    default: break;
  }
  char digits[72];
  std::string body;
  if (!(spec.precision == 0 && magnitude == 0)) {
    const auto result = std::to_chars(digits, digits + sizeof digits, magnitude, base);
    body.assign(digits, result.ptr);
    if (upper) std::transform(body.begin(), body.end(), body.begin(), [](char c) { return c >= 'a' && c <= 'f' ? c - 32 : c; });
  }
  if (spec.precision > 0 && body.size() < static_cast<std::size_t>(spec.precision))
    body.insert(0, spec.precision - body.size(), '0');
  std::string prefix;
  const bool isSigned = spec.conversion == 'd' || spec.conversion == 'i';
  if (negative) prefix = "-";
  else if (isSigned && spec.plus) prefix = "+";
  else if (isSigned && spec.space) prefix = " ";
  if (spec.conversion == 'p' || (spec.alternate && base == 16 && magnitude != 0)) prefix += upper ? "0X" : "0x";
  if (spec.alternate && base == 8 && (body.empty() || body[0] != '0')) body.insert(0, 1, '0');
  Emit(out, spec, prefix, body, spec.zero && !spec.left && spec.precision < 0);
}

void EmitDouble(std::string& out, const Spec& spec, double value) {
  const char conversion = spec.conversion;
  const bool upper = conversion == 'F' || conversion == 'E' || conversion == 'G' || conversion == 'A';
  const bool negative = std::signbit(value);
  const double magnitude = std::fabs(value);
  std::string body;
  if (std::isnan(magnitude) || std::isinf(magnitude)) {
    body = std::isnan(magnitude) ? "nan" : "inf";
  } else {
    std::chars_format format = std::chars_format::general;
    // Digits past this many are zeros for every double; the cap bounds the scratch room.
    int precision = std::min(spec.precision < 0 ? 6 : spec.precision, kMaxFloatPrecision);
    switch (conversion) {
      case 'f': case 'F': format = std::chars_format::fixed; break;
      case 'e': case 'E': format = std::chars_format::scientific; break;
      case 'a': case 'A': format = std::chars_format::hex; break;
      default: if (precision == 0) precision = 1; break;
    }
    body.resize(static_cast<std::size_t>(precision) + 400);
    std::to_chars_result result{};
    if (format == std::chars_format::hex && spec.precision < 0)
      result = std::to_chars(body.data(), body.data() + body.size(), magnitude, format);
    else
      result = std::to_chars(body.data(), body.data() + body.size(), magnitude, format, precision);
    body.resize(result.ptr - body.data());
    if (spec.alternate && body.find('.') == std::string::npos && format != std::chars_format::hex) {
      const std::size_t exponent = body.find('e');
      body.insert(exponent == std::string::npos ? body.size() : exponent, 1, '.');
    }
  }
  if (upper) std::transform(body.begin(), body.end(), body.begin(), [](char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; });
  std::string prefix = negative ? "-" : spec.plus ? "+" : spec.space ? " " : "";
  if (conversion == 'a' || conversion == 'A') prefix += upper ? "0X" : "0x";
  Emit(out, spec, prefix, body, spec.zero && !spec.left && std::isfinite(value));
}

// Two's complement of a negative value in the width of its own type.
unsigned long long AsUnsigned(const FormatArg& arg) {
  if (arg.kind() != FormatArg::Kind::Signed) return arg.asUnsigned();
  unsigned long long bits = static_cast<unsigned long long>(arg.asSigned());
  if (arg.size() < sizeof(bits)) bits &= (1ULL << (arg.size() * 8)) - 1;
  return bits;
}

void EmitNumberAsInteger(std::string& out, Spec spec, const FormatArg& arg) {
  const bool isSigned = spec.conversion == 'd' || spec.conversion == 'i';
  switch (arg.kind()) {
    case FormatArg::Kind::Signed:
      if (isSigned) {
        const long long v = arg.asSigned();
        EmitInteger(out, spec, v < 0, v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v));
      } else {
        EmitInteger(out, spec, false, AsUnsigned(arg));
      }
      break;
    case FormatArg::Kind::Unsigned:
    case FormatArg::Kind::Pointer: EmitInteger(out, spec, false, arg.asUnsigned()); break;
    case FormatArg::Kind::Double: {
      const double d = arg.asDouble();
      const double t = std::isnan(d) ? 0.0 : std::trunc(std::clamp(d, -9.2e18, 9.2e18));
      const long long v = static_cast<long long>(t);
      if (isSigned || v >= 0)
        EmitInteger(out, spec, v < 0, v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v));
      else
        EmitInteger(out, spec, false, static_cast<unsigned long long>(v));
      break;
    }
    default: break;
  }
}

void EmitArgument(std::string& out, Spec spec, const FormatArg* arg) {
  if (arg == nullptr) return;
  if (arg->kind() == FormatArg::Kind::Text) {
    if (spec.conversion == 'c') {
      spec.precision = 1;
      EmitText(out, spec, arg->text().substr(0, 1));
    } else {
      EmitText(out, spec, arg->isNullText() ? std::string_view("(null)") : arg->text());
    }
    return;
  }
  switch (spec.conversion) {
    case 'd': case 'i': case 'u': case 'o': case 'x': case 'X': case 'p':
      EmitNumberAsInteger(out, spec, *arg);
      break;
    case 'c': {
      // printf writes the low byte of the value.
      unsigned long long value = AsUnsigned(*arg);
      if (arg->kind() == FormatArg::Kind::Double)
        value = std::isfinite(arg->asDouble()) ? static_cast<unsigned long long>(std::fmod(std::trunc(arg->asDouble()), 256.0) + 256.0) : 0;
      const char c = static_cast<char>(value & 0xFF);
      spec.precision = -1;
      Emit(out, spec, {}, std::string_view(&c, 1), false);
      break;
    }
    case 's':
      // A number under %s: its plain form.
      spec.precision = -1;
      spec.conversion = arg->kind() == FormatArg::Kind::Double ? 'g' : arg->kind() == FormatArg::Kind::Signed ? 'd' : 'u';
      if (spec.conversion == 'g') EmitDouble(out, spec, arg->asDouble());
      else EmitNumberAsInteger(out, spec, *arg);
      break;
    default:  // floating conversions
      if (arg->kind() == FormatArg::Kind::Double) EmitDouble(out, spec, arg->asDouble());
      else if (arg->kind() == FormatArg::Kind::Signed) EmitDouble(out, spec, static_cast<double>(arg->asSigned()));
      else EmitDouble(out, spec, static_cast<double>(arg->asUnsigned()));
      break;
  }
}

}  // namespace

std::string FormatTextArgs(std::string_view format, std::span<const FormatArg> args) {
  std::string out;
  out.reserve(format.size() + 16);
  ArgReader reader(args);
  std::size_t i = 0;
  while (i < format.size()) {
    const std::size_t percent = format.find('%', i);
    if (percent == std::string_view::npos) {
      out += format.substr(i);
      break;
    }
    out += format.substr(i, percent - i);
    i = percent + 1;
    if (i < format.size() && format[i] == '%') {
      out += '%';
      ++i;
      continue;
    }
    Spec spec;
    for (; i < format.size(); ++i) {
      const char c = format[i];
      if (c == '-') spec.left = true;
      else if (c == '+') spec.plus = true;
      else if (c == ' ') spec.space = true;
      else if (c == '#') spec.alternate = true;
      else if (c == '0') spec.zero = true;
      else break;
    }
    if (i < format.size() && format[i] == '*') {
      ++i;
      spec.width = reader.NextInt();
      if (spec.width < 0) spec.left = true, spec.width = -spec.width;
    } else {
      spec.width = ReadNumber(format, i);
    }
    if (i < format.size() && format[i] == '.') {
      ++i;
      if (i < format.size() && format[i] == '*') {
        ++i;
        spec.precision = reader.NextInt();
        if (spec.precision < 0) spec.precision = -1;
      } else {
        spec.precision = ReadNumber(format, i);
      }
    }
    SkipLengthModifier(format, i);
    if (i >= format.size()) {  // a lone "%" at the end stays as it is
      out += format.substr(percent);
      break;
    }
    spec.conversion = format[i++];
    if (std::string_view("diuoxXcsfFeEgGaAp").find(spec.conversion) != std::string_view::npos) {
      EmitArgument(out, spec, reader.Next());
    } else if (spec.conversion == 'n') {
      reader.Next();
    } else {
      out += format.substr(percent, i - percent);
    }
  }
  return out;
}

std::u16string FormatBstrArgs(std::u16string_view format, std::span<const FormatArg> args) {
  return text::Utf8ToUtf16(FormatTextArgs(text::Utf16ToUtf8(format), args));
}

std::u16string FormatNumberWithUnit(double value, std::u16string_view unit) {
  std::string number = "0";
  if (value != 0) {
    // The nudge makes a value just below a fifth decimal print as that decimal.
    number = FormatText("%.05lf", value + std::copysign(0.0000005, value));
    while (!number.empty() && number.back() == '0') number.pop_back();
    if (!number.empty() && number.back() == '.') number.pop_back();
  }
  std::u16string out = text::Utf8ToUtf16(number);
  out += unit;
  return out;
}
