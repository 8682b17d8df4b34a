// What Undo and Redo say: their word and what the change they replayed concerns (the
// typed character taken back, the deleted text put back, the line break joined again),
// once, in place of the reading at the caret that a replayed insertion would give.
#pragma once

#include <optional>
#include <string>

#include "editctl/window/EchoTexts.h"

class CEditCtrl;
struct UndoRecord;

// Speech is silent for the life of a replay and what it had is given back after it,
// however the replay ends; the echo is said afterwards while speech is on.
class UndoEcho {
 public:
  // Takes what record names while the nodes it names are as recorded; forwards: redo.
  UndoEcho(CEditCtrl& control, const UndoRecord& record, bool forwards);

  // After a replay that changed the document: says the word and what changed.
  void Say(const UndoRecord& record);

  // An empty history: says that there is nothing to undo (or redo).
  static void SayNothingLeft(const CEditCtrl& control, bool forwards);

 private:
  CEditCtrl& control_;
  bool forwards_;
  bool speaking_;
  std::u16string reading_;
  std::optional<EchoSilence> silence_;  // for the replay
};
