// Input modes, the bold and italic input styles, and the line settings of the private
// messages: alignment, paragraph attributes and the per-line reading option.
#include <string>
#include <string_view>

#include "editctl/base/LibraryModes.h"
#include "editctl/base/UiLanguage.h"
#include "editctl/model/CharNode.h"
#include "editctl/model/LineBlock.h"
#include "editctl/model/LineBlocks.h"
#include "editctl/tables/TabTableLayout.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/PrivateMessages.h"
#include "editctl/window/SpokenTexts.h"
#include "platform/text/Encoding.h"
#include "platform/win/Ime.h"
#include "platform/win/Messages.h"
#include "platform/win/UiText.h"
#include "speech/ReadStrings.h"
#include "speech/SpeechOutput.h"

namespace {

constexpr const char* kReadModeAttribute = "read_mode";

// The spoken name of a mode: the reading string, or, when the read-setting file gives
// none, the built-in name in the interface language.
enum class ModeWord { Text, TextTeX, Super, Sub, Math, Chemical, MathTeX };
constexpr UiText kModeWords[] = {
    {u"テキスト入力モード", u"text input mode"},
    {u"テフコマンド入力モード", u"TeX command input mode"},
    {u"上付き添え字入力モード", u"superscript input mode"},
    {u"下付き添え字入力モード", u"subscript input mode"},
    {u"数式入力モード", u"math input mode"},
    {u"化学式入力モード", u"chemical formula input mode"},
    {u"数式テフコマンド入力モード", u"math TeX command input mode"},
};

std::u16string ModeName(int mode, bool chemical) {
  const auto pick = [](const char16_t* s, ModeWord builtIn) {
    return s != nullptr && *s != 0 ? std::u16string(s)
                                   : std::u16string(UiTextOf(kModeWords, builtIn).In(IsJapaneseThreadLocale()));
  };
  switch (mode) {
    case IM_TEXT: return pick(QRDSTR_InputModeText, ModeWord::Text);
    case IM_TEXTTEX: return pick(QRDSTR_InputModeTextTeX, ModeWord::TextTeX);
    case IM_SUPERSCRIPT: return pick(QRDSTR_InputModeTextSuper, ModeWord::Super);
    case IM_SUBSCRIPT: return pick(QRDSTR_InputModeTextSub, ModeWord::Sub);
    case IM_MATH:
      return chemical ? pick(QRDSTR_InputModeChemical, ModeWord::Chemical) : pick(QRDSTR_InputModeMath, ModeWord::Math);
    default: return pick(QRDSTR_InputModeMathTeX, ModeWord::MathTeX);
  }
}

// The next mode of the cycle, and the chemical switch it comes with.
int CycleMode(int mode, bool forward, bool& chemical) {
  const bool include = Qlt_IsIncludeChemicalInputMode() != 0;
  if (mode == IM_TEXTTEX || mode == IM_OTHER) {
    chemical = false;
    if (include && !forward && mode == IM_TEXTTEX) return IM_TEXT;
    return mode == IM_TEXTTEX ? IM_OTHER : IM_TEXTTEX;
  }
  if (!include) {
    chemical = false;
    return mode == IM_MATH ? IM_TEXT : IM_MATH;
  }
  if (mode != IM_MATH) {
    chemical = !forward;
    return IM_MATH;
  }
  if (chemical == forward) {  // forward from chemical, backward from plain math: text
    chemical = false;
    return IM_TEXT;
  }
  chemical = forward;
  return IM_MATH;
}

void Say(const char16_t* text) {
  if (text != nullptr && *text != 0) OrvaneVXR_ReadTextW(text, 1, 1);
}

}  // namespace

int CEditCtrl::SetInputMode(int mode, bool speak, bool apply, bool record) {
  if (styleFlags & 0x1) return 0;
  if (mode == -2 || mode == -3) {
    if (inputMode > IM_OTHER) return 1;
    bool chemical = chemicalInput;
    const int next = CycleMode(inputMode, mode == -2, chemical);
    chemicalInput = chemical;
    // The cycle changes the selected nodes as a set mode does, so it is undone the same
    // way: every change of the document has its undo record.
    SetInputMode(next, true, true, true);
    return 1;
  }
  if (styleFlags & 0x8) {
    inputMode = previousInputMode = IM_MATH;
    return 0;
  }
  if (mode < IM_TEXT || mode > IM_OTHER) return 0;
  if (mode <= IM_SUBSCRIPT && caretNode != nullptr && caretNode->GetDisplayLevel() >= 2 &&
      !caretNode->HasCodeFlag4000()) {
    const CCharNode* owner = caretNode->GetParentNode();
    if (owner == nullptr || (!owner->IsRubyBox() && !owner->HasYomi())) return 0;
  }
  previousInputMode = inputMode;
  inputMode = mode;
  if (imeContext != nullptr) {
    int open = -1;
    if (mode == IM_TEXT) open = imeOpenInTextMode ? 1 : 0;
    if (mode == IM_TEXTTEX || mode == IM_OTHER) open = 0;
    if (mode == IM_MATH) open = imeOpenInMathMode ? 1 : 0;
    if (open >= 0 && (ImmGetOpenStatus(imeContext) != FALSE) != (open == 1)) ImmSetOpenStatus(imeContext, open);
  }
  if (apply && HasSelection()) {
    CCharNode* start = GetSelectionStart();
    CCharNode* end = GetSelectionEnd();
    if (record) undoManager.RecordInputMode(start, end, mode, chemicalInput);
    for (CCharNode* n = start; n != nullptr && n != end; n = n->GetNext(true, true)) {
      n->ChangeKind(mode, false);
      if (n->IsMathKind() && chemicalInput) {
        n->flags |= NF_CHEMICAL;
      } else {
        n->flags &= ~NF_CHEMICAL;
      }
      if (CLineBlock* line = static_cast<CLineBlock*>(n->GetLineBlock())) line->MarkChanged();
    }
    Reformat(1, 1);
    SetSelection(caretNode, anchorNode, 0, 1);
    InvalidateRect(nullptr, true);
    NotifyParent(EN_UPDATE);
  }
  if (!speak) return mode;
  if (speechEcho && IsSpeechStarted()) {
    const std::u16string name = ModeName(mode, chemicalInput);
    OrvaneVXR_ReadTextW(name.c_str(), 0, 1);
  }
  NotifyParent(QLN_MODECHANGE);
  return mode;
}

namespace {

// The shared body of the bold and italic toggles.
int SetStyleInput(CEditCtrl& c, bool bold, bool state, bool notify, bool apply, bool record) {
  if (c.GetStyleFlags() & 0x1) return 0;
  const std::uint16_t textBit = bold ? SW_TEXT_BOLD : SW_TEXT_ITALIC;
  const std::uint16_t bit = c.inputMode == IM_MATH ? (bold ? SW_MATH_BOLD : SW_MATH_ITALIC) : textBit;
  if (((c.styleWord & bit) != 0) != state) {
    c.styleWord = static_cast<std::uint16_t>(state ? c.styleWord | bit : c.styleWord & ~bit);
    if (apply && c.HasSelection()) {
      CCharNode* start = c.GetSelectionStart();
      CCharNode* end = c.GetSelectionEnd();
      if (record) {
        if (bold) {
          c.undoManager.RecordBold(start, end, state);
        } else {
          c.undoManager.RecordItalic(start, end, state);
        }
      }
      for (CCharNode* n = start; n != nullptr && n != end; n = n->GetNext(true, true)) {
        if (bold) {
          n->SetBold(state);
        } else {
          n->SetItalic(state);
        }
        if (CLineBlock* line = static_cast<CLineBlock*>(n->GetLineBlock())) line->MarkChanged();
      }
      c.Reformat(1, 1);
      c.SetSelection(c.caretNode, c.anchorNode, 0, 1);
      c.InvalidateRect(nullptr, true);
      c.NotifyParent(EN_UPDATE);
    }
    if (notify) c.NotifyParent(QLN_FORMATCHANGE);
  }
  return (c.styleWord & textBit) != 0 ? 1 : 0;
}

}  // namespace

int CEditCtrl::SetItalicInput(bool state, bool notify, bool apply, bool record) {
  return SetStyleInput(*this, false, state, notify, apply, record);
}

int CEditCtrl::SetBoldInput(bool state, bool notify, bool apply, bool record) {
  return SetStyleInput(*this, true, state, notify, apply, record);
}

bool CEditCtrl::SetAlignment(int alignment) {
  if ((styleFlags & 0x1) || caretNode == nullptr) return false;
  CCharNode* start = GetSelectionStart();
  CCharNode* end = GetSelectionEnd();
  if (start == nullptr || end == nullptr) return false;
  if (CCharNode* table = start->GetCode3976Node(); table != nullptr && SetTabCellAlignment(start, alignment)) {
    LayoutTabTable(table);
    if (CLineBlock* line = static_cast<CLineBlock*>(table->GetLineBlock())) line->MarkChanged();
    Reformat(1, 1);
    SetSelection(start, start, 0, 1);
    NotifyParent(EN_UPDATE);
    return true;
  }
  auto* first = static_cast<CLineBlock*>(start->GetRootNode()->GetLineBlock());
  auto* last = static_cast<CLineBlock*>(end->GetRootNode()->GetLineBlock());
  if (first == nullptr || last == nullptr) return false;
  int lastIndex = last->index;
  CCharNode* recordEnd = end;
  if (last != first && end->GetRootNode() == last->GetFirst()) {
    --lastIndex;
    recordEnd = lines.GetItem(lastIndex)->GetLast();
  }
  UndoRecord* r = undoManager.RecordLineAlign(start, recordEnd, alignment);
  bool changed = false;
  for (int i = first->index; i <= lastIndex; ++i) {
    CLineBlock* line = lines.GetItem(i);
    if (line != nullptr && line->GetAlign() != alignment) {
      line->SetAlign(alignment, false);
      line->MarkChanged();
      changed = true;
    }
  }
  if (!changed) {
    if (r != nullptr) undoManager.DropRecord(r);
    return false;
  }
  Reformat(1, 1);
  SetSelection(caretNode, anchorNode, 0, 1);
  InvalidateRect(nullptr, true);
  NotifyParent(EN_UPDATE);
  return true;
}

namespace {
CLineBlock* CaretLineOf(const CEditCtrl& c) {
  if (c.caretNode == nullptr) return nullptr;
  return static_cast<CLineBlock*>(c.caretNode->GetRootNode()->GetLineBlock());
}
}  // namespace

bool CEditCtrl::SetLineAttribute(const char* name, const char* value) {
  CLineBlock* line = CaretLineOf(*this);
  if (line == nullptr || name == nullptr || *name == 0) return false;
  return line->SetParagraphAttribute(name, text::Utf8ToUtf16(value != nullptr ? value : ""));
}

bool CEditCtrl::SetLineAttributeAt(int index, const char* textValue) {
  CLineBlock* line = index >= 0 ? lines.GetItem(index) : nullptr;
  if (line == nullptr || textValue == nullptr) return false;
  const std::string_view all(textValue);
  const std::size_t cut = all.find_first_of("\t\r\n");
  const std::string name(all.substr(0, cut));
  if (cut != std::string_view::npos && cut + 1 < all.size()) {
    line->SetParagraphAttribute(name, text::Utf8ToUtf16(all.substr(cut + 1)));
  } else {
    line->RemoveParagraphAttribute(name);
  }
  return true;
}

bool CEditCtrl::SetLineReadMode(int mode) {
  CLineBlock* line = CaretLineOf(*this);
  if (line == nullptr) return false;
  const bool speak = speechEcho && IsSpeechStarted();
  if (mode == -2) {
    line->RemoveParagraphAttribute(kReadModeAttribute);
    line->MarkChanged();
    Reformat(1, 1);
    NotifyParent(EN_UPDATE);
    if (speak) Say(QRDSTR_ReadOptLineReadNone);
    return true;
  }
  if (mode == -3) {
    bool any = false;
    for (int i = 0; i < lines.GetCount(); ++i) {
      CLineBlock* l = lines.GetItem(i);
      if (l->GetParagraphAttributeNumber(kReadModeAttribute, -1000, false) == -1000) continue;
      l->RemoveParagraphAttribute(kReadModeAttribute);
      l->MarkChanged();
      any = true;
    }
    if (any) {
      Reformat(1, 1);
      NotifyParent(EN_UPDATE);
      if (speak) Say(QRDSTR_ReadOptLineReadNone);
    }
    InvalidateRect(nullptr, true);
    return true;
  }
  const int current = line->GetParagraphAttributeNumber(kReadModeAttribute, -1, false);
  if (current == -1) {
    if (mode < 0 || mode > 2) mode = 0;
  } else if (mode < 0) {
    mode = (current + 2) % 3;  // a step back from 0 wraps round to 2
  } else if (mode > 2) {
    mode = (current + 1) % 3;
  }
  if (!line->SetParagraphAttributeNumber(kReadModeAttribute, mode)) return false;
  line->MarkChanged();
  Reformat(1, 1);
  NotifyParent(EN_UPDATE);
  if (speak) {
    if (mode == 0) Say(QRDSTR_ReadOptLineReadDetail);
    if (mode == 1) Say(QRDSTR_ReadOptLineReadPlain);
    if (mode == 2) Say(QRDSTR_ReadOptLineReadSmooth);
  }
  InvalidateRect(nullptr, true);
  return true;
}
