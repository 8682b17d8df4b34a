// A generated document of 5,000 paragraphs (mixed Japanese and English text, a formula
// every third paragraph, reading and voice spans) through an edit control's messages:
// loaded (QLM_LOADDOCUMENT), written into a fresh document (QLM_SAVEDOCUMENT), and both.
// The load changes its document once (reading rubies become spans), so every timed load
// reads the same markup.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <chrono>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "bench/support/MixedDocument.h"
#include "editctl/markup/LoadProblem.h"
#include "editctl/window/DocumentIO.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/EditProc.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/text/Encoding.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"
#include "platform/xml/Document.h"

namespace {

constexpr int kParagraphs = 5000;

std::string GenerateDocument(int paragraphs = kParagraphs) { return MixedDocument(paragraphs); }

// --- Loading against libxml2's own parse, over document size and paragraph length ---
//
// Each load reports x_raw_parse, its time over the raw parse of the same bytes (goal: <=
// 3); BM_RawSerializeSaved reports save_x_raw_serialize (goal: <= 5).
//
// BM_RawParse/N parses the bytes of the N-paragraph document with libxml2 alone
// (xmlReadMemory with the DOM layer's options; the tree is freed outside the timing):
// the floor under any load. BM_LoadSize/N loads the same bytes, parsed once beforehand,
// through QLM_LOADDOCUMENT; at one N the two give the load's cost over the parse, and
// over N the load's time per paragraph stays flat when loading is linear.
// BM_RawParseParagraphLength/L and BM_LoadParagraphLength/L do the same for about
// 160,000 characters in paragraphs of L characters, each paragraph a run of the same
// pieces of text, runs, spans and formulas (every other one inside a voice span): time
// per character stays flat over L.

constexpr int kSeriesCharacters = 160'000;
constexpr int kPieceCharacters = 50;

// A piece of paragraph content holding kPieceCharacters characters and units.
std::string ParagraphPiece() {
  // 22 + 4 (bold) + 8 + 10 (a voice span) + 5 (a formula) + 1
  return "The roots 解の公式 gives: <b>both</b> 二つの解を求める"
         "<span voice=\"slow\">ゆっくり読む部分です</span>"
         "<mblock><munit>x</munit><munit entity=\"1\">equal</munit><munit>1</munit><munit entity=\"1\">plus</munit>"
         "<munit>y</munit></mblock>。";
}

std::string GenerateParagraphLengthDocument(int length) {
  const int pieces = length / kPieceCharacters;
  const int paragraphs = kSeriesCharacters / length;
  const std::string piece = ParagraphPiece();
  std::string body;
  body.reserve(static_cast<std::size_t>(paragraphs * pieces) * piece.size() + 16 * paragraphs);
  for (int i = 0; i < paragraphs; ++i) {
    // Every other paragraph is read out in a voice of its own: one span holds it whole.
    body += i % 2 == 0 ? "<p>" : "<p><span voice=\"calm\">";
    for (int k = 0; k < pieces; ++k) body += piece;
    body += i % 2 == 0 ? "</p>\n" : "</span></p>\n";
  }
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OrvaneDocument version=\"2.6\"><head><title>b</title></head>"
         "<body fontsize=\"12pt\">\n" +
         body + "</body></OrvaneDocument>\n";
}

enum class Series { Size, ParagraphLength };

// Seconds per raw parse, by series and argument: each load reports its own time over it
// (`x_raw_parse`) in the same run.
std::map<std::pair<Series, int>, double>& RawParseTimes() {
  static std::map<std::pair<Series, int>, double> times;
  return times;
}

// The generated document of a series and argument, as bytes and parsed. One at a time:
// what one benchmark leaves in memory would change the heap the next one allocates from.
struct SeriesDocument {
  Series series;
  int arg;
  std::string source;
  xml::Document doc;
  bool parsed = false;
};

SeriesDocument& DocumentOf(Series series, int arg) {
  static std::unique_ptr<SeriesDocument> held;
  if (!held || held->series != series || held->arg != arg) {
    held.reset();
    held = std::make_unique<SeriesDocument>();
    held->series = series;
    held->arg = arg;
    held->source = series == Series::Size ? GenerateDocument(arg) : GenerateParagraphLengthDocument(arg);
    held->parsed = held->doc.loadXML(std::string_view(held->source));
  }
  return *held;
}

void RawParse(benchmark::State& state, Series series) {
  SeriesDocument& d = DocumentOf(series, static_cast<int>(state.range(0)));
  constexpr int kOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_IGNORE_ENC;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    xmlDocPtr doc = xmlReadMemory(d.source.data(), static_cast<int>(d.source.size()), nullptr, "UTF-8", kOptions);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (doc == nullptr) {
      state.SkipWithError("libxml2 could not parse the document");
      return;
    }
    state.PauseTiming();
    xmlFreeDoc(doc);
    state.ResumeTiming();
  }
  RawParseTimes()[{series, d.arg}] = seconds / static_cast<double>(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(d.source.size()));
  state.counters["document_bytes"] = static_cast<double>(d.source.size());
}

// Registered first, so that they parse on a heap that no load has fragmented yet: the
// harder baseline.
void BM_RawParse(benchmark::State& state) { RawParse(state, Series::Size); }
BENCHMARK(BM_RawParse)->Arg(1250)->Arg(kParagraphs)->Arg(20000)->Unit(benchmark::kMillisecond);

// Paragraph lengths from a line to a long chapter in one paragraph: load stays linear in them.
void ParagraphLengths(benchmark::internal::Benchmark* bench) {
  for (const int length : {50, 200, 800, 3200, 32000, 100000}) bench->Arg(length);
  bench->Unit(benchmark::kMillisecond);
}

void BM_RawParseParagraphLength(benchmark::State& state) { RawParse(state, Series::ParagraphLength); }
BENCHMARK(BM_RawParseParagraphLength)->Apply(ParagraphLengths);

// One control and one parsed document for every benchmark of the run.
struct Setup {
  HWND control = nullptr;
  xml::Document doc;
  std::size_t bytes = 0;
  bool ok = false;

  Setup() {
    if (!RegisterEditControlClass()) return;
    control =
        CreateWindowExW(0, kEditControlClassName, u"", WS_VISIBLE, 0, 0, 600, 400, nullptr, nullptr, nullptr, nullptr);
    const std::string source = GenerateDocument();
    bytes = source.size();
    ok = control != nullptr && doc.loadXML(std::string_view(source)) && Load() == 1;
  }
  ~Setup() {
    if (control != nullptr) DestroyWindow(control);
  }
  Setup(const Setup&) = delete;
  Setup& operator=(const Setup&) = delete;
  LRESULT Load() {
    const xml::Node node = doc.asNode();
    return SendMessageW(control, QLM_LOADDOCUMENT, 0, reinterpret_cast<LPARAM>(&node));
  }
  LRESULT Write(xml::Document& out) {
    return SendMessageW(control, QLM_SAVEDOCUMENT, 0, reinterpret_cast<LPARAM>(&out));
  }
};

Setup& TheSetup() {
  static Setup setup;
  return setup;
}

void Report(benchmark::State& state, Setup& s) {
  state.SetItemsProcessed(state.iterations() * kParagraphs);
  state.counters["document_bytes"] = static_cast<double>(s.bytes);
  state.counters["lines"] = static_cast<double>(GetEditControl(s.control)->lines.GetCount());
}

void BM_LoadDocument(benchmark::State& state) {
  Setup& s = TheSetup();
  if (!s.ok) {
    state.SkipWithError("control or document not ready");
    return;
  }
  for (auto _ : state) {
    if (s.Load() != 1) state.SkipWithError("load failed");
  }
  Report(state, s);
}
BENCHMARK(BM_LoadDocument)->Unit(benchmark::kMillisecond);

void BM_WriteDocument(benchmark::State& state) {
  Setup& s = TheSetup();
  if (!s.ok || s.Load() != 1) {
    state.SkipWithError("control or document not ready");
    return;
  }
  for (auto _ : state) {
    xml::Document out;
    if (s.Write(out) != 1) state.SkipWithError("write failed");
    benchmark::DoNotOptimize(out);
  }
  Report(state, s);
}
BENCHMARK(BM_WriteDocument)->Unit(benchmark::kMillisecond);

void BM_LoadAndWriteDocument(benchmark::State& state) {
  Setup& s = TheSetup();
  if (!s.ok) {
    state.SkipWithError("control or document not ready");
    return;
  }
  for (auto _ : state) {
    xml::Document out;
    if (s.Load() != 1 || s.Write(out) != 1) state.SkipWithError("load or write failed");
    benchmark::DoNotOptimize(out);
  }
  Report(state, s);
}
BENCHMARK(BM_LoadAndWriteDocument)->Unit(benchmark::kMillisecond);

// --- Loads of the series (see BM_RawParse above) ---

// The control the series load into (apart from TheSetup's, which the write benchmarks use).
HWND SeriesControl() {
  static HWND control = [] {
    if (!RegisterEditControlClass()) return static_cast<HWND>(nullptr);
    return CreateWindowExW(0, kEditControlClassName, u"", WS_VISIBLE, 0, 0, 600, 400, nullptr, nullptr, nullptr,
                           nullptr);
  }();
  return control;
}

LRESULT LoadInto(HWND control, SeriesDocument& d) {
  const xml::Node node = d.doc.asNode();
  return SendMessageW(control, QLM_LOADDOCUMENT, 0, reinterpret_cast<LPARAM>(&node));
}

void Load(benchmark::State& state, Series series) {
  SeriesDocument& d = DocumentOf(series, static_cast<int>(state.range(0)));
  const HWND control = SeriesControl();
  // The first load turns the reading rubies into spans; every timed load then reads the
  // same markup and frees a document of the same size.
  if (!d.parsed || control == nullptr || LoadInto(control, d) != 1) {
    state.SkipWithError("control or document not ready");
    return;
  }
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (LoadInto(control, d) != 1) state.SkipWithError("load failed");
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  if (const auto raw = RawParseTimes().find({series, d.arg}); raw != RawParseTimes().end() && raw->second > 0) {
    state.counters["x_raw_parse"] = seconds / static_cast<double>(state.iterations()) / raw->second;
  }
  CEditCtrl& edit = *GetEditControl(control);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(d.source.size()));
  state.counters["document_bytes"] = static_cast<double>(d.source.size());
  state.counters["lines"] = static_cast<double>(edit.lines.GetCount());
  // Every element of the generated documents is read: any problem is a fault.
  state.counters["load_problems"] = static_cast<double>(LastLoadProblems(edit).size());
}

void BM_LoadSize(benchmark::State& state) { Load(state, Series::Size); }
BENCHMARK(BM_LoadSize)->Arg(1250)->Arg(kParagraphs)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_LoadParagraphLength(benchmark::State& state) { Load(state, Series::ParagraphLength); }
BENCHMARK(BM_LoadParagraphLength)->Apply(ParagraphLengths);

}  // namespace

// --- Writing: QLM_SAVEDOCUMENT against libxml2's own serializer ---
//
// Documents of their own (the fractions of the formulas inside their units), each
// loaded into the control once before its timing:
//  - the 5,000-paragraph document: mixed text with italic and bold words, a fraction in
//    every third paragraph, a reading span in every fourth; written through the message
//    (BM_SaveDocument) and, as the baseline, the same written document serialised by
//    xmlDocDumpMemory from a plain libxml2 tree (BM_RawSerializeSaved); freeing the
//    written document is not part of the timing;
//  - the same 160,000 characters (a few words italic or bold) in paragraphs of 50 to
//    3,200 characters (BM_SaveParagraphLength): the time must not grow with the
//    paragraph length;
//  - one paragraph of 25 KB to 1 MB of pasted text (BM_SaveLongParagraph): the time
//    must grow in proportion to the size.
namespace {

constexpr int kSaveParagraphs = 5000;  // kSeriesCharacters: the load series' total, above

const char* const kWords[] = {"the", "roots",   "of",   "a",  "quadratic", "equation", "are",  "given",
                              "by",  "formula", "数式", "解", "and",       "読み",     "then", "sum"};

// Text of about `characters` characters: words separated by spaces, every italicEvery-th
// word italic and every boldEvery-th bold.
std::string StyledText(std::size_t characters, unsigned& word, unsigned italicEvery = 7, unsigned boldEvery = 11) {
  std::string text;
  std::size_t count = 0;
  while (count < characters) {
    const std::string w = kWords[word % std::size(kWords)];
    const std::size_t wide = w[0] & 0x80 ? w.size() / 3 : w.size();
    if (word % italicEvery == 3) {
      text += "<i>" + w + "</i>";
    } else if (word % boldEvery == 5) {
      text += "<b>" + w + "</b>";
    } else {
      text += w;
    }
    text += ' ';
    count += wide + 1;
    ++word;
  }
  return text;
}

std::string FiveThousandParagraphs() {
  std::string body;
  unsigned word = 0;
  for (int i = 0; i < kSaveParagraphs; ++i) {
    body += "<p>" + StyledText(40, word);
    if (i % 4 == 1) body += "<span voice=\"slow\">ゆっくり読む部分</span> and ";
    if (i % 3 == 0) {
      body += kQuadraticFormula;
    }
    body += StyledText(20, word) + "</p>\n";
  }
  return DocumentOfParagraphs(body);
}

std::string ParagraphsOfLength(int length) {
  std::string body;
  unsigned word = 0;
  for (int done = 0; done < kSeriesCharacters; done += length)
    body += "<p>" + StyledText(length, word, 41, 67) + "</p>\n";
  return DocumentOfParagraphs(body);
}

// Pasted text: plain words.
std::string OneParagraphOfBytes(std::size_t bytes) {
  std::string text;
  text.reserve(bytes + 64);
  for (unsigned word = 0; text.size() < bytes; ++word) {
    text += kWords[word % 10];  // the ASCII words
    text += ' ';
  }
  return DocumentOfParagraphs("<p>" + text + "</p>\n");
}

// A control holding one loaded document.
class SaveSetup {
 public:
  explicit SaveSetup(const std::string& source) {
    if (!RegisterEditControlClass()) return;
    control_ =
        CreateWindowExW(0, kEditControlClassName, u"", WS_VISIBLE, 0, 0, 600, 400, nullptr, nullptr, nullptr, nullptr);
    xml::Document doc;
    if (control_ == nullptr || !doc.loadXML(std::string_view(source))) return;
    const xml::Node node = doc.asNode();
    ok_ = SendMessageW(control_, QLM_LOADDOCUMENT, 0, reinterpret_cast<LPARAM>(&node)) == 1;
    // The load leaves the lines below its first screens to the program's message queue,
    // which places them in the background; no queue runs here, so they are placed now,
    // or the first timed save would lay out the whole document on the way.
    if (CEditCtrl* control = ok_ ? GetEditControl(control_) : nullptr) control->EnsureAllPlaced();
  }
  ~SaveSetup() {
    if (control_ != nullptr) DestroyWindow(control_);
  }
  SaveSetup(const SaveSetup&) = delete;
  SaveSetup& operator=(const SaveSetup&) = delete;

  bool ok() const { return ok_; }
  bool Save(xml::Document& out) const {
    return SendMessageW(control_, QLM_SAVEDOCUMENT, 0, reinterpret_cast<LPARAM>(&out)) == 1;
  }

 private:
  HWND control_ = nullptr;
  bool ok_ = false;
};

// Seconds per save of the last TimeSaves run.
double lastSaveSeconds = 0;

void TimeSaves(benchmark::State& state, const std::string& source) {
  SaveSetup setup(source);
  if (!setup.ok()) {
    state.SkipWithError("control or document not ready");
    return;
  }
  std::size_t written = 0;
  double seconds = 0;
  for (auto _ : state) {
    auto out = std::make_unique<xml::Document>();
    const auto start = std::chrono::steady_clock::now();
    const bool saved = setup.Save(*out);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!saved) state.SkipWithError("write failed");
    benchmark::DoNotOptimize(*out);
    // Freeing the written document is the caller's business, later: not timed.
    state.PauseTiming();
    out.reset();
    state.ResumeTiming();
  }
  lastSaveSeconds = seconds / static_cast<double>(state.iterations());
  {
    xml::Document out;
    if (setup.Save(out)) written = text::Utf16ToUtf8(out.xml()).size();
  }
  state.counters["source_bytes"] = static_cast<double>(source.size());
  state.counters["written_bytes"] = static_cast<double>(written);
}

double saveDocumentSeconds = 0;

void BM_SaveDocument(benchmark::State& state) {
  static const std::string source = FiveThousandParagraphs();
  TimeSaves(state, source);
  saveDocumentSeconds = lastSaveSeconds;
  state.SetItemsProcessed(state.iterations() * kSaveParagraphs);
}
BENCHMARK(BM_SaveDocument)->Unit(benchmark::kMillisecond);

// The document BM_SaveDocument writes, as its markup and as a plain libxml2 tree of it
// (null, the benchmark skipped, when it could not be written); the caller frees the tree.
xmlDocPtr SavedTree(benchmark::State& state, std::string& written) {
  {
    SaveSetup setup(FiveThousandParagraphs());
    xml::Document out;
    if (setup.ok() && setup.Save(out)) written = text::Utf16ToUtf8(out.xml());
  }
  xmlDocPtr raw = written.empty() ? nullptr
                                  : xmlReadMemory(written.data(), static_cast<int>(written.size()), nullptr, "UTF-8",
                                                  XML_PARSE_NONET);
  if (raw == nullptr) state.SkipWithError("no written document");
  return raw;
}

// The baseline: the document BM_SaveDocument writes, as a plain libxml2 tree serialised
// by libxml2 itself.
void BM_RawSerializeSaved(benchmark::State& state) {
  std::string written;
  xmlDocPtr raw = SavedTree(state, written);
  if (raw == nullptr) return;
  double seconds = 0;
  for (auto _ : state) {
    xmlChar* bytes = nullptr;
    int size = 0;
    const auto start = std::chrono::steady_clock::now();
    xmlDocDumpMemory(raw, &bytes, &size);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(size);
    xmlFree(bytes);
  }
  xmlFreeDoc(raw);
  // BM_SaveDocument's time over this one (it runs first).
  if (seconds > 0 && saveDocumentSeconds > 0) {
    state.counters["save_x_raw_serialize"] = saveDocumentSeconds / (seconds / static_cast<double>(state.iterations()));
  }
  state.counters["written_bytes"] = static_cast<double>(written.size());
  state.SetItemsProcessed(state.iterations() * kSaveParagraphs);
}
BENCHMARK(BM_RawSerializeSaved)->Unit(benchmark::kMillisecond);

// The floor of building that tree at all: libxml2 copying it node by node (xmlDocCopyNode,
// every element, attribute and text made anew), the copy freed outside the timing.
void BM_RawBuildSaved(benchmark::State& state) {
  std::string written;
  xmlDocPtr raw = SavedTree(state, written);
  if (raw == nullptr) return;
  for (auto _ : state) {
    xmlDocPtr copy = xmlCopyDoc(raw, 1);
    benchmark::DoNotOptimize(copy);
    state.PauseTiming();
    xmlFreeDoc(copy);
    state.ResumeTiming();
  }
  xmlFreeDoc(raw);
  state.SetItemsProcessed(state.iterations() * kSaveParagraphs);
}
BENCHMARK(BM_RawBuildSaved)->Unit(benchmark::kMillisecond);

// The argument: characters per paragraph, 160,000 characters in all.
void BM_SaveParagraphLength(benchmark::State& state) {
  TimeSaves(state, ParagraphsOfLength(static_cast<int>(state.range(0))));
  state.SetItemsProcessed(state.iterations() * kSeriesCharacters);
}
BENCHMARK(BM_SaveParagraphLength)->Arg(50)->Arg(200)->Arg(800)->Arg(3200)->Unit(benchmark::kMillisecond);

// The argument: bytes of the one paragraph.
void BM_SaveLongParagraph(benchmark::State& state) {
  TimeSaves(state, OneParagraphOfBytes(static_cast<std::size_t>(state.range(0))));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SaveLongParagraph)->Arg(25'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
