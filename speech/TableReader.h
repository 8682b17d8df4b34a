// Tables read aloud cell by cell, in rows or in columns, with the table's size, each row
// or column and a single cell's position announced; arrays of equations, mathematical
// arrays and written calculations handed over as tables switch parts of the wording off.
// The reader marks the reading markup in the cells as it goes (announcements in the
// cells' read units, pauses before later cells).
#pragma once

#include <string>
#include <vector>

#include "platform/xml/Node.h"

// The positions of a table already read (a spanning cell marks every position it covers).
using CellGrid = std::vector<std::vector<char>>;

// The whole table (both flags off), only its start announcement (startOnly), or its cells
// without the start and end words. False, with nothing appended, for a table without a
// cell holding a paragraph or without a positive size.
bool ReadTableCells(const xml::Node& table, std::u16string& text, int useDefinitions, bool startOnly,
                    bool withoutStartAndEnd);
// One cell; a node that is not a `cell` reads as nothing.
void ReadTableCell(const xml::Node& cell, std::u16string& text, int useDefinitions, CellGrid* grid, bool announce,
                   bool vertical, bool rowEmpty, bool columnEmpty, bool noAnnouncements);
// The spreadsheet name of a position: A1, AB3, AAA10.
std::u16string CellName(int row, int column);
int CompareCellsByRow(const xml::Node& a, const xml::Node& b);
int CompareCellsByColumn(const xml::Node& a, const xml::Node& b);
