// The code palette (About with Ctrl and Shift held): every character of the code table by
// its category, each with the character, its entity name (what a backslash command names
// it by) and its reading, so that a user can look up how to write a symbol and how it is
// read. The reading of the entry reached is said as the keys move, as the program says
// every move. The palette changes no document; Escape or Close ends it.
#pragma once

#include <string>

#include "platform/ui/Dialog.h"

class QTreeWidget;
struct tagCODEDATA;

namespace app {

inline constexpr int kCodePaletteTree = 1301;

// What a palette row says: "<reading> <entity name>" (the name alone without a reading).
std::u16string CodePaletteEntryText(const tagCODEDATA& record);

}  // namespace app

class CCodePalette : public ui::Dialog {
 public:
  CCodePalette(QWidget* owner, bool japanese);

  QTreeWidget* Tree() const { return tree_; }

 private:
  void SpeakCurrent() const;

  QTreeWidget* tree_ = nullptr;
};
