// The speech library's own state: where it lies, its settings file, its read-setting
// folders and current file, and its read mode. One context for the library; its start
// sets it up from the library's own folder, and a test may set it up on a folder of its
// own.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/profile/AppProfile.h"

struct SpeechContext {
  std::filesystem::path libraryFolder;  // the folder of libOrvaneTalker.so
  profile::AppProfile profile;          // OrvaneTalker.ini in that folder
  std::vector<std::filesystem::path> readSettingFolders;
  std::filesystem::path currentReadSetting;  // empty until a file is chosen
  int readMode = 1;                          // 0 detailed, 1 plain, 2 smooth
  // Counts the changes after which a text may be read with other words: a read-setting
  // file (re)loaded, its character table edited, the order of a fraction's parts. Who
  // keeps readings (a screen reader's text of the document) reads again when it moved.
  unsigned readingGeneration = 0;
};

SpeechContext& Speech();
// Starts the context afresh on a library folder: settings in OrvaneTalker.ini there,
// no folders listed, no current file, the plain read mode.
void ResetSpeechContext(const std::filesystem::path& libraryFolder);
// The folder of the loaded speech library.
std::filesystem::path SpeechLibraryFolder();
