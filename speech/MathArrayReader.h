// The formula reader's arrays: a `marray` read with its brackets, row labels, rows and
// scripts, or framed by a definition of the group "array"; written calculations go to
// the written-calculation readers. With a read element of the reading markup, the spoken
// opening and closing texts and one `element` entry per row are recorded in it.
#pragma once

#include <string>

#include "platform/xml/Node.h"

// Appends the array's reading (a written calculation replaces the output). False, with
// nothing done, for a node that is not an array; a calculation gives its reader's result.
bool ReadMathArray(const xml::Node& array, std::u16string& output, int useDefinitions, int chemical,
                   const xml::Node& readElement);
// The row label of a row (1-based) from its reading string, which a user may edit: the
// number is put, in decimal, for the first integer conversion ("%d", "%i", "%u", with
// printf's flags, width, precision and length letters); "%%" is a percent sign; every
// other "%" sequence stays as written. Nothing is ever handed to a formatter. At most 63
// characters (never half a surrogate pair).
std::u16string FormatRowLabel(std::u16string_view format, int number);
