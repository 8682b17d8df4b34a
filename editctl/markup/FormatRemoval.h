// Taking chosen kinds of formatting out of a piece of markup (the selection written as a `body`): styles,
// boxes, phrases, readings, rubies, silences, voices, reading-cue marks, pauses and line attributes. The
// kinds are bits of a mask; the remove-formats command and its dialog share them.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/xml/Node.h"

namespace format_removal {

enum Kind : std::uint32_t {
  kAlign = 0x1,
  kBold = 0x2,
  kItalic = 0x4,
  kUnderline = 0x8,
  kStrikeout = 0x10,
  kBox = 0x20,
  kPhrase = 0x40,
  kRuby = 0x100,
  kYomiAccentOn = 0x200,
  kYomiAccentOff = 0x400,
  kYomiAudio = 0x800,
  kSilentArea = 0x1000,
  kSilentSpace = 0x2000,
  kVoice = 0x4000,
  kHighlightSplit = 0x10000,
  kHighlightCombine = 0x20000,
  kShortPause = 0x40000,
  kLongPause = 0x80000,
  kLineStyle = 0x100000,
  kLineReadMode = 0x200000,
};
inline constexpr std::uint32_t kYomiKinds = kYomiAccentOn | kYomiAccentOff | kYomiAudio;

// The twenty kinds in the order the profile and the dialog keep them, with the profile key.
struct KindEntry {
  Kind bit;
  std::u16string_view key;
};
inline constexpr std::array<KindEntry, 20> kKinds{{
    {kAlign, u"Align"},           {kBold, u"Bold"},
    {kItalic, u"Italic"},         {kUnderline, u"Underline"},
    {kStrikeout, u"Strikeout"},   {kBox, u"BoxStyle"},
    {kPhrase, u"Phrase"},         {kRuby, u"Ruby"},
    {kYomiAccentOn, u"Yomi1"},    {kYomiAccentOff, u"Yomi2"},
    {kYomiAudio, u"Yomi3"},       {kSilentArea, u"Silent"},
    {kSilentSpace, u"SilentSp"},  {kVoice, u"Voice"},
    {kHighlightSplit, u"Split"},  {kHighlightCombine, u"Combine"},
    {kShortPause, u"ShortPause"}, {kLongPause, u"LongPause"},
    {kLineStyle, u"LineStyle"},   {kLineReadMode, u"ReadMode"},
}};

// Removes the kinds of `mask` below `root`, changing it in place. The number of elements and attributes taken
// out; 0 leaves the markup as it was.
int RemoveFormats(const xml::Node& root, std::uint32_t mask);

// Unwraps every phrase span and voice span below `node`.
void UnwrapPhraseAndVoiceSpans(const xml::Node& node);

}  // namespace format_removal
