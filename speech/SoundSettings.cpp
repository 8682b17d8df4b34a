/*
 * Carries a document's sound settings between XML and the library's live reading state: the split
 * bits in ReadSeparateFlags, the read mode and the category option strings. The parameter form,
 * two free functions, applies a sound_setting element at once with nothing remembered, or writes
 * the current state back into one. The class form parses a sound_settings element into nested
 * objects, changes the live state only when the Japanese, English and math sections are all
 * accepted, and puts the earlier state back on release. Both forms walk the same split tables.
 */
#include "speech/SoundSettings.h"

#include <string_view>

#include "speech/ReadStrings.h"
#include "speech/SpeechHelpers.h"
#include "speech/SpeechLibrary.h"

namespace {

// The ten splits of a language's highlight, in the order both forms list them, with
// their bits of ReadSeparateFlags (-1: English has no space split).
struct LanguageSplit {
  const char* name;
  bool COMLXSSHIGHLIGHT::*flag;
  int japaneseBit;
  // Read by the parameter form alone. Its loops skip a negative value, which would otherwise
  // become a negative shift count in SetSeparateBit.
  int englishBit;
};
constexpr LanguageSplit kLanguageSplits[] = {
    {"split_comma", &COMLXSSHIGHLIGHT::splitComma, 7, 24},
    {"split_period", &COMLXSSHIGHLIGHT::splitPeriod, 8, 25},
    {"split_italic", &COMLXSSHIGHLIGHT::splitItalic, 11, 28},
    {"split_bold", &COMLXSSHIGHLIGHT::splitBold, 12, 29},
    {"split_space", &COMLXSSHIGHLIGHT::splitSpace, 0, -1},
    {"split_multispaces", &COMLXSSHIGHLIGHT::splitMultispaces, 17, 27},
    {"split_begin_parenthesis", &COMLXSSHIGHLIGHT::splitBeginParenthesis, 13, 30},
    {"split_end_parenthesis", &COMLXSSHIGHLIGHT::splitEndParenthesis, 14, 31},
    {"split_before_image", &COMLXSSHIGHLIGHT::splitBeforeImage, 18, 32},
    {"split_after_image", &COMLXSSHIGHLIGHT::splitAfterImage, 19, 33},
};

// The six math splits, in the order both forms list them.
struct MathSplit {
  const char* name;
  bool COMLXSSMATH::*flag;
  int bit;
};
constexpr MathSplit kMathSplits[] = {
    {"split_before_equation", &COMLXSSMATH::splitBeforeEquation, 1},
    {"split_after_equation", &COMLXSSMATH::splitAfterEquation, 2},
    {"split_2colmn_operator", &COMLXSSMATH::split2ColmnOperator, 3},
    {"split_equals", &COMLXSSMATH::splitEquals, 4},
    {"split_paretheses", &COMLXSSMATH::splitParetheses, 15},
    {"split_space", &COMLXSSMATH::splitSpace, 16},
};

// Cleared whenever the parameter form is applied; no parameter sets it.
constexpr int kBitClearedByParams = 26;

constexpr std::u16string_view kModeNames[] = {u"detail", u"plain", u"smooth"};

bool SeparateBit(int bit) { return ((ReadSeparateFlags[bit / 32] >> (bit % 32)) & 1u) != 0; }

void SetSeparateBit(int bit, bool on) {
  // Bits 32 and 33 lie in the second word: 33 gives word 33 / 32 = 1 and mask 1 << 1 = 2. The
  // unsigned 1 keeps the shift valid for bit 31.
  const std::uint32_t mask = 1u << (bit % 32);
  if (on) {
    ReadSeparateFlags[bit / 32] |= mask;
  } else {
    ReadSeparateFlags[bit / 32] &= ~mask;
  }
}

// The `param` child of parent named name (parameter names here are fixed words).
xml::Node Param(const xml::Node& parent, std::string_view name) {
  // Lets ApplySplitParam be called with a missing highlight element: no parameter is found and no
  // bit changes.
  if (parent.isNull()) return xml::Node();
  return parent.selectSingleNode("./param[@name='" + std::string(name) + "']");
}

std::u16string ParamText(const xml::Node& parent, std::string_view name) {
  return GetAttributeText(Param(parent, name), "value", u"");
}

std::u16string LowerAscii(std::u16string text) {
  for (char16_t& c : text) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return text;
}

// A flag of the class form: a value it does not know keeps current.
bool ParamFlag(const xml::Node& parent, std::string_view name, bool current) {
  const std::u16string value = LowerAscii(ParamText(parent, name));
  if (value == u"true" || value == u"on" || value == u"1") return true;
  if (value == u"false" || value == u"off" || value == u"0") return false;
  return current;
}

// Read mode 0, 1 or 2 of a mode name (compared as given); -1 for any other text.
int ReadModeOfName(std::u16string_view name) {
  for (int mode = 0; mode < 3; ++mode) {
    if (name == kModeNames[mode]) return mode;
  }
  return -1;
}

// A split parameter of the parameter form sets its bit; a missing one leaves it.
void ApplySplitParam(const xml::Node& highlight, const char* name, int bit) {
  const xml::Node param = Param(highlight, name);
  // The text must be exactly true to set the bit: a parameter that is present with 1, on or True
  // clears it, where ParamFlag would accept these.
  if (!param.isNull()) SetSeparateBit(bit, GetAttributeText(param, "value", u"") == u"true");
}

void WriteSplitParam(const xml::Node& soundSetting, std::string_view group, const char* name, int bit) {
  SetParamBool(soundSetting, "./" + std::string(group) + "/highlight/param[@name='" + name + "']", SeparateBit(bit));
}

}  // namespace

int OrvaneVXR_OmlxParamToSettings(const xml::Node& element) {
  if (element.isNull() || element.nodeType() != xml::NodeType::Element) return 0;
  xml::Node soundSetting = element;
  if (element.isElementNamed(u"head")) {
    soundSetting = element.selectSingleNode(std::string_view("./sound_setting"));
    if (soundSetting.isNull()) return 0;
  }
  const xml::Node math = soundSetting.selectSingleNode(std::string_view("./math/highlight"));
  const xml::Node japanese = soundSetting.selectSingleNode(std::string_view("./japanese/highlight"));
  const xml::Node english = soundSetting.selectSingleNode(std::string_view("./english/highlight"));
  for (const MathSplit& split : kMathSplits) ApplySplitParam(math, split.name, split.bit);
  for (const LanguageSplit& split : kLanguageSplits) ApplySplitParam(japanese, split.name, split.japaneseBit);
  for (const LanguageSplit& split : kLanguageSplits) {
    if (split.englishBit >= 0) ApplySplitParam(english, split.name, split.englishBit);
  }
  SetSeparateBit(kBitClearedByParams, false);

  const xml::Node modeParam = soundSetting.selectSingleNode(std::string_view("./japanese/param[@name='mode']"));
  // Names are compared with their case here, so Detail is unknown and ends as plain. A missing or
  // unknown mode thus still sets the read mode, while a missing split leaves its bit alone.
  const int mode = ReadModeOfName(GetAttributeText(modeParam, "value", u"plain"));
  OrvaneVXR_SetReadMode(mode >= 0 ? mode : kReadModePlain, 0);
  return 1;
}

int OrvaneVXR_SettingsToOmlxParam(const xml::Node& element) {
  if (element.isNull()) return 0;
  try {
    // Comes first because its path runs through sound_setting, the element that is looked up next
    // and that the other writes start from.
    SetParamValue(element, "./sound_setting/param[@name='version']", u"1");
  } catch (const xml::DomError&) {
    return 0;  // the element takes no sound_setting: nothing was written
  }
  const xml::Node soundSetting = element.selectSingleNode(std::string_view("./sound_setting"));
  for (const LanguageSplit& split : kLanguageSplits) WriteSplitParam(soundSetting, "japanese", split.name, split.japaneseBit);
  for (const LanguageSplit& split : kLanguageSplits) {
    if (split.englishBit >= 0) WriteSplitParam(soundSetting, "english", split.name, split.englishBit);
  }
  for (const MathSplit& split : kMathSplits) WriteSplitParam(soundSetting, "math", split.name, split.bit);
  const int mode = OrvaneVXR_GetReadMode();
  // A mode outside the three names has no text to write; the result is still 1.
  if (mode >= 0 && mode < 3) SetParamValue(soundSetting, "./japanese/param[@name='mode']", kModeNames[mode]);
  return 1;
}

// ---- The parts of the class form.

COMLXSSVOICE::COMLXSSVOICE(const xml::Node& node) { Initialize(node); }

// Returns false when node has no voice child, and name is then unset; a voice without a name
// parameter gives an empty name instead.
bool COMLXSSVOICE::Initialize(const xml::Node& node) {
  Release();
  const xml::Node voice = node.isNull() ? xml::Node() : node.selectSingleNode(std::string_view("./voice"));
  if (voice.isNull()) return false;
  name = ParamText(voice, "name");
  speed = GetAttributeDouble(Param(voice, "speed"), "value", -1.0);
  pitch = GetAttributeDouble(Param(voice, "pitch"), "value", -1.0);
  volume = GetAttributeDouble(Param(voice, "volume"), "value", -1.0);
  return true;
}

void COMLXSSVOICE::Release() {
  name.reset();
  speed = pitch = volume = -1.0;
}

COMLXSSHIGHLIGHT::COMLXSSHIGHLIGHT(const xml::Node& node) { Initialize(node); }

bool COMLXSSHIGHLIGHT::Initialize(const xml::Node& node) {
  Release();
  const xml::Node highlight = node.isNull() ? xml::Node() : node.selectSingleNode(std::string_view("./highlight"));
  if (highlight.isNull()) return false;
  // Release has just set each flag to true, so that is the current value here: a missing or
  // unknown parameter leaves its split on, and only false, off or 0 turns it off.
  for (const LanguageSplit& split : kLanguageSplits) this->*split.flag = ParamFlag(highlight, split.name, this->*split.flag);
  return true;
}

void COMLXSSHIGHLIGHT::Release() {
  for (const LanguageSplit& split : kLanguageSplits) this->*split.flag = true;
}

COMLXSSPAUSE::COMLXSSPAUSE(const xml::Node& group) { Initialize(group); }

// Takes the group element itself, not its parent. A null group leaves both texts unset; a group
// without the parameter gives an empty text.
bool COMLXSSPAUSE::Initialize(const xml::Node& group) {
  Release();
  if (group.isNull()) return false;
  before = ParamText(group, "before");
  after = ParamText(group, "after");
  return true;
}

void COMLXSSPAUSE::Release() {
  before.reset();
  after.reset();
}

COMLXSSLANG::COMLXSSLANG(const xml::Node& node) { Initialize(node); }

bool COMLXSSLANG::Initialize(const xml::Node& node) {
  Release();
  if (node.isNull()) return false;
  mode = ParamText(node, "mode");
  const bool hasVoice = voice.Initialize(node);
  const bool hasHighlight = highlight.Initialize(node);
  return hasVoice && hasHighlight;
}

void COMLXSSLANG::Release() {
  voice.Release();
  highlight.Release();
  mode.reset();
}

COMLXSSMATH::COMLXSSMATH(const xml::Node& node) { Initialize(node); }

// Needs voice, highlight and pause children, and reads the other values only after these checks.
// The six pause groups are optional: a missing one arrives as a null node and its texts stay
// unset.
bool COMLXSSMATH::Initialize(const xml::Node& node) {
  Release();
  if (node.isNull() || !voice.Initialize(node)) return false;
  const xml::Node highlight = node.selectSingleNode(std::string_view("./highlight"));
  const xml::Node pause = node.selectSingleNode(std::string_view("./pause"));
  if (highlight.isNull() || pause.isNull()) return false;
  speechMode = ParamText(node, "speech_mode");
  // Falls back to false once the section is accepted, though Release sets true: a section that
  // fails the checks above keeps true.
  useDefaultSetting = ParamFlag(node, "use_default_setting", false);
  for (const MathSplit& split : kMathSplits) this->*split.flag = ParamFlag(highlight, split.name, true);
  pauses.binaryOperator.Initialize(pause.selectSingleNode(std::string_view("./binary_operator")));
  pauses.equals.Initialize(pause.selectSingleNode(std::string_view("./equals")));
  pauses.parentheses.Initialize(pause.selectSingleNode(std::string_view("./parentheses")));
  pauses.dots.Initialize(pause.selectSingleNode(std::string_view("./dots")));
  pauses.functions.Initialize(pause.selectSingleNode(std::string_view("./functions")));
  pauses.alphabets.Initialize(pause.selectSingleNode(std::string_view("./alphabets")));
  return true;
}

void COMLXSSMATH::Release() {
  useDefaultSetting = true;
  for (const MathSplit& split : kMathSplits) this->*split.flag = true;
}

// ---- The whole.

COmlxSoundSetting::COmlxSoundSetting() : COmlxSoundSetting(xml::Document::null()) {}

COmlxSoundSetting::COmlxSoundSetting(const xml::Document& document) { Initialize(document); }

COmlxSoundSetting::~COmlxSoundSetting() { Release(); }

// No shared reading state changes until all three sections are accepted, so a false result leaves
// the split bits, read mode and option strings as they were.
bool COmlxSoundSetting::Initialize(const xml::Document& document) {
  saved_.reset();
  if (document.isNull()) return false;
  const xml::Node settings = document.selectSingleNode(std::string_view("/OrvaneDocument/head/sound_settings"));
  if (settings.isNull()) return false;
  const bool hasJapanese = japanese.Initialize(settings.selectSingleNode(std::string_view("./japanese")));
  const bool hasEnglish = english.Initialize(settings.selectSingleNode(std::string_view("./english")));
  const bool hasMath = math.Initialize(settings.selectSingleNode(std::string_view("./math")));
  if (!hasJapanese || !hasEnglish || !hasMath) return false;

  // Must be taken before the first write below. One word of flags is enough, as the Japanese and
  // math bits written here lie between 0 and 19.
  saved_ = SavedSettings{CategoryOptionStrings(), ReadSeparateFlags[0], OrvaneVXR_GetReadMode()};
  for (const LanguageSplit& split : kLanguageSplits) SetSeparateBit(split.japaneseBit, japanese.highlight.*split.flag);
  for (const MathSplit& split : kMathSplits) SetSeparateBit(split.bit, math.*split.flag);
  // Lowered first, so Detail gives mode 0 here. A missing or unknown name keeps the current read
  // mode, where the parameter form would choose plain.
  const int mode = ReadModeOfName(LowerAscii(japanese.mode.value_or(u"")));
  if (mode >= 0) OrvaneVXR_SetReadMode(mode, 0);
  // The order of the category option strings: before and after of each category.
  const tagCOMLXSSPAUSES& p = math.pauses;
  const COMLXSSPAUSE* categories[] = {&p.binaryOperator, &p.equals, &p.parentheses, &p.dots, &p.functions, &p.alphabets};
  std::array<std::u16string, 12> options;
  // Category i fills slots 2i and 2i + 1: equals, with i = 1, gives slots 2 and 3, and alphabets,
  // with i = 5, slots 10 and 11. An unset text and an empty one come out the same.
  for (std::size_t i = 0; i < 6; ++i) {
    options[2 * i] = categories[i]->before.value_or(u"");
    options[2 * i + 1] = categories[i]->after.value_or(u"");
  }
  SetCategoryOptionStrings(options);
  return true;
}

// saved_ holds a value only while there is something to put back, so a second call, such as the
// destructor's after an explicit one, leaves the shared state alone. Objects whose lifetimes
// overlap must be released in reverse order of their initialization, since each puts back the
// state it found.
void COmlxSoundSetting::Release() {
  if (saved_) {
    SetCategoryOptionStrings(saved_->categoryOptions);
    ReadSeparateFlags[0] = saved_->separateFlags;
    OrvaneVXR_SetReadMode(saved_->readMode, 0);
    saved_.reset();
  }
  japanese.Release();
  english.Release();
  math.Release();
}
