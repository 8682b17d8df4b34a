#include "speech/ReadingSettings.h"

// The defaults until the library's start-up reads its settings.
extern "C" {
int nNewLineReadMode = 0;
int nLastPauseMode = ORVANEVXR_LASTPAUSE_MERGE;
}
