#include "editctl/window/UndoEcho.h"

#include "editctl/model/CharNode.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/SpokenTexts.h"
#include "editctl/window/UndoManager.h"

namespace {

EchoText LineBreakWord(int kind) {
  switch (kind) {
    case LINE_BREAK_SOFT: return EchoText::SoftLineBreak;
    case LINE_BREAK_PAGE: return EchoText::PageBreak;
    default: return EchoText::LineBreak;
  }
}

// Kinds whose record keeps what the change concerns; the others are read from the
// document after the replay.
std::u16string ReadingKept(const UndoRecord& r) {
  switch (r.kind) {
    case UNDO_DELETE_RANGE: return ReadingOfMarkup(r.markup);
    case UNDO_INSERT_RANGE: return ReadingOfMarkup(r.insertedMarkup);
    case UNDO_DELETE_NODE:
    case UNDO_INSERT_NODE: return r.nodeCopy != nullptr ? ReadingOfNode(*r.nodeCopy) : std::u16string();
    case UNDO_LINE_BREAK: return EchoWord(LineBreakWord(r.value));
    default: return {};
  }
}

}  // namespace

UndoEcho::UndoEcho(CEditCtrl& control, const UndoRecord& record, bool forwards)
    : control_(control), forwards_(forwards), speaking_(control.speechEcho && IsSpeechStarted()) {
  if (speaking_) reading_ = ReadingKept(record);
  silence_.emplace(control_);
}

void UndoEcho::Say(const UndoRecord& r) {
  silence_.reset();
  if (!speaking_) return;
  if (reading_.empty()) {
    // A changed code or changed character styles: the characters as they now are.
    if (r.kind == UNDO_NODE_CODE || (r.kind >= UNDO_ITALIC && r.kind <= UNDO_STRIKEOUT)) {
      CCharNode* start = control_.GetNodeAt(r.startLine, r.startIndex);
      CCharNode* end = r.kind == UNDO_NODE_CODE ? nullptr : control_.GetNodeAt(r.endLine, r.endIndex);
      if (start != nullptr) {
        reading_ = end != nullptr ? ReadingOfRange(control_.lines, start, end) : ReadingOfNode(*start);
      }
    }
  }
  SayEcho(control_, EchoWithReading(forwards_ ? EchoText::Redone : EchoText::Undone, reading_));
}

void UndoEcho::SayNothingLeft(const CEditCtrl& control, bool forwards) {
  SayEcho(control, EchoWord(forwards ? EchoText::NothingToRedo : EchoText::NothingToUndo));
}
