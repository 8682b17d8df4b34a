// The text queries of a node: the text shown and read (GetUnicodeText), the display
// name, readings, ruby texts and picture texts. Narrow forms are UTF-8 and are written
// only within the size the caller passes, terminator included.
#include <cstring>
#include <string>
#include <string_view>

#include "editctl/model/CharNode.h"
#include "editctl/model/CharNodes.h"
#include "editctl/model/CodeTableServices.h"
#include "editctl/model/NodeQueryServices.h"
#include "platform/text/Encoding.h"

namespace {

// Writes the UTF-8 form of value into buffer: whole characters only, at most size - 1
// bytes, then a terminator. Returns the number of bytes before the terminator.
int CopyNarrow(std::u16string_view value, char* buffer, int size) {
  if (buffer == nullptr || size < 1) return 0;
  std::size_t used = 0;
  const std::size_t limit = static_cast<std::size_t>(size) - 1;
  std::string piece;
  for (std::size_t pos = 0; pos < value.size();) {
    piece.clear();
    text::AppendCodePoint(piece, text::NextCodePoint(value, pos));
    // Stops at the first character that does not fit, so the result is a true prefix. With size 6
    // and two characters of 3 bytes, the limit is 5: the first is written, the second would reach
    // 6, and 3 is returned.
    if (used + piece.size() > limit) break;
    std::memcpy(buffer + used, piece.data(), piece.size());
    used += piece.size();
  }
  buffer[used] = '\0';
  return static_cast<int>(used);
}

// Null gives an empty string. The limit counts UTF-16 units, not characters or bytes.
std::u16string Widen(const char* narrow, std::size_t maxChars) {
  std::u16string wide = text::Utf8ToUtf16(narrow != nullptr ? narrow : "");
  if (wide.size() > maxChars) wide.resize(maxChars);
  return wide;
}

// The character of a node on the text path; 0 means there is nothing to show, and GetUnicodeText
// then appends nothing.
char32_t TextPathChar(const CCharNode& node) {
  char32_t c = node.ch;
  const tagCODEDATA* record = node.CodeData();
  switch (c) {
    // 145 to 148 are the curly quotes of Windows-1252, mapped to their Unicode characters.
    case 145: return 0x2018;
    case 146: return 0x2019;
    case 147: return 0x201C;
    case 148: return 0x201D;
    default: break;
  }
  if (c == 0x2205 && record != nullptr) return record->dispChar;
  // The kind decides which minus is shown, whichever was stored: NK_MATHTEX reads U+2212 and the
  // other kinds read the ASCII hyphen.
  if (c == 0x2212) return node.kind == NK_MATHTEX ? c : U'-';
  if (c == U'-' && node.kind == NK_MATHTEX) return 0x2212;
  if (c == 0 && record != nullptr) return record->dispChar;
  return c;
}

// Returns 0 for a code that is not a bracket, which the caller uses as its test.
char16_t BracketChar(std::uint16_t code) {
  switch (code) {
    case 6524: return u'|';
    case 6528: return u'(';
    case 6529: return u')';
    case 6530: return u'{';
    case 6531: return u'}';
    case 6532: return u'[';
    case 6533: return u']';
    default: return 0;
  }
}

// The code path: a node that is mathematics or a control code.
std::u16string CodePathText(const CCharNode& node) {
  const tagCODEDATA* record = node.CodeData();
  if (node.ch == 0xDDDD) return u" ";
  if (IsCode(record, CODE_NULL) && !node.IsNull()) return u" ";
  if (record == nullptr) return nodechar::Text(node.ch);
  // Brackets that open or close an array skip this step and go on to the record's display
  // character or name.
  if ((node.flags & (NF_ARRAYOPEN | NF_ARRAYCLOSE)) == 0) {
    if (const char16_t bracket = BracketChar(record->code)) return std::u16string(1, bracket);
  }
  if (node.HasCodeFlag0040()) return u"-";
  if (node.IsExtraLim()) return u"lim";
  // Function names come before dispChar, so a function reads as its name even if its record has a
  // display character.
  if (node.IsFunction()) {
    if (GlyphbankPack_IsReplaceCode(record)) return Widen(GlyphbankPack_GetReplaceCode(record), 63);
    return Widen(record->name, 63);
  }
  if (node.IsNull()) return u" ";
  if (const char16_t d = record->dispChar) {
    // On the baseline of a written calculation a sign takes extra room: a plus gives "+ ", or "+w
    // " with NF_EXHISSAN. The division sign stays alone, and the multiplication sign with
    // NF_EXHISSAN becomes a fixed text.
    if ((node.flags & NF_BASELINE) == 0) return std::u16string(1, d);
    const bool exHissan = (node.flags & NF_EXHISSAN) != 0;
    if (record->code == CODE_HISSAN_TIMES && exHissan) return u"Bw  ";
    if (record->code == CODE_HISSAN_DIV) return std::u16string(1, d);
    return std::u16string(1, d) + (exHissan ? u"w " : u" ");
  }
  return Widen(record->name, 63);
}

}  // namespace

// A text node's own string comes first, then the text path for nodes outside math and control
// codes, then the code path. A text node with an empty string also takes the text path.
const char16_t* CCharNode::GetUnicodeText(int* length) const {
  // One buffer for the control's thread: the answer stays valid until the next call.
  thread_local std::u16string result;
  result.clear();
  if (IsPicture()) {
    // empty
  } else if (IsTextNode() && !Text().empty()) {
    result = Text();
  } else if (kind == NK_TEXT && IsCode(CodeData(), CODE_MINUS)) {
    result = u"-";
  } else if ((kind != NK_MATH && !IsControl()) || IsTextNode()) {
    if (const char32_t c = TextPathChar(*this)) nodechar::Append(result, c);
  } else {
    result = CodePathText(*this);
  }
  if (length != nullptr) *length = static_cast<int>(result.size());
  return result.c_str();
}

// Prefers the entity name of the record and falls back to the shown text, which is copied out of
// GetUnicodeText's shared buffer at once.
void CCharNode::GetDisplayName(std::u16string& out) const {
  out.clear();
  if (IsTextNode()) {
    out = Text();
  } else if (IsPicture()) {
    // empty
  } else if (CodeData() != nullptr && (CodeData()->attribute & CODEATTR_LINEEND) != 0) {
    // a line end has no display name
  } else if (CodeData() != nullptr && CodeData()->entityName[0] != '\0') {
    out = text::Utf8ToUtf16(CodeData()->entityName);
  } else {
    int length = 0;
    const char16_t* shown = GetUnicodeText(&length);
    out.assign(shown, static_cast<std::size_t>(length));
  }
}

// The buffer is emptied first, so a miss leaves a valid empty string. With inherit the nearest
// reading going up the owners wins; an empty one also ends the climb, so 0 does not tell an empty
// reading from none.
int CCharNode::GetYomi(char* buffer, int size, bool inherit) const {
  if (buffer != nullptr && size > 0) buffer[0] = '\0';
  if (const CSpanData* span = SpanData()) {
    if (const std::u16string* reading = span->GetValue("yomi")) return CopyNarrow(*reading, buffer, size);
  }
  if (inherit) {
    if (const CCharNode* owner = GetParentNode()) return owner->GetYomi(buffer, size, true);
  }
  return 0;
}

// Looks at this node alone, unlike GetYomi with inherit, and answers null for anything but a span
// with a reading.
const std::u16string* CCharNode::GetYomiText() const {
  if (!IsSpanNode() || SpanData() == nullptr) return nullptr;
  return SpanData()->GetValue("yomi");
}

bool CCharNode::IsSameYomi(const char16_t* reading, bool accentControl) const {
  if (reading == nullptr) return false;
  const std::u16string* stored = GetYomiText();
  if (stored == nullptr || *stored != reading) return false;
  const std::u16string* accent = SpanData()->GetValue("accent_control");
  // A missing accent_control counts as on; only the exact value "0" turns it off.
  const bool accentOn = accent == nullptr || *accent != u"0";
  return accentOn == accentControl;
}

// Climbs like GetYomi: the first node with a ruby text ends the search, even if that text is
// empty.
int CCharNode::GetRubyText(char* buffer, int size, bool inherit) const {
  if (buffer != nullptr && size > 0) buffer[0] = '\0';
  if (RubyText()) return CopyNarrow(*RubyText(), buffer, size);
  if (inherit) {
    if (const CCharNode* owner = GetParentNode()) return owner->GetRubyText(buffer, size, true);
  }
  return 0;
}

int CCharNode::GetPictureAltText(char* buffer, int size) const {
  if (buffer != nullptr && size > 0) buffer[0] = '\0';
  // The cast is the test for pictures that carry this information; a node that is no picture, or a
  // picture without it, gives 0 and an empty buffer.
  const auto* info = IsPicture() ? dynamic_cast<const IPictureInfo*>(Picture()) : nullptr;
  return info != nullptr ? CopyNarrow(info->GetAltText(), buffer, size) : 0;
}

int CCharNode::GetPictureTitle(char* buffer, int size) const {
  if (buffer != nullptr && size > 0) buffer[0] = '\0';
  const auto* info = IsPicture() ? dynamic_cast<const IPictureInfo*>(Picture()) : nullptr;
  return info != nullptr ? CopyNarrow(info->GetTitle(), buffer, size) : 0;
}

// On failure the return is 0 and *second is left untouched, so the caller must not read it without
// having set it beforehand.
int CCharNode::GetPictureSize(int* second) const {
  const auto* info = IsPicture() ? dynamic_cast<const IPictureInfo*>(Picture()) : nullptr;
  if (info == nullptr) return 0;
  if (second != nullptr) *second = info->GetSecondSize();
  return info->GetFirstSize();
}
