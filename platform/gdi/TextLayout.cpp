/*
 * Turns a text into the lines DrawText shows, each with its width and the place of its underlined
 * character. BreakLines strips the prefix marks first, so that all later offsets refer to the text
 * as shown, then cuts at hard line breaks and, with DT_WORDBREAK, passes each paragraph to
 * WrapParagraph. That one splits it into units and fills lines greedily, asking the caller's width
 * function. The code keeps no state between calls.
 */
#include "platform/gdi/TextLayout.h"

namespace gdi {
namespace {

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t'; }

// Surrogates are excluded, so a character beyond U+FFFF stays inside one word unit instead of
// being split into halves; 0xFF61 to 0xFFDC are the half-width forms.
bool IsFullWidth(char16_t c) {
  return c >= 0x2E80 && !(c >= 0xD800 && c <= 0xDFFF) && !(c >= 0xFF61 && c <= 0xFFDC);
}

// One unit of wrapping: a run of spaces, one full-width character, or a word.
struct Unit {
  size_t start;
  size_t length;
  bool space;
};

// The units cover the paragraph without gaps. With breakFullWidth, "ab 漢字" gives "ab", a space,
// "漢" and "字"; without it the last two form one word.
std::vector<Unit> SplitUnits(std::u16string_view p, bool breakFullWidth) {
  std::vector<Unit> units;
  size_t i = 0;
  while (i < p.size()) {
    size_t j = i + 1;
    bool space = IsSpace(p[i]);
    if (space) {
      while (j < p.size() && IsSpace(p[j])) ++j;
    } else if (!(breakFullWidth && IsFullWidth(p[i]))) {
      while (j < p.size() && !IsSpace(p[j]) && !(breakFullWidth && IsFullWidth(p[j]))) ++j;
    }
    units.push_back({i, j - i, space});
    i = j;
  }
  return units;
}

struct Span {
  size_t start;
  size_t length;
};

// Breaks one paragraph (no line breaks in it) into spans of at most `width`.
std::vector<Span> WrapParagraph(std::u16string_view p, UINT format, int width,
                                const MeasureText& measure) {
  std::vector<Span> spans;
  // The flag forbids breaks around full-width characters, hence the negation.
  std::vector<Unit> units = SplitUnits(p, !(format & DT_NOFULLWIDTHCHARBREAK));
  size_t u = 0;
  while (u < units.size()) {
    while (u < units.size() && units[u].space && !spans.empty()) ++u;  // spaces at a break go
    if (u == units.size()) break;
    size_t start = units[u].start, end = start;
    size_t first = u;
    while (u < units.size()) {
      size_t candidate = units[u].start + units[u].length;
      // Spaces never cause a break, and the first unit is taken unmeasured, so a line holds at
      // least one unit even when that is too wide.
      if (!units[u].space && u > first &&
          measure(p.substr(start, candidate - start)) > width) {
        break;
      }
      // The end moves only with a word, so spaces before a break are left out of the line and its
      // width.
      if (!units[u].space) end = candidate;
      ++u;
    }
    if (end == start) end = units[first].start + units[first].length;  // only spaces
    // A single word wider than the rectangle: broken between characters only for an
    // edit control, otherwise it overflows.
    if (u == first + 1 && (format & DT_EDITCONTROL) && measure(p.substr(start, end - start)) > width) {
      size_t cut = start + 1;
      while (cut < end && measure(p.substr(start, cut + 1 - start)) <= width) ++cut;
      spans.push_back({start, cut - start});
      units[first].length -= cut - start;
      units[first].start = cut;
      u = first;
      continue;
    }
    spans.push_back({start, end - start});
  }
  // An empty paragraph still yields one empty span, so a blank line keeps its height.
  if (spans.empty()) spans.push_back({0, 0});
  return spans;
}

}  // namespace

int StripPrefixes(std::u16string& text) {
  std::u16string out;
  int prefix = -1;
  for (size_t i = 0; i < text.size(); ++i) {
    // "A&&B" becomes "A&B" with no underline, and "a&b&c" becomes "abc" with index 2. A lone '&'
    // at the very end is kept as a character.
    if (text[i] == u'&' && i + 1 < text.size()) {
      ++i;
      if (text[i] != u'&') prefix = static_cast<int>(out.size());
    }
    out.push_back(text[i]);
  }
  text = std::move(out);
  return prefix;
}

std::vector<TextLine> BreakLines(std::u16string_view text, UINT format, int width,
                                 const MeasureText& measure) {
  std::u16string body(text);
  int prefix = (format & DT_NOPREFIX) ? -1 : StripPrefixes(body);
  // DT_HIDEPREFIX hides the underline only; the marks have been stripped all the same.
  if (format & DT_HIDEPREFIX) prefix = -1;

  std::vector<TextLine> lines;
  auto emit = [&](size_t start, size_t length) {
    TextLine line;
    line.text = body.substr(start, length);
    line.width = measure(line.text);
    // Only the line holding the marked character gets an index, counted from its own start.
    if (prefix >= static_cast<int>(start) && prefix < static_cast<int>(start + length))
      line.prefix = prefix - static_cast<int>(start);
    lines.push_back(std::move(line));
  };
  if (format & DT_SINGLELINE) {
    emit(0, body.size());
    return lines;
  }
  size_t start = 0;
  while (true) {
    size_t end = body.find_first_of(u"\r\n", start);
    size_t stop = end == std::u16string::npos ? body.size() : end;
    if (format & DT_WORDBREAK) {
      for (const Span& s : WrapParagraph(std::u16string_view(body).substr(start, stop - start),
                                         format, width, measure))
        emit(start + s.start, s.length);
    } else {
      emit(start, stop - start);
    }
    if (end == std::u16string::npos) break;
    start = end + 1;
    // CR LF counts as one break, a lone CR or LF as one each: "a\n\nb" gives three lines, the
    // middle one empty.
    if (body[end] == u'\r' && start < body.size() && body[start] == u'\n') ++start;
    if (start >= body.size()) break;  // a closing line break opens no empty line
  }
  return lines;
}

}  // namespace gdi
