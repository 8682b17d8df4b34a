// The node reader: one node of a reading document and everything below it turned into
// reading text, element by element: text, characters, styles, boxes, ruby, annotations,
// read units (whose reading is written back into their `read_text`), pictures, tables and
// formulas.
#pragma once

#include <string>

#include "platform/xml/Node.h"

// Appends the node's reading to text; DOM failures throw xml::DomError, and the read mode
// and reading strings a paragraph switched to are put back on the way out.
bool ReadNode(const xml::Node& node, std::u16string& text, int useDefinitions, const xml::Node& extra);
void RemoveSpaceEntities(const xml::Node& node);
char16_t GetPreviousCharCode(const xml::Node& node);
// 2 sup/rsup, 3 sub/rsub, 0 lsup, 1 lsub, -1 anything else.
int BlinkKind(const xml::Node& node);
// Every U+FF5E made "から"; false when there was none.
bool ReadTildeAsRange(std::u16string& text);

// The entry of the optional reading-replacement library, when bound: text, 0, the
// text-mark flag, output; non-zero when the output was set.
using ReadRewriteProc = int (*)(const char16_t* text, int reserved, int textMarks, std::u16string* output);
void SetReadRewriteProc(ReadRewriteProc proc);
ReadRewriteProc GetReadRewriteProc();
