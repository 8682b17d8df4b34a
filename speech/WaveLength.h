// Lengths of wave files, and the word separation as the host programs know it: the two
// word-separation sounds whose lengths they time their pauses by, and the two marks that
// stand for a separation in text.
#pragma once

#include <filesystem>

extern "C" {
// Seconds of the two sounds wakachigaki_Aram_01.wav and wakachigaki_Aram_02.wav; 0 while
// a sound is missing or unreadable.
extern double dblWakachigakiAramLen01;
extern double dblWakachigakiAramLen02;
// The two word-separation marks: U+29F8 (big solidus) and U+2AFD (double solidus
// operator), as wide texts and as narrow (UTF-8) texts.
extern const char16_t* const szWakachigakiChar01W;
extern const char16_t* const szWakachigakiChar02W;
extern const char* const szWakachigakiChar01A;
extern const char* const szWakachigakiChar02A;
// Texts of the separation sounds that no reading names: always null.
extern const char* const szWakachigakiAram01A;
extern const char* const szWakachigakiAram02A;
extern const char16_t* const szWakachigakiAram01W;
extern const char16_t* const szWakachigakiAram02W;
}

// The playing time of a RIFF/WAVE file in seconds: the bytes of its data chunks over the
// format's average bytes per second. Chunks are walked by their sizes (odd sizes padded),
// the format chunk wherever it stands; 0 for anything that is not a readable wave file.
double GetWaveLength(const std::filesystem::path& path);

// Finds the two sounds in the library's folder, else in the program's, and takes their
// lengths. True when both have a length.
bool LoadWakachigakiSounds(const std::filesystem::path& libraryFolder, const std::filesystem::path& programFolder);
