// The program's libraries started and ended in the order the program needs them: the
// speech library first (it finds and loads its reading table), then the edit-control
// library, then the TeX interpreter; at the end the other way round.
//
// The program's start and every test that needs the libraries running call these same
// functions, so a test cannot pass on an order the program never uses (a reading table
// that worked only because a test had loaded the code table first is how symbols came
// to be spoken by their internal names).
#pragma once

#include <filesystem>
#include <functional>

#include "editctl/library/QuorletLibrary.h"
#include "speech/SpeechLibrary.h"
#include "texinterp/TexInterpreterLibrary.h"

namespace sayvane {

struct StartedLibraries {
  bool speech = false;
  bool editControl = false;
  bool interpreter = false;
};

struct LibraryStartHooks {
  // Told the name of each start as it begins: "speech", "edit control", "tex interpreter".
  std::function<void(const char*)> step;
  // Runs once the speech library is up, before the edit-control library starts (the
  // program makes its interface language's reading table current there).
  std::function<void()> afterSpeech;
};

// Starts the libraries on folder (empty: the folder they were loaded from). The edit-control
// library is needed: without it nothing further starts. A refused TeX interpreter leaves
// the others running (the program goes on without TeX input).
inline StartedLibraries StartLibraries(const std::filesystem::path& folder, const LibraryStartHooks& hooks = {}) {
  StartedLibraries started;
  const auto step = [&hooks](const char* name) {
    if (hooks.step) hooks.step(name);
  };
  step("speech");
  started.speech = folder.empty() ? OrvaneTalkerAttach() : OrvaneTalkerAttachAt(folder);
  if (started.speech && hooks.afterSpeech) hooks.afterSpeech();
  step("edit control");
  started.editControl = folder.empty() ? QuorletAttach() : QuorletAttachAt(folder);
  if (!started.editControl) return started;
  step("tex interpreter");
  started.interpreter = folder.empty() ? QXMLInterpreterAttach() : QXMLInterpreterAttachAt(folder);
  return started;
}

// Ends what StartLibraries started, the last started first.
inline void StopLibraries(StartedLibraries& started) {
  if (started.interpreter) QXMLInterpreterDetach();
  if (started.editControl) QuorletDetach();
  if (started.speech) OrvaneTalkerDetach();
  started = {};
}

}  // namespace sayvane
