// Title lines of a section: which line of a section's `contents` is its title.
//
// A line is a `p` of "./contents/p" of a `section`. A title line is one with content
// other than HTML spans that is not a page-number line; a section's title is its first
// line styled "タイトル" or "Title", else its first title line. The caller's markup is
// only read, never changed. DOM failures reach the caller as xml::DomError.
#pragma once

#include "platform/xml/Dom.h"

// True for a `p` element with at least one child, a `style` that is neither
// "ページ番号" nor "PageNumber" (any letter case), and a child that is not a
// `span` of type "html".
bool Qlt_IsTitleLine(const xml::Node& node);

// The title line of section: 1 with the line in *line and its position among the
// section's lines in *index (each only when given); 0 when the node is not a `section`
// or has no title line. *index is -1 unless a line was found.
int Qlt_GetTitleLine(const xml::Node& section, xml::Node* line, int* index);
