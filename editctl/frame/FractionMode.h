// The fraction mode of the library: whether fractions are read from the denominator
// (not 0) or from the numerator (0, the default). The reading markup marks each
// fraction with the side it is read from.
#pragma once

extern "C" {
// The current fraction mode; 0 until it is set.
int Qlt_GetFracMode();
}

// Sets the fraction mode; returns the previous one. For tests: the library's own setter
// comes with its settings dialog.
int SetFracModeForTesting(int mode);
