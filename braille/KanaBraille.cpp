#include "braille/KanaBraille.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "platform/text/WidthMap.h"

namespace braille {

namespace {

using Dots = std::uint8_t;  // dot 1 = bit 0 .. dot 6 = bit 5

constexpr char32_t kBrailleBase = 0x2800;
constexpr Dots kFullCell = 0x3F;

// Signs that stand before a kana or a run (see the header for their use).
constexpr Dots kVoiced = 0x10;            // 5
constexpr Dots kSemiVoiced = 0x20;        // 6
constexpr Dots kContracted = 0x08;        // 4
constexpr Dots kSpecialSound = 0x22;      // 2-6
constexpr Dots kNumeral = 0x3C;           // 3-4-5-6
constexpr Dots kForeignLetter = 0x30;     // 5-6
constexpr Dots kCapital = 0x20;           // 6
constexpr Dots kConnector = 0x24;         // 3-6
constexpr Dots kLongVowel = 0x12;         // 2-5
constexpr Dots kDecimalPoint = 0x02;      // 2
constexpr Dots kDigitGroupComma = 0x04;   // 3

// The vowel cells a i u e o; a consonant row adds its dots to them.
constexpr std::array<Dots, 5> kVowels = {0x01, 0x03, 0x09, 0x0B, 0x0A};
constexpr int kNoVowel = -1;
constexpr int kVowelU = 2;
constexpr int kVowelO = 4;

// The digits 1..9, 0 share their cells with the letters a..j.
constexpr std::array<Dots, 10> kDigits = {0x1A, 0x01, 0x03, 0x09, 0x19, 0x11, 0x0B, 0x1B, 0x13, 0x0A};

struct Row {
  std::u16string_view plain, voiced, semiVoiced;
  Dots consonant;
};
constexpr std::array<Row, 8> kRows = {{
    {u"あいうえお", u"", u"", 0x00},
    {u"かきくけこ", u"がぎぐげご", u"", 0x20},
    {u"さしすせそ", u"ざじずぜぞ", u"", 0x30},
    {u"たちつてと", u"だぢづでど", u"", 0x14},
    {u"なにぬねの", u"", u"", 0x04},
    {u"はひふへほ", u"ばびぶべぼ", u"ぱぴぷぺぽ", 0x24},
    {u"まみむめも", u"", u"", 0x34},
    {u"らりるれろ", u"", u"", 0x10},
}};

// One written syllable: an optional prefix cell, then its kana cell.
struct Syllable {
  Dots prefix = 0;
  Dots cell = 0;
  int vowel = kNoVowel;  // what a following う may lengthen
  int row = -1;          // index into kRows for the contracted sounds, else -1
};

constexpr char16_t kFirstHiragana = 0x3041;
constexpr char16_t kLastHiragana = 0x3094;
using KanaTable = std::array<std::optional<Syllable>, kLastHiragana - kFirstHiragana + 1>;

KanaTable BuildKanaTable() {
  KanaTable table;
  auto put = [&](char16_t c, Syllable s) { table[c - kFirstHiragana] = s; };
  for (std::size_t r = 0; r < kRows.size(); ++r) {
    const Row& row = kRows[r];
    for (int v = 0; v < 5; ++v) {
      const Dots cell = row.consonant | kVowels[v];
      const int rowIndex = static_cast<int>(r);
      put(row.plain[v], {0, cell, v, rowIndex});
      if (!row.voiced.empty()) put(row.voiced[v], {kVoiced, cell, v, rowIndex});
      if (!row.semiVoiced.empty()) put(row.semiVoiced[v], {kSemiVoiced, cell, v, rowIndex});
    }
  }
  // Small vowels outside a special sound are read as the full vowel.
  const std::u16string_view small = u"ぁぃぅぇぉ";
  for (int v = 0; v < 5; ++v) put(small[v], {0, kVowels[v], v, -1});
  put(u'や', {0, 0x0C, 0, -1});
  put(u'ゆ', {0, 0x2C, kVowelU, -1});
  put(u'よ', {0, 0x1C, kVowelO, -1});
  put(u'ゃ', {0, 0x0C, 0, -1});
  put(u'ゅ', {0, 0x2C, kVowelU, -1});
  put(u'ょ', {0, 0x1C, kVowelO, -1});
  put(u'わ', {0, 0x04, 0, -1});
  put(u'ゎ', {0, 0x04, 0, -1});
  put(u'ゐ', {0, 0x06, 1, -1});
  put(u'ゑ', {0, 0x16, 3, -1});
  put(u'を', {0, 0x14, kVowelO, -1});
  put(u'ん', {0, 0x34, kNoVowel, -1});
  put(u'っ', {0, 0x02, kNoVowel, -1});
  put(u'ゔ', {kVoiced, kVowels[kVowelU], kVowelU, -1});
  return table;
}

std::optional<Syllable> LookUpKana(char16_t c) {
  static const KanaTable table = BuildKanaTable();
  if (c == u'ー') return Syllable{0, kLongVowel, kNoVowel, -1};
  if (c < kFirstHiragana || c > kLastHiragana) return std::nullopt;
  return table[c - kFirstHiragana];
}

// The special sounds of loanwords: two kana written as a sign and one kana cell. The
// sign tells how the cell is read: 2-6 and its voiced form 2-5-6 give the cell's
// consonant another vowel (ファ = 2-6 ハ, ヴァ = 2-5-6 ハ); 4, 4-5 and 4-6 the
// consonant's own sound before i or e (ティ = 4 チ, シェ = 4 セ); 4-6 and 4-5-6 also
// write f- and t-sounds before yu and yo (フュ = 4-6 ユ, デュ = 4-5-6 ツ).
constexpr Dots kVoicedSpecialSound = kSpecialSound | kVoiced;                      // 2-5-6
constexpr Dots kVoicedContracted = kContracted | kVoiced;                          // 4-5
constexpr Dots kSemiVoicedContracted = kContracted | kSemiVoiced;                  // 4-6
constexpr Dots kVoicedSemiVoicedContracted = kContracted | kVoiced | kSemiVoiced;  // 4-5-6
struct SpecialSound {
  std::u16string_view kana;
  Dots prefix;
  char16_t base;
};
constexpr SpecialSound kSpecialSounds[] = {
    {u"うぃ", kSpecialSound, u'い'},         {u"うぇ", kSpecialSound, u'え'},
    {u"うぉ", kSpecialSound, u'お'},         {u"くぁ", kSpecialSound, u'か'},
    {u"くぃ", kSpecialSound, u'き'},         {u"くぇ", kSpecialSound, u'け'},
    {u"くぉ", kSpecialSound, u'こ'},         {u"つぁ", kSpecialSound, u'た'},
    {u"つぃ", kSpecialSound, u'ち'},         {u"つぇ", kSpecialSound, u'て'},
    {u"つぉ", kSpecialSound, u'と'},         {u"とぅ", kSpecialSound, u'つ'},
    {u"ふぁ", kSpecialSound, u'は'},         {u"ふぃ", kSpecialSound, u'ひ'},
    {u"ふぇ", kSpecialSound, u'へ'},         {u"ふぉ", kSpecialSound, u'ほ'},
    {u"ぐぁ", kVoicedSpecialSound, u'か'},   {u"ぐぃ", kVoicedSpecialSound, u'き'},
    {u"ぐぇ", kVoicedSpecialSound, u'け'},   {u"ぐぉ", kVoicedSpecialSound, u'こ'},
    {u"どぅ", kVoicedSpecialSound, u'つ'},   {u"ゔぁ", kVoicedSpecialSound, u'は'},
    {u"ゔぃ", kVoicedSpecialSound, u'ひ'},   {u"ゔぇ", kVoicedSpecialSound, u'へ'},
    {u"ゔぉ", kVoicedSpecialSound, u'ほ'},   {u"いぇ", kContracted, u'え'},
    {u"きぇ", kContracted, u'け'},           {u"しぇ", kContracted, u'せ'},
    {u"ちぇ", kContracted, u'て'},           {u"にぇ", kContracted, u'ね'},
    {u"ひぇ", kContracted, u'へ'},           {u"てぃ", kContracted, u'ち'},
    {u"すぃ", kContracted, u'し'},           {u"ぎぇ", kVoicedContracted, u'け'},
    {u"じぇ", kVoicedContracted, u'せ'},     {u"びぇ", kVoicedContracted, u'へ'},
    {u"でぃ", kVoicedContracted, u'ち'},     {u"ずぃ", kVoicedContracted, u'し'},
    {u"ぴぇ", kSemiVoicedContracted, u'へ'}, {u"てゅ", kSemiVoicedContracted, u'つ'},
    {u"ふゅ", kSemiVoicedContracted, u'ゆ'}, {u"ふょ", kSemiVoicedContracted, u'よ'},
    {u"でゅ", kVoicedSemiVoicedContracted, u'つ'}, {u"ゔゅ", kVoicedSemiVoicedContracted, u'ゆ'},
    {u"ゔょ", kVoicedSemiVoicedContracted, u'よ'},
};

// The syllable starting at text[i] and how many units it takes, or nothing if text[i]
// is no kana.
std::optional<std::pair<Syllable, std::size_t>> ReadSyllable(std::u16string_view text, std::size_t i) {
  const std::u16string_view pair = text.substr(i, 2);
  for (const SpecialSound& s : kSpecialSounds) {
    if (pair == s.kana) {
      Syllable base = *LookUpKana(s.base);
      const int vowel = LookUpKana(pair[1])->vowel;
      return std::pair{Syllable{s.prefix, base.cell, vowel, -1}, std::size_t{2}};
    }
  }
  std::optional<Syllable> kana = LookUpKana(text[i]);
  if (!kana) return std::nullopt;
  // Contracted sounds: an i-column kana of a consonant row and a small ゃ ゅ ょ, written
  // as the contracted sign (with the kana's voicing) and the a-, u- or o-column kana.
  if (kana->row > 0 && kana->vowel == 1 && kRows[kana->row].consonant != 0 && pair.size() == 2) {
    const std::u16string_view smallYa = u"ゃゅょ";
    const std::size_t k = smallYa.find(pair[1]);
    if (k != std::u16string_view::npos) {
      const int vowel = static_cast<int>(k) * 2;  // a, u, o
      const Dots cell = kRows[kana->row].consonant | kVowels[vowel];
      return std::pair{Syllable{static_cast<Dots>(kContracted | kana->prefix), cell, vowel, -1}, std::size_t{2}};
    }
  }
  return std::pair{*kana, std::size_t{1}};
}

bool IsDigitCell(Dots d) {
  for (Dots digit : kDigits) {
    if (d == digit) return true;
  }
  return false;
}

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsAsciiUpper(char16_t c) { return c >= u'A' && c <= u'Z'; }
bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

Dots LetterCell(char16_t c) {
  const int n = (c | 0x20) - u'a';
  if (c == u'w' || c == u'W') return 0x3A;  // 2-4-5-6: w came late to the French alphabet
  if (n < 10) return kDigits[(n + 1) % 10];
  if (n < 20) return kDigits[(n - 9) % 10] | 0x04;              // k..t: a..j + 3
  const int fromU = n - 20 - (n > 22 ? 1 : 0);                  // u v x y z: a..e + 3-6
  return kDigits[fromU + 1] | 0x24;
}

struct Punctuation {
  char16_t mark;
  Dots cell;
  std::size_t blanksAfter;
};
constexpr std::array<Punctuation, 9> kPunctuation = {{
    {u'、', 0x30, 1}, {u',', 0x30, 1}, {u'。', 0x32, 2}, {u'.', 0x32, 2}, {u'？', 0x22, 2},
    {u'?', 0x22, 2}, {u'！', 0x16, 2}, {u'!', 0x16, 2}, {u'・', 0x10, 1},
}};

// Signs written on without blanks: the brackets and quotation marks of Japanese braille
// and the signs of Latin text, up to three cells each (0 ends a shorter one). A straight
// double quote opens after a blank or at the start, and closes otherwise.
struct Sign {
  char16_t mark;
  std::array<Dots, 3> cells;
};
constexpr Sign kSigns[] = {
    {u'「', {0x24}},       {u'」', {0x24}},         {u'『', {0x30, 0x24}}, {u'』', {0x24, 0x06}},
    {u'“', {0x30, 0x24}}, {u'”', {0x24, 0x06}},   {u'(', {0x36}},        {u')', {0x36}},
    {u'[', {0x10, 0x36}}, {u']', {0x36, 0x02}},   {u'【', {0x10, 0x36}}, {u'】', {0x36, 0x02}},
    {u'〔', {0x10, 0x36}}, {u'〕', {0x36, 0x02}},   {u'〈', {0x30, 0x04}}, {u'〉', {0x20, 0x06}},
    {u'\'', {0x04}},      {u'’', {0x04}},          {u'‘', {0x04}},        {u':', {0x10, 0x02}},
    {u';', {0x30, 0x06}}, {u'-', {0x24}},          {u'/', {0x0C}},        {u'&', {0x30, 0x2F}},
    {u'%', {0x30, 0x0F}}, {u'#', {0x30, 0x29}},    {u'@', {0x30, 0x2A}},  {u'$', {0x30, 0x39}},
    {u'*', {0x14, 0x14}}, {u'※', {0x14, 0x14}},    {u'~', {0x24, 0x24}},  {u'〜', {0x24, 0x24}},
    {u'…', {0x02, 0x02, 0x02}}, {u'=', {0x12, 0x12}}, {u'+', {0x22}},    {u'<', {0x14, 0x14}},
    {u'>', {0x22, 0x22}},
};
const Sign* FindSign(char16_t c) {
  for (const Sign& s : kSigns) {
    if (s.mark == c) return &s;
  }
  return nullptr;
}
// The closing brackets and quotation marks (each in kSigns).
constexpr std::u16string_view kClosingMarks = u"」』”)]】〕〉";

// Greek letters: the Greek sign 4 (capitals 4-6) and the cell of the letter they
// correspond to (η 1-5-6, θ 1-4-5-6, χ 1-2-3-4-6 have cells of their own).
constexpr Dots kGreekSign = 0x08;
constexpr Dots kGreekCapitalSign = 0x28;
Dots GreekLetterCell(char16_t c) {
  // α..ω without final sigma; capitals Α..Ω share the order (U+03A2 is unassigned).
  static constexpr std::u16string_view kLetters = u"abgdezHTiklmnxoprSstufCyw";
  char16_t index;
  if (c >= 0x03B1 && c <= 0x03C9) index = static_cast<char16_t>(c - 0x03B1);
  else if (c >= 0x0391 && c <= 0x03A9 && c != 0x03A2) index = static_cast<char16_t>(c - 0x0391);
  else return 0;
  const char16_t letter = kLetters[index];
  if (letter == u'H') return 0x31;  // η 1-5-6
  if (letter == u'T') return 0x39;  // θ 1-4-5-6
  if (letter == u'C') return 0x2F;  // χ 1-2-3-4-6
  if (letter == u'S') return LetterCell(u's');  // final sigma as sigma
  return LetterCell(letter);
}

constexpr std::array<Dots, 3> kQuoteOpen = {0x30, 0x24};
constexpr std::array<Dots, 3> kQuoteClose = {0x24, 0x06};

// Full-width ASCII and the ideographic space become ASCII; half-width katakana become
// full width; katakana become hiragana, and `katakana` says which units were written so.
std::u16string Normalize(std::u16string_view input, std::u16string& katakana) {
  std::u16string wide = text::MapFullWidth(input);
  katakana.assign(wide.size(), u'\0');
  for (std::size_t i = 0; i < wide.size(); ++i) {
    char16_t& c = wide[i];
    if (c >= 0xFF01 && c <= 0xFF5E) c = static_cast<char16_t>(c - 0xFEE0);
    if (c == 0x3000) c = u' ';
    if ((c >= 0x30A1 && c <= 0x30F6) || c == u'ー') katakana[i] = 1;
  }
  return text::MapHiragana(wide);
}

enum class Run { None, Number, Latin };

}  // namespace

char32_t CellFromDots(std::string_view dots) {
  char32_t cell = kBrailleBase;
  for (char c : dots) {
    if (c >= '1' && c <= '6') cell |= char32_t{1} << (c - '1');
  }
  return cell;
}

KanaBrailleResult KanaToBraille(std::u16string_view kanaText) {
  std::u16string katakana;
  const std::u16string text = Normalize(kanaText, katakana);
  KanaBrailleResult result;
  auto emit = [&](Dots d) { result.cells.push_back(kBrailleBase + d); };
  Run run = Run::None;
  int lastVowel = kNoVowel;
  std::size_t i = 0;
  while (i < text.size()) {
    const char16_t c = text[i];
    const int vowelBefore = lastVowel;
    lastVowel = kNoVowel;
    if (c == u' ') {
      emit(0);
      run = Run::None;
      ++i;
      continue;
    }
    if (IsAsciiDigit(c)) {
      if (run != Run::Number) emit(kNumeral);
      emit(kDigits[c - u'0']);
      run = Run::Number;
      ++i;
      continue;
    }
    if (run == Run::Number && (c == u'.' || c == u',') && i + 1 < text.size() && IsAsciiDigit(text[i + 1])) {
      emit(c == u'.' ? kDecimalPoint : kDigitGroupComma);
      ++i;
      continue;
    }
    if (IsAsciiLetter(c)) {
      std::size_t end = i;
      bool allCapitals = true;
      for (; end < text.size() && IsAsciiLetter(text[end]); ++end) allCapitals = allCapitals && IsAsciiUpper(text[end]);
      if (run != Run::Latin) emit(kForeignLetter);
      const bool capitalWord = allCapitals && end - i >= 2;
      if (capitalWord) {
        emit(kCapital);
        emit(kCapital);
      }
      for (; i < end; ++i) {
        if (!capitalWord && IsAsciiUpper(text[i])) emit(kCapital);
        emit(LetterCell(text[i]));
      }
      run = Run::Latin;
      continue;
    }
    if (auto read = ReadSyllable(text, i)) {
      auto [syllable, length] = *read;
      if (c == u'う' && length == 1 && !katakana[i] && (vowelBefore == kVowelU || vowelBefore == kVowelO)) {
        syllable = Syllable{0, kLongVowel, kNoVowel, -1};
      }
      const Dots first = syllable.prefix != 0 ? syllable.prefix : syllable.cell;
      if (run == Run::Latin || (run == Run::Number && IsDigitCell(first))) emit(kConnector);
      if (syllable.prefix != 0) emit(syllable.prefix);
      emit(syllable.cell);
      lastVowel = syllable.vowel;
      run = Run::None;
      i += length;
      continue;
    }
    const Run runBefore = run;
    run = Run::None;
    // A middle dot between katakana words (ジョン・スミス) only divides them: a blank.
    if (c == u'・' && i > 0 && katakana[i - 1] && i + 1 < text.size() && katakana[i + 1]) {
      emit(0);
      ++i;
      continue;
    }
    const Punctuation* mark = nullptr;
    for (const Punctuation& p : kPunctuation) {
      if (p.mark == c) mark = &p;
    }
    if (mark) {
      emit(mark->cell);
      // Closing brackets right after the mark are written on it (。」); the blanks
      // follow them, and none when a particle goes on from the bracket (。」と).
      std::size_t end = i + 1;
      for (; end < text.size() && kClosingMarks.find(text[end]) != std::u16string_view::npos; ++end) {
        for (Dots d : FindSign(text[end])->cells) {
          if (d != 0) emit(d);
        }
      }
      const bool closed = end > i + 1;
      const std::size_t spacesFrom = end;
      while (end < text.size() && text[end] == u' ') ++end;
      const std::size_t spaces = end - spacesFrom;
      if (end < text.size() && (!closed || spaces > 0)) {
        const std::size_t blanks = std::max(mark->blanksAfter, spaces);
        for (std::size_t b = 0; b < blanks; ++b) emit(0);
      }
      i = end;
      continue;
    }
    if (const Dots greek = GreekLetterCell(c); greek != 0) {
      emit(c < 0x03B1 ? kGreekCapitalSign : kGreekSign);
      emit(greek);
      ++i;
      continue;
    }
    const std::array<Dots, 3>* sign = nullptr;
    if (c == u'"') {
      const bool opens = result.cells.empty() || result.cells.back() == kBrailleBase;
      sign = opens ? &kQuoteOpen : &kQuoteClose;
    }
    if (const Sign* found = FindSign(c)) sign = &found->cells;
    if (sign) {
      for (Dots d : *sign) {
        if (d != 0) emit(d);
      }
      // An apostrophe stays inside its Latin word (don't); any other sign ends the run.
      if (runBefore == Run::Latin && (c == u'\'' || c == u'’')) run = Run::Latin;
      ++i;
      continue;
    }
    // No braille for it: the full cell marks the place, and the caller learns what it was.
    emit(kFullCell);
    result.unconverted.push_back(c);
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      result.unconverted.push_back(text[++i]);
    }
    ++i;
  }
  return result;
}

}  // namespace braille
