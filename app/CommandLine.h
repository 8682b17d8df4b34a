// The program's command line: the switches that make it a small installer and a front end
// of the OCR library, and the document to open.
//
//   sayvane [document] [/REG | /UNREG] [/S] [/LENG] [/R300 | /R400 | /R600]
//
// Switches are whole arguments compared without case, anywhere on the line; "--register",
// "--unregister" and "--silent" are the same as "/REG", "/UNREG" and "/S". "/REG" wins
// when both registration switches are given. The arguments arrive split by the system, so
// a quoted path with blanks is one argument already.
//
// Start-up recognition: when the first argument names an existing image (.tif, .tiff, .png,
// .gif) or a folder and the OCR library binds, the program hands it to the library and
// ends; "/LENG" asks for an English document, a resolution switch skips the image check.
// Without the OCR library (this system has none) every path is a document to open.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace app {

enum class Registration { None, Register, Unregister };

struct CommandLine {
  std::vector<std::string> arguments;  // as given
  Registration registration = Registration::None;
  bool silent = false;
  // The arguments that are not switches, in their order (the document first).
  std::vector<std::string> documents;
};

CommandLine ReadCommandLine(std::vector<std::string> arguments);
// The first argument equal to text without case; null when none.
const std::string* FindArgument(const std::vector<std::string>& arguments, std::string_view text);

// The recognition flags of the OCR library: bit 31 for a Japanese document (no "/LENG");
// bits 24-25 the resolution code, 3 for "/R300", 1 for "/R400", 0 for "/R600" or none
// (the first one found in that order wins).
std::uint32_t RecognitionFlags(const std::vector<std::string>& arguments);
bool HasResolutionSwitch(const std::vector<std::string>& arguments);

// What the image check found.
struct ImageCheck {
  enum Kind { Fits, NotBiLevel, BadResolution, NotAnImage } kind = NotAnImage;
  int xDpi = 0;
  int yDpi = 0;
};
ImageCheck CheckRecognitionImage(const std::string& path);
// The message of a check that did not fit, in the interface's language; empty for Fits.
std::u16string ImageCheckMessage(const ImageCheck& check, bool japanese);

// Start-up recognition (see above): true when the program is to end (a recognition was
// started, or the image did not fit and the user was told); false to go on starting.
bool RunStartUpRecognition(const std::vector<std::string>& arguments, bool japanese);

}  // namespace app
