// Small operations on a markup element tree shared by the node writer, the paragraph
// writer and the formula classification: flattening math blocks, dropping cloned links,
// wrapping an element in decoration elements, reading an element's own text and the
// category number of a `munit`. They keep no state. DOM failures throw xml::DomError
// (a missing parent or node too); what was moved or removed before stays so.
#pragma once

#include <string>
#include <string_view>

#include "platform/xml/Document.h"
#include "platform/xml/Node.h"

#include "editctl/model/CodeCategoryNames.h"

class CCharNode;

// Moves the children of every `MathBlock` and `mblock` below root into its parent, in
// front of it, and removes the emptied block; the number of children moved.
int UnwrapMathBlockElements(const xml::Node& root);
// The same for every `mblock` inside another `mblock`.
void UnwrapNestedMathBlocks(const xml::Node& root);
// Removes every `mlink` below root that has a `blink_clone` attribute.
void RemoveBlinkCloneLinks(const xml::Node& root);
// The element's first direct text child; empty for a null element or none.
std::u16string& GetElementText(std::u16string& out, const xml::Node& element);
// The table's number of the `category` attribute of a `munit` element; 0 otherwise.
int GetMunitCategoryNumber(const COrvaneCodeDataCategorys& table, const xml::Node& element);
// GetMunitCategoryNumber for an element node; 0 for a null node or another node type.
int ProcessElementNode(const COrvaneCodeDataCategorys& table, const xml::Node& node);
// Wraps *element in `u` when the node is underlined, then in `s` when it is struck (so
// both give s > u > element); *element becomes the outermost wrapper. An element that
// has a parent is replaced there by its wrapper.
void WrapDecorationElements(const CCharNode& node, xml::Node* element, const xml::Document& document);
