// The exported interface of the code-table library Glyphbank2 (libGlyphbank2.so).
//
// Stands in for the outside library of the same name. Its state is one library-wide
// table, loaded by GlyphbankPack_Initialize from the data embedded at build time
// (data/codetable/) and dropped by GlyphbankPack_Terminate; before initialisation every
// lookup answers null and the counts are 0. Lookups never fail loudly: an unknown name,
// Unicode value or code gives null. Single-threaded, like its callers.
//
// Kept behaviours: records are shared, so equal pointers mean the same code; FindEntity
// takes italic and bold flags, a style name and a retry flag (readers repeat a failed
// lookup with retry 1: letter case and style are then relaxed, see CodeTable.h); the
// code numbers other libraries compare are listed in data/codetable/codes.tsv.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/codetable/CodeData.h"

namespace xml {
class Document;
}

#ifndef SAYVANE_EMBEDDED_MODULE_DEFINED
#define SAYVANE_EMBEDDED_MODULE_DEFINED
// Files embedded into a library at build time (cmake/SayvaneEmbed.cmake); a module is
// one library's set of them, the stand-in for a module's resources.
struct SayvaneEmbeddedFile {
  const char* name;
  const unsigned char* data;
  std::size_t size;
};
struct SayvaneEmbeddedModule {
  const SayvaneEmbeddedFile* files;
  std::size_t count;
};
#endif

extern "C" {

// The record table and the category table (valid after GlyphbankPack_Initialize).
extern tagCODEDATA* pCodeDatas;
extern int nCodeCount;
extern tagCODECATEGORY* pCategorys;
extern int nCategoryCount;

// Loads the table; 1 on success (also when already loaded), 0 when the embedded data is
// damaged (GlyphbankPack_LastError then names the file and line).
int GlyphbankPack_Initialize();
// Drops the table; every record pointer handed out becomes invalid.
void GlyphbankPack_Terminate();
// The message of the last failed initialisation, "" when none.
const char* GlyphbankPack_LastError();

tagCODEDATA* FindEntity(const char* name, int italic, int bold, const char* styleName, int retry);
tagCODEDATA* FindUnicode(char16_t unicode, int italic, int bold, const char* styleName);
tagCODEDATA* FindCodeData(unsigned code);

// The code fonts; the editor's own fonts follow at index CodeLogFontCount().
int CodeLogFontCount();
// Null for an index outside 0..CodeLogFontCount()-1.
const tagCODELOGFONT* CodeLogFont(int index);

// Sets the display level (1..4) that menus compare with a record's level; 1 when
// accepted, 0 for a level outside 1..4 (the level is then unchanged).
int GlyphbankPack_LevelSetting(int level, int reserved1, int reserved2);
// The current display level, 4 until set.
int GlyphbankPack_DisplayLevel();

// Whether the record has a replacement text, and that text ("" when none or null).
int GlyphbankPack_IsReplaceCode(const tagCODEDATA* record);
const char* GlyphbankPack_GetReplaceCode(const tagCODEDATA* record);

// Writes the embedded file `name` of `module` to `path`. With ifMissing or ifOlder set,
// an existing file is left alone unless ifOlder is set and it is older than the library
// file holding `module`; with both 0 the file is always written. 1 when the file was
// written or left current, 0 when the resource is unknown or the file cannot be written.
// `type` is accepted for the callers' sake: embedded files have names only.
int ResourceToFile(const SayvaneEmbeddedModule* module, const char* name, const char* type, const char* path,
                   int ifMissing, int ifOlder);
// 1 when file A was modified later than file B, 0 when at the same time, -1 when
// earlier; a missing A gives -1, a missing B (with A present) 1.
int CompareFileTimeEx(const char* pathA, const char* pathB);

}  // extern "C"

// The library's code-menu document: every call hands out the same document object (a
// shared handle) in *document. With a path, that file is first loaded into it. False for
// a null document, or when the file does not load (the document then keeps the
// load's parse error). Without a path, a document that holds no menu (nothing loaded
// yet, or a failed load) is filled with the library's built-in code menu: a `menulist`
// of one `group` per category offered in table editors (`name` its display name, `type`
// its key) holding an `item` (`code`, and `style` where set) per plain record with an
// entity name.
bool GlyphbankPack_CodeMenu(xml::Document* document, const char* path = nullptr);
