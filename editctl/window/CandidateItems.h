// The item data of the formula-input candidate box's entries (CB_SETITEMDATA), shared by
// the box that fills the list, its owner drawing and speech, and the command handler that
// inserts the accepted entry.
//
// One tagged value, never a pointer (a pointer does not fit the 32 bits the data was
// always given, and a record pointer outlives a reloaded code table):
//   bit 31 clear: a code record, the value its index into the code table (pCodeDatas);
//   bit 31 set:   a kind: bits 0-15 the number of the kind's string resource
//                 (kCandidateFunction .. kCandidateText), bit 16 set when the combo data
//                 item has a `caption` to show and speak.
// A code-record index is checked against the table when decoded, so a stale or foreign
// value decodes to no record.
#pragma once

#include <cstdint>

#include "platform/codetable/Glyphbank.h"

// The kinds of entries, by the numbers of their string resources ("[関数]" .. "[Text]").
inline constexpr unsigned kCandidateFunction = 2000;
inline constexpr unsigned kCandidateTeX = 2001;
inline constexpr unsigned kCandidateFraction = 2002;
inline constexpr unsigned kCandidateAngle = 2003;
inline constexpr unsigned kCandidateBracket = 2004;
inline constexpr unsigned kCandidateWrittenCalculation = 2005;
inline constexpr unsigned kCandidateFormula = 2006;
inline constexpr unsigned kCandidateUnit = 2007;
inline constexpr unsigned kCandidateChemical = 2008;
inline constexpr unsigned kCandidateText = 2009;

inline constexpr std::uint32_t kCandidateKindTag = 0x80000000u;
inline constexpr std::uint32_t kCandidateCaptionBit = 0x00010000u;

inline constexpr std::uint32_t CandidateCodeData(int codeIndex) { return static_cast<std::uint32_t>(codeIndex) & 0x7FFFFFFFu; }
inline constexpr std::uint32_t CandidateKindData(unsigned kind, bool hasCaption) {
  return kCandidateKindTag | (hasCaption ? kCandidateCaptionBit : 0u) | (kind & 0xFFFFu);
}

inline constexpr bool IsCandidateKind(std::uint64_t data) { return (data & kCandidateKindTag) != 0; }
// The kind's string number; 0 for a code record.
inline constexpr unsigned CandidateKind(std::uint64_t data) {
  return IsCandidateKind(data) ? static_cast<unsigned>(data & 0xFFFFu) : 0u;
}
inline constexpr bool CandidateHasCaption(std::uint64_t data) {
  return IsCandidateKind(data) && (data & kCandidateCaptionBit) != 0;
}
// The code record; null for a kind, or an index outside the loaded table.
inline const tagCODEDATA* CandidateCodeRecord(std::uint64_t data) {
  if (IsCandidateKind(data) || data > 0x7FFFFFFFu || pCodeDatas == nullptr) return nullptr;
  return static_cast<int>(data) < nCodeCount ? &pCodeDatas[data] : nullptr;
}
