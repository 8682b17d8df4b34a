// Markup pieces of the span commands (phrases, readings): spans unwrapped and new spans
// made around written nodes, before the result goes back through the insertion core.
#pragma once

#include <string_view>

#include "editctl/model/CharNode.h"
#include "editctl/model/CharNodes.h"
#include "platform/xml/Document.h"

class CEditCtrl;

// The node's span data has the key.
inline bool HasSpanKey(const CCharNode* node, std::string_view key) {
  return node != nullptr && node->SpanData() != nullptr && node->SpanData()->HasKey(key);
}

// The node after this one in its sequence; null at the end or outside one.
inline CCharNode* NextSibling(const CCharNode& node) {
  return node.parent != nullptr ? node.parent->GetItem(node.index + 1) : nullptr;
}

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
