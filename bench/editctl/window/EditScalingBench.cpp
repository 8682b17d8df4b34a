// Edits whose cost must not grow with the document, through the window messages on the
// keystroke document of 1,000 and 80,000 paragraphs, each timed to the end of its
// re-layout and taken back (untimed) so every step meets the same document:
//  - Enter in the middle of the middle paragraph;
//  - Backspace at the start of the middle paragraph (joining it to the one before);
//  - undo, and redo, of one typed character;
//  - one paragraph pasted as markup into the middle paragraph;
//  - one character typed in the middle paragraph, to the end of the repaint of the
//    window (the control paints offscreen within the message; goal: <= 2 ms at 80,000);
//  - in a document whose lines carry tags (centred and larger lines throughout), one
//    character typed, and its undo: the undo record keeps every line's tags.
// At 80,000 each reports `x_1000`, its time over the same step's at 1,000 (goal: <= 2).
// Then n paragraphs pasted as markup into the 1,000-paragraph document, n = 100 to 1,600:
// `us_per_line` stays flat when the paste is linear in the lines pasted.
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>

#include "bench/support/KeystrokeDocument.h"
#include "editctl/base/LibraryContext.h"
#include "editctl/model/LineBlock.h"
#include "editctl/model/LineBlocks.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/clipboard/Clipboard.h"
#include "platform/win/Input.h"
#include "platform/win/Messages.h"
#include "platform/win/Paint.h"
#include "platform/win/Window.h"
#include "platform/xml/Document.h"

namespace {

using benchsupport::KeystrokeDocument;
using Clock = std::chrono::steady_clock;

// Seconds per step at 1,000 paragraphs, by benchmark, for the ratio at 80,000.
std::map<std::string, double>& SmallTimes() {
  static std::map<std::string, double> times;
  return times;
}

// The keystroke document with line tags other than the defaults on many lines: every
// third paragraph centred, every fifth a size larger, every fortieth a section heading
// and every other twentieth a subsection (numbered anew at each pass).
KeystrokeDocument& TaggedDocument(int paragraphs) {
  static std::map<int, std::unique_ptr<KeystrokeDocument>> documents;
  std::unique_ptr<KeystrokeDocument>& document = documents[paragraphs];
  if (!document) {
    document = std::make_unique<KeystrokeDocument>(paragraphs);
    if (document->ok()) {
      CLineBlocks& lines = document->control().lines;
      for (int i = 0; i < lines.GetCount(); ++i) {
        CLineBlock* line = lines.GetItem(i);
        if (i % 3 == 0) line->SetAlign(1, false);
        if (i % 5 == 0) line->SetFontSizeStep(1, false);
        if (i % 20 == 7) line->SetLineStyle(i % 40 == 7 ? 1 : 2);
      }
      document->control().Reformat(0, 0);
    }
  }
  return *document;
}

// Runs one step per iteration: prepare (untimed), step (timed), restore (untimed).
template <typename Prepare, typename Step, typename Restore>
void Steps(benchmark::State& state, const char* name, Prepare prepare, Step step, Restore restore,
           bool tagged = false) {
  const int paragraphs = static_cast<int>(state.range(0));
  KeystrokeDocument& d = tagged ? TaggedDocument(paragraphs) : KeystrokeDocument::Of(paragraphs);
  if (!d.ok()) {
    state.SkipWithError("document not ready");
    return;
  }
  double total = 0;
  for (auto _ : state) {
    prepare(d);
    const Clock::time_point start = Clock::now();
    const bool ok = step(d);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    total += seconds;
    if (!ok || !restore(d)) {
      state.SkipWithError("the step or its restoring failed");
      return;
    }
    if (d.control().lines.GetCount() != paragraphs) {
      state.SkipWithError("the document was not restored");
      return;
    }
  }
  const double mean = total / static_cast<double>(state.iterations());
  if (paragraphs == 1000) SmallTimes()[name] = mean;
  const auto small = SmallTimes().find(name);
  if (paragraphs != 1000 && small != SmallTimes().end()) state.counters["x_1000"] = mean / small->second;
  state.counters["lines"] = paragraphs;
}

bool Undo(KeystrokeDocument& d) { return SendMessageW(d.window(), EM_UNDO, 0, 0) != 0; }
bool Key(KeystrokeDocument& d, BYTE key) {
  SendMessageW(d.window(), WM_KEYDOWN, key, 1);
  SendMessageW(d.window(), WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
  return true;
}
int Middle(KeystrokeDocument& d) { return d.lines() / 2; }
void CaretInMiddle(KeystrokeDocument& d) { d.PlaceCaret(Middle(d), 10); }
// A character typed in the middle: what the undo and redo steps take back.
void TypeInMiddle(KeystrokeDocument& d) {
  CaretInMiddle(d);
  SendMessageW(d.window(), WM_CHAR, 'x', 1);
}
bool NothingToRestore(KeystrokeDocument&) { return true; }

void BM_EnterInMiddle(benchmark::State& state) {
  Steps(
      state, "enter", CaretInMiddle, [](KeystrokeDocument& d) { return Key(d, VK_RETURN); }, Undo);
}

void BM_BackspaceJoiningLines(benchmark::State& state) {
  Steps(
      state, "backspace", [](KeystrokeDocument& d) { d.PlaceCaret(Middle(d), 0); },
      [](KeystrokeDocument& d) { return Key(d, VK_BACK); }, Undo);
}

void BM_UndoOneCharacter(benchmark::State& state) {
  Steps(state, "undo", TypeInMiddle, Undo, NothingToRestore);
}

void BM_RedoOneCharacter(benchmark::State& state) {
  Steps(
      state, "redo",
      [](KeystrokeDocument& d) {
        TypeInMiddle(d);
        Undo(d);
      },
      [](KeystrokeDocument& d) { return SendMessageW(d.window(), QLM_REDO, 0, 0) != 0; }, Undo);
}

// The pass repaints what it moved before the message returns (UpdateWindow), so the
// step's time holds the painting of the changed line.
void BM_TypeCharacterRepainted(benchmark::State& state) {
  Steps(
      state, "type",
      [](KeystrokeDocument& d) {
        CaretInMiddle(d);
        UpdateWindow(d.window());  // nothing left to paint from the preparation
      },
      [](KeystrokeDocument& d) {
        SendMessageW(d.window(), WM_CHAR, 'x', 1);
        UpdateWindow(d.window());
        return true;
      },
      Undo);
}

void BM_TaggedTypeCharacter(benchmark::State& state) {
  Steps(
      state, "tagged type", CaretInMiddle,
      [](KeystrokeDocument& d) {
        SendMessageW(d.window(), WM_CHAR, 'x', 1);
        return true;
      },
      Undo, true);
}

void BM_TaggedUndoOneCharacter(benchmark::State& state) {
  Steps(state, "tagged undo", TypeInMiddle, Undo, NothingToRestore, true);
}

std::string Utf16Block(std::u16string_view text) {
  std::string bytes;
  for (char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  bytes.append(2, '\0');
  return bytes;
}

// Puts the markup of the keystroke document of `paragraphs` paragraphs on the clipboard.
bool PublishParagraphs(int paragraphs) {
  static int published = 0;
  if (published == paragraphs) return true;
  KeystrokeDocument source(paragraphs);
  xml::Document saved;
  if (!source.ok() || SendMessageW(source.window(), QLM_SAVEDOCUMENT, 0, reinterpret_cast<LPARAM>(&saved)) == 0 ||
      OpenClipboard(nullptr) == FALSE) {
    return false;
  }
  EmptyClipboard();
  const bool set =
      SetClipboardBytes(RegisterClipboardFormatW(kOmlDataFormatUnicodeName), Utf16Block(saved.asNode().xml())) != FALSE;
  if (CloseClipboard() == FALSE || !set) return false;
  published = paragraphs;
  return true;
}

bool Paste(KeystrokeDocument& d) { return SendMessageW(d.window(), WM_PASTE, 0, 0) != 0; }

void BM_PasteOneParagraph(benchmark::State& state) {
  if (!PublishParagraphs(1)) {
    state.SkipWithError("clipboard not ready");
    return;
  }
  Steps(state, "paste", CaretInMiddle, Paste, Undo);
}

// The argument: paragraphs pasted into the middle of the 1,000-paragraph document.
void BM_PasteParagraphs(benchmark::State& state) {
  const int pasted = static_cast<int>(state.range(0));
  if (!PublishParagraphs(pasted)) {
    state.SkipWithError("clipboard not ready");
    return;
  }
  KeystrokeDocument& d = KeystrokeDocument::Of(1000);
  if (!d.ok()) {
    state.SkipWithError("document not ready");
    return;
  }
  double total = 0;
  for (auto _ : state) {
    CaretInMiddle(d);
    const Clock::time_point start = Clock::now();
    const bool ok = Paste(d);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    total += seconds;
    if (!ok || !Undo(d) || d.control().lines.GetCount() != 1000) {
      state.SkipWithError("the paste or its undo failed");
      return;
    }
  }
  state.counters["us_per_line"] = total / static_cast<double>(state.iterations()) / pasted * 1e6;
}

BENCHMARK(BM_EnterInMiddle)->Arg(1000)->Arg(80000)->Iterations(20)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BackspaceJoiningLines)
    ->Arg(1000)
    ->Arg(80000)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UndoOneCharacter)->Arg(1000)->Arg(80000)->Iterations(20)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RedoOneCharacter)->Arg(1000)->Arg(80000)->Iterations(20)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypeCharacterRepainted)
    ->Arg(1000)
    ->Arg(80000)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TaggedTypeCharacter)
    ->Arg(1000)
    ->Arg(80000)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TaggedUndoOneCharacter)
    ->Arg(1000)
    ->Arg(80000)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PasteOneParagraph)->Arg(1000)->Arg(80000)->Iterations(20)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PasteParagraphs)
    ->Arg(100)
    ->Arg(400)
    ->Arg(1600)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
