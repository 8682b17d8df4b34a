// The document head: the page settings of an edit control (PageSettings.h) read from and
// written to the `title`, `printer`, `port` and `paper` children of `head`. Every other
// child of the head (`texsetting`, `sound_settings`, ...) belongs to others and is kept.
#pragma once

#include <vector>

#include "editctl/markup/LoadProblem.h"
#include "platform/xml/Node.h"

class CPageSettings;
class CPrinterList;

// Reads the page settings named in a document's head into settings; what the head does
// not name keeps its value. Title size: `fontsize` + 2 (kept when not a number); flags on for
// "1"; paper by name and `oriantation` ("horz" landscape); `split` "1"/"on" two columns,
// "reverse" right to left, else none; `pagenumber` off only for "0"; `margin` only when
// four numbers of at least 0 parse and they leave a printable area on the paper (else
// the margins stay and problems, when given, names the `paper`); the printer found by
// name and port together. A DOM failure ends the reading; what was read stays.
void ReadDocumentHead(CPageSettings& settings, const xml::Node& head, const CPrinterList& printers,
                      std::vector<LoadProblem>* problems = nullptr);

// Replaces the `title`, `printer`, `port` and `paper` children of head with the
// settings, appended after the children that remain: `title` only with a title,
// `printer` and `port` only with a printer, `paper` always. Nothing for a null head.
void WriteDocumentHead(const CPageSettings& settings, xml::Node head);
