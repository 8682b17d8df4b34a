// Running a console program to its end while the caller's window stays live.
//
// Stands in for CreateProcess with its output and error redirected into pipes and a loop
// that polls the child, reads what it wrote and dispatches window messages. The program
// gets an argument list, never a command line: no shell and no parser sees a file name.
// Output arrives in chunks, as the child writes it, with CR LF and a lone CR turned into
// LF, so a caller that shows it needs no line-end rules of its own.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace shell {

struct ProcessRequest {
  std::filesystem::path program;  // absolute, or a name looked up on PATH
  std::vector<std::string> arguments;
  std::filesystem::path workingFolder;  // empty: the current folder
  // Zero: no limit. Past it the program is killed and the outcome says it timed out.
  std::chrono::milliseconds timeLimit{0};
};

struct ProcessOutcome {
  bool started = false;   // false: the program was not found or could not be started
  bool crashed = false;   // it ended by a signal
  bool timedOut = false;  // it ran past the request's time limit and was killed
  int exitCode = -1;      // meaningful when started and not crashed
  std::string message;    // why it was not started
  bool Succeeded() const { return started && !crashed && !timedOut && exitCode == 0; }
};

// Called with each chunk of output (standard output and error alike, UTF-8 as written).
using OutputSink = std::function<void(const std::string& chunk)>;
// Called between polls; the program's window handles one waiting event in it.
using PollHook = std::function<void()>;

// Runs the program to its end (or its time limit), polling every `pollInterval`.
ProcessOutcome RunProcess(const ProcessRequest& request, const OutputSink& output, const PollHook& poll = {},
                          std::chrono::milliseconds pollInterval = std::chrono::milliseconds(10));

// The line ends of a chunk as one LF each: CR LF and a lone CR. `pendingCr` carries a CR
// that ended the previous chunk, so a CR LF split over two chunks is one line end.
std::string NormalizeLineEnds(const std::string& chunk, bool& pendingCr);

// The argument as a person would type it in a terminal, quoted when it holds a blank or
// a quotation mark: for showing a command, never for running one.
std::string QuoteForDisplay(const std::string& argument);

}  // namespace shell
