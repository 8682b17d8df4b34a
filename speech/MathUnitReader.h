// The formula reader's units: one `munit` (or an array read as a unit) analysed into its
// character's code record, its base reading and its links, then spoken through the
// formula reading definitions, or by the built-in readings of fractions, roots, sums,
// integrals, limits and scripts when no definition speaks.
#pragma once

#include <cstdint>
#include <string>

#include "platform/xml/Node.h"

struct tagCODEDATA;

// Link bits: one per link that a unit has or a template uses.
inline constexpr std::uint16_t kLinkUpper = 1;
inline constexpr std::uint16_t kLinkUnder = 2;
inline constexpr std::uint16_t kLinkLeftSup = 4;
inline constexpr std::uint16_t kLinkLeftSub = 8;
inline constexpr std::uint16_t kLinkRightSup = 16;
inline constexpr std::uint16_t kLinkRightSub = 32;
inline constexpr std::uint16_t kLinkLeftSup2 = 64;
inline constexpr std::uint16_t kLinkLeftSub2 = 128;
inline constexpr std::uint16_t kLinkRightSup2 = 256;
inline constexpr std::uint16_t kLinkRightSub2 = 512;

// The analysed unit.
struct tagMATHUNITDATA {
  const tagCODEDATA* codeData = nullptr;  // not owned
  std::u16string reading;                 // the base reading of the unit's text
  xml::Node unit;
  xml::Node upper, under;
  xml::Node leftSup, leftSub, rightSup, rightSub;      // first level
  xml::Node leftSup2, leftSub2, rightSup2, rightSub2;  // second level (mode 2)
  std::u16string prefix;  // spoken before the reading; the analysis leaves it empty
  int chemical = 0;

  // The kLink* bits of the links the record holds.
  std::uint16_t LinkSet() const;
  // The link of one kLink* bit (null when the record has none).
  const xml::Node& Link(std::uint16_t bit) const;
};

// Whether a node is a math unit (`munit`, or its long form `MathUnit`).
bool IsMathUnitElement(const xml::Node& node);
// The text of the unit's own text nodes, not of its links.
std::u16string UnitOwnText(const xml::Node& unit);
// Whether the unit is a Tab unit (an entity unit whose text is "Tab"), which separates the
// entries of an array row.
bool IsTabUnit(const xml::Node& unit);

void AnalyseMathUnit(tagMATHUNITDATA& record, const xml::Node& unit, int chemical);
// Appends the unit's reading; false, with the output unchanged, for a node that is not a
// unit or array. useDefinitions 0 speaks the base reading only; chemical 1 reads with the
// chemical definitions and tables.
bool ReadMathUnit(const xml::Node& unit, std::u16string& output, int useDefinitions, int chemical);
// Left scripts, upper, under and right scripts of the first level.
std::u16string ReadUnitScripts(tagMATHUNITDATA& record, int chemical);
std::u16string ReadFractionUnit(tagMATHUNITDATA& record, int chemical);
std::u16string ReadRadicalUnit(tagMATHUNITDATA& record, int chemical);
std::u16string ReadSumUnit(tagMATHUNITDATA& record, int chemical);
std::u16string ReadIntegralUnit(tagMATHUNITDATA& record, int chemical);
std::u16string ReadLimitUnit(tagMATHUNITDATA& record, int chemical);
