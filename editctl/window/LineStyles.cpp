// Line styles and line tags of the selected lines, the context menu's tag commands, the index
// builder and the title line query.
//
// Runs of lines sharing a style: with line tags enabled every line belongs to a run; its first line
// carries the style with group mark 0 (1 when the run is one line), its inside lines carry no style
// (mark 3) and its last line repeats the style (mark 2). CLineBlocks::RenumberStyles ends a run at
// the next run start, so a change here only decides which lines start a run: the lines it styles,
// and the line after them when it was inside a run that must go on in its own style. Without line
// tags each line simply carries its style.
//
// What must stay true: every change is one undo step that gives back the lines exactly (the page
// break a slide title adds included), and every style number that indexes the tag tables is
// checked at both ends first.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "editctl/base/StyleTags.h"
#include "editctl/base/TextHelpers.h"
#include "editctl/base/UiLanguage.h"
#include "editctl/markup/LineBodyIO.h"
#include "editctl/model/CharNode.h"
#include "editctl/model/LineBlock.h"
#include "editctl/model/LineBlocks.h"
#include "editctl/window/EchoTexts.h"
#include "editctl/window/EditCtrl.h"
#include "platform/codetable/CodeData.h"
#include "platform/text/CharClass.h"
#include "platform/text/Encoding.h"
#include "platform/win/UiText.h"
#include "platform/xml/Document.h"
#include "platform/xml/DomError.h"

namespace {

constexpr int kSlideTitleStyle = 4;
constexpr int kLastHeadingStyle = 3;

// The context menu's line-style commands: 7200 clears the line style, 7300 takes the character
// box out; between them the line tags (style = command - 7189), then the word tags (box kind =
// command - 7186 - the number of line tags).
constexpr int kClearLineStyleCommand = 7200;
constexpr int kRemoveCharacterBoxCommand = 7300;
constexpr int kLineTagCommandBase = 7189;
constexpr int kWordTagCommandBase = 7186;
constexpr int kFirstWordTagBoxKind = 15;

// The tag names of the index: the Japanese style tag file's and its English variant's.
constexpr std::array<std::string_view, 2> kIndexTagNames = {"索引", "Index"};
constexpr std::string_view kIndexHeadingBoxStyle = "索引見出し";
constexpr std::string_view kIndexPagesBoxStyle = "索引ページ番号";
constexpr int kIndexMaxIndent = 2;

enum class Said : unsigned char {
  Set,
  Cleared,
  SlideTitleCleared,
  Unchanged,
  IndexBuiltOne,
  IndexBuilt,
  LastUsedTag,
  CharacterCleared,
  CharacterUnchanged,
};
constexpr UiText kSaid[] = {
    {u"%sに設定しました", u"%s set"},
    {u"行の設定を解除しました", u"Line style cleared"},
    {u"スライドタイトル行を解除しました", u"Slide title line cleared"},
    {u"行の設定は変わりません", u"Line style unchanged"},
    {u"1行の索引を作成しました", u"Index built for 1 line"},
    {u"%s行の索引を作成しました", u"Index built for %s lines"},
    {u"最後に使ったタグ ...", u"Last used tag ..."},
    {u"文字の設定を解除しました", u"Character style cleared"},
    {u"文字の設定は変わりません", u"Character style unchanged"},
};
constexpr UiText kSectionName = {u"セクション", u"Section "};
constexpr UiText kSlideTitleName = {u"スライドタイトル行", u"Slide title line"};

std::u16string SaidText(Said said, std::u16string_view detail = {}) {
  std::u16string text(UiTextOf(kSaid, said).In(IsJapaneseThreadLocale()));
  if (const std::size_t at = text.find(u"%s"); at != std::u16string::npos) text.replace(at, 2, detail);
  return text;
}

// The defined tags and the names met in documents, each count held to its table's size.
int DefinedTagCount() { return std::clamp(lineTagNameNumber, 0, static_cast<int>(lineTagName.size())); }
int UndefinedTagCount() { return std::clamp(undefineLineTagNumber, 0, static_cast<int>(undefineLineTagName.size())); }

// The tag name of a style number; null for a number that names no tag.
const std::string* TagNameOf(int style) {
  const int n = style - kFirstLineTagStyleNumber;
  if (n < 0) return nullptr;
  if (n < DefinedTagCount()) return &lineTagName[static_cast<std::size_t>(n)];
  const int undefined = n - DefinedTagCount();
  if (undefined < UndefinedTagCount()) return &undefineLineTagName[static_cast<std::size_t>(undefined)];
  return nullptr;
}

// A style the command sets: 0, a heading, the slide title, or a tag that names something. The group
// and list styles have commands of their own.
bool IsSettableStyle(int style) {
  return (style >= 0 && style <= kSlideTitleStyle) || TagNameOf(style) != nullptr;
}

// The styles that set the line's font size step.
bool IsSizedStyle(int style) { return style >= 1 && style <= kSlideTitleStyle; }

bool IsIndexTag(int style) {
  const std::string* name = TagNameOf(style);
  if (name == nullptr || style - kFirstLineTagStyleNumber >= DefinedTagCount()) return false;
  return std::find(kIndexTagNames.begin(), kIndexTagNames.end(), *name) != kIndexTagNames.end();
}

bool IsCentredTag(int style) {
  const std::string* name = TagNameOf(style);
  return name != nullptr && std::any_of(centerAlignLineTagName.begin(), centerAlignLineTagName.end(),
                                        [name](const std::string& c) { return text::EqualsIgnoreCase(c, *name); });
}

// The name a style is heard by.
std::u16string SpokenStyleName(int style) {
  if (style >= 1 && style <= kLastHeadingStyle) return std::u16string(kSectionName.In(IsJapaneseThreadLocale())) + static_cast<char16_t>(u'0' + style);
  if (style == kSlideTitleStyle) return std::u16string(kSlideTitleName.In(IsJapaneseThreadLocale()));
  const std::string* name = TagNameOf(style);
  return name != nullptr ? TagNameInInterface(*name) : std::u16string();
}

// The style the runs of a document with line tags use where no other is asked for.
int DefaultTagStyle() {
  return TagNameOf(nDefaultStyleNumber) != nullptr && nDefaultStyleNumber < kFirstLineTagStyleNumber + DefinedTagCount()
             ? nDefaultStyleNumber
             : 0;
}

bool IsRunStart(const CLineBlock& line) {
  return line.GetGroupMark() == kGroupMarkBegin || line.GetGroupMark() == kGroupMarkSingle;
}

// The style of the run holding line index: its start line's.
int RunStyleOf(const CLineBlocks& lines, int index) {
  for (int i = index; i >= 0; --i) {
    if (IsRunStart(*lines.GetItem(i))) return lines.GetItem(i)->GetLineStyle();
  }
  return 0;
}

struct LineState {
  int style, mark, align, step, pageMark;
  bool operator==(const LineState&) const = default;
};

std::vector<LineState> StatesOf(const CLineBlocks& lines) {
  std::vector<LineState> states;
  states.reserve(static_cast<std::size_t>(lines.GetCount()));
  for (int i = 0; i < lines.GetCount(); ++i) {
    const CLineBlock* line = lines.GetItem(i);
    states.push_back(
        {line->GetLineStyle(), line->GetGroupMark(), line->GetAlign(), line->GetFontSizeStep(), line->GetPageMark()});
  }
  return states;
}

CLineBlock* LineOf(const CCharNode* node) {
  return node != nullptr ? static_cast<CLineBlock*>(node->GetRootNode()->GetLineBlock()) : nullptr;
}

// Gives the lines first..last the style with line tags enabled: they join the runs of the same
// style before and after them, and a run they cut into goes on after them in its own style.
void ApplyTaggedRun(CLineBlocks& lines, int first, int last, int style) {
  CLineBlock* after = last + 1 < lines.GetCount() ? lines.GetItem(last + 1) : nullptr;
  const bool joinBefore = first > 0 && RunStyleOf(lines, first - 1) == style;
  const int afterStyle = after != nullptr ? RunStyleOf(lines, last + 1) : -1;
  const bool joinAfter = after != nullptr && afterStyle == style;
  for (int i = first; i <= last; ++i) {
    const bool start = i == first && !joinBefore;
    const bool end = i == last && !joinAfter;
    const int mark = start && end ? kGroupMarkSingle : start ? kGroupMarkBegin : end ? kGroupMarkEnd : kGroupMarkInside;
    lines.GetItem(i)->SetLineStyleAndGroupMark(start || end ? style : 0, mark);
  }
  if (after == nullptr) return;
  if (joinAfter && IsRunStart(*after)) {
    const bool single = after->GetGroupMark() == kGroupMarkSingle;
    after->SetLineStyleAndGroupMark(single ? style : 0, single ? kGroupMarkEnd : kGroupMarkInside);
  } else if (!joinAfter && !IsRunStart(*after)) {
    const bool end = after->GetGroupMark() == kGroupMarkEnd;
    after->SetLineStyleAndGroupMark(afterStyle, end ? kGroupMarkSingle : kGroupMarkBegin);
  }
}

// Clears the style from every run start but the one of line keep (line tags enabled).
void ClearOtherRuns(CLineBlocks& lines, int keep, int style) {
  int keptStart = keep;
  while (keptStart > 0 && !IsRunStart(*lines.GetItem(keptStart))) --keptStart;
  for (int i = 0; i < lines.GetCount(); ++i) {
    CLineBlock* line = lines.GetItem(i);
    if (i != keptStart && IsRunStart(*line) && line->GetLineStyle() == style) {
      line->SetLineStyleAndGroupMark(DefaultTagStyle(), line->GetGroupMark());
    }
  }
}

// The parts of a line's index entry, as top-level positions: the heading runs up to the first
// separator, the page numbers from the first node after it that is no separator, line end or comma
// to the line end. False for a line without page numbers.
bool IndexEntryParts(const CLineBlock& line, int* separator, int* pages) {
  int i = 0;
  while (i < line.GetCount() && !line.GetItem(i)->HasCodeFlag0010()) ++i;
  *separator = i;
  for (++i; i < line.GetCount(); ++i) {
    const CCharNode* node = line.GetItem(i);
    const bool comma = node->CodeData() != nullptr ? std::string_view(node->CodeData()->name) == "comma"
                                                  : node->GetCharCode() == U',';
    if (!node->HasCodeFlag0010() && !IsLineEndNode(node) && !comma) {
      *pages = i;
      return true;
    }
  }
  return false;
}

// The level of an index heading: its leading blanks (at most two) plus one.
int IndexLevel(const CLineBlock& line) {
  int blanks = 0;
  while (blanks < kIndexMaxIndent && blanks < line.GetCount()) {
    const char32_t ch = line.GetItem(blanks)->GetCharCode();
    if (ch != U' ' && ch != U'\u3000') break;
    ++blanks;
  }
  return blanks + 1;
}

}  // namespace

bool CEditCtrl::SetLineStyle(int style, bool exclusive, bool undo) {
  int first = 0;
  int last = 0;
  if (!GetSelectedLines(&first, &last)) return false;
  if ((styleFlags & QLS_READONLY) != 0 || !IsSettableStyle(style)) {
    SayEcho(*this, SaidText(Said::Unchanged));
    return false;
  }
  if (IsIndexTag(style)) return BuildIndex(first, last, undo);
  const bool tags = lines.LineTagsEnabled();
  if (tags) lines.RenumberStyles();
  const CLineBlock* caretLine = LineOf(caretNode);
  const int before = caretLine != nullptr ? caretLine->GetLineStyle() : 0;
  const std::string* tagName = TagNameOf(style);
  exclusive = exclusive && style != 0 && !(tagName != nullptr && IsTitleStyle(*tagName));
  // A slide title begins a page: the line before it ends one, unless it already does.
  CLineBlock* previous = style == kSlideTitleStyle && first > 0 ? lines.GetItem(first - 1) : nullptr;
  if (previous != nullptr && previous->GetPageMark() == kPageBreakAfter) previous = nullptr;

  // Kept for undo: every line when the change may reach beyond the selection.
  const bool whole = exclusive || tags;
  const int from = whole ? 0 : previous != nullptr ? first - 1 : first;
  const int to = whole ? lines.GetCount() - 1 : last;
  UndoRecord* record =
      undo ? undoManager.RecordLinesAndParagraphs(lines.GetItem(from)->GetFirst(), lines.GetItem(to)->GetLast()) : nullptr;
  const std::vector<LineState> old = StatesOf(lines);

  if (previous != nullptr) {
    previous->SetPageMark(kPageBreakAfter);
    previous->MarkChanged();
  }
  if (tags) {
    // With line tags no line is without a run: a cleared line takes the default style.
    const int applied = style == 0 ? DefaultTagStyle() : style;
    ApplyTaggedRun(lines, first, last, applied);
    lines.RenumberStyles();
    if (exclusive) {
      ClearOtherRuns(lines, first, style);
      lines.RenumberStyles();
    }
  } else {
    // Without line tags the group marks mean nothing: each line carries its style alone.
    for (int i = first; i <= last; ++i) lines.GetItem(i)->SetLineStyle(style);
    for (int i = 0; exclusive && i < lines.GetCount(); ++i) {
      if ((i < first || i > last) && lines.GetItem(i)->GetLineStyle() == style) lines.GetItem(i)->SetLineStyle(0);
    }
  }
  // A heading or slide title brought its own size; the line that is no longer one is plain again.
  for (int i = 0; i < lines.GetCount(); ++i) {
    CLineBlock* line = lines.GetItem(i);
    if (IsSizedStyle(old[static_cast<std::size_t>(i)].style) && !IsSizedStyle(line->GetLineStyle()))
      line->SetFontSizeStep(0, false);
  }
  if (IsCentredTag(style)) {
    for (int i = first; i <= last; ++i) lines.GetItem(i)->SetAlign(1, false);
  }

  const std::vector<LineState> now = StatesOf(lines);
  if (now == old) {
    if (record != nullptr) undoManager.DropRecord(record);
    SayEcho(*this, SaidText(Said::Unchanged));
    return false;
  }
  for (std::size_t i = 0; i < now.size(); ++i) {
    if (now[i] != old[i]) lines.GetItem(static_cast<int>(i))->MarkChanged();
  }
  FinishLineGroupChange();
  if (undo) UpdateWindow();
  if (style != 0) {
    SayEcho(*this, SaidText(Said::Set, SpokenStyleName(style)));
  } else {
    SayEcho(*this, SaidText(before == kSlideTitleStyle ? Said::SlideTitleCleared : Said::Cleared));
  }
  return true;
}

bool CEditCtrl::BuildIndex(int first, int last, bool undo) {
  CCharNode* const selectedCaret = caretNode;
  CCharNode* const selectedAnchor = anchorNode;
  UndoRecord* record =
      undo ? undoManager.RecordLinesAndParagraphs(lines.GetItem(first)->GetFirst(), lines.GetItem(last)->GetLast())
           : nullptr;
  // Wraps the line's top-level nodes [begin, end) in a box of the style; false when it could not.
  const auto wrap = [this](CLineBlock& line, int begin, int end, const std::string& style) {
    anchorNode = line.GetItem(begin);
    caretNode = line.GetItem(end);
    xml::Node part;
    if (!GetSelectionXml(&part) || part.isNull() || part.firstChild().isNull()) return false;
    try {
      xml::Document doc;
      if (!doc.loadXML(u"<p><box/></p>")) return false;
      xml::Node paragraph = doc.documentElement();
      xml::Node box = paragraph.firstChild();
      box.setAttribute(std::string_view("style"), std::string_view(style));
      const xml::Node content = part.firstChild();
      while (!content.firstChild().isNull()) box.appendChild(content.firstChild());
      return InsertFragment(kInsertAtCaret, paragraph, false, nullptr, false) != 0;
    } catch (const xml::DomError&) {
      return false;
    }
  };
  int built = 0;
  {
    EchoSilence silence(*this);  // the count below says what happened
    for (int l = last; l >= first; --l) {
      CLineBlock& line = *lines.GetItem(l);
      int separator = 0;
      int pages = 0;
      if (!IndexEntryParts(line, &separator, &pages)) continue;
      const int lineEnd = line.GetCount() - 1;
      const std::string heading = std::string(kIndexHeadingBoxStyle) + std::to_string(IndexLevel(line));
      // The page numbers first: the heading's positions before them stay as they are. The separators
      // stay between the two boxes, as a box keeps no line break inside it.
      const bool pagesBoxed = pages < lineEnd && wrap(line, pages, lineEnd, std::string(kIndexPagesBoxStyle));
      const bool headingBoxed = separator > 0 && wrap(line, 0, separator, heading);
      if (!pagesBoxed && !headingBoxed) continue;
      line.MarkChanged();
      ++built;
    }
  }
  caretNode = selectedCaret;
  anchorNode = selectedAnchor;
  if (built == 0) {
    if (record != nullptr) undoManager.DropRecord(record);
    SayEcho(*this, SaidText(Said::Unchanged));
    return false;
  }
  lines.RebuildAllFlatNodes();
  CCharNode* caret = lines.GetItem(last)->GetLast();
  caretNode = anchorNode = caret;
  FinishLineGroupChange();
  if (undo) UpdateWindow();
  SayEcho(*this, built == 1 ? SaidText(Said::IndexBuiltOne)
                            : SaidText(Said::IndexBuilt, text::Utf8ToUtf16(std::to_string(built))));
  return true;
}

bool CEditCtrl::OnLineStyleCommand(int command) {
  if (command < kClearLineStyleCommand || command > kRemoveCharacterBoxCommand) return false;
  lines.RenumberStyles();
  if (command == kClearLineStyleCommand) return SetLineStyle(0, false, true);
  if (command == kRemoveCharacterBoxCommand) return SetWordTagBox(0, u"");
  const CLineBlock* caretLine = LineOf(caretNode);
  const int caretStyle = caretLine != nullptr ? caretLine->GetLineStyle() : 0;
  const int style = command - kLineTagCommandBase;
  if (style < kFirstLineTagStyleNumber + DefinedTagCount()) {
    const std::string* name = TagNameOf(style);
    if (name == nullptr) return false;
    lastUsedTag = {command, text::Utf8ToUtf16(*name)};
    if (style == nPageNumberStyleIndex && caretStyle == style) return SetLineStyle(0, false, true);
    if (style == nTitleNumberStyleIndex) return SetLineStyle(caretStyle == style ? 0 : style, true, true);
    return SetLineStyle(style, false, true);
  }
  const int kind = command - kWordTagCommandBase - DefinedTagCount();
  const int word = kind - kFirstWordTagBoxKind;
  if (word < 0 || word >= std::min(wordTagNameNumber, static_cast<int>(wordTagName.size()))) return false;
  lastUsedTag = {command, text::Utf8ToUtf16(wordTagName[static_cast<std::size_t>(word)])};
  return SetWordTagBox(kind, lastUsedTag.text);
}

bool CEditCtrl::SetWordTagBox(int kind, const std::u16string& name) {
  // SetBoxStyle answers 0 after taking a box out as well as when it did nothing.
  const int before = GetBoxStyleAtSelection();
  int done = 0;
  {
    EchoSilence silence(*this);  // the result below is said instead of the boxed text's reading
    done = SetBoxStyle(kind, false);
  }
  const bool changed = kind != 0 ? done == kind : before != 0 && GetBoxStyleAtSelection() != before;
  if (!changed) {
    SayEcho(*this, SaidText(Said::CharacterUnchanged));
  } else {
    SayEcho(*this, kind != 0 ? SaidText(Said::Set, TagNameInInterface(text::Utf16ToUtf8(name)))
                              : SaidText(Said::CharacterCleared));
  }
  return changed;
}

std::u16string CEditCtrl::LastUsedTagItemText() const {
  return lastUsedTag.command == kNoLastUsedTag ? SaidText(Said::LastUsedTag)
                                                : TagNameInInterface(text::Utf16ToUtf8(lastUsedTag.text));
}

int CEditCtrl::GetTitleLine(xml::Node* out) {
  int found = -1;
  for (int i = 0; i < lines.GetCount() && found < 0; ++i) {
    const int style = lines.GetItem(i)->GetLineStyle();
    if (style >= kFirstLineTagStyleNumber && style == nTitleNumberStyleIndex) found = i;
  }
  for (int i = 0; i < lines.GetCount() && found < 0; ++i) {
    const CLineBlock* line = lines.GetItem(i);
    if (line->GetLineStyle() == nPageNumberStyleIndex && nPageNumberStyleIndex >= 0) continue;
    for (int k = 0; k < line->GetCount() && found < 0; ++k) {
      const CCharNode* node = line->GetItem(k);
      if (!IsLineEndNode(node) && !node->IsHtmlSpan()) found = i;
    }
  }
  if (found < 0 || out == nullptr) return found;
  try {
    xml::Document doc;
    xml::Node p;
    if (WriteParagraphAttributes(*lines.GetItem(found), p, doc, -1, -1, WriterOptions{}) == 0 && !p.isNull()) *out = p;
  } catch (const xml::DomError&) {
    // The index still says which line it is.
  }
  return found;
}
