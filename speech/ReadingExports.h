// The reading exports of the speech library: nodes read and spoken, readings handed back
// as documents, character readings copied into callers' buffers, and the exported names
// that only answer a fixed result.
#pragma once

#include <string>

#include "platform/xml/Node.h"

// Reads the node (see the reading driver) and speaks the tidied result; 0 for a null node
// or a failed reading. DOM failures throw xml::DomError.
int OrvaneVXR_ReadW(const xml::Node& node, int ignored, const char16_t* startText, int useDefinitions);
int OrvaneVXR_ReadA(const xml::Node& node, int ignored, const char* startText, int useDefinitions);
// The reading of the node as a new document element `text` (with an "extradata" element
// for an array read as a table); nothing is spoken.
bool OrvaneVXR_GetReadString(const xml::Node& node, xml::Node* result, int ignored);
// True while OrvaneVXR_GetReadString runs.
bool ReadStringRequestRunning();

extern "C" {
int OrvaneVXR_CodeToReadStringW(const char16_t* text, const char16_t* secondKey, char16_t* buffer, int size,
                                int ignored);
int OrvaneVXR_CodeToReadStringA(const char* text, const char* secondKey, char* buffer, int size, int ignored);
const char16_t* OrvaneVXR_CodeToString(int code);
const char16_t* OrvaneVXR_GetMathStartText();
const char16_t* OrvaneVXR_GetMathEndText();
}
