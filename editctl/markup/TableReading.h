// The narrow entry points through which the markup readers reach the table conversion
// and the drawing of tables and pictures, which live in other units of the library.
//
// Each hook is settable; an unset hook means the feature is not available and the
// reader falls back as documented below. The readers call them on the thread that
// reads; installing hooks is not synchronised and happens at library start.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/xml/Dom.h"

class CCharNode;
class IPictureData;
class CMarkupReader;

struct TableReadingHooks {
  // Turns node into a tab table built from the cell-form `table` element (the array
  // body holds the cells, split by Tab and NewLine nodes). Unset: the node stays empty.
  std::function<void(CCharNode& node, const xml::Node& table, CMarkupReader& reader)> buildTabTableFromCells;
  // The row and cell (tr/td) form of the table, kept as the array body's element.
  // Unset: the body keeps a deep copy of the cell-form element.
  std::function<xml::Node(const xml::Node& table)> buildTrTdTableElement;
  // A picture of the (prepared copy of the) table; null when it cannot be drawn.
  std::function<std::unique_ptr<IPictureData>(const xml::Node& table)> drawTable;
  // The picture an `img` element names; null when it holds none. problem (never null)
  // receives what the reader could not do, also for a picture it gives (a source it
  // kept without reading it); the caller reports it.
  std::function<std::unique_ptr<IPictureData>(const xml::Node& img, std::string* problem)> readPicture;
};

// The installed hooks (all unset at start).
const TableReadingHooks& GetTableReadingHooks();
// Replaces the hooks; returns the previous ones.
TableReadingHooks SetTableReadingHooks(TableReadingHooks hooks);

// A copy of a cell-form `table` prepared to be drawn as a picture at screenDpi: cells
// get the default alignments, sizes in pixels are rescaled from the table's
// `pixel_par_inch` (a missing, zero, negative or unreadable value counts as 96), sizes in
// "mm" or "px" stay, hidden columns and rows and display sizes above 5000 are dropped.
// The given element is not changed.
xml::Node PrepareTablePictureCopy(const xml::Node& table, int screenDpi);

// Marks the empty cells of a cell-form `table` for reading: every `p` of each `cell`
// whose text, without half-width and full-width spaces, is empty gets `empty` = 1. True
// when at least one `p` was marked.
bool CollectCellReadingUnits(const xml::Node& table);
