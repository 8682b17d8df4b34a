// The mode settings of the library, the resource document and the exports that only do
// nothing. (The default colours and the reset at the start: LibraryModeExports.h.)
//
// Every setting is process-wide and starts from its initial value at every load; the
// library stores none of them, the host keeps them and sets them after each start.
// Initial values: Alt-key mode 1, code display level 4, image paste resolution 0 with
// its use flag off, math-mode key 1, text backslash mode 0, use TeX interpreter 1,
// array-table mode off, voice-change menu flag 0, chemical input mode 0, old table
// conversion off, image alternative-text reading 0, no resource document. (The
// fraction mode and the page-title control are kept beside their users:
// FractionMode.h, PageSettings.h.)
#pragma once

#include <functional>

#include "platform/xml/Dom.h"

extern "C" {
// 0, 1 or 2 is stored and returned; any other value (as unsigned) answers -1.
int Qlt_SetAltKeyMode(unsigned mode);
int Qlt_GetAltKeyMode();
// Stores the level clamped to 1..4 and reloads the context menu; the stored level.
int Qlt_SetDisplayLevel(int level);
int Qlt_GetDisplayLevel();
// Hands the level to the code table (GlyphbankPack_LevelSetting); when it accepts,
// reloads the context menu and answers 1, else 0.
int Qlt_DisplayLevelCustom(int level);
// Stores the resolution; the use flag is on when the resolution is above 0 and use is
// not 0. The result is 0.
int Qlt_SetImagePasteResolution(int resolution, int use);
// The resolution; the use flag (0 or 1) through `use` when it is not null.
int Qlt_GetImagePasteResolution(int* use);
// 1 when key (0 or 1) differs from the current key and is stored, else 0.
int Qlt_SetMathModeKey(int key);
int Qlt_GetMathModeKey();
int Qlt_SetTextBackslashMode(int mode);  // stored unchanged; returns it
int Qlt_GetTextBackslashMode();
int Qlt_SetUseTexInterpreter(int flag);  // stores flag != 0; returns it
int Qlt_GetUseTexInterpreter();
bool Qlt_SetArrayTableMode(int flag);  // the low byte counts
bool Qlt_IsArrayTableMode();
int Qlt_EnableVoiceChangeMenu(int flag);  // stores flag != 0; returns 1
int Qlt_IsEnableVoiceChangeMenu();
int Qlt_SetIncludeChemicalInputMode(int flag);  // stores flag != 0; returns it
int Qlt_IsIncludeChemicalInputMode();
bool Qlt_SetOldTableConvert(int flag);  // the low byte counts
bool Qlt_IsOldTableConvert();
int Qlt_ImageAltTextReadChange(int flag);  // stores flag != 0; returns it

// Exports kept for hosts that bind them: they do nothing and answer 0.
int Qlt_VoiceButtonEnable(void* a, void* b, void* c);
int OmlData_GetFontFace(void* a, void* b, void* c);
int Oml_GetSpeechXmlString(void* a, void* b, void* c);
int Qlt_OmlxUpdate(void* a);
int Qlt_RegistExcludeWords(void* a);
}

// The image alternative-text reading flag, for the math pictures.
int ImageAltTextReading();

// The resource document: a null or absent document clears it (1 only when one was
// set). The library shares the caller's document, as the host keeps changing it.
int Qlt_SetResourceXml(const xml::Document* document);
// The resource document in *document; 0 when none is set or document is null.
int Qlt_GetResourceXml(xml::Document* document);
// The resource document, or a null document.
xml::Document LibraryResourceDocument();

// What reloads the context menu after a change of the display level; the context menu
// installs it. Without one nothing is reloaded.
void SetContextMenuReload(std::function<void()> reload);

// Back to the values at load of the settings above and the fraction mode, and no
// resource document (ResetLibraryModes in LibraryModeExports.h resets the rest).
void ResetModeSettings();
