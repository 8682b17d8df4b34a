// The six-dot ASCII cell form braille files are written in: every cell is one printable
// ASCII character by the North American Braille ASCII table (the form braille editors and
// embossers read; Japanese braille files use the same dot-to-character table):
//
//   dots  0  1  2  12 3  13 23 123 4  14 24 124 34 134 234 1234 ...
//   char  ' 'A  1  B  '  K  2  L   @  C  I  F   /  M   S   P    ...
//
// the whole table being, by dot bits 0..63:
//   " A1B'K2L@CIF/MSP\"E3H9O6R^DJG>NTQ,*5<-U8V.%[$+X!&;:4\\0Z7(_?W]#Y)="
// A line feed passes through as the line end. A cell with dot 7 or 8, or any other
// character, has no six-dot form: the conversion fails rather than write a wrong cell.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace braille {

std::optional<std::string> CellsToAsciiBraille(std::u32string_view cells);

}  // namespace braille
