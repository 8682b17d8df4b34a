/*
 * Steps the number in a dialog's edit by one from two stacked arrow buttons. The edit's text is
 * the only store of the value: a click reads it, adds the step and writes the result back through
 * SetPos, which applies the range.
 */
#include "platform/ui/UpDown.h"

#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

namespace ui {

// The dialog is held by reference and must outlive this widget; the edit is looked up by its id at
// each use.
UpDown::UpDown(Dialog& dialog, int buddyId, QWidget* parent) : QWidget(parent), dialog_(dialog), buddyId_(buddyId) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  for (const int step : {1, -1}) {
    auto* arrow = new QToolButton(this);
    arrow->setArrowType(step > 0 ? Qt::UpArrow : Qt::DownArrow);
    arrow->setAutoRepeat(true);
    arrow->setFocusPolicy(Qt::NoFocus);  // the edit takes the arrow keys
    arrow->setFixedSize(16, 11);
    layout->addWidget(arrow);
    connect(arrow, &QToolButton::clicked, this, [this, step] { Step(step); });
  }
}

// A high end below the low one is raised to it, so (5, 3) becomes 5 to 5 and std::clamp gets
// ordered bounds. The edit's present number is left alone until the next SetPos or Step.
void UpDown::SetRange(int low, int high) {
  low_ = low;
  high_ = std::max(low, high);
}

void UpDown::SetPos(int value) { dialog_.Item(buddyId_).SetInt(std::clamp(value, low_, high_)); }

void UpDown::Step(int delta) {
  bool ok = false;
  const int now = dialog_.Item(buddyId_).Int(&ok);
  // Adding in long long avoids int overflow at INT_MAX. With the range 0 to 100, a typed 250
  // stepped down becomes 249 and SetPos then writes 100.
  SetPos(ok ? static_cast<int>(std::clamp<long long>(static_cast<long long>(now) + delta, INT_MIN, INT_MAX)) : low_);
}

UpDown* AddUpDown(Dialog& dialog, int id, int buddyId, std::u16string_view name) {
  auto* upDown = new UpDown(dialog, buddyId, &dialog);
  dialog.AddCustom(id, upDown, u"msctls_updown32");
  dialog.SetAccessibleName(id, name);
  return upDown;
}

// The cast also gives null when the control under the id is of another class.
UpDown* UpDownOf(const Dialog& dialog, int id) { return dynamic_cast<UpDown*>(dialog.Item(id).Widget()); }

}  // namespace ui
