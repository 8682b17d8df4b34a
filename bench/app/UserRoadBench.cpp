// The user's road through the program, on a realistic document (bench/support/
// RealisticDocument.h) of 1,000, 10,000 and 80,000 paragraphs: the application started
// in this process as main starts it, offscreen, keys pressed as the key script presses
// them, each timed from the press to the end of the paint of the document window that
// follows (manual time). Between timed keys the program is served until it rests (its
// lines placed), as between the keys of a user; what a row needs first (the edit an undo
// takes back, the caret's place) is not timed.
//
// Rows (each at the three sizes, growth = 80,000 over 1,000):
//   Undo/Redo of Enter, of a join (Backspace at a line's start), of 500 pasted lines;
//   500 lines pasted, Enter in the middle, Backspace joining lines, paste one paragraph,
//   Page Down, a character typed (each undone or moved back untimed);
//   Ctrl+9, the whole document read: from the press to the first text spoken.
// Once: the start on a document of 5,000 paragraphs to its first paint against
// libxml2's parse of the same bytes, and the start on a 50 MB document to its first
// paint. The closing table gives every row's median time at each size, its growth and
// its goal.
// Run from a Release build: build/bin/bench_user_road.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "bench/support/ProgramSession.h"
#include "bench/support/RealisticDocument.h"
#include "platform/screenreader/ScreenReader.h"

namespace fs = std::filesystem;
using benchsupport::Clock;
using benchsupport::ProgramSession;

namespace {

constexpr int kSizes[] = {1000, 10000, 80000};
constexpr int kPastedLines = 500;
constexpr int kLoadParagraphs = 5000;
constexpr std::size_t kLargeDocumentBytes = 50u << 20;

benchsupport::BenchFolder& Folder() {
  static benchsupport::BenchFolder folder("sayvane-bench-user-road");
  return folder;
}

// The document of a size, written once.
fs::path DocumentOf(int paragraphs) {
  static std::map<int, fs::path> written;
  fs::path& path = written[paragraphs];
  if (path.empty()) {
    path = Folder().Write("notes-" + std::to_string(paragraphs) + ".oml", benchsupport::RealisticDocument(paragraphs));
  }
  return path;
}

// The program running on the document of one size; started when a row of another size
// asks for it.
std::unique_ptr<ProgramSession>& Session() {
  static std::unique_ptr<ProgramSession> session;
  return session;
}
int g_sessionSize = 0;

ProgramSession* SessionOf(int paragraphs) {
  if (g_sessionSize != paragraphs || Session() == nullptr) {
    Session().reset();
    g_sessionSize = paragraphs;
    Session() = std::make_unique<ProgramSession>(DocumentOf(paragraphs));
    if (Session()->ok()) Session()->Settle();
  }
  return Session()->ok() ? Session().get() : nullptr;
}

// A text paragraph in the middle of the document (no heading, no table).
int MiddleLine(int paragraphs) { return paragraphs / 2 + 7; }

// The mean seconds of each row at each size, for the closing table.
std::map<std::string, std::map<int, double>>& Results() {
  static std::map<std::string, std::map<int, double>> results;
  return results;
}

// The same for the processor time of the program's thread over each step.
std::map<std::string, std::map<int, double>>& CpuResults() {
  static std::map<std::string, std::map<int, double>> results;
  return results;
}

// A speech backend that notes when the first text after a mark was spoken.
class FirstWordBackend final : public screenreader::Backend {
 public:
  void Speak(std::string_view) override {
    if (!spoken_) first_ = Clock::now();
    spoken_ = true;
  }
  bool IsSpeaking() override { return false; }
  std::string_view Name() const override { return "record"; }
  void Mark() { spoken_ = false; }
  bool spoken() const { return spoken_; }
  Clock::time_point first() const { return first_; }

 private:
  bool spoken_ = false;
  Clock::time_point first_{};
};

// The middle of the times (the mean of the middle two): a machine shared with other
// work delays some steps, and the table should not follow those.
double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  const std::size_t n = times.size();
  return n % 2 == 1 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
}

// One timed row: prepare (untimed) returns false to stop; timed returns the seconds of
// the step, negative when it failed; undo (untimed) puts the document back.
struct Row {
  std::string name;
  std::function<bool(ProgramSession&, int paragraphs)> prepare;
  std::function<double(ProgramSession&)> timed;
  std::function<void(ProgramSession&)> after;
  bool cpu = true;  // the step ends with a paint, whose processor time is known
};

void RunRow(benchmark::State& state, const Row& row) {
  const int paragraphs = static_cast<int>(state.range(0));
  ProgramSession* session = SessionOf(paragraphs);
  if (session == nullptr) {
    state.SkipWithError("the program did not start");
    return;
  }
  std::vector<double> times;
  std::vector<double> cpuTimes;
  for (auto _ : state) {
    if (row.prepare && !row.prepare(*session, paragraphs)) {
      state.SkipWithError("could not prepare the row");
      return;
    }
    const double seconds = row.timed(*session);
    if (seconds < 0) {
      state.SkipWithError("no paint followed the key");
      return;
    }
    state.SetIterationTime(seconds);
    times.push_back(seconds);
    cpuTimes.push_back(row.cpu ? session->lastStepCpuSeconds() : seconds);
    session->Settle();
    if (row.after) {
      row.after(*session);
      session->Settle();
    }
  }
  if (!times.empty()) {
    Results()[row.name][paragraphs] = Median(times);
    CpuResults()[row.name][paragraphs] = Median(cpuTimes);
    state.counters["median_ms"] = Median(times) * 1000;
    state.counters["cpu_median_ms"] = Median(cpuTimes) * 1000;
  }
  state.SetLabel(std::to_string(paragraphs) + " paragraphs");
}

double Key(ProgramSession& s, const char* key) { return s.PressToPaint(QString::fromLatin1(key)); }
void Untimed(ProgramSession& s, const char* key) {
  ProgramSession::Press(QString::fromLatin1(key));
  s.Settle();
}

// The clipboard holds lines [first, first + count) of the document of n paragraphs
// whole (copied when it holds something else).
bool CopyLines(ProgramSession& s, int n, int first, int count) {
  static std::tuple<int, int, int> held{0, 0, 0};
  if (held == std::tuple{n, first, count}) return true;
  if (!s.SelectLines(first, first + count)) return false;
  Untimed(s, "Ctrl+C");
  held = {n, first, count};
  return true;
}

// A keystroke of the table: the clipboard given `copied` lines when asked (from line 10,
// or from just below the caret's line), the caret put on the middle line at flat position
// `flat`, the keys `before` pressed untimed, `key` timed, and `after` pressed untimed to
// put the document back.
struct KeyStep {
  const char* name;
  int flat;
  std::vector<const char*> before;
  const char* key;
  const char* after = nullptr;
  int copied = 0;
  bool copiedBelowCaret = false;
};

const KeyStep kKeySteps[] = {
    {"undo of Enter", 5, {"Return"}, "Ctrl+Z"},
    {"redo of Enter", 5, {"Return", "Ctrl+Z"}, "Ctrl+Y", "Ctrl+Z"},
    {"undo of a join", 0, {"Backspace"}, "Ctrl+Z"},
    {"redo of a join", 0, {"Backspace", "Ctrl+Z"}, "Ctrl+Y", "Ctrl+Z"},
    {"undo of 500 pasted lines", 0, {"Ctrl+V"}, "Ctrl+Z", nullptr, kPastedLines},
    {"paste 500 lines", 0, {}, "Ctrl+V", "Ctrl+Z", kPastedLines},
    {"Enter in the middle", 5, {}, "Return", "Ctrl+Z"},
    {"Backspace joining lines", 0, {}, "Backspace", "Ctrl+Z"},
    {"paste one paragraph", 0, {}, "Ctrl+V", "Ctrl+Z", 1, true},
};

Row RowOf(const KeyStep& step) {
  Row row;
  row.name = step.name;
  row.prepare = [step](ProgramSession& s, int n) {
    if (step.copied > 0 && !CopyLines(s, n, step.copiedBelowCaret ? MiddleLine(n) + 2 : 10, step.copied)) return false;
    if (!s.PlaceCaret(MiddleLine(n), step.flat)) return false;
    for (const char* key : step.before) Untimed(s, key);
    return true;
  };
  row.timed = [key = step.key](ProgramSession& s) { return Key(s, key); };
  if (step.after != nullptr) row.after = [key = step.after](ProgramSession& s) { Untimed(s, key); };
  return row;
}

std::vector<Row> Rows() {
  std::vector<Row> rows;
  for (const KeyStep& step : kKeySteps) rows.push_back(RowOf(step));
  rows.push_back({"Page Down",
                  [](ProgramSession& s, int n) {
                    // Back to the middle every few pages, so that each page is one inside the document.
                    static int pages = 0;
                    if (pages++ % 8 == 0) return s.PlaceCaret(MiddleLine(n), 0);
                    return true;
                  },
                  [](ProgramSession& s) { return Key(s, "PgDown"); }, nullptr});
  rows.push_back(RowOf({"type a character", 5, {}, "A", "Backspace"}));
  rows.push_back({"Ctrl+9: silence before the first word",
                  [](ProgramSession& s, int n) { return s.PlaceCaret(MiddleLine(n), 0); },
                  [](ProgramSession&) {
                    auto backend = std::make_unique<FirstWordBackend>();
                    FirstWordBackend* words = backend.get();
                    screenreader::SetBackend(std::move(backend));
                    const Clock::time_point start = Clock::now();
                    ProgramSession::Press(QStringLiteral("Ctrl+9"));
                    QElapsedTimer waited;
                    waited.start();
                    while (!words->spoken() && waited.elapsed() < 600000) QApplication::processEvents(QEventLoop::AllEvents, 5);
                    return words->spoken() ? std::chrono::duration<double>(words->first() - start).count() : -1.0;
                  },
                  // The rest of the reading stops at the next reading (the caret's paragraph).
                  [](ProgramSession& s) { Untimed(s, "Ctrl+8"); }, false});
  return rows;
}

// --- once: the start on a document to its first paint ---

double RawParseSeconds(const std::string& bytes) {
  double best = 1e9;
  for (int i = 0; i < 3; ++i) {
    const Clock::time_point start = Clock::now();
    xmlDocPtr doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                                  XML_PARSE_NONET | XML_PARSE_HUGE);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    xmlFreeDoc(doc);
    best = std::min(best, seconds);
  }
  return best;
}

double g_loadOverParse = 0;
double g_largeFirstPaint = 0;
std::size_t g_largeBytes = 0;

// The program opening a 5,000-paragraph document (File > Open's road once the file is
// chosen) to the end of the next paint, over libxml2's parse of the same bytes.
void BM_OpenToFirstPaintOverRawParse(benchmark::State& state) {
  Session().reset();
  g_sessionSize = 0;
  const std::string bytes = benchsupport::RealisticDocument(kLoadParagraphs);
  const fs::path path = Folder().Write("load.oml", bytes);
  const double parse = RawParseSeconds(bytes);
  ProgramSession session;
  if (!session.ok()) {
    state.SkipWithError("the program did not start");
    return;
  }
  session.Settle();
  double total = 0;
  int count = 0;
  for (auto _ : state) {
    const double seconds = session.TimeToPaint([&] { session.app().OpenDocumentFile(path.string()); });
    if (seconds < 0) {
      state.SkipWithError("no paint after the open");
      return;
    }
    state.SetIterationTime(seconds);
    total += seconds;
    ++count;
    session.Settle();
  }
  g_loadOverParse = total / count / parse;
  state.counters["x_raw_parse"] = g_loadOverParse;
  state.SetLabel(std::to_string(kLoadParagraphs) + " paragraphs, raw parse " + std::to_string(parse * 1000) + " ms");
}

// The start on a 50 MB document to the end of the first paint.
void BM_StartOn50MBToFirstPaint(benchmark::State& state) {
  Session().reset();
  g_sessionSize = 0;
  const std::string bytes = benchsupport::RealisticDocumentOfSize(kLargeDocumentBytes);
  g_largeBytes = bytes.size();
  const fs::path path = Folder().Write("large.oml", bytes);
  for (auto _ : state) {
    ProgramSession session(path);
    if (!session.ok()) {
      state.SkipWithError("the program did not start");
      return;
    }
    state.SetIterationTime(session.firstPaintSeconds());
    g_largeFirstPaint = session.firstPaintSeconds();
  }
  state.SetLabel(std::to_string(g_largeBytes >> 20) + " MB");
}

// --- the closing table ---

struct Goal {
  const char* text;
  std::function<bool(const std::map<int, double>&)> met;
};

double Growth(const std::map<int, double>& times) {
  const auto small = times.find(kSizes[0]);
  const auto large = times.find(kSizes[2]);
  return small == times.end() || large == times.end() || small->second <= 0 ? 0 : large->second / small->second;
}

void PrintTable(const char* title, const std::map<std::string, std::map<int, double>>& results) {
  const Goal growth{"growth <= 2x", [](const std::map<int, double>& t) { return Growth(t) > 0 && Growth(t) <= 2; }};
  const std::map<std::string, Goal> goals{
      {"type a character", {"<= 2 ms", [](const std::map<int, double>& t) {
                              return std::all_of(t.begin(), t.end(), [](const auto& e) { return e.second <= 0.002; });
                            }}},
      {"Ctrl+9: silence before the first word", {"<= 0.3 s", [](const std::map<int, double>& t) {
                                                   return std::all_of(t.begin(), t.end(),
                                                                      [](const auto& e) { return e.second <= 0.3; });
                                                 }}},
  };
  std::printf("\n%-40s %12s %12s %12s %8s  %s\n", title, "1,000", "10,000", "80,000", "growth", "goal");
  for (const Row& row : Rows()) {
    const auto found = results.find(row.name);
    if (found == results.end()) continue;
    const std::map<int, double>& times = found->second;
    std::printf("%-40s", row.name.c_str());
    for (const int size : kSizes) {
      const auto t = times.find(size);
      if (t == times.end()) {
        std::printf(" %12s", "-");
      } else {
        std::printf(" %12.2f", t->second * 1000);
      }
    }
    const auto special = goals.find(row.name);
    const Goal& goal = special != goals.end() ? special->second : growth;
    std::printf(" %7.1fx  %s: %s\n", Growth(times), goal.text, goal.met(times) ? "met" : "NOT met");
  }
}

void PrintTables() {
  PrintTable("row (median ms, on the clock)", Results());
  PrintTable("row (median ms, processor)", CpuResults());
  if (g_loadOverParse > 0) {
    std::printf("%-40s %12.2fx raw parse  goal <= 3x: %s\n", "open 5,000 paragraphs to first paint", g_loadOverParse,
                g_loadOverParse <= 3 ? "met" : "NOT met");
  }
  if (g_largeFirstPaint > 0) {
    std::printf("%-40s %12.2f s (%zu MB)  goal < 5 s: %s\n", "start on a 50 MB document to first paint",
                g_largeFirstPaint, g_largeBytes >> 20, g_largeFirstPaint < 5 ? "met" : "NOT met");
  }
}

void RegisterAll() {
  for (const int size : kSizes) {
    for (const Row& row : Rows()) {
      benchmark::RegisterBenchmark(("BM_UserRoad/" + row.name).c_str(), [row](benchmark::State& state) { RunRow(state, row); })
          ->Arg(size)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond)
          ->Iterations(size >= 80000 ? 11 : 15);
    }
  }
  benchmark::RegisterBenchmark("BM_OpenToFirstPaintOverRawParse", BM_OpenToFirstPaintOverRawParse)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(5);
  benchmark::RegisterBenchmark("BM_StartOn50MBToFirstPaint", BM_StartOn50MBToFirstPaint)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1);
}

}  // namespace

int main(int argc, char** argv) {
  Folder();
  RegisterAll();
  return benchsupport::RunProgramBenchmarks(argc, argv, [] {
    Session().reset();
    PrintTables();
  });
}
