#include "editctl/base/LibraryModes.h"

#include <utility>

#include "editctl/base/FractionMode.h"
#include "editctl/base/LibraryContext.h"
#include "platform/codetable/Glyphbank.h"

namespace {

constexpr int kLowestDisplayLevel = 1;
constexpr int kHighestDisplayLevel = 4;
constexpr unsigned kHighestAltKeyMode = 2;

// Process-wide, touched on the host's user-interface thread only.
struct LibraryModes {
  int altKeyMode = 1;
  int displayLevel = kHighestDisplayLevel;
  int imagePasteResolution = 0;
  bool useImagePasteResolution = false;
  int mathModeKey = 1;
  int textBackslashMode = 0;
  bool useTexInterpreter = true;
  bool arrayTableMode = false;
  bool voiceChangeMenu = false;
  bool chemicalInputMode = false;
  bool oldTableConvert = false;
  bool imageAltTextReading = false;
  xml::Document resourceDocument = xml::Document::null();
  std::function<void()> reloadContextMenu;
};

LibraryModes& Modes() {
  static LibraryModes modes;
  return modes;
}

void ReloadContextMenu() {
  if (Modes().reloadContextMenu) Modes().reloadContextMenu();
}

int Flag(bool value) { return value ? 1 : 0; }

}  // namespace

extern "C" {

int Qlt_SetAltKeyMode(unsigned mode) {
  if (mode > kHighestAltKeyMode) return -1;
  Modes().altKeyMode = static_cast<int>(mode);
  return Modes().altKeyMode;
}

int Qlt_GetAltKeyMode() { return Modes().altKeyMode; }

int Qlt_SetDisplayLevel(int level) {
  Modes().displayLevel = level < kLowestDisplayLevel    ? kLowestDisplayLevel
                         : level > kHighestDisplayLevel ? kHighestDisplayLevel
                                                        : level;
  ReloadContextMenu();
  return Modes().displayLevel;
}

int Qlt_GetDisplayLevel() { return Modes().displayLevel; }

int Qlt_DisplayLevelCustom(int level) {
  if (GlyphbankPack_LevelSetting(level, 0, 0) == 0) return 0;
  ReloadContextMenu();
  return 1;
}

int Qlt_SetImagePasteResolution(int resolution, int use) {
  Modes().imagePasteResolution = resolution;
  Modes().useImagePasteResolution = resolution > 0 && use != 0;
  return 0;
}

int Qlt_GetImagePasteResolution(int* use) {
  if (use != nullptr) *use = Flag(Modes().useImagePasteResolution);
  return Modes().imagePasteResolution;
}

int Qlt_SetMathModeKey(int key) {
  if ((key != 0 && key != 1) || key == Modes().mathModeKey) return 0;
  Modes().mathModeKey = key;
  return 1;
}

int Qlt_GetMathModeKey() { return Modes().mathModeKey; }

int Qlt_SetTextBackslashMode(int mode) {
  Modes().textBackslashMode = mode;
  return mode;
}

int Qlt_GetTextBackslashMode() { return Modes().textBackslashMode; }

int Qlt_SetUseTexInterpreter(int flag) {
  Modes().useTexInterpreter = flag != 0;
  return Flag(Modes().useTexInterpreter);
}

int Qlt_GetUseTexInterpreter() { return Flag(Modes().useTexInterpreter); }

bool Qlt_SetArrayTableMode(int flag) {
  Modes().arrayTableMode = (flag & 0xFF) != 0;
  return Modes().arrayTableMode;
}

bool Qlt_IsArrayTableMode() { return Modes().arrayTableMode; }

int Qlt_EnableVoiceChangeMenu(int flag) {
  Modes().voiceChangeMenu = flag != 0;
  return 1;
}

int Qlt_IsEnableVoiceChangeMenu() { return Flag(Modes().voiceChangeMenu); }

int Qlt_SetIncludeChemicalInputMode(int flag) {
  Modes().chemicalInputMode = flag != 0;
  return Flag(Modes().chemicalInputMode);
}

int Qlt_IsIncludeChemicalInputMode() { return Flag(Modes().chemicalInputMode); }

bool Qlt_SetOldTableConvert(int flag) {
  Modes().oldTableConvert = (flag & 0xFF) != 0;
  return Modes().oldTableConvert;
}

bool Qlt_IsOldTableConvert() { return Modes().oldTableConvert; }

int Qlt_ImageAltTextReadChange(int flag) {
  Modes().imageAltTextReading = flag != 0;
  return Flag(Modes().imageAltTextReading);
}

int Qlt_VoiceButtonEnable(void*, void*, void*) { return 0; }
int OmlData_GetFontFace(void*, void*, void*) { return 0; }
int Oml_GetSpeechXmlString(void*, void*, void*) { return 0; }
int Qlt_OmlxUpdate(void*) { return 0; }
int Qlt_RegistExcludeWords(void*) { return 0; }

}  // extern "C"

int ImageAltTextReading() { return Flag(Modes().imageAltTextReading); }

int Qlt_SetResourceXml(const xml::Document* document) {
  Modes().resourceDocument = xml::Document::null();
  SetResourceDocumentUrl(u"");
  if (document == nullptr || document->isNull()) return 0;
  Modes().resourceDocument = *document;
  SetResourceDocumentUrl(document->url());  // a code menu beside it is the one to use
  return 1;
}

int Qlt_GetResourceXml(xml::Document* document) {
  if (document == nullptr || Modes().resourceDocument.isNull()) return 0;
  *document = Modes().resourceDocument;
  return 1;
}

xml::Document LibraryResourceDocument() { return Modes().resourceDocument; }

void SetContextMenuReload(std::function<void()> reload) { Modes().reloadContextMenu = std::move(reload); }

void ResetModeSettings() {
  std::function<void()> reload = std::move(Modes().reloadContextMenu);
  Modes() = LibraryModes();
  Modes().reloadContextMenu = std::move(reload);
  ResetFracMode();
}
