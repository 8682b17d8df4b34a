// CPictureData: the picture of a picture node. It holds the decoded image used for
// drawing, the bytes of the picture file exactly as they were read (written back into
// the markup as Base64), the original and displayed sizes, the alignment in the line,
// the four accessibility and reading texts, the place in an image sequence, the frames
// of an animation and the layer elements of a multi-layer picture.
//
// Picture kinds are the image kit's type codes (1-3 BMP, 4 JPEG, 6 GIF, 15 PNG, 20
// Windows metafile, 21 enhanced metafile, ...); 0 means no picture. The image is a kit
// image (raster, or a vector image read from WMF/EMF bytes), or for a drawing of our
// own (a table picture, a metafile handed over by code) a platform/gdi metafile.
//
// What must stay true:
//  - bytes are never dropped: a picture whose bytes cannot be decoded keeps them (kind
//    as sniffed, no image) and is drawn as a framed placeholder with its title, and
//    written back unchanged;
//  - every operation that fails says so and leaves the picture as it was;
//  - a picture owns everything it holds; Assign makes independent copies (layer
//    elements are deep clones), so undo records and dialog copies never share state;
//  - Equals compares everything a user can change (names, sizes, alignment, aspect,
//    texts, bytes), so every edit records its undo.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "editctl/model/NodeParts.h"
#include "editctl/model/NodeQueryServices.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/imagekit/ImageKit.h"
#include "platform/win/types.h"
#include "platform/xml/Node.h"

class CPictureData;

// Picture kinds that the code names (the others are just the kit's type codes).
inline constexpr int kPictureKindNone = 0;
inline constexpr int kPictureKindBmp = 1;
inline constexpr int kPictureKindJpeg = 4;
inline constexpr int kPictureKindJpegExif = 23;
inline constexpr int kPictureKindGif = 6;
inline constexpr int kPictureKindPng = 15;
inline constexpr int kPictureKindWmf = 20;
inline constexpr int kPictureKindEmf = 21;

// Alignments of a picture in its line (`align`).
enum PictureAlign : int { kAlignTop = 0, kAlignMiddle = 1, kAlignBottom = 2, kAlignLeft = 3, kAlignRight = 4 };

// The frame pictures of an animation, owned.
class CPictureFrames {
 public:
  CPictureFrames() = default;
  CPictureFrames(const CPictureFrames&) = delete;
  CPictureFrames& operator=(const CPictureFrames&) = delete;
  ~CPictureFrames() = default;

  void Add(std::unique_ptr<CPictureData> frame);
  void Clear();
  // Deep copies of every frame of source (after clearing).
  void CopyFrom(const CPictureFrames& source);
  int GetCount() const { return static_cast<int>(items_.size()); }
  CPictureData* GetAt(int i) const { return items_[static_cast<std::size_t>(i)].get(); }

 private:
  std::vector<std::unique_ptr<CPictureData>> items_;
};

// Which picture a holder shows in another state while it repaints a reading highlight:
// frame number `frame` (1-based) of `picture` is drawn in its place.
struct PictureShowing {
  const CPictureData* picture = nullptr;
  int frame = 0;
};

// What a picture change tells the control that shows the picture: its window (owner of
// dialogs) and the picture as it was before the change, for the undo record; the
// control then repaints.
class IPictureHost {
 public:
  virtual ~IPictureHost() = default;
  virtual HWND PictureOwnerWindow() const = 0;
  // picture has just been changed in place; previous is a copy of it from before.
  virtual void PictureChanged(CPictureData& picture, std::unique_ptr<CPictureData> previous) = 0;
};

// Asks the user for the black-and-white conversion: true with the dither flag and the
// threshold (0-255) on OK, false on Cancel. Installed at library start (the dialog
// lives with the dialogs); unset: the stored settings are used without asking.
using MonochromeSettingsAsker = std::function<bool(HWND owner, bool* dither, int* level)>;
void SetMonochromeSettingsAsker(MonochromeSettingsAsker asker);

// The black-and-white conversion's settings in the library's profile (FrameUi.h): the
// dither flag (0 or 1, default off) and the threshold (0-255, default 128).
inline constexpr char16_t kPictureConvertSection[] = u"Settings";
inline constexpr char16_t kPictureConvertDitherKey[] = u"PictureConvert\\Dither";
inline constexpr char16_t kPictureConvertLevelKey[] = u"PictureConvert\\Level";
inline constexpr int kDefaultMonochromeLevel = 128;
inline constexpr int kMaxMonochromeLevel = 255;
// The stored settings; a stored threshold outside 0-255 reads as the default.
void ReadMonochromeSettings(bool* dither, int* level);

class CPictureData final : public IPictureData, public IPictureInfo {
 public:
  CPictureData();
  CPictureData(const CPictureData& other);
  CPictureData& operator=(const CPictureData&) = delete;  // Assign says what is copied
  // Takes ownership of a metafile of our own drawing: kind 21, sizes from its header.
  explicit CPictureData(HENHMETAFILE metafile);
  // ReadXml of an `img` element (frameMode: the element is a frame of an animation).
  CPictureData(const xml::Node& img, bool frameMode);
  ~CPictureData() override;

  // IPictureData
  std::unique_ptr<IPictureData> Clone() const override;
  // IPictureInfo: alignment, texts and the display width and height.
  int GetAlignment() const override { return m_nAlign; }
  int GetLineHome() const override { return m_nLineHome; }
  void SetLineHome(int index) override { m_nLineHome = index; }
  std::u16string GetAltText() const override { return m_bstrAlt; }
  std::u16string GetTitle() const override { return m_bstrTitle; }
  int GetFirstSize() const override { return m_nWidth; }
  int GetSecondSize() const override { return m_nHeight; }

  // --- lifetime ---
  // Frees the image and bytes, zeroes kind, depth, sizes and the aspect flag, alignment
  // middle, empty texts, no layers. Frames and image index stay.
  void Clear();
  // A deep copy of source (frames and layers included).
  void Assign(const CPictureData& source);
  bool Equals(const CPictureData& other) const;
  bool DiffersFrom(const CPictureData& other) const { return !Equals(other); }

  bool IsAnimation() const { return m_frames.GetCount() > 0; }
  bool IsMultiLayer() const { return !m_layers.empty(); }
  bool IsRasterImage() const;
  // An image to draw (kit image or metafile).
  bool HasImage() const;
  // Bytes of the picture file are kept.
  bool HasData() const { return !m_data.empty(); }

  // --- sizes ---
  bool SetDisplaySize(int width, int height, bool snapToRatio);
  // Display size in 0.01 mm (0.001 mm with thousandths); false when out is null.
  bool GetSizeMetric(int out[2], bool thousandths) const;
  bool SetSizeMetric(int width, int height, bool thousandths);

  // --- replacing the picture ---
  // The file at path (UTF-8): false, picture unchanged, when the kit does not know the
  // format or the file cannot be decoded or read.
  bool LoadFromFile(const std::string& path);
  // Puts a converted image in (the caller keeps `image`); keeps file name, texts,
  // sizes, alignment, layers. False, picture unchanged, on failure.
  bool ReplaceImage(IKImage image);
  bool ConvertToGrayscale(IPictureHost* host);
  // askUser or level -1: the settings are asked first (Cancel: false).
  bool ConvertToMonochrome(IPictureHost* host, bool askUser, int level);
  // Makes a metafile of our own drawing the picture (the caller keeps the handle).
  bool ReplaceWithEnhMetaFile(HENHMETAFILE metafile);

  // --- drawing ---
  // The image stretched onto rect (alpha kept; a drawing of our own clipped to it), or,
  // without an image that can be drawn, a framed placeholder with the title (else the
  // file name). The frame `showing` names for this picture takes its place; an
  // animation gets its 16 x 16 mark at the top-left corner. printing does not change it.
  void Draw(const PictureShowing& showing, HDC dc, const RECT& rect, bool printing, COLORREF background) const;

  // --- reading texts ---
  // The reading markup; built from the reading text when only that is set.
  std::u16string GetReadMarkup();

  // --- markup (PictureMarkup.cpp) ---
  // Fills the picture from an `img` element; true when a picture (an image, or bytes
  // kept undecoded) was obtained. problem, when given, receives what went wrong.
  bool ReadXml(const xml::Node& img, bool frameMode, std::string* problem = nullptr);

  // Fields, named as the picture code has always named them; public because the
  // reader, writer, dialog and conversions work on them directly.
  std::string m_pszFileName;      // file-name part of the source (UTF-8), written as `filename`
  IKImagePtr m_image;             // kit image (raster or vector); null when none
  HENHMETAFILE m_hMetafile = nullptr;  // a drawing of our own (kind 21 without bytes); owned
  int m_nKind = kPictureKindNone;
  int m_nBitCount = 0;
  std::vector<std::uint8_t> m_data;  // the picture file's bytes
  int m_nOrgWidth = 0, m_nOrgHeight = 0;
  int m_nWidth = 0, m_nHeight = 0;
  int m_nBoundsWidth = 0, m_nBoundsHeight = 0;
  int m_nAlign = kAlignMiddle;
  bool m_bKeepAspect = false;
  std::u16string m_bstrAlt;
  std::u16string m_bstrTitle;
  std::u16string m_bstrReadText;
  std::u16string m_bstrReadOml;
  int m_nImageIndex = -1;
  std::vector<xml::Node> m_layers;  // deep clones of the `layer` elements
  CPictureFrames m_frames;
  // A `src` that was not read (outside the document's folder tree, or missing): kept
  // and written back, so the reference is not lost.
  std::u16string m_keptSource;
  // The `img` element as it was read, and the size and reading texts that gave: what
  // the user has not changed since is written back exactly as the file had it (sizes in
  // their own units, no size where none was given, the reading text as it was), and
  // attributes the picture does not know are kept.
  struct AsRead {
    bool valid = false;
    std::vector<std::pair<std::u16string, std::u16string>> attributes;
    int width = 0, height = 0;
    std::u16string readText, readOml;
  };
  AsRead m_asRead;
  int m_nLineHome = -1;  // see IPictureInfo::GetLineHome
};

// --- shared helpers ---
// The open-file dialog's filter for picture files ("name|patterns|...|" pairs, ended by
// an empty pair) and its caption, in the interface language, as the commands that choose
// a picture file offer them.
std::u16string PictureFileFilter();
std::u16string PictureOpenTitle();
// "0mm" for 0; else %.05lf with trailing zeros and point removed, then the unit.
std::string FormatNumberWithUnit(double value, std::string_view unit);
// Base64 of the bytes without line breaks after the prefix; empty for no bytes.
std::u16string GlobalMemoryToBase64(const std::vector<std::uint8_t>& bytes, std::u16string_view prefix = {});
// Writes the image in the format of kind; false for kinds without a writer.
bool SaveImageByType(IKImage image, int kind, const std::string& path);
// ".bmp", ".jpg", ... for a kind (".png" outside 1-28).
std::string GetImageTypeExtension(int kind);
// Removes every LF (CR is kept).
void RemoveLineFeeds(std::u16string& text);
// Replaces every occurrence left to right, without rescanning inserted text.
void ReplaceAllText(std::u16string& text, std::u16string_view find, std::u16string_view replacement);
// The screen's vertical and horizontal resolution as the picture code uses them.
int PictureDpiY();
int PictureDpiX();
