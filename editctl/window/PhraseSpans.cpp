// Phrase spans: the selection combined into one phrase, a phrase split at the
// selection's ends, or removed when the selection covers it. Every change is
// markup put back over the old nodes through the insertion core, so each is one
// undo step like any insertion.
#include <string>
#include <string_view>
#include <vector>

#include "editctl/base/UiLanguage.h"
#include "editctl/markup/LineBodyIO.h"
#include "editctl/markup/ParagraphWriter.h"
#include "editctl/model/CharNode.h"
#include "editctl/model/CharNodes.h"
#include "editctl/model/LineBlock.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/SpanFragments.h"
#include "editctl/window/SpokenTexts.h"
#include "platform/ui/MessageBox.h"
#include "platform/win/Messages.h"
#include "platform/win/UiText.h"
#include "platform/xml/Document.h"
#include "speech/SpeechOutput.h"

namespace {

enum class Refusal { Table, MathArray };
constexpr UiTextA kRefusals[] = {
    {"表を含む範囲はフレーズ結合することができません。", "A range holding a table cannot be made one phrase."},
    {"筆算・行列式・複数行の数式(marray)"
     "を含む範囲は\nフレーズ結合することができません。",
     "A range holding a written calculation, a matrix or a formula of several "
     "lines (marray)\n"
     "cannot be made one phrase."},
};

constexpr UiText kDoneTexts[] = {
    {u"フレーズにしました", u"made a phrase"},
    {u"フレーズを分けました", u"phrase split"},
    {u"フレーズを解除しました", u"phrase removed"},
    {u"読みを設定しました", u"reading set"},
    {u"読みを削除しました", u"reading removed"},
    {u"読みを全て削除しました", u"all readings removed"},
    {u"ハイライト分割", u"highlight split"},
    {u"ハイライト連結", u"highlight combine"},
    {u"読む", u"read"},
    {u"読まない", u"not read"},
};

constexpr std::u16string_view kPhraseClass = u"phrase";

bool IsPhrase(const CCharNode* node) {
  return node != nullptr && node->IsSpanNode() && node->SpanData() != nullptr &&
         node->SpanData()->HasValue("class", kPhraseClass);
}

CCharNodes* ContentOf(const CCharNode& span) { return span.links.FindLink(LK_SPAN); }

constexpr std::string_view kPhraseAndVoiceSpans = ".//span[@class='phrase' or @voice]";

// A new phrase in p holding the children of piece, inner phrases and voices unwrapped.
void AppendPhrase(xml::Document& doc, xml::Node& p, const xml::Node& piece) {
  xml::Node span = SpanAround(doc, piece);
  span.setAttribute(std::string_view("class"), std::string_view("phrase"));
  UnwrapSpans(span, kPhraseAndVoiceSpans);
  p.appendChild(span);
}

}  // namespace

void SayAnnotationDone(const CEditCtrl& c, AnnotationDone what) {
  if (!c.speechEcho || !IsSpeechStarted()) return;
  const std::u16string text(UiTextOf(kDoneTexts, what).In(IsJapaneseThreadLocale()));
  OrvaneVXR_ReadTextW(text.c_str(), 1, 1);
}

int UnwrapSpans(const xml::Node& root, std::string_view pattern) {
  int count = 0;
  for (const xml::Node& span : root.selectNodes(pattern)) {
    xml::Node parent = span.parentNode();
    while (xml::Node child = span.firstChild()) parent.insertBefore(child, span);
    parent.removeChild(span);
    ++count;
  }
  return count;
}

xml::Node SpanAround(xml::Document& doc, const xml::Node& piece) {
  xml::Node span = doc.createElement(std::string_view("span"));
  while (xml::Node child = piece.firstChild()) span.appendChild(child);
  return span;
}

bool CEditCtrl::PutOverNodes(CCharNode* first, CCharNode* after, const xml::Node& paragraph) {
  SetSelection(first, after, 0, 0);
  return InsertFragment(kInsertAtCaret, paragraph, true, nullptr, true) != 0;
}

bool CEditCtrl::UnwrapPhrase(CCharNode& phrase) {
  const CCharNodes* content = ContentOf(phrase);
  if (content == nullptr) return false;
  xml::Document doc;
  xml::Node p;
  if (MakeParagraphElement(*content, p, doc, 0, -1, WriterOptions{}) != 0) return false;
  if (!PutOverNodes(&phrase, NextSibling(phrase), p)) return false;
  SayAnnotationDone(*this, AnnotationDone::PhraseRemoved);
  return true;
}

bool CEditCtrl::CombinePhrase(bool repaint) {
  if ((styleFlags & QLS_READONLY) != 0) return false;
  CCharNode* start = GetSelectionStart();
  CCharNode* end = GetSelectionEnd();
  if (start == nullptr || end == nullptr) return false;
  CCharNode* owner = start->GetParentNode();
  bool changed = false;
  const auto finish = [&](bool result) {
    if (result && changed && repaint && IsWindow(hwnd)) {
      InvalidateRect(nullptr, false);
      UpdateWindow();
    }
    return result;
  };

  // Exactly a reading or ruby inside a phrase: the phrase goes, the annotation
  // stays.
  if (owner != nullptr && end->GetParentNode() == owner && (HasSpanKey(owner, "yomi") || HasSpanKey(owner, "ruby"))) {
    const CCharNodes* content = ContentOf(*owner);
    CCharNode* around = owner->GetParentNode();
    if (content != nullptr && start == content->GetFirst() && end == content->GetLast() && IsPhrase(around)) {
      changed = UnwrapPhrase(*around);
      return finish(changed);
    }
  }
  if (start->GetDisplayLevel() != end->GetDisplayLevel() || start->GetLineBlock() != end->GetLineBlock()) return false;

  if (owner == nullptr) {
    if (IsPhrase(start) && (end == start || end == NextSibling(*start))) {
      changed = UnwrapPhrase(*start);
      return finish(changed);
    }
    auto* line = static_cast<CLineBlock*>(start->GetLineBlock());
    if (line == nullptr || end->parent != start->parent || end->index < start->index) return false;
    xml::Document doc;
    xml::Node p;
    if (WriteParagraphAttributes(*line, p, doc, start->index, end->index, WriterOptions{}) != 0) return false;
    const bool table = !p.selectSingleNode(std::string_view(".//table")).isNull();
    if (table || !p.selectSingleNode(std::string_view(".//marray")).isNull()) {
      const Refusal why = table ? Refusal::Table : Refusal::MathArray;
      MessageBoxA(hwnd, std::string(UiTextOf(kRefusals, why).In(IsJapaneseThreadLocale())).c_str(), nullptr,
                  MB_ICONERROR);
      return false;
    }
    xml::Node pieces = p.cloneNode(false);
    AppendPhrase(doc, pieces, p);
    changed = PutOverNodes(start, end, pieces);
    if (changed) SayAnnotationDone(*this, AnnotationDone::PhraseMade);
    return finish(changed);
  }

  // Inside a structure that is no phrase there is nothing to do.
  if (!IsPhrase(owner)) return true;
  const CCharNodes* content = ContentOf(*owner);
  if (content == nullptr || start->parent != content || end->parent != content) return false;
  if (start->index == 0 && end == content->GetLast()) {
    changed = UnwrapPhrase(*owner);
    return finish(changed);
  }
  const int l = start->index;
  const int L = end->index;
  const int n = content->GetCount() - 1;
  std::vector<int> cuts;  // the pieces' bounds: [cuts[i], cuts[i + 1])
  if (l == 0 && L > 0 && L < n) {
    cuts = {0, L, n};
  } else if (0 < l && l < L && L == n) {
    cuts = {0, l, n};
  } else if (0 < l && l < L && L < n) {
    cuts = {0, l, L, n};
  } else {
    return false;
  }
  xml::Document doc;
  xml::Node phrases = doc.createElement(std::string_view("p"));
  for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
    xml::Node piece;
    if (MakeParagraphElement(*content, piece, doc, cuts[i], cuts[i + 1], WriterOptions{}) != 0) return false;
    AppendPhrase(doc, phrases, piece);
  }
  changed = PutOverNodes(owner, NextSibling(*owner), phrases);
  if (changed) SayAnnotationDone(*this, AnnotationDone::PhraseSplit);
  return finish(changed);
}
