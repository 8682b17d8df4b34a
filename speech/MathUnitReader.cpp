#include "speech/MathUnitReader.h"
#include "speech/MathTextRules.h"

#include <array>
#include <string_view>

#include "platform/codetable/CodeData.h"
#include "platform/codetable/Glyphbank.h"
#include "platform/text/Encoding.h"
#include "platform/xml/NodeList.h"
#include "speech/CharReading.h"
#include "speech/FormulaReadDefine.h"
#include "speech/MathReadTable.h"
#include "speech/MathSequenceReader.h"
#include "speech/ReadStrings.h"
#include "speech/SpeechHelpers.h"
#include "speech/SpeechLibrary.h"

namespace {

// Code numbers of the code table that the unit reader treats specially.
constexpr unsigned kCodeNull = 3719;   // says nothing, whatever it carries
constexpr unsigned kCodeLimit = 3210;  // lim
constexpr unsigned kCodeSum = 13299;
constexpr std::array<unsigned, 6> kIntegralCodes = {13281, 13282, 13283, 13284, 13296, 13297};
// Chemical bonds: read without the words of their category.
constexpr std::array<unsigned, 6> kBondCodes = {5303, 5304, 5305, 13495, 13496, 13497};

// The code of an array's brackets, by its type, when the array is read as a unit.
constexpr std::array<std::pair<std::u16string_view, unsigned>, 6> kArrayBracketCodes = {{
    {u"parenthesis", 6528}, {u"curly", 6530}, {u"bracket", 6532}, {u"angle", 6564}, {u"vert", 6524}, {u"norm", 6525}}};

// A sign that the editor's classifier made part of a number ("-" or "+", category
// numeric) keeps its text as its reading but takes the code of its operator, so that
// the definitions of that operator's group can say it as a word: a synthesiser drops a
// hyphen that stands alone, and "- 3" is heard as "3". Null for any other text.
const tagCODEDATA* NumberSignCode(std::u16string_view t) {
  if (t == u"-") return FindEntity("minus", 0, 0, nullptr, 0);
  if (t == u"+") return FindEntity("plus", 0, 0, nullptr, 0);
  return nullptr;
}

// The option strings around a letter (their positions in CategoryOptionStrings()).
constexpr std::size_t kAlphabetBefore = 10;
constexpr std::size_t kAlphabetAfter = 11;

template <std::size_t N>
bool OneOf(unsigned code, const std::array<unsigned, N>& codes) {
  for (unsigned c : codes) {
    if (c == code) return true;
  }
  return false;
}

bool IsArrayElement(const xml::Node& node) {
  return node.isElementNamed(u"marray") || node.isElementNamed(u"MathArray");
}

std::string_view SecondName(const tagCODEDATA* record) {
  return record != nullptr && record->styleName != nullptr ? record->styleName : "";
}

std::u16string ReadLink(const xml::Node& link, int chemical) {
  std::u16string text;
  ReadMathSequence(link, text, chemical, xml::Node());
  return text;
}

// One script spoken between its words: word, " ", content, " ", word, end.
std::u16string Framed(std::u16string_view lead, const char16_t* word, const xml::Node& link, int chemical) {
  std::u16string text(lead);
  text += word;
  text += u' ';
  ReadMathSequence(link, text, chemical, xml::Node());
  text += u' ';
  text += word;
  text += QRDSTR_ReadEnd;
  return text;
}

// A right superscript is compound when something inside it is nested (a fraction, root
// or script whose units lie below another unit); a link without units is simple.
bool IsCompoundLink(const xml::Node& link) {
  for (const xml::Node& unit : link.selectNodes(".//munit|.//MathUnit")) {
    if (!(unit.parentNode() == link)) return true;
  }
  return false;
}

// Whether the unit lies in a detached copy of a paragraph: the top of its tree is an
// element `p` with no document above it. The top is found by walking the parents, since
// the root selection "/" names the document node, never an element. A paragraph being
// read is such a copy, and there a typed space is a plain pause when the math-space read
// mode asks for it; a unit of a document's own tree (whose top is the document node) or
// of any other copy never is.
bool InDetachedParagraph(const xml::Node& unit) {
  xml::Node top = unit;
  for (xml::Node up = unit.parentNode(); !up.isNull(); up = up.parentNode()) top = up;
  return top.isElementNamed(u"p");
}

std::u16string ReadEntityText(tagMATHUNITDATA& record, const xml::Node& unit, const std::u16string& t,
                              const std::u16string& category, int chemical) {
  if (category == u"chemical") {
    record.chemical = 1;
    return LookupCharReading(t, u"", 1);
  }
  const std::string style = text::Utf16ToUtf8(GetAttributeText(unit, "style", u""));
  record.codeData = FindEntity(text::Utf16ToUtf8(t).c_str(), 0, 0, style.c_str(), 0);
  if (record.codeData != nullptr) {
    const bool bond = OneOf(record.codeData->code, kBondCodes);
    return ReadOperatorChar(record.codeData, SecondName(record.codeData), chemical, !bond);
  }
  if (category == u"numeric" && (record.codeData = NumberSignCode(t)) != nullptr) return t;
  return record.reading;
}

// A single character (or an empty text) of the unit, by the unit's category.
std::u16string ReadSingleCharacter(tagMATHUNITDATA& record, const xml::Node& unit, const std::u16string& t,
                                   const std::u16string& category, int chemical) {
  const std::string narrow = text::Utf16ToUtf8(t);
  const std::string style = text::Utf16ToUtf8(GetAttributeText(unit, "style", u""));
  const char* styleName = style.empty() ? nullptr : style.c_str();
  record.codeData = FindEntity(narrow.c_str(), 0, 0, styleName, 0);
  std::u16string reading = record.reading;
  if (category == u"roman" && chemical == 0) {
    if (GetAttributeInt(unit, "large", 0) != 0) reading = QRDSTR_MathLargeAlphabet;
    record.codeData = FindEntity(narrow.c_str(), 0, 0, styleName, 0);
    if (record.codeData != nullptr) reading += ReadOperatorChar(record.codeData, SecondName(record.codeData), 0, true);
    const auto& options = CategoryOptionStrings();
    return options[kAlphabetBefore] + reading + options[kAlphabetAfter];
  }
  if (category == u"numeric") {
    // In detailed reading the separators inside a number are named ("point", "comma"):
    // spoken as a bare mark they are at most a pause, and "1,2" would sound like "1 2".
    if ((t == u"." || t == u",") && OrvaneVXR_GetReadMode() == kReadModeDetailed) {
      if (const tagCODEDATA* separator = FindUnicode(t[0], 0, 0, nullptr)) {
        return ReadOperatorChar(separator, SecondName(separator), chemical, true);
      }
    }
    if (record.codeData != nullptr) return ReadOperatorChar(record.codeData, SecondName(record.codeData), chemical, true);
    record.codeData = NumberSignCode(t);
    return t;
  }
  if (t.empty()) {
    if (record.codeData != nullptr) {
      reading = ReadOperatorChar(record.codeData, SecondName(record.codeData), chemical, true) + u" ";
    }
    return reading;
  }
  const char16_t c = t[0];
  if (c < 0x20 || c > 0x7E) {
    const CMathReadChar* line = MainReadTable().FindByText(t);
    return line != nullptr ? line->GetReading(-1) : t;
  }
  if (record.codeData == nullptr) record.codeData = FindUnicode(c, 0, 0, nullptr);
  if (record.codeData == nullptr) return reading;
  reading = ReadOperatorChar(record.codeData, SecondName(record.codeData), chemical,
                             c == u'.' || category != u"chemical");
  if (OrvaneVXR_GetMathSpaceReadMode() == 0 && record.codeData->unicode == 0x0020 && InDetachedParagraph(unit)) {
    reading = u" ";
  }
  return reading;
}

// The number of characters of a text, a surrogate pair counting as one.
std::size_t CharacterCount(std::u16string_view t) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] >= 0xD800 && t[i] <= 0xDBFF && i + 1 < t.size() && t[i + 1] >= 0xDC00 && t[i + 1] <= 0xDFFF) ++i;
    ++count;
  }
  return count;
}

void TakeLink(tagMATHUNITDATA& record, const xml::Node& link) {
  const std::u16string type = link.getAttribute(u"type");
  const bool second = GetAttributeInt(link, "mode", 0) == 2;
  if (type == u"UPPER" || type == u"upper") {
    record.upper = link;
  } else if (type == u"UNDER" || type == u"under") {
    record.under = link;
  } else if (type == u"LSUP" || type == u"lsup") {
    (second ? record.leftSup2 : record.leftSup) = link;
  } else if (type == u"LSUB" || type == u"lsub") {
    (second ? record.leftSub2 : record.leftSub) = link;
  } else if (type == u"RSUP" || type == u"rsup") {
    (second ? record.rightSup2 : record.rightSup) = link;
  } else if (type == u"RSUB" || type == u"rsub") {
    (second ? record.rightSub2 : record.rightSub) = link;
  }
}

// Whether the unit is a digit (or a point or comma) that continues the number written
// by the numeric units before it. A definition frames a unit with scripts in blanks;
// such a unit's reading must join the digits before it instead, or 10 squared is heard
// as "1 0 squared" and 90 degrees as "9 0 degrees".
bool ContinuesNumber(const xml::Node& unit) {
  if (unit.getAttribute(u"category") != u"numeric") return false;
  const xml::Node before = unit.previousSibling();
  return IsMathUnitElement(before) && before.getAttribute(u"category") == u"numeric" &&
         before.selectSingleNode("mlink").isNull();
}

bool IsNumberPiece(const std::u16string& reading) {
  return reading.size() == 1 && ((reading[0] >= u'0' && reading[0] <= u'9') || reading[0] == u'.' || reading[0] == u',');
}

// A sum's or integral's sign with its limits: "from lower to upper", or "over lower"
// with a lower limit alone; an upper limit alone is not spoken.
std::u16string ReadLimits(const std::u16string& sign, const xml::Node& lower, const xml::Node& upper,
                          const char16_t* from, const char16_t* to, const char16_t* of, int chemical) {
  std::u16string s = sign;
  if (!lower.isNull() && !upper.isNull()) {
    s += u"  ";
    ReadMathSequence(lower, s, chemical, xml::Node());
    s += from;
    ReadMathSequence(upper, s, chemical, xml::Node());
    s += to;
  } else if (!lower.isNull()) {
    s += u" ";
    ReadMathSequence(lower, s, chemical, xml::Node());
    s += of;
  }
  return s;
}

}  // namespace

bool IsMathUnitElement(const xml::Node& node) {
  return node.isElementNamed(u"munit") || node.isElementNamed(u"MathUnit");
}

std::u16string UnitOwnText(const xml::Node& unit) {
  std::u16string text;
  for (xml::Node child = unit.firstChild(); !child.isNull(); child = child.nextSibling()) {
    if (child.nodeType() == xml::NodeType::Text) text += child.nodeValue();
  }
  return text;
}

bool IsTabUnit(const xml::Node& unit) {
  return IsMathUnitElement(unit) && GetAttributeInt(unit, "entity", 0) != 0 && UnitOwnText(unit) == u"Tab";
}

std::uint16_t tagMATHUNITDATA::LinkSet() const {
  std::uint16_t set = 0;
  for (std::uint16_t bit = kLinkUpper; bit <= kLinkRightSub2; bit = static_cast<std::uint16_t>(bit << 1)) {
    if (!Link(bit).isNull()) set |= bit;
  }
  return set;
}

const xml::Node& tagMATHUNITDATA::Link(std::uint16_t bit) const {
  static const xml::Node kNone;
  switch (bit) {
    case kLinkUpper: return upper;
    case kLinkUnder: return under;
    case kLinkLeftSup: return leftSup;
    case kLinkLeftSub: return leftSub;
    case kLinkRightSup: return rightSup;
    case kLinkRightSub: return rightSub;
    case kLinkLeftSup2: return leftSup2;
    case kLinkLeftSub2: return leftSub2;
    case kLinkRightSup2: return rightSup2;
    case kLinkRightSub2: return rightSub2;
    default: return kNone;
  }
}

void AnalyseMathUnit(tagMATHUNITDATA& record, const xml::Node& unit, int chemical) {
  record = tagMATHUNITDATA();
  record.unit = unit;
  record.chemical = chemical;
  if (IsArrayElement(unit)) {
    const std::u16string type = unit.getAttribute(u"type");
    for (const auto& [name, code] : kArrayBracketCodes) {
      if (type == name) record.codeData = FindCodeData(code);
    }
  }
  const std::u16string category = GetAttributeText(unit, "category", u"");
  const bool entityUnit = unit.getAttribute(u"entity") == u"1";
  for (xml::Node child = unit.firstChild(); !child.isNull(); child = child.nextSibling()) {
    switch (child.nodeType()) {
      case xml::NodeType::Element:
        if (child.isElementNamed(u"mlink") || child.isElementNamed(u"MathLink")) TakeLink(record, child);
        break;
      case xml::NodeType::Text: {
        const std::u16string t = child.nodeValue();
        record.reading = entityUnit || CharacterCount(t) > 1 ? ReadEntityText(record, unit, t, category, chemical)
                                                             : ReadSingleCharacter(record, unit, t, category, chemical);
        break;
      }
      case xml::NodeType::EntityReference:
        record.codeData = FindEntity(text::Utf16ToUtf8(child.nodeName()).c_str(), 0, 0, nullptr, 0);
        record.reading = record.codeData != nullptr
                             ? ReadOperatorChar(record.codeData, SecondName(record.codeData), chemical, true)
                             : std::u16string();
        break;
      default:
        break;
    }
  }
  if (record.reading.empty()) record.reading = u" ";
  const std::u16string alt = GetAttributeText(unit, "alt_text", u"");
  if (!alt.empty()) record.reading = alt;
  record.prefix.clear();
}

bool ReadMathUnit(const xml::Node& unit, std::u16string& output, int useDefinitions, int chemical) {
  if (!IsMathUnitElement(unit) && !IsArrayElement(unit)) return false;
  const CFormulaReadDefine& defines = chemical == 1 ? ChemicalFormulaDefines() : MainFormulaDefines();
  tagMATHUNITDATA record;
  AnalyseMathUnit(record, unit, chemical);
  const tagCODEDATA* code = record.codeData;
  if (code != nullptr && code->code == kCodeNull) return true;
  if (useDefinitions == 0) {
    output += record.prefix + record.reading;
    return true;
  }
  if (code != nullptr && code->IsFractional()) {
    // The order Speech > Fraction Reading chose, for the definitions that read a fraction
    // the other way than the language's own.
    xml::Node(unit).setAttribute(std::u16string_view(u"order"),
                                 OrvaneVXR_GetFracReadMode() != 0 ? u"numerator" : u"denominator");
  }
  if (code != nullptr) {
    std::u16string r;
    if (const tagREADGROUP* group = defines.FindGroup(code->entityName != nullptr ? code->entityName : "")) {
      r = ApplyFormulaReadDefine(group, record, useDefinitions, 1, chemical, 1);
      output += r;
    }
    if (r.empty()) {
      if (const tagREADGROUP* extension = defines.FindGroup("extension")) {
        r = ApplyFormulaReadDefine(extension, record, useDefinitions, 1, chemical, 0);
        output += r;
      }
    }
    if (!r.empty()) return true;

    if (code->IsFractional()) {
      output += ReadFractionUnit(record, chemical) + u" ";
      return true;
    }
    if (code->IsSqrt()) {
      output += ReadRadicalUnit(record, chemical) + u" ";
      return true;
    }
    if (code->code == kCodeSum) {
      output += ReadSumUnit(record, chemical) + u" ";
      return true;
    }
    if (OneOf(code->code, kIntegralCodes)) {
      output += ReadIntegralUnit(record, chemical) + u" ";
      return true;
    }
    if (code->code == kCodeLimit) {
      output += ReadLimitUnit(record, chemical) + u" ";
      return true;
    }
  }
  if (const tagREADGROUP* fallback = defines.FindGroup("default")) {
    std::u16string r = ApplyFormulaReadDefine(fallback, record, useDefinitions, 1, chemical, 1);
    if (ContinuesNumber(unit)) r.erase(0, r.find_first_not_of(u' '));
    // An operator's or accent's reading is kept apart from what follows.
    const bool spaced = code != nullptr && code->category != nullptr &&
                        (code->category->flags & (CODECAT_OPERATOR | CODECAT_ACCENT)) != 0;
    if (spaced && r.size() > 1 && r.back() != u' ') r += u' ';
    output += r;
    // A digit followed by a comma: the mark that the last tidying turns into " , ", so
    // that "1," is not heard as part of a longer number.
    const std::size_t n = output.size();
    if (n > 2 && output[n - 1] == u',' && output[n - 2] >= u'0' && output[n - 2] <= u'9') output += u"\",\"";
    return true;
  }
  // Without definitions the digits, points and commas of a number run together.
  output += record.reading + ReadUnitScripts(record, chemical);
  if (!IsNumberPiece(record.reading)) output += u' ';
  return true;
}

std::u16string ReadUnitScripts(tagMATHUNITDATA& record, int chemical) {
  std::u16string s;
  if (!record.leftSup.isNull()) s += Framed(u"", QRDSTR_ReadLsup2, record.leftSup, chemical);
  if (!record.leftSub.isNull()) s += Framed(u"", QRDSTR_ReadLsub2, record.leftSub, chemical);
  if (!record.upper.isNull()) s += Framed(u"", QRDSTR_ReadRsup2, record.upper, chemical);
  if (!record.under.isNull()) s += Framed(u"", QRDSTR_ReadRsub2, record.under, chemical);
  if (!record.rightSup.isNull()) {
    if (IsCompoundLink(record.rightSup)) {
      s += Framed(QRDSTR_ReadRight, QRDSTR_ReadRsup2, record.rightSup, chemical);
    } else {
      // A simple power: "x squared", "f prime" need no closing word.
      const std::u16string content = ReadLink(record.rightSup, chemical);
      s += QRDSTR_ReadOptRad1;
      s += content;
      const bool named = content == QRDSTR_ReadOptPrime || content == QRDSTR_ReadOptDprime ||
                         content == QRDSTR_ReadOptTprime || content == QRDSTR_ReadOptCubed ||
                         content == QRDSTR_ReadOptSquared;
      if (!named) s += QRDSTR_ReadRsup1;
    }
  }
  if (!record.rightSub.isNull()) {
    if (OrvaneVXR_GetReadMode() == kReadModeDetailed) {
      s += u" " + ReadLink(record.rightSub, chemical) + u" ";
    } else {
      s += Framed(QRDSTR_ReadRight, QRDSTR_ReadRsub2, record.rightSub, chemical);
    }
  }
  return s;
}

std::u16string ReadFractionUnit(tagMATHUNITDATA& record, int chemical) {
  const xml::Node& numerator = record.upper;
  const xml::Node& denominator = record.under;
  // Framed by the fraction sign's own words in the table's language.
  const std::u16string name = TrimSpaces(record.reading);
  std::u16string s = name + u" ";
  if (!numerator.isNull() && !denominator.isNull()) {
    const bool numeratorFirst = OrvaneVXR_GetFracReadMode() != 0;
    ReadMathSequence(numeratorFirst ? numerator : denominator, s, chemical, xml::Node());
    s += numeratorFirst ? QRDSTR_ReadOptOver : QRDSTR_ReadOptFracRead;
    ReadMathSequence(numeratorFirst ? denominator : numerator, s, chemical, xml::Node());
  } else if (!denominator.isNull()) {
    s += QRDSTR_ReadOptFracDenom;
    ReadMathSequence(denominator, s, chemical, xml::Node());
    s += QRDSTR_ReadOptFracDenomEnd;
  } else if (!numerator.isNull()) {
    s += QRDSTR_ReadOptFracNum;
    ReadMathSequence(numerator, s, chemical, xml::Node());
    s += QRDSTR_ReadOptFracNumEnd;
  }
  return s + u" " + name + QRDSTR_ReadEnd;
}

std::u16string ReadRadicalUnit(tagMATHUNITDATA& record, int chemical) {
  std::u16string s;
  if (!record.leftSup.isNull()) {
    // With an index the words say the root; the sign's own reading would repeat it.
    ReadMathSequence(record.leftSup, s, chemical, xml::Node());
    s += QRDSTR_ReadOptRadicalPow;
    if (!record.under.isNull()) ReadMathSequence(record.under, s, chemical, xml::Node());
    s += QRDSTR_ReadOptRadicalPow2;
    s += QRDSTR_ReadEnd;
  } else if (!record.under.isNull()) {
    s = record.reading + u" ";
    ReadMathSequence(record.under, s, chemical, xml::Node());
    s += u"  " + TrimSpaces(record.reading);
    s += QRDSTR_ReadEnd;
  }
  record.leftSup = xml::Node();
  record.under = xml::Node();
  return s + ReadUnitScripts(record, chemical);
}

std::u16string ReadSumUnit(tagMATHUNITDATA& record, int chemical) {
  std::u16string s = ReadLimits(record.reading, record.under, record.upper, QRDSTR_ReadOptSumFrom, QRDSTR_ReadOptSumTo,
                                QRDSTR_ReadOptSumOf, chemical);
  record.upper = xml::Node();
  record.under = xml::Node();
  return s + ReadUnitScripts(record, chemical);
}

std::u16string ReadIntegralUnit(tagMATHUNITDATA& record, int chemical) {
  std::u16string s = ReadLimits(record.reading, record.rightSub, record.rightSup, QRDSTR_ReadOptIntFrom,
                                QRDSTR_ReadOptIntTo, QRDSTR_ReadOptIntOf, chemical);
  record.rightSup = xml::Node();
  record.rightSub = xml::Node();
  return s + ReadUnitScripts(record, chemical) + u",";
}

std::u16string ReadLimitUnit(tagMATHUNITDATA& record, int chemical) {
  std::u16string s = record.reading;
  if (!record.under.isNull()) {
    s += QRDSTR_ReadOptLimOf;
    ReadMathSequence(record.under, s, chemical, xml::Node());
    s += u" ";
  }
  return s;
}
