#include "speech/ReadingDriver.h"

// Skeleton: filled in with the reading driver.

bool ReadDocumentNode(const xml::Node& node, const char16_t*, int, std::u16string&, const xml::Node&) {
  return !node.isNull();
}
void NormaliseStyledChars(const xml::Node&) {}
