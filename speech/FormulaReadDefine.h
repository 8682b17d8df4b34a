// Formula reading definitions: how a mathematical construct is spoken as a whole (a sum
// with its limits, a fraction, a root with its index, a letter with scripts).
//
// They live in the "MathReading:" sections of a read-setting file. A section names one or
// more groups (entity names of the code table, or "default", "extension" and "array");
// its definitions are templates with placeholders (%DATA, %OVER, %RSUP, ...), one per read
// mode, optionally guarded by conditions on the attributes of the unit read. A definition
// fits a unit when the links its template uses are exactly the links the unit has.
//
// The library keeps two sets: the main one from the current read-setting file and the
// chemical one from ChemicalRead.txt beside it. Templates are kept as UTF-8, so every
// character of a reading survives a template.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xml/Node.h"

struct tagCODEDATA;
struct tagMATHUNITDATA;
class CFormulaReadDefine;
struct tagREADGROUP;

// A condition on an attribute of the unit's element: equal to the value, or (negated)
// different from it or absent.
struct tagREADCONDITION {
  std::u16string name;
  std::u16string value;
  bool negate = false;
};

// What one mode's template uses: %DATA (or #DATA), and the link set of its % and #
// placeholders (the kLink* bits of MathUnitReader.h).
struct ReadDefineFlags {
  bool usesData = false;
  std::uint16_t links = 0;
  bool operator==(const ReadDefineFlags&) const = default;
};

struct tagREADDEFINE {
  std::array<ReadDefineFlags, 3> flags;  // plain, detailed, smooth
  std::array<std::string, 3> templates;  // plain, detailed, smooth (UTF-8)
  tagREADGROUP* owner = nullptr;
  int index = 0;                             // position in the group after sorting
  std::vector<tagREADCONDITION> conditions;  // sorted by attribute name

  // Mode 0 the detailed, 2 the smooth, any other the plain template (and flags).
  const std::string& GetTemplate(int mode) const;
  const ReadDefineFlags& GetFlags(int mode) const;
};

struct tagREADGROUP {
  CFormulaReadDefine* owner = nullptr;
  std::string name;
  std::vector<std::unique_ptr<tagREADDEFINE>> definitions;
  tagREADGROUP* shares = nullptr;      // the group whose definitions this one uses
  tagREADGROUP* nextSharer = nullptr;  // chain of sharers from the owning group
  const tagCODEDATA* entity = nullptr;  // null for "default", "extension" and "array"
  int index = 0;                        // position in the sorted group array
};

class CFormulaReadDefine {
 public:
  CFormulaReadDefine() = default;
  CFormulaReadDefine(const CFormulaReadDefine&) = delete;
  CFormulaReadDefine& operator=(const CFormulaReadDefine&) = delete;
  virtual ~CFormulaReadDefine();

  // Loads every "MathReading:" section of the file (UTF-16, UTF-8 or CP932); true when
  // the object then holds at least one group. A missing file changes nothing.
  bool Load(const std::filesystem::path& path);
  // Deletes every group; the error list stays.
  void Free();
  // The group of exactly that name, or null.
  tagREADGROUP* FindGroup(std::string_view name) const;
  int Count() const { return static_cast<int>(groups_.size()); }
  // One line per group name rejected by the last load ("Read Group Name Error! [x]\n").
  const std::vector<std::string>& Errors() const { return errors_; }

 private:
  std::vector<std::unique_ptr<tagREADGROUP>> groups_;  // sorted by name, byte-wise
  std::vector<std::string> errors_;
};

// The two sets the library keeps.
CFormulaReadDefine& MainFormulaDefines();
CFormulaReadDefine& ChemicalFormulaDefines();
// Frees and reloads both: the main set from the read-setting file, the chemical set from
// ChemicalRead.txt in the same folder.
void LoadFormulaReadDefines(const std::filesystem::path& readSettingFile);

// A section's text made into definition texts: parts separated by line feeds, the fields
// of a part by tabs.
std::vector<std::string> PrepareFormulaReadSection(const std::vector<std::string>& lines);
// One definition text parsed.
std::unique_ptr<tagREADDEFINE> ParseFormulaReadLine(std::string_view definition);

// The first definition of the group that has conditions and whose conditions all hold on
// the element; null when none (a sharing group finds nothing of its own).
const tagREADDEFINE* FindConditionalDefine(const tagREADGROUP* group, const xml::Node& element);
// The spoken text of a unit by the group's definitions; empty when nothing fits and
// allowUnconditional is 0. `unused` is accepted for the callers' sake.
std::u16string ApplyFormulaReadDefine(const tagREADGROUP* group, tagMATHUNITDATA& unit, int unused,
                                      int dataIsReading, int chemical, int allowUnconditional);
// The definition's template of the current read mode, filled with the unit's readings.
std::u16string FillFormulaReadTemplate(const tagREADDEFINE& definition, tagMATHUNITDATA& unit, int dataIsReading,
                                       int chemical);
// Whether the mode's link set of the flags equals the links the unit has.
bool MatchLinkMask(const ReadDefineFlags& flags, const tagMATHUNITDATA& unit);
bool MatchLinkMask(const tagREADDEFINE& definition, const tagMATHUNITDATA& unit, int mode);
// True when there is at least one condition and every one holds on the element.
bool MatchReadConditions(const std::vector<tagREADCONDITION>& conditions, const xml::Node& element);
// True for an empty text or one of decimal digits only.
bool IsAllDigits(std::u16string_view text);
