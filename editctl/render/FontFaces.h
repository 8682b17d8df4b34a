// The font faces the edit-control library names, and the installed family that plays
// each one's role on this system.
//
// Documents, templates and the library name Windows faces ("MS UI Gothic", "Times New
// Roman", the control's private "OrvaneEditControlFont") that are not installed here.
// Every LOGFONT the library builds from such a name carries the installed family
// instead, so measuring does not depend on the drawing layer's own fallbacks. A face the
// table does not name (a user's choice, a code-table font) is used as it is given.
//
// The table (FontFaces.cpp) is the one place that says which face stands for which:
//   MS UI Gothic           -> Noto Sans CJK JP   document text, interface labels
//   ＭＳ Ｐ明朝            -> Noto Serif CJK JP  body face of the Japanese template
//   Times New Roman        -> STIXGeneral        long-division bracket, equation numbers,
//                                                body face of the English template
//   OrvaneEditControlFont  -> DejaVu Sans        the control's own font; its marks are
//                                                drawn with lines and shapes (ControlMarks.h)
#pragma once

#include "platform/gdi/GdiTypes.h"

#include <span>
#include <string>
#include <string_view>

struct FaceRole {
  const char16_t* named;      // the face as documents and the library name it
  const char16_t* installed;  // the installed (fontconfig) family that stands for it
  BYTE charSet;               // the character set fonts of that face report
};

// Face names used in code, so that a role is named in one place.
inline constexpr char16_t kDocumentFace[] = u"MS UI Gothic";
inline constexpr char16_t kSerifFace[] = u"Times New Roman";
// The narrow face that stands in for Times New Roman when a character is drawn from the
// narrow code page.
inline constexpr char16_t kNarrowFace[] = u"ＭＳ Ｐ明朝";
inline constexpr char16_t kControlFace[] = u"OrvaneEditControlFont";

std::span<const FaceRole> FaceRoles();

// The installed family for a face the table names (compared without regard to ASCII
// case); any other face unchanged.
std::u16string InstalledFace(std::u16string_view face);

// The character set of a face: the table's value for a named or installed face of the
// table, DEFAULT_CHARSET for any other.
BYTE FaceCharSet(std::u16string_view face);

// Whether `face` is the named face `named` or the family that stands for it (the
// comparisons of drawing code that asks "is this Times New Roman?").
bool IsFaceOf(std::u16string_view face, std::u16string_view named);
