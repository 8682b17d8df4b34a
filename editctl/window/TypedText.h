// Typed text and backslash commands turned into markup fragments.
//
// A command input of the control ends in a short text: a backslash and a command name,
// two backslashes (the yen sign), or, in entity mode 1, plain text. It becomes one
// fragment in the control's input mode and style, built from the extra-entity table,
// the code table or the text itself, which the insertion core then inserts at the caret
// (CEditCtrl::TextToFragment).
#pragma once

#include "platform/xml/Node.h"

class CEditCtrl;

// What a typed text turns into.
struct TypedFragment {
  // An insertion path was taken (also one that inserts nothing); false when refused.
  bool taken = false;
  // The element to insert at the caret; null when nothing is to be inserted.
  xml::Node fragment;
};

// Builds the fragment of `text` (UTF-8, may be null) for the control's current input
// mode, style word, entity mode and upright-letters switch; inserts nothing and changes
// nothing of the control. Refused for a null text, a read-only control, plain text
// outside entity mode 1, and a table command while the caret's parent is a tab table.
// DOM failures reach the caller as xml::DomError.
TypedFragment BuildTypedTextFragment(const CEditCtrl& control, const char* text);
