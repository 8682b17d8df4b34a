#include "speech/MathArrayReader.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/codetable/Glyphbank.h"
#include "platform/text/Encoding.h"
#include "platform/xml/Document.h"
#include "platform/xml/NodeList.h"
#include "speech/CharReading.h"
#include "speech/FormulaReadDefine.h"
#include "speech/HissanReader.h"
#include "speech/MathSequenceReader.h"
#include "speech/MathUnitReader.h"
#include "speech/ReadStrings.h"
#include "speech/SpeechHelpers.h"
#include "speech/SpeechLibrary.h"

namespace {

// Code numbers of the code table for the brackets and the written-calculation operators.
constexpr unsigned kNoCode = 0;
constexpr unsigned kLeftParenthesis = 6528, kRightParenthesis = 6529;
constexpr unsigned kLeftCurly = 6530, kRightCurly = 6531;
constexpr unsigned kLeftBracket = 6532, kRightBracket = 6533;
constexpr unsigned kLeftAngle = 6564, kRightAngle = 6565;
constexpr unsigned kVert = 6524, kNorm = 6525;
constexpr unsigned kHissanPlus = 7211, kHissanMinus = 7213, kHissanTimes = 7298, kHissanDiv = 7299;

enum class ArrayKind { Array, Columns, Division };

// What an array's `type` says: its left and right brackets, or the operator of a written
// calculation. A type not listed is an array without brackets.
struct ArrayType {
  std::u16string_view type;
  unsigned left;
  unsigned right;
  ArrayKind kind;
};

constexpr std::array<ArrayType, 11> kArrayTypes = {{
    {u"parenthesis", kLeftParenthesis, kRightParenthesis, ArrayKind::Array},
    {u"curly", kLeftCurly, kRightCurly, ArrayKind::Array},
    {u"bracket", kLeftBracket, kRightBracket, ArrayKind::Array},
    {u"angle", kLeftAngle, kRightAngle, ArrayKind::Array},
    {u"vert", kVert, kVert, ArrayKind::Array},
    {u"norm", kNorm, kNorm, ArrayKind::Array},
    {u"empty", kNoCode, kNoCode, ArrayKind::Array},
    {u"plus", kHissanPlus, kNoCode, ArrayKind::Columns},
    {u"minus", kHissanMinus, kNoCode, ArrayKind::Columns},
    {u"times", kHissanTimes, kNoCode, ArrayKind::Columns},
    {u"div", kHissanDiv, kNoCode, ArrayKind::Division},
}};

constexpr ArrayType kPlainArray{u"", kNoCode, kNoCode, ArrayKind::Array};

const ArrayType& ArrayTypeOf(std::u16string_view type) {
  for (const ArrayType& entry : kArrayTypes) {
    if (entry.type == type) return entry;
  }
  return kPlainArray;
}

// The right bracket that a non-empty `rightpar` puts in place of the type's; a value not
// listed keeps the type's bracket.
unsigned RightBracketOf(std::u16string_view rightpar, unsigned typeRight) {
  for (const ArrayType& entry : kArrayTypes) {
    if (entry.kind == ArrayKind::Array && entry.type == rightpar) return entry.right;
  }
  return typeRight;
}

bool IsArrayElement(const xml::Node& node) {
  return node.isElementNamed(u"MathArray") || node.isElementNamed(u"marray");
}

std::u16string ReadBracket(unsigned code, int chemical) {
  const tagCODEDATA* record = FindCodeData(code);
  if (record == nullptr) return {};
  return ReadOperatorChar(record, record->styleName, chemical, true);
}

// The array's own links, taken out while the array is read as a unit (so that the unit
// reading sees none) and put back after the rows, in their order. Put back on every way
// out: a reading that fails half-way must not lose the scripts of the caller's document.
class DetachedLinks {
 public:
  explicit DetachedLinks(const xml::Node& array) : array_(array) {}
  DetachedLinks(const DetachedLinks&) = delete;
  DetachedLinks& operator=(const DetachedLinks&) = delete;
  ~DetachedLinks() {
    try {
      Restore();
    } catch (const xml::DomError&) {
      // Nothing more can be done while another error is on its way out.
    }
  }
  void Detach() {
    for (const xml::Node& link : array_.selectNodes("./mlink")) {
      links_.push_back(link);
      array_.removeChild(link);
    }
  }
  void Restore() {
    for (; restored_ < links_.size(); ++restored_) array_.appendChild(links_[restored_]);
  }
  const std::vector<xml::Node>& Links() const { return links_; }

 private:
  xml::Node array_;
  std::vector<xml::Node> links_;
  std::size_t restored_ = 0;
};

// Spaces, tabs and commas off both ends (the framing texts of a definition's template).
std::u16string TrimFraming(std::u16string_view text) {
  const auto framing = [](char16_t c) { return c == u' ' || c == u'\t' || c == u','; };
  while (!text.empty() && framing(text.front())) text.remove_prefix(1);
  while (!text.empty() && framing(text.back())) text.remove_suffix(1);
  return std::u16string(text);
}

// --- Row and step labels ---

constexpr std::size_t kLabelLength = 63;

// One integer conversion of a label: "%" [flags] [width] ["." precision] [length] d|i|u.
// Nothing else is taken as a conversion; "*" widths are not, since nothing may be read
// from an argument list that does not exist.
struct IntegerConversion {
  std::size_t length = 0;  // characters of the conversion, 0 when none starts here
  bool leftAlign = false, zeroPad = false, plusSign = false, spaceSign = false;
  std::size_t width = 0;
  bool hasPrecision = false;
  std::size_t precision = 0;
};

bool IsDigitUnit(char16_t c) { return c >= u'0' && c <= u'9'; }

// A number of the format, bounded by the label's room (a longer field is cut anyway).
std::size_t ReadCount(std::u16string_view format, std::size_t& i) {
  std::size_t value = 0;
  while (i < format.size() && IsDigitUnit(format[i])) {
    value = std::min<std::size_t>(value * 10 + static_cast<std::size_t>(format[i] - u'0'), kLabelLength);
    ++i;
  }
  return value;
}

IntegerConversion ParseIntegerConversion(std::u16string_view format, std::size_t start) {
  IntegerConversion c;
  std::size_t i = start + 1;
  for (; i < format.size() && std::u16string_view(u"-0+ #").find(format[i]) != std::u16string_view::npos; ++i) {
    c.leftAlign = c.leftAlign || format[i] == u'-';
    c.zeroPad = c.zeroPad || format[i] == u'0';
    c.plusSign = c.plusSign || format[i] == u'+';
    c.spaceSign = c.spaceSign || format[i] == u' ';
  }
  c.width = ReadCount(format, i);
  if (i < format.size() && format[i] == u'.') {
    ++i;
    c.hasPrecision = true;
    c.precision = ReadCount(format, i);
  }
  for (const std::u16string_view modifier : {u"hh", u"ll", u"h", u"l", u"j", u"z", u"t", u"L", u"q"}) {
    if (format.substr(i).starts_with(modifier)) {
      i += modifier.size();
      break;
    }
  }
  if (i < format.size() && (format[i] == u'd' || format[i] == u'i' || format[i] == u'u')) {
    c.length = i + 1 - start;
  }
  return c;
}

std::u16string FormatInteger(const IntegerConversion& c, int number) {
  std::array<char, 16> buffer{};
  const unsigned magnitude = number < 0 ? 0u - static_cast<unsigned>(number) : static_cast<unsigned>(number);
  const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude).ptr;
  std::u16string digits(buffer.data(), end);
  if (c.hasPrecision && c.precision == 0 && number == 0) digits.clear();
  if (c.hasPrecision && digits.size() < c.precision) digits.insert(0, c.precision - digits.size(), u'0');
  const std::u16string sign = number < 0 ? u"-" : c.plusSign ? u"+" : c.spaceSign ? u" " : u"";
  const std::size_t used = sign.size() + digits.size();
  const std::size_t pad = c.width > used ? c.width - used : 0;
  if (c.leftAlign) return sign + digits + std::u16string(pad, u' ');
  if (c.zeroPad && !c.hasPrecision) return sign + std::u16string(pad, u'0') + digits;
  return std::u16string(pad, u' ') + sign + digits;
}

}  // namespace

std::u16string FormatRowLabel(std::u16string_view format, int number) {
  // The format comes from a file the user may edit: it is never handed to printf. The
  // number goes in for the first integer conversion; "%%" is a percent sign; any other
  // "%" sequence (a second "%d", "%s", "%n", ...) stays as it is written.
  std::u16string label;
  bool numberPut = false;
  for (std::size_t i = 0; i < format.size() && label.size() < kLabelLength + 1;) {
    if (format[i] != u'%') {
      label.push_back(format[i++]);
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == u'%') {
      label.push_back(u'%');
      i += 2;
      continue;
    }
    if (!numberPut) {
      const IntegerConversion conversion = ParseIntegerConversion(format, i);
      if (conversion.length != 0) {
        label += FormatInteger(conversion, number);
        numberPut = true;
        i += conversion.length;
        continue;
      }
    }
    label.push_back(format[i++]);
  }
  if (label.size() > kLabelLength) {
    std::size_t cut = kLabelLength;
    // Never half a surrogate pair.
    if (label[cut - 1] >= 0xD800 && label[cut - 1] <= 0xDBFF) --cut;
    label.resize(cut);
  }
  return label;
}

bool ReadMathArray(const xml::Node& array, std::u16string& output, int useDefinitions, int chemical,
                   const xml::Node& readElementIn) {
  if (!IsArrayElement(array)) return false;
  const CFormulaReadDefine& definitions = chemical == 1 ? ChemicalFormulaDefines() : MainFormulaDefines();
  const xml::NodeList rows = array.selectNodes("MathElem|melem");
  const ArrayType& type = ArrayTypeOf(GetAttributeText(array, "type", u""));
  const unsigned left = type.left;
  const unsigned right =
      type.kind == ArrayKind::Array ? RightBracketOf(GetAttributeText(array, "rightpar", u""), type.right) : kNoCode;

  // A written calculation has readers of its own, which replace the output.
  if (type.kind == ArrayKind::Division) return ReadHissanDivision(array, output, chemical, readElementIn);
  if (type.kind == ArrayKind::Columns) {
    return ReadHissanColumns(array, static_cast<int>(left), output, chemical, readElementIn);
  }

  const tagREADGROUP* group = definitions.FindGroup("array");
  const tagREADDEFINE* match = group != nullptr ? FindConditionalDefine(group, array) : nullptr;
  xml::Node readElement = readElementIn;
  const bool hasRead = !readElement.isNull();

  std::u16string acc;
  if (left != kNoCode && match == nullptr) {
    const std::u16string bracket = ReadBracket(left, chemical);
    if (hasRead) readElement.setAttribute(u"read_begin", bracket);
    acc += u" " + bracket + u" ";
  }

  const std::size_t rowCount = rows.length();
  if (rowCount == 1) {
    ReadMathSequence(rows.item(0), acc, chemical, readElement);
  } else if (rowCount > 1) {
    int number = 1;
    for (const xml::Node& row : rows) {
      acc += FormatRowLabel(number == 1 ? QRDSTR_ReadArrayLineFirst : QRDSTR_ReadArrayLine, number);
      if (hasRead) {
        xml::Node entry = array.ownerDocument().createElement(u"element");
        if (row.hasAttribute(u"element_id")) entry.setAttribute(u"element_id", row.getAttribute(u"element_id"));
        entry.setAttribute(u"sub_id", u"1");
        readElement.appendChild(entry);
      }
      ReadMathSequence(row, acc, chemical, readElement);
      acc += u" ";
      if (static_cast<std::size_t>(number) < rowCount) acc += QRDSTR_ArrayNewLine;
      ++number;
    }
  }

  if (right != kNoCode && match == nullptr) {
    const std::u16string bracket = ReadBracket(right, chemical);
    acc += u" " + bracket + u" ";
    if (hasRead && !bracket.empty()) readElement.setAttribute(u"read_end", bracket);
  } else {
    acc += QRDSTR_ReadOptBoxEnd;
  }

  // The array read as a unit of its bracket's code, without its links; the links are then
  // read on a unit of their own, spoken only through a matching definition.
  std::u16string scripts;
  {
    DetachedLinks links(array);
    links.Detach();
    ReadMathUnit(array, acc, useDefinitions, chemical);
    links.Restore();
    if (!links.Links().empty()) {
      xml::Node unit = array.ownerDocument().createElement(u"munit");
      for (const xml::Node& link : links.Links()) unit.appendChild(link.cloneNode(true));
      ReadMathUnit(unit, scripts, hasRead ? 1 : useDefinitions, chemical);
    }
  }

  if (match == nullptr) {
    output += acc;
    return true;
  }

  std::u16string spoken = text::Utf8ToUtf16(match->GetTemplate(OrvaneVXR_GetReadMode()));
  const std::size_t data = spoken.find(u"%DATA");
  if (hasRead && data != std::u16string::npos) {
    const std::u16string begin = TrimFraming(readElement.getAttribute(u"read_begin") + spoken.substr(0, data));
    const std::u16string end = TrimFraming(readElement.getAttribute(u"read_end") + spoken.substr(data + 5)) + scripts;
    if (!begin.empty()) readElement.setAttribute(u"read_begin", begin);
    if (!end.empty()) readElement.setAttribute(u"read_end", end);
  }
  for (std::size_t at = spoken.find(u"%DATA"); at != std::u16string::npos; at = spoken.find(u"%DATA", at)) {
    spoken.replace(at, 5, acc);
    at += acc.size();
  }
  spoken += scripts;
  output += spoken;
  return true;
}
