// The reading driver: one node of a reading document made into its reading text. It
// prepares the markup (characters that came from recognition made plain text on a copy,
// styled characters normalised), lets the node reader read it, and finishes the text.
#pragma once

#include <string>

#include "platform/xml/Node.h"

// False for a missing node or a failing node reader. startText (null or empty: none)
// begins the text.
bool ReadDocumentNode(const xml::Node& node, const char16_t* startText, int useDefinitions, std::u16string& text,
                      const xml::Node& extra);
void NormaliseStyledChars(const xml::Node& element);
