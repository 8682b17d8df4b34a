// Whole-document version conversions: picture sizes in millimetres and the version
// stamp of a caller's OML document, changed in place.
//
// Versions up to 2.5 (sectioned 3.2) give picture sizes in millimetres on the old
// scale, 2.6 (sectioned 3.3) on the new one; an old size is 4/3 of the new size. A
// conversion rescales every `width` and `height` in "mm" of "/OrvaneDocument/body//img"
// and stamps the new version on the root's `version` and in the version comment.
// Nothing else is touched: element names stay in whatever form they are.
//
// What must stay true: a conversion either rescales and stamps the new version, or
// changes nothing and answers 0. A document is never rescaled without its version
// saying so, so converting twice is the same as converting once and a document is
// never shrunk twice. A target that the document's form cannot be stamped with
// (sectioned documents have no 2.4 text the converters accept), an unknown target
// code and, for the update, an unknown version are refused.
//
// The caller keeps ownership of the document. DOM failures reach the caller as
// xml::DomError; what was changed before the failure stays.
#pragma once

#include <vector>

#include "platform/xml/Document.h"

// What a conversion looks for in the whole document: every `img` element, in document
// order, the document's first comment (null when it has none), and whether its body holds
// sections. A caller that walks the document anyway gathers them on its way and spares a
// large document another walk: its walk hands NoteVersionedPart every element named `img`
// or `section` (no prefix), in document order, and notes the first comment. They must
// still be the document's own when it is converted.
struct VersionedParts {
  std::vector<xml::Node> pictures;
  xml::Node firstComment;
  bool sectioned = false;  // a `section` child of a `body` of the root `OrvaneDocument`
};
void NoteVersionedPart(VersionedParts& parts, const xml::Node& element);

// Converts document to the version code target (240, 250 or 260). 1 when the document
// was converted; 0 when it was left unchanged: no document, no versioned root, an
// unknown version or target, no change of scale between the versions (2.4 and 2.5),
// or a target the form cannot express. found: the document's parts gathered by the
// caller; without them the document is walked.
int Qlt_OmlConvert(const xml::Document& document, int target, const VersionedParts* found = nullptr);
// The same for callers that speak in sectioned-form codes: 330 converts to 260, any
// other code to 250.
int Qlt_OmlxConvert(const xml::Document& document, int code);
// Brings document to the newest version of its form: 2.0 up to 2.5 become "2.6",
// 3.0 up to 3.2 become "3.3". 1 when converted; 0 for no document, no versioned root,
// a version already newest, or a version outside those ranges.
int Qlt_OmlUpdate(const xml::Document& document);
