// The HTML converter library libOML2HTML.so: an OML document written as an HTML page
// with its pictures and formulas as image files.
//
// The page is HTML5 in UTF-8. Pictures are written as PNG or JPEG files and formulas as
// PNG files into the images folder beside the page (report.html: report_images/), which
// the page refers to by relative, percent-encoded URLs. Formulas are drawn by the
// edit-control library, loaded at the first export that has a formula from the
// converter's own folder (libQuorlet.so beside libOML2HTML.so); each formula picture
// carries the formula's text (its spoken reading when the edit-control library reads
// alternative texts, else its TeX source), which becomes the picture's alt and title.
//
// The images folder may hold the user's own files: the export removes only the files a
// previous export wrote there, and never writes over a file it did not write.
//
// Document content reaches the page only as escaped text or through allow lists: span
// attributes become data attributes, styles and lengths are checked, links keep only
// web, mail and in-document targets.
#pragma once

#include "platform/xml/Document.h"

// Results of OML2HTML.
inline constexpr int kOml2HtmlFailed = 0;
inline constexpr int kOml2HtmlWritten = 1;
// The page was written, but some formula pictures or picture files are missing from it
// (the edit-control library could not be loaded, a formula could not be drawn, a
// picture file could not be written), or damaged parts of the document were left out:
// OML2HTML_LastProblems tells how many.
inline constexpr int kOml2HtmlWrittenIncomplete = 2;

// Writes the document (root OrvaneDocument) as an HTML page at path (UTF-8). Nonzero
// when the page was written (kOml2HtmlWritten, or kOml2HtmlWrittenIncomplete); 0 when it
// could not be (no document, no path, the file or its folder cannot be written). A
// document without head or body throws xml::DomError. A table with a number that is not
// a whole number is left out, and so is a paragraph's damaged font size: the rest is
// written and the result is kOml2HtmlWrittenIncomplete. The document is never changed.
// The two integers are not used (pass 0).
int OML2HTML(const xml::Document& document, const char* path, int unused1, int unused2);

// What the last OML2HTML left out: formulas without a picture, pictures whose file could
// not be written, and damaged parts (tables, paragraph sizes). Any pointer may be null.
void OML2HTML_LastProblems(int* missingFormulas, int* failedPictures, int* damagedParts = nullptr);
