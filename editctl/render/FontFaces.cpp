#include "editctl/render/FontFaces.h"

#include <iterator>

namespace {

constexpr FaceRole kFaceRoles[] = {
    {kDocumentFace, u"Noto Sans CJK JP", SHIFTJIS_CHARSET},
    {u"ＭＳ Ｐ明朝", u"Noto Serif CJK JP", SHIFTJIS_CHARSET},
    {kSerifFace, u"STIXGeneral", ANSI_CHARSET},
    {kControlFace, u"DejaVu Sans", DEFAULT_CHARSET},
};

bool EqualNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x + 32);
    if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y + 32);
    if (x != y) return false;
  }
  return true;
}

const FaceRole* FindNamed(std::u16string_view face) {
  for (const FaceRole& r : kFaceRoles)
    if (EqualNoCase(face, r.named)) return &r;
  return nullptr;
}

}  // namespace

std::span<const FaceRole> FaceRoles() { return kFaceRoles; }

std::u16string InstalledFace(std::u16string_view face) {
  const FaceRole* r = FindNamed(face);
  return r ? std::u16string(r->installed) : std::u16string(face);
}

BYTE FaceCharSet(std::u16string_view face) {
  for (const FaceRole& r : kFaceRoles)
    if (EqualNoCase(face, r.named) || EqualNoCase(face, r.installed)) return r.charSet;
  return DEFAULT_CHARSET;
}

bool IsFaceOf(std::u16string_view face, std::u16string_view named) {
  if (EqualNoCase(face, named)) return true;
  const FaceRole* r = FindNamed(named);
  return r != nullptr && EqualNoCase(face, r->installed);
}
