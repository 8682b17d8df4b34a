/*
 * Turns a LOGFONT into a configured QFont: it picks a family by name or by pitch and family bits,
 * adds a fixed fallback list, sets the style and works out the pixel size. Lookups of installed
 * families are cached behind a mutex, and adding a font file empties that cache so new families
 * can be found. Font files are added only while a GUI application exists, which FontsAvailable
 * checks. ResolveFont does not check this itself, so its callers must.
 */
#include "platform/gdi/FontResolver.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>

#include "platform/gdi/FontResources.h"
#include "platform/text/CharClass.h"

namespace gdi {
namespace {

constexpr char kSansJapanese[] = "Noto Sans CJK JP";
constexpr char kSerifJapanese[] = "Noto Serif CJK JP";
constexpr char kMonoJapanese[] = "Noto Sans Mono CJK JP";
constexpr char kSerifLatin[] = "STIXGeneral";
constexpr char kLastResort[] = "DejaVu Sans";

// Windows faces the system names, and the installed family that stands in for each.
// Names are compared without regard to case.
struct FaceSubstitute {
  const char16_t* face;
  const char* family;
};
// FamilyFor searches this table before asking what is installed, so a face listed here gets its
// substitute even on a machine that has the real one.
constexpr FaceSubstitute kSubstitutes[] = {
    {u"MS UI Gothic", kSansJapanese},      {u"MS Gothic", kMonoJapanese},
    {u"ＭＳ ゴシック", kMonoJapanese},     {u"MS PGothic", kSansJapanese},
    {u"ＭＳ Ｐゴシック", kSansJapanese},   {u"Meiryo", kSansJapanese},
    {u"メイリオ", kSansJapanese},          {u"Meiryo UI", kSansJapanese},
    {u"Yu Gothic", kSansJapanese},         {u"游ゴシック", kSansJapanese},
    {u"MS Mincho", kSerifJapanese},        {u"ＭＳ 明朝", kSerifJapanese},
    {u"MS PMincho", kSerifJapanese},       {u"ＭＳ Ｐ明朝", kSerifJapanese},
    {u"Yu Mincho", kSerifJapanese},        {u"游明朝", kSerifJapanese},
    {u"MS Shell Dlg", kSansJapanese},      {u"MS Shell Dlg 2", kSansJapanese},
    {u"System", kSansJapanese},            {u"Tahoma", kSansJapanese},
    {u"Segoe UI", kSansJapanese},          {u"Arial", kSansJapanese},
    {u"Verdana", kSansJapanese},           {u"Times New Roman", kSerifLatin},
    {u"Times", kSerifLatin},               {u"Century", kSerifLatin},
    {u"Cambria", kSerifLatin},             {u"Cambria Math", "STIX Math"},
    {u"Symbol", kSerifLatin},              {u"Courier New", kMonoJapanese},
    {u"Courier", kMonoJapanese},           {u"Fixedsys", kMonoJapanese},
    {u"Terminal", kMonoJapanese},          {u"Consolas", kMonoJapanese},
};

// Which families are installed, asked once per family; emptied when fonts are added.
struct InstalledFamilies {
  std::mutex mutex;
  std::map<QString, bool> known;
};

InstalledFamilies& Families() {
  static InstalledFamilies families;
  return families;
}

// Absent families are remembered as well as present ones, which is why AddFontFile has to clear
// the map. The lock covers the database query too, so an answer from before a clear cannot be
// stored after it.
bool Installed(const QString& family) {
  InstalledFamilies& f = Families();
  std::lock_guard lock(f.mutex);
  auto it = f.known.find(family);
  if (it == f.known.end()) it = f.known.emplace(family, QFontDatabase::hasFamily(family)).first;
  return it->second;
}

QString FamilyFor(const LOGFONTW& lf) {
  std::u16string face = FaceName(lf);
  for (const FaceSubstitute& s : kSubstitutes) {
    if (text::EqualsIgnoreAsciiCase(face, s.face)) return QString::fromLatin1(s.family);
  }
  QString asGiven = QString::fromStdU16String(face);
  if (!asGiven.isEmpty() && Installed(asGiven)) return asGiven;
  // Used when the face is empty or not installed. The low two bits of lfPitchAndFamily hold the
  // pitch and the high four the family. Fixed pitch is tested first, so a fixed-pitch roman
  // request gets the monospaced family.
  if ((lf.lfPitchAndFamily & 0x3) == FIXED_PITCH || (lf.lfPitchAndFamily & 0xF0) == FF_MODERN)
    return QString::fromLatin1(kMonoJapanese);
  if ((lf.lfPitchAndFamily & 0xF0) == FF_ROMAN) return QString::fromLatin1(kSerifJapanese);
  return QString::fromLatin1(kSansJapanese);
}

// The cell height (ascent + descent) of a font at pixel size 100, to turn a requested
// cell height into an em size.
int CellAt100(QFont font) {
  font.setPixelSize(100);
  QFontMetrics m(font);
  return std::max(1, m.ascent() + m.descent());
}

}  // namespace

int AddFontFile(const std::filesystem::path& path) {
  if (!FontsAvailable()) return 0;
  const int id = QFontDatabase::addApplicationFont(QString::fromStdU16String(path.u16string()));
  if (id < 0) return 0;
  InstalledFamilies& f = Families();
  std::lock_guard lock(f.mutex);
  // Clearing must follow the registration. Done earlier, another thread could look the family up
  // in between and store it as absent again.
  f.known.clear();  // a family asked for before may be there now
  return static_cast<int>(QFontDatabase::applicationFontFamilies(id).size());
}

bool FontsAvailable() {
  // Asked by every text call: the application found to be a GUI one is remembered until
  // it is destroyed.
  static std::atomic<QCoreApplication*> known{nullptr};
  QCoreApplication* app = QCoreApplication::instance();
  if (app != nullptr && app == known.load(std::memory_order_acquire)) return true;
  if (qobject_cast<QGuiApplication*>(app) == nullptr) return false;
  // The exchange lets just one of several racing threads see the change and connect the handler.
  // Resetting the pointer on destruction means that a later application at the same address is
  // checked afresh.
  if (known.exchange(app, std::memory_order_acq_rel) != app) {
    QObject::connect(app, &QObject::destroyed, [] { known.store(nullptr, std::memory_order_release); });
  }
  return true;
}

// The length bound matters when the name fills the whole array and has no terminating zero.
std::u16string FaceName(const LOGFONTW& lf) {
  size_t n = 0;
  while (n < LF_FACESIZE && lf.lfFaceName[n] != 0) ++n;
  return std::u16string(lf.lfFaceName, n);
}

void SetFaceName(LOGFONTW& lf, std::u16string_view face) {
  // One unit is reserved for the terminator, so longer names are cut to LF_FACESIZE - 1 units.
  // Zeroing the array first supplies that terminator and removes any remains of a longer name.
  size_t n = std::min<size_t>(face.size(), LF_FACESIZE - 1);
  std::fill(std::begin(lf.lfFaceName), std::end(lf.lfFaceName), u'\0');
  std::copy_n(face.begin(), n, lf.lfFaceName);
}

QFont ResolveFont(const LOGFONTW& lf, int deviceHeight) {
  QString primary = FamilyFor(lf);
  QFont font(primary);
  QStringList families{primary};
  for (const char* f : {kSansJapanese, kSerifLatin, kLastResort}) {
    QString s = QString::fromLatin1(f);
    // The primary family may itself be one of the fallbacks. For Noto Sans CJK JP the list is that
    // family, STIXGeneral and DejaVu Sans, without a repeat.
    if (!families.contains(s)) families.append(s);
  }
  font.setFamilies(families);
  int weight = lf.lfWeight <= 0 ? FW_NORMAL : std::clamp<int>(lf.lfWeight, 1, 1000);
  font.setWeight(static_cast<QFont::Weight>(weight));
  font.setItalic(lf.lfItalic != 0);
  font.setUnderline(lf.lfUnderline != 0);
  font.setStrikeOut(lf.lfStrikeOut != 0);
  font.setKerning(false);  // extents are sums of character advances, as in GDI
  bool smooth = lf.lfQuality == ANTIALIASED_QUALITY || lf.lfQuality == CLEARTYPE_QUALITY;
  font.setStyleStrategy(smooth ? QFont::PreferAntialias : QFont::NoAntialias);
  font.setHintingPreference(QFont::PreferFullHinting);

  int em;
  if (deviceHeight < 0) {
    em = -deviceHeight;
  } else {
    int cell = deviceHeight == 0 ? 16 : deviceHeight;
    // The families and style must be set by now, since CellAt100 measures a copy of this font. If
    // the cell measures 145 at size 100, a requested cell of 16 gives 1600 / 145, rounded to an em
    // of 11.
    em = static_cast<int>(std::lround(cell * 100.0 / CellAt100(font)));
  }
  font.setPixelSize(std::clamp(em, 1, 4000));

  if (lf.lfWidth > 0) {
    // Measured after the pixel size is set, because the stretch is a percentage of the natural
    // average width at that size: a width of 6 against a natural 8 gives 75.
    QFontMetrics m(font);
    int natural = std::max(1, m.averageCharWidth());
    font.setStretch(std::clamp(static_cast<int>(lf.lfWidth * 100 / natural), 1, 4000));
  }
  return font;
}

}  // namespace gdi

int AddFontResourceW(const char16_t* path) {
  // A null or empty path reports 0 families before any path is built from it.
  if (path == nullptr || *path == u'\0') return 0;
  return gdi::AddFontFile(std::filesystem::path(std::u16string(path)));
}
