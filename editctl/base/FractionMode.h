// The fraction mode of the library: whether fractions are read and entered from the
// denominator (1) or from the numerator (0, the default). The reading markup marks each
// fraction with the side it is read from; the extra-entity table's fraction command
// names its two links in that order (Qlt_SetFracMode, LibraryModeExports.h), and link
// kinds sort the under part first (LinkKindSortsBefore, LinkKind.h).
#pragma once

extern "C" {
// The current fraction mode; 0 until it is set.
int Qlt_GetFracMode();
}

// Sets the fraction mode without touching the extra-entity table; returns the previous
// one. For tests of readers and writers that only look at the mode.
int SetFracModeForTesting(int mode);
// Sets the mode, 1 when mode is not 0, else 0 (the table is Qlt_SetFracMode's part).
void StoreFracMode(int mode);
// Back to the mode at load (0).
void ResetFracMode();
