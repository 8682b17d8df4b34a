/*
 * Finds the words spoken for one character or operator. LookupCharReading does the searching;
 * ReadOperatorChar gives it a record's entity name and adds the category words, and the two
 * exported functions speak what it finds. An empty string means "no reading" between them, and the
 * exports turn it into 0. TidyReadText stands apart and works on a finished text.
 */
#include "speech/CharReading.h"

#include <array>

#include "platform/codetable/CodeData.h"
#include "platform/codetable/Glyphbank.h"
#include "platform/text/CharClass.h"
#include "platform/text/Encoding.h"
#include "speech/MathReadTable.h"
#include "speech/SpeechLibrary.h"
#include "speech/SpeechOutput.h"

namespace {

// Compares without regard to ASCII case. A null record or category matches nothing, so the three
// category tests below accept a null record.
bool CategoryIs(const tagCODEDATA* record, std::string_view name) {
  if (record == nullptr || record->category == nullptr) return false;
  const std::string_view category = record->CategoryName();
  if (category.size() != name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(category[i]) != lower(name[i])) return false;
  }
  return true;
}

// One left-to-right pass replacing every occurrence of from by to.
void ReplaceAll(std::u16string& text, std::u16string_view from, std::u16string_view to) {
  // The search goes on behind each match in the source and never looks at the output: three blanks
  // replaced pairwise leave two, not one. An empty from would match at the same place for ever.
  std::u16string out;
  out.reserve(text.size());
  std::size_t at = 0;
  for (std::size_t found; (found = text.find(from, at)) != std::u16string::npos; at = found + from.size()) {
    out.append(text, at, found - at);
    out.append(to);
  }
  out.append(text, at, std::u16string::npos);
  text.swap(out);
}

bool IsWhite(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || text::IsSpace(c); }

}  // namespace

std::u16string LookupCharReading(std::u16string_view textIn, std::u16string_view secondKey, int chemical) {
  if (chemical == 1) {
    if (const CMathReadChar* line = ChemicalReadTable().Find(textIn, secondKey)) return line->GetReading(-1);
  }
  // A chemical miss ends up here too. A line found in either table settles the answer even when
  // its reading is empty; the entity name is tried only without a line.
  if (const CMathReadChar* line = MainReadTable().Find(textIn, secondKey)) return line->GetReading(-1);
  const std::string name = text::Utf16ToUtf8(textIn);
  const tagCODEDATA* record = name.empty() ? nullptr : FindEntity(name.c_str(), 0, 0, nullptr, 0);
  if (record != nullptr && record->unicode != 0x0020) return u" " + text::Utf8ToUtf16(record->entityName) + u" ";
  return {};
}

std::u16string ReadOperatorChar(const tagCODEDATA* record, std::string_view secondName, int chemical,
                                bool withCategoryWords) {
  if (record == nullptr) return {};
  std::u16string reading = LookupCharReading(text::Utf8ToUtf16(record->entityName != nullptr ? record->entityName : ""),
                                             text::Utf8ToUtf16(secondName), chemical);
  if (!withCategoryWords || record->category == nullptr) return reading;
  // Pairs of the option strings, by category: binary operator, relation, bracket,
  // function, point.
  static constexpr std::array<std::pair<std::string_view, std::size_t>, 5> kPairs = {{
      {"Binary Operator", 0}, {"Relative Operator", 2}, {"Parenthesis", 4}, {"Function", 8}, {"Point", 6}}};
  const auto& options = CategoryOptionStrings();
  // The number in each pair is the index of the opening words, the next one that of the closing
  // words: "Point" gives options[6] + reading + options[7]. "Function" reaches index 9.
  for (const auto& [name, first] : kPairs) {
    if (CategoryIs(record, name)) return options[first] + reading + options[first + 1];
  }
  return reading;
}

bool IsFunctionCategory(const tagCODEDATA* record) { return CategoryIs(record, "Function"); }
bool IsParenthesisCategory(const tagCODEDATA* record) { return CategoryIs(record, "Parenthesis"); }
bool IsPointCategory(const tagCODEDATA* record) { return CategoryIs(record, "Point"); }

void TidyReadText(std::u16string& text) {
  // The second round folds what the first leaves: four blanks become two, then one. Five become
  // three, then two, so long runs are not folded completely.
  for (int round = 0; round < 2; ++round) {
    ReplaceAll(text, u"  ", u" ");
    ReplaceAll(text, u" ,", u",");
    ReplaceAll(text, u",,", u",");
  }
  if (text != u" ") {
    std::size_t begin = 0;
    while (begin < text.size() && IsWhite(text[begin])) ++begin;
    std::size_t end = text.size();
    while (end > begin && IsWhite(text[end - 1])) --end;
    text = text.substr(begin, end - begin);
  }
  // Runs after the trimming, so a mark at either end of the text keeps the blanks it gets here.
  ReplaceAll(text, u",\",\"", u" , ");
}

extern "C" {

int OrvaneVXR_ReadEntityW(const char16_t* name, const char16_t* prefix, int wait) {
  if (name == nullptr) return 0;
  std::u16string reading = LookupCharReading(name, u"", 0);
  if (reading.empty()) return 0;
  // The prefix is joined without a blank; a caller that wants one puts it in the prefix.
  if (prefix != nullptr) reading.insert(0, prefix);
  SpeakWideText(reading);
  if (wait != 0) WaitForSpeechEnd();
  return 1;
}

int OrvaneVXR_ReadEntityA(const char* name, const char* prefix, int wait) {
  if (name == nullptr) return 0;
  const std::u16string wideName = text::Utf8ToUtf16(name);
  const std::u16string widePrefix = prefix != nullptr ? text::Utf8ToUtf16(prefix) : u"";
  return OrvaneVXR_ReadEntityW(wideName.c_str(), prefix != nullptr ? widePrefix.c_str() : nullptr, wait);
}

}  // extern "C"
