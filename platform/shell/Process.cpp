/*
 * Starts a child process from an argument list, without a shell, and blocks until it ends or its
 * time limit runs out. Output and error text are merged and handed to the sink in pieces as they
 * arrive, after NormalizeLineEnds has made each line end a single line feed. A program that cannot
 * be found or started is reported through the outcome's message, before started is set.
 */
#include "platform/shell/Process.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

#include "platform/shell/Shell.h"

namespace shell {

// A CR gives its line feed at once and pendingCr remembers it across chunks: "a\r" then "\nb" give
// "a\n" and "b". Each stream needs its own flag, false at the start.
std::string NormalizeLineEnds(const std::string& chunk, bool& pendingCr) {
  std::string out;
  out.reserve(chunk.size());
  for (const char ch : chunk) {
    if (pendingCr) {
      pendingCr = false;
      if (ch == '\n') continue;  // the LF of a CR LF whose CR already gave the line end
    }
    if (ch == '\r') {
      out += '\n';
      pendingCr = true;
    } else {
      out += ch;
    }
  }
  return out;
}

std::string QuoteForDisplay(const std::string& argument) {
  // An empty argument is quoted too, or it would vanish from the displayed command.
  if (!argument.empty() && argument.find_first_of(" \t\"'") == std::string::npos) return argument;
  std::string out = "\"";
  for (const char ch : argument) {
    if (ch == '"' || ch == '\\') out += '\\';
    out += ch;
  }
  return out + "\"";
}

ProcessOutcome RunProcess(const ProcessRequest& request, const OutputSink& output, const PollHook& poll,
                          std::chrono::milliseconds pollInterval) {
  ProcessOutcome outcome;
  std::filesystem::path program = request.program;
  if (program.empty()) {
    outcome.message = "no program named";
    return outcome;
  }
  if (!program.has_parent_path()) {
    program = CurrentShellBackend().FindProgram(program.u16string());
    if (program.empty()) {
      outcome.message = request.program.string() + " was not found on PATH";
      return outcome;
    }
  }
  QProcess process;
  QStringList arguments;
  for (const std::string& argument : request.arguments) arguments << QString::fromStdString(argument);
  if (!request.workingFolder.empty())
    process.setWorkingDirectory(QString::fromStdString(request.workingFolder.string()));
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.setInputChannelMode(QProcess::ManagedInputChannel);
  process.start(QString::fromStdString(program.string()), arguments, QIODevice::ReadWrite);
  if (!process.waitForStarted(-1)) {
    outcome.message = program.string() + ": " + process.errorString().toStdString();
    return outcome;
  }
  // Nothing is typed at the child: a tool that stops to ask (TeX on an error) reads the
  // end of its input and ends instead of waiting for ever.
  process.closeWriteChannel();
  outcome.started = true;
  bool pendingCr = false;
  const auto drain = [&] {
    const QByteArray bytes = process.readAll();
    if (!bytes.isEmpty() && output) output(NormalizeLineEnds(bytes.toStdString(), pendingCr));
  };
  const int interval = static_cast<int>(pollInterval.count());
  QElapsedTimer clock;
  clock.start();
  while (!process.waitForFinished(interval)) {
    // waitForFinished returns false both when the interval passes and when the process has already
    // ended. Without this test the second case could loop for ever.
    if (process.state() == QProcess::NotRunning) break;
    drain();
    // Checked once per interval, so the child may overrun its limit by about that long. A limit of
    // zero or less means none.
    if (request.timeLimit.count() > 0 && clock.elapsed() >= request.timeLimit.count()) {
      process.kill();
      process.waitForFinished(-1);
      outcome.timedOut = true;
      break;
    }
    if (poll) poll();
  }
  // Fetches what the child wrote after the last pass of the loop, including all the output of one
  // that ended within the first interval.
  drain();
  outcome.crashed = process.exitStatus() == QProcess::CrashExit;
  outcome.exitCode = process.exitCode();
  return outcome;
}

}  // namespace shell
