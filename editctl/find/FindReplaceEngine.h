// The search and replace logic of the find and replace dialog (CFindAndReplaceDialog).
//
// The pattern is the first line of the source control, read in place: its top-level
// nodes, the line end left out. The engine walks the target's document in flat order
// (every node of every line, nodes of child sequences included) and compares nodes of
// the model with CCharNode::IsEqual, never markup text. Two modes:
//  - general: n consecutive siblings equal to the pattern's n nodes; a match inside a
//    ruby base selects the ruby box, a match of a reading's whole content the reading;
//  - formula one character (source and destination each one math character without
//    scripts): one math node with the same code record, replaced in place.
//
// What must stay true:
//  - a replacement run (Replace Next, Replace All over one section) is one undo step;
//  - a match reaching the end of its sequence (no node follows it there) is replaced
//    whole, and the search goes on after what was put in its place, never from nothing;
//  - the search never enters what a replacement inserted, so a destination holding the
//    pattern cannot make Replace All run for ever;
//  - finding changes nothing in the document: only a replacement marks it modified.
#pragma once

#include <string>

#include "platform/xml/Document.h"
#include "platform/xml/Node.h"

class CCharNode;
class CCharNodes;
class CEditCtrl;
class CLineBlock;

class CFindReplaceEngine {
 public:
  // source: the control holding the pattern; destination: the control holding the
  // replacement, null in find mode. None of them is owned.
  CFindReplaceEngine(CEditCtrl& target, CEditCtrl& source, CEditCtrl* destination);

  // The source's first line holds anything besides its end: the find commands apply.
  bool HasPattern() const;
  // The number of pattern nodes (the line end not counted).
  int PatternLength() const;
  // The control's first line holds one node besides its end, a math node; with
  // noScripts, one that has no child sequences. False for a null control.
  static bool IsOneMathCharacter(const CEditCtrl* control, bool noScripts);
  // Recomputes the two one-character flags; true when either changed.
  bool UpdateOneCharacterFlags();
  bool FormulaOneCharacterMode() const { return sourceOneCharacter && destinationOneCharacter; }

  // Both search places become node (the start of a search).
  void StartAt(CCharNode* node);
  // Match start and search position from the target's selection (after a section was
  // loaded, or when the dialog opens).
  void StartAtSelection();

  // The next match from the search position, selected in the target; false at the end
  // of the document (never wraps).
  bool FindNextMatch();
  // The replacement paragraph: the destination's first paragraph without its paragraph
  // formatting; null when the destination has none. The document holding it is kept
  // in holder.
  xml::Node ReplacementParagraph(xml::Document& holder) const;
  // Replaces the current match as one undo step; false when there is no match or the
  // insertion failed (then nothing changed).
  bool ReplaceCurrentMatch(const xml::Node& replacement);
  // Every match from the start of the document replaced as one undo step, the target
  // laid out once afterwards. The number replaced; a failed replacement stops the run,
  // keeping those made before it.
  int ReplaceAll(const xml::Node& replacement);

  // --- state (the dialog reads and sets these) ---
  CCharNode* matchStart = nullptr;
  CCharNode* searchPosition = nullptr;
  bool matchFound = false;
  bool stylesChecked = true;
  bool sourceOneCharacter = true;
  bool destinationOneCharacter = true;
  int replacedCount = 0;  // replacements made since the engine was made
  // A match found is scrolled into view (off while Replace All runs: it shows the
  // document once, at its end).
  bool scrollToMatch = true;

  CEditCtrl& Target() const { return target_; }

 private:
  // The current match: its first and last nodes, and the node after it in its
  // sequence (null when the match ends the sequence).
  struct Match {
    CCharNode* start = nullptr;
    CCharNode* last = nullptr;
    CCharNode* after = nullptr;
  };

  const CLineBlock* PatternLine() const;
  CCharNode* FlatNext(const CCharNode* node) const;
  // The first flat node after node and everything below it; null at the document end.
  CCharNode* FlatNextAfterSubtree(const CCharNode* node) const;
  bool MatchOneCharacterAt(CCharNode* s) const;
  // The range a general match at s takes (its last matched node given); false when
  // the place is passed by.
  bool RangeOfMatchAt(CCharNode* s, CCharNode* lastMatched, int n, Match* range) const;
  void SelectMatch(const Match& range);
  // One replacement without an undo record of its own; false when nothing changed.
  bool ReplaceWithoutRecord(const xml::Node& replacement);
  bool ReplaceOneCharacterInPlace();

  CEditCtrl& target_;
  CEditCtrl& source_;
  CEditCtrl* destination_;
  Match match_;
};
