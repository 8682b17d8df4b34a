/*
 * Places children from a recorded baseline instead of step by step. Reset notes the owner's size
 * and empties the list, Add takes a snapshot of a child, and RelocateControls computes new edges
 * from both, so Reset has to come before the Add calls.
 */
#include "editctl/find/ControlLocator.h"

#include <QWidget>

CClItem::CClItem(int itemId, QWidget* itemWindow, unsigned itemFlags)
    : id(itemId), window(itemWindow), flags(itemFlags) {
  if (window != nullptr) {
    rectangle = window->geometry();
    width = rectangle.width();
    height = rectangle.height();
  }
}

void CControlLocator::Reset(QWidget* owner) {
  items_.clear();
  owner_ = owner;
  client_ = owner != nullptr ? owner->rect() : QRect();
}

void CControlLocator::Add(int id, QWidget* window, unsigned flags) { items_[id] = CClItem(id, window, flags); }

const CClItem* CControlLocator::Find(int id) const {
  const auto found = items_.find(id);
  return found != items_.end() ? &found->second : nullptr;
}

bool CControlLocator::RelocateControls(bool repaint) {
  if (owner_ == nullptr || items_.empty()) return false;
  // Growth is measured from the size at Reset, not from the previous call, so repeated resizes
  // don't drift: with a baseline width of 480, a resize to 500 gives dx 20 and a later one to 490
  // gives 10.
  const int dx = owner_->width() - client_.width();
  const int dy = owner_->height() - client_.height();
  for (auto& [id, item] : items_) {
    if (item.window == nullptr || item.flags == 0) continue;
    QRect r = item.window->geometry();
    bool applied = false;
    if ((item.flags & CL_STRETCHWIDTH) != 0) {
      r.setRight(item.rectangle.right() + dx);
      applied = true;
    }
    if ((item.flags & CL_STRETCHHEIGHT) != 0) {
      r.setBottom(item.rectangle.bottom() + dy);
      applied = true;
    }
    if ((item.flags & CL_MOVERIGHT) != 0) {
      r.moveLeft(item.rectangle.left() + dx);
      applied = true;
    }
    if ((item.flags & CL_MOVEDOWN) != 0) {
      r.moveTop(item.rectangle.top() + dy);
      applied = true;
    }
    if (applied) item.window->setGeometry(r);
    if (repaint) item.window->update();
  }
  return true;
}
