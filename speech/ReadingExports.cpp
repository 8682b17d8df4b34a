#include "speech/ReadingExports.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/codetable/Glyphbank.h"
#include "platform/screenreader/ScreenReader.h"
#include "platform/text/Encoding.h"
#include "platform/ui/OwnerWindow.h"
#include "speech/CharReading.h"
#include "speech/CharTableEditDialog.h"
#include "speech/NodeReader.h"
#include "speech/ReadSettingFiles.h"
#include "speech/ReadStrings.h"
#include "speech/MathReadMode.h"
#include "speech/ReadingDriver.h"
#include "speech/SpeechContext.h"
#include "speech/SpeechHelpers.h"
#include "speech/SpeechLibrary.h"
#include "speech/SpeechOutput.h"
#include "speech/VoiceSettingDialog.h"

namespace {

constexpr char16_t kBel = u'\a';
// The data block that stands for "no data": BEL 3, ten times -1, the closing BEL.
constexpr std::u16string_view kDefaultDataBlock = u"\a\u0003-1,-1,-1,-1,-1,-1,-1,-1,-1,-1\a";

bool& ReadStringRequestFlag() {
  static bool running = false;
  return running;
}

// Whether a unit continues a character rather than starting one: a low surrogate, or a
// UTF-8 continuation byte.
bool ContinuesCharacter(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
bool ContinuesCharacter(char unit) { return (static_cast<unsigned char>(unit) & 0xC0) == 0x80; }

// Copies as much of text as size - 1 units hold, cut before a character that would not
// fit whole, and terminates it.
template <typename Char>
void CopyTruncated(std::basic_string_view<Char> text, Char* buffer, int size) {
  std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
  while (n > 0 && n < text.size() && ContinuesCharacter(text[n])) --n;
  std::copy_n(text.data(), n, buffer);
  buffer[n] = Char{};
}

// The reading strings of the read-mode announcement, by read mode.
const char16_t* ReadModeAnnouncement(int readMode) {
  switch (readMode) {
    case kReadModeDetailed:
      return QRDSTR_ReadOptReadDetail;
    case kReadModePlain:
      return QRDSTR_ReadOptReadPlain;
    case kReadModeSmooth:
      return QRDSTR_ReadOptReadSmooth;
    default:
      return nullptr;
  }
}

bool DocumentHasParagraph(const xml::Node& node) {
  const xml::Document document =
      node.nodeType() == xml::NodeType::Document ? xml::Document::fromNode(node) : node.ownerDocument();
  return !document.isNull() && !document.selectSingleNode(std::string_view("//p")).isNull();
}

// The reading of node spoken, as a part of a reading (a whole reading is its only
// part): the first part's text becomes the last reading, later parts are added to it,
// and the last shows it whole.
int ReadAndSpeak(const xml::Node& node, int, const char16_t* startText, int useDefinitions, bool first, bool last) {
  if (node.isNull()) return 0;
  const int readModeOption = GetAttributeInt(node, "read_mode_option", 0);
  const int readMode = GetAttributeInt(node, "read_mode", -1);
  std::u16string text;
  if (!ReadDocumentNode(NodeWithoutCellLineBreaks(node), startText, useDefinitions, text, xml::Node())) return 0;
  const char16_t* announcement = readModeOption != 0 ? ReadModeAnnouncement(readMode) : nullptr;
  if (announcement != nullptr && DocumentHasParagraph(node)) InsertReadModeAnnouncement(text, announcement);
  TidyReadText(text);
  std::string utf8 = text::Utf16ToUtf8(text);
  if (first && last) {
    // Spoken first (see SpeakText); the window then shows the reading without its tabs.
    SpeakWithoutShowing(utf8);
    std::u16string withoutTabs = text;
    std::erase(withoutTabs, u'\t');
    RememberLastReading(std::move(utf8), withoutTabs);
    return 1;
  }
  // The part is shown as it is spoken; the last part then shows the whole reading.
  SpeakText(utf8);
  ExtendLastReading(utf8, first, last);
  return 1;
}

}  // namespace

ReadStringRequestScope::ReadStringRequestScope() : previous_(ReadStringRequestFlag()) {
  ReadStringRequestFlag() = true;
}
ReadStringRequestScope::~ReadStringRequestScope() { ReadStringRequestFlag() = previous_; }

bool ReadStringRequestRunning() { return ReadStringRequestFlag(); }

xml::Node NodeWithoutCellLineBreaks(const xml::Node& node) {
  constexpr std::string_view kCellLineBreaks = ".//cell/p/br";
  if (node.selectSingleNode(kCellLineBreaks).isNull()) return node;
  xml::Node copy = node.cloneNode(true);
  for (const xml::Node& lineBreak : copy.selectNodes(kCellLineBreaks)) lineBreak.parentNode().removeChild(lineBreak);
  return copy;
}

void InsertReadModeAnnouncement(std::u16string& text, std::u16string_view announcement) {
  if (announcement.empty()) return;
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == kBel && text[i + 1] >= 32) {
      text.insert(i + 1, announcement);
      return;
    }
  }
}

std::u16string WithoutVoiceMarksAndDefaultBlocks(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == kBel) {
      if (text.substr(i).starts_with(kDefaultDataBlock)) {
        i += kDefaultDataBlock.size();
        continue;
      }
      if (i + 1 < text.size() && (text[i + 1] == u'\u0001' || text[i + 1] == u'\u0002')) {
        i += 2;
        continue;
      }
    }
    out.push_back(text[i++]);
  }
  return out;
}

int OrvaneVXR_ReadW(const xml::Node& node, int ignored, const char16_t* startText, int useDefinitions) {
  return ReadAndSpeak(node, ignored, startText, useDefinitions, true, true);
}

int OrvaneVXR_ReadPartW(const xml::Node& node, int useDefinitions, bool first, bool last) {
  return ReadAndSpeak(node, 0, nullptr, useDefinitions, first, last);
}

namespace {

// The read mode, formulas read without the words that frame them and line ends without
// their word, for a scope; what the user chose is put back on every way out, without a
// word said or a setting written.
class ReadingModesScope {
 public:
  explicit ReadingModesScope(int readMode)
      : readMode_(Speech().readMode),
        mathReadMode_(OrvaneVXR_GetMathReadMode()),
        returnReadMode_(OrvaneVXR_GetReturnReadMode()) {
    Set(readMode, kMathReadOn, 0);
  }
  ~ReadingModesScope() { Set(readMode_, mathReadMode_, returnReadMode_); }
  ReadingModesScope(const ReadingModesScope&) = delete;
  ReadingModesScope& operator=(const ReadingModesScope&) = delete;

 private:
  static void Set(int readMode, int mathReadMode, int returnReadMode) {
    if (Speech().readMode != readMode) {
      Speech().readMode = readMode;
      SelectReadStringMode(readMode);
    }
    if (OrvaneVXR_GetMathReadMode() != mathReadMode) OrvaneVXR_SetMathReadMode(mathReadMode, 0);
    if (OrvaneVXR_GetReturnReadMode() != returnReadMode) OrvaneVXR_SetReturnReadMode(returnReadMode, 0);
  }
  int readMode_;
  int mathReadMode_;
  int returnReadMode_;
};

}  // namespace

bool ReadingWordsIn(const xml::Node& node, int readMode, int useDefinitions, std::u16string& words) {
  if (node.isNull()) return false;
  const ReadingModesScope modes(readMode);
  std::u16string text;
  if (!ReadDocumentNode(NodeWithoutCellLineBreaks(node), nullptr, useDefinitions, text, xml::Node())) return false;
  words = WithoutVoiceMarksAndDefaultBlocks(text);
  TidyReadText(words);
  std::erase(words, u'\t');
  return true;
}

std::u16string CharReadingIn(std::u16string_view entity, int readMode) {
  const ReadingModesScope modes(readMode);
  return LookupCharReading(std::u16string(entity), u"", 0);
}

unsigned ReadingGeneration() { return Speech().readingGeneration; }

int OrvaneVXR_ReadA(const xml::Node& node, int ignored, const char* startText, int useDefinitions) {
  if (startText == nullptr) return OrvaneVXR_ReadW(node, ignored, nullptr, useDefinitions);
  return OrvaneVXR_ReadW(node, ignored, text::Utf8ToUtf16(startText).c_str(), useDefinitions);
}

bool OrvaneVXR_GetReadString(const xml::Node& node, xml::Node* result, int) {
  if (node.isNull()) return false;
  const ReadStringRequestScope request;
  // An array read as a table leaves its cells' data in an element of its own, which the
  // result carries after the text.
  xml::Node extra;
  if (node.isElementNamed(u"marray") && node.getAttribute(std::string_view("readtype")) == u"table") {
    extra = node.ownerDocument().createElement(std::string_view("extradata"));
  }
  std::u16string text;
  if (!ReadNode(node, text, -1, extra)) return false;
  if (text.find(kBel) != std::u16string::npos) text = WithoutVoiceMarksAndDefaultBlocks(text);
  TidyReadText(text);
  xml::Document document;
  xml::Node element = document.appendChild(document.createElement(std::string_view("text")));
  element.setText(text);
  if (!extra.isNull()) element.appendChild(extra);
  if (result != nullptr) *result = element;
  return true;
}

extern "C" {

int OrvaneVXR_CodeToReadStringW(const char16_t* text, const char16_t* secondKey, char16_t* buffer, int size, int) {
  if (text == nullptr || buffer == nullptr || size <= 0) return 0;
  const std::u16string reading = LookupCharReading(text, secondKey != nullptr ? secondKey : u"", 0);
  CopyTruncated<char16_t>(reading, buffer, size);
  return reading.empty() ? 0 : 1;
}

int OrvaneVXR_CodeToReadStringA(const char* text, const char* secondKey, char* buffer, int size, int) {
  if (text == nullptr || buffer == nullptr || size <= 0) return 0;
  const std::u16string reading =
      LookupCharReading(text::Utf8ToUtf16(text), text::Utf8ToUtf16(secondKey != nullptr ? secondKey : ""), 0);
  CopyTruncated<char>(text::Utf16ToUtf8(reading), buffer, size);
  return reading.empty() ? 0 : 1;
}

const char16_t* OrvaneVXR_CodeToString(int code) {
  static std::array<char16_t, 128> buffer;
  std::u16string reading;
  if ((code & 0x8000) != 0) {
    reading = {static_cast<char16_t>((code >> 8) & 0xFF), static_cast<char16_t>(code & 0xFF)};
  } else if (const tagCODEDATA* record = FindCodeData(static_cast<unsigned>(code)); record != nullptr) {
    reading = ReadOperatorChar(record, record->styleName, 0, true);
  }
  CopyTruncated<char16_t>(reading, buffer.data(), static_cast<int>(buffer.size()));
  return buffer.data();
}

int OrvaneVXR_TableSetting(int) {
  const std::filesystem::path& file = Speech().currentReadSetting;
  if (file.empty() || MainReadTable().Count() == 0) return 0;
  try {
    const std::optional<ReadSettingFileStatus> status = ReadSettingFileStatusOf(file);
    const bool changed = RunCharTableEditor(!status || status->readOnly);
    if (changed) ++Speech().readingGeneration;
    return changed ? 1 : 0;
  } catch (const std::exception&) {
    return 0;  // nothing leaves an export; the tables are as they were
  }
}

const char16_t* OrvaneVXR_GetMathStartText() { return QRDSTR_ReadMathStart; }
const char16_t* OrvaneVXR_GetMathEndText() { return QRDSTR_ReadMathEnd; }

int OrvaneVXR_SpeechSetting(HWND owner, int, int) {
  CParloraSetting dialog(ui::ResolveOwner(owner));
  return dialog.DoModal() == IDOK ? 1 : 0;
}

int SoundStatus() { return screenreader::IsSpeaking() ? 1 : 0; }

int SoundMessage(const char* text) {
  if (text == nullptr) return 0;
  screenreader::Speak(text);
  return 1;
}

}  // extern "C"
