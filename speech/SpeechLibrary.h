// The speech library's start and end, and the reading modes it keeps for its hosts.
//
// OrvaneTalkerAttach is the library's start: its settings go to OrvaneTalker.ini beside
// it; it refuses to start (telling the user) when no read-setting file is found; then it
// reads its first modes and the voice of the voice settings dialog, chooses the speech
// output (the [Settings] SpeechOutput value of its INI file, which the SAYVANE_SPEECH
// environment variable overrides), loads the current read-setting file and the
// highlight-split brackets. OrvaneTalkerDetach writes back what lives only in memory.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/win/types.h"

bool OrvaneTalkerAttach();
void OrvaneTalkerDetach();
// The same start on the given folder as the library's own (a test's folder).
bool OrvaneTalkerAttachAt(const std::filesystem::path& libraryFolder);

// The twelve texts put around operators by category, in their fixed order.
inline constexpr std::array<const char16_t*, 12> kCategoryOptionKeys = {
    u"BinaryOperatorBefore",  u"BinaryOperatorAfter", u"RelativeOperatorBefore",
    u"RelativeOperatorAfter", u"ParenthesBefore",     u"ParenthesAfter",
    u"PointBefore",           u"PointAfter",          u"FunctionBefore",
    u"FunctionAfter",         u"AlphabetBefore",      u"AlphabetAfter"};
const std::array<std::u16string, 12>& CategoryOptionStrings();
// Replaces them for this run of the library (the settings file keeps its own).
void SetCategoryOptionStrings(const std::array<std::u16string, 12>& strings);

extern "C" {

// Two words of reading-separation bits; the exported pointer names them.
extern std::uint32_t ReadSeparateFlags[2];
extern std::uint32_t* pOrvaneReadSeparateMode;

int OrvaneVXR_Initialize(int announce);
int OrvaneVXR_Terminate(int ignored);
int OrvaneVXR_DestroySpeech();
int SetOrvaneEditControlHandle(HINSTANCE module);

int OrvaneVXR_GetReadMode();
int OrvaneVXR_GetReadLang();
int OrvaneVXR_GetTextMarkReadMode();
int OrvaneVXR_GetReturnReadMode();
int OrvaneVXR_GetMathSpaceReadMode();
int OrvaneVXR_GetRubyReadMode();
int OrvaneVXR_GetMathReadMode();
int OrvaneVXR_GetFracReadMode();
int OrvaneVXR_GetKeyEchoMode();
int OrvaneVXR_GetReadPullDownList();
std::uint32_t* OrvaneVXR_GetReadSeparateMode();

int OrvaneVXR_SetReadMode(int mode, int announce);
int OrvaneVXR_SetTextMarkReadMode(int mode);
int OrvaneVXR_SetFracReadMode(int on, int announce);
int OrvaneVXR_SetKeyEchoMode(int on, int announce);
int OrvaneVXR_SetReturnReadMode(int mode, int announce);
int OrvaneVXR_SetMathSpaceReadMode(int mode, int ignored);
// mode 0 to 2 (speech/MathReadMode.h); announce: say the mode in force. 1 when it
// changed, 0 when it stayed or is no mode (then nothing changes).
int OrvaneVXR_SetMathReadMode(int mode, int announce);
int OrvaneVXR_SetRubyReadMode(int mode);
int OrvaneVXR_SetReadPullDownList(int on);
int OrvaneVXR_SetReadSeparateMode(std::uint32_t word);

}  // extern "C"
