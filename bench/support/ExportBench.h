// What the export benchmarks share: the 5,000-paragraph document (MixedDocument), loaded
// once, and a run that writes one export of it into a work folder as the export commands
// write it, counting the bytes written.
#pragma once

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "bench/support/MixedDocument.h"
#include "platform/xml/Dom.h"

namespace benchsupport {

inline constexpr int kExportParagraphs = 5000;

// An export of a document into a file; 0 when it failed.
using Export = int (*)(const xml::Document&, const std::string&);

// The folder the exports write into, made under the temporary folder on first use and
// named after the program (the temporary folder itself when it cannot be made). A
// program passes its own name on every call; it removes the folder when it ends.
inline const std::filesystem::path& ExportFolder(const char* program) {
  namespace fs = std::filesystem;
  static const fs::path folder = [program] {
    std::string pattern = (fs::temp_directory_path() / (std::string(program) + ".XXXXXX")).string();
    return fs::path(mkdtemp(pattern.data()) != nullptr ? pattern : fs::temp_directory_path().string());
  }();
  return folder;
}

inline void RemoveExportFolder(const char* program) {
  std::error_code ignored;
  std::filesystem::remove_all(ExportFolder(program), ignored);
}

// The mixed document of kExportParagraphs paragraphs, loaded on first use.
inline const xml::Document& MixedExportDocument() {
  static const xml::Document document = [] {
    xml::Document doc;
    doc.loadXML(std::string_view(MixedDocument(kExportParagraphs)));
    return doc;
  }();
  return document;
}

// Writes the mixed document with run into file in the program's export folder on every
// iteration; an export that fails once marks the benchmark skipped.
inline void RunExport(benchmark::State& state, const char* program, Export run, const std::string& file) {
  const std::string path = (ExportFolder(program) / file).string();
  int ok = 1;
  for (auto _ : state) ok &= run(MixedExportDocument(), path);
  if (ok == 0) {
    state.SkipWithError("the export failed");
    return;
  }
  std::error_code error;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * std::filesystem::file_size(path, error)));
  state.counters["paragraphs"] = kExportParagraphs;
}

}  // namespace benchsupport
