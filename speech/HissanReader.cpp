#include "speech/HissanReader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <utility>

#include "platform/text/CharClass.h"
#include "platform/xml/Document.h"
#include "platform/xml/NodeList.h"
#include "speech/MathArrayReader.h"
#include "speech/MathSequenceReader.h"
#include "speech/MathTextRules.h"
#include "speech/ReadStrings.h"
#include "speech/SpeechHelpers.h"

namespace {

constexpr int kOperatorPlus = 7211, kOperatorMinus = 7213, kOperatorTimes = 7298;

enum RowKind { kOperandRow = 0, kStepRow = 1, kResultRow = 2, kRemainderRow = 3 };

// The step-space words are spoken only once a read-setting file has given them a text.
bool StepSpaceWordsGiven() { return QRDSTR_ReadHissanStepSpace[0] != u'\0'; }

std::u16string OperatorWord(int operatorCode) {
  switch (operatorCode) {
    case kOperatorPlus: return QRDSTR_ReadHissanPlus;
    case kOperatorMinus: return QRDSTR_ReadHissanMinus;
    case kOperatorTimes: return QRDSTR_ReadHissanTimes;
    default: return {};
  }
}

std::u16string NumberText(int value) {
  std::array<char, 16> digits{};
  char* end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
  return std::u16string(digits.data(), end);
}

// Every digit (of any script, full-width ones included) followed by one space.
std::u16string SpaceAfterEveryDigit(std::u16string_view reading) {
  std::u16string out;
  out.reserve(reading.size() * 2);
  for (const char16_t c : reading) {
    out.push_back(c);
    if (text::IsDigit(c)) out.push_back(u' ');
  }
  return out;
}

// A remainder that reads as the number 0 (blanks, commas and the pause marks aside).
bool ReadsAsZero(std::u16string_view reading) {
  std::u16string kept;
  for (const char16_t c : reading) {
    if (c != u' ' && c != u',' && c != u'\u25CF' && c != u'\u25B2') kept.push_back(c);
  }
  return kept == u"0";
}

// A BEL 3 data block that a row's reading carries goes before its prefix too, so that the
// block comes before the operator or step words.
std::u16string SpokenRows(std::vector<tagHISSANROW>& rows) {
  std::u16string total;
  for (tagHISSANROW& row : rows) {
    if (!row.prefix.empty()) row.prefix = ExtractBel3Block(row.reading) + row.prefix;
    total += row.prefix + row.reading;
  }
  return total;
}

xml::Node NewEntry(xml::Node readElement, int elementId, int subId, bool baseline) {
  xml::Node entry = readElement.appendNewElement(u"element");
  entry.setAttribute(u"element_id", NumberText(elementId));
  entry.setAttribute(u"sub_id", NumberText(subId));
  if (baseline) entry.setAttribute(u"baseline", u"1");
  return entry;
}

}  // namespace

std::u16string RepeatText(std::u16string_view text, int count) {
  std::u16string out;
  for (int i = 0; i < count; ++i) out += text;
  return out;
}

std::u16string FormatStepLabel(std::u16string_view format, int number) { return FormatRowLabel(format, number); }

std::u16string StepPrefix(int step) {
  // The comma and the blank after it keep the label's number apart from the row's first
  // digit: "step 1,1 1 5" is heard as one number run into the next.
  return u" " + FormatStepLabel(QRDSTR_ReadHissanStep, step) + u", ";
}

bool CountPaddingSpaces(const xml::Node& row, tagHISSANROW& data) {
  const xml::NodeList units = row.selectNodes(".//munit");
  std::vector<bool> isSpace;
  isSpace.reserve(units.length());
  for (const xml::Node& unit : units) {
    const xml::Node text = unit.selectSingleNode("text()");
    isSpace.push_back(!text.isNull() && text.nodeValue() == u" ");
  }
  const auto firstNonSpace = std::find(isSpace.begin(), isSpace.end(), false);
  const auto lastNonSpace = std::find(isSpace.rbegin(), isSpace.rend(), false);
  const int leading = static_cast<int>(firstNonSpace - isSpace.begin());
  const int trailing = static_cast<int>(lastNonSpace - isSpace.rbegin());
  data.leadingSpaces = leading;
  data.trailingSpaces = trailing;
  return leading > 0 || trailing > 0;
}

bool SpaceOutStepRows(std::vector<tagHISSANROW>& rows) {
  for (const tagHISSANROW& row : rows) {
    for (const char16_t c : row.reading) {
      if (!((c >= u'0' && c <= u'9') || c == u'.' || c == u' ')) return false;
    }
  }
  for (tagHISSANROW& row : rows) {
    if (row.kind == kStepRow && !row.reading.empty()) row.reading = SpaceOutDigits(row.reading);
  }
  return true;
}

void ApplyStepSpaces(std::vector<tagHISSANROW>& rows, bool trailingMode) {
  for (tagHISSANROW& row : rows) {
    if (row.kind != kStepRow) continue;
    row.reading = TrimSpaces(row.reading);
    if (trailingMode) {
      if (row.trailingSpaces > 0) row.reading += u"," + RepeatText(QRDSTR_ReadHissanStepSpace, row.trailingSpaces);
    } else if (row.leadingSpaces > 0) {
      row.reading = RepeatText(QRDSTR_ReadHissanStepSpace, row.leadingSpaces) + u"," + row.reading;
    }
  }
}

xml::Node SplitOffRemainder(xml::Node quotient) {
  const xml::NodeList separators =
      quotient.selectNodes(u"./munit[(text()='Tab')||(text()='cdots')||(text()='\u2026')||(text()='\u30FB')]");
  if (separators.length() == 0) return {};
  xml::Node remainder = quotient.ownerDocument().createElement(u"melem");
  for (xml::Node next = separators.item(separators.length() - 1).nextSibling();
       !next.isNull() && next.nodeType() == xml::NodeType::Element;) {
    const xml::Node moving = next;
    next = next.nextSibling();
    remainder.appendChild(moving);
  }
  for (const xml::Node& separator : separators) quotient.removeChild(separator);
  return remainder;
}

void MarkZeroRemainder(std::vector<tagHISSANROW>& rows) {
  if (rows.empty() || rows.back().kind != kRemainderRow || !ReadsAsZero(rows.back().reading)) return;
  rows.back().reading.clear();
  rows.back().prefix = QRDSTR_ReadHissanModZero;
}

bool ReadHissanColumns(const xml::Node& array, int operatorCode, std::u16string& output, int chemical,
                       const xml::Node& readElement) {
  const xml::NodeList elements = array.selectNodes("MathElem|melem");
  const int n = static_cast<int>(elements.length());
  if (n == 0) return false;
  std::vector<tagHISSANROW> rows(static_cast<std::size_t>(n));

  // Rows down to the baseline are operands; below it come the steps (partial products)
  // and, last, the result. A single row below the baseline is the result itself.
  bool afterBaseline = false;
  int rowsAfterBaseline = 0;
  int step = 0;
  int i = 0;
  for (const xml::Node& element : elements) {
    tagHISSANROW& row = rows[static_cast<std::size_t>(i)];
    const int baseline = GetAttributeInt(element, "baseline", -1);
    xml::Node entry;
    if (!readElement.isNull()) entry = NewEntry(readElement, i + 1, 1, baseline > 0);
    CountPaddingSpaces(element, row);

    const bool last = i == n - 1;
    std::u16string_view elementType;
    if (i == 0) {
      elementType = u"valie";
    } else if (!afterBaseline) {
      row.prefix = u" " + OperatorWord(operatorCode) + u" ";
      elementType = u"valie";
    } else if ((step >= 2 && last) || rowsAfterBaseline == 1) {
      if (element.hasChildNodes()) {
        row.kind = kResultRow;
        row.prefix = QRDSTR_ReadHissanEqual;
      }
      elementType = u"result";
    } else if (!last || step % 2 == 1) {
      ++step;
      row.kind = kStepRow;
      row.prefix = StepPrefix(step);
      elementType = u"step";
    }
    if (!entry.isNull() && !elementType.empty()) entry.setAttribute(u"element_type", elementType);

    if (baseline > 0) {
      afterBaseline = true;
      rowsAfterBaseline = n - i - 1;  // the baseline row itself is still an operand
    }
    ReadMathSequence(element, row.reading, chemical, xml::Node());
    if (row.kind == kStepRow && IsNumberText(row.reading, true, true)) row.reading = SpaceAfterEveryDigit(row.reading);
    if (!entry.isNull()) entry.setText(row.prefix + row.reading);
    ++i;
  }

  if (SpaceOutStepRows(rows) && StepSpaceWordsGiven()) ApplyStepSpaces(rows, true);
  output = SpokenRows(rows);
  return true;
}

bool ReadHissanDivision(const xml::Node& array, std::u16string& output, int chemical, const xml::Node& readElement) {
  const xml::NodeList sources = array.selectNodes("MathElem|melem");
  const std::size_t n = sources.length();
  if (n == 0) return false;

  // In the markup: divisor, dividend, quotient, then the lines of the working, possibly
  // ending with the remainder. The reader works on copies of the rows, since it takes the
  // quotient's separators out: the caller's document stays as it was. One slot more for
  // a remainder written after the quotient.
  std::vector<xml::Node> elements(n + 1);
  std::vector<tagHISSANROW> rows(n + 1);
  std::size_t i = 0;
  for (const xml::Node& source : sources) {
    elements[i] = source.cloneNode(true);
    tagHISSANROW& row = rows[i];
    row.kind = i < 2 ? kOperandRow : i == 2 ? kResultRow : kStepRow;
    row.baseline = GetAttributeInt(source, "baseline", 0) > 0;
    row.elementId = static_cast<int>(i) + 1;
    row.subId = 1;
    ++i;
  }

  // The dividend is read first, then the divisor.
  if (n > 1) {
    std::swap(elements[0], elements[1]);
    rows[1].prefix = QRDSTR_ReadHissanDiv;
  }
  // The quotient moves to the last place; the lines of the working become steps 1, 2, ...
  if (n > 3) {
    rows[2].prefix = QRDSTR_ReadHissanEqual;
    rows[2].kind = kResultRow;
    rows[n - 1].elementId = rows[2].elementId;
    rows[n - 1].subId = rows[2].subId + 1;
    for (std::size_t j = 2; j < n - 1; ++j) {
      std::swap(elements[j], elements[j + 1]);
      std::swap(rows[j], rows[j + 1]);
      rows[j].prefix = StepPrefix(static_cast<int>(j) - 1);
    }
  } else if (n == 3) {
    rows[2].prefix = QRDSTR_ReadHissanEqual;
  }
  // An odd count above four ends with the remainder, which is read after the quotient.
  if (n > 4 && n % 2 == 1) {
    std::swap(elements[n - 2], elements[n - 1]);
    std::swap(rows[n - 2], rows[n - 1]);
    rows[n - 1].kind = kRemainderRow;
    rows[n - 1].prefix = QRDSTR_ReadHissanMod;
  }

  // A remainder written in the quotient's row after a separator (Tab, cdots, an ellipsis
  // or a middle dot) is split off; it gets a row of its own unless there is one already.
  std::size_t count = n;
  std::size_t quotient = n;
  if (rows[n - 1].kind == kResultRow) {
    quotient = n - 1;
  } else if (n >= 2 && rows[n - 2].kind == kResultRow) {
    quotient = n - 2;
  }
  if (quotient < n) {
    xml::Node remainder = SplitOffRemainder(elements[quotient]);
    if (!remainder.isNull() && quotient == n - 1) {
      elements[n] = remainder;
      rows[n].kind = kRemainderRow;
      rows[n].prefix = QRDSTR_ReadHissanMod;
      count = n + 1;
    }
  }
  elements.resize(count);
  rows.resize(count);

  for (std::size_t r = 0; r < count; ++r) {
    ReadMathSequence(elements[r], rows[r].reading, chemical, xml::Node());
    CountPaddingSpaces(elements[r], rows[r]);
  }
  MarkZeroRemainder(rows);
  if (SpaceOutStepRows(rows) && StepSpaceWordsGiven()) ApplyStepSpaces(rows, false);

  output = SpokenRows(rows);
  if (!readElement.isNull()) {
    for (const tagHISSANROW& row : rows) {
      NewEntry(readElement, row.elementId, row.subId, row.baseline).setText(row.prefix + row.reading);
    }
  }
  return true;
}
