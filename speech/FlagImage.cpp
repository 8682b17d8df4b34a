/*
 * Turns a locale into a country, the country into an image index, and the index into a badge
 * picture that can be drawn. Two shared image holders, one per size, draw their badges when their
 * handle is first asked for and keep them until freed. A country's image number is both its slot
 * while the pictures are drawn and its position in the finished list, so one index fits both
 * sizes. The exported functions at the end only choose a holder, look up the index and draw.
 */
#include "speech/FlagImage.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <array>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiQt.h"

namespace {

// One country with a picture: its ISO 3166 name, its image index (the position of its
// picture in both lists) and the badge colour (0xRRGGBB). Sorted by name, for the search.
struct Country {
  std::u16string_view name;
  int image;
  unsigned color;
};

// Image numbers follow no name order, but they must run from 1 to the number of countries without
// gap or repeat, because LoadImages uses them as array positions.
constexpr std::array kCountries = {
    Country{u"AU", 4, 0x00843D},  Country{u"BR", 5, 0x009C3B},  Country{u"CA", 6, 0xD52B1E},
    Country{u"CN", 7, 0xDE2910},  Country{u"DE", 8, 0x333333},  Country{u"ES", 9, 0xAA151B},
    Country{u"FR", 10, 0x0055A4}, Country{u"GB", 3, 0x012169},  Country{u"IT", 11, 0x008C45},
    Country{u"JP", 1, 0xBC002D},  Country{u"KR", 12, 0x003478}, Country{u"NL", 13, 0xAE1C28},
    Country{u"NZ", 14, 0x00247D}, Country{u"PT", 15, 0x006600}, Country{u"RU", 16, 0x0039A6},
    Country{u"TW", 17, 0x000095}, Country{u"US", 2, 0x3C3B6E},
};
static_assert(std::ranges::is_sorted(kCountries, {}, &Country::name));
constexpr int kImageCount = static_cast<int>(kCountries.size()) + 1;  // image 0: no picture

// The country of each locale the library knows (the low 16 bits of the locale: its
// language and sub-language).
struct LocaleCountry {
  LCID locale;
  std::u16string_view country;
};

// Searched from the front, so the order is free; several locales may share a country, as 0x040A
// and 0x0C0A both give ES.
constexpr LocaleCountry kLocaleCountries[] = {
    {0x0404, u"TW"}, {0x0407, u"DE"}, {0x0409, u"US"}, {0x040A, u"ES"}, {0x040C, u"FR"},
    {0x0410, u"IT"}, {0x0411, u"JP"}, {0x0412, u"KR"}, {0x0413, u"NL"}, {0x0416, u"BR"},
    {0x0419, u"RU"}, {0x0804, u"CN"}, {0x0809, u"GB"}, {0x0816, u"PT"}, {0x0C09, u"AU"},
    {0x0C0A, u"ES"}, {0x0C0C, u"CA"}, {0x1009, u"CA"}, {0x1409, u"NZ"},
};

constexpr LCID kUserDefaultLocale = 0x0400;
constexpr LCID kSystemDefaultLocale = 0x0800;
constexpr int kSmallListLimit = 26;  // a rectangle lower than this gets the small picture

// A badge of the country's colour, its name in white bold letters.
QImage DrawBadge(const Country& country, int side) {
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  const qreal inset = side / 8.0;
  // The half-pixel offset keeps the one-pixel outline inside the image. For side 16 the badge is
  // 15 by 12 with its top at 2, for side 24 it is 23 by 18 with its top at 3.
  const QRectF badge(0.5, inset, side - 1.0, side - 2 * inset);
  painter.setPen(QPen(QColor(255, 255, 255, 200), 1.0));
  painter.setBrush(QColor::fromRgb(country.color));
  painter.drawRoundedRect(badge, side / 5.0, side / 5.0);
  QFont font;
  font.setBold(true);
  font.setPixelSize(side * 7 / 16);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(badge, Qt::AlignCenter,
                   QString::fromUtf16(country.name.data(), static_cast<qsizetype>(country.name.size())));
  painter.end();
  return image;
}

CFlagImage& ListForHeight(int height) { return height < kSmallListLimit ? SmallFlagImages() : LargeFlagImages(); }

}  // namespace

bool CFlagImage::LoadImages(int kind) {
  // The old list goes first, so after any failure below the handle is null and the next Handle
  // call tries again.
  Free();
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return false;
  kind_ = kind == kLarge ? kLarge : kSmall;
  const int side = Side();
  HIMAGELIST list = ImageList_Create(side, side, ILC_COLOR32, 0, 0);
  if (list == nullptr) return false;
  std::array<QImage, kImageCount> images;
  images[0] = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
  images[0].fill(Qt::transparent);
  // Pictures are placed by image number, not table position, since the list numbers its icons in
  // the order they are added.
  for (const Country& country : kCountries) images[static_cast<std::size_t>(country.image)] = DrawBadge(country, side);
  for (const QImage& image : images) {
    HICON icon = GdiCreateIconFromImage(image);
    ImageList_AddIcon(list, icon);
    DestroyIcon(icon);
  }
  list_ = list;
  return true;
}

HIMAGELIST CFlagImage::Handle() {
  if (list_ == nullptr) LoadImages(kind_);
  return list_;
}

// May be called repeatedly; handles given out earlier are no longer valid, and the next Handle
// call draws a new list.
void CFlagImage::Free() {
  if (list_ != nullptr) ImageList_Destroy(list_);
  list_ = nullptr;
}

int CFlagImage::ImageIndexFromLocale(LCID locale) {
  const std::u16string_view name = LocaleCountryName(locale);
  if (name.size() < 2) return 0;
  const auto found = std::ranges::lower_bound(kCountries, name.substr(0, 2), {}, &Country::name);
  // The search stops at the first name not below the wanted one, so a country without a picture
  // lands on a neighbour or the end and must be compared again.
  return found != kCountries.end() && found->name == name.substr(0, 2) ? found->image : 0;
}

CFlagImage& SmallFlagImages() {
  static CFlagImage images(CFlagImage::kSmall);
  return images;
}

CFlagImage& LargeFlagImages() {
  static CFlagImage images(CFlagImage::kLarge);
  return images;
}

void FreeFlagImages() {
  SmallFlagImages().Free();
  LargeFlagImages().Free();
}

std::u16string_view LocaleCountryName(LCID locale) {
  if (locale == 0 || locale == kUserDefaultLocale || locale == kSystemDefaultLocale) locale = GetThreadLocale();
  // For example, 0x00010411 becomes 0x0411 and finds JP.
  const LCID language = locale & 0xFFFF;  // without the sort order
  for (const LocaleCountry& entry : kLocaleCountries) {
    if (entry.locale == language) return entry.country;
  }
  return {};
}

extern "C" {

int OrvaneVXR_GetLanguageImageIndex(LCID locale) { return CFlagImage::ImageIndexFromLocale(locale); }

HIMAGELIST OrvaneVXR_GetLanguageImageList(int size) {
  return (size == 24 ? LargeFlagImages() : SmallFlagImages()).Handle();
}

bool OrvaneVXR_DrawLanguageImage(HDC dc, const RECT* rect, LCID locale) {
  if (rect == nullptr) return false;
  const int index = CFlagImage::ImageIndexFromLocale(locale);
  if (index <= 0) return false;
  CFlagImage& images = ListForHeight(rect->bottom - rect->top);
  HIMAGELIST list = images.Handle();
  HICON icon = list != nullptr ? ImageList_GetIcon(list, index, ILD_NORMAL) : nullptr;
  if (icon == nullptr) return false;
  const int side = images.Side();
  // A rectangle 40 wide and 30 high takes the 24-pixel picture, 8 from the left and 3 from the
  // top. In one smaller than the picture the offset turns negative and the picture sticks out
  // evenly.
  const int x = rect->left + (rect->right - rect->left - side) / 2;
  const int y = rect->top + (rect->bottom - rect->top - side) / 2;
  const BOOL drawn = DrawIconEx(dc, x, y, icon, side, side, 0, nullptr, DI_NORMAL);
  // The icon belongs to this call, so it is destroyed whether or not drawing succeeded.
  DestroyIcon(icon);
  return drawn != FALSE;
}

}  // extern "C"
