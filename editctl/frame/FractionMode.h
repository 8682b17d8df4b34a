// The fraction mode of the library: whether fractions are read and entered from the
// denominator (1) or from the numerator (0, the default). The reading markup marks each
// fraction with the side it is read from; the extra-entity table's fraction command
// names its two links in that order, and link kinds sort the under part first.
#pragma once

extern "C" {
// The current fraction mode; 0 until it is set.
int Qlt_GetFracMode();
// With the extra-entity table loaded and its fraction command holding exactly two link
// types: the mode becomes 1 (mode not 0) with the types "UNDER", "UPPER" in document
// order, or 0 with "UPPER", "UNDER"; the result is 1. Otherwise nothing changes and the
// result is 0. A DOM failure reaches the caller as xml::DomError.
int Qlt_SetFracMode(int mode);
}

// A sort comparator of link kinds (qsort style): first minus second, except that in
// fraction mode 1 the under limit (64) sorts before the upper limit (49).
int CompareLinkKindsByFracMode(const int* first, const int* second);
// The same order as a strict weak ordering for std::sort: the comparator above is not
// transitive for kinds between 49 and 64 (none exists), this one is for every int.
bool LinkKindSortsBefore(int first, int second);

// Sets the fraction mode without touching the extra-entity table; returns the previous
// one. For tests of readers and writers that only look at the mode.
int SetFracModeForTesting(int mode);
// Back to the mode at load (0).
void ResetFracMode();
