// CControlLocator: keeps the child controls of a resizable dialog placed as its size
// changes. Each registered child (a CClItem, keyed by its control id) keeps the
// rectangle it had at registration and placement flags; RelocateControls moves or
// stretches it by how far the owner's client area grew since then.
#pragma once

#include <QRect>
#include <map>

class QWidget;

// Placement flags of a registered child; 0: it stays where it is.
enum ControlLocatorFlag : unsigned {
  CL_MOVERIGHT = 0x01,
  CL_MOVEDOWN = 0x02,
  CL_STRETCHWIDTH = 0x10,
  CL_STRETCHHEIGHT = 0x20,
};

struct CClItem {
  CClItem() = default;
  CClItem(int id, QWidget* window, unsigned flags);

  int id = 0;
  QWidget* window = nullptr;  // not owned
  unsigned flags = 0;
  QRect rectangle;  // in the owner's client coordinates, at registration
  int width = 0;
  int height = 0;
};

class CControlLocator {
 public:
  // Forgets every child; the owner and its client size at this moment are kept.
  void Reset(QWidget* owner);
  // Registers (or registers again) a child under its control id, with its rectangle now.
  void Add(int id, QWidget* window, unsigned flags);
  const CClItem* Find(int id) const;
  int Count() const { return static_cast<int>(items_.size()); }
  // Places every child with flags by the owner's growth; false without an owner or
  // without children.
  bool RelocateControls(bool repaint);

 private:
  QWidget* owner_ = nullptr;
  QRect client_;
  std::map<int, CClItem> items_;
};
