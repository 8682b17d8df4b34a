// The speech library's reading engine on what users read most: formulas one line at a
// time, and a whole document read as one body. The library is started as a host starts
// it (on a private copy of the shipped files beside it, speaking to the recording
// screen-reader backend), on the Japanese and on the English read-setting file, in each
// read mode (detailed, plain, smooth).
//
//   ReadDocumentNode/formulas  1,000 mixed formulas (FormulaGenerator.h), each one line
//                              of reading markup as the edit control writes it, read by
//                              the reading driver one paragraph at a time;
//   ReadMathSequence/formulas  the formula reader alone on each line's math block;
//   OrvaneVXR_ReadW/formulas   the same paragraphs through the export a host calls:
//                              driver, tidying and speaking to the backend;
//   ReadDocumentNode/document  5,000 paragraphs of mixed Japanese and English text with
//                              ruby, spans and inline formulas, read as one body.
//
// per_formula and per_paragraph are the time of one formula or paragraph;
// reading_chars is the length of the text read for one of them (0 means the engine read
// nothing, which would make the times meaningless).
//
// Run from a Release build: build/bin/bench_speech_reading. With --write_mathml=PATH it
// first writes the formulas as MathML, one `math` element a line, for engines that read
// MathML (bench/speech/compare_sre.sh compares with the Speech Rule Engine that way).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "bench/speech/FormulaGenerator.h"
#include "bench/speech/ReadingMarkup.h"
#include "bench/support/MixedDocument.h"
#include "platform/codetable/Glyphbank.h"
#include "platform/screenreader/RecordingBackend.h"
#include "platform/screenreader/ScreenReader.h"
#include "platform/xml/Document.h"
#include "platform/xml/NodeList.h"
#include "speech/MathSequenceReader.h"
#include "speech/ReadSettingFiles.h"
#include "speech/ReadingDriver.h"
#include "speech/ReadingExports.h"
#include "speech/SpeechContext.h"
#include "speech/SpeechLibrary.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFormulaCount = 1000;
constexpr std::uint64_t kFormulaSeed = 20240601;
constexpr int kDocumentParagraphs = 5000;

struct ReadSettingFile {
  const char* name;
  fs::path relative;  // under ReadSettings/
};
const ReadSettingFile kFiles[] = {
    {"Japanese", fs::path(u8"ReadSetting_日本語.txt")},
    {"English", fs::path("English") / "ReadSetting_English.txt"},
};
constexpr const char* kModeNames[] = {"detailed", "plain", "smooth"};

// The speech library, started once on a copy of the files that lie beside it, so that
// the settings it writes (read mode, separation flags) stay out of the build's own.
class Library {
 public:
  static Library& Get() {
    static Library library;
    created_ = true;
    return library;
  }
  // Stops the library when a benchmark started it.
  static void StopIfStarted() {
    if (created_) Get().Stop();
  }
  const std::string& Error() const { return error_; }

  // Makes the file current (loading it only when it changes) and sets the read mode.
  bool Use(const ReadSettingFile& file, int mode) {
    if (!error_.empty()) return false;
    const fs::path path = folder_ / "ReadSettings" / file.relative;
    if (current_ != path) {
      if (!LoadReadSetting(path, false)) return false;
      current_ = path;
    }
    OrvaneVXR_SetReadMode(mode, 0);
    return OrvaneVXR_GetReadMode() == mode;
  }

  // Forgets what was spoken, so that a long run does not grow the recording.
  static void ForgetSpeech() {
    if (auto* recorder = dynamic_cast<screenreader::RecordingBackend*>(&screenreader::CurrentBackend())) {
      recorder->Clear();
    }
  }

  void Stop() {
    if (started_) OrvaneTalkerDetach();
    started_ = false;
    std::error_code ec;
    if (!folder_.empty()) fs::remove_all(folder_, ec);
  }

 private:
  Library() {
    if (GlyphbankPack_Initialize() != 1) {
      error_ = "code table not loaded";
      return;
    }
    const fs::path shipped = SpeechLibraryFolder();
    if (!fs::exists(shipped / "ReadSettings")) {
      error_ = "read-setting files not beside the library";
      return;
    }
    folder_ = fs::temp_directory_path() / ("sayvane-bench-reading-" + std::to_string(getpid()));
    std::error_code ec;
    fs::remove_all(folder_, ec);
    fs::create_directories(folder_);
    fs::copy(shipped / "ReadSettings", folder_ / "ReadSettings", fs::copy_options::recursive);
    if (fs::exists(shipped / "HighlightSplitPars.txt")) fs::copy(shipped / "HighlightSplitPars.txt", folder_);
    setenv(screenreader::kBackendVariable, "record", 1);
    if (!OrvaneTalkerAttachAt(folder_)) {
      error_ = "the speech library did not start";
      return;
    }
    started_ = true;
    OrvaneVXR_Initialize(0);
  }

  static inline bool created_ = false;
  std::string error_;
  fs::path folder_;
  fs::path current_;
  bool started_ = false;
};

const std::vector<bench_formulas::Formula>& Formulas() {
  static const std::vector<bench_formulas::Formula> formulas = bench_formulas::GenerateFormulas(kFormulaCount, kFormulaSeed);
  return formulas;
}

// Reading paragraphs loaded as one document; the `p` children of its body.
struct ReadingDocument {
  explicit ReadingDocument(const std::vector<std::string>& paragraphs) {
    std::string body = "<body>";
    for (const std::string& p : paragraphs) body += p;
    body += "</body>";
    if (paragraphs.empty() || !doc.loadXML(body)) return;
    this->body = doc.documentElement();
    const xml::NodeList list = this->body.selectNodes(std::string_view("p"));
    for (std::size_t i = 0; i < list.length(); ++i) {
      this->paragraphs.push_back(list.item(i));
      formulas.push_back(list.item(i).selectSingleNode(std::string_view(".//mblock")));
    }
  }
  xml::Document doc;
  xml::Node body;
  std::vector<xml::Node> paragraphs;
  std::vector<xml::Node> formulas;  // the first math block of each paragraph (null: none)
};

// The markup is written once the library has started: the writer looks its characters up
// in the code table that the host loads first, as the edit control always has.
const ReadingDocument& FormulaLines() {
  static const ReadingDocument lines = [] {
    Library::Get();
    std::string paragraphs;
    for (const auto& f : Formulas()) paragraphs += "<p>" + f.oml + "</p>";
    return ReadingDocument(bench_reading::ReadingParagraphs(paragraphs));
  }();
  return lines;
}

const ReadingDocument& MixedBody() {
  static const ReadingDocument body = [] {
    Library::Get();
    const std::string doc = MixedDocument(kDocumentParagraphs);
    const std::size_t start = doc.find('>', doc.find("<body")) + 1;
    return ReadingDocument(bench_reading::ReadingParagraphs(doc.substr(start, doc.find("</body>") - start)));
  }();
  return body;
}

bool Ready(benchmark::State& state, const ReadingDocument& doc, std::size_t expected, const ReadSettingFile& file,
           int mode) {
  Library& library = Library::Get();
  if (!library.Error().empty()) {
    state.SkipWithError(library.Error().c_str());
    return false;
  }
  if (doc.paragraphs.size() != expected) {
    state.SkipWithError("the reading markup writer did not write every paragraph");
    return false;
  }
  if (!library.Use(file, mode)) {
    state.SkipWithError("read-setting file or read mode not taken");
    return false;
  }
  return true;
}

void PerItem(benchmark::State& state, const char* name, std::size_t items, std::size_t characters) {
  state.counters[name] = benchmark::Counter(static_cast<double>(items),
                                            benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["reading_chars"] = static_cast<double>(characters) / static_cast<double>(items);
}

void ReadFormulasThroughDriver(benchmark::State& state, const ReadSettingFile& file, int mode) {
  const ReadingDocument& lines = FormulaLines();
  if (!Ready(state, lines, kFormulaCount, file, mode)) return;
  std::size_t characters = 0;
  std::u16string text;
  for (auto _ : state) {
    characters = 0;
    for (const xml::Node& p : lines.paragraphs) {
      text.clear();
      if (!ReadDocumentNode(p, nullptr, 1, text, xml::Node())) {
        state.SkipWithError("a formula was not read");
        break;
      }
      characters += text.size();
      benchmark::DoNotOptimize(text.data());
    }
  }
  PerItem(state, "per_formula", lines.paragraphs.size(), characters);
}

// The formula reader alone, on the math block of each line: what the reading driver and
// the node reader add around it is the difference to the driver's time.
void ReadFormulasThroughSequenceReader(benchmark::State& state, const ReadSettingFile& file, int mode) {
  const ReadingDocument& lines = FormulaLines();
  if (!Ready(state, lines, kFormulaCount, file, mode)) return;
  std::size_t characters = 0;
  std::u16string text;
  for (auto _ : state) {
    characters = 0;
    for (const xml::Node& block : lines.formulas) {
      text.clear();
      ReadMathSequence(block, text, 0, xml::Node());
      characters += text.size();
      benchmark::DoNotOptimize(text.data());
    }
  }
  PerItem(state, "per_formula", lines.formulas.size(), characters);
}

void ReadFormulasThroughExport(benchmark::State& state, const ReadSettingFile& file, int mode) {
  const ReadingDocument& lines = FormulaLines();
  if (!Ready(state, lines, kFormulaCount, file, mode)) return;
  for (auto _ : state) {
    for (const xml::Node& p : lines.paragraphs) {
      if (OrvaneVXR_ReadW(p, 0, nullptr, 1) == 0) {
        state.SkipWithError("a formula was not read");
        break;
      }
    }
    Library::ForgetSpeech();
  }
  // What was spoken is the driver's text tidied; count it from one more round.
  std::size_t characters = 0;
  for (const xml::Node& p : lines.paragraphs) {
    std::u16string text;
    ReadDocumentNode(p, nullptr, 1, text, xml::Node());
    characters += text.size();
  }
  PerItem(state, "per_formula", lines.paragraphs.size(), characters);
}

void ReadMixedDocument(benchmark::State& state, const ReadSettingFile& file, int mode) {
  const ReadingDocument& doc = MixedBody();
  if (!Ready(state, doc, kDocumentParagraphs, file, mode)) return;
  std::u16string text;
  for (auto _ : state) {
    text.clear();
    if (!ReadDocumentNode(doc.body, nullptr, 1, text, xml::Node())) state.SkipWithError("the body was not read");
    benchmark::DoNotOptimize(text.data());
  }
  PerItem(state, "per_paragraph", doc.paragraphs.size(), text.size());
}

void Register() {
  using Reader = void (*)(benchmark::State&, const ReadSettingFile&, int);
  struct Kind {
    const char* name;
    Reader reader;
  };
  static constexpr Kind kKinds[] = {
      {"ReadDocumentNode/formulas", &ReadFormulasThroughDriver},
      {"ReadMathSequence/formulas", &ReadFormulasThroughSequenceReader},
      {"OrvaneVXR_ReadW/formulas", &ReadFormulasThroughExport},
      {"ReadDocumentNode/document", &ReadMixedDocument},
  };
  for (const Kind& kind : kKinds) {
    for (const ReadSettingFile& file : kFiles) {
      for (int mode = 0; mode < 3; ++mode) {
        const std::string name = std::string(kind.name) + "/" + file.name + "/" + kModeNames[mode];
        benchmark::RegisterBenchmark(name.c_str(), kind.reader, file, mode)->Unit(benchmark::kMillisecond);
      }
    }
  }
}

bool WriteMathMl(const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  for (const auto& f : Formulas()) out << f.mathml << '\n';
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  constexpr std::string_view kWriteMathMl = "--write_mathml=";
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.substr(0, kWriteMathMl.size()) == kWriteMathMl) {
      if (!WriteMathMl(std::string(arg.substr(kWriteMathMl.size())))) {
        std::fprintf(stderr, "cannot write %s\n", argv[i] + kWriteMathMl.size());
        return 1;
      }
    } else {
      args.push_back(argv[i]);
    }
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  Register();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Library::StopIfStarted();
  return 0;
}
