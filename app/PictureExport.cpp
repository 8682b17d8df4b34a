/*
 * Decodes the Base64 pictures of a document tree and saves them as JPEG or PNG files.
 * ExportPictures first collects the picture nodes, then settles the folder, then takes each
 * picture through one chain: decode, optional resize, choice of format, save, new attribute,
 * optional EPS run. PictureFolderOf and PicturePixels only compute the folder's path and the
 * sizes; they touch no file. A picture that cannot be read or saved adds a line to the failures
 * and the loop goes on, while a folder that cannot be made ends the export. One KitImage owns the
 * picture along the chain, and each conversion replaces the handle in it.
 */
#include "app/PictureExport.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/AppUtility.h"
#include "app/DocumentOperations.h"
#include "editctl/base/OmlTemplates.h"
#include "platform/imagekit/ImageKit.h"
#include "platform/text/Encoding.h"
#include "platform/win/UiText.h"
#include "platform/xml/TreeWalk.h"

namespace app {
namespace fs = std::filesystem;
namespace {

constexpr double kMillimetresPerInch = 25.4;
constexpr double kScreenDpi = 96.0;
constexpr double kOldMillimetreScale = 0.75;  // versions before 2.6 stored 4/3 of the size
constexpr int kJpegQuality = 75;

enum class Text { Folder, Picture, Save };
// The rows stand in the order of the enum Text, which indexes them; a new message needs its place
// in both.
constexpr UiTextA kTexts[] = {
    {"画像フォルダを作成できません: ", "Cannot create the picture folder: "},
    {"画像 %d を読み込めません。", "Picture %d cannot be read."},
    {"画像ファイルを書き込めません: ", "Cannot write the picture file: "},
};
std::string Say(Text which) { return std::string(UiTextOf(kTexts, which).Current()); }

// The pattern is used as a printf format, so it must hold exactly one int conversion. The result
// is cut at 127 bytes.
std::string Numbered(const char* pattern, int n) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, pattern, n);
  return buffer;
}

// Frees a kit image at the end of its scope.
struct KitImage {
  IKImage image = nullptr;
  explicit KitImage(IKImage i = nullptr) : image(i) {}
  ~KitImage() { IKFreeImage(image); }
  KitImage(const KitImage&) = delete;
  KitImage& operator=(const KitImage&) = delete;
  // Takes over the new image and frees the old one. A null argument, the result of a failed
  // conversion, changes nothing, so the picture goes on in its former state instead of being lost.
  // The caller's conversion has read the old image before it is freed here.
  void Replace(IKImage other) {
    if (other == nullptr) return;
    IKFreeImage(image);
    image = other;
  }
};

bool IsJpegKind(int type) { return type == 4 || type == 5 || type == 18; }
// For these kinds the colour depth decides between JPEG and PNG; the kinds of IsJpegKind become
// JPEG whatever their depth.
bool IsRasterByDepth(int type) { return type >= 1 && type <= 3; }
bool IsMetafile(int type) { return type == 20 || type == 21; }

}  // namespace

// With no folder name given, "/out/my paper.tex" gives "/out/my_paper_images", while "/out/my
// paper.html" keeps its blank: "/out/my paper_images".
std::string PictureFolderOf(const std::string& target, const std::string& folderName) {
  const fs::path path(target);
  if (!folderName.empty()) return (path.parent_path() / folderName).string();
  std::u16string name = path.filename().u16string();
  const std::u16string extension = text::Utf8ToUtf16(path.extension().string());
  std::u16string lower = extension;
  // Only ASCII letters are lowered, which is enough for ".TEX" to count as ".tex".
  for (char16_t& c : lower) c = (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 0x20) : c;
  if (lower == u".tex" || lower == u".txt") {
    std::u16string spaced = u"//" + name;  // the first two characters are never looked at
    ReplaceSpacesInFileName(spaced);
    name = spaced.substr(2);
  }
  // Only the last extension goes: "a.b.tex" gives "a.b_images".
  fs::path stem = fs::path(name).replace_extension();
  return (path.parent_path() / (stem.u8string() + u8"_images")).string();
}

// The text serves only to find the unit behind the digits; the value comes from number. "40mm"
// with 40 gives 40 / 25.4 * 96 = 151.2 pixels in version 260, and 30 / 25.4 * 96 = 113.4 in any
// other version. "120" has no unit and stays 120.
double PicturePixels(const std::u16string& text, double number, int omlVersion) {
  std::size_t i = 0;
  while (i < text.size() &&
         (text[i] == u' ' || text[i] == u'.' || text[i] == u'-' || (text[i] >= u'0' && text[i] <= u'9')))
    ++i;
  const std::u16string unit = text.substr(i);
  if (unit == u"mm") {
    if (omlVersion != 260) number *= kOldMillimetreScale;
    return number / kMillimetresPerInch * kScreenDpi;
  }
  return number;
}

PictureExportResult ExportPictures(const std::string& target, const xml::Document& dom,
                                   const PictureExportOptions& options) {
  PictureExportResult result;
  // The nodes are collected before any is changed, so the total is known for the progress display
  // and the walk is over when attributes are set. They refer to the tree of dom, which is how a
  // const document gets its new attributes.
  std::vector<xml::Node> pictures;
  xml::ForEachElement(dom.documentElement(), [&pictures](const xml::Node& element) {
    if (element.isElementNamed(u"p")) {
      for (xml::Node child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.isElementNamed(u"img")) pictures.push_back(child);
      }
    }
    return true;
  });
  result.pictures = static_cast<int>(pictures.size());
  // Without pictures no folder is made and beforeFirst is not called.
  if (pictures.empty()) return result;
  if (options.beforeFirst) options.beforeFirst();
  const int version = Qlt_GetOmlVersion(dom.asNode());

  std::error_code ec;
  const fs::path folder = fs::absolute(fs::path(PictureFolderOf(target, options.folderName)), ec);
  result.folder = folder.string();
  fs::create_directories(folder, ec);
  // create_directories reports no error for a folder that already exists, so exporting again to
  // the same target works. The second test makes sure that the path really is a folder.
  if (ec || !fs::is_directory(folder, ec)) {
    result.failures.push_back(Say(Text::Folder) + folder.string());
    return result;
  }
  const std::string folderName = folder.filename().string();
  const TexTools& tools = TexToolsFound();

  for (std::size_t index = 0; index < pictures.size(); ++index) {
    const int n = static_cast<int>(index) + 1;
    xml::Node& picture = pictures[index];
    if (options.progress) options.progress(n, result.pictures);
    const std::string base64 = text::Utf16ToUtf8(picture.text());
    const std::optional<std::vector<BYTE>> bytes = Base64ToGlobalMemory(base64);
    IKFileInfo info;
    // The type found here is kept for later: it decides about resizing and about the file format,
    // even after the image itself has been converted.
    if (!bytes || !IKFileTypeMem(*bytes, &info)) {
      result.failures.push_back(Numbered(Say(Text::Picture).c_str(), n));
      continue;
    }
    KitImage image(IKFileLoadMem(*bytes));
    if (image.image == nullptr) {
      result.failures.push_back(Numbered(Say(Text::Picture).c_str(), n));
      continue;
    }
    const std::string base = Numbered("image%03d", n);
    // The default of -1 fails the tests below, so a picture is resized only when both sizes are
    // given. Metafiles keep their own size.
    const double widthNumber = GetNodeAttributeNumber(picture, u"width", -1.0);
    const double heightNumber = GetNodeAttributeNumber(picture, u"height", -1.0);
    if (options.resize && widthNumber > 0 && heightNumber > 0 && !IsMetafile(info.type)) {
      const std::u16string widthText = GetNodeAttributeText(picture, u"width", u"10mm");
      const std::u16string heightText = GetNodeAttributeText(picture, u"height", u"10mm");
      // Adding 0.5 before floor rounds to the nearest pixel: 151.2 gives 151. A size below half a
      // pixel gives 0, and the picture is then left unscaled.
      const int width = static_cast<int>(std::floor(PicturePixels(widthText, widthNumber, version) + 0.5));
      const int height = static_cast<int>(std::floor(PicturePixels(heightText, heightNumber, version) + 0.5));
      if (width > 0 && height > 0) {
        IKImageInfo current;
        // Smooth scaling blends neighbouring pixels into shades that one bit cannot hold, so a
        // black-and-white picture becomes gray first. Eight bits are still within the PNG limit of
        // the depth test below.
        if (IKGetImageType(image.image, &current) && current.bitsPerPixel == 1)
          image.Replace(IKConvertColor(image.image, IK_CONVERT_GRAY8));
        image.Replace(IKResizeEx(image.image, width, height, IK_RESIZE_SMOOTH));
      }
    }
    bool jpeg = false;
    if (IsMetafile(info.type)) {
      // The drawing is rendered on a white ground. jpeg stays false, so it is saved as PNG, as is
      // a picture of a kind that no branch here names.
      image.Replace(IKVectorToRaster(image.image, 24, 255, 255, 255));
    } else if (IsJpegKind(info.type)) {
      jpeg = true;
    } else if (IsRasterByDepth(info.type)) {
      // The depth is read again because the resize step may have changed the image. 8 bits give
      // PNG and 24 give JPEG; 32 bits are converted to true colour first, and current still says
      // 32, so the result is JPEG too.
      IKImageInfo current;
      IKGetImageType(image.image, &current);
      if (current.bitsPerPixel == 32) image.Replace(IKConvertColor(image.image, IK_CONVERT_TRUECOLOR));
      jpeg = current.bitsPerPixel > 8;
    }
    const std::string fileName = base + (jpeg ? ".jpg" : ".png");
    const fs::path file = folder / fileName;
    const bool saved = jpeg ? IKJpegFileSave(file.string(), image.image, kJpegQuality)
                            : IKPngFileSave(file.string(), image.image, false, 0, 0, 0, {});
    if (!saved) {
      result.failures.push_back(Say(Text::Save) + file.string());
      continue;
    }
    ++result.written;
    picture.setAttribute(std::string_view("filename"), std::string_view("./" + folderName + "/" + fileName));
    // jpeg2ps takes JPEG files only; a JPEG without that tool, and a PNG, go to bmeps, and with
    // neither tool no EPS is made. The tools get bare file names, so the folder passed with the
    // request is needed to find them.
    if (options.eps && options.runTool) {
      const std::string eps = base + ".eps";
      // The names are plain "imageNNN" names in the picture folder: none begins with "-".
      if (jpeg && tools.hasJpeg2ps()) {
        options.runTool({tools.jpeg2ps, {"-o", eps, fileName}, folder});
      } else if (tools.hasBmeps()) {
        options.runTool({tools.bmeps, {"-c", fileName, eps}, folder});
      }
    }
  }
  // Clears the progress display. The early returns above need no such call, since they come before
  // the first progress report.
  if (options.progress) options.progress(0, 0);
  return result;
}

}  // namespace app
