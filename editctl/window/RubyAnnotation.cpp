// The ruby command: a run of base characters gets a ruby printed above it (a `ruby`
// with `rb` and `rt`, its level in `class`), has its ruby or level changed, or loses it.
// Each change is markup put back over the nodes through the insertion core, so it is
// one undo step; Apply all is one step for the whole run.
#include <string>
#include <string_view>

#include "editctl/base/UiLanguage.h"
#include "editctl/dialogs/RubySettingDialog.h"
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

enum class Text { ManyRubies, Confirm };
constexpr UiTextA kTexts[] = {
    {"選択範囲に複数のルビが有ります。\n全てのルビを削除しますか？",
     "The selection holds several rubies.\nRemove all of them?"},
    {"確認", "Confirm"},
};

std::string Words(Text which) { return std::string(UiTextOf(kTexts, which).In(IsJapaneseThreadLocale())); }

constexpr int kMixedKinds = 1;
constexpr int kNotTextOrMath = 2;

// Kinds 2 and 3 are text for a ruby.
int RubyKind(const CCharNode& node) {
  const int kind = node.GetEffectiveKind();
  return kind == 2 || kind == 3 ? NK_TEXT : kind;
}

CCharNodes* BaseOf(const CCharNode& ruby) { return ruby.links.FindLink(LK_UNDER); }

// The node lies in one of owner's child sequences, at any depth.
bool Inside(const CCharNode* node, const CCharNode* owner) {
  for (const CCharNode* n = node != nullptr ? node->GetParentNode() : nullptr; n != nullptr; n = n->GetParentNode()) {
    if (n == owner) return true;
  }
  return false;
}

// The level as the markup keeps it: `ruby_level_N`, 0 for "always shown"; no class for
// the automatic level.
void SetLevel(xml::Node& ruby, int level) {
  if (level == 0) {
    ruby.removeAttribute(std::string_view("class"));
    return;
  }
  const std::string value = "ruby_level_" + std::to_string(level == -1 ? 0 : level);
  ruby.setAttribute(std::string_view("class"), std::string_view(value));
}

bool WriteNodes(const CCharNodes& seq, int from, int to, xml::Document& doc, xml::Node& p) {
  return MakeParagraphElement(seq, p, doc, from, to, WriterOptions{}) == 0;
}

// The pattern is found again inside a ruby only as that ruby's whole base.
AnnotationRange NextRubyTarget(const AnnotationPattern& pattern, CCharNode* node, CCharNode* last, bool whole) {
  CCharNode* owner = node->GetParentNode();
  if (owner != nullptr && owner->HasYomi() && owner->GetParentNode() != nullptr &&
      owner->GetParentNode()->IsRubyBox()) {
    return {};
  }
  if (owner != nullptr && owner->IsRubyBox()) {
    if (whole && (BaseOf(*owner) == nullptr || !pattern.IsWhole(*BaseOf(*owner)))) return {};
    return {owner, NextSibling(*owner)};
  }
  CCharNode* end = NextSibling(*last);
  return {node, end != nullptr ? end : last};
}

}  // namespace

Applied CEditCtrl::PutRuby(const AnnotationRange& range, const std::u16string& ruby, int level, bool record) {
  CCharNode* start = range.start;
  CCharNode* end = range.end;
  if (start == nullptr || start->parent == nullptr || (styleFlags & QLS_READONLY) != 0) return Applied::Failed;
  xml::Document doc;
  xml::Node p;
  if (start->IsRubyBox()) {
    end = NextSibling(*start);
    const std::u16string now = start->RubyText().value_or(std::u16string());
    if (!ruby.empty() && now == ruby && start->RubyLevel() == level) return Applied::Unchanged;
    if (ruby.empty()) {
      // The base characters take the ruby's place.
      const CCharNodes* base = BaseOf(*start);
      if (base == nullptr || !WriteNodes(*base, 0, -1, doc, p)) return Applied::Failed;
    } else {
      if (!WriteNodes(*start->parent, start->index, start->index + 1, doc, p)) return Applied::Failed;
      xml::Node element = p.selectSingleNode(std::string_view(".//ruby"));
      xml::Node text = element.isNull() ? xml::Node() : element.selectSingleNode(std::string_view("rt"));
      if (text.isNull()) return Applied::Failed;
      text.setText(std::u16string_view(ruby));
      SetLevel(element, level);
    }
  } else {
    if (ruby.empty()) return Applied::Failed;
    const int to = end != nullptr && end->parent == start->parent ? end->index : -1;
    if (!WriteNodes(*start->parent, start->index, to, doc, p)) return Applied::Failed;
    xml::Node element = doc.createElement(std::string_view("ruby"));
    xml::Node base = element.appendChild(doc.createElement(std::string_view("rb")));
    while (xml::Node child = p.firstChild()) base.appendChild(child);
    element.appendChild(doc.createElement(std::string_view("rt"))).setText(std::u16string_view(ruby));
    SetLevel(element, level);
    p.appendChild(element);
  }
  SetSelection(start, end, 0, 0);
  return InsertFragment(kInsertAtCaret, p, record, nullptr, record) != 0 ? Applied::Changed : Applied::Failed;
}

bool CEditCtrl::FindRubyTarget(CCharNode*& start, CCharNode*& end, int* refusal) {
  *refusal = 0;
  start = end = nullptr;
  CCharNode* caret = caretNode;
  // Nothing selected, or a selection inside the caret node: the caret node is the base.
  if (anchorNode == caret || Inside(anchorNode, caret)) anchorNode = NextSibling(*caret);
  if (caret->HasYomi() && NextSibling(*caret) == anchorNode) {
    if (const CCharNodes* content = caret->links.FindLink(LK_SPAN); content != nullptr && content->GetCount() > 0) {
      caretNode = caret = content->GetFirst();
      anchorNode = content->GetLast();
    }
  }
  if (anchorNode == nullptr) anchorNode = caret;
  CCharNode* selectionStart = GetSelectionStart();
  const int startKind = selectionStart != nullptr ? RubyKind(*selectionStart) : -1;
  if (selectionStart != nullptr && selectionStart->IsRubyBox()) {
    start = selectionStart;
  } else if (CCharNode* owner = caret->GetParentNode(); owner != nullptr && owner->IsRubyBox()) {
    start = owner;
  }
  if (start != nullptr) {
    end = NextSibling(*start);
  } else if (caret != anchorNode) {
    if (startKind != NK_TEXT && startKind != NK_MATH) {
      *refusal = kNotTextOrMath;
      return false;
    }
    if (caret->parent != anchorNode->parent) return false;
    start = GetSelectionStart();
    end = GetSelectionEnd();
  } else {
    // The run of CJK characters that holds the caret.
    if (!caret->IsCjkChar() || caret->parent == nullptr) return false;
    start = caret;
    for (CCharNode* n = caret; n != nullptr && n->IsCjkChar();
         n = n->index > 0 ? n->parent->GetItem(n->index - 1) : nullptr) {
      start = n;
    }
    end = caret;
    while (end != nullptr && end->IsCjkChar()) {
      CCharNode* next = NextSibling(*end);
      if (next == nullptr) break;
      end = next;
    }
  }
  if (start == nullptr) return false;
  const int kind = RubyKind(*start);
  for (CCharNode* n = start; n != nullptr && n != end; n = NextSibling(*n)) {
    if (RubyKind(*n) != kind || n->IsRubyBox() != start->IsRubyBox()) {
      *refusal = kMixedKinds;
      return false;
    }
    if (kind != NK_TEXT && kind != NK_MATH) {
      *refusal = kNotTextOrMath;
      return false;
    }
  }
  // The characters of a reading that is a ruby's whole base: the ruby.
  if (CCharNode* reading = start->GetParentNode(); reading != nullptr && reading->HasYomi()) {
    if (CCharNode* owner = reading->GetParentNode(); owner != nullptr && owner->IsRubyBox()) {
      start = owner;
      end = NextSibling(*owner);
    }
  }
  return true;
}

bool CEditCtrl::OnRubyCommand() {
  if (caretNode == nullptr || (styleFlags & QLS_READONLY) != 0) return false;
  const CaretReturn caretBefore(*this);

  // Several rubies selected: offered to be removed all at once (their bases stay).
  xml::Node selected;
  if (HasSelection() && GetSelectionXml(&selected) && selected.selectNodes(std::string_view(".//ruby")).length() >= 2) {
    if (MessageBoxA(hwnd, Words(Text::ManyRubies).c_str(), Words(Text::Confirm).c_str(), MB_ICONQUESTION | MB_YESNO) ==
        IDYES) {
      for (xml::Node ruby : selected.selectNodes(std::string_view(".//ruby"))) {
        xml::Node base = ruby.selectSingleNode(std::string_view("rb"));
        if (base.isNull()) continue;
        xml::Node parent = ruby.parentNode();
        while (xml::Node child = base.firstChild()) parent.insertBefore(child, ruby);
        parent.removeChild(ruby);
      }
      if (PutSelectionBack(*this, selected)) SayAnnotation(*this, AnnotationSaid::RubiesRemoved);
    }
    return false;
  }

  CCharNode* start = nullptr;
  CCharNode* end = nullptr;
  int refusal = 0;
  if (!FindRubyTarget(start, end, &refusal)) {
    if (refusal != 0) {
      NotifyRubyRefused(*this, refusal);
      SayAnnotation(*this,
                    refusal == kMixedKinds ? AnnotationSaid::RefusedMixedKinds : AnnotationSaid::RefusedNotTextOrMath);
    }
    return false;
  }
  AnnotationSession run;
  if (start->IsRubyBox()) {
    if (BaseOf(*start) == nullptr) return false;
    run.pattern.Assign(*BaseOf(*start), 0, -1, false);
  } else {
    run.pattern.Assign(*start->parent, start->index, end != nullptr && end->parent == start->parent ? end->index : -1,
                       false);
  }
  run.target = {start, end};
  run.from = end;
  xml::Document doc;
  xml::Node shown;
  if (MakeParagraphElement(run.pattern.Nodes(), shown, doc, 0, -1, WriterOptions{}) != 0) return false;
  const std::u16string ruby = start->IsRubyBox() ? start->RubyText().value_or(std::u16string()) : std::u16string();
  SetSelection(end != nullptr ? end : start, start, 0, 0);

  CRubySettingDialog dialog(shown.text(), ruby, start->IsRubyBox() ? start->RubyLevel() : 0, ui::ResolveOwner(hwnd));
  dialog.SetActions({
      .apply =
          [&](const std::u16string& text) {
            if (run.target.start == nullptr) return false;
            const bool had = run.target.start->IsRubyBox();
            const Applied done = PutRuby(run.target, text, dialog.Level(), true);
            if (done != Applied::Changed) return false;  // the same ruby again is no step
            run.Done(*this, done);
            SayAnnotation(*this, text.empty() ? AnnotationSaid::RubyRemoved
                                 : had        ? AnnotationSaid::RubyChanged
                                              : AnnotationSaid::RubySet);
            return true;
          },
      .findNext =
          [&] {
            const auto rule = [&](CCharNode* n, CCharNode* l) { return NextRubyTarget(run.pattern, n, l, false); };
            return run.FindNext(*this, rule, QLN_RUBYNOTFOUND, dialog.Ruby());
          },
      .applyAll =
          [&](const std::u16string& text) {
            const auto rule = [&](CCharNode* n, CCharNode* l) { return NextRubyTarget(run.pattern, n, l, true); };
            const int level = dialog.Level();
            return run.ApplyAll(
                *this, rule, [&](const AnnotationRange& r) { return PutRuby(r, text, level, false); },
                QLN_RUBYOTHERDOCUMENTS, text);
          },
  });
  if (dialog.DoModal() != IDOK) return false;
  caretBefore.Restore(*this);
  return true;
}
