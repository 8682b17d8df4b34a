// What the four plain find and replace dialogs share: their state, kept for the library's
// lifetime, and the searches they run over the control's nodes.
//
// Text is compared character by character with the nodes (MatchTextAt); math characters by
// their display code records. "Document order, lines crossed, siblings only" is
// CCharNode::GetNext(true, false): the walk stays in one sequence and passes from a line's
// end to the next line; "flat order" also enters child sequences.
#pragma once

#include <string>
#include <string_view>

#include "editctl/window/CaretInfo.h"
#include "platform/win/types.h"

class CCharNode;
class QWidget;
class CEditCtrl;
struct tagCODEDATA;

struct PlainFindState {
  static constexpr std::size_t kTextCapacity = 511;  // wide characters; 512 with the terminator

  bool down = true;
  bool matchCase = true;
  std::u16string searchText;
  std::u16string replacementText;
  int matchCount = 0;
  // The first node replaced in the running replace dialog, by place (a replacement after it
  // may delete and re-create nodes, never the place). Unset when none.
  NodePosition firstReplacement;

  // What each opening of a dialog starts with.
  void ResetRun() {
    matchCount = 0;
    firstReplacement = NodePosition{};
  }
};

PlainFindState& SharedPlainFindState();

// Whether text matches the nodes from start on (lines crossed, siblings only); *last gets
// the node of the text's last character. Only text nodes (effective kinds 0, 2, 3) match.
bool MatchTextAt(CCharNode* start, std::u16string_view text, bool matchCase, CCharNode** last);
// Text without its control characters (below 32).
std::u16string StripControlChars(std::u16string_view text);
// Moves the dialog window off a screen rectangle (grown by 8 pixels), up or down, whichever
// is the shorter way.
void MoveDialogOffRect(QWidget* dialog, const RECT& screenRect);

// The character a node stands for: its code record's Unicode value, else its own character.
char32_t NodeCharacter(const CCharNode& node);
// The search text a dialog opens with from the selection start: the characters of the text
// nodes from there (stopAtPunctuation: also stopping at "。", "、", the spaces and CR).
std::u16string PrefillFromSelection(const CEditCtrl& control, bool stopAtPunctuation);

// The first node from `from` on (down) or before it (up) at which text matches; null when
// none. last gets the node of the last character.
CCharNode* FindTextDown(CCharNode* from, std::u16string_view text, bool matchCase, CCharNode** last);
CCharNode* FindTextUp(CCharNode* before, std::u16string_view text, bool matchCase, CCharNode** last);
// The node after a matched run (its last node's next sibling, crossing into the next line at
// a line's end); null at the end of a child sequence.
CCharNode* NodeAfter(const CCharNode& last);

// The code record a node is shown with, as the plain dialogs compare math characters.
const tagCODEDATA* DisplayCode(const CCharNode& node);
// The first math node from `from` on whose display record is code: flat (child sequences
// entered) or siblings only.
CCharNode* FindMathCharDown(CCharNode* from, const tagCODEDATA* code, bool flat);
CCharNode* FindMathCharUp(CCharNode* before, const tagCODEDATA* code);

// The first node of the control's document; null when it is empty.
CCharNode* FirstDocumentNode(const CEditCtrl& control);
// Selects first..after (after null: first alone), scrolls it into view and moves the
// dialog off it.
void SelectMatch(CEditCtrl& control, CCharNode* first, CCharNode* after, QWidget* dialog);
