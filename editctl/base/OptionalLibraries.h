// The optional outside libraries of the edit-control library: a resource-text service
// (libKXRESAPI.so), grapheme clusters (libClustra.so), OCR import and old formats
// (libOML25.so) and reading texts (libYomizaReadText.so). None of them is part of the
// product; the library's start binds each by its plain file name from the library's own
// folder only (never the system's search path), and every call goes through a forwarder
// that answers 0 or null while the library is not bound, so a missing library removes
// only the feature that needs it.
//
// Binding is all or nothing: a library is bound only when every entry point of its list
// is found. A library that lacks one is unloaded again, all its entries stay null and
// the binder reports failure, also on every later call, so that a partial binding is
// never taken for a working library.
//
// State is process-wide, set at the library's start and dropped by UnbindOptionalLibraries
// at its end; all on the thread that starts the library.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/win/types.h"
#include "platform/xml/Dom.h"

inline constexpr char16_t kKxResApiFileName[] = u"libKXRESAPI.so";
inline constexpr char16_t kClustraFileName[] = u"libClustra.so";
inline constexpr char16_t kOml25FileName[] = u"libOML25.so";
inline constexpr char16_t kYomizaReadTextFileName[] = u"libYomizaReadText.so";

// What GetClustra hands out: the text split into grapheme clusters. Owned by the
// cluster library and handed back to it with FreeClustra.
struct ClustraCluster {
  std::int32_t length;    // in UTF-16 units
  const char16_t* text;   // the cluster's first unit, inside the caller's text
};
struct ClustraRecord {
  std::int32_t count;
  ClustraCluster clusters[1];  // `count` entries
};

// Entry points as the product calls them.
using KxResApiGetResourceTextW = int (*)(const char16_t* path, std::u16string* text);
using KxResApiResourceToDialogTexts = int (*)(HWND dialog, xml::Node* element);
using ClustraGet = ClustraRecord* (*)(const char16_t* text);
using ClustraFree = int (*)(ClustraRecord** record);
using Oml25UnOcrOml = int (*)(xml::Node* document);
using YomizaInitialize = int (*)();
using YomizaGetYomi = const char* (*)(const char* text);
using YomizaIsEnable = int (*)();

// Binders, each given the library's folder. True (1) only for a complete binding.
// BindKXRESAPI: tries again on each call until bound.
int BindKXRESAPI(const std::filesystem::path& folder);
// BindClustra: the first call decides for the process.
bool BindClustra(const std::filesystem::path& folder);
// LoadOML25Library: a missing file may be tried again later; once the file was there,
// the answer is fixed. Unless silent, a failure is shown in an error box ("File Not
// Found!", "Load Library Error!" with the loader's reason, "IMPORT ERROR" with the
// missing name and its position from 1).
bool LoadOML25Library(const std::filesystem::path& folder, bool silent);
// BindYomizaReadText: once per process; calls Yomiza_Initialize when bound.
void BindYomizaReadText(const std::filesystem::path& folder);

// Whether the outside recognition library (libOrvaneOCR.so) lies in the folder; the
// OCR entries of the menus are offered only then.
bool FindOcrLibrary(const std::filesystem::path& folder);

// Forwarders: the callee's answer, or the value given when the library is not bound.
int CallKXRESAPIGetResourceTextW(const char16_t* path, std::u16string* text);  // 0
int CallKXRESAPIResourceToDialogTexts(HWND dialog, xml::Node* element);        // 0
ClustraRecord* CallGetClustra(const char16_t* text);                           // null
int CallFreeClustra(ClustraRecord** record);  // 0, the argument untouched
int CallOML25UnOcrOml(xml::Node* document);   // 0
const char* CallYomizaGetYomi(const char* text);  // null
int CallYomizaIsEnable();                          // 0

// Unloads every bound library and forgets every answer (the library's end, tests).
void UnbindOptionalLibraries();
