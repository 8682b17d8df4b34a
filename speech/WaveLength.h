// Lengths of wave files, and the two word-separation sounds whose lengths the host
// programs time their pauses by.
#pragma once

#include <filesystem>

extern "C" {
// Seconds of the two sounds wakachigaki_Aram_01.wav and wakachigaki_Aram_02.wav; 0 while
// a sound is missing or unreadable.
extern double dblWakachigakiAramLen01;
extern double dblWakachigakiAramLen02;
}

// The playing time of a RIFF/WAVE file in seconds: the bytes of its data chunks over the
// format's average bytes per second. Chunks are walked by their sizes (odd sizes padded),
// the format chunk wherever it stands; 0 for anything that is not a readable wave file.
double GetWaveLength(const std::filesystem::path& path);

// Finds the two sounds in the library's folder, else in the program's, and takes their
// lengths. True when both have a length.
bool LoadWakachigakiSounds(const std::filesystem::path& libraryFolder, const std::filesystem::path& programFolder);
