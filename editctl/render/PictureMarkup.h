// Picture elements of OML markup: the `img` element written from a CPictureData, and
// the reading text of a picture's reading markup. Reading an `img` is
// CPictureData::ReadXml (PictureMarkup.cpp).
//
// InstallPictureMarkupHooks, called at library start, makes the markup readers build
// picture nodes from `img` elements and the node writer write them back; before that
// (and after RemovePictureMarkupHooks) pictures are not read.
#pragma once

#include <string>

#include "platform/xml/Document.h"
#include "platform/xml/Node.h"

class CPictureData;

// The `img` element of picture, created in doc, in `out`. mode: the node writer's
// reading mode (0 document markup); embed: the writer asks for the picture bytes.
// 0 on success, 1 on failure (out untouched).
int WritePictureXml(CPictureData& picture, xml::Node& out, xml::Document doc, int mode, bool embed);

// The reading markup (a `p` element as text) parsed into a new document's body: the
// document and the clone of its root element, and its reading text, for the outputs
// given. False when the markup does not parse or no document can be made.
bool ReadMarkupToText(const std::u16string& markup, xml::Document* outDocument, xml::Node* outElement,
                      std::u16string* outText);

// A reading text of the speech library with its reading marks shown: each pair of BEL
// characters becomes "<" and ">", and marks that meet ("><") one U+FF3F.
std::u16string WithVisibleReadingMarks(std::u16string text);

void InstallPictureMarkupHooks();
void RemovePictureMarkupHooks();
