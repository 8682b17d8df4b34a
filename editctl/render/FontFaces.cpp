/*
 * Looks faces up in a small fixed table, by a linear search that ignores ASCII case, to swap a
 * document's face for the family installed here.
 */
#include "editctl/render/FontFaces.h"

#include <iterator>

#include "platform/text/CharClass.h"

namespace {

constexpr FaceRole kFaceRoles[] = {
    {kDocumentFace, u"Noto Sans CJK JP", SHIFTJIS_CHARSET},
    {kNarrowFace, u"Noto Serif CJK JP", SHIFTJIS_CHARSET},
    {kSerifFace, u"STIXGeneral", ANSI_CHARSET},
    {kControlFace, u"DejaVu Sans", DEFAULT_CHARSET},
};

const FaceRole* FindNamed(std::u16string_view face) {
  for (const FaceRole& r : kFaceRoles)
    if (text::EqualsIgnoreAsciiCase(face, r.named)) return &r;
  return nullptr;
}

}  // namespace

std::span<const FaceRole> FaceRoles() { return kFaceRoles; }

std::u16string InstalledFace(std::u16string_view face) {
  const FaceRole* r = FindNamed(face);
  return r ? std::u16string(r->installed) : std::u16string(face);
}

// Both columns are searched, because CFontSet::FillCell passes a name that InstalledFace has
// already replaced.
BYTE FaceCharSet(std::u16string_view face) {
  for (const FaceRole& r : kFaceRoles)
    if (text::EqualsIgnoreAsciiCase(face, r.named) || text::EqualsIgnoreAsciiCase(face, r.installed)) return r.charSet;
  return DEFAULT_CHARSET;
}

// Only `named` goes through the table: an installed family given there matches nothing but itself.
bool IsFaceOf(std::u16string_view face, std::u16string_view named) {
  if (text::EqualsIgnoreAsciiCase(face, named)) return true;
  const FaceRole* r = FindNamed(named);
  return r != nullptr && text::EqualsIgnoreAsciiCase(face, r->installed);
}
