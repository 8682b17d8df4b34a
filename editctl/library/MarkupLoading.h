// Loading a markup file into a new document, with a report of a parse error.
//
// White space is kept. No external entity or DTD is ever resolved, whatever the file
// names or the extension of its path (the DOM layer never resolves them and offers no
// switch that would). Paths are UTF-16, or UTF-8 for the narrow forms.
#pragma once

#include <string>

#include "platform/xml/Dom.h"

// 0 without storing anything when the file does not exist (or document is null).
// Otherwise the document is stored through `document` (replacing the caller's handle),
// and the result is 1 when it parsed, 0 when not; on a parse error with report set an
// information box shows "Reason=...[L=line/P=position]\nSource=..." with the reason and
// at most 100 characters of the source line, its line ends removed.
int Qlt_LoadOmlxW(const char16_t* path, xml::Document* document, int report);
int Qlt_LoadOmlxA(const char* path, xml::Document* document, int report);
// The same functions under their earlier names.
int Qlt_LoadOmlW(const char16_t* path, xml::Document* document, int report);
int Qlt_LoadOmlA(const char* path, xml::Document* document, int report);

// The text of the parse-error report.
std::u16string ParseErrorReport(const xml::ParseError& error);
