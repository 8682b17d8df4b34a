/*
 * Turns a line of the reading table into its eight texts and back, and picks the text to speak for
 * a read mode. Parsing splits at commas and quotes first and replaces escapes afterwards; writing
 * goes the other way, quoting the fields first and escaping the whole line last. A line built from
 * text also looks up its code record by its first two fields.
 */
#include "speech/MathReadChar.h"

#include <cstring>

#include "platform/codetable/Glyphbank.h"
#include "platform/text/Encoding.h"
#include "platform/ui/ResourceTexts.h"
#include "speech/SpeechContext.h"

namespace {

// GetReading returns a reference, so its empty answer must be an object that outlives the call.
const std::u16string& EmptyText() {
  static const std::u16string empty;
  return empty;
}

}  // namespace

int CurrentCharReadMode() { return Speech().readMode; }
void SetCurrentCharReadMode(int mode) { Speech().readMode = mode; }

std::u16string UnescapeControlCharsW(std::u16string_view text) { return ui::ReplaceResourceEscapes(text); }

std::u16string EscapeControlCharsW(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    switch (c) {
      case u'\a': out += u"\\a"; break;
      case u'\t': out += u"\\t"; break;
      case u'\r': out += u"\\r"; break;
      case u'\n': out += u"\\n"; break;
      default: out.push_back(c); break;
    }
  }
  return out;
}

// A quote only switches the splitting at commas off or on, so it may open in the middle of a
// field, and one left open runs to the end of the line. For example, a,"say ""x, y""" gives the
// fields a and say "x, y".
ReadCharFields SplitReadCharFields(std::u16string_view line) {
  ReadCharFields fields;
  std::size_t field = 0;
  bool quoted = false;
  // The eighth comma raises field to 8 and ends the loop before anything is written past the
  // array.
  for (std::size_t i = 0; i < line.size() && field < fields.size(); ++i) {
    const char16_t c = line[i];
    if (quoted) {
      if (c != u'"') {
        fields[field].push_back(c);
      } else if (i + 1 < line.size() && line[i + 1] == u'"') {
        fields[field].push_back(u'"');
        ++i;
      } else {
        quoted = false;
      }
    } else if (c == u'"') {
      quoted = true;
    } else if (c == u',') {
      ++field;
    } else {
      fields[field].push_back(c);
    }
  }
  return fields;
}

ReadCharFields ParseReadCharFields(std::u16string_view line) {
  ReadCharFields fields = SplitReadCharFields(line);
  // The two keys are left as written, since they are matched against names in the code table.
  for (std::size_t f = kReadCharPlain; f < fields.size(); ++f) fields[f] = UnescapeControlCharsW(fields[f]);
  return fields;
}

std::u16string FormatReadCharFields(const ReadCharFields& fields) {
  std::size_t used = fields.size();
  while (used > 0 && fields[used - 1].empty()) --used;
  std::u16string line;
  for (std::size_t f = 0; f < used; ++f) {
    if (f > 0) line.push_back(u',');
    // The comma is already out, so an empty field inside the line keeps its place: fields 0 and 2
    // alone give "a",,"b".
    if (fields[f].empty()) continue;
    line.push_back(u'"');
    for (char16_t c : fields[f]) {
      if (c == u'"') line.push_back(u'"');
      line.push_back(c);
    }
    line.push_back(u'"');
  }
  return EscapeControlCharsW(line);
}

std::u16string FormatReadCharLine(const tagMATHREADDATA& line) { return FormatReadCharFields(line.texts); }

tagCODEDATA* BindReadCharCode(std::u16string_view entity, std::u16string_view style) {
  const std::string name = text::Utf16ToUtf8(entity);
  const std::string styleName = text::Utf16ToUtf8(style);
  if (tagCODEDATA* record = FindEntity(name.c_str(), 0, 0, styleName.c_str(), 0)) return record;
  for (int i = 0; i < nCodeCount; ++i) {
    // A record may have no name, and comparing a std::string with a null pointer is undefined.
    if (pCodeDatas[i].name != nullptr && name == pCodeDatas[i].name) return &pCodeDatas[i];
  }
  return nullptr;
}

CMathReadChar::CMathReadChar(std::u16string_view line) {
  texts = ParseReadCharFields(line);
  codeData = BindReadCharCode(texts[kReadCharEntity], texts[kReadCharStyle]);
}

CMathReadChar::CMathReadChar(tagCODEDATA* record, int lineIndex) {
  codeData = record;
  index = lineIndex;
  if (record != nullptr) {
    texts[kReadCharEntity] = text::Utf8ToUtf16(record->entityName ? record->entityName : "");
    texts[kReadCharStyle] = text::Utf8ToUtf16(record->styleName ? record->styleName : "");
  }
}

bool CMathReadChar::SetPlainOverride(std::u16string_view text) {
  texts[kReadCharPlainOverride] = text;
  return true;
}

bool CMathReadChar::SetDetailOverride(std::u16string_view text) {
  texts[kReadCharDetailOverride] = text;
  return true;
}

bool CMathReadChar::SetSmoothOverride(std::u16string_view text) {
  texts[kReadCharSmoothOverride] = text;
  return true;
}

bool CMathReadChar::ClearOverrides() {
  for (std::size_t f = kReadCharPlainOverride; f <= kReadCharSmoothOverride; ++f) texts[f].clear();
  return true;
}

// An override wins only over the shipped reading of its own mode: in smooth mode, a line with a
// detailed reading and a plain override speaks the detailed reading. The reference points into
// this line and holds until that text changes or the line is destroyed.
const std::u16string& CMathReadChar::GetReading(int mode) const {
  if (mode == -1) mode = CurrentCharReadMode();
  // Each mode falls through to the next plainer one when it has nothing of its own.
  if (mode == kReadModeSmooth) {
    if (!GetSmoothOverride().empty()) return GetSmoothOverride();
    if (!GetSmoothReading().empty()) return GetSmoothReading();
    mode = kReadModeDetailed;
  }
  if (mode == kReadModeDetailed) {
    if (!GetDetailOverride().empty()) return GetDetailOverride();
    if (!GetDetailReading().empty()) return GetDetailReading();
  }
  if (!GetPlainOverride().empty()) return GetPlainOverride();
  if (!GetPlainReading().empty()) return GetPlainReading();
  return EmptyText();
}
