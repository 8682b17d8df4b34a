#include "speech/MathSequenceReader.h"

// Skeleton: filled in with the sequence, box and inline readers.

void ReadMathSequence(const xml::Node&, std::u16string&, int, const xml::Node&) {}
void ReadMathInline(const xml::Node&, std::u16string&, int) {}
bool MarkDerivatives(const xml::Node&) { return false; }
