#include "speech/TableReader.h"

// Skeleton: filled in with the table reader.

bool ReadTableCells(const xml::Node&, std::u16string&, int, bool, bool) { return false; }
void ReadTableCell(const xml::Node&, std::u16string&, int, CellGrid*, bool, bool, bool, bool, bool) {}
std::u16string CellName(int, int) { return {}; }
int CompareCellsByRow(const xml::Node&, const xml::Node&) { return 0; }
int CompareCellsByColumn(const xml::Node&, const xml::Node&) { return 0; }
