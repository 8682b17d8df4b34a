// Reading settings of the speech library that the edit control reads when it shapes
// reading markup. They are plain exported data: the library's start-up fills them from
// its settings (NewlineHilightExclude, LastPauseMode), and readers take them at the
// moment they write, without locking (everything runs on the user-interface thread).
#pragma once

extern "C" {

// 1: a line break that ends a reading unit stands after the unit, outside it. Any
// other value leaves it inside. Default 0.
extern int nNewLineReadMode;

// Values of nLastPauseMode.
enum ORVANEVXR_LASTPAUSEMODE {
  ORVANEVXR_LASTPAUSE_KEEP = 0,   // a last unit of pauses only stays a unit
  ORVANEVXR_LASTPAUSE_MERGE = 1,  // it is merged into the unit before it
};

// 1 (ORVANEVXR_LASTPAUSE_MERGE): a last reading unit that holds only pauses is merged
// into the unit before it. Default 1.
extern int nLastPauseMode;

}  // extern "C"
