// The braille converter library (libQXMLBrailleConverter.so): Japan Braille Code files of
// OML documents, for the program's braille export.
//
// Stands in for the braille converter library the program binds by name at start-up.
//   XMLBrailleConverter_Initialize   loads the Japanese dictionary (MeCab, NAIST); 1 when
//                                    the converter can work, 0 when it cannot (the program
//                                    then offers no braille export)
//   ConvertOMLtoBraille              a document to a braille file at a path
//   ConvertOMLPathNametoBraille      an OML file on disk to a braille file
// The file is six-dot braille ASCII (North American table), 32 cells to a line, lines
// ending in CR LF, as Japanese braille editors and embossers read it. Paths are UTF-8.
// The window argument is the owner for messages; the converter shows none and may get 0.
// Functions taking DOM objects have C++ linkage; every function answers 0 on failure and
// leaves no partial file behind. A document that is not OML (its root is not
// `OrvaneDocument`) and a target that is the source document's own file are refused.
#pragma once

#include "platform/xml/Dom.h"

int XMLBrailleConverter_Initialize();
int ConvertOMLtoBraille(const xml::Document& document, const char* path, void* ownerWindow);
extern "C" int ConvertOMLPathNametoBraille(const char* omlPath, const char* path, void* ownerWindow);
