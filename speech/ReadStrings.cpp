/*
 * Keeps the loaded texts of the reading strings and points the exported variables at them. Loading
 * clears the old state, unescapes and parses the section's lines, stores the variants by table row
 * and then selects a mode. The variables own nothing: they point into the stored rows, so a mode
 * switch only moves pointers, while a load or a free ends the life of texts handed out before. The
 * table and the stored rows share one index, which ties a key to its variable and its texts.
 */
#include "speech/ReadStrings.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "platform/text/Encoding.h"
#include "speech/SpeechHelpers.h"

extern "C" {
#define READ_STRING(key) const char16_t* QRDSTR_##key = u"";
#include "speech/ReadStringKeys.def"
#undef READ_STRING
}

namespace {

struct Row {
  std::u16string_view key;
  // Address of the exported pointer itself, so that writing through it repoints the string for its
  // users.
  const char16_t** variable;
};

// Built from the same key list as the variables, so a key added there gets its variable, row and
// storage together.
constexpr std::array kRows = {
#define READ_STRING(key) Row{u## #key, &QRDSTR_##key},
#include "speech/ReadStringKeys.def"
#undef READ_STRING
};

// The loaded texts of each row, in table order; empty until a load.
std::vector<ReadStringVariants>& Records() {
  static std::vector<ReadStringVariants> records(kRows.size());
  return records;
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }
bool IsSeparator(char16_t c) { return c == u',' || c == u':' || c == u';'; }

std::u16string_view Trim(std::u16string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// A variant stripped of blanks, then of the double quotes around it.
std::u16string Variant(std::u16string_view s) {
  // Blanks go before quotes, so blanks inside the quotes survive: the piece ' " in " ' gives ' in
  // ' with both its spaces.
  s = Trim(s);
  while (!s.empty() && s.front() == u'"') s.remove_prefix(1);
  while (!s.empty() && s.back() == u'"') s.remove_suffix(1);
  return std::u16string(s);
}

const char16_t* TextOfMode(const ReadStringVariants& r, int mode) {
  switch (mode) {
    case kReadModeDetailed: return r.detailed.c_str();
    case kReadModePlain: return r.plain.c_str();
    // Stands for smooth alone, since SelectReadStringMode turns other values away first.
    default: return r.smooth.c_str();
  }
}

std::size_t RowOf(std::u16string_view key) {
  for (std::size_t i = 0; i < kRows.size(); ++i) {
    if (kRows[i].key == key) return i;
  }
  return kRows.size();
}

}  // namespace

std::u16string ReplaceReadStringEscapes(std::u16string_view line) {
  std::u16string out;
  out.reserve(line.size());
  bool markDone = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == u'\\' && i + 1 < line.size()) {
      // Only the first "\s" becomes the mark; a later one stays in the text as typed, as does a
      // backslash before any other character.
      if (line[i + 1] == u's' && !markDone) {
        out += u"\u0007\u0005";
        markDone = true;
        ++i;
        continue;
      }
      if (line[i + 1] == u'n') {
        out += u"\r\n";
        ++i;
        continue;
      }
    }
    out.push_back(line[i]);
  }
  return out;
}

ReadStringVariants ParseReadStringValue(std::u16string_view value) {
  std::vector<std::u16string> variants;
  std::size_t start = 0;
  bool quoted = false;
  // Runs one step past the last character so that the final piece is closed too. An unclosed quote
  // hides the separators after it, and the rest becomes one piece.
  for (std::size_t i = 0; i <= value.size(); ++i) {
    const bool end = i == value.size();
    if (!end && value[i] == u'"') quoted = !quoted;
    if (end || (!quoted && IsSeparator(value[i]))) {
      // Several separators in a row count as one.
      if (i > start || end) {
        const std::u16string_view piece = value.substr(start, i - start);
        // For a,,"b,c" the pieces are a and b,c: plain and smooth get a, detailed gets b,c. A
        // piece of blanks alone still counts and gives an empty variant.
        if (!(piece.empty() && !variants.empty())) variants.push_back(Variant(piece));
      }
      start = i + 1;
    }
  }
  ReadStringVariants r;
  if (variants.empty()) return r;
  r.plain = variants[0];
  // A missing variant falls back to the first one, not to the one before it.
  r.detailed = variants.size() > 1 ? variants[1] : variants[0];
  r.smooth = variants.size() > 2 ? variants[2] : variants[0];
  return r;
}

void LoadReadStrings(std::u16string_view file, int readMode) {
  FreeReadStrings();
  std::vector<std::pair<std::u16string, ReadStringVariants>> parsed;
  for (const std::u16string& raw : ReadProfileSectionLines(file, u"ReadStrings")) {
    const std::u16string line = ReplaceReadStringEscapes(raw);
    const std::size_t equals = line.find(u'=');
    std::u16string key = line.substr(0, equals);
    ReadStringVariants value;
    if (equals != std::u16string::npos) value = ParseReadStringValue(std::u16string_view(line).substr(equals + 1));
    parsed.emplace_back(std::move(key), std::move(value));
  }
  // Stable, so that among lines with the same key the first in the file stays first and is the one
  // lower_bound finds.
  std::stable_sort(parsed.begin(), parsed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  auto& records = Records();
  for (std::size_t i = 0; i < kRows.size(); ++i) {
    const std::u16string key(kRows[i].key);
    auto found = std::lower_bound(parsed.begin(), parsed.end(), key,
                                  [](const auto& entry, const std::u16string& k) { return entry.first < k; });
    if (found != parsed.end() && found->first == key) records[i] = found->second;
  }
  // The variables still point at the empty literal here; with an unknown mode they stay there,
  // although the texts are loaded.
  SelectReadStringMode(readMode);
}

void FreeReadStrings() {
  // The variables must leave the stored texts before the next line destroys them.
  for (const Row& row : kRows) *row.variable = u"";
  for (ReadStringVariants& r : Records()) r = ReadStringVariants();
}

void SelectReadStringMode(int mode) {
  if (mode != kReadModeDetailed && mode != kReadModePlain && mode != kReadModeSmooth) return;
  const auto& records = Records();
  for (std::size_t i = 0; i < kRows.size(); ++i) *kRows[i].variable = TextOfMode(records[i], mode);
  const std::array<std::pair<const char16_t**, const char16_t* const*>, 4> fallbacks = {{
      {&QRDSTR_InLeftSuper2, &QRDSTR_InLeftSuper},
      {&QRDSTR_InRightSuper2, &QRDSTR_InRightSuper},
      {&QRDSTR_InLeftSub2, &QRDSTR_InLeftSub},
      {&QRDSTR_InRightSub2, &QRDSTR_InRightSub},
  }};
  // Runs after the loop above, so the first-level text taken is already that of the new mode.
  for (const auto& [second, first] : fallbacks) {
    if (**second == u'\0') *second = *first;
  }
}

const char16_t* ReadStringText(std::u16string_view key) {
  const std::size_t row = RowOf(key);
  return row < kRows.size() ? *kRows[row].variable : nullptr;
}

std::u16string FillReadingCount(std::u16string text, std::u16string_view placeholder, int count,
                                std::u16string_view number) {
  for (std::size_t at = text.find(placeholder); at != std::u16string::npos; at = text.find(placeholder, at)) {
    std::size_t end = at + placeholder.size();
    std::u16string said(number);
    if (end < text.size() && text[end] == u'{') {
      const std::size_t bar = text.find(u'|', end);
      const std::size_t close = bar == std::u16string::npos ? bar : text.find(u'}', bar);
      if (close != std::u16string::npos) {
        // With "%ROWS{ row| rows}", count 2 and number "2", the bar is at 10 and the close at 16,
        // so " rows" is added and all 17 characters give way to "2 rows". Without a bar or a
        // close, the brace text stays as it is.
        said += count == 1 ? text.substr(end + 1, bar - end - 1) : text.substr(bar + 1, close - bar - 1);
        end = close + 1;
      }
    }
    text.replace(at, end - at, said);
    // Continues behind the inserted text, so a placeholder inside number is not filled again.
    at += said.size();
  }
  return text;
}
