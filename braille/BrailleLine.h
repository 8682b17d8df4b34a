// The braille-line library (libOMLtoBT.so): the braille of one document line for the
// main window's braille bar, computed on every caret move.
//
// OMLLinetoBraille(&lineNode, buffer, size, 0, 0, 0): the line node (a `p`, or any node
// holding a line's inline content) in Japan Braille Code as Unicode braille (U+2800..),
// UTF-8 and NUL-terminated, into buffer of size bytes (the bar passes 1024). Nothing is
// ever written past size bytes: a line whose braille does not fit answers 0 with an
// empty text rather than a cut one. The three last arguments are reserved and must be 0.
// Answers 1 on success, 0 on failure (no node, no buffer, a DOM failure).
#pragma once

#include "platform/xml/Node.h"

int OMLLinetoBraille(const xml::Node* lineNode, char* buffer, int size, int reserved1, int reserved2,
                     int reserved3);
