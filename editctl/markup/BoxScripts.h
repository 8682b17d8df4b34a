// Copies of a box's scripts for the formula classification of reading markup.
//
// A box keeps its scripts (`blink` children) apart from the units inside it; the
// classification wants them on the units. Each copy is an ordinary `mlink` marked
// `blink_clone`="1" (so it can be removed afterwards) appended to the first unit (left
// scripts) or the last unit (right scripts) of the box. The box's `blink` gets
// `no_read`="1", and it and the receiving unit share a `box_link_id`. Only the DOM of
// the reading markup is touched; DOM failures throw xml::DomError (copies already
// appended stay).
#pragma once

#include <cstdint>

#include "platform/xml/Node.h"

// Mask bits of CopyBoxScriptsToUnits: which copies were asked for.
inline constexpr std::uint16_t kBoxCopyLeftSup = 0x1;
inline constexpr std::uint16_t kBoxCopyLeftSub = 0x2;
inline constexpr std::uint16_t kBoxCopyRightSup = 0x4;
inline constexpr std::uint16_t kBoxCopyRightSub = 0x8;

// Copies the box's scripts that its first or last unit (`munit` or `ruby` child) lacks.
// *counter is incremented before each copy and names it. True when a mask bit is set
// (also when the box has no unit to receive the copy).
bool CopyBoxScriptsToUnits(xml::Node box, std::uint16_t* mask, int* counter);
// Appends to unit a copy of link as `mlink`; false (nothing done) for a null unit.
bool CloneBoxLinkToUnit(xml::Node link, xml::Node unit, int* counter);
