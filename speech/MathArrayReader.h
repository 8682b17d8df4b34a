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

// An array of one row, with brackets and without a column separator, is what \left( ...
// \right) makes: a bracketed expression, read as its brackets typed around its row (bars
// as an absolute value or a norm), never as a matrix. Whoever names such an array or a
// part of it (the caret echo) asks this rule rather than the array's type alone.
bool IsBracketedRow(const xml::Node& array);
// The opening or the closing bracket of a bracketed row as a unit of the array's document
// that reads alone, by its group's definitions, as the line reading says that bracket
// ("left parenthesis", "start absolute value", "end norm"), without the array's scripts;
// a bar of a pair always names the start or the end of the whole, since no words around
// it say where it stands. Null for an array that is no bracketed row, or that has no
// bracket on that side.
xml::Node BracketedRowBracket(const xml::Node& array, bool closing);
