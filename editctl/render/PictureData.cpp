#include "editctl/render/PictureData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <utility>

#include "editctl/base/Base64.h"
#include "editctl/base/FrameUi.h"
#include "editctl/base/OmlTemplates.h"
#include "editctl/base/ResourceIcons.h"
#include "editctl/base/ResourceStrings.h"
#include "editctl/base/WindowHelpers.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiHandles.h"
#include "platform/text/Encoding.h"

namespace {

// String resources of the picture file dialog.
constexpr unsigned kPictureFilterString = 57645;
constexpr unsigned kPictureOpenTitleString = 57646;

MonochromeSettingsAsker& MonochromeAsker() {
  static MonochromeSettingsAsker asker;
  return asker;
}

// Rounds half away from zero.
int RoundAway(double v) { return static_cast<int>(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5)); }

// Hundredths of a millimetre per 96-dpi pixel on the current markup version's scale
// (the old versions count 72 pixels to the inch).
double HundredthsPerPixel(bool thousandths) {
  const double inch = thousandths ? 25400.0 : 2540.0;
  return inch / (Qlt_GetCurrentOmlVersion() == 260 ? 96.0 : 72.0);
}

bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

constexpr int kAnimationMarkSize = 16;
constexpr COLORREF kPlaceholderInk = RGB(128, 128, 128);

// The file-name part of a path (after the last slash or backslash).
std::string FileNamePart(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// A picture whose image cannot be drawn: its box on the background, framed, with the
// title (else the file name, else the kept reference) in the middle, so that the reader
// sees that a picture is there and which one.
void DrawPlaceholder(const CPictureData& picture, HDC dc, const RECT& rect, COLORREF background) {
  if (rect.right <= rect.left || rect.bottom <= rect.top) return;
  const gdi::SavedDc saved(dc);
  IntersectClipRect(dc, rect.left, rect.top, rect.right, rect.bottom);
  SetBkColor(dc, background);
  SetTextColor(dc, kPlaceholderInk);
  std::u16string label = picture.m_bstrTitle;
  if (label.empty()) label = text::Utf8ToUtf16(picture.m_pszFileName);
  if (label.empty()) label = picture.m_keptSource;
  DrawTextInRect(dc, rect, kDrawTextCentred, label);  // fills the box with the background
  const gdi::OwnedObject frame(CreateSolidBrush(kPlaceholderInk));
  FrameRect(dc, &rect, static_cast<HBRUSH>(frame.get()));
}

// The picture's own image (not its frames) on rect.
void DrawPictureImage(const CPictureData& picture, HDC dc, const RECT& rect, COLORREF background) {
  if (picture.m_hMetafile != nullptr) {
    const gdi::SavedDc saved(dc);
    IntersectClipRect(dc, rect.left, rect.top, rect.right, rect.bottom);
    PlayEnhMetaFile(dc, picture.m_hMetafile, &rect);
    return;
  }
  if (picture.m_image != nullptr &&
      IKImageOutRect(dc, rect, picture.m_image.get(), GetRValue(background), GetGValue(background),
                     GetBValue(background))) {
    return;
  }
  DrawPlaceholder(picture, dc, rect, background);
}

// The converted copy of a picture's raster image put into it; false when there is none
// to convert or the conversion fails.
using ImageConversion = std::function<IKImage(IKImage)>;
bool ConvertOwnImage(CPictureData& picture, const ImageConversion& convert) {
  if (!picture.IsRasterImage()) return false;
  const IKImagePtr converted(convert(picture.m_image.get()));
  return converted != nullptr && picture.ReplaceImage(converted.get());
}

// Converts the picture and every frame that has a raster image, all or nothing: a
// failure leaves the picture as it was. The host gets the picture as it was before.
bool ConvertPicture(CPictureData& picture, IPictureHost* host, const ImageConversion& convert) {
  if (!picture.IsRasterImage()) return false;
  CPictureData converted(picture);
  if (!ConvertOwnImage(converted, convert)) return false;
  for (int i = 0; i < converted.m_frames.GetCount(); ++i) {
    CPictureData& frame = *converted.m_frames.GetAt(i);
    if (frame.IsRasterImage() && !ConvertOwnImage(frame, convert)) return false;
  }
  auto previous = std::make_unique<CPictureData>(picture);
  picture.Assign(converted);
  if (host != nullptr) host->PictureChanged(picture, std::move(previous));
  return true;
}

}  // namespace

void SetMonochromeSettingsAsker(MonochromeSettingsAsker asker) { MonochromeAsker() = std::move(asker); }

void ReadMonochromeSettings(bool* dither, int* level) {
  const profile::AppProfile& settings = FrameUi().profile;
  const int storedLevel =
      static_cast<int>(settings.GetProfileInt(kPictureConvertSection, kPictureConvertLevelKey, kDefaultMonochromeLevel));
  if (dither != nullptr) *dither = settings.GetProfileInt(kPictureConvertSection, kPictureConvertDitherKey, 0) != 0;
  if (level != nullptr) {
    *level = storedLevel >= 0 && storedLevel <= kMaxMonochromeLevel ? storedLevel : kDefaultMonochromeLevel;
  }
}

int PictureDpiY() { return GetScreenDpiY(); }

int PictureDpiX() {
  const gdi::OwnedDc screen(CreateCompatibleDC(nullptr));
  return screen != nullptr ? GetDeviceCaps(screen.get(), LOGPIXELSX) : 96;
}

// ---- frames ----

void CPictureFrames::Add(std::unique_ptr<CPictureData> frame) {
  if (frame) items_.push_back(std::move(frame));
}

void CPictureFrames::Clear() { items_.clear(); }

void CPictureFrames::CopyFrom(const CPictureFrames& source) {
  if (&source == this) return;
  std::vector<std::unique_ptr<CPictureData>> copies;
  copies.reserve(source.items_.size());
  for (const auto& frame : source.items_) copies.push_back(std::make_unique<CPictureData>(*frame));
  items_ = std::move(copies);
}

// ---- lifetime ----

CPictureData::CPictureData() = default;

CPictureData::CPictureData(const CPictureData& other) : CPictureData() { Assign(other); }

CPictureData::CPictureData(HENHMETAFILE metafile) : CPictureData() {
  if (metafile == nullptr) return;
  ENHMETAHEADER header{};
  GetEnhMetaFileHeader(metafile, sizeof header, &header);
  m_hMetafile = metafile;
  m_nKind = kPictureKindEmf;
  m_nOrgWidth = std::abs(header.rclFrame.right);
  m_nOrgHeight = std::abs(header.rclFrame.bottom);
  m_nBoundsWidth = std::abs(header.rclBounds.right);
  m_nBoundsHeight = std::abs(header.rclBounds.bottom);
  const double perPixel = HundredthsPerPixel(false);
  const double scale = PictureDpiY() / 96.0;
  SetDisplaySize(RoundAway(m_nOrgWidth / perPixel * scale), RoundAway(m_nOrgHeight / perPixel * scale), false);
}

CPictureData::CPictureData(const xml::Node& img, bool frameMode) : CPictureData() { ReadXml(img, frameMode); }

CPictureData::~CPictureData() {
  Clear();
  m_frames.Clear();
}

std::unique_ptr<IPictureData> CPictureData::Clone() const { return std::make_unique<CPictureData>(*this); }

void CPictureData::Clear() {
  m_pszFileName.clear();
  m_image.reset();
  if (m_hMetafile != nullptr) DeleteEnhMetaFile(m_hMetafile);
  m_hMetafile = nullptr;
  m_data.clear();
  m_data.shrink_to_fit();
  m_nKind = kPictureKindNone;
  m_nBitCount = 0;
  m_nOrgWidth = m_nOrgHeight = m_nWidth = m_nHeight = m_nBoundsWidth = m_nBoundsHeight = 0;
  m_bKeepAspect = false;
  m_nAlign = kAlignMiddle;
  m_bstrAlt.clear();
  m_bstrTitle.clear();
  m_bstrReadText.clear();
  m_bstrReadOml.clear();
  m_layers.clear();
  m_keptSource.clear();
  m_asRead = AsRead();
  m_nLineHome = -1;
}

void CPictureData::Assign(const CPictureData& source) {
  if (&source == this) return;
  Clear();
  // Everything is copied, also for a picture without an image: its bytes, texts and
  // kept reference are the picture's content just the same.
  m_pszFileName = source.m_pszFileName;
  if (source.m_image) m_image.reset(IKCopyImage(source.m_image.get()));
  if (source.m_hMetafile != nullptr) m_hMetafile = CopyEnhMetaFileW(source.m_hMetafile, nullptr);
  m_data = source.m_data;
  m_nKind = source.m_nKind;
  m_nOrgWidth = source.m_nOrgWidth;
  m_nOrgHeight = source.m_nOrgHeight;
  m_nWidth = source.m_nWidth;
  m_nHeight = source.m_nHeight;
  m_nBoundsWidth = source.m_nBoundsWidth;
  m_nBoundsHeight = source.m_nBoundsHeight;
  m_nAlign = source.m_nAlign;
  m_bKeepAspect = source.m_bKeepAspect;
  m_bstrAlt = source.m_bstrAlt;
  m_bstrTitle = source.m_bstrTitle;
  m_bstrReadText = source.m_bstrReadText;
  m_bstrReadOml = source.m_bstrReadOml;
  m_nImageIndex = source.m_nImageIndex;
  m_keptSource = source.m_keptSource;
  m_asRead = source.m_asRead;
  m_nLineHome = source.m_nLineHome;
  m_frames.CopyFrom(source.m_frames);
  for (const xml::Node& layer : source.m_layers) m_layers.push_back(layer.cloneNode(true));
}

bool CPictureData::Equals(const CPictureData& other) const {
  return EqualsIgnoringCase(m_pszFileName, other.m_pszFileName) && m_nOrgWidth == other.m_nOrgWidth &&
         m_nOrgHeight == other.m_nOrgHeight && m_nWidth == other.m_nWidth && m_nHeight == other.m_nHeight &&
         m_nBoundsWidth == other.m_nBoundsWidth && m_nBoundsHeight == other.m_nBoundsHeight &&
         m_nAlign == other.m_nAlign && m_bKeepAspect == other.m_bKeepAspect && m_bstrAlt == other.m_bstrAlt &&
         m_bstrTitle == other.m_bstrTitle && m_bstrReadText == other.m_bstrReadText &&
         m_bstrReadOml == other.m_bstrReadOml && m_nKind == other.m_nKind && m_data == other.m_data;
}

bool CPictureData::IsRasterImage() const {
  return m_image != nullptr && m_nKind != kPictureKindWmf && m_nKind != kPictureKindEmf;
}

bool CPictureData::HasImage() const { return m_image != nullptr || m_hMetafile != nullptr; }

// ---- sizes ----

bool CPictureData::SetDisplaySize(int width, int height, bool snapToRatio) {
  m_bKeepAspect = false;
  if (width > 0 && height <= 0) {
    m_nWidth = width;
    m_nHeight = MulDiv(width, m_nOrgHeight, m_nOrgWidth);
    m_bKeepAspect = true;
  } else if (width > 0) {
    m_nWidth = width;
    m_nHeight = height;
    if (snapToRatio) {
      const int u = MulDiv(width, m_nOrgHeight, m_nOrgWidth);
      if (u > 0 && static_cast<double>(std::min(u, height)) / std::max(u, height) > 0.95) {
        m_nHeight = u;
        m_bKeepAspect = true;
      }
    }
  } else if (height > 0) {
    m_nWidth = MulDiv(height, m_nOrgWidth, m_nOrgHeight);
    m_nHeight = height;
    m_bKeepAspect = true;
  } else {
    m_nWidth = std::min(m_nBoundsWidth, 200);
    m_nHeight = MulDiv(m_nWidth, m_nOrgHeight, m_nOrgWidth);
    m_bKeepAspect = true;
  }
  // A picture of no known original size (MulDiv by 0 gives -1) keeps a square box.
  if (m_nHeight < 0) m_nHeight = m_nWidth;
  if (m_nWidth < 0) m_nWidth = m_nHeight;
  for (int i = 0; i < m_frames.GetCount(); ++i) {
    CPictureData* frame = m_frames.GetAt(i);
    frame->m_nWidth = m_nWidth;
    frame->m_nHeight = m_nHeight;
    frame->m_bKeepAspect = m_bKeepAspect;
  }
  return true;
}

bool CPictureData::GetSizeMetric(int out[2], bool thousandths) const {
  if (out == nullptr) return false;
  const double u = HundredthsPerPixel(thousandths);
  const double scale = PictureDpiY() / 96.0;
  out[0] = RoundAway(m_nWidth * u / scale);
  out[1] = RoundAway(m_nHeight * u / scale);
  return true;
}

bool CPictureData::SetSizeMetric(int width, int height, bool thousandths) {
  const double u = HundredthsPerPixel(thousandths);
  const double scale = PictureDpiY() / 96.0;
  return SetDisplaySize(std::abs(RoundAway(width / u * scale)), std::abs(RoundAway(height / u * scale)), false);
}

// ---- replacing the picture ----

bool CPictureData::LoadFromFile(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  IKFileInfo info;
  if (!ReadWholeFile(path, &bytes) || !IKFileTypeMem(bytes, &info)) return false;
  // A file the kit knows by its header but cannot decode is refused like an unknown one:
  // the caller learns that nothing was loaded, and the picture stays as it was.
  IKImagePtr image(IKFileLoadMem(bytes));
  if (image == nullptr) return false;
  const int align = m_nAlign;
  Clear();
  m_nAlign = align;
  m_pszFileName = FileNamePart(path);
  m_image = std::move(image);
  m_data = std::move(bytes);
  m_nKind = info.type == kPictureKindJpegExif ? kPictureKindJpeg : info.type;
  m_nOrgWidth = m_nBoundsWidth = info.width;
  m_nOrgHeight = m_nBoundsHeight = info.height;
  m_bKeepAspect = true;
  return true;
}

bool CPictureData::ReplaceImage(IKImage image) {
  IKImageInfo info;
  if (image == nullptr || image == m_image.get() || !IKGetImageType(image, &info)) return false;
  // The picture's bytes become the PNG encoding of the new image, decoded again so that
  // what is drawn is exactly what will be written.
  std::vector<std::uint8_t> png;
  if (!IKPngFileSaveMem(image, &png)) return false;
  IKImagePtr decoded(IKFileLoadMem(png));
  if (decoded == nullptr) return false;
  m_image = std::move(decoded);
  if (m_hMetafile != nullptr) DeleteEnhMetaFile(m_hMetafile);
  m_hMetafile = nullptr;
  m_data = std::move(png);
  m_nKind = kPictureKindPng;
  m_nBitCount = 0;
  m_nOrgWidth = m_nBoundsWidth = info.width;
  m_nOrgHeight = m_nBoundsHeight = info.height;
  m_keptSource.clear();  // the picture now carries its own bytes
  return true;
}

bool CPictureData::ConvertToGrayscale(IPictureHost* host) {
  return ConvertPicture(*this, host, [](IKImage image) { return IKConvertColor(image, IK_CONVERT_GRAY8); });
}

bool CPictureData::ConvertToMonochrome(IPictureHost* host, bool askUser, int level) {
  if (!IsRasterImage()) return false;
  bool dither = false;
  if (askUser || level == -1) {
    const MonochromeSettingsAsker& ask = MonochromeAsker();
    if (ask) {
      if (!ask(host != nullptr ? host->PictureOwnerWindow() : nullptr, &dither, &level)) return false;
    } else {
      ReadMonochromeSettings(&dither, &level);
    }
  }
  level = std::clamp(level, 0, kMaxMonochromeLevel);
  const int mode = dither ? IK_CONVERT_BW_DITHER : IK_CONVERT_BW;
  // The kit reads a threshold of 0 as its default; 1 is as close to "all white" as it goes.
  const int threshold = std::max(level, 1);
  return ConvertPicture(*this, host,
                        [mode, threshold](IKImage image) { return IKConvertColor(image, mode, threshold); });
}

bool CPictureData::ReplaceWithEnhMetaFile(HENHMETAFILE metafile) {
  if (metafile == nullptr) return false;
  HENHMETAFILE copy = CopyEnhMetaFileW(metafile, nullptr);
  if (copy == nullptr) return false;
  const CPictureData kept(*this);
  Clear();
  // The drawing takes the place of the image; where it stands, how large it shows and
  // what it says to the reader stay.
  m_hMetafile = copy;
  m_nKind = kPictureKindEmf;
  m_nOrgWidth = kept.m_nOrgWidth;
  m_nOrgHeight = kept.m_nOrgHeight;
  m_nWidth = kept.m_nWidth;
  m_nHeight = kept.m_nHeight;
  m_nBoundsWidth = kept.m_nBoundsWidth;
  m_nBoundsHeight = kept.m_nBoundsHeight;
  m_nAlign = kept.m_nAlign;
  m_bKeepAspect = kept.m_bKeepAspect;
  m_bstrAlt = kept.m_bstrAlt;
  m_bstrTitle = kept.m_bstrTitle;
  m_bstrReadText = kept.m_bstrReadText;
  m_bstrReadOml = kept.m_bstrReadOml;
  return true;
}

// ---- drawing ----

void CPictureData::Draw(const PictureShowing& showing, HDC dc, const RECT& rect, bool, COLORREF background) const {
  if (dc == nullptr) return;
  const int frames = m_frames.GetCount();
  if (showing.picture == this && showing.frame >= 1 && showing.frame <= frames) {
    DrawPictureImage(*m_frames.GetAt(showing.frame - 1), dc, rect, background);
  } else {
    DrawPictureImage(*this, dc, rect, background);
  }
  if (IsAnimation()) DrawResourceIcon(dc, kIconAnimation, rect.left, rect.top, kAnimationMarkSize);
}

// ---- reading texts ----

std::u16string CPictureData::GetReadMarkup() {
  if (!m_bstrReadOml.empty() || m_bstrReadText.empty()) return m_bstrReadOml;
  std::u16string text = m_bstrReadText;
  ReplaceAllText(text, u"&", u"#amp;");
  ReplaceAllText(text, u"#amp;", u"&amp;");
  ReplaceAllText(text, u"<", u"&lt;");
  ReplaceAllText(text, u">", u"&gt;");
  m_bstrReadOml = u"<p type=\"image\">" + text + u"</p>";
  return m_bstrReadOml;
}

// ---- shared helpers ----

std::u16string PictureFileFilter() { return LoadResourceStringW(kPictureFilterString); }
std::u16string PictureOpenTitle() { return LoadResourceStringW(kPictureOpenTitleString); }

std::string FormatNumberWithUnit(double value, std::string_view unit) {
  std::string out;
  if (value == 0) {
    out = "0";
  } else {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.05f", value > 0 ? value + 0.0000005 : value - 0.0000005);
    out = buffer;
    // The C library may print a comma in a user's locale; markup wants the point.
    for (char& c : out) {
      if (c == ',') c = '.';
    }
    while (!out.empty() && out.back() == '0') out.pop_back();
    if (!out.empty() && out.back() == '.') out.pop_back();
    if (out.empty() || out == "-") out = "0";
  }
  out.append(unit);
  return out;
}

std::u16string GlobalMemoryToBase64(const std::vector<std::uint8_t>& bytes, std::u16string_view prefix) {
  if (bytes.empty()) return {};
  const std::u16string encoded = Base64EncodeW(bytes, 0);
  if (encoded.empty()) return {};
  std::u16string out(prefix);
  out += encoded;
  return out;
}

bool SaveImageByType(IKImage image, int kind, const std::string& path) {
  if (image == nullptr) return false;
  if (kind >= 1 && kind <= 3) return IKBmpFileSave(path, image);
  switch (kind) {
    case 4: case 5: case 18: case 23: case 25: case 26: return IKJpegFileSave(path, image, 85);
    case kPictureKindPng: return IKPngFileSave(path, image, false, 0, 0, 0, {});
    default: return false;  // GIF and TIFF have no writer here; the others never had one
  }
}

void RemoveLineFeeds(std::u16string& text) { std::erase(text, u'\n'); }

void ReplaceAllText(std::u16string& text, std::u16string_view find, std::u16string_view replacement) {
  if (text.empty() || find.empty()) return;
  std::u16string out;
  std::size_t at = 0;
  for (std::size_t hit = text.find(find); hit != std::u16string::npos; hit = text.find(find, at)) {
    out.append(text, at, hit - at);
    out.append(replacement);
    at = hit + find.size();
  }
  if (at == 0) return;
  out.append(text, at);
  text = std::move(out);
}

std::string GetImageTypeExtension(int kind) {
  if (kind >= 1 && kind <= 3) return ".bmp";
  switch (kind) {
    case 4: case 5: case 23: case 25: case 26: return ".jpg";
    case 6: case 7: return ".gif";
    case 15: return ".png";
    case 16: case 17: case 18: return ".fpx";
    case 19: return ".pcx";
    case 20: return ".wmf";
    case 21: return ".emf";
    case 22: return ".dxf";
    case 24: return ".svg";
    case 27: case 28: return ".sxf";
    default: break;
  }
  if (kind >= 8 && kind <= 14) return ".tif";
  return ".png";
}
