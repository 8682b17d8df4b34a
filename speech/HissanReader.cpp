#include "speech/HissanReader.h"

// Skeleton: filled in with the written-calculation readers.

bool ReadHissanColumns(const xml::Node&, int, std::u16string&, int, const xml::Node&) { return false; }
bool ReadHissanDivision(const xml::Node&, std::u16string&, int, const xml::Node&) { return false; }
bool CountPaddingSpaces(const xml::Node&, tagHISSANROW&) { return false; }
bool SpaceOutStepRows(std::vector<tagHISSANROW>&) { return false; }
void ApplyStepSpaces(std::vector<tagHISSANROW>&, bool) {}
std::u16string RepeatText(std::u16string_view, int) { return {}; }
std::u16string FormatStepLabel(std::u16string_view, int) { return {}; }
