#include "converter/LatexCharacters.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codetable/Glyphbank.h"
#include "converter/EntityForms.h"
#include "platform/text/Encoding.h"

namespace converter {
namespace {

struct Range {
  char32_t first;
  char32_t last;
};

// The characters pdfLaTeX typesets from UTF-8 input with the T1 and TS1 (textcomp)
// encodings, as TeX Live's .dfu files declare them and pdflatex accepts them.
constexpr std::array<Range, 69> kPdfLatexText{{
    {0x00A0, 0x0125}, {0x0128, 0x0137}, {0x0139, 0x013E}, {0x0141, 0x0148}, {0x014A, 0x0165}, {0x0168, 0x017E},
    {0x0192, 0x0192}, {0x01C4, 0x01D4}, {0x01E2, 0x01E3}, {0x01E6, 0x01EB}, {0x01F0, 0x01F0}, {0x01F4, 0x01F5},
    {0x0218, 0x021B}, {0x0232, 0x0233}, {0x0237, 0x0237}, {0x02C6, 0x02C7}, {0x02D8, 0x02D9}, {0x02DB, 0x02DD},
    {0x0E3F, 0x0E3F}, {0x1E02, 0x1E03}, {0x1E0D, 0x1E0D}, {0x1E1E, 0x1E21}, {0x1E25, 0x1E25}, {0x1E30, 0x1E31},
    {0x1E37, 0x1E37}, {0x1E43, 0x1E43}, {0x1E45, 0x1E45}, {0x1E47, 0x1E47}, {0x1E5B, 0x1E5B}, {0x1E63, 0x1E63},
    {0x1E6D, 0x1E6D}, {0x1E8E, 0x1E91}, {0x1E9E, 0x1E9E}, {0x1EF2, 0x1EF3}, {0x200C, 0x200C}, {0x2010, 0x2016},
    {0x2018, 0x201A}, {0x201C, 0x201E}, {0x2020, 0x2022}, {0x2026, 0x2026}, {0x2030, 0x2031}, {0x2039, 0x203B},
    {0x203D, 0x203D}, {0x2044, 0x2044}, {0x204E, 0x204E}, {0x2052, 0x2052}, {0x20A1, 0x20A1}, {0x20A4, 0x20A4},
    {0x20A6, 0x20A6}, {0x20A9, 0x20A9}, {0x20AB, 0x20AC}, {0x20B1, 0x20B1}, {0x2103, 0x2103}, {0x2116, 0x2117},
    {0x211E, 0x211E}, {0x2120, 0x2120}, {0x2122, 0x2122}, {0x2126, 0x2127}, {0x212E, 0x212E}, {0x2190, 0x2193},
    {0x2329, 0x232A}, {0x2422, 0x2423}, {0x25E6, 0x25E6}, {0x25EF, 0x25EF}, {0x266A, 0x266A}, {0x27E8, 0x27E9},
    {0x3008, 0x3009}, {0xFB00, 0xFB06}, {0xFEFF, 0xFEFF},
}};

// The characters outside JIS X 0208 that platex typesets from UTF-8 input (jarticle's
// OT1 text with textcomp): LaTeX's UTF-8 declarations that compile there.
constexpr std::array<Range, 83> kPlatexText{{
    {0x00A0, 0x00AA}, {0x00AC, 0x00BA}, {0x00BC, 0x00CF}, {0x00D1, 0x00DD}, {0x00DF, 0x00EF}, {0x00F1, 0x00FD},
    {0x00FF, 0x0103}, {0x0106, 0x010F}, {0x0112, 0x0117}, {0x011A, 0x0125}, {0x0128, 0x012D}, {0x0130, 0x0137},
    {0x0139, 0x013E}, {0x0141, 0x0148}, {0x014C, 0x0165}, {0x0168, 0x0171}, {0x0174, 0x017E}, {0x0192, 0x0192},
    {0x01C4, 0x01D4}, {0x01E2, 0x01E3}, {0x01E6, 0x01E9}, {0x01F0, 0x01F0}, {0x01F4, 0x01F5}, {0x0218, 0x021B},
    {0x0232, 0x0233}, {0x0237, 0x0237}, {0x02C6, 0x02C7}, {0x02D8, 0x02D9}, {0x02DC, 0x02DD}, {0x0401, 0x0401},
    {0x0410, 0x044F}, {0x0451, 0x0451}, {0x0E3F, 0x0E3F}, {0x1E02, 0x1E03}, {0x1E0D, 0x1E0D}, {0x1E1E, 0x1E21},
    {0x1E25, 0x1E25}, {0x1E30, 0x1E31}, {0x1E37, 0x1E37}, {0x1E43, 0x1E43}, {0x1E45, 0x1E45}, {0x1E47, 0x1E47},
    {0x1E5B, 0x1E5B}, {0x1E63, 0x1E63}, {0x1E6D, 0x1E6D}, {0x1E8E, 0x1E91}, {0x1E9E, 0x1E9E}, {0x1EF2, 0x1EF3},
    {0x200C, 0x200C}, {0x2010, 0x2016}, {0x2018, 0x2019}, {0x201C, 0x201D}, {0x2020, 0x2022}, {0x2026, 0x2026},
    {0x2030, 0x2031}, {0x203B, 0x203B}, {0x203D, 0x203D}, {0x2044, 0x2044}, {0x204E, 0x204E}, {0x2052, 0x2052},
    {0x20A1, 0x20A1}, {0x20A4, 0x20A4}, {0x20A6, 0x20A6}, {0x20A9, 0x20A9}, {0x20AB, 0x20AC}, {0x20B1, 0x20B1},
    {0x2103, 0x2103}, {0x2116, 0x2117}, {0x211E, 0x211E}, {0x2120, 0x2120}, {0x2122, 0x2122}, {0x2126, 0x2127},
    {0x212E, 0x212E}, {0x2190, 0x2193}, {0x2329, 0x232A}, {0x2422, 0x2423}, {0x25E6, 0x25E6}, {0x25EF, 0x25EF},
    {0x266A, 0x266A}, {0x27E8, 0x27E9}, {0x3008, 0x3009}, {0xFB00, 0xFB06}, {0xFEFF, 0xFEFF},
}};

bool InRanges(std::span<const Range> ranges, char32_t cp) {
  const auto after = std::upper_bound(ranges.begin(), ranges.end(), cp,
                                      [](char32_t c, const Range& range) { return c < range.first; });
  return after != ranges.begin() && cp <= std::prev(after)->last;
}

// Whether platex reads the character as a kanji code: JIS X 0208, the characters of
// CP932's JIS rows (lead bytes 0x81-0x84, 0x88-0x9F and 0xE0-0xEA; the NEC and IBM rows
// and the user area left out). Built once, as one bit per BMP character.
bool InJisX0208(char32_t cp) {
  static const std::vector<bool> jis = [] {
    std::vector<bool> set(0x10000);
    for (int lead = 0x81; lead <= 0xEA; ++lead) {
      if ((lead > 0x84 && lead < 0x88) || (lead > 0x9F && lead < 0xE0)) continue;
      for (int trail = 0x40; trail <= 0xFC; ++trail) {
        const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
        const std::u16string decoded = text::Cp932ToUtf16(pair);
        if (decoded.size() == 1 && decoded[0] != text::kReplacementChar) set[decoded[0]] = true;
      }
    }
    return set;
  }();
  return cp < jis.size() && jis[cp];
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Text commands of the T1 encoding that jarticle's OT1 lacks.
constexpr std::array<std::string_view, 16> kT1Commands{"guillemotleft",
                                                       "guillemotright",
                                                       "guilsinglleft",
                                                       "guilsinglright",
                                                       "quotedblbase",
                                                       "quotesinglbase",
                                                       "textquotedbl",
                                                       "DH",
                                                       "dh",
                                                       "TH",
                                                       "th",
                                                       "DJ",
                                                       "dj",
                                                       "NG",
                                                       "ng",
                                                       "k"};

bool NeedsT1(std::string_view form) {
  for (std::size_t at = form.find('\\'); at != std::string_view::npos; at = form.find('\\', at + 1)) {
    std::size_t end = at + 1;
    while (end < form.size() && IsLetter(form[end])) ++end;
    const std::string_view name = form.substr(at + 1, end - at - 1);
    if (std::find(kT1Commands.begin(), kT1Commands.end(), name) != kT1Commands.end()) return true;
  }
  return false;
}

bool EndsWithCommandName(std::string_view form) {
  std::size_t at = form.size();
  while (at > 0 && IsLetter(form[at - 1])) --at;
  return at > 0 && at < form.size() && form[at - 1] == '\\';
}

// The code table's entity of the character, written by its text form or its math form
// in "$...$"; false when it has no entity or the entity no form.
bool AppendEntityForm(std::string& out, char32_t cp, bool platex) {
  if (cp > 0xFFFF) return false;
  const tagCODEDATA* record = FindUnicode(static_cast<char16_t>(cp), 0, 0, nullptr);
  if (record == nullptr || record->entityName == nullptr || record->entityName[0] == '\0') return false;
  const EntityForm* form = FindEntityForm(record->entityName);
  if (form == nullptr) return false;
  if (!form->latexText.empty() && !(platex && NeedsT1(form->latexText))) {
    out += form->latexText;
    // A command name would take the letters after it into its name.
    if (EndsWithCommandName(form->latexText)) out += "{}";
  } else if (std::any_of(form->latexMath.begin(), form->latexMath.end(),
                         [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
    // The letter itself inside \text{}: the engine refuses it already.
    return false;
  } else if (record->IsAccent() || record->IsSqrt()) {
    // An accent or a root is a command over an argument: here over nothing.
    out += "$" + form->latexMath + "{}$";
  } else if (record->IsStructur()) {
    return false;
  } else {
    out += "$" + form->latexMath + "$";
  }
  return true;
}

// Mathematical alphanumeric symbols (U+1D400..): the letter or digit in its alphabet.
struct Alphabet {
  const char* open;
  const char* close;
};
// The thirteen styles of Latin letters, in Unicode's order.
enum LetterStyle { kBold, kItalic, kBoldItalic, kScript, kBoldScript, kFraktur, kDoubleStruck };
constexpr std::array<Alphabet, 13> kLetterAlphabets{{
    {"\\mathbf{", "}"},
    {"\\mathit{", "}"},
    {"\\boldsymbol{\\mathit{", "}}"},
    {"\\mathcal{", "}"},
    {"\\boldsymbol{\\mathcal{", "}}"},
    {"\\mathfrak{", "}"},
    {"\\mathbb{", "}"},
    {"\\boldsymbol{\\mathfrak{", "}}"},
    {"\\mathsf{", "}"},
    {"\\boldsymbol{\\mathsf{", "}}"},
    {"\\mathsf{", "}"},
    {"\\boldsymbol{\\mathsf{", "}}"},
    {"\\mathtt{", "}"},
}};
constexpr std::array<Alphabet, 5> kDigitAlphabets{{
    {"\\mathbf{", "}"},
    {"\\mathbf{", "}"},
    {"\\mathsf{", "}"},
    {"\\boldsymbol{\\mathsf{", "}}"},
    {"\\mathtt{", "}"},
}};
constexpr char32_t kLettersFirst = 0x1D400;
constexpr char32_t kLettersEnd = kLettersFirst + 13 * 52;
constexpr char32_t kDigitsFirst = 0x1D7CE;
constexpr char32_t kDigitsEnd = 0x1D800;

// Greek in five styles (bold, italic, bold italic, sans-serif bold and bold italic) of
// 58 letters: the capitals (theta symbol in the gap), nabla, the small letters, the
// partial sign and six variant forms.
constexpr char32_t kGreekFirst = 0x1D6A8;
constexpr char32_t kGreekEnd = kGreekFirst + 5 * 58;

char32_t GreekBase(char32_t index) {
  constexpr std::array<char32_t, 7> kAfterSmall{0x2202, 0x03F5, 0x03D1, 0x03F0, 0x03D5, 0x03F1, 0x03D6};
  if (index < 25) return index == 17 ? 0x03F4 : 0x0391 + index;
  if (index == 25) return 0x2207;
  if (index < 51) return 0x03B1 + (index - 26);
  return kAfterSmall[index - 51];
}

bool AppendMathGreek(std::string& out, char32_t cp) {
  const char32_t index = (cp - kGreekFirst) % 58;
  const bool italicOnly = (cp - kGreekFirst) / 58 == 1;
  const tagCODEDATA* record = FindUnicode(static_cast<char16_t>(GreekBase(index)), 0, 0, nullptr);
  const EntityForm* form =
      record != nullptr && record->entityName != nullptr ? FindEntityForm(record->entityName) : nullptr;
  if (form == nullptr || form->latexMath.empty() || form->latexMath[0] != '\\') return false;
  out += italicOnly ? "$" + form->latexMath + "$" : "$\\boldsymbol{" + form->latexMath + "}$";
  return true;
}

bool AppendMathAlphanumeric(std::string& out, char32_t cp) {
  const Alphabet* alphabet = nullptr;
  char base = 0;
  if (cp >= kLettersFirst && cp < kLettersEnd) {
    const char32_t index = cp - kLettersFirst;
    alphabet = &kLetterAlphabets[index / 52];
    const char32_t letter = index % 52;
    base = static_cast<char>(letter < 26 ? 'A' + letter : 'a' + (letter - 26));
    // Script and double-struck small letters: LaTeX's alphabets hold capitals only, and
    // the letter keeps its nearest style.
    if (base >= 'a' && (alphabet == &kLetterAlphabets[kScript] || alphabet == &kLetterAlphabets[kDoubleStruck])) {
      alphabet = &kLetterAlphabets[kItalic];
    } else if (base >= 'a' && alphabet == &kLetterAlphabets[kBoldScript]) {
      alphabet = &kLetterAlphabets[kBoldItalic];
    }
  } else if (cp >= kGreekFirst && cp < kGreekEnd) {
    return AppendMathGreek(out, cp);
  } else if (cp >= kDigitsFirst && cp < kDigitsEnd) {
    const char32_t index = cp - kDigitsFirst;
    alphabet = &kDigitAlphabets[index / 10];
    base = static_cast<char>('0' + index % 10);
  } else {
    return false;
  }
  out += "$";
  out += alphabet->open;
  out += base;
  out += alphabet->close;
  out += "$";
  return true;
}

// Roman numerals (U+2160..U+217F: capitals one to twelve, fifty, a hundred, five
// hundred, a thousand, then the same in small letters) as the letters they are made of.
constexpr std::array<std::string_view, 16> kRomanNumerals{"I",  "II", "III", "IV",  "V", "VI", "VII", "VIII",
                                                          "IX", "X",  "XI",  "XII", "L", "C",  "D",   "M"};

// Roman numerals in their letters, circled numbers (U+2460..U+2473) in a circle.
bool AppendNumberForm(std::string& out, char32_t cp) {
  if (cp >= 0x2460 && cp <= 0x2473) {
    out += "\\textcircled{" + std::to_string(cp - 0x2460 + 1) + "}";
    return true;
  }
  if (cp < 0x2160 || cp > 0x217F) return false;
  std::string numeral(kRomanNumerals[(cp - 0x2160) % 16]);
  if (cp >= 0x2170) {
    for (char& c : numeral) c = static_cast<char>(c - 'A' + 'a');
  }
  out += numeral;
  return true;
}

// Half-width katakana (U+FF61..U+FF9F), which platex does not read, in their full-width
// forms, each sound mark as a mark of its own.
constexpr std::u16string_view kFullWidthKana =
    u"。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリ"
    u"ルレロワン゛゜";

bool AppendFullWidthKana(std::string& out, char32_t cp) {
  if (cp < 0xFF61 || cp > 0xFF9F) return false;
  text::AppendCodePoint(out, kFullWidthKana[cp - 0xFF61]);
  return true;
}

}  // namespace

bool TypesetAsItIs(char32_t cp, bool platex) {
  return platex ? InJisX0208(cp) || InRanges(kPlatexText, cp) : InRanges(kPdfLatexText, cp);
}

void AppendTextCodePoint(std::string& out, char32_t cp, bool platex) {
  if (TypesetAsItIs(cp, platex)) {
    text::AppendCodePoint(out, cp);
    return;
  }
  if (AppendEntityForm(out, cp, platex) || AppendMathAlphanumeric(out, cp) || AppendNumberForm(out, cp)) return;
  if (platex && AppendFullWidthKana(out, cp)) return;
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(cp));
  out += "\\fbox{";
  out += name;
  out += "}";
}

}  // namespace converter
