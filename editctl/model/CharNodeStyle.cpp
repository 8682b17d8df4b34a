// The style, box and kind setters of CCharNode.
#include <array>
#include <cstring>
#include <string>

#include "editctl/model/CharNode.h"
#include "editctl/model/CharNodes.h"
#include "editctl/model/CodeTableServices.h"
#include "editctl/model/ModelServices.h"
#include "platform/text/CharClass.h"
#include "platform/text/Encoding.h"

namespace {

void SetFlag(std::uint32_t& flags, std::uint32_t bit, bool on) { flags = on ? (flags | bit) : (flags & ~bit); }

// ChangeKind uses this to let pause codes swap between NK_TEXTTEX and NK_MATHTEX, where other
// spaces and codes would be refused. A null record is not a pause.
bool IsPauseCodeName(const tagCODEDATA* record) {
  return record != nullptr && (text::EqualsIgnoreCase(std::string_view(record->name), "HalfSpace") ||
                               text::EqualsIgnoreCase(std::string_view(record->name), "DoubleSpace"));
}

// Pairs a style name from a document with its number. Names absent from the table are not errors:
// SetBoxStyleByName registers them as word tags.
struct BoxStyleName {
  const char* name;
  int style;
};
constexpr std::array<BoxStyleName, 12> kBoxStyleNames{{
    {"double", QLBOX_DOUBLE},
    {"round", QLBOX_ROUND},
    {"bround", QLBOX_BROUND},
    {"shadow", QLBOX_SHADOW},
    {"circle", QLBOX_CIRCLE},
    {"hide", QLBOX_HIDE},
    {"yoko", QLBOX_YOKO},
    {"yokobox", QLBOX_YOKOBOX},
    {"waka_remark", QLBOX_WAKA_REMARK},
    {"eqno", QLBOX_EQNO},
    {"leqno", QLBOX_LEQNO},
    {"temporary", QLBOX_TEMPORARY},
}};

// Signs that a math node typed with Shift takes as codes.
struct ShiftSign {
  // The character is compared exactly, so an ASCII plus is not converted while the full-width
  // 0xFF0B is.
  char16_t ch;
  const char* entity;
};
constexpr std::array<ShiftSign, 7> kShiftSigns{{
    {0xFF0B, "plus"},
    {0xFF0D, "minus"},
    {0x00D7, "times"},
    {0x00F7, "div"},
    {0xFF1D, "equal"},
    {0xFF1C, "lt"},
    {0xFF1E, "gt"},
}};

// Unicode values above U+00FF whose non-Latin records still follow a kind change.
bool FollowsKindChange(char16_t u) { return u == 0xFFFF || u == 0x2020 || u == 0x2021 || u == 0x2605 || u == 0x2212; }

}  // namespace

// Replaces the record by one of its style variants for SetBold (boldRole) or SetItalic;
// true when a variant was taken.
bool CCharNode::TakeStyleVariant(bool boldRole, bool on) {
  // The other style is kept across the change: bold turned on for an italic node takes the
  // bold-italic record, and bold turned off again takes the italic one. The caller must have
  // checked that CodeData() is not null.
  const bool other = boldRole ? IsItalic() : IsBold();
  const int single = boldRole ? CODEVAR_BOLD : CODEVAR_ITALIC;
  const int otherOnly = boldRole ? CODEVAR_ITALIC : CODEVAR_BOLD;
  const tagCODEDATA* variant = nullptr;
  if (on) {
    variant = other ? CodeData()->variant[CODEVAR_BOLDITALIC] : CodeData()->variant[single];
  } else {
    variant = other ? CodeData()->variant[otherOnly] : CodeData()->variant[CODEVAR_PLAIN];
  }
  // Without a matching variant the record stays as it is. False speaks of the record only, since
  // the caller has already changed its flag bit.
  if (variant == nullptr) return false;
  SetCodeData(variant);
  return true;
}

// The style reported by IsBold is first written back to the flag, so the two agree even when the
// call changes nothing and returns false.
bool CCharNode::SetBold(bool on) {
  if (flags & NF_READCONTROL_MASK) return false;
  const bool now = IsBold();
  SetFlag(flags, NF_BOLD, now);
  if (now == on) return false;
  SetFlag(flags, NF_BOLD, on);
  // For these nodes the flag alone carries the style; a code node must also move to another
  // record.
  if (IsPicture() || IsTextNode() || CodeData() == nullptr) return true;
  return TakeStyleVariant(true, on);
}

// Works step for step like SetBold, with the roles of the two styles exchanged in
// TakeStyleVariant.
bool CCharNode::SetItalic(bool on) {
  if (flags & NF_READCONTROL_MASK) return false;
  const bool now = IsItalic();
  SetFlag(flags, NF_ITALIC, now);
  if (now == on) return false;
  SetFlag(flags, NF_ITALIC, on);
  if (IsPicture() || IsTextNode() || CodeData() == nullptr) return true;
  return TakeStyleVariant(false, on);
}

// The owner is touched only when this node's own underline changes, because an unchanged node
// returns before that step.
bool CCharNode::SetUnderline(bool on) {
  const bool now = IsUnderline();
  SetFlag(flags, NF_UNDERLINE, now);
  if (now == on) return false;
  CCharNode* owner = GetParentNode();
  if (owner != nullptr && !owner->IsSpanNode() && owner->IsAccentOrFlagged() != on) {
    SetFlag(owner->flags, NF_UNDERLINE, on);
  }
  SetFlag(flags, NF_UNDERLINE, on);
  // Taking the line off a ruby box also takes it off the characters of its base; putting it on
  // leaves them alone.
  if (!on && IsRubyBox()) {
    if (CCharNodes* base = links.FindLink(LK_UNDER)) {
      for (int i = 0; i < base->GetCount(); ++i) base->GetItem(i)->SetUnderline(false);
    }
  }
  return true;
}

// A node that cannot be struck (a picture, a table, a TeX-run character that is not a
// ruby box) never takes the bit, so turning strike-out on for it changes nothing.
bool CCharNode::SetStrike(bool on) {
  const bool strikable = !IsPicture() && !HasTable() && !((kind == NK_TEXTTEX || kind == NK_MATHTEX) && !IsRubyBox());
  if (!strikable) {
    flags &= ~NF_STRIKE;
    return false;
  }
  if (IsStrike() == on) return false;
  SetFlag(flags, NF_STRIKE, on);
  return true;
}

// Styles outside the six bits are refused (the current style is returned), so that a
// large word-style number can never spill into the neighbouring flags.
int CCharNode::SetBoxStyle(int style) {
  if (IsPicture()) return StoredBoxStyle();
  if (style < 0 || style > QLBOX_MAX) return GetBoxStyle();
  // A box style needs a matching record: fcircle for the circle, fbox for any other style but
  // none. A node holding another record is switched to it here, before the style is stored.
  if (style == QLBOX_CIRCLE) {
    if (!(HasCodeAttribute(CodeData(), CODEATTR_FCIRCLE) && !IsTextNode())) {
      if (const tagCODEDATA* circle = FindEntityRecord("fcircle")) SetCodeRecord(circle);
    }
  } else if (style != QLBOX_NONE) {
    if (!HasCodeAttribute(CodeData(), CODEATTR_FBOX)) {
      if (const tagCODEDATA* box = FindEntityRecord("fbox")) SetCodeRecord(box);
    }
  }
  // The stored style follows from the record now held, not from the request. QLBOX_NONE on an fbox
  // therefore becomes QLBOX_NORMAL, an fcircle stays QLBOX_CIRCLE whatever was asked, and a node
  // that is neither gets 0.
  int result = 0;
  if (CodeData() != nullptr && CodeData()->IsFBox()) {
    result = style == QLBOX_NONE ? QLBOX_NORMAL : style;
  } else if (CodeData() != nullptr && CodeData()->IsFCircle()) {
    result = QLBOX_CIRCLE;
  }
  flags = (flags & ~NF_BOXSTYLE_MASK) | (static_cast<std::uint32_t>(result) << NF_BOXSTYLE_SHIFT);
  // Only the step to hide marks the content; nothing here takes the mark off when another style
  // follows.
  if (result == QLBOX_HIDE) {
    if (CCharNodes* content = links.FindLink(LK_UNDER)) SetAnswerBoxMark(content, true);
  }
  return result;
}

// Null means the normal box. Built-in names win over word tags because the table is searched
// first, ignoring case.
int CCharNode::SetBoxStyleByName(const char* name) {
  if (name == nullptr) return SetBoxStyle(QLBOX_NORMAL);
  const std::string_view wanted(name);
  for (const BoxStyleName& entry : kBoxStyleNames) {
    if (text::EqualsIgnoreCase(wanted, entry.name)) return SetBoxStyle(entry.style);
  }
  IModelServices& services = ModelServices();
  const int position = services.AddUndefinedWordTag(wanted);
  if (position < 0) return GetBoxStyle();
  // Undefined tags are numbered after the defined ones: with 3 defined tags, position 1 gives
  // QLBOX_FIRSTWORD + 4. The sum is made in long long so that it cannot overflow before the range
  // test, and a number that is too large leaves the style unchanged.
  const long long style = static_cast<long long>(QLBOX_FIRSTWORD) + services.DefinedWordTagCount() + position;
  if (style > QLBOX_MAX) return GetBoxStyle();
  return SetBoxStyle(static_cast<int>(style));
}

int CCharNode::SetBoxStyleFromVariant(const std::u16string* value) {
  if (value == nullptr) return SetBoxStyleByName(nullptr);
  const std::string narrow = text::Utf16ToUtf8(*value);
  return SetBoxStyleByName(narrow.c_str());
}

// The text/math switch of editing commands and readers.
int CCharNode::ChangeKind(int newKind, bool force) {
  // Returns the kind the node has afterwards, so a caller sees a refusal when the answer differs
  // from newKind; a read-control node answers 0. The force argument skips only the half-space test
  // below, not the later refusals.
  if (flags & NF_READCONTROL_MASK) return 0;
  if (!force && !IsPicture() && IsCode(CodeData(), CODE_HALFSPACE)) {
    if (kind == NK_TEXTTEX && (newKind == NK_TEXT || newKind == NK_TEXTTEX || newKind == NK_MATH || newKind == NK_MATHTEX))
      return kind;
    if (kind == NK_MATHTEX && (newKind == NK_TEXT || newKind == NK_TEXTTEX)) return kind;
  }
  if (newKind == NK_TEXT) {
    // Climbs through all enclosing sequences, so no node at any depth inside an equation array can
    // become NK_TEXT.
    for (CCharNodes* seq = parent; seq != nullptr; seq = seq->parent != nullptr ? seq->parent->parent : nullptr) {
      if (seq->IsEqnArray()) return kind;
    }
  }
  if (newKind == kind) return kind;

  CCharNode* owner = GetParentNode();
  // A line break that gets this far becomes NK_TEXT, whichever kind was asked for.
  if (ch == 13 || ch == 10) {
    kind = NK_TEXT;
    return kind;
  }
  if (newKind == NK_MATH) {
    // A space code on the line does not become NK_MATH. A pause code in a text TeX run goes to
    // NK_MATHTEX instead, and the branch for the other kinds has the matching way back.
    if (level == 0 && HasCodeAttribute(CodeData(), CODEATTR_SPACE) && !IsPicture() && !IsTextNode()) {
      if (kind == NK_TEXTTEX && IsPauseCodeName(CodeData())) kind = NK_MATHTEX;
      return kind;
    }
    if (CodeData() == nullptr && !IsPicture() && !IsTextNode() && ModelServices().IsShiftKeyDown()) {
      for (const ShiftSign& sign : kShiftSigns) {
        if (sign.ch != ch) continue;
        if (const tagCODEDATA* record = FindEntityRecord(sign.entity)) SetCodeData(record);
        break;
      }
    }
  } else {
    if (level > 0 && newKind != NK_TEXTTEX && newKind != NK_MATHTEX) {
      const bool inTable = IsInCode3976Node();
      const tagCODEDATA* ownerCode = owner != nullptr ? owner->GetCodeDataForDisplay(false) : nullptr;
      const bool inBox = ownerCode != nullptr && (ownerCode->IsFBox() || ownerCode->IsFCircle());
      const bool inReading = owner != nullptr && (owner->IsRubyBox() || owner->HasYomi());
      // The box's own level does not count. A character at level 2 in a box has depth 1 and may
      // become text, while one at level 3 has depth 2 and is refused, unless its owner is a ruby
      // box or carries a reading.
      const int depth = inBox ? level - 1 : level;
      // Span content skips both refusals. Elsewhere, outside tables and boxes, only the content of
      // a ruby box may become text.
      if (!(parent != nullptr && parent->linkKind == LK_SPAN)) {
        if ((inTable || inBox) && !inReading && depth > 1) return kind;
        if (!inTable && !inBox && owner != nullptr && !owner->IsRubyBox()) return kind;
      }
    }
    // A node with sequences of its own would be a structure marked as text, so only ruby boxes and
    // the two box codes may change.
    if (links.GetCount() > 0 && !IsRubyBox() && !HasCodeAttribute(CodeData(), CODEATTR_FBOX | CODEATTR_FCIRCLE)) {
      return kind;
    }
    if (IsCodeNode()) {
      // The pause test comes first: a pause code is itself a non-Latin code above U+00FF.
      if (kind == NK_MATHTEX && IsPauseCodeName(CodeData())) {
        kind = NK_TEXTTEX;
        return kind;
      }
      if (!CodeData()->IsLatin() && CodeData()->unicode > 0xFF && !FollowsKindChange(CodeData()->unicode)) return kind;
    }
  }

  kind = newKind;
  // The owner of a ruby or reading takes its kind from its content. The last node is left out of
  // the test, so at least two others are needed; one text node among them makes the owner NK_TEXT.
  if (owner != nullptr && (owner->IsRubyBox() || owner->HasYomi()) && parent != nullptr && parent->GetCount() > 2) {
    bool allMath = true;
    for (int i = 0; i < parent->GetCount() - 1; ++i) {
      const int k = parent->GetItem(i)->GetEffectiveKind();
      if (k != NK_MATH && k != NK_MATHTEX) {
        allMath = false;
        break;
      }
    }
    owner->kind = allMath ? NK_MATH : NK_TEXT;
  }
  return kind;
}

// Sets the kind directly on the node and everything below it, without the refusals and side
// effects of ChangeKind. Use it only where the whole subtree may take the new kind.
CCharNode* CCharNode::SetKindRecursive(CCharNode* node, int newKind) {
  if (node == nullptr) return nullptr;
  node->kind = newKind;
  for (int k = 0; k < node->links.GetCount(); ++k) {
    CCharNodes* seq = node->links.GetItem(k);
    for (int i = 0; i < seq->GetCount(); ++i) SetKindRecursive(seq->GetItem(i), newKind);
  }
  return node;
}

// Italic and bold are set both ways, but underline and strike-out are only turned on: a style
// without them leaves existing ones in place.
void CCharNode::ApplyTextStyle(const TextRunStyle& style, bool inMath) {
  // Most nodes read are characters of a plain run that show neither style: taking off
  // what is not there changes nothing, and the setters would cost more than the rest of
  // the node's making. A ruby box or span shows its content's style: it takes the setters.
  const bool plainRun = style.italic == 0 && style.bold == 0;
  const bool nothingToTakeOff = plainRun && (flags & (NF_ITALIC | NF_BOLD)) == 0 && !IsRubyBox() && !IsSpanNode() &&
                                OwnStyleBits() == 0;
  if (!nothingToTakeOff) {
    SetItalic(style.italic != 0);
    SetBold(style.bold != 0);
  }
  if (style.underline) SetUnderline(true);
  if (style.strike) SetStrike(true);
  // The order matters when several are set: each call starts from the kind the one before left, so
  // tex has the last word unless ChangeKind refuses it.
  if (style.sup) ChangeKind(NK_TEXTSUP, false);
  if (style.sub) ChangeKind(NK_TEXTSUB, false);
  if (style.tex) ChangeKind(inMath ? NK_MATHTEX : NK_TEXTTEX, false);
}
