#include "editctl/window/SpokenTexts.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "editctl/markup/LineBodyIO.h"
#include "editctl/markup/NodeWriter.h"
#include "editctl/markup/SpokenPhrases.h"
#include "editctl/model/CharNode.h"
#include "editctl/model/LineBlock.h"
#include "editctl/tables/TabTableReading.h"
#include "editctl/window/EchoTexts.h"
#include "editctl/window/EditCtrl.h"
#include "platform/codetable/CodeData.h"
#include "platform/text/Encoding.h"
#include "platform/win/VirtualKeys.h"
#include "platform/xml/Document.h"
#include "speech/ReadStrings.h"
#include "speech/ReadingExports.h"
#include "speech/SpeechLibrary.h"
#include "speech/SpeechOutput.h"

namespace {

bool speechStarted = false;

int ReadTabTable(CCharNode* caret, int command) { return ReadTableAloud(caret, command) ? 1 : 0; }
TableReadingHook tableReadingHook = ReadTabTable;

// What each reading command does: commands 1 to 40 by this table, every other one
// nothing.
enum class ReadCase : std::uint8_t { None, Click, End, Home, Left, UpOrDown, Right };
constexpr std::array<ReadCase, 41> kReadCases = [] {
  std::array<ReadCase, 41> cases{};
  cases[VK_LBUTTON] = ReadCase::Click;
  cases[VK_END] = ReadCase::End;
  cases[VK_HOME] = ReadCase::Home;
  cases[VK_LEFT] = ReadCase::Left;
  cases[VK_UP] = ReadCase::UpOrDown;
  cases[VK_RIGHT] = ReadCase::Right;
  cases[VK_DOWN] = ReadCase::UpOrDown;
  return cases;
}();

// What joins the lines of the whole-document reading: a pause.
constexpr std::u16string_view kLineJoiner = u" ,,, ";

std::u16string Text(const char16_t* string) { return string != nullptr ? std::u16string(string) : std::u16string(); }

void Say(const std::u16string& text) { OrvaneVXR_ReadTextW(text.c_str(), 0, 1); }

int ReadTable(CCharNode* caret, int command) {
  return tableReadingHook != nullptr ? tableReadingHook(caret, command) : 0;
}

// The text a node of a TeX run reads as: a HalfSpace as a pause (long in a formula, short
// in text), a code by its reading, anything else (and the backslash) as itself.
std::u16string RunText(const CCharNode& node) {
  if (const tagCODEDATA* record = node.GetCodeDataForDisplay(false);
      record != nullptr && record->entityName != nullptr && std::string_view(record->entityName) == "HalfSpace") {
    return EchoWord(node.kind == NK_MATHTEX ? EchoText::LongPause : EchoText::ShortPause);
  }
  if (node.GetCharCode() != U'\\') {
    if (const tagCODEDATA* display = node.GetCodeDataForDisplay(true)) return OrvaneVXR_CodeToString(display->code);
  }
  int length = 0;
  const char16_t* own = node.GetUnicodeText(&length);
  return own != nullptr ? std::u16string(own, static_cast<std::size_t>(length)) : std::u16string();
}

bool OtherKindOrNone(const CCharNode* neighbour, const CCharNode& node) {
  return neighbour == nullptr || neighbour->GetEffectiveKind() != node.GetEffectiveKind();
}

// A node of a TeX run with the words that open and close the run, when the caret enters
// it: entering from the side of `before` opens it, and the run closes on the side of
// `after`.
std::u16string RunTextWithMarks(const CCharNode& node, const CCharNode* opening, const CCharNode* closing) {
  std::u16string text;
  if (OtherKindOrNone(opening, node)) text += Text(QRDSTR_ReadTexStart);
  text += RunText(node);
  if (OtherKindOrNone(closing, node)) text += Text(QRDSTR_ReadTexEnd);
  return text;
}

// The inside phrase of a caret that entered a structure; the node itself when the part
// has no phrase (a cell of an array), so that the move is never silent.
void SayInsidePhraseOrNode(CCharNode* caret, const CLineBlock& line, bool byWord, bool withFontStyle) {
  const std::u16string phrase = BuildInsidePhrase(caret);
  if (!phrase.empty()) {
    Say(phrase);
  } else {
    ReadNodeAtCaret(caret, line, byWord, false, withFontStyle);
  }
}

// The first node of a structure's part, reached from its left: the part's phrase and the
// node's own reading without its scripts.
void SayEnteredFromLeft(CCharNode* caret) {
  std::u16string text = BuildInsidePhrase(caret);
  xml::Node written;
  if (GetNodeXml(*caret, written, xml::Document::null(), true, DocumentReadingOptions()) == 0 && !written.isNull()) {
    for (const xml::Node& link : written.selectNodes(std::string_view("MathLink|mlink"))) written.removeChild(link);
    xml::Node reading;
    if (OrvaneVXR_GetReadString(written, &reading, 1)) {
      if (const xml::Node value = reading.selectSingleNode(std::string_view("text()")); !value.isNull()) {
        if (!text.empty()) text += u' ';
        text += value.nodeValue();
      }
    }
  }
  Say(text);
}

// A highlight mark at the caret by its kind; false when the node is none.
bool SayHighlightMark(const CCharNode& node) {
  if (node.GetReadControl(nullptr)) {
    Say(EchoWord(EchoText::HighlightSplit));
  } else if (node.HasFlagBit26()) {
    Say(EchoWord(EchoText::HighlightCombine));
  } else {
    return false;
  }
  return true;
}

int ReadUpOrDown(CCharNode* caret, CLineBlock& line, int command, bool byWord, bool click) {
  const bool inLine = caret->parent == &line;
  if (!click && !(inLine && caret->index == 0) && ReadTable(caret, command) != 0) return 1;
  if (inLine) {
    // A caret in the middle of a wrapped row reads from the row's start.
    if (!click) {
      while (!line.IsRowStart(caret->flatIndex)) {
        CCharNode* previous = caret->GetPrev(false, false);
        if (previous == nullptr) break;
        caret = previous;
      }
    }
    ReadLineFromNode(caret, true);
    return 0;
  }
  SayInsidePhraseOrNode(caret, line, byWord, false);
  return 0;
}

int ReadLeft(CCharNode* caret, CLineBlock& line, bool byWord, bool withFontStyle) {
  if (ReadTable(caret, VK_LEFT) != 0) return 1;
  if (caret->GetDisplayLevel() == 0 && caret == line.GetLast()) {
    OrvaneVXR_ReadTextA("", 0, 1);  // back onto a line's end: silence, as the previous reading ends
  } else if (caret->GetDisplayLevel() != 0 && caret == caret->parent->GetLast()) {
    SayInsidePhraseOrNode(caret, line, byWord, withFontStyle);
  } else if (caret->IsKind1Or5()) {
    Say(RunTextWithMarks(*caret, caret->GetNext(false, false), caret->GetPrev(false, false)));
  } else if ((caret->flags & NF_READCONTROL_MASK) == 0) {
    ReadNodeAtCaret(caret, line, byWord, false, withFontStyle);
  } else {
    SayHighlightMark(*caret);
  }
  return 0;
}

int ReadRight(CCharNode* caret, CLineBlock& line, bool byWord) {
  if (ReadTable(caret, VK_RIGHT) != 0) return 1;
  if (caret->GetDisplayLevel() != 0 && caret->index == 0) {
    SayEnteredFromLeft(caret);
    return 0;
  }
  switch (caret->GetCharCode()) {
    case U' ': {
      if (SayHighlightMark(*caret)) break;
      std::u16string blank = text::Utf8ToUtf16(SpokenReadingTextOf(" "));
      if (blank.empty()) blank = Text(QRDSTR_Space);
      Say(BuildEndPhrase(caret) + blank);
      break;
    }
    case U'\r':
      Say(BuildEndPhrase(caret) + Text(caret->parent->GetCount() == 1 ? QRDSTR_BlankLine : QRDSTR_EndOfLine));
      break;
    default:
      if (caret->IsKind1Or5()) {
        Say(RunTextWithMarks(*caret, caret->GetPrev(false, false), caret->GetNext(false, false)));
      } else {
        ReadNodeAtCaret(caret, line, byWord, true, false);
      }
      break;
  }
  return 0;
}

// A selection end as the line holds it: the top-level node it lies in.
CCharNode* TopLevelEnd(CCharNode* node) {
  while (node != nullptr && node->GetLevel(false) > 0 && node->GetParentNode() != nullptr) {
    node = node->GetParentNode();
  }
  return node;
}

// The read mode set for a scope and put back on every way out.
class ReadModeScope {
 public:
  explicit ReadModeScope(int mode) : previous_(OrvaneVXR_GetReadMode()) {
    if (previous_ != mode) OrvaneVXR_SetReadMode(mode, 0);
  }
  ~ReadModeScope() {
    if (OrvaneVXR_GetReadMode() != previous_) OrvaneVXR_SetReadMode(previous_, 0);
  }
  ReadModeScope(const ReadModeScope&) = delete;
  ReadModeScope& operator=(const ReadModeScope&) = delete;

 private:
  int previous_;
};

}  // namespace

TableReadingHook SetTableReadingHook(TableReadingHook hook) {
  const TableReadingHook previous = tableReadingHook;
  tableReadingHook = hook;
  return previous;
}

void TogglePlainReadMode() {
  OrvaneVXR_SetReadMode(OrvaneVXR_GetReadMode() == kReadModePlain ? kReadModeDetailed : kReadModePlain, 1);
}

int InitializeSpeech() {
  const int started = OrvaneVXR_Initialize(0);
  speechStarted = started != 0;
  return started;
}

void TerminateSpeech() {
  speechStarted = false;
  OrvaneVXR_Terminate(1);
}

bool IsSpeechStarted() { return speechStarted; }

void ReadCaretCharInDetail(CEditCtrl& control) {
  const ReadModeScope detailed(kReadModeDetailed);
  // On a line's end the character at the caret is the end itself, said as Right says it
  // (Left onto a line's end reads nothing).
  const CCharNode* caret = control.GetSelectionEnd();
  const CCharNodes* line = caret != nullptr ? caret->GetLineBlock() : nullptr;
  const bool atLineEnd = line != nullptr && caret->GetDisplayLevel() == 0 && caret == line->GetLast();
  control.ReadAloud(atLineEnd ? VK_RIGHT : VK_LEFT, false, true);
}

int CEditCtrl::ReadAloud(int command, bool byWord, bool withFontStyle) {
  const ReadCase readCase = command >= 0 && command < static_cast<int>(kReadCases.size())
                                ? kReadCases[static_cast<std::size_t>(command)]
                                : ReadCase::None;
  const int homeResult = readCase == ReadCase::Home ? 1 : 0;
  CCharNode* caret = GetSelectionEnd();
  if (readCase == ReadCase::None || caret == nullptr || !speechStarted) return homeResult;
  auto* line = static_cast<CLineBlock*>(caret->GetLineBlock());
  if (line == nullptr) return homeResult;
  line->GetFlatCount();  // flat positions and rows are read below: collect them when an edit cleared them

  switch (readCase) {
    case ReadCase::End:
      if (caret == line->GetRowEnd(nullptr)) Say(Text(QRDSTR_EndOfLine));
      return 0;
    case ReadCase::Home:
      if (line->IsRowStart(caret->flatIndex)) ReadLineFromNode(caret, false);
      return 1;
    case ReadCase::Click:
      if (caret == line->GetRowEnd(nullptr)) {
        caret = line->GetRowStart(nullptr);
      } else {
        caret = TopLevelEnd(caret);
      }
      return ReadUpOrDown(caret, *line, command, byWord, true);
    case ReadCase::UpOrDown: return ReadUpOrDown(caret, *line, command, byWord, false);
    case ReadCase::Left: return ReadLeft(caret, *line, byWord, withFontStyle);
    case ReadCase::Right: return ReadRight(caret, *line, byWord);
    case ReadCase::None: break;
  }
  return 0;
}

int CEditCtrl::ReadWholeDocument() {
  if (!speechStarted) return 0;
  xml::Document doc;
  xml::Node whole;
  for (int i = 0; i < lines.GetCount(); ++i) {
    const CLineBlock* line = lines.GetItem(i);
    xml::Node p;
    if (line == nullptr || WriteParagraphAttributes(*line, p, doc, -1, -1, ParagraphReadingOptions()) != 0 ||
        p.isNull()) {
      continue;
    }
    if (whole.isNull()) {
      whole = p;
      continue;
    }
    whole.appendChild(doc.createTextNode(kLineJoiner));
    while (const xml::Node child = p.firstChild()) whole.appendChild(child);
  }
  if (whole.isNull() || whole.firstChild().isNull()) return 0;
  // The lines are one reading: only the last says the end of its line (the joiner
  // pauses between the others).
  const xml::NodeList lineEnds = whole.selectNodes(std::string_view("./read[@end_of_line]"));
  for (std::size_t k = 0; k + 1 < lineEnds.length(); ++k) {
    xml::Node unit = lineEnds.item(k);
    unit.removeAttribute(std::string_view("end_of_line"));
  }
  // A long run of pauses would hold the reading up: past the first ones they read as
  // line breaks.
  const xml::NodeList halfSpaces = whole.selectNodes(std::string_view(".//pause | .//char[text()='HalfSpace']"));
  for (std::size_t k = kMostHalfSpacesRead; k < halfSpaces.length(); ++k) {
    const xml::Node halfSpace = halfSpaces.item(k);
    halfSpace.parentNode().replaceChild(doc.createElement(std::string_view("br")), halfSpace);
  }
  OrvaneVXR_ReadA(whole, 0, nullptr, 1);
  return 0;
}

int CEditCtrl::ReadSelectionInLine() {
  if (!speechStarted) return 0;
  const CCharNode* first = TopLevelEnd(caretNode);
  const CCharNode* second = TopLevelEnd(anchorNode);
  if (first == nullptr || second == nullptr || first->parent != second->parent) return 0;
  const auto* line = static_cast<const CLineBlock*>(first->GetLineBlock());
  if (line == nullptr || first->parent != line) return 0;
  int start = std::min(first->index, second->index);
  int end = std::max(first->index, second->index);
  if (first == second) {
    if (const CCharNode* next = first->GetNext(false, false)) end = next->index;
  }
  xml::Node p;
  const int written = WriteParagraphAttributes(*line, p, xml::Document::null(), start, end, ParagraphReadingOptions());
  if (written != 0 || p.isNull()) return 0;
  OrvaneVXR_ReadA(p, 0, nullptr, 1);
  return 0;
}
