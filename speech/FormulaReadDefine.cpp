#include "speech/FormulaReadDefine.h"

#include "speech/MathUnitReader.h"

// Skeleton: filled in with the definitions' loader, matcher and filler.

const std::string& tagREADDEFINE::GetTemplate(int mode) const { return templates[mode == 0 ? 1 : mode == 2 ? 2 : 0]; }
const ReadDefineFlags& tagREADDEFINE::GetFlags(int mode) const { return flags[mode == 0 ? 1 : mode == 2 ? 2 : 0]; }
CFormulaReadDefine::~CFormulaReadDefine() = default;
bool CFormulaReadDefine::Load(const std::filesystem::path&) { return false; }
void CFormulaReadDefine::Free() { groups_.clear(); }
tagREADGROUP* CFormulaReadDefine::FindGroup(std::string_view) const { return nullptr; }
CFormulaReadDefine& MainFormulaDefines() {
  static CFormulaReadDefine defines;
  return defines;
}
CFormulaReadDefine& ChemicalFormulaDefines() {
  static CFormulaReadDefine defines;
  return defines;
}
void LoadFormulaReadDefines(const std::filesystem::path&) {}
std::vector<std::string> PrepareFormulaReadSection(const std::vector<std::string>&) { return {}; }
std::unique_ptr<tagREADDEFINE> ParseFormulaReadLine(std::string_view) { return nullptr; }
const tagREADDEFINE* FindConditionalDefine(const tagREADGROUP*, const xml::Node&) { return nullptr; }
std::u16string ApplyFormulaReadDefine(const tagREADGROUP*, tagMATHUNITDATA&, int, int, int, int) { return {}; }
std::u16string FillFormulaReadTemplate(const tagREADDEFINE&, tagMATHUNITDATA&, int, int) { return {}; }
bool MatchLinkMask(const ReadDefineFlags&, const tagMATHUNITDATA&) { return false; }
bool MatchLinkMask(const tagREADDEFINE&, const tagMATHUNITDATA&, int) { return false; }
bool MatchReadConditions(const std::vector<tagREADCONDITION>&, const xml::Node&) { return false; }
bool IsAllDigits(std::u16string_view) { return false; }
