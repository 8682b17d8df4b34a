// What node navigation needs of a line and of the control that holds it.
//
// A line (CLineBlock, a CCharNodes with isLine) implements ILineNavigation beside its
// base: navigation finds it with LineNavigationOf and never needs the line class. The
// flat list holds every node of the line, nested ones included, in reading order (a
// node, then the content of each of its links in link order); a node's flatIndex is
// its position there. The row starts are flat positions: row i covers
// [RowStart(i), RowStart(i + 1)), and RowStart(WrapRowCount()) is the closing entry
// (the flat count).
#pragma once

class CCharNode;
class CCharNodes;
class IColumnEditHost;

class ILineNavigation {
 public:
  virtual ~ILineNavigation() = default;
  // The flat list, collected again on demand when it was cleared.
  virtual int FlatNodeCount() = 0;
  virtual CCharNode* FlatNodeAt(int position) = 0;
  // The number of wrapped rows (0 before layout) and the start of row `row`
  // (0..WrapRowCount(); -1 outside).
  virtual int WrapRowCount() = 0;
  virtual int WrapRowStart(int row) = 0;
  // The neighbouring lines of the document, or null.
  virtual CCharNodes* NextLine() = 0;
  virtual CCharNodes* PrevLine() = 0;
  // The control holding the line's list; null for a free line.
  virtual IColumnEditHost* OwnerControl() = 0;
};

// What inserting a column separator asks of the holding control.
class IColumnEditHost {
 public:
  virtual ~IColumnEditHost() = default;
  // Records the coming change of the line for undo.
  virtual void RecordLineChange(CCharNodes& line) = 0;
  virtual bool IsControlKeyDown() const = 0;
  virtual bool IsShiftKeyDown() const = 0;
};

// The navigation side of a line; null for any other sequence or a null one.
ILineNavigation* LineNavigationOf(const CCharNodes* line);
