// Markup pieces of the span commands (phrases, readings): spans unwrapped and new spans
// made around written nodes, before the result goes back through the insertion core.
#pragma once

#include <string_view>

#include "platform/xml/Document.h"

class CEditCtrl;

// Every element under root that pattern selects (relative to root) gives way to its
// children, in order. The number unwrapped.
int UnwrapSpans(const xml::Node& root, std::string_view pattern);

// A new `span` of doc holding the children of piece (moved), not yet attached.
xml::Node SpanAround(xml::Document& doc, const xml::Node& piece);

// What an annotation command did, said when the control speaks.
enum class AnnotationDone {
  PhraseMade,
  PhraseSplit,
  PhraseRemoved,
  ReadingSet,
  ReadingRemoved,
  ReadingsRemoved,
  SplitCue,
  CombineCue,
  CueRead,
  CueNotRead,
};
// Says it in the interface's language while the control's speech echo is on.
void SayAnnotationDone(const CEditCtrl& c, AnnotationDone what);
