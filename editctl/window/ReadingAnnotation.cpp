// The reading command: a run of characters gets a reading the speech engine says
// instead (a `span` with `yomi`), has its reading changed, or loses it. The change is
// markup put back over the nodes through the insertion core, so it is one undo step.
#include <string>
#include <string_view>

#include "editctl/dialogs/YomiSettingDialog.h"
#include "editctl/base/UiLanguage.h"
#include "editctl/markup/ParagraphWriter.h"
#include "editctl/model/CharNode.h"
#include "editctl/model/CharNodes.h"
#include "editctl/window/AnnotationRuns.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/PrivateMessages.h"
#include "editctl/window/SpanFragments.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/OwnerWindow.h"
#include "platform/win/Messages.h"
#include "platform/win/UiText.h"
#include "platform/xml/Document.h"

namespace {

enum class Text { ManyReadings, Confirm, VoiceInRange };
constexpr UiTextA kTexts[] = {
    {"選択範囲に複数の読み指定が有ります。\n全ての読み指定を削除しますか？",
     "The selection holds several readings.\nRemove all of them?"},
    {"確認", "Confirm"},
    {"声設定された範囲に読み指定をすることはできません！\n範囲指定をしなおしてください。",
     "A range with a voice setting cannot be given a reading.\nSelect the range again."},
};

std::string Words(Text which) { return std::string(UiTextOf(kTexts, which).In(IsJapaneseThreadLocale())); }

constexpr std::string_view kReadingSpans = ".//span[@yomi]";
constexpr std::u16string_view kAccentOff = u"0";

// The node or its nearest owner that carries a reading; null when none.
CCharNode* ReadingAround(CCharNode* node) {
  while (node != nullptr && !node->HasYomi()) node = node->GetParentNode();
  return node;
}

// The caret stands in a voice setting with no reading span between: no reading there.
bool InVoiceSetting(const CCharNode* caret) {
  if (HasSpanKey(caret, "voice")) return true;
  for (const CCharNode* n = caret->GetParentNode(); n != nullptr; n = n->GetParentNode()) {
    if (n->HasYomi()) return false;
    if (HasSpanKey(n, "voice")) return true;
  }
  return false;
}

// [start, end) of start's sequence written as a `p` (end null: to the sequence's end).
bool WriteRange(const CCharNode& start, const CCharNode* end, xml::Document& doc, xml::Node& p) {
  if (start.parent == nullptr) return false;
  const int to = end != nullptr && end->parent == start.parent ? end->index : -1;
  return MakeParagraphElement(*start.parent, p, doc, start.index, to, WriterOptions{}) == 0;
}

// Says whether the reading was set, changed or removed.
void SayReadingChange(const CEditCtrl& c, bool had, const std::u16string& reading) {
  if (reading.empty()) {
    SayAnnotationDone(c, AnnotationDone::ReadingRemoved);
  } else if (had) {
    SayAnnotation(c, AnnotationSaid::ReadingChanged);
  } else {
    SayAnnotationDone(c, AnnotationDone::ReadingSet);
  }
}

}  // namespace

bool CEditCtrl::FindReadingTarget(CCharNode*& start, CCharNode*& end) {
  start = GetSelectionStart();
  end = GetSelectionEnd();
  if (start == nullptr || end == nullptr) return false;
  while (end != nullptr && start->GetLevel(true) < end->GetLevel(true)) end = end->GetParentNode();
  if (end == nullptr) return false;
  if (end != GetSelectionEnd()) end = NextSibling(*end);
  if (start->GetLineBlock() != (end != nullptr ? end->GetLineBlock() : nullptr)) {
    end = start->parent != nullptr ? start->parent->GetLast() : nullptr;
  }
  if (CCharNode* reading = ReadingAround(start)) {
    start = reading;
    end = NextSibling(*reading);
    return end != nullptr;
  }
  if (start != end) return end != nullptr;
  // No selection: the run of CJK characters from the caret.
  if (!start->IsCjkChar()) return false;
  for (end = NextSibling(*start); end != nullptr && end->IsCjkChar();) end = NextSibling(*end);
  return end != nullptr;
}

Applied CEditCtrl::PutReading(const AnnotationRange& range, const std::u16string& reading, bool accent,
                              bool record) {
  CCharNode* start = range.start;
  CCharNode* end = range.end;
  if (start == nullptr || (styleFlags & QLS_READONLY) != 0) return Applied::Failed;
  xml::Document doc;
  xml::Node p;
  if (start->HasYomi()) {
    const CCharNodes* content = start->links.FindLink(LK_SPAN);
    if (content == nullptr) return Applied::Failed;
    const std::u16string* now = start->SpanData()->GetValue("yomi");
    const bool accentNow = !start->SpanData()->HasValue("accent_control", kAccentOff);
    if (now != nullptr && *now == reading && accentNow == accent) return Applied::Unchanged;
    if (MakeParagraphElement(*content, p, doc, 0, -1, WriterOptions{}) != 0) return Applied::Failed;
    end = NextSibling(*start);
  } else {
    if (reading.empty()) return Applied::Failed;
    if (!WriteRange(*start, end, doc, p)) return Applied::Failed;
  }
  if (!reading.empty()) {
    UnwrapSpans(p, kReadingSpans);  // one reading: the inner ones go
    xml::Node span = SpanAround(doc, p);
    span.setAttribute(std::u16string_view(u"yomi"), reading);
    if (!accent) span.setAttribute(std::u16string_view(u"accent_control"), kAccentOff);
    p.appendChild(span);
  }
  SetSelection(start, end, 0, 0);
  return InsertFragment(kInsertAtCaret, p, record, nullptr, record) != 0 ? Applied::Changed : Applied::Failed;
}

bool CEditCtrl::ApplyReading(CCharNode* start, CCharNode* end, const std::u16string& reading, bool accent) {
  const bool had = start != nullptr && start->HasYomi();
  const Applied done = PutReading({start, end}, reading, accent, true);
  if (done == Applied::Changed) SayReadingChange(*this, had, reading);
  return done != Applied::Failed;
}

namespace {

// Where the next place with the reading's characters is: inside a reading (or a ruby)
// only when the whole reading holds just those characters, and then the reading whole.
AnnotationRange NextReadingTarget(const AnnotationPattern& pattern, CCharNode* node, CCharNode* last) {
  CCharNode* owner = node->GetParentNode();
  if (owner != nullptr && (owner->IsRubyBox() || owner->HasYomi())) {
    if (CCharNode* reading = ReadingAround(owner)) {
      const CCharNodes* content = reading->links.FindLink(LK_SPAN);
      if (content == nullptr || SequenceText(*content) != pattern.Text()) return {};
      node = reading;
      owner = reading->GetParentNode();
    }
  }
  if (owner != nullptr && owner->IsRubyBox()) {
    node = owner;
    owner = node->GetParentNode();
  }
  if (owner != nullptr && owner->HasYomi()) return {owner, NextSibling(*owner)};
  CCharNode* end = NextSibling(*last);
  if (end == nullptr) end = last;
  if (end->GetParentNode() == node) end = NextSibling(*node);
  return {node, end};
}

// Apply all: a reading whose characters are just the pattern is changed whole; other
// readings holding them are passed by.
AnnotationRange EveryReadingTarget(const AnnotationPattern& pattern, CCharNode* node, CCharNode* last) {
  CCharNode* owner = node->GetParentNode();
  if (owner != nullptr && owner->HasYomi()) {
    const CCharNodes* content = owner->links.FindLink(LK_SPAN);
    if (content == nullptr || !pattern.IsWhole(*content)) return {};
    return {owner, NextSibling(*owner)};
  }
  CCharNode* end = NextSibling(*last);
  return {node, end != nullptr ? end : last};
}

}  // namespace

bool CEditCtrl::OnYomiCommand() {
  if (caretNode == nullptr || (styleFlags & QLS_READONLY) != 0 || InVoiceSetting(caretNode)) return false;
  const CaretReturn caretBefore(*this);

  // Several readings selected: offered to be removed all at once, and no dialog.
  xml::Node selected;
  if (HasSelection() && GetSelectionXml(&selected)) {
    const std::size_t readings = selected.selectNodes(kReadingSpans).length();
    if (readings >= 2) {
      if (MessageBoxA(hwnd, Words(Text::ManyReadings).c_str(), Words(Text::Confirm).c_str(),
                      MB_ICONQUESTION | MB_YESNO) == IDYES) {
        UnwrapSpans(selected, kReadingSpans);
        if (PutSelectionBack(*this, selected)) SayAnnotationDone(*this, AnnotationDone::ReadingsRemoved);
      }
      return false;
    }
  }

  CCharNode* start = nullptr;
  CCharNode* end = nullptr;
  if (!FindReadingTarget(start, end)) return false;
  xml::Document doc;
  xml::Node shown;
  const bool annotated = start->HasYomi();
  const CCharNodes* content = annotated ? start->links.FindLink(LK_SPAN) : nullptr;
  if (annotated ? content == nullptr || MakeParagraphElement(*content, shown, doc, 0, -1, WriterOptions{}) != 0
                : !WriteRange(*start, end, doc, shown)) {
    return false;
  }
  if (!shown.selectSingleNode(std::string_view(".//span[@voice]")).isNull()) {
    MessageBoxA(hwnd, Words(Text::VoiceInRange).c_str(), nullptr, MB_ICONERROR);
    return false;
  }
  std::u16string reading;
  bool accent = true;
  if (annotated) {
    if (const std::u16string* now = start->SpanData()->GetValue("yomi")) reading = *now;
    accent = !start->SpanData()->HasValue("accent_control", kAccentOff);
  }
  AnnotationSession run;
  if (annotated) {
    run.pattern.Assign(*content, 0, -1, true);
  } else {
    run.pattern.Assign(*start->parent, start->index, end->parent == start->parent ? end->index : -1, true);
  }
  run.target = {start, end};
  run.from = end;
  SetSelection(end, start, 0, 0);

  CYomiSettingDialog dialog(shown.text(), reading, ui::ResolveOwner(hwnd), accent);
  dialog.SetActions({
      .apply =
          [&](const std::u16string& text) {
            if (run.target.start == nullptr) return false;
            const bool had = run.target.start->HasYomi();
            const Applied done = PutReading(run.target, text, dialog.Accent(), true);
            if (done == Applied::Failed) return false;
            run.Done(*this, done);
            if (done == Applied::Changed) SayReadingChange(*this, had, text);
            return true;
          },
      .findNext =
          [&] {
            const auto rule = [&](CCharNode* n, CCharNode* l) { return NextReadingTarget(run.pattern, n, l); };
            return run.FindNext(*this, rule, QLN_YOMINOTFOUND, dialog.Reading());
          },
      .applyAll =
          [&](const std::u16string& text) {
            const auto rule = [&](CCharNode* n, CCharNode* l) { return EveryReadingTarget(run.pattern, n, l); };
            const bool accentNow = dialog.Accent();
            return run.ApplyAll(
                *this, rule, [&](const AnnotationRange& r) { return PutReading(r, text, accentNow, false); },
                QLN_YOMIOTHERDOCUMENTS, text);
          },
  });
  if (dialog.DoModal() != IDOK) return false;
  caretBefore.Restore(*this);
  return true;
}
