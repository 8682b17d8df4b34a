/*
 * Starts and stops the speech library and keeps the modes that its hosts query and set. Attaching
 * resets the shared context and the modes and loads the settings; OrvaneVXR_Initialize then adds
 * the reading replacement, the separation bits and the category strings; detaching stores the bits
 * and frees the tables. Most modes live in one function-local static, but the read mode belongs to
 * the speech context and the separation bits are exported globals. Some setters also write the
 * settings file, while others change only the running library.
 */
#include "speech/SpeechLibrary.h"

#include <string>
#include <system_error>

#include "platform/module/Module.h"
#include "platform/screenreader/ScreenReader.h"
#include "platform/text/Encoding.h"
#include "platform/ui/MessageBox.h"
#include "platform/win/UiText.h"
#include "speech/FlagImage.h"
#include "speech/FormulaReadDefine.h"
#include "speech/HighlightSplitPars.h"
#include "speech/MathReadMode.h"
#include "speech/MathReadTable.h"
#include "speech/NodeReader.h"
#include "speech/ReadSettingFiles.h"
#include "speech/ReadStrings.h"
#include "speech/ReadingSettings.h"
#include "speech/SpeechContext.h"
#include "speech/SpeechHelpers.h"
#include "speech/SpeechOutput.h"
#include "speech/VoiceSettingDialog.h"
#include "speech/WaveLength.h"

extern "C" {
// Word 0 is also the fallback when the settings file holds no stored word. The pointer below names
// this same storage, so a write through it changes the flags at once.
std::uint32_t ReadSeparateFlags[2] = {0x000E0100, 0};
std::uint32_t* pOrvaneReadSeparateMode = ReadSeparateFlags;
}

namespace {

constexpr char16_t kSettings[] = u"Settings";

// The values in force after an attach, until the settings file or a setter changes them.
struct Modes {
  int readLang = 1;
  int textMarkReadMode = -1;
  int returnReadMode = 1;
  int mathSpaceReadMode = 1;
  int rubyReadMode = 1;
  int mathReadMode = kMathReadOn;
  int fracReadMode = 0;
  int keyEchoMode = 0;
  bool readPullDownList = false;
  // Set by the first OrvaneVXR_Initialize. Later calls then leave the category strings as they
  // are, until the next attach clears this flag.
  bool initialized = false;
  HINSTANCE editControl = nullptr;
  std::array<std::u16string, 12> categoryOptions;
};

Modes& M() {
  static Modes modes;
  return modes;
}

profile::AppProfile& Profile() { return Speech().profile; }

int ReadInt(const char16_t* key, int defaultValue) {
  return static_cast<int>(Profile().GetProfileInt(kSettings, key, defaultValue));
}

// Says an announcement and waits until it is said.
void Announce(const char16_t* text) {
  if (text == nullptr || *text == u'\0') return;
  SpeakWideText(text);
  WaitForSpeechEnd();
}

// The option string stored under key, without the double quotes around it.
std::u16string CategoryOption(const char16_t* key) {
  const std::u16string k(key);
  // These three keys default to a pair of quotes with nothing between them, the others to a quoted
  // space. Once the quotes are stripped, that leaves an empty text or a single space; the quotes
  // are what keep the space visible in the settings file.
  const bool empty = k == u"BinaryOperatorAfter" || k == u"AlphabetBefore" || k == u"AlphabetAfter";
  std::u16string value = Profile().GetProfileString(u"CategoryOptionStrings", key, empty ? u"\"\"" : u"\" \"");
  while (!value.empty() && value.front() == u'"') value.erase(0, 1);
  while (!value.empty() && value.back() == u'"') value.pop_back();
  return value;
}

// The optional reading-replacement library, looked for by its plain name beside this
// library only; without it the node reader reads texts as they stand.
module::Library& ReadRewriteLibrary() {
  static module::Library library;
  return library;
}

void BindReadRewrite() {
  module::Library& library = ReadRewriteLibrary();
  // OrvaneVXR_Initialize comes here on each call; a library that is already open is kept.
  if (library) return;
  library = module::Library::OpenInFolder(Speech().libraryFolder, u"libReadRewrite.so");
  SetReadRewriteProc(reinterpret_cast<ReadRewriteProc>(library.Symbol("ReadRewrite")));
}

void UnbindReadRewrite() {
  // The procedure is taken away before the library closes, so the node reader is not left with a
  // pointer into unloaded code.
  SetReadRewriteProc(nullptr);
  ReadRewriteLibrary().Close();
}

}  // namespace

const std::array<std::u16string, 12>& CategoryOptionStrings() { return M().categoryOptions; }
void SetCategoryOptionStrings(const std::array<std::u16string, 12>& strings) { M().categoryOptions = strings; }

bool OrvaneTalkerAttach() { return OrvaneTalkerAttachAt(SpeechLibraryFolder()); }

bool OrvaneTalkerAttachAt(const std::filesystem::path& libraryFolder) {
  // This must come first: Profile() and ReadInt below read the settings file that the fresh
  // context names.
  ResetSpeechContext(libraryFolder);
  M() = Modes();
  if (BuildReadSettingFolderList() == 0) {
    constexpr UiText kNoReadSetting = {
        u"読み上げ定義ファイルが見つかりません\nこのアプリケーションは正しくインストールされていない可能性があります。",
        u"No read-setting file was found.\nThe application may not be installed correctly."};
    MessageBoxW(nullptr, std::u16string(kNoReadSetting.In(IsJapaneseThreadLocale())).c_str(), u"Sayvane",
                MB_OK | MB_ICONERROR);
    // The context and the modes are already reset at this point, but no voice, speech output or
    // read setting has been loaded.
    return false;
  }
  // The thread locale stays the host's: it follows the interface language the user chose,
  // so the library's messages come in that language.
  M().textMarkReadMode = ReadInt(u"TextMarkReadMode", M().textMarkReadMode);
  nNewLineReadMode = ReadInt(u"NewlineHilightExclude", 0);
  nLastPauseMode = ReadInt(u"LastPauseMode", ORVANEVXR_LASTPAUSE_MERGE);
  // The voice the user confirmed in the voice settings dialog holds from one run to the
  // next (never read back, every start would speak in one voice again).
  voice_setting::ReadVoiceSettings();
  screenreader::ChooseBackend(text::Utf16ToUtf8(Profile().GetProfileString(kSettings, u"SpeechOutput", u"")));
  LoadReadSetting(std::nullopt, true);
  OrvaneVXR_LoadHighlightSplitPars();
  std::error_code ec;
  // On Linux /proc/self/exe links to the running program, so the second folder is the host
  // program's own. With the error code given, a link that cannot be read yields an empty path
  // instead of an exception.
  LoadWakachigakiSounds(libraryFolder, std::filesystem::read_symlink("/proc/self/exe", ec).parent_path());
  return true;
}

void OrvaneTalkerDetach() {
  UnbindReadRewrite();
  // Only word 0 is stored. As an int, a word with bit 31 set is handed over as a negative number.
  // OrvaneVXR_Initialize reads the same key, so the spelling must match in both places.
  Profile().WriteProfileInt(kSettings, u"ReadSeparateSettgin", static_cast<int>(ReadSeparateFlags[0]));
  OrvaneVXR_UnloadHighlightSplitPars();
  FreeReadStrings();
  FreeCharReadTables();
  MainFormulaDefines().Free();
  ChemicalFormulaDefines().Free();
  FreeFlagImages();
  screenreader::Shutdown();
}

extern "C" {

int OrvaneVXR_Initialize(int announce) {
  BindReadRewrite();
  // Read on each call, not just the first. A stored word replaces what is in memory, including
  // changes made since it was stored; without one the current bits stay.
  ReadSeparateFlags[0] =
      static_cast<std::uint32_t>(ReadInt(u"ReadSeparateSettgin", static_cast<int>(ReadSeparateFlags[0])));
  Modes& m = M();
  if (!m.initialized) {
    m.initialized = true;
    m.rubyReadMode = 1;
    if (announce != 0) SpeakWideText(QRDSTR_ReadOptStart);
    // Keys and strings share one index, so the order of kCategoryOptionKeys fixes the meaning of
    // each place in the array.
    for (std::size_t i = 0; i < kCategoryOptionKeys.size(); ++i)
      m.categoryOptions[i] = CategoryOption(kCategoryOptionKeys[i]);
  } else if (announce != 0) {
    SpeakWideText(QRDSTR_ReadOptStarted);
  }
  return 1;  // the library is there: a handle that is never 0
}

// Releases nothing; the tables and the speech output go in OrvaneTalkerDetach.
int OrvaneVXR_Terminate(int) { return 0; }
int OrvaneVXR_DestroySpeech() { return M().readLang != 0 ? 1 : 0; }

int SetOrvaneEditControlHandle(HINSTANCE module) {
  M().editControl = module;
  return module != nullptr ? 1 : 0;
}

int OrvaneVXR_GetReadMode() { return Speech().readMode; }
int OrvaneVXR_GetReadLang() { return M().readLang; }
int OrvaneVXR_GetTextMarkReadMode() { return M().textMarkReadMode; }
int OrvaneVXR_GetReturnReadMode() { return M().returnReadMode; }
int OrvaneVXR_GetMathSpaceReadMode() { return M().mathSpaceReadMode; }
int OrvaneVXR_GetRubyReadMode() { return M().rubyReadMode; }
int OrvaneVXR_GetMathReadMode() { return M().mathReadMode; }
int OrvaneVXR_GetFracReadMode() { return M().fracReadMode; }
int OrvaneVXR_GetKeyEchoMode() { return M().keyEchoMode; }
int OrvaneVXR_GetReadPullDownList() { return M().readPullDownList ? 1 : 0; }
// Gives the live words, not a copy: a host that writes through the pointer changes the flags
// without calling the setter.
std::uint32_t* OrvaneVXR_GetReadSeparateMode() { return pOrvaneReadSeparateMode; }

int OrvaneVXR_SetReadMode(int mode, int announce) {
  // The result 0 covers both a mode outside the range and one already in force; in either case
  // nothing is stored or said.
  if (mode == Speech().readMode || mode < kReadModeDetailed || mode > kReadModeSmooth) return 0;
  Speech().readMode = mode;
  SelectReadStringMode(mode);
  // Indexed by mode, so the names must stay in the order detailed, plain, smooth. The range test
  // above keeps the index inside the array.
  static constexpr const char16_t* kNames[] = {u"Detail", u"Plain", u"Smooth"};
  Profile().WriteProfileString(kSettings, u"ReadMode", kNames[mode]);
  if (announce != 0) {
    const char16_t* texts[] = {QRDSTR_ReadOptReadDetailMode, QRDSTR_ReadOptReadPlainMode, QRDSTR_ReadOptReadSmoothMode};
    Announce(texts[mode]);
  }
  return 1;
}

int OrvaneVXR_SetTextMarkReadMode(int mode) {
  if (mode == M().textMarkReadMode || mode < -1 || mode > 2) return 0;
  M().textMarkReadMode = mode;
  Profile().WriteProfileInt(kSettings, u"TextMarkReadMode", mode);
  return 1;
}

int OrvaneVXR_SetFracReadMode(int on, int announce) {
  // Any nonzero argument counts as 1, so passing 2 while the mode is on changes nothing and
  // returns 0.
  const int value = on != 0 ? 1 : 0;
  if (value == M().fracReadMode) return 0;
  M().fracReadMode = value;
  // Moved only on a real change, so those who keep readings do not read again for nothing.
  ++Speech().readingGeneration;
  if (announce != 0) Announce(value != 0 ? QRDSTR_ReadOptFracModeOn : QRDSTR_ReadOptFracModeOff);
  return 1;
}

// Returns the mode now in force, not whether it changed. The announcement goes out with remember
// set, so it becomes the last reading.
int OrvaneVXR_SetKeyEchoMode(int on, int announce) {
  M().keyEchoMode = on != 0 ? 1 : 0;
  if (announce != 0) OrvaneVXR_ReadTextW(M().keyEchoMode != 0 ? QRDSTR_KeyEchoModeOn : QRDSTR_KeyEchoModeOff, 1, 1);
  return M().keyEchoMode;
}

int OrvaneVXR_SetReturnReadMode(int mode, int announce) {
  M().returnReadMode = mode;
  if (announce != 0) SpeakWideText(mode != 0 ? QRDSTR_ReturnReadModeOn : QRDSTR_ReturnReadModeOff);
  return mode;
}

int OrvaneVXR_SetMathSpaceReadMode(int mode, int) { return M().mathSpaceReadMode = mode; }
int OrvaneVXR_SetMathReadMode(int mode, int announce) {
  // The announcement lookup doubles as the range test: a null text means that the number is no
  // mode.
  const char16_t* announcement = MathReadModeAnnouncement(mode);
  if (announcement == nullptr) return 0;
  const bool changed = mode != M().mathReadMode;
  M().mathReadMode = mode;
  // Said also when the mode stays: the user hears which mode is in force.
  if (announce != 0) Announce(announcement);
  return changed ? 1 : 0;
}

int OrvaneVXR_SetRubyReadMode(int mode) {
  if (mode != 0 && mode != 1) return 0;
  M().rubyReadMode = 1;
  Profile().WriteProfileInt(kSettings, u"RubyReadMode", 1);
  return 1;
}

int OrvaneVXR_SetReadPullDownList(int on) {
  M().readPullDownList = on != 0;
  return M().readPullDownList ? 1 : 0;
}

// Replaces word 0 as a whole and clears word 1, so the caller must pass the bits it wants to keep
// as well. The settings file gets the word only at detach.
int OrvaneVXR_SetReadSeparateMode(std::uint32_t word) {
  ReadSeparateFlags[0] = word;
  ReadSeparateFlags[1] = 0;
  return 1;
}

}  // extern "C"
