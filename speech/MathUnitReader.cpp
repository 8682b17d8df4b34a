#include "speech/MathUnitReader.h"

// Skeleton: filled in with the unit analysis and the built-in readings.

std::uint16_t tagMATHUNITDATA::LinkSet() const { return 0; }
const xml::Node& tagMATHUNITDATA::Link(std::uint16_t) const { return upper; }
void AnalyseMathUnit(tagMATHUNITDATA&, const xml::Node&, int) {}
bool ReadMathUnit(const xml::Node&, std::u16string&, int, int) { return false; }
std::u16string ReadUnitScripts(tagMATHUNITDATA&, int) { return {}; }
std::u16string ReadFractionUnit(tagMATHUNITDATA&, int) { return {}; }
std::u16string ReadRadicalUnit(tagMATHUNITDATA&, int) { return {}; }
std::u16string ReadSumUnit(tagMATHUNITDATA&, int) { return {}; }
std::u16string ReadIntegralUnit(tagMATHUNITDATA&, int) { return {}; }
std::u16string ReadLimitUnit(tagMATHUNITDATA&, int) { return {}; }
