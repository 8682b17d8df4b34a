// Exported names that other builds of the library give real work (audio clips, playing
// and pausing, double speed, saved voice settings). Hosts link against them, so they
// exist here with the answers those hosts expect when the feature is absent, and they
// change nothing.
#include "speech/ReadingExports.h"

extern "C" {

int SoundStop() { return 0; }
int SoundStart() { return 0; }
int SoundReset() { return 0; }
int OrvaneVXR_IsPlay() { return 0; }
int OrvaneVXR_IsPause() { return 0; }
int OrvaneVXR_IsDoubleSpeedMode() { return 0; }
int OrvaneVXR_Pause() { return 0; }
int OrvaneVXR_Resume() { return 0; }
int OrvaneVXR_SetDefaultSettings() { return 0; }
int OrvaneVXR_RestoreSettings(int) { return 0; }
int OrvaneVXR_EditHighlightSplitPars(int) { return 0; }
int OrvaneVXR_SetDoubleSpeedMode(int) { return 0; }
int OrvaneVXR_SaveSettings() { return -1; }
int OrvaneVXR_DetailReading(int) { return 1; }
int OrvaneVXR_OpenTableSetting(int) { return 1; }

}  // extern "C"

int AudioClipSupport_GetInstance(void** instance) {
  if (instance != nullptr) *instance = nullptr;
  return 0;
}

int AudioClipSupport_OpenDocument(const char*, const xml::Document*) { return 0; }
