// Readers of DOM attributes with defaults, and the small node tests the whole library
// shares.
//
// An attribute is found as the node's "@name"; an absent node or attribute gives the
// default (or false). DOM failures are xml::DomError and reach the caller.
#pragma once

#include <string>
#include <string_view>

#include "platform/xml/Dom.h"

// The attribute's value; the default when the node or the attribute is absent.
std::u16string ReadAttributeText(const xml::Node& node, std::string_view name, std::u16string_view defaultText = u"");
// The value's leading decimal digits (with an optional sign) as an int; 0 when it has none.
int ReadAttributeInt(const xml::Node& node, std::string_view name, int defaultValue);
// The value's leading decimal number, point as separator, whatever the process locale.
double ReadAttributeDouble(const xml::Node& node, std::string_view name, double defaultValue);

// Attribute `type` is exactly "chemical".
bool IsChemicalType(const xml::Node& node);
// The node has a child "mlink" of type lsup/lsub (left) or rsup/rsub (right).
bool HasLeftScript(const xml::Node& node);
bool HasRightScript(const xml::Node& node);
// Inserts newNode right after reference; 1, or 0 when reference has no parent or
// newNode is null.
int InsertNodeAfter(const xml::Node& reference, const xml::Node& newNode);

// The text of a `char` or `munit` element: the Unicode character of its code record
// (looked up by text and `style`), else the element's own text.
std::u16string CharElementText(const xml::Node& element);
// The plain text of a markup node's children (formulas with structure become a
// placeholder).
std::u16string NodeToPlainText(const xml::Node& node);

// In the first comment of the node's document, replaces the positive number that
// follows "Version " (found without regard to case) by versionText. False, with nothing
// changed, when the node is null, there is no comment, no "Version " or no positive
// number after it, or versionText is empty.
bool UpdateVersionComment(const xml::Node& document, std::u16string_view versionText);
// The same in a comment already found (null: false, nothing changed).
bool UpdateVersionCommentIn(xml::Node comment, std::u16string_view versionText);

struct tagCODEDATA;
// A record of the code table's "Arrow" category (found without regard to case) whose
// entity name begins with "x" or "X": an arrow that stretches over its scripts.
bool IsExtensibleArrow(const tagCODEDATA* record);
