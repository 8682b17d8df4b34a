/*
 * Appends utterances as escaped lines to a stream that stays open from construction on, and turns
 * such a line back into its text.
 */
#include "platform/screenreader/FileRecordingBackend.h"

#include <utility>

namespace screenreader {

FileRecordingBackend::FileRecordingBackend(std::filesystem::path file) : file_(std::move(file)) {
  out_.open(file_, std::ios::binary | std::ios::app);
}

std::string FileRecordingBackend::EscapeLine(std::string_view utf8) {
  std::string line;
  line.reserve(utf8.size());
  for (char c : utf8) {
    switch (c) {
      case '\\': line += "\\\\"; break;
      case '\n': line += "\\n"; break;
      case '\r': line += "\\r"; break;
      default: line += c;
    }
  }
  return line;
}

std::string FileRecordingBackend::UnescapeLine(std::string_view line) {
  std::string text;
  text.reserve(line.size());
  for (std::size_t i = 0; i < line.size(); ++i) {
    // A backslash that ends the line has no partner and is kept as it is. Pairs are consumed
    // together, so two backslashes and an n give one backslash and an n, not a line feed.
    if (line[i] != '\\' || i + 1 == line.size()) {
      text += line[i];
      continue;
    }
    const char next = line[++i];
    text += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
  }
  return text;
}

void FileRecordingBackend::Speak(std::string_view utf8) {
  if (out_) {
    out_ << EscapeLine(utf8) << '\n';
    out_.flush();
  }
  // Tested after the write, so a failed open, write or flush all end here.
  if (!out_) ReportOnce("Speech could not be recorded into " + file_.string() + ".");
}

}  // namespace screenreader
