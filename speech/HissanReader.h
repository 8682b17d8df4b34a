// Written calculations read aloud: column addition, subtraction and multiplication, and
// long division. The rows are classified (operands, steps, result, divisor, dividend,
// quotient, remainder) and spoken with their words from the read-setting file.
#pragma once

#include <string>
#include <vector>

#include "platform/xml/Node.h"

// One row of a calculation as it is read. The division reader reorders its rows into
// reading order; baseline, element id and sub id are the `element` entry it writes.
struct tagHISSANROW {
  int kind = 0;  // 0 operand or plain row, 1 step, 2 result (quotient), 3 remainder
  std::u16string prefix;
  std::u16string reading;
  int leadingSpaces = 0;
  int trailingSpaces = 0;
  bool baseline = false;
  int elementId = 0;
  int subId = 0;
};

// Both replace the output with the calculation's reading; false (output unchanged) for an
// array without rows. operatorCode is 7211 (plus), 7213 (minus) or 7298 (times).
bool ReadHissanColumns(const xml::Node& array, int operatorCode, std::u16string& output, int chemical,
                       const xml::Node& readElement);
bool ReadHissanDivision(const xml::Node& array, std::u16string& output, int chemical, const xml::Node& readElement);

// The units after the last separator (Tab, cdots, an ellipsis or a middle dot) of a
// quotient row moved into a new `melem`, and every separator taken out of the row; null,
// the row unchanged, when it has no separator.
xml::Node SplitOffRemainder(xml::Node quotient);
// A remainder (kind 3, the last row) that reads as 0, blanks, commas and pause marks
// aside, is spoken by the zero-remainder words alone.
void MarkZeroRemainder(std::vector<tagHISSANROW>& rows);

// The space units (text exactly " ") at the start and at the end of the row, any depth;
// true when there are some.
bool CountPaddingSpaces(const xml::Node& row, tagHISSANROW& data);
// True when every reading is ASCII digits, "." and " " only; then every step row's digits
// are spaced out.
bool SpaceOutStepRows(std::vector<tagHISSANROW>& rows);
// A step row's column shift in step-space words: after it (trailing mode, the column
// calculations) or before it (the division), each followed or preceded by a comma.
void ApplyStepSpaces(std::vector<tagHISSANROW>& rows, bool trailingMode);
std::u16string RepeatText(std::u16string_view text, int count);
// A step label from its reading string, by the rule of FormatRowLabel.
std::u16string FormatStepLabel(std::u16string_view format, int number);
// What is said before a step row: a blank, the step label, a comma and a blank.
std::u16string StepPrefix(int step);
