// KaTeX as an oracle for tests: its node scripts run on a file of LaTeX formulas, one a
// line, against the KaTeX that configuring the build installs with npm ci.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace test_support {

// What a shell command prints on its standard output, with its exit status (-1 when it
// could not be started).
inline std::string CommandOutput(const std::string& command, int& status) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    status = -1;
    return output;
  }
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, got);
  status = pclose(pipe);
  return output;
}

// Why KaTeX cannot run: node (the path CMake found, "...NOTFOUND" or empty when it found
// none) or the KaTeX package in katexDir is missing. Empty when both are there.
inline std::string KatexMissing(const std::string& node, const std::filesystem::path& katexDir) {
  if (node.empty() || node.find("NOTFOUND") != std::string::npos) {
    return "node is missing: scripts/install-deps.sh installs nodejs and npm";
  }
  if (!std::filesystem::exists(katexDir / "node_modules" / "katex" / "package.json")) {
    return "KaTeX is not installed in " + katexDir.string() +
           ": configuring the build runs npm ci there (it needs npm and the npm registry)";
  }
  return {};
}

// The command that runs a KaTeX script on a file of formulas.
inline std::string KatexCommand(const std::string& node, const std::string& script,
                                const std::filesystem::path& katexDir, const std::filesystem::path& input) {
  return "'" + node + "' '" + script + "' '" + katexDir.string() + "' '" + input.string() + "'";
}

// KaTeX's MathML of every formula through the script (to_mathml.js), one line each
// ("ERROR ..." where it refused one). Empty, with why set, when KaTeX cannot run or does
// not answer every formula. input is the scratch file the formulas are written to.
inline std::vector<std::string> KatexMathml(const std::string& node, const std::string& script,
                                            const std::filesystem::path& katexDir,
                                            const std::filesystem::path& input,
                                            const std::vector<std::string>& formulas, std::string& why) {
  why = KatexMissing(node, katexDir);
  if (!why.empty()) return {};
  {
    std::ofstream out(input, std::ios::binary | std::ios::trunc);
    for (const std::string& f : formulas) out << f << '\n';
  }
  const std::string command = KatexCommand(node, script, katexDir, input);
  int status = -1;
  const std::string output = CommandOutput(command, status);
  std::filesystem::remove(input);
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = output.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(output.substr(start, end - start));
  }
  if (status != 0 || lines.size() != formulas.size()) {
    why = command + " failed (status " + std::to_string(status) + ", " + std::to_string(lines.size()) + " lines)";
    return {};
  }
  return lines;
}

}  // namespace test_support
