// The `img` element of OML markup, both ways: CPictureData::ReadXml fills a picture
// from an element (and each frame of an animation from its child `img`), and
// WritePictureXml writes a picture back.
//
// Sizes in markup are millimetres; one display pixel at 96 dpi is 25.4/96 mm in markup
// version 2.6 and 25.4/72 mm in the earlier versions, scaled by the screen's vertical
// resolution. A size given in pixels (no unit, "px" or anything but "mm") is read with
// the screen's horizontal resolution for the width.
//
// What must stay true:
//  - nothing a document holds is lost: bytes that no decoder here reads are kept and
//    written back as they were; a `src` that is not read (outside the document's folder
//    tree, missing, not a picture) is kept and written back as `src`; a picture whose
//    image has no bytes (a conversion result) is written with the PNG encoding of its
//    image;
//  - a `src` is read only from inside the folder tree of the document's own file, and
//    a `filename` is looked for only there;
//  - reading never changes the caller's document (the frames of a frame are skipped,
//    not removed);
//  - write, read, write gives the same element.
#include "editctl/render/PictureMarkup.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "editctl/base/Base64.h"
#include "editctl/base/LibraryContext.h"
#include "editctl/base/MessageBoxes.h"
#include "editctl/base/OmlTemplates.h"
#include "editctl/base/UiLanguage.h"
#include "editctl/markup/MarkupReader.h"
#include "editctl/markup/NodeWriter.h"
#include "editctl/markup/PicturePaths.h"
#include "editctl/markup/TableReading.h"
#include "editctl/model/CharNode.h"
#include "editctl/render/PictureData.h"
#include "platform/gdi/Gdi.h"
#include "platform/text/Encoding.h"
#include "platform/ui/MessageBox.h"
#include "platform/win/UiText.h"
#include "platform/xml/Document.h"

namespace {

namespace fs = std::filesystem;

// Millimetres of one display pixel at 96 dpi, by markup version (exact doubles, so that
// sizes written by earlier versions read back to the same pixels).
constexpr double kMmPerPixel26 = 0.26458333333333334;
constexpr double kMmPerPixelOld = 0.35277777777777775;
constexpr int kBase64LineLength = 80;
// A picture whose size nothing gives (bytes not decoded, no size attributes) is shown as
// a box of this many pixels.
constexpr int kPlaceholderPixels = 100;
// The default size of a picture without size attributes is capped at this many mm.
constexpr double kDefaultSizeCapMm = 200.0;
// Frames of an animation are kept within this many pixels each way.
constexpr int kAnimationSideLimit = 1000;
constexpr int kAnimationJpegQuality = 80;
constexpr int kMessageIconSide = 64;
constexpr double kMaxMarkupSize = 1e6;   // mm or pixels
constexpr int kMaxDisplayPixels = 1'000'000;  // written as at most 352,778 mm

constexpr char16_t kBel = u'\u0007';
constexpr char16_t kAck = u'\u0006';
constexpr char16_t kFullwidthLowLine[] = u"\uFF3F";

constexpr const char* kAlignWords[] = {"top", "middle", "bottom", "left", "right"};

// The notice of a reduced animation: caption, text (the old and the new size) and the
// two check boxes.
enum class AnimationText { Caption, Question, CheckThisContent, CheckAllContents };
constexpr UiTextA kAnimationTexts[] = {
    {"確認", "Confirmation"},
    {"アニメーションは縦横が1000ピクセル以内に制限されます。\n現在のサイズ(%dx%d)は、%dx%dに縮小されます。",
     "An animation may be at most 1000 pixels wide and high.\nIts size (%dx%d) is reduced to %dx%d."},
    {"このコンテンツでは、これ以降メッセージを表示しない。", "Do not show this message again for this document."},
    {"全てのコンテンツで、これ以降メッセージを表示しない。", "Do not show this message again for any document."},
};

std::string AnimationWords(AnimationText which) {
  return std::string(UiTextOf(kAnimationTexts, which).In(IsJapaneseThreadLocale()));
}
constexpr char16_t kSettingsSection[] = u"Settings";
constexpr char16_t kAnimationResizeKey[] = u"AnimetionResizeCheck";
constexpr char16_t kDisable[] = u"disable";

// The user asked, for the rest of the run, not to be told about animation resizing.
bool noAnimationResizeMessage = false;

int RoundAway(double v) { return static_cast<int>(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5)); }

double MmPerPixel() { return Qlt_GetCurrentOmlVersion() >= 260 ? kMmPerPixel26 : kMmPerPixelOld; }
double ScreenScaleY() { return PictureDpiY() / 96.0; }

std::string Format(const char* pattern, int a, int b = 0, int c = 0, int d = 0) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, pattern, a, b, c, d);
  return buffer;
}

void ShowError(const std::string& text, UINT type = MB_OK) { MessageBoxA(nullptr, text.c_str(), nullptr, type); }

void AddProblem(std::string* problem, const std::string& what) {
  if (problem == nullptr) return;
  if (!problem->empty()) *problem += "; ";
  *problem += what;
}

bool StartsWithIgnoringCase(std::u16string_view text, std::u16string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char16_t c = text[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

std::optional<std::vector<std::uint8_t>> ReadFileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

// A size attribute: the number, and the rest after it as its unit.
struct MarkupSize {
  double value = 0;
  std::string unit;
};

MarkupSize ParseMarkupSize(const std::string& text) {
  MarkupSize size;
  std::size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string::npos) return size;
  if (text[start] == '+') ++start;
  const char* first = text.data() + start;
  const char* last = text.data() + text.size();
  const auto [end, error] = std::from_chars(first, last, size.value, std::chars_format::general);
  if (error != std::errc()) {
    size.value = 0;
    size.unit = text.substr(start);
    return size;
  }
  size.unit.assign(end, last);
  // Sizes beyond any page ("1e300", "inf") are cut, so that no conversion overflows.
  size.value = std::isfinite(size.value) ? std::clamp(size.value, -kMaxMarkupSize, kMaxMarkupSize) : 0;
  return size;
}

// A side given in pixels, as millimetres: the pixels scaled by the screen's resolution
// against 96 dpi, then at 96 dpi.
double PixelsToMm(double pixels, int screenDpi) {
  int value = RoundAway(pixels);
  if (screenDpi != 96) value = RoundAway(value * screenDpi / 96.0);
  return value * (25.4 / 96.0);
}

double SideInMm(const MarkupSize& size, int screenDpi) {
  return size.unit == "mm" ? size.value : PixelsToMm(size.value, screenDpi);
}

// Fits width x height into limit x limit in the two passes the animation limit uses.
void FitInto(int& width, int& height, int limit) {
  for (int pass = 0; pass < 2; ++pass) {
    if (width > limit) {
      height = RoundAway(static_cast<double>(limit) * height / width);
      width = limit;
    }
    if (height > limit) {
      width = RoundAway(static_cast<double>(width) * limit / height);
      height = limit;
    }
  }
}

// The picture as a message-box icon: scaled to fit the icon square, with an all-opaque
// mask. Null when it cannot be made; the caller destroys it.
HICON MessageIconOf(IKImage image, int width, int height) {
  FitInto(width, height, kMessageIconSide);
  IKImagePtr small(IKResizeEx(image, std::max(width, 1), std::max(height, 1), IK_RESIZE_SMOOTH));
  if (!small) return nullptr;
  ICONINFO info;
  info.hbmColor = IKBitmapFromDib(small.get());
  info.hbmMask = CreateBitmap(std::max(width, 1), std::max(height, 1), 1, 1, nullptr);
  HICON icon = info.hbmColor != nullptr && info.hbmMask != nullptr ? CreateIconIndirect(&info) : nullptr;
  if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
  if (info.hbmMask != nullptr) DeleteObject(info.hbmMask);
  return icon;
}

// Tells the user that an animation is reduced, unless asked not to; the check boxes
// silence the message for this run or for good.
void TellAnimationResize(IKImage image, int width, int height, int newWidth, int newHeight) {
  if (noAnimationResizeMessage) return;
  profile::AppProfile& settings = QuorletProfile();
  if (settings.GetProfileString(kSettingsSection, kAnimationResizeKey, u"") == kDisable) return;
  tagMSGBOXCHECKINFOA options;
  options.checkText = AnimationWords(AnimationText::CheckThisContent);
  options.secondCheckText = AnimationWords(AnimationText::CheckAllContents);
  HICON icon = MessageIconOf(image, width, height);
  const std::string text = Format(AnimationWords(AnimationText::Question).c_str(), width, height, newWidth, newHeight);
  MessageBoxCheckIconA(nullptr, text.c_str(), AnimationWords(AnimationText::Caption).c_str(), MB_OK | MB_ICONINFORMATION, nullptr, icon, &options);
  if (icon != nullptr) DestroyIcon(icon);
  if (options.checked != 0) noAnimationResizeMessage = true;
  if (options.secondChecked != 0) settings.WriteProfileString(kSettingsSection, kAnimationResizeKey, kDisable);
}

}  // namespace

std::u16string WithVisibleReadingMarks(std::u16string text) {
  if (text.find(kBel) == std::u16string::npos) return text;
  bool opening = true;
  for (char16_t& c : text) {
    if (c != kBel) continue;
    c = opening ? u'<' : u'>';
    opening = !opening;
  }
  ReplaceAllText(text, u"><", kFullwidthLowLine);
  return text;
}

namespace {

void CleanReadingTexts(CPictureData& picture) {
  std::u16string& readText = picture.m_bstrReadText;
  std::erase(readText, kAck);
  std::erase(readText, kBel);
  // An audio clip's reference was once written with a stray ">" after its "}".
  if (readText.starts_with(u"%a{") && readText.ends_with(u"}>")) readText.pop_back();
  ReplaceAllText(picture.m_bstrReadOml, u"}>\">Audio Clip</span></p>", u"}\">Audio Clip</span></p>");
  for (std::u16string* text : {&picture.m_bstrAlt, &picture.m_bstrTitle, &readText, &picture.m_bstrReadOml}) {
    RemoveLineFeeds(*text);
  }
  ReplaceAllText(picture.m_bstrReadOml, u"<p>", u"<p type=\"image\">");
  ReplaceAllText(picture.m_bstrReadOml, u"<p/>", u"<p type=\"image\"/>");
}

}  // namespace

// ---- reading ----

namespace {

// What the bytes of a picture turned into.
struct DecodedBytes {
  IKFileInfo info;
  IKImagePtr image;
  bool known = false;  // the kit recognised the format
};

DecodedBytes DecodeBytes(const std::vector<std::uint8_t>& bytes) {
  DecodedBytes decoded;
  decoded.known = IKFileTypeMem(bytes, &decoded.info);
  if (!decoded.known) return decoded;
  // A PNG with alpha keeps it; metafiles become vector images of the kit, drawn when shown.
  if (decoded.info.type == IK_TYPE_PNG && (decoded.info.bitsPerPixel == 32 || decoded.info.bitsPerPixel == 64)) {
    decoded.image.reset(IKPngFileLoadMem(bytes));
  } else {
    decoded.image.reset(IKFileLoadMem(bytes));
  }
  return decoded;
}

// The pixel size the display size is derived from: the decoded image's, else the
// header's, else the placeholder box.
void PixelSizeOf(const CPictureData& picture, const IKFileInfo& info, int& width, int& height) {
  IKImageInfo image;
  if (picture.m_image && IKGetImageType(picture.m_image.get(), &image) && image.width > 0 && image.height > 0) {
    width = image.width;
    height = image.height;
  } else if (info.width > 0 && info.height > 0) {
    width = std::abs(info.width);
    height = std::abs(info.height);
  } else {
    width = height = kPlaceholderPixels;
  }
}

// Sizes from the attributes and the picture's pixel size; see the file comment.
void ReadPictureSizes(CPictureData& picture, const IKFileInfo& info, const std::string& widthText,
                             const std::string& heightText) {
  int pixelWidth = 0;
  int pixelHeight = 0;
  PixelSizeOf(picture, info, pixelWidth, pixelHeight);
  MarkupSize width = ParseMarkupSize(widthText);
  MarkupSize height = ParseMarkupSize(heightText);
  if (widthText == "0mm" || heightText == "0mm") {
    // A placeholder size: 2 mm on the shorter side, the aspect kept.
    const bool wide = pixelWidth >= pixelHeight;
    const double ratio = wide ? 2.0 * pixelWidth / pixelHeight : 2.0 * pixelHeight / pixelWidth;
    char longer[64];
    std::snprintf(longer, sizeof longer, "%0.02fmm", ratio);
    width = ParseMarkupSize(wide ? std::string(longer) : "2mm");
    height = ParseMarkupSize(wide ? "2mm" : std::string(longer));
  }
  picture.m_nOrgWidth = picture.m_nBoundsWidth = pixelWidth;
  picture.m_nOrgHeight = picture.m_nBoundsHeight = pixelHeight;
  picture.m_bKeepAspect = true;

  double widthMm = 0;
  double heightMm = 0;
  if (width.value <= 0 && height.value <= 0) {
    // No size given: the picture's own size in whole inches, within 200 mm each way.
    int resolution = info.dpi != 0 ? info.dpi : 96;
    if (resolution > 128) resolution = PictureDpiX();
    widthMm = (pixelWidth / resolution) * 25.4;
    heightMm = widthMm * pixelHeight / pixelWidth;
    if (widthMm > kDefaultSizeCapMm) {
      widthMm = kDefaultSizeCapMm;
      heightMm = kDefaultSizeCapMm * pixelHeight / pixelWidth;
    }
    if (heightMm > kDefaultSizeCapMm) {
      heightMm = kDefaultSizeCapMm;
      widthMm = kDefaultSizeCapMm * pixelWidth / pixelHeight;
    }
  } else {
    widthMm = SideInMm(width, PictureDpiX());
    heightMm = SideInMm(height, PictureDpiY());
  }
  const double scale = ScreenScaleY() / MmPerPixel();
  picture.SetDisplaySize(std::abs(RoundAway(widthMm * scale)), std::abs(RoundAway(heightMm * scale)), false);
  const int u = MulDiv(picture.m_nWidth, picture.m_nOrgHeight, picture.m_nOrgWidth);
  if (u > 0 && picture.m_nHeight > 0 &&
      static_cast<double>(std::min(u, picture.m_nHeight)) / std::max(u, picture.m_nHeight) > 0.99) {
    picture.m_nHeight = u;
    picture.m_bKeepAspect = true;
  }
  // A side of no pixels would be written as "0mm", which reads back as the placeholder
  // size, and one beyond the largest size read would be cut when read back: within
  // those bounds a picture writes and reads the same.
  picture.m_nWidth = std::clamp(picture.m_nWidth, 1, kMaxDisplayPixels);
  picture.m_nHeight = std::clamp(picture.m_nHeight, 1, kMaxDisplayPixels);
}

// Frames of an animation are kept within 1000 x 1000 pixels (as JPEG); the main picture
// of an animation tells the user first.
void ApplyAnimationLimit(CPictureData& picture, bool askUser) {
  IKImageInfo info;
  if (!picture.m_image || !IKGetImageType(picture.m_image.get(), &info) || picture.m_nBitCount < 24) return;
  if (info.width <= kAnimationSideLimit && info.height <= kAnimationSideLimit) return;
  int width = info.width;
  int height = info.height;
  FitInto(width, height, kAnimationSideLimit);
  if (askUser) TellAnimationResize(picture.m_image.get(), info.width, info.height, width, height);
  IKImagePtr resized(IKResizeEx(picture.m_image.get(), width, height, IK_RESIZE_SMOOTH));
  if (!resized) return;  // the picture stays as it was, bytes included
  IKImageInfo resizedInfo;
  if (IKGetImageType(resized.get(), &resizedInfo) && resizedInfo.format != IK_FORMAT_RGB24 &&
      resizedInfo.format != IK_FORMAT_GRAY8) {
    if (IKImagePtr colour{IKConvertColor(resized.get(), IK_CONVERT_TRUECOLOR)}) resized = std::move(colour);
  }
  std::vector<std::uint8_t> jpeg;
  if (!IKJpegFileSaveMem(resized.get(), kAnimationJpegQuality, &jpeg)) return;
  picture.m_image = std::move(resized);
  picture.m_data = std::move(jpeg);
  picture.m_nKind = kPictureKindJpeg;
  picture.m_nBitCount = 24;
}

}  // namespace

bool CPictureData::ReadXml(const xml::Node& img, bool frameMode, std::string* problem) {
  Clear();
  m_frames.Clear();
  m_nImageIndex = -1;
  m_keptSource.clear();
  try {
    if (img.isNull() || !img.isElementNamed(u"img")) return false;
    std::vector<xml::Node> frames;
    for (const xml::Node& child : markup_read::ChildrenNamed(img, {u"img", u"layer"})) {
      if (child.isElementNamed(u"layer")) {
        m_layers.push_back(child.cloneNode(true));
      } else if (!frameMode) {
        frames.push_back(child);  // a frame's own `img` children are not read
      }
    }
    const bool partOfAnimation = frameMode || !frames.empty();

    const std::u16string source = markup_read::AttrText(img, "src");
    const std::u16string fileName = markup_read::AttrText(img, "filename");
    const std::string widthText = text::Utf16ToUtf8(markup_read::AttrText(img, "width", u"0"));
    const std::string heightText = text::Utf16ToUtf8(markup_read::AttrText(img, "height", u"0"));
    const std::u16string align = markup_read::AttrText(img, "align");
    m_nImageIndex = markup_read::AttrInt(img, "image_index", -1);
    const xml::Node textChild = markup_read::FirstTextChild(img);
    const std::u16string data = textChild.isNull() ? std::u16string() : textChild.nodeValue();

    m_bstrAlt = markup_read::AttrText(img, "alt");
    m_bstrTitle = markup_read::AttrText(img, "title");
    m_bstrReadText = markup_read::AttrText(img, "read_text");
    m_bstrReadOml = markup_read::AttrText(img, "read_oml");
    CleanReadingTexts(*this);

    // The source: a file inside the document's folder tree, a data URL, a file named by
    // `filename` there, or the Base64 text of the element.
    std::optional<std::vector<std::uint8_t>> bytes;
    const std::optional<fs::path> folder = PictureFolderOfDocument(img.ownerDocument());
    auto fileInFolder = [&](const std::u16string& name, const char* what) -> std::optional<fs::path> {
      const std::string path = text::Utf16ToUtf8(name);
      std::optional<fs::path> file = folder ? PictureFileInside(path, *folder) : std::nullopt;
      if (!file) {
        AddProblem(problem, std::string(what) + " \"" + path + "\" " +
                                (folder ? "names no file inside the document's folder" : "cannot be read: the document has no folder") +
                                ": kept unread");
      }
      return file;
    };
    if (!source.empty() && !StartsWithIgnoringCase(source, u"data:image/")) {
      if (const std::optional<fs::path> file = fileInFolder(source, "src")) {
        bytes = ReadFileBytes(*file);
        IKFileInfo info;
        if (bytes && !IKFileTypeMem(*bytes, &info)) {
          ShowError("File Type Error\n" + file->string());
          bytes.reset();
        }
        if (bytes) m_pszFileName = file->filename().string();
        else AddProblem(problem, "src \"" + text::Utf16ToUtf8(source) + "\" is no picture file: kept unread");
      }
      if (!bytes) m_keptSource = source;
    } else if (!source.empty()) {
      const std::size_t at = source.find(u"base64,");
      if (at != std::u16string::npos) {
        // Line breaks of wrapped Base64 reach an attribute value as spaces.
        std::u16string payload = source.substr(at + 7);
        std::erase(payload, u' ');
        bytes = Base64DecodeToGlobal(payload);
      }
      if (!bytes || bytes->empty()) {
        bytes.reset();
        m_keptSource = source;
        AddProblem(problem, "src is a data URL without Base64 picture data: kept unread");
      }
    } else if (!fileName.empty() && data.empty()) {
      if (const std::optional<fs::path> file = fileInFolder(fileName, "filename")) bytes = ReadFileBytes(*file);
    } else if (!data.empty()) {
      bytes = Base64DecodeToGlobal(data);
    }
    if (m_pszFileName.empty()) m_pszFileName = text::Utf16ToUtf8(fileName);
    if (!bytes && m_keptSource.empty() && m_pszFileName.empty()) {
      Clear();
      return false;  // an `img` that names no picture at all
    }

    DecodedBytes decoded;
    if (bytes && !bytes->empty()) {
      decoded = DecodeBytes(*bytes);
      m_nKind = decoded.info.type;
      m_nBitCount = decoded.info.bitsPerPixel;
      m_image = std::move(decoded.image);
      m_data = std::move(*bytes);
      if (!m_image) AddProblem(problem, decoded.known ? "the picture's data could not be decoded: kept as it is"
                                                      : "the picture's format is unknown: its data is kept as it is");
    }
    if (partOfAnimation) ApplyAnimationLimit(*this, !frameMode && !frames.empty());

    ReadPictureSizes(*this, decoded.info, widthText, heightText);
    m_nAlign = kAlignMiddle;
    for (int i = 0; i < 5; ++i) {
      if (align == text::Utf8ToUtf16(kAlignWords[i])) m_nAlign = i;
    }
    m_asRead.valid = true;
    const xml::NodeList attributes = img.attributes();
    for (std::size_t i = 0; i < attributes.length(); ++i) {
      const xml::Node attribute = attributes.item(i);
      m_asRead.attributes.emplace_back(attribute.nodeName(), attribute.nodeValue());
    }
    m_asRead.width = m_nWidth;
    m_asRead.height = m_nHeight;
    m_asRead.readText = m_bstrReadText;
    m_asRead.readOml = m_bstrReadOml;
    for (const xml::Node& frameElement : frames) {
      auto frame = std::make_unique<CPictureData>();
      if (frame->ReadXml(frameElement, true, problem)) m_frames.Add(std::move(frame));
    }
    return true;
  } catch (const xml::DomError& e) {
    ShowError(std::string("Picture Data Initialize Error!\n") + e.what());
  } catch (const std::exception& e) {
    ShowError(std::string("Picture Data Initialize Error!\n") + e.what());
  }
  Clear();
  m_frames.Clear();
  m_keptSource.clear();
  return false;
}

// ---- writing ----

namespace {

// The bytes a picture is written with: its own, or for an image without bytes (a
// conversion result) the image's PNG encoding.
const std::vector<std::uint8_t>* BytesToWrite(const CPictureData& picture, std::vector<std::uint8_t>& encoded) {
  if (picture.HasData()) return &picture.m_data;
  if (picture.m_image && IKPngFileSaveMem(picture.m_image.get(), &encoded) && !encoded.empty()) return &encoded;
  return nullptr;
}

// Keeps the reading text in step with the reading markup. A regeneration that fails
// or reads nothing keeps the reading text the picture had.
void RegenerateReadingText(CPictureData& picture, xml::Node& img, const std::u16string& markup) {
  std::u16string reading;
  if (!ReadMarkupToText(markup, nullptr, nullptr, &reading) || reading.empty()) return;
  picture.m_bstrReadText = WithVisibleReadingMarks(std::move(reading));
  img.setAttribute(u"read_text", picture.m_bstrReadText);
}

// Appends the Base64 text of the bytes; false when the text node cannot be made.
bool AppendPictureData(xml::Node& img, const xml::Document& doc, const std::vector<std::uint8_t>& bytes) {
  std::u16string text = Base64EncodeW(bytes, kBase64LineLength);
  if (text.empty()) {
    ShowError(Format("Memory Allocation Error!\nMemory Size=%d", 0), MB_OK | MB_ICONERROR | MB_TASKMODAL | MB_TOPMOST);
    return true;
  }
  // Lines end in LF alone, as a parsed document holds them; the saved file gets the
  // document's own line ends, so the next load and save give the same text.
  std::erase(text, u'\r');
  xml::Node node = doc.createTextNode(std::u16string_view(text));
  if (node.isNull()) {
    ShowError(Format("Image Buffer size Error!\nMemory Size=%d", static_cast<int>(text.size())),
              MB_OK | MB_ICONERROR | MB_TASKMODAL | MB_TOPMOST);
    return false;
  }
  img.appendChild(node);
  return true;
}

}  // namespace

namespace {

const std::u16string* AttributeAsRead(const CPictureData& picture, std::u16string_view name) {
  for (const auto& [attribute, value] : picture.m_asRead.attributes) {
    if (attribute == name) return &value;
  }
  return nullptr;
}

// What the picture has not changed since it was read goes back as the file had it: the
// size in its own words (none where none was given), the alignment left out where it
// was, and the attributes the picture does not know of.
void KeepWhatWasRead(const CPictureData& picture, xml::Node& img) {
  const CPictureData::AsRead& asRead = picture.m_asRead;
  if (!asRead.valid) return;
  if (picture.m_nWidth == asRead.width && picture.m_nHeight == asRead.height) {
    for (const char16_t* side : {u"width", u"height"}) {
      if (const std::u16string* value = AttributeAsRead(picture, side)) img.setAttribute(side, *value);
      else img.removeAttribute(std::u16string_view(side));
    }
  }
  if (AttributeAsRead(picture, u"align") == nullptr && picture.m_nAlign == kAlignMiddle) {
    img.removeAttribute(std::u16string_view(u"align"));
  }
  static constexpr std::u16string_view kKnown[] = {u"src",  u"filename",  u"width",     u"height",    u"align",
                                                   u"alt",  u"title",     u"read_text", u"read_oml",  u"image_index",
                                                   u"type"};
  for (const auto& [name, value] : asRead.attributes) {
    if (std::find(std::begin(kKnown), std::end(kKnown), name) != std::end(kKnown)) continue;
    if (!img.hasAttribute(std::u16string_view(name))) img.setAttribute(name, value);
  }
}

// Whether the picture still has the reading text alone that it was read with (a file
// without reading markup): it is written back as it was, without markup made up for it.
// Reading markup that was read makes the reading text anew, as ever.
bool ReadingAsRead(const CPictureData& picture) {
  return picture.m_asRead.valid && picture.m_asRead.readOml.empty() && picture.m_bstrReadOml.empty() &&
         picture.m_bstrReadText == picture.m_asRead.readText;
}

}  // namespace

int WritePictureXml(CPictureData& picture, xml::Node& out, xml::Document doc, int mode, bool embed) {
  if (doc.isNull()) return 1;
  xml::Node img = doc.createElement(std::string_view("img"));
  if (img.isNull()) return 1;
  if (picture.m_nAlign >= 0 && picture.m_nAlign <= 4) {
    img.setAttribute(std::string_view("align"), std::string_view(kAlignWords[picture.m_nAlign]));
  }
  img.setAttribute(std::string_view("filename"), std::string_view(picture.m_pszFileName));
  const double mmPerDisplayPixel = MmPerPixel() / ScreenScaleY();
  img.setAttribute(std::string_view("width"), std::string_view(FormatNumberWithUnit(picture.m_nWidth * mmPerDisplayPixel, "mm")));
  img.setAttribute(std::string_view("height"), std::string_view(FormatNumberWithUnit(picture.m_nHeight * mmPerDisplayPixel, "mm")));
  if (!picture.m_bstrAlt.empty()) img.setAttribute(u"alt", picture.m_bstrAlt);
  if (!picture.m_bstrTitle.empty()) img.setAttribute(u"title", picture.m_bstrTitle);
  if (!picture.m_bstrReadText.empty()) img.setAttribute(u"read_text", picture.m_bstrReadText);
  // A reading text alone that the user has not changed goes back as the file had it.
  const bool readingAsRead = ReadingAsRead(picture);
  const std::u16string markup = picture.GetReadMarkup();
  if (readingAsRead) {
    picture.m_bstrReadOml.clear();
  } else if (!markup.empty()) {
    img.setAttribute(u"read_oml", markup);
    RegenerateReadingText(picture, img, markup);
  }
  if (picture.m_nImageIndex >= 0) {
    img.setAttribute(std::string_view("image_index"), std::string_view(std::to_string(picture.m_nImageIndex)));
  }
  if (!picture.m_keptSource.empty()) img.setAttribute(u"src", picture.m_keptSource);
  KeepWhatWasRead(picture, img);
  if (embed && mode == 0 && !bOmitPictureData) {
    std::vector<std::uint8_t> encoded;
    if (const std::vector<std::uint8_t>* bytes = BytesToWrite(picture, encoded)) {
      if (!AppendPictureData(img, doc, *bytes)) return 1;
    }
  }
  if (picture.IsAnimation()) {
    const std::u16string width = img.getAttribute(std::string_view("width"));
    const std::u16string height = img.getAttribute(std::string_view("height"));
    for (int i = 0; i < picture.m_frames.GetCount(); ++i) {
      xml::Node frame;
      if (WritePictureXml(*picture.m_frames.GetAt(i), frame, doc, mode, embed) != 0 || frame.isNull()) continue;
      for (const auto& [side, value] : {std::pair{u"width", width}, std::pair{u"height", height}}) {
        if (img.hasAttribute(std::u16string_view(side))) frame.setAttribute(side, value);
        else frame.removeAttribute(std::u16string_view(side));
      }
      img.appendChild(frame);
    }
    img.setAttribute(std::string_view("type"), std::string_view("animation"));
  }
  if (picture.IsMultiLayer()) {
    for (const xml::Node& layer : picture.m_layers) {
      img.appendChild(doc.createTextNode(std::string_view("\n\t")));
      img.appendChild(layer.cloneNode(true));
    }
    img.appendChild(doc.createTextNode(std::string_view("\n")));
    img.setAttribute(std::string_view("type"), std::string_view("layer"));
  }
  out = img;
  return 0;
}

// ---- hooks ----

void InstallPictureMarkupHooks() {
  noAnimationResizeMessage = false;
  TableReadingHooks hooks = GetTableReadingHooks();
  hooks.readPicture = [](const xml::Node& img, std::string* problem) -> std::unique_ptr<IPictureData> {
    auto picture = std::make_unique<CPictureData>();
    if (!picture->ReadXml(img, false, problem)) return nullptr;
    return picture;
  };
  SetTableReadingHooks(std::move(hooks));
  SetPictureMarkupWriter([](const CCharNode& node, xml::Document doc, int readMode, bool embed) -> xml::Node {
    auto* picture = dynamic_cast<CPictureData*>(node.Picture());
    if (picture == nullptr) return {};
    xml::Node img;
    if (WritePictureXml(*picture, img, WriterDocument(doc), readMode, embed) != 0) return {};
    return img;
  });
}

void RemovePictureMarkupHooks() {
  TableReadingHooks hooks = GetTableReadingHooks();
  hooks.readPicture = nullptr;
  SetTableReadingHooks(std::move(hooks));
  SetPictureMarkupWriter(nullptr);
  noAnimationResizeMessage = false;
}
