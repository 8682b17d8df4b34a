// What the reading and ruby dialogs share beyond one target: the characters they were
// opened on, kept as copies so that a change of the document cannot leave them
// dangling, the search for the next place holding the same characters, what the
// control says after each step, and the notices its parent gets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "editctl/model/CharNodes.h"
#include "platform/win/Messages.h"
#include "platform/xml/Node.h"

class CEditCtrl;
class CCharNode;

// The characters an annotation was opened on. With flattenReadings, readings inside
// them count by their characters only (a reading goes on characters, never on a
// reading); underline and strikeout never count.
class AnnotationPattern {
 public:
  // [start, end) of start's sequence; end null: to the sequence's end. A trailing
  // Null node is not part of the characters.
  void Assign(const CCharNodes& from, int first, int to, bool flattenReadings);
  bool Empty() const { return nodes_.GetCount() == 0; }
  int Count() const { return nodes_.GetCount(); }
  const CCharNodes& Nodes() const { return nodes_; }
  // The pattern's characters stand at node and its next siblings; *last: the last of
  // them.
  bool MatchesAt(CCharNode* node, CCharNode** last) const;
  // The sequence holds exactly the pattern (a trailing Null node aside).
  bool IsWhole(const CCharNodes& sequence) const;
  // The characters as text, for comparing with a reading's text and for showing.
  std::string Text() const;

 private:
  CCharNodes nodes_;
};

// What one step of a dialog did to its range.
enum class Applied : int { Failed, Unchanged, Changed };

struct AnnotationRange {
  CCharNode* start = nullptr;
  CCharNode* end = nullptr;  // the first node after the range
};
// The range an annotation takes for the pattern found at node (last: its last node);
// a null start passes the place by.
using AnnotationTargetRule = std::function<AnnotationRange(CCharNode* node, CCharNode* last)>;
// Puts the annotation on a range, recording no undo step of its own; a change leaves the
// caret after it.
using AnnotationStep = std::function<Applied(const AnnotationRange& range)>;

// The next place after from (in reading order, across lines) where the pattern stands
// and the rule takes it; it is selected.
bool FindNextAnnotation(CEditCtrl& c, const AnnotationPattern& pattern, CCharNode* from,
                        const AnnotationTargetRule& rule, AnnotationRange* found);
// Every place of the document the rule takes, changed by step, as one undo step; the
// number changed.
int ApplyAnnotationEverywhere(CEditCtrl& c, const AnnotationPattern& pattern, const AnnotationTargetRule& rule,
                              const AnnotationStep& step);

// One run of a reading or ruby dialog: the characters it was opened on, its target, and
// where Find Next goes on from.
struct AnnotationSession {
  AnnotationPattern pattern;
  AnnotationRange target;
  CCharNode* from = nullptr;

  // After a step on the target: the target is used up, Find Next goes on after it.
  void Done(const CEditCtrl& c, Applied done);
  // The next target selected; or the parent told (notFound) and "not found" said.
  bool FindNext(CEditCtrl& c, const AnnotationTargetRule& rule, WORD notFound, const std::u16string& text);
  // Apply all: the count changed, said; the parent asked for other documents
  // (otherDocuments).
  int ApplyAll(CEditCtrl& c, const AnnotationTargetRule& rule, const AnnotationStep& step, WORD otherDocuments,
               const std::u16string& text);
};

// The selection's markup (GetSelectionXml), changed, put back over the selection as one
// undo step: a single paragraph as its content.
bool PutSelectionBack(CEditCtrl& c, const xml::Node& selected);

// Where the caret was before a dialog, to go back to when it closes: the node before it
// (or the line's start), found again only while it is still in the document.
class CaretReturn {
 public:
  explicit CaretReturn(const CEditCtrl& c);
  void Restore(CEditCtrl& c) const;

 private:
  CCharNode* before_ = nullptr;  // null: the start of the line
  CCharNodes* line_ = nullptr;
};

// The plain text of a sequence without its trailing Null node.
std::string SequenceText(const CCharNodes& sequence);

// What the annotation commands say after a step, in the interface language.
enum class AnnotationSaid {
  ReadingChanged,
  RubySet,
  RubyChanged,
  RubyRemoved,
  RubiesRemoved,
  NotFound,
  NothingChanged,
  RefusedMixedKinds,
  RefusedNotTextOrMath,
};
void SayAnnotation(const CEditCtrl& c, AnnotationSaid what);
// "n changed" after Apply all.
void SayAnnotationsChanged(const CEditCtrl& c, int count);

// The record of QLN_YOMINOTFOUND and QLN_RUBYNOTFOUND: the characters searched for as
// markup (an xml::Node, a `p`, valid during the call) and the reading or ruby text.
struct QLANNOTATIONNOTFOUND {
  NMHDR hdr;
  const void* paragraph = nullptr;  // const xml::Node*
  const char16_t* text = nullptr;
  std::uint32_t reserved = 0;
};

// The record of QLN_YOMIOTHERDOCUMENTS and QLN_RUBYOTHERDOCUMENTS: the text (UTF-8, at
// most 127 bytes, cut between whole characters, zero-terminated); the host may answer
// nonzero with other documents' paragraphs in `documents`.
struct QLANNOTATIONOTHERDOCUMENTS {
  NMHDR hdr;
  char text[128] = {};
  char reserved[12] = {};
  void* documents = nullptr;
};
static_assert(sizeof(QLANNOTATIONOTHERDOCUMENTS::text) == 128);

// The record of QLN_RUBYREFUSED: why no ruby could go on the selection (1: kinds mixed,
// or rubies mixed with other characters; 2: neither text nor math).
struct QLRUBYREFUSED {
  NMHDR hdr;
  std::int32_t reason = 0;
};

// The first bytes of UTF-8 text, at most limit of them, never splitting a character.
std::string CutUtf8(std::string_view text, std::size_t limit);

// The notices to the control's parent. OtherDocuments answers whether the host gave
// other documents (none are given by the program).
void NotifyAnnotationNotFound(CEditCtrl& c, WORD code, const AnnotationPattern& pattern, const std::u16string& text);
bool NotifyAnnotationOtherDocuments(CEditCtrl& c, WORD code, const std::u16string& text);
void NotifyRubyRefused(CEditCtrl& c, int reason);
