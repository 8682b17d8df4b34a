// The XML DOM layer: what the system's code includes to work with documents.
//
// Stands in for the COM XML DOM ("MSXML2.DOMDocument") with its XSL-pattern
// selections, over libxml2. Map of the layer:
//   Document    the document object: load/loadXML/save, parseError, url, settings,
//               node factories                                        (Document.h)
//   Node        a shared handle to any node: tree, attributes, text, xml,
//               selectNodes/selectSingleNode                          (Node.h)
//   NodeList    selection snapshots and live child lists              (NodeList.h)
//   DomError    the one exception type of the layer                   (DomError.h)
//   ParseError  the record of a failed load                           (ParseError.h)
//   translateXslPattern, quoteLiteral: the selection dialect          (XslPattern.h)
//
// Text: DOM values come out as std::u16string; names, values and patterns go in as
// UTF-16 or UTF-8. One shared library (libplatform_xml.so) serves every deliverable,
// so a node handed from one library to another is the same object.
#pragma once

#include "platform/xml/Document.h"
#include "platform/xml/DomError.h"
#include "platform/xml/Node.h"
#include "platform/xml/NodeList.h"
#include "platform/xml/ParseError.h"
#include "platform/xml/XslPattern.h"
