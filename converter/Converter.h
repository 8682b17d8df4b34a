// The converter library: OML markup into other notations.
//
// Stands in for the converter library QXMLConverter that the edit control, the copy and
// the exports call. What passes is fixed by its callers; every format is ours:
//   ConvertXMLtoTeXStr          a formula (`mblock`), a line (`p`) or a `body` as LaTeX
//                               text, into the caller's buffer
//   ConvertOMLtoTeXwithSetting  a whole document as a LaTeX file with its preamble
//   getDefaultLaTeXOutputSetting, showLaTeXOutputOptionDlgEx
//                               the default preamble and the LaTeX output option dialog,
//                               on the 120-byte option block (LatexOptions.h)
//   ConvertXMLtoTextEx          readable TeX text of a document at a line width
//   ConvertXMLtoHTML            XHTML with MathML
//   ConvertXMLtoUBC             Unified English Braille (grade 1 or 2) as a BRF file
//   ConvertXMLtoKAMS            the Karlsruhe ASCII mathematics notation (linear text)
// Text is UTF-8. The code table (Glyphbank2) must be started before a conversion.
// Functions taking DOM nodes have C++ linkage; they answer 0 on failure, DOM errors
// included.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/xml/Dom.h"

// The converter's start: loads the entity forms. 1 on success.
int XMLConverter_Initialize();

// The LaTeX text of node (an `mblock`, a `p`, or an element holding `p`s) into buffer,
// NUL-terminated. *size holds the buffer's size in bytes; on return it holds the bytes
// the whole text needs, terminator included. When the text does not fit, nothing is cut:
// the buffer holds an empty text and the result is 0, so a caller can retry with *size
// bytes. option: null or 0 for a formula's bare text (an `mblock` as its content),
// 1 for a formula with its delimiters ("$...$"). Non-zero on success.
int ConvertXMLtoTeXStr(const xml::Node& node, char* buffer, int* size, int* option);
// The same as a string (option 0), asked for again at the size the converter reports when
// the first buffer is too small, up to 64 MB; nothing when the converter refuses.
std::optional<std::string> ConvertXMLtoTeXText(const xml::Node& node);

// The document as a LaTeX file at path (UTF-8 path), with the option block (120 bytes,
// LatexOptions.h) and the preamble text (null or empty: the default one). Non-zero on
// success; the file is written whole or not at all.
int ConvertOMLtoTeXwithSetting(const xml::Document& document, const char* path, unsigned char* optionBlock,
                               const char* preamble);

// The default preamble for these flags into buffer (size bytes, NUL-terminated, never
// cut inside a character). Non-zero on success.
int getDefaultLaTeXOutputSetting(char* buffer, int size, unsigned char* optionBlock, int pageFrame, int styles,
                                 const char16_t* applicationName);

// The LaTeX output option dialog on the preamble in buffer and the option block. 0 or 2
// when cancelled; 1 when confirmed, the buffer then holding the new preamble.
int showLaTeXOutputOptionDlgEx(char* buffer, int size, unsigned char* optionBlock, int unused1, int unused2,
                               int pageFrame, int styles, const char16_t* applicationName, int format);
// The same for a document whose text is Japanese or not: with the engine chosen by the
// text, the Default button gives the preamble of the engine that text needs (the export
// above knows no text and gives platex's).
int ShowLatexOutputOptions(char* buffer, int size, unsigned char* optionBlock, int pageFrame, int styles,
                           const char16_t* applicationName, bool japaneseText);

// The readable TeX text of the document at path, lines broken at lineWidth columns.
int ConvertXMLtoTextEx(const xml::Document& document, const char* path, int lineWidth, int unused, int crlf);

// The document as XHTML with MathML at path. Non-zero on success.
int ConvertXMLtoHTML(const xml::Document& document, const char* path);

// The document as Unified English Braille at path: a BRF file (North American braille
// ASCII), lines of at most 40 cells broken between words. grade: 1 or 2 for the text;
// formulas are in UEB technical notation; a character no braille table knows is a marked
// sign, named in a closing transcriber's note. Non-zero on success; written whole or not at all.
// Both braille exports refuse (0, nothing written) a document that is not OML and a path
// naming the file the document was loaded from.
int ConvertXMLtoUBC(const xml::Document& document, const char* path, int grade);
// One line (a `p`) in Unified English Braille as the export writes it, grade 1 or 2, on
// one row without its indent, as Unicode braille cells (U+2800..) in UTF-8: the braille
// bar's text for English. Nothing when the braille tables refuse the line.
std::optional<std::string> ConvertLineToUebCells(const xml::Node& line, int grade);

// The document in the Karlsruhe ASCII mathematics notation at path: text as it stands,
// formulas linear in ASCII. Non-zero on success; the file is written whole or not at all.
int ConvertXMLtoKAMS(const xml::Document& document, const char* path);
