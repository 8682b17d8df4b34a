// Written calculations read aloud: column addition, subtraction and multiplication, and
// long division. The rows are classified (operands, steps, result, divisor, dividend,
// quotient, remainder) and spoken with their words from the read-setting file.
#pragma once

#include <string>
#include <vector>

#include "platform/xml/Node.h"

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

bool CountPaddingSpaces(const xml::Node& row, tagHISSANROW& data);
bool SpaceOutStepRows(std::vector<tagHISSANROW>& rows);
void ApplyStepSpaces(std::vector<tagHISSANROW>& rows, bool trailingMode);
std::u16string RepeatText(std::u16string_view text, int count);
// A step label from its reading string: the step number put for the first printf
// conversion, nothing else of the string read as a format.
std::u16string FormatStepLabel(std::u16string_view format, int number);
