// Typed characters: WM_CHAR and WM_DEADCHAR of the control. One character becomes one
// node before the caret, in the current input mode and input styles, recorded for undo,
// laid out, echoed by speech and announced to the parent with EN_UPDATE.
//
// What must stay true:
//  - a CP932 lead byte waits in the control that received it: bytes typed into two
//    controls never pair across them;
//  - typing over a selection deletes it first with its own undo record, so undo takes
//    the character back first and the selection after it;
//  - every node the handler inserts has exactly one undo record.
#include <algorithm>
#include <array>
#include <string>

#include "editctl/base/LibraryModes.h"
#include "editctl/markup/SpokenPhrases.h"
#include "editctl/model/CharLinks.h"
#include "editctl/model/CharNode.h"
#include "editctl/model/CharNodes.h"
#include "editctl/model/LineBlock.h"
#include "editctl/model/LineBlocks.h"
#include "editctl/model/LinkKind.h"
#include "editctl/window/EchoTexts.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/SpokenTexts.h"
#include "platform/codetable/Glyphbank.h"
#include "platform/text/Encoding.h"
#include "platform/text/Normalize.h"
#include "platform/win/Input.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"
#include "platform/xml/Document.h"
#include "speech/ReadingExports.h"
#include "speech/SpeechLibrary.h"
#include "speech/SpeechOutput.h"

namespace {

constexpr std::size_t kKeyTextUnits = 32;
// What the apostrophe becomes in mathematics.
constexpr char32_t kPrime = 0x2032;

bool Held(int virtualKey) { return GetKeyState(virtualKey) < 0; }

bool IsLeadByte(unsigned c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xEF); }

// Delimiters a fence's empty opening slot (first list) or closing slot (second) takes.
constexpr std::array<unsigned, 6> kOpeningDelimiters = {6524, 6525, 6528, 6530, 6532, 6564};
constexpr std::array<unsigned, 6> kClosingDelimiters = {6524, 6525, 6529, 6531, 6533, 6565};

template <std::size_t N>
bool Contains(const std::array<unsigned, N>& list, unsigned code) {
  return std::find(list.begin(), list.end(), code) != list.end();
}

bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
char32_t JoinSurrogates(char32_t high, char32_t low) { return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00); }

// The first character of a key's text, both halves of a pair joined; 0 for none or for
// a lone half (a key that delivered the halves one by one).
char32_t FirstCharacter(const std::u16string& text) {
  if (text.empty()) return 0;
  if (text.size() >= 2 && IsHighSurrogate(text[0]) && IsLowSurrogate(text[1])) {
    return JoinSurrogates(text[0], text[1]);
  }
  return IsHighSurrogate(text[0]) || IsLowSurrogate(text[0]) ? 0 : text[0];
}

// Mathematics takes the italic and bold forms of its code (digits stay upright), or the
// chemical mark while chemical formulas are typed.
void TakeMathForm(CCharNode& node, char32_t c, std::uint16_t styleWord, bool chemical) {
  if (chemical) {
    node.flags |= NF_CHEMICAL;
    return;
  }
  const tagCODEDATA* code = node.GetCodeDataForDisplay(false);
  if (code == nullptr) return;
  const bool mathItalic = (styleWord & SW_MATH_ITALIC) != 0;
  const bool mathBold = (styleWord & SW_MATH_BOLD) != 0;
  if (mathItalic && mathBold && code->variant[CODEVAR_BOLDITALIC] != nullptr && !IsDigit(c)) {
    node.SetCodeData(code->variant[CODEVAR_BOLDITALIC]);
  } else if (mathItalic && code->variant[CODEVAR_ITALIC] != nullptr && !IsDigit(c)) {
    node.SetCodeData(code->variant[CODEVAR_ITALIC]);
  } else if (mathBold && code->variant[CODEVAR_BOLD] != nullptr) {
    node.SetCodeData(code->variant[CODEVAR_BOLD]);
  }
}

// A typed prime is the code table's prime, as a written \prime is: read and exported as a prime,
// not as a bare character.
void TakePrimeCode(CCharNode& node) {
  if (const tagCODEDATA* prime = FindEntity("prime", 0, 0, "", 0)) node.SetCodeData(prime);
}

// A chemical formula's character that a digit typed after it counts: an element's
// symbol (its letters) or a closing bracket of a group, in the caret's own row.
bool TakesChemicalSubscript(const CCharNode* base, const CCharNode& caret) {
  if (base == nullptr || base->GetParentNodes() != caret.GetParentNodes() || !base->IsMathKind() || base->IsNull()) {
    return false;
  }
  const char32_t c = base->GetCharCode();
  return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || c == U')' || c == U']';
}

// Mathematics inside a chemical formula is chemical.
void TakeOwnersChemicalMark(CCharNode& node) {
  const CCharNode* owner = node.GetParentNode();
  if (owner != nullptr && node.IsMathKind() && !owner->IsCode3976Node() && (owner->flags & NF_SPAN) == 0) {
    node.flags = (node.flags & ~NF_CHEMICAL) | (owner->flags & NF_CHEMICAL);
  }
}

// The key echo: the typed node as a deletion or an undo names it, the prime made of the
// apostrophe by its word; then the script the caret left with it, when it left one.
void EchoTypedNode(CEditCtrl& c, CCharNode* node, const std::u16string& left = {}) {
  if (!c.speechEcho || !IsSpeechStarted() || OrvaneVXR_GetKeyEchoMode() == 0) return;
  std::u16string said = node->GetCharCode() == kPrime ? EchoWord(EchoText::Prime) : ReadingOfNode(*node);
  if (!left.empty()) said += said.empty() ? left : u' ' + left;
  SayEcho(c, said);
}

void FinishTyping(CEditCtrl& c, CCharNode* caret) {
  c.SetSelection(caret, caret, 0, 1);
  if (c.GetStyleFlags() & 0x2) {
    c.InvalidateRect(nullptr, true);
    c.UpdateWindow();
  }
  // Every caller laid the lines out with their repaint just before, and the selection
  // repainted what it changed: once the caret's line is laid out, the rest of the window
  // shows what it showed.
  const auto* line = caret != nullptr ? static_cast<const CLineBlock*>(caret->GetLineBlock()) : nullptr;
  c.pictureCurrent = line != nullptr && !line->IsChanged();
  // (So does the key that typed it.)
  if (c.pictureCurrent) c.keyRepaintOwed = false;
  c.NotifyParent(EN_UPDATE);
}

// A character typed into a temporary box (a template's slot) takes the box's place as
// mathematics and keeps the box's links but its content (link 80): the scripts of the
// template stay. One undo step: the line is kept whole before the box goes. The caret
// goes into the next slot, a kept script that begins with a temporary box, when there is
// one, else behind the character.
LRESULT ReplaceTemporaryBox(CEditCtrl& c, CCharNode* box, char32_t ch) {
  CLineBlock* line = static_cast<CLineBlock*>(box->GetLineBlock());
  if (line == nullptr || box->GetParentNodes() == nullptr) return 0;
  CCharLinks kept;
  kept.CopyFrom(box->links);
  int content = -1;
  if (kept.FindLink(LK_UNDER, &content) != nullptr) kept.RemoveAt(content);
  UndoRecord* record = c.undoManager.RecordLineContents(*line, box);
  CCharNode* node = box->InsertBefore(IM_MATH, ch);
  if (node == nullptr) {
    c.undoManager.DropRecord(record);
    return 0;
  }
  // The selection ends lay in the box.
  c.caretNode = c.anchorNode = node;
  CCharNode::DeleteSelf(box, false, false);
  node->ChangeKind(NK_MATH, false);
  TakeMathForm(*node, ch, c.styleWord, c.GetChemicalInput());
  node->links.MoveFrom(kept);
  TakeOwnersChemicalMark(*node);
  line->RebuildFlatNodes();
  line->MarkChanged();
  c.Reformat(1, 1);
  CCharNode* caret = nullptr;
  for (int k = 0; k < node->links.GetCount() && caret == nullptr; ++k) {
    const CCharNode* first = node->links.GetItem(k)->GetFirst();
    if (first == nullptr || first->StoredBoxStyle() != QLBOX_TEMPORARY) continue;
    if (const CCharNodes* slot = first->links.FindLink(LK_UNDER)) caret = slot->GetFirst();
  }
  if (caret == nullptr) caret = node->GetNext(false, false);
  if (caret == nullptr) caret = node->GetNext(true, true);
  if (caret == nullptr) caret = node;
  EchoTypedNode(c, node);
  FinishTyping(c, caret);
  return 0;
}

}  // namespace

bool CEditCtrl::InsertPrime() {
  if ((styleFlags & QLS_READONLY) != 0 || caretNode == nullptr) return false;
  CCharNode* base = caretNode->GetPrev(false, false);
  if (base == nullptr || base->GetParentNodes() != caretNode->GetParentNodes() || !base->IsMathKind() ||
      base->IsControl() || base->IsNull() || base->GetCharCode() == U' ') {
    return false;
  }
  CLineBlock* line = static_cast<CLineBlock*>(base->GetLineBlock());
  if (line == nullptr) return false;
  CCharNode* caret = caretNode;
  // The script may be new: the line kept whole undoes it with the prime.
  UndoRecord* record = undoManager.RecordLineContents(*line, caret);
  const bool hadScript = base->links.FindLink(LK_RSUP) != nullptr;
  CCharNodes* script = base->links.GetOrAddLink(LK_RSUP);
  if (script != nullptr && script->GetCount() == 0) script->AppendNewNode(NK_MATH, 0);
  CCharNode* end = script != nullptr ? script->GetLast() : nullptr;
  CCharNode* prime = end != nullptr ? end->InsertBefore(IM_MATH, kPrime) : nullptr;
  if (prime != nullptr) TakePrimeCode(*prime);
  if (prime == nullptr) {
    if (record != nullptr) undoManager.DropRecord(record);
    int made = -1;
    if (!hadScript && base->links.FindLink(LK_RSUP, &made) != nullptr) base->links.RemoveAt(made);
    return false;
  }
  TakeOwnersChemicalMark(*prime);
  line->RebuildFlatNodes();
  line->MarkChanged();
  Reformat(1, 1);
  EchoTypedNode(*this, prime);
  FinishTyping(*this, caret);
  return true;
}

LRESULT CEditCtrl::OnDeadChar(WPARAM wParam, LPARAM lParam) {
  PayKeyRepaint();  // the accent waits for the next key; it types nothing yet
  if (!keyText.empty()) {
    std::u16string folded = text::FoldCompatibilityZone(keyText.substr(0, kKeyTextUnits));
    folded.erase(0, folded.find_first_not_of(u' '));
    while (!folded.empty() && folded.back() == u' ') folded.pop_back();
    if (folded != keyText) {
      combiningText = folded;
    } else if (keyText.front() == u'~') {
      combiningText = u"\u0303";
    } else {
      combiningText = keyText;
    }
  }
  return hwnd != nullptr ? DefWindowProcW(hwnd, WM_DEADCHAR, wParam, lParam) : 0;
}

bool CEditCtrl::UpdateKeyText(UINT virtualKey, UINT scanCode) {
  std::array<BYTE, 256> keys{};
  GetKeyboardState(keys.data());
  std::array<char16_t, kKeyTextUnits> buffer{};
  const int n = ToUnicode(virtualKey, scanCode, keys.data(), buffer.data(), static_cast<int>(buffer.size()), 0);
  const int count = n < 0 ? 1 : n;
  if (count == 0) {
    keyText.clear();
    return false;
  }
  keyText.assign(buffer.data(), static_cast<std::size_t>(count));
  if (keyText.size() == 2 && keyText[0] == keyText[1]) keyText.resize(1);  // a dead key pressed twice
  return true;
}

LRESULT CEditCtrl::OnChar(WPARAM character, int /*repeat*/, LPARAM /*flags*/) {
  // A character that did not repaint what it changed (FinishTyping) leaves the repaint
  // its key owes to be paid.
  struct PayAtEnd {
    CEditCtrl& c;
    ~PayAtEnd() { c.PayKeyRepaint(); }
  } pay{*this};
  char32_t c = static_cast<char32_t>(character);
  // A character beyond the basic plane arrives as its two UTF-16 halves, one message
  // each: the first waits for the second, and a half without its partner is dropped.
  if (IsHighSurrogate(c)) {
    pendingHighSurrogate = static_cast<char16_t>(c);
    return 0;
  }
  if (IsLowSurrogate(c)) {
    if (pendingHighSurrogate == 0) return 0;
    c = JoinSurrogates(pendingHighSurrogate, c);
  }
  pendingHighSurrogate = 0;
  const char32_t typed = c;
  // 1. A dead key's accent composes with the key's text.
  if (!combiningText.empty() && !keyText.empty()) {
    std::u16string joined = (keyText + combiningText).substr(0, kKeyTextUnits);
    combiningText.clear();
    std::u16string composed = text::NormalizeNfc(joined);
    if (composed.size() == 1) keyText = composed;
  }
  // 2.
  if (styleFlags & 0x1) return 0;
  // 3. Double-byte characters arrive as two bytes; the lead byte waits in this control.
  if (keyText.empty()) {
    if (pendingLeadByte != 0 && c <= 0xFF) {
      const std::string bytes{static_cast<char>(pendingLeadByte), static_cast<char>(c)};
      pendingLeadByte = 0;
      const std::u16string wide = text::Cp932ToUtf16(bytes);
      bool usedDefault = false;
      if (!wide.empty() && text::Utf16ToCp932(wide, &usedDefault) == bytes && !usedDefault) {
        // The double-byte set holds no markup character, so the text goes in as it is.
        xml::Document doc;
        if (doc.loadXML(u"<p>" + wide + u"</p>")) {
          InsertFragment(kInsertAtCaret, doc.documentElement(), true, nullptr, true);
        }
      }
      return 0;
    }
    if (IsLeadByte(static_cast<unsigned>(c))) {
      pendingLeadByte = static_cast<std::uint16_t>(c);
      return 0;
    }
  }
  // 4. The input-mode key.
  if (c == U' ' && Held(VK_CONTROL) && Qlt_GetMathModeKey() == 1) {
    SetInputMode(Held(VK_SHIFT) ? -3 : -2, true, true, false);
    return 0;
  }
  // 5.
  if (styleWord & kSwallowNextChar) {
    styleWord = static_cast<std::uint16_t>(styleWord & ~kSwallowNextChar);
    return 0;
  }
  // 6.
  if (c <= 8) return 0;
  // 7. Typing into a temporary box replaces the whole box: the character takes the box's
  // place and its scripts, but not its content (link 80).
  CCharNode* temporaryBox = nullptr;
  if (caretNode != nullptr) {
    CCharNode* owner = caretNode->GetParentNode();
    if (owner != nullptr && owner->StoredBoxStyle() == QLBOX_TEMPORARY) temporaryBox = owner;
  }
  // 8. The backslash is a character where TeX commands are typed, or where the text
  // backslash mode asks for it; otherwise it begins a command.
  if (c == U'\\') {
    const bool asCharacter = inputMode == IM_TEXTTEX || inputMode == IM_OTHER ||
                             (inputMode == IM_TEXT && Qlt_GetTextBackslashMode() != 0);
    // Otherwise the command is chosen in the candidate box; nothing is typed.
    if (!asCharacter) {
      ShowCandidateBox();
      return 0;
    }
  }
  // 9. ^ and _ open a script on the mathematics before the caret.
  if ((c == U'^' || c == U'_') && inputMode != IM_TEXTTEX && inputMode != IM_OTHER && caretNode != nullptr &&
      temporaryBox == nullptr && !HasSelection()) {
    CCharNode* base = caretNode->GetPrev(false, false);
    if (base != nullptr && base->GetParentNodes() == caretNode->GetParentNodes() && base->IsMathKind()) {
      CCharNodes* script = base->links.GetOrAddLink(c == U'^' ? LK_RSUP : LK_RSUB);
      if (script == nullptr) return 0;
      if (script->GetCount() == 0) script->AppendNewNode(NK_MATH, 0);
      scriptReturn = true;
      if (CLineBlock* line = static_cast<CLineBlock*>(caretNode->GetLineBlock())) line->MarkChanged();
      lines.RefreshFlatNodes();
      Reformat(1, 1);
      SetSelection(script->GetFirst(), script->GetFirst(), 0, 1);
      return 0;
    }
  }
  // 9a. In a chemical formula a digit after an element's symbol or a closing bracket is
  // its subscript (H2O, Ca(OH)2, C12H22O11), typed there as after "_"; a digit that starts
  // the formula or follows a sign or a blank is a coefficient and stays in the line (2H2O).
  if (chemicalInput && inputMode == IM_MATH && IsDigit(c) && caretNode != nullptr && temporaryBox == nullptr &&
      !HasSelection()) {
    if (CCharNode* base = caretNode->GetPrev(false, false); TakesChemicalSubscript(base, *caretNode)) {
      CCharNodes* script = base->links.GetOrAddLink(LK_RSUB);
      if (script != nullptr && script->GetCount() == 0) script->AppendNewNode(NK_MATH, 0);
      if (script != nullptr && script->GetLast() != nullptr && script->GetLast()->IsNull()) {
        scriptReturn = true;
        if (CLineBlock* line = static_cast<CLineBlock*>(caretNode->GetLineBlock())) line->MarkChanged();
        lines.RefreshFlatNodes();
        Reformat(1, 1);
        SetSelection(script->GetLast(), script->GetLast(), 0, 1);
      }
    }
  }
  // 10. The prime: a superscript of the character before it, else in the line.
  if (c == U'\'' && inputMode == IM_MATH) {
    c = kPrime;
    if (temporaryBox == nullptr && !HasSelection() && InsertPrime()) return 1;
  }
  // 11. Delimiter slots of fences.
  if (caretNode != nullptr && temporaryBox == nullptr && caretNode->IsNull() &&
      (caretNode->flags & (NF_ARRAYOPEN | NF_ARRAYCLOSE)) != 0 && c <= 0xFFFF) {
    const bool opening = (caretNode->flags & NF_ARRAYOPEN) != 0;
    const tagCODEDATA* code = FindUnicode(static_cast<char16_t>(c), 0, 0, "");
    const bool fits = code != nullptr && (opening ? Contains(kOpeningDelimiters, code->code)
                                                  : !caretNode->IsInAlignedArray() &&
                                                        Contains(kClosingDelimiters, code->code));
    if (fits) {
      CCharNode* slot = caretNode;
      undoManager.RecordNodeCode(slot, code);
      slot->SetCodeData(code);
      if (CLineBlock* line = static_cast<CLineBlock*>(slot->GetLineBlock())) line->MarkChanged();
      lines.RefreshFlatNodes();
      Reformat(1, 1);
      CCharNode* next = nullptr;
      if (opening) {
        if (CCharNodes* body = slot->links.FindLink(LK_ARRAY)) next = body->GetFirst();
      } else if (CCharNode* owner = slot->GetParentNode()) {
        next = owner->GetNext(false, false);
      }
      if (next == nullptr) next = slot;
      SetSelection(next, next, 0, 1);
      UpdateWindow();
      NotifyParent(EN_UPDATE);
      return 0;
    }
  }
  // 12.
  if (caretNode == nullptr || (c >= 10 && c <= 31)) return 0;
  // 13. Input styles.
  const bool textStyles = inputMode == IM_TEXT || inputMode == IM_SUPERSCRIPT || inputMode == IM_SUBSCRIPT;
  const bool bold = (styleWord & (textStyles ? SW_TEXT_BOLD : SW_MATH_BOLD)) != 0;
  bool italic = textStyles && (styleWord & SW_TEXT_ITALIC) != 0;
  {
    const CCharNode* owner = caretNode->GetParentNode();
    const bool inCell = caretNode->GetLinkKind() == LK_ARRAY && !caretNode->IsInCode3976Node() &&
                        ((caretNode->IsCode3976Node() && (caretNode->flags & NF_ARRAYOPEN) != 0) ||
                         (owner != nullptr && owner->IsCode3976Node()));
    if (inCell) italic = (styleWord & (inputMode == IM_TEXT ? SW_TEXT_ITALIC : SW_MATH_ITALIC)) != 0;
  }
  // A temporary box goes as part of this one step: the line is kept whole for undo.
  if (temporaryBox != nullptr) return ReplaceTemporaryBox(*this, temporaryBox, c);
  // 14. A selection goes first, with its own record.
  if (HasSelection()) {
    Delete(false, true, false);
    if (caretNode == nullptr) return 0;
  }
  // 15. A dead key's character; the node before may take it into its own text.
  CCharNode* node = nullptr;
  // (Only for the character as typed: the prime made of the apostrophe stays.)
  if (const char32_t keyed = FirstCharacter(keyText); c == typed && keyed != 0 && keyed != c) c = keyed;
  // 16. In front of a ruby, not inside it.
  CCharNode* before = caretNode;
  if (CCharNode* owner = before->GetParentNode(); owner != nullptr && owner->IsRubyBox() &&
                                                   before->GetParentNodes()->GetFirst() == before) {
    before = owner;
  }
  // 17. The new node; a space with modifiers is a named space.
  node = before->InsertBefore(inputMode, c);
  if (node == nullptr) return 0;
  if (c == kPrime && inputMode == IM_MATH) TakePrimeCode(*node);
  if (c == U' ' && (Held(VK_SHIFT) || Held(VK_CONTROL))) {
    const char* name = Held(VK_SHIFT) ? (Held(VK_CONTROL) ? "DoubleSpace" : "HalfSpace") : "QuarterSpace";
    if (const tagCODEDATA* space = FindEntity(name, 0, 0, "", 0)) {
      node->SetCodeData(space);
      node->ChangeKind(inputMode == IM_MATH || inputMode == IM_OTHER ? NK_MATHTEX : NK_TEXTTEX, true);
    }
  }
  // 18. Inside a node that holds mathematics, text becomes mathematics.
  if (CCharNode* owner = node->GetParentNode(); owner != nullptr && (owner->flags & NF_INBOX) != 0) {
    if (node->kind == NK_TEXT) node->ChangeKind(NK_MATH, false);
    if (node->kind == NK_TEXTTEX) node->ChangeKind(NK_MATHTEX, false);
  }
  CLineBlock* line = static_cast<CLineBlock*>(node->GetLineBlock());
  if (line != nullptr) line->RebuildFlatNodes();
  // 19. Mathematics takes the italic and bold forms of its code.
  if (inputMode == IM_MATH) {
    TakeMathForm(*node, c, styleWord, chemicalInput);
  } else if (textStyles && !(node->IsMathKind() && node->GetCodeDataForDisplay(false) != nullptr && IsDigit(c))) {
    // 21. The text styles.
    node->SetBold(bold);
    node->SetItalic(italic);
    node->SetUnderline((styleWord & SW_TEXT_UNDERLINE) != 0);
    node->SetStrike((styleWord & SW_TEXT_STRIKE) != 0);
  }
  // 22. Mathematics inside a chemical formula is chemical.
  TakeOwnersChemicalMark(*node);
  // 23.
  undoManager.RecordInsertedNode(node);
  if (line != nullptr) line->MarkChanged();
  Reformat(1, 1);
  // 24. The character after ^ or _ ends the script.
  CCharNode* caret = caretNode;
  std::u16string left;  // the script the caret leaves, as it is heard
  if (scriptReturn) {
    if (caret != nullptr && caret->GetParentNode() != nullptr && caret->IsNull()) {
      if (CCharNode* next = caret->GetParentNode()->GetNext(false, false)) {
        left = BuildEndPhrase(caret);
        caret = next;
      }
    }
    scriptReturn = false;
  }
  // 25. Echo.
  EchoTypedNode(*this, node, left);
  // 26.
  FinishTyping(*this, caret);
  return c == 0x2032 ? 1 : 0;
}
