/*
 * Keeps two parallel bracket strings and publishes them to C callers through two exported
 * pointers. Loading empties both strings, refills them from the file or the defaults, and only
 * then sets the pointers; the lookups go through those same pointers, so they answer 0 until a
 * load has finished.
 */
#include "speech/HighlightSplitPars.h"

#include <string>

#include "platform/module/Module.h"
#include "platform/text/Encoding.h"
#include "speech/SpeechHelpers.h"

extern "C" {
const char16_t* OrvaneVXR_SplitLeftPars = nullptr;
const char16_t* OrvaneVXR_SplitRightPars = nullptr;
}

namespace {

// The texts the exported pointers show.
std::u16string& LeftText() {
  static std::u16string text;
  return text;
}
std::u16string& RightText() {
  static std::u16string text;
  return text;
}

constexpr std::u16string_view kDefaultLeft = u"([{（『〔｛「『［【〈《";
constexpr std::u16string_view kDefaultRight = u")]}）』〕｝」』］】〉》";

int Contains(const char16_t* text, int ch) {
  // Zero is refused along with a null text, so the terminator never counts as a bracket.
  const auto c = static_cast<char16_t>(ch & 0xFFFF);
  if (text == nullptr || c == 0) return 0;
  return std::u16string_view(text).find(c) != std::u16string_view::npos ? 1 : 0;
}

}  // namespace

void LoadHighlightSplitParsFrom(const std::filesystem::path& folder) {
  OrvaneVXR_UnloadHighlightSplitPars();
  std::u16string& left = LeftText();
  std::u16string& right = RightText();
  const std::filesystem::path file = folder / "HighlightSplitPars.txt";
  for (std::u16string line : ReadProfileSectionLines(text::Utf8ToUtf16(file.string()), u"DATA")) {
    // A line \(\) becomes (), giving left ( and right ); characters after the second are ignored.
    std::erase(line, u'\\');
    if (line.size() >= 2) {
      left.push_back(line[0]);
      right.push_back(line[1]);
    }
  }
  if (left.empty()) left = kDefaultLeft;
  if (right.empty()) right = kDefaultRight;
  // Set last, because appending can reallocate the strings; a pointer copied earlier by a caller
  // does not survive a reload.
  OrvaneVXR_SplitLeftPars = left.c_str();
  OrvaneVXR_SplitRightPars = right.c_str();
}

extern "C" {

void OrvaneVXR_LoadHighlightSplitPars() {
  // The variable's own address identifies the module that holds it.
  LoadHighlightSplitParsFrom(module::PathOfModuleContaining(&OrvaneVXR_SplitLeftPars).parent_path());
}

void OrvaneVXR_UnloadHighlightSplitPars() {
  LeftText().clear();
  RightText().clear();
  OrvaneVXR_SplitLeftPars = nullptr;
  OrvaneVXR_SplitRightPars = nullptr;
}

int OrvaneVXR_IsSplitLeftPar(int ch) { return Contains(OrvaneVXR_SplitLeftPars, ch); }
int OrvaneVXR_IsSplitRightPar(int ch) { return Contains(OrvaneVXR_SplitRightPars, ch); }

}  // extern "C"
