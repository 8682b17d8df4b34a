// Qlt_Initialize: the host's completion of the library's start, and the data it loads.
//
// Its first successful call, on the folder the library was attached on (QuorletLibrary.h):
//   1. loads the code table and keeps the records of "HalfSpace" and "DoubleSpace";
//      gives "l" the Unicode value and font of "a" (plain and italic), and, when "A" is
//      drawn in "Times New Roman", gives the six parenthesis entities that font and their
//      one-byte codes;
//   2. writes the data files the library carries into its folder: CodeMenu.tbl,
//      ExtraEntity.tbl and the two templates when missing or older than the library,
//      TagInfo-J.txt only when missing (a user's edited copy stays), and loads the style
//      tag tables from it;
//   3. loads ExtraEntity.tbl into the extra-entity document (ExtraEntityDocument()),
//      turning each `entity` attribute other than "1" of a MathUnit or p into an entity
//      reference child plus `entity2`;
//   4. loads ComboData.tbl, or rebuilds it first when it is not newer than
//      ExtraEntity.tbl (one Item per command name, then one per code record with an
//      entity name of two characters or more) and then merges the unit commands into
//      the code menu (group "単位", subgroups by `group`, the rest in "その他");
//   5. sets the initialised flag and loads the context menu from the code menu.
// Later calls only follow the speech library's read mode (a new one loads the context
// menu again, as its items show readings).
//
// Answers (QltInitializeResult): 1 initialised by this call, 2 already initialised
// (nothing done but the read-mode check), 0 not initialised: the library is not
// attached, the code table does not load, ExtraEntity.tbl is not well-formed (the parse
// error is shown in an error box first), or ComboData.tbl is not well-formed. After 0
// the next call starts over; the library never ends the process, the host decides.
//
// ComboData.tbl: root `ComboData`; `Item` elements with `id` (running number from 0),
// `name`, and where set `codeindex` (index into the code table), `hissan` ("1"), `type`,
// `caption`, `style`; "\n\t" before each Item and "\n" after the last.
#pragma once

#include <filesystem>
#include <string>

#include "editctl/base/LibraryContext.h"
#include "platform/xml/Document.h"

enum QltInitializeResult : int {
  kQltInitializeFailed = 0,
  kQltInitialized = 1,
  kQltAlreadyInitialized = 2,
};

inline constexpr char kCodeMenuFileName[] = "CodeMenu.tbl";
inline constexpr char kExtraEntityFileName[] = "ExtraEntity.tbl";
inline constexpr char kComboDataFileName[] = "ComboData.tbl";

extern "C" int Qlt_Initialize();

// What the first call does to the loaded ExtraEntity.tbl before anything reads it: an
// `entity` naming a code (not "1") on a MathUnit or p becomes a child reference to that
// code, the name kept in `entity2`.
void RewriteEntityAttributes(xml::Document& table);

// Step 4's merge on its own: the unit commands of the table put into the code menu file at
// codeMenuPath (the units already there replaced); a file that does not parse is left alone.
void MergeUnitCommandsInto(const xml::Document& table, const std::filesystem::path& codeMenuPath);

// Forgets everything the first call loaded (the library's end, tests); the extra-entity
// document is taken out too and the context menu ended.
void ResetLibraryData();
