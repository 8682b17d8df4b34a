// The markup the node model keeps from a document it read: a node's `ocrparam`
// attribute, the element of a table shown as a picture, a tab-table body's `table`,
// a line's paragraph attributes.
//
// All of it lives in one document of the model's own. Never in the document it was
// read from: a kept node keeps its whole document alive, so one `ocrparam` would hold
// the caller's parsed document (ten times the file's size) for as long as the node
// lives. And not in a document per item: a document costs about a kilobyte, a line's
// attributes a few dozen bytes.
//
// The document preserves white space, so kept markup reads and writes back as it was.
#pragma once

#include <string_view>

#include "platform/xml/Document.h"
#include "platform/xml/Node.h"

// The model's document of kept markup (one for the thread of the controls).
xml::Document KeptMarkupDocument();

// A deep copy of node in the model's document, not attached; node itself when it is
// there already; null for null. Throws xml::DomError on DOM failures.
xml::Node KeepMarkupCopy(const xml::Node& node);

// A new element of the model's document, not attached.
xml::Node NewKeptElement(std::string_view name);
