#include "editctl/find/PlainFind.h"

#include <QChar>
#include <QWidget>
#include <algorithm>

#include "editctl/model/CharNode.h"
#include "editctl/model/LineBlock.h"
#include "editctl/window/EchoTexts.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/SpokenTexts.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/codetable/CodeData.h"
#include "platform/win/Window.h"
#include "speech/SpeechOutput.h"

namespace {

constexpr int kDialogMargin = 8;  // pixels kept between a moved dialog and the selection
constexpr std::size_t kPrefillLimit = 255;

std::u32string Characters(std::u16string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1])) {
      out.push_back(QChar::surrogateToUcs4(c, text[i + 1]));
      ++i;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

void AppendCharacter(std::u16string& out, char32_t c) {
  if (c > 0xFFFF) {
    out.push_back(QChar::highSurrogate(c));
    out.push_back(QChar::lowSurrogate(c));
  } else {
    out.push_back(static_cast<char16_t>(c));
  }
}

bool IsTextKind(const CCharNode& node) {
  const int kind = node.GetEffectiveKind();
  return kind == NK_TEXT || kind == NK_TEXTSUP || kind == NK_TEXTSUB;
}

bool SameCharacter(char32_t a, char32_t b, bool matchCase) {
  if (a == b) return true;
  return !matchCase && QChar::toCaseFolded(a) == QChar::toCaseFolded(b);
}

bool StopsPrefill(char32_t c) { return c == U'。' || c == U'、' || c == U' ' || c == U'\u3000' || c == U'\r'; }

}  // namespace

PlainFindState& SharedPlainFindState() {
  static PlainFindState state;
  return state;
}

bool MatchTextAt(CCharNode* start, std::u16string_view text, bool matchCase, CCharNode** last) {
  const std::u32string wanted = Characters(text);
  if (wanted.empty()) return false;
  CCharNode* node = start;
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    if (node == nullptr || !IsTextKind(*node)) return false;
    // A node without a code record is its own character, compared exactly.
    const tagCODEDATA* code = node->GetCodeDataForDisplay(false);
    const bool same =
        code == nullptr ? node->GetCharCode() == wanted[i] : SameCharacter(code->unicode, wanted[i], matchCase);
    if (!same) return false;
    if (i + 1 == wanted.size()) {
      if (last != nullptr) *last = node;
      return true;
    }
    node = node->GetNext(true, false);
  }
  return false;
}

std::u16string StripControlChars(std::u16string_view text) {
  std::u16string out;
  for (char16_t c : text) {
    if (c >= 32) out.push_back(c);
  }
  return out;
}

void MoveDialogOffRect(QWidget* dialog, const RECT& screenRect) {
  if (dialog == nullptr) return;
  const QRect frame = dialog->frameGeometry();
  const RECT grown{screenRect.left - kDialogMargin, screenRect.top - kDialogMargin, screenRect.right + kDialogMargin,
                   screenRect.bottom + kDialogMargin};
  const RECT d{frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()};
  if (d.left >= grown.right || grown.left >= d.right || d.top >= grown.bottom || grown.top >= d.bottom) return;
  const int down = grown.bottom - d.top;
  const int up = d.bottom - grown.top;
  const int dy = down >= up ? -up : down;
  if (dy != 0) dialog->move(frame.left(), frame.top() + dy);
}

char32_t NodeCharacter(const CCharNode& node) {
  const tagCODEDATA* code = node.GetCodeDataForDisplay(false);
  return code != nullptr ? code->unicode : node.GetCharCode();
}

std::u16string PrefillFromSelection(const CEditCtrl& control, bool stopAtPunctuation) {
  CCharNode* start = control.GetSelectionStart();
  CCharNode* end = control.GetSelectionEnd();
  if (start == nullptr || start->GetEffectiveKind() != NK_TEXT) return {};
  if (end == start) end = nullptr;  // an empty selection runs to the end of the sequence
  std::u16string out;
  std::size_t count = 0;
  for (CCharNode* n = start; n != nullptr && n != end && count < kPrefillLimit; n = n->GetNext(false, false)) {
    if (n->GetEffectiveKind() != NK_TEXT) break;
    const char32_t c = NodeCharacter(*n);
    // A line's end node is no character of the text.
    if (c == 0 || c == U'\r' || c == U'\n') break;
    if (stopAtPunctuation && StopsPrefill(c)) break;
    AppendCharacter(out, c);
    ++count;
  }
  return out;
}

CCharNode* FindTextDown(CCharNode* from, std::u16string_view text, bool matchCase, CCharNode** last) {
  for (CCharNode* n = from; n != nullptr; n = n->GetNext(true, false)) {
    if (MatchTextAt(n, text, matchCase, last)) return n;
  }
  return nullptr;
}

CCharNode* FindTextUp(CCharNode* before, std::u16string_view text, bool matchCase, CCharNode** last) {
  if (before == nullptr) return nullptr;
  // GetPrev stops at the first node of a child sequence: the walk never leaves it.
  for (CCharNode* n = before->GetPrev(true, false); n != nullptr; n = n->GetPrev(true, false)) {
    if (MatchTextAt(n, text, matchCase, last)) return n;
  }
  return nullptr;
}

CCharNode* NodeAfter(const CCharNode& last) { return last.GetNext(true, false); }

const tagCODEDATA* DisplayCode(const CCharNode& node) { return node.GetCodeDataForDisplay(true); }

CCharNode* FindMathCharDown(CCharNode* from, const tagCODEDATA* code, bool flat) {
  if (code == nullptr) return nullptr;
  for (CCharNode* n = from; n != nullptr; n = n->GetNext(true, flat)) {
    if (n->GetEffectiveKind() == NK_MATH && DisplayCode(*n) == code) return n;
  }
  return nullptr;
}

CCharNode* FindMathCharUp(CCharNode* before, const tagCODEDATA* code) {
  if (before == nullptr || code == nullptr) return nullptr;
  for (CCharNode* n = before->GetPrev(true, false); n != nullptr; n = n->GetPrev(true, false)) {
    if (DisplayCode(*n) == code) return n;
  }
  return nullptr;
}

CCharNode* FirstDocumentNode(const CEditCtrl& control) {
  const CLineBlock* line = control.lines.GetItem(0);
  return line != nullptr ? line->GetFirst() : nullptr;
}

void SelectMatch(CEditCtrl& control, CCharNode* first, CCharNode* after, QWidget* dialog) {
  control.lines.RefreshFlatNodes();
  control.SetSelection(first, after != nullptr ? after : first, 1, 0);
  // The match is heard as the selection it became: a search result is never silent.
  if (IsSpeechStarted()) {
    const std::u16string reading = ReadingOfRange(control.lines, control.GetSelectionStart(), control.GetSelectionEnd());
    if (!reading.empty()) OrvaneVXR_ReadTextW(reading.c_str(), 0, 1);
  }
  RECT r{};
  if (control.SendMessage(QLM_GETSELECTIONRECT, 0, reinterpret_cast<LPARAM>(&r)) == 0) return;
  POINT topLeft{r.left, r.top};
  POINT bottomRight{r.right, r.bottom};
  if (control.hwnd == nullptr || !ClientToScreen(control.hwnd, &topLeft) ||
      !ClientToScreen(control.hwnd, &bottomRight)) {
    return;
  }
  MoveDialogOffRect(dialog, RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y});
}
