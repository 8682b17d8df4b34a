// Owning handles and scope guards for device contexts and GDI objects.
//
// Code written for Windows pairs every CreatePen with a DeleteObject and every
// SelectObject with a second one that puts the previous object back; these do it at the
// end of a scope, so that an early return cannot leak an object or leave one selected.
// Declare an owned object before the guard that selects it: the guard, destroyed first,
// lets go of the object before it is deleted (a selected object cannot be deleted).
#pragma once

#include <memory>

#include "platform/gdi/Gdi.h"

namespace gdi {

struct ObjectDeleter {
  void operator()(HGDIOBJ object) const { DeleteObject(object); }
};
// A pen, brush, font, bitmap or region that is deleted with the handle.
using OwnedObject = std::unique_ptr<void, ObjectDeleter>;

struct DcDeleter {
  void operator()(HDC dc) const { DeleteDC(dc); }
};
// A device context from CreateCompatibleDC, deleted with the handle.
using OwnedDc = std::unique_ptr<HDC__, DcDeleter>;

// Selects an object into a device context for the scope and then puts the previous one
// back. A null object is not selected, and nothing is put back.
class ScopedSelect {
 public:
  ScopedSelect(HDC dc, HGDIOBJ object) : dc_(dc), previous_(object ? SelectObject(dc, object) : nullptr) {}
  ~ScopedSelect() {
    if (previous_) SelectObject(dc_, previous_);
  }
  ScopedSelect(const ScopedSelect&) = delete;
  ScopedSelect& operator=(const ScopedSelect&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

// An object made for the scope (a pen, brush or font): selected while it lives, then
// put back and deleted. A null object is neither selected nor deleted.
class ScopedObject {
 public:
  ScopedObject(HDC dc, HGDIOBJ object) : object_(object), select_(dc, object) {}
  HGDIOBJ get() const { return object_.get(); }

 private:
  OwnedObject object_;  // declared first: the guard lets go of it before it is deleted
  ScopedSelect select_;
};

// Saves the whole drawing state of a device context (selected objects, colours, mix,
// background mode, mapping, clip) for the scope and restores it at the end.
class SavedDc {
 public:
  explicit SavedDc(HDC dc) : dc_(dc), level_(SaveDC(dc)) {}
  ~SavedDc() {
    if (level_ > 0) RestoreDC(dc_, level_);
  }
  SavedDc(const SavedDc&) = delete;
  SavedDc& operator=(const SavedDc&) = delete;

 private:
  HDC dc_;
  int level_;
};

}  // namespace gdi
