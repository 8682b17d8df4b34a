// Language pictures: a small picture per country that hosts show beside a language (a
// read-setting file's language, an interface language). Each picture is a rounded badge
// in the country's own colour with its ISO 3166 two-letter name, drawn by the library
// itself at 16 and 24 pixels; two image lists hold them, the small (16) and the large
// (24), both in one order, so an image index means the same country in either.
//
// A locale finds its picture through its country: the locale's ISO 3166 name, then the
// country table. Image 0 of both lists stands for "no picture" (a locale whose country
// has none, or an unknown locale) and is never drawn.
#pragma once

#include <string_view>

#include "platform/gdi/GdiTypes.h"
#include "platform/win/ThreadLocale.h"
#include "platform/win/types.h"

class CFlagImage {
 public:
  enum Kind : int { kSmall = 0, kLarge = 1 };

  explicit CFlagImage(Kind kind) : kind_(kind) {}
  CFlagImage(const CFlagImage&) = delete;
  CFlagImage& operator=(const CFlagImage&) = delete;

  // Draws the pictures of kind (0: 16 pixels, 1: 24) into a new image list, in place of
  // the one before. False without a running GUI application (text cannot be drawn).
  bool LoadImages(int kind);
  // The image list, drawn on first use; null when it could not be drawn.
  HIMAGELIST Handle();
  int Side() const { return kind_ == kLarge ? 24 : 16; }
  // Gives the image list back.
  void Free();

  // The picture of the locale's country; 0 when it has none.
  static int ImageIndexFromLocale(LCID locale);

 private:
  Kind kind_;
  HIMAGELIST list_ = nullptr;
};

// The two lists of the library.
CFlagImage& SmallFlagImages();
CFlagImage& LargeFlagImages();
// Gives both lists back (the library's end).
void FreeFlagImages();

// The ISO 3166 two-letter country name of a locale (what the system's locale information
// tells); empty for a locale this library does not know. The user's and the system's
// default locale are the thread locale.
std::u16string_view LocaleCountryName(LCID locale);

extern "C" {
// The locale's image index in the small list; 0 when it has no picture.
int OrvaneVXR_GetLanguageImageIndex(LCID locale);
// The large list for size 24, else the small one, drawn on first use.
HIMAGELIST OrvaneVXR_GetLanguageImageList(int size);
// Draws the locale's picture centred in rect: the 16-pixel picture when the rectangle is
// less than 26 pixels high, else the 24-pixel one. False when the locale has no picture
// or nothing could be drawn.
bool OrvaneVXR_DrawLanguageImage(HDC dc, const RECT* rect, LCID locale);
}
