/*
 * Sorts the program's arguments into switches and documents, and decides whether start-up hands an
 * image or folder to the OCR library instead of opening a window. ReadCommandLine and the
 * recognition functions share FindArgument and the switch table, so they agree on what counts as a
 * switch. RunStartUpRecognition ties the second half together: it tests the path, binds the
 * library, checks the image, reports a misfit and at last passes on the flags. Its answer tells
 * the caller whether to end.
 */
#include "app/CommandLine.h"

#include <QImageReader>
#include <QSize>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "app/OptionalLibraries.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiConstants.h"
#include "platform/win/UiText.h"

namespace app {
namespace fs = std::filesystem;

namespace {

bool SameWithoutCase(std::string_view a, std::string_view b) {
  // The sizes are compared first because std::equal reads as many characters of b as a has. The
  // casts keep bytes above 127 from reaching tolower as negative values, which is undefined.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

struct Switch {
  const char* name;
  const char* longName;
};
// ReadCommandLine picks the first three rows by position, so their order must stay. The other rows
// are listed so that IsSwitch keeps them out of the documents.
constexpr Switch kSwitches[] = {{"/REG", "--register"}, {"/UNREG", "--unregister"}, {"/S", "--silent"},
                                {"/LENG", nullptr},     {"/LJPN", nullptr},         {"/R300", nullptr},
                                {"/R400", nullptr},     {"/R600", nullptr}};

bool Given(const std::vector<std::string>& arguments, const Switch& which) {
  return FindArgument(arguments, which.name) != nullptr ||
         (which.longName != nullptr && FindArgument(arguments, which.longName) != nullptr);
}

bool IsSwitch(const std::string& argument) {
  return std::any_of(std::begin(kSwitches), std::end(kSwitches), [&](const Switch& s) {
    return SameWithoutCase(argument, s.name) || (s.longName != nullptr && SameWithoutCase(argument, s.longName));
  });
}

enum class Text { NotBiLevel, BadResolution, NotAnImage };
constexpr UiText kTexts[] = {
    {u"画像の色数が不適合です\n文字認識するには２値(モノクロ)画像を使用してください",
     u"The image has too many colours.\nUse a bi-level (black and white) image for recognition."},
    {u"画像の解像度が不適合です\nXdpi=%d Ydpi=%d", u"The image resolution does not fit.\nXdpi=%d Ydpi=%d"},
    {u"指定されたファイルは画像として不適合です", u"The file given is not an image that can be recognised."},
};

// Compares the last extension with its dot, so "page.1.PNG" matches ".png". The text of the path
// alone decides, so a folder name can match too.
bool HasExtension(const std::string& path, std::initializer_list<std::string_view> extensions) {
  const std::string extension = fs::path(path).extension().string();
  return std::any_of(extensions.begin(), extensions.end(),
                     [&](std::string_view e) { return SameWithoutCase(extension, e); });
}

}  // namespace

// The pointer leads into the caller's vector and holds while that vector is unchanged.
const std::string* FindArgument(const std::vector<std::string>& arguments, std::string_view text) {
  for (const std::string& argument : arguments)
    if (SameWithoutCase(argument, text)) return &argument;
  return nullptr;
}

CommandLine ReadCommandLine(std::vector<std::string> arguments) {
  CommandLine line;
  // From here on the arguments are read from line, since the parameter has been moved from.
  line.arguments = std::move(arguments);
  if (Given(line.arguments, kSwitches[0])) {
    line.registration = Registration::Register;
  } else if (Given(line.arguments, kSwitches[1])) {
    line.registration = Registration::Unregister;
  }
  line.silent = Given(line.arguments, kSwitches[2]);
  // Whatever is not a known switch counts as a document, a mistyped switch included: "a.oml /S /X"
  // gives "a.oml" and "/X".
  for (const std::string& argument : line.arguments)
    if (!IsSwitch(argument)) line.documents.push_back(argument);
  return line;
}

bool HasResolutionSwitch(const std::vector<std::string>& arguments) {
  return FindArgument(arguments, "/R300") || FindArgument(arguments, "/R400") || FindArgument(arguments, "/R600");
}

// With "/R300" alone the result is 0x83000000; with "/LENG /R400" it is 0x01000000.
std::uint32_t RecognitionFlags(const std::vector<std::string>& arguments) {
  std::uint32_t flags = FindArgument(arguments, "/LENG") != nullptr ? 0u : 0x80000000u;
  if (FindArgument(arguments, "/R300") != nullptr) {
    flags |= 3u << 24;
  } else if (FindArgument(arguments, "/R400") != nullptr) {
    flags |= 1u << 24;
  }
  return flags;
}

ImageCheck CheckRecognitionImage(const std::string& path) {
  ImageCheck check;
  QImageReader reader(QString::fromStdString(path));
  const QImage image = reader.read();
  // A file that cannot be read keeps the defaults: NotAnImage and 0 dpi.
  if (image.isNull()) return check;
  // Dots per inch from the picture's own resolution (dots per metre, rounded).
  check.xDpi = static_cast<int>(image.dotsPerMeterX() * 0.0254 + 0.5);
  // Adding 0.5 before the cast rounds: 300 dpi is stored as 11811 dots per metre, which gives
  // 299.9994 and would otherwise be cut to 299.
  check.yDpi = static_cast<int>(image.dotsPerMeterY() * 0.0254 + 0.5);
  const bool biLevel = image.depth() == 1 || (image.format() == QImage::Format_Indexed8 && image.colorCount() == 2);
  if (!biLevel) {
    check.kind = ImageCheck::NotBiLevel;
    return check;
  }
  // The larger direction decides, so a 300 by 200 dpi picture fits.
  const int dpi = std::max(check.xDpi, check.yDpi);
  check.kind = dpi == 300 || dpi == 400 || dpi == 600 ? ImageCheck::Fits : ImageCheck::BadResolution;
  return check;
}

std::u16string ImageCheckMessage(const ImageCheck& check, bool japanese) {
  switch (check.kind) {
    case ImageCheck::Fits:
      return {};
    case ImageCheck::NotBiLevel:
      return std::u16string(UiTextOf(kTexts, Text::NotBiLevel).In(japanese));
    case ImageCheck::NotAnImage:
      return std::u16string(UiTextOf(kTexts, Text::NotAnImage).In(japanese));
    case ImageCheck::BadResolution: {
      std::u16string text(UiTextOf(kTexts, Text::BadResolution).In(japanese));
      // Each pass replaces the first "%d" still left, so the horizontal value must come first.
      for (int value : {check.xDpi, check.yDpi}) {
        const std::string digits = std::to_string(value);
        text.replace(text.find(u"%d"), 2, std::u16string(digits.begin(), digits.end()));
      }
      return text;
    }
  }
  return {};
}

bool RunStartUpRecognition(const std::vector<std::string>& arguments, bool japanese) {
  // Only the first argument is looked at: "/S scan.png" starts the program normally.
  if (arguments.empty() || IsSwitch(arguments.front())) return false;
  const std::string& path = arguments.front();
  std::error_code ec;
  if (!fs::exists(path, ec) || HasExtension(path, {".oml", ".omlx", ".pml"})) return false;
  // The library is bound only after the path tests, and must be bound before the call below.
  if (!BindOML25()) return false;
  const bool folder = fs::is_directory(path, ec);
  if (!HasResolutionSwitch(arguments) && !folder) {
    const ImageCheck check = CheckRecognitionImage(path);
    const std::u16string message = ImageCheckMessage(check, japanese);
    if (!message.empty()) {
      MessageBoxW(nullptr, message.c_str(), u"Sayvane", MB_TOPMOST | MB_TASKMODAL | MB_ICONERROR);
      // An unreadable image does not end the program here; the extension test below decides how it
      // goes on.
      if (check.kind != ImageCheck::NotAnImage) return true;
    }
  }
  if (!folder && !HasExtension(path, {".tif", ".tiff", ".png", ".gif"})) return false;
  CallOML25FileToOML(path.c_str(), RecognitionFlags(arguments), nullptr);
  return true;
}

}  // namespace app
