#include "speech/MathArrayReader.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/codetable/CodeData.h"
#include "platform/codetable/Glyphbank.h"
#include "platform/text/CharClass.h"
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

// --- One row in brackets ---
//
// An array of one row, with brackets and without a column separator, is what \left( ...
// \right) makes: a bracketed expression, not a matrix. It is read as if its brackets had
// been typed as units around the row, so that it says what typed brackets say: "open
// paren x plus 1 close paren squared"; bars as an absolute value or a norm, through the
// definitions of the groups "vert" and "Vert"; a mixed pair (a half-open interval) with
// each bracket of its own kind; and the array's scripts as scripts of its closing
// bracket, which is where they are drawn. A closing bar without an opening one (an
// evaluation bar) keeps its limits the same way.

// Whether the row holds a Tab unit, which separates the entries of a matrix row: (1 2)
// with a separator stays a row vector.
bool HoldsColumnSeparator(const xml::Node& row) {
  for (xml::Node child = row.firstChild(); !child.isNull(); child = child.nextSibling()) {
    if (IsTabUnit(child)) return true;
  }
  return false;
}

// Whether bars around the row enclose more than one plain term: an operator, or letters
// and digits together, among its units (the rule by which typed bars are paired).
bool EnclosesPolynomial(const xml::Node& row) {
  bool roman = false, numeric = false, operators = false;
  for (xml::Node child = row.firstChild(); !child.isNull(); child = child.nextSibling()) {
    if (child.nodeType() != xml::NodeType::Element) continue;
    const std::u16string category = child.getAttribute(u"category");
    roman = roman || category == u"roman";
    numeric = numeric || category == u"numeric";
    operators = operators || category == u"binary operator";
  }
  return (roman && numeric) || operators;
}

// The marks that typed units carry for the shape of their scripts, given to a bracket
// unit made here from the links it takes: per link type, "digit" (digits only),
// "simple" (letters and digits) or "polynomial" (with an operator or a nested script),
// the joined run texts of the script as "<type>_text", and "prime" for a prime.
void MarkScriptShapes(xml::Node& unit) {
  for (xml::Node link = unit.firstChild(); !link.isNull(); link = link.nextSibling()) {
    if (!link.isElementNamed(u"mlink") && !link.isElementNamed(u"MathLink")) continue;
    const std::u16string type = text::ToLower(link.getAttribute(u"type"));
    if (type.empty()) continue;
    int seen = 0, letters = 0, digits = 0;
    bool polynomial = false;
    std::u16string joined;
    for (xml::Node part = link.firstChild(); !part.isNull(); part = part.nextSibling()) {
      if (!IsMathUnitElement(part)) continue;
      const std::u16string category = part.getAttribute(u"category");
      ++seen;
      letters += category == u"roman" ? 1 : 0;
      digits += category == u"numeric" ? 1 : 0;
      polynomial = polynomial || category == u"relative operator" || category == u"binary operator" ||
                   !part.selectSingleNode("mlink").isNull();
      joined += part.getAttribute(u"uniform_text");
    }
    if (polynomial) {
      unit.setAttribute(type, u"polynomial");
    } else if (digits == seen) {
      unit.setAttribute(type, u"digit");
    } else if (letters + digits == seen) {
      unit.setAttribute(type, u"simple");
    }
    if (!joined.empty()) unit.setAttribute(type + u"_text", joined);
    const xml::Node first = link.firstChild();
    if (type == u"rsup" && !first.isNull()) {
      const std::u16string t = UnitOwnText(first);
      if (t == u"prime" || t == u"doubleprime" || t == u"tripleprime") unit.setAttribute(type, u"prime");
    }
  }
}

// A bracket as a typed unit of the array's document; null for a code the table lacks.
xml::Node BracketUnit(const xml::Node& array, unsigned code) {
  const tagCODEDATA* record = FindCodeData(code);
  if (record == nullptr) return {};
  xml::Node unit = array.ownerDocument().createElement(u"munit");
  unit.setAttribute("entity", "1");
  unit.setAttribute("category", text::ToLower(std::string_view(record->CategoryName())));
  unit.setAttribute("entity_text", record->entityName);
  unit.appendNewText(std::string_view(record->entityName));
  return unit;
}

bool IsBar(unsigned code) { return code == kVert || code == kNorm; }

// The left and right brackets of a bracketed row (kNoCode where a side has none); false
// for an array that is no bracketed row.
bool BracketedRowCodes(const xml::Node& array, unsigned& left, unsigned& right) {
  if (!IsArrayElement(array)) return false;
  const ArrayType& type = ArrayTypeOf(GetAttributeText(array, "type", u""));
  if (type.kind != ArrayKind::Array) return false;
  left = type.left;
  right = RightBracketOf(GetAttributeText(array, "rightpar", u""), type.right);
  const xml::NodeList rows = array.selectNodes("MathElem|melem");
  return rows.length() == 1 && (left != kNoCode || right != kNoCode) && !HoldsColumnSeparator(rows.item(0));
}

// One bracket of a bracketed row as the line reading reads it: a typed unit, a bar of a
// pair marked as the opening or closing bar (and the pair as enclosing more than one
// term), without the array's scripts. Null for no bracket.
xml::Node RowBracketUnit(const xml::Node& array, unsigned left, unsigned right, bool closing) {
  const unsigned code = closing ? right : left;
  xml::Node unit = BracketUnit(array, code);
  if (unit.isNull() || !(left == right && IsBar(left))) return unit;
  unit.setAttribute(closing ? u"rightpar" : u"leftpar", unit.getAttribute(u"entity_text"));
  if (EnclosesPolynomial(array.selectSingleNode("MathElem|melem"))) unit.setAttribute("type", "polynomial");
  return unit;
}

void ReadBracketedRow(const xml::Node& array, const xml::Node& row, unsigned left, unsigned right,
                      std::u16string& output, int chemical, xml::Node& readElement) {
  // The units are made on a copy of the row; the caller's document is not changed.
  xml::Node sequence = row.cloneNode(true);
  if (xml::Node open = RowBracketUnit(array, left, right, false); !open.isNull()) {
    sequence.insertBefore(open, sequence.firstChild());
  }
  xml::Node close = RowBracketUnit(array, left, right, true);
  if (close.isNull()) close = array.ownerDocument().createElement(u"munit");
  const xml::NodeList links = array.selectNodes("./mlink|./MathLink");
  for (const xml::Node& link : links) close.appendChild(link.cloneNode(true));
  MarkScriptShapes(close);
  // Without a closing bracket the unit stands only to carry the scripts.
  if (right != kNoCode || links.length() > 0) sequence.appendChild(close);

  if (!readElement.isNull()) {
    if (left != kNoCode) readElement.setAttribute(u"read_begin", ReadBracket(left, chemical));
    if (right != kNoCode) readElement.setAttribute(u"read_end", ReadBracket(right, chemical));
  }
  ReadMathSequence(sequence, output, chemical, xml::Node());
}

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

namespace {

// Whether the array's template of the current read mode says its own end ("end matrix"
// after %DATA): then the rows end without the general end of a group.
bool TemplateClosesItself(const tagREADDEFINE* match) {
  if (match == nullptr) return false;
  const std::string spoken = match->GetTemplate(OrvaneVXR_GetReadMode());
  const std::size_t data = spoken.find("%DATA");
  if (data == std::string::npos) return false;
  return spoken.find_first_not_of(" \t", data + 5) != std::string::npos;
}

}  // namespace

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

  xml::Node readElement = readElementIn;
  if (IsBracketedRow(array)) {
    ReadBracketedRow(array, rows.item(0), left, right, output, chemical, readElement);
    return true;
  }

  const tagREADGROUP* group = definitions.FindGroup("array");
  const tagREADDEFINE* match = group != nullptr ? FindConditionalDefine(group, array) : nullptr;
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
  } else if (!TemplateClosesItself(match)) {
    acc += QRDSTR_ReadOptBoxEnd;
  } else {
    while (!acc.empty() && acc.back() == u' ') acc.pop_back();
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
    // The scripts were read to be spoken: an array's limits or power are part of it.
    output += acc + scripts;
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

bool IsBracketedRow(const xml::Node& array) {
  unsigned left = kNoCode, right = kNoCode;
  return BracketedRowCodes(array, left, right);
}

xml::Node BracketedRowBracket(const xml::Node& array, bool closing) {
  unsigned left = kNoCode, right = kNoCode;
  if (!BracketedRowCodes(array, left, right)) return {};
  xml::Node unit = RowBracketUnit(array, left, right, closing);
  // Said alone, a bar of a pair names the start or the end of the whole in every mode:
  // the short forms ("absolute value of x," or a bare pause) lean on the words around.
  if (!unit.isNull() && (unit.hasAttribute(u"leftpar") || unit.hasAttribute(u"rightpar"))) {
    unit.setAttribute("type", "polynomial");
  }
  return unit;
}
