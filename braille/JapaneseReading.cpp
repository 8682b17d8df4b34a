#include "JapaneseReading.h"

#include <mecab.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "braille/ReadingRules.h"
#include "platform/text/Encoding.h"
#include "platform/text/WidthMap.h"

#ifndef SAYVANE_MECAB_DICDIR
#define SAYVANE_MECAB_DICDIR ""
#endif

namespace braille {
namespace {

constexpr const char* kSystemNaistDir = "/var/lib/mecab/dic/naist-jdic";

std::string DefaultDictionaryDir() {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::string configured = SAYVANE_MECAB_DICDIR;
  if (!configured.empty()) {
    std::string naist = configured + "/naist-jdic";
    if (fs::exists(naist + "/sys.dic", ec)) return naist;
  }
  return kSystemNaistDir;
}

// Loading a dictionary costs far more than a parse, so each folder's model is loaded once
// and kept. A model is shared between threads; each call makes its own tagger and lattice.
MeCab::Model* ModelFor(const std::string& dir, std::string& error) {
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<MeCab::Model>> models;
  std::lock_guard lock(mutex);
  if (auto found = models.find(dir); found != models.end()) return found->second.get();
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::path(dir) / "sys.dic", ec)) {
    error = "MeCab dictionary not found in " + dir;
    return nullptr;
  }
  std::string arg = "-d " + dir;
  std::unique_ptr<MeCab::Model> model(MeCab::createModel(arg.c_str()));
  if (!model) {
    const char* why = MeCab::getLastError();
    error = "MeCab could not load the dictionary in " + dir + ": " + (why ? why : "unknown error");
    return nullptr;
  }
  return models.emplace(dir, std::move(model)).first->second.get();
}

std::vector<std::string> SplitFeature(const char* feature) {
  std::vector<std::string> fields;
  std::string_view rest = feature ? feature : "";
  while (true) {
    std::size_t comma = rest.find(',');
    fields.emplace_back(rest.substr(0, comma));
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return fields;
}

// Kana or kanji: characters a reading replaces. Everything else (digits, Latin letters,
// signs, full-width ASCII) passes unchanged so the braille rules see it as written.
bool NeedsReading(std::u16string_view surface) {
  for (char16_t c : surface) {
    if ((c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
        c == 0x3005 || c == 0x3006 || (c >= 0xD800 && c <= 0xDFFF))
      return true;
  }
  return false;
}

struct Morpheme {
  std::u16string surface;
  std::vector<std::string> feature;  // part of speech (4), conjugation (2), base, reading, pronunciation
  bool unknown = false;
  bool spaceBefore = false;  // the input had white space before it
  std::u16string number;     // a run of numerals as braille writes it (三十 -> 30); see JoinNumbers
  const std::string& Field(std::size_t i) const {
    static const std::string kNone = "*";
    return i < feature.size() ? feature[i] : kNone;
  }
  bool Is(std::string_view pos, std::string_view sub = {}) const {
    return Field(0) == pos && (sub.empty() || Field(1) == sub);
  }
};

// The vowel column of a katakana (0..4 for a i u e o), or -1 for ン ッ ー and the rest.
int VowelOf(char16_t c) {
  static constexpr std::u16string_view kColumns[] = {
      u"アカサタナハマヤラワガザダバパァャヮ", u"イキシチニヒミリギジヂビピィヰ",
      u"ウクスツヌフムユルグズヅブプゥュヴ", u"エケセテネヘメレゲゼデベペェヱ",
      u"オコソトノホモヨロヲゴゾドボポォョ"};
  for (int v = 0; v < 5; ++v) {
    if (kColumns[v].find(c) != std::u16string_view::npos) return v;
  }
  return -1;
}
constexpr int kVowelA = 0, kVowelI = 1, kVowelU = 2, kVowelE = 3, kVowelO = 4;

bool IsLatin(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'ａ' && c <= u'ｚ') ||
         (c >= u'Ａ' && c <= u'Ｚ');
}
bool IsLatinWord(std::u16string_view surface) {
  return !surface.empty() && std::all_of(surface.begin(), surface.end(), IsLatin);
}

// Morae of a reading: every kana but the small ones that join the kana before; a Latin
// letter counts as the two or more its name has (エックス, シー).
std::size_t Morae(std::u16string_view reading) {
  std::size_t n = 0;
  for (char16_t c : reading) {
    if (IsLatin(c)) {
      n += 2;
    } else if (c != u' ' && std::u16string_view(u"ァィゥェォャュョヮ").find(c) == std::u16string_view::npos) {
      ++n;
    }
  }
  return n;
}

// Numerals: ASCII and full-width digits, and the kanji numerals with their place words.
int DigitValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'０' && c <= u'９') return c - u'０';
  const std::size_t k = std::u16string_view(u"〇一二三四五六七八九").find(c);
  return k == std::u16string_view::npos ? -1 : static_cast<int>(k);
}
int PlaceValue(char16_t c) { return c == u'十' ? 10 : c == u'百' ? 100 : c == u'千' ? 1000 : 0; }
std::u16string_view LargeUnitReading(char16_t c) {
  return c == u'万' ? u"マン" : c == u'億' ? u"オク" : c == u'兆' ? u"チョー" : u"";
}
bool IsNumeral(char16_t c) { return DigitValue(c) >= 0 || PlaceValue(c) != 0 || !LargeUnitReading(c).empty(); }

// A number as braille writes it: in digits, kanji numerals too (二十三 -> 23, 二〇二〇 ->
// 2020); 万 億 兆 stay words after their digits (三万 -> 3マン). Empty when the numerals
// make no number (十二五: place words take one digit each), which then keep their reading.
std::u16string NumberInDigits(std::u16string_view numerals) {
  std::u16string out;
  auto group = [&](std::u16string_view g) {
    std::u16string digits;
    bool placed = false;
    int total = 0, last = -1;
    std::size_t run = 0;  // digits since the last place word
    for (char16_t c : g) {
      if (const int d = DigitValue(c); d >= 0) {
        digits += static_cast<char16_t>(u'0' + d);
        last = d;
        ++run;
      } else {
        if (run > 1) return false;
        placed = true;
        total += (run == 0 ? 1 : last) * PlaceValue(c);
        run = 0;
      }
    }
    if (!placed) {
      out += digits;
      return true;
    }
    if (run > 1) return false;
    for (char c : std::to_string(total + (run == 0 ? 0 : last))) out += static_cast<char16_t>(c);
    return true;
  };
  std::size_t from = 0;
  for (std::size_t i = 0; i < numerals.size(); ++i) {
    if (const std::u16string_view unit = LargeUnitReading(numerals[i]); !unit.empty()) {
      if (!group(numerals.substr(from, i - from))) return {};
      out += unit;
      from = i + 1;
    }
  }
  if (!group(numerals.substr(from))) return {};
  return out;
}

bool AllNumerals(std::u16string_view surface) {
  return !surface.empty() && std::all_of(surface.begin(), surface.end(), IsNumeral);
}

// MeCab gives each digit and each kanji numeral a morpheme of its own: a run of them
// becomes one number, written in digits.
void JoinNumbers(std::vector<Morpheme>& morphemes) {
  std::vector<Morpheme> joined;
  for (Morpheme& m : morphemes) {
    if (!m.Is("名詞", "数") || !AllNumerals(m.surface)) {
      joined.push_back(std::move(m));
      continue;
    }
    if (!m.spaceBefore && !joined.empty() && !joined.back().number.empty()) {
      const std::u16string surface = joined.back().surface + m.surface;
      if (std::u16string number = NumberInDigits(surface); !number.empty()) {
        joined.back().surface = surface;
        joined.back().number = std::move(number);
        continue;
      }
    }
    m.number = NumberInDigits(m.surface);
    joined.push_back(std::move(m));
  }
  morphemes = std::move(joined);
}

// A word that starts with a number MeCab reads whole (3月 サンガツ, 一つ ヒトツ): the
// number in digits and the rest as read (3ガツ, 1ツ). Empty when the word is no such.
std::u16string NumberLedReading(const Morpheme& m, std::u16string_view reading) {
  if (m.Field(0) != "名詞" || m.Field(1) == "数") return {};
  std::size_t n = 0;
  while (n < m.surface.size() && IsNumeral(m.surface[n])) ++n;
  if (n == 0 || n == m.surface.size()) return {};
  const std::u16string_view rest = std::u16string_view(m.surface).substr(n);
  std::u16string restReading;
  if (std::all_of(rest.begin(), rest.end(), [](char16_t c) { return c >= 0x3041 && c <= 0x30FA; })) {
    restReading = text::MapKatakana(rest);
  } else if (rest == u"月") {
    restReading = u"ガツ";
  }
  if (restReading.empty() || !reading.ends_with(restReading)) return {};
  const std::u16string number = NumberInDigits(std::u16string_view(m.surface).substr(0, n));
  return number.empty() ? number : number + restReading;
}

// The reading as braille writes it: the dictionary reading, with a vowel that the
// pronunciation sounds long written ー where braille lengthens it: ウ after a u- or o-row
// syllable (ガッコウ -> ガッコー), ア after an a-row (オカアサン -> オカーサン), イ after an
// i-row (ニイサン -> ニーサン), エ after an e-row (ネエサン -> ネーサン). オオ and エイ keep
// their spelling (オオキイ, センセイ), and a verb's own ending ウ stays (オウ, オモウ).
std::u16string WrittenReading(const Morpheme& m) {
  if (!m.number.empty()) return m.number;
  if (m.unknown || !NeedsReading(m.surface) || m.Field(0) == "記号") return m.surface;
  // Latin letters with kana (Tシャツ) are written as they stand, not as ティーシャツ.
  const auto latinOrKana = [](char16_t c) { return IsLatin(c) || (c >= 0x3041 && c <= 0x30FC); };
  if (std::any_of(m.surface.begin(), m.surface.end(), IsLatin) &&
      std::all_of(m.surface.begin(), m.surface.end(), latinOrKana))
    return m.surface;
  if (m.Field(0) == "助詞") {
    if (m.surface == u"は") return u"ワ";
    if (m.surface == u"へ") return u"エ";
  }
  const std::string& readingField = m.Field(7);
  if (readingField == "*" || readingField.empty()) return m.surface;
  std::u16string reading = text::Utf8ToUtf16(readingField);
  if (std::u16string number = NumberLedReading(m, reading); !number.empty()) return number;
  // A word in katakana is written as it stands (ウィンドウ, not ウィンドー).
  const bool katakana =
      std::all_of(m.surface.begin(), m.surface.end(), [](char16_t c) { return c >= 0x30A1 && c <= 0x30FC; });
  std::u16string sounded = text::Utf8ToUtf16(m.Field(8));
  if (katakana || sounded.size() != reading.size()) return reading;
  const std::size_t verbEnding = m.Field(0) == "動詞" ? reading.size() - 1 : std::u16string::npos;
  for (std::size_t i = 1; i < reading.size(); ++i) {
    if (sounded[i] != u'ー' || i == verbEnding) continue;
    const int before = VowelOf(reading[i - 1]);
    const char16_t c = reading[i];
    if ((c == u'ウ' && (before == kVowelU || before == kVowelO)) || (c == u'ア' && before == kVowelA) ||
        (c == u'イ' && before == kVowelI) || (c == u'エ' && before == kVowelE))
      reading[i] = u'ー';
  }
  return reading;
}

// Particles of two words that braille divides after their first part, the rest being a
// verb (に ついて from 就く, と いう from 言う).
std::u16string_view DividedParticle(const Morpheme& m) {
  static constexpr std::pair<std::u16string_view, std::u16string_view> kDivided[] = {
      {u"について", u"ニ ツイテ"}, {u"によって", u"ニ ヨッテ"}, {u"により", u"ニ ヨリ"},
      {u"にとって", u"ニ トッテ"}, {u"という", u"ト イウ"},     {u"といった", u"ト イッタ"},
  };
  if (m.Field(0) != "助詞") return {};
  for (const auto& [surface, reading] : kDivided) {
    if (m.surface == surface) return reading;
  }
  return {};
}

// The reading of `m` after `previous` (null at the start): the context rules on top of
// WrittenReading.
std::u16string ReadingAfter(const Morpheme& m, const Morpheme* previous, std::u16string_view writtenBefore) {
  // The volitional う sounds long after an o-row syllable (イコウ -> イコー, デショウ -> デショー).
  if (m.Is("助動詞") && m.surface == u"う" && !writtenBefore.empty() && VowelOf(writtenBefore.back()) == kVowelO)
    return u"ー";
  // 一人, 二人 read ひとり, ふたり: 1リ, 2リ.
  if (m.surface == u"人" && m.Field(1) == "接尾" && previous && (previous->number == u"1" || previous->number == u"2"))
    return u"リ";
  // A counter's sound after a number or a Latin letter (30プン, 3ビキ, Bトー).
  if (previous != nullptr) {
    CounterContext context;
    if (!previous->number.empty())
      context.number = previous->number;
    else if (previous->surface == u"何" && previous->Is("名詞", "数"))
      context.number = u"何";
    else
      context.afterLetter = IsLatinWord(previous->surface);
    if ((!context.number.empty() || context.afterLetter) && HasCounterRule(m.surface) && m.Field(0) == "名詞") {
      if (std::u16string counted = CounterReading(m.surface, m.Field(7), context); !counted.empty()) return counted;
    }
  }
  if (const std::u16string_view divided = DividedParticle(m); !divided.empty()) return std::u16string(divided);
  return WrittenReading(m);
}

enum class Kind { kNone, kWord, kPrefix, kOpenBracket, kNumber, kVerbalNoun };

bool IsNumberSeparator(std::u16string_view surface) {
  return surface == u"," || surface == u"." || surface == u"，" || surface == u"．";
}
// A hyphen between digits (03-1234-5678) joins the groups of one number.
bool IsNumberHyphen(std::u16string_view surface) {
  return surface == u"-" || surface == u"－" || surface == u"‐" || surface == u"−";
}

Kind KindOf(const Morpheme& m, Kind previous) {
  const std::string& pos = m.Field(0);
  // 1,000 and 3.14 stay one number for the numeral rule.
  if (previous == Kind::kNumber && (IsNumberSeparator(m.surface) || IsNumberHyphen(m.surface))) return Kind::kNumber;
  if (pos == "接頭詞") return Kind::kPrefix;
  if (pos == "記号" && m.Field(1) == "括弧開") return Kind::kOpenBracket;
  if (!m.number.empty() || (pos == "名詞" && m.Field(1) == "数")) return Kind::kNumber;
  if (pos == "名詞" && m.Field(1) == "サ変接続") return Kind::kVerbalNoun;
  return Kind::kWord;
}

// A short run of Latin letters (ASCII or full width), as units are written.
bool IsLatinUnit(std::u16string_view surface) { return IsLatinWord(surface) && surface.size() <= 4; }

// A noun that can be part of a compound noun, a Latin abbreviation too (X|線). Names are
// left out: a family name and a given name are always divided (ヤマダ タロー, モリ オーガイ).
bool IsCompoundPart(const Morpheme& m) {
  if (IsLatinWord(m.surface)) return true;
  if (m.Field(0) != "名詞" || !m.number.empty()) return false;
  const std::string& sub = m.Field(1);
  return sub == "一般" || sub == "サ変接続" || sub == "形容動詞語幹" || sub == "ナイ形容詞語幹" ||
         (sub == "固有名詞" && m.Field(2) != "人名");
}

// Where a morpheme stands after the word before it: written on (true) or divided.
// The basic rule: a space before each independent word; particles, auxiliaries and
// suffixes attach. Then the rules of Japanese braille division:
//   - the auxiliaries ある and ない after で, and ない after the く of an adjective or of
//     たい, are words of their own (ホンデ アル, シズカデ ナイ, タカク ナイ, タベタク ナイ);
//   - する after a verbal noun of two or more characters is divided (ベンキョー スル),
//     after one kanji written on (愛する アイスル is one word already);
//   - the parts of a compound noun are divided where each has three or more morae
//     (コッカイ ギイン); a part of two or fewer joins its neighbour (ベイダイトーリョー);
//   - a Latin abbreviation after a word is divided (ビタミン C); a unit or counter after
//     its number is not (3cm, 2ジカン); the groups of a telephone number are one number.
bool AttachesToPrevious(const Morpheme& m, Kind previous, const Morpheme* before, std::u16string_view unit) {
  if (previous == Kind::kNone) return true;
  if (m.spaceBefore) return false;
  if (previous == Kind::kPrefix || previous == Kind::kOpenBracket) return true;
  const std::string& pos = m.Field(0);
  const std::string& sub = m.Field(1);
  const bool afterLatin = before && IsLatinWord(before->surface);
  if (IsLatinWord(m.surface)) return afterLatin || (previous == Kind::kNumber && IsLatinUnit(m.surface));
  if (afterLatin && (m.Is("名詞", "数") || !m.number.empty())) return true;  // A4
  if (pos == "助動詞" && before) {
    const bool afterDe = before->Is("助動詞") && before->Field(6) == "だ" && before->surface == u"で";
    const bool afterKu = (before->Is("形容詞") || (before->Is("助動詞") && before->Field(6) == "たい")) &&
                         before->Field(5) == "連用テ接続";
    const std::string& base = m.Field(6);
    if ((afterDe && (base == "ある" || base == "ない")) || (afterKu && base == "ない")) return false;
  }
  if (pos == "助詞" || pos == "助動詞") return true;
  if (sub == "接尾") return true;  // 東京|都, 3|時, 食べ|られる
  if (sub == "非自立" && (m.surface == u"の" || m.surface == u"ん")) return true;  // 行くのは, 行くんだ
  if (pos == "記号") return sub != "括弧開";
  if (previous == Kind::kNumber && (sub == "数" || !m.number.empty())) return true;
  // A noun right after a number is its counter or unit (2時間, 3種類, 100メートル).
  if (previous == Kind::kNumber && pos == "名詞" && (sub == "一般" || sub == "副詞可能")) return true;
  if (previous == Kind::kVerbalNoun && pos == "動詞" && m.Field(6) == "する")
    return before && before->surface.size() == 1;
  if (before && IsCompoundPart(*before) && IsCompoundPart(m))
    return Morae(unit) <= 2 || Morae(WrittenReading(m)) <= 2;
  return false;
}

class ReadingWriter {
 public:
  void Word(std::u16string_view reading, bool attach) {
    if (!attach && !out_.empty() && out_.back() != u' ') out_ += u' ';
    out_ += reading;
  }
  // What was written since the last division.
  std::u16string_view Unit() const {
    const std::size_t space = out_.rfind(u' ');
    return std::u16string_view(out_).substr(space == std::u16string::npos ? 0 : space + 1);
  }
  std::u16string_view Written() const { return out_; }
  Kind previous = Kind::kNone;
  std::optional<Morpheme> before;  // the morpheme last written, while the text runs on
  std::u16string Take() { return std::move(out_); }

 private:
  std::u16string out_;
};

// Words the dictionary reads otherwise than braille writes them (ja-words.tsv): the
// whole morphemes that make one up become one word, its reading the one given. A word
// that begins with a numeral never begins inside a number (十一日中 is not 10 and 一日中).
void ReadWholeWords(std::vector<Morpheme>& morphemes) {
  const std::vector<WordReading>& words = WordReadings();
  const std::u16string_view firsts = WordReadingFirsts();
  for (std::size_t i = 0; i < morphemes.size(); ++i) {
    const std::u16string& start = morphemes[i].surface;
    if (start.empty() || firsts.find(start.front()) == std::u16string_view::npos) continue;
    for (const WordReading& word : words) {
      if (!word.word.starts_with(start)) continue;
      if (i > 0 && IsNumeral(word.word.front()) && morphemes[i - 1].Is("名詞", "数")) continue;
      std::u16string surface;
      std::string reading;
      std::size_t end = i;
      while (end < morphemes.size() && surface.size() < word.word.size() && (end == i || !morphemes[end].spaceBefore)) {
        surface += morphemes[end].surface;
        reading += morphemes[end].Field(7);
        ++end;
      }
      if (surface != word.word || (!word.reads.empty() && reading != word.reads)) continue;
      Morpheme whole;
      whole.surface = word.word;
      whole.feature = {"名詞", "一般", "*", "*", "*", "*", text::Utf16ToUtf8(word.word), word.written, word.written};
      whole.spaceBefore = morphemes[i].spaceBefore;
      morphemes[i] = std::move(whole);
      morphemes.erase(morphemes.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                      morphemes.begin() + static_cast<std::ptrdiff_t>(end));
      break;
    }
  }
}

// The morphemes of a piece of text, whole words and numbers joined; false when MeCab
// fails.
bool Parse(MeCab::Model& model, std::u16string_view segment, std::vector<Morpheme>& morphemes) {
  std::string utf8 = text::Utf16ToUtf8(segment);
  std::unique_ptr<MeCab::Tagger> tagger(model.createTagger());
  std::unique_ptr<MeCab::Lattice> lattice(model.createLattice());
  if (!tagger || !lattice) return false;
  lattice->set_sentence(utf8.c_str());
  if (!tagger->parse(lattice.get())) return false;
  bool spaceNext = false;
  for (const MeCab::Node* node = lattice->bos_node(); node; node = node->next) {
    if (node->stat == MECAB_BOS_NODE || node->stat == MECAB_EOS_NODE) continue;
    Morpheme m;
    m.surface = text::Utf8ToUtf16(std::string_view(node->surface, node->length));
    m.feature = SplitFeature(node->feature);
    m.unknown = node->stat == MECAB_UNK_NODE;
    m.spaceBefore = spaceNext || node->rlength > node->length;
    spaceNext = false;
    if (m.Is("記号", "空白")) {  // a full-width space: a division
      spaceNext = true;
      continue;
    }
    morphemes.push_back(std::move(m));
  }
  ReadWholeWords(morphemes);
  JoinNumbers(morphemes);
  return true;
}

// Whether `part` is `written` as it stands in a compound: the same kana, or its first
// kana voiced as compounds voice it (カイシャ in カブシキガイシャ).
bool ReadsAsPartOf(std::u16string_view part, std::u16string_view written) {
  static constexpr std::u16string_view kPlain = u"カキクケコサシスセソタチツテトハヒフヘホ";
  static constexpr std::u16string_view kVoiced = u"ガギグゲゴザジズゼゾダヂヅデドバビブベボ";
  if (part.size() != written.size() || part.empty()) return false;
  if (part.substr(1) != written.substr(1)) return false;
  const std::size_t k = kPlain.find(part[0]);
  return part[0] == written[0] || (k != std::u16string_view::npos && kVoiced[k] == written[0]);
}

// A long compound noun the dictionary holds whole (東京大学, 株式会社) is divided as
// compound nouns are: into the parts of MeCab's first next-best split whose readings make
// up the word's, a division where the part before and the part after each have three or
// more morae (トーキョー ダイガク, カブシキ ガイシャ). Other words stay as they are.
std::u16string DivideLongCompound(MeCab::Model& model, const Morpheme& m, std::u16string written) {
  constexpr std::size_t kMinLength = 4;  // kanji; shorter compounds never have two long parts
  constexpr std::size_t kLongPart = 3;   // morae
  constexpr int kSplitsTried = 4;
  const bool noun = m.Is("名詞", "一般") || m.Is("名詞", "サ変接続") || (m.Is("名詞", "固有名詞") && m.Field(2) != "人名");
  if (!noun || m.surface.size() < kMinLength || Morae(written) < 2 * kLongPart ||
      !std::all_of(m.surface.begin(), m.surface.end(), [](char16_t c) { return c >= 0x4E00 && c <= 0x9FFF; }))
    return written;
  const std::u16string reading = text::Utf8ToUtf16(m.Field(7));
  if (reading.size() != written.size()) return written;
  std::unique_ptr<MeCab::Tagger> tagger(model.createTagger());
  std::unique_ptr<MeCab::Lattice> lattice(model.createLattice());
  if (!tagger || !lattice) return written;
  const std::string utf8 = text::Utf16ToUtf8(m.surface);
  lattice->set_request_type(MECAB_NBEST);
  lattice->set_sentence(utf8.c_str());
  if (!tagger->parse(lattice.get())) return written;
  for (int split = 0; split < kSplitsTried && (split == 0 || lattice->next()); ++split) {
    std::vector<std::size_t> ends;
    std::size_t at = 0;
    bool fits = true;
    for (const MeCab::Node* node = lattice->bos_node()->next; fits && node && node->stat != MECAB_EOS_NODE;
         node = node->next) {
      const std::vector<std::string> feature = SplitFeature(node->feature);
      const std::u16string part = feature.size() > 7 ? text::Utf8ToUtf16(feature[7]) : u"";
      fits = feature[0] == "名詞" && ReadsAsPartOf(part, std::u16string_view(reading).substr(at, part.size()));
      at += part.size();
      ends.push_back(at);
    }
    if (!fits || ends.size() < 2 || at != reading.size()) continue;
    std::u16string divided;
    std::size_t from = 0;
    for (std::size_t end : ends) {
      const std::u16string_view part = std::u16string_view(written).substr(from, end - from);
      if (!divided.empty() && Morae(divided.substr(divided.rfind(u' ') + 1)) >= kLongPart && Morae(part) >= kLongPart)
        divided += u' ';
      divided += part;
      from = end;
    }
    return divided;
  }
  return written;
}

void ReadSegment(MeCab::Model& model, std::u16string_view segment, ReadingWriter& writer) {
  if (segment.empty()) return;
  std::vector<Morpheme> morphemes;
  if (!Parse(model, segment, morphemes)) {
    writer.Word(segment, false);  // never lose the text
    writer.before.reset();
    return;
  }
  for (Morpheme& m : morphemes) {
    const Morpheme* before = writer.before ? &*writer.before : nullptr;
    const bool attach = AttachesToPrevious(m, writer.previous, before, writer.Unit());
    writer.Word(DivideLongCompound(model, m, ReadingAfter(m, before, writer.Written())), attach);
    writer.previous = KindOf(m, writer.previous);
    writer.before = std::move(m);
  }
  // White space MeCab dropped at the end still divides from what follows.
  if (segment.back() == u' ' || segment.back() == u'\u3000') {
    writer.previous = Kind::kWord;
    writer.before.reset();
  }
}

// A reading the document gives for `base`. Written in katakana it stands as given. In
// hiragana it is the sound of the words: when it is the dictionary's reading of `base`
// the words are written as braille writes them (とうきょう -> トーキョー, おう for 追う
// -> オウ); otherwise a ウ after a u- or o-row syllable is written ー, but not a ウ that
// is the word's own ending in the base text (追う).
std::u16string GivenReadingAsWritten(MeCab::Model& model, std::u16string_view base, std::u16string_view reading) {
  const bool hiragana =
      std::any_of(reading.begin(), reading.end(), [](char16_t c) { return c >= 0x3041 && c <= 0x3096; });
  if (!hiragana) return std::u16string(reading);
  const std::u16string katakana = text::MapKatakana(reading);
  std::vector<Morpheme> morphemes;
  if (Parse(model, base, morphemes)) {
    std::u16string dictionary;
    for (const Morpheme& m : morphemes) {
      const std::string& field = m.Field(7);
      dictionary += field == "*" ? text::MapKatakana(m.surface) : text::Utf8ToUtf16(field);
    }
    if (dictionary == katakana) {
      std::u16string written;
      const Morpheme* before = nullptr;
      for (const Morpheme& m : morphemes) {
        written += text::MapKatakana(ReadingAfter(m, before, written));
        before = &m;
      }
      return written;
    }
  }
  std::u16string written = katakana;
  const bool ownEnding = !base.empty() && base.back() == u'う';
  for (std::size_t i = 1; i < written.size(); ++i) {
    const int before = VowelOf(written[i - 1]);
    if (written[i] == u'ウ' && (before == kVowelU || before == kVowelO) && !(ownEnding && i + 1 == written.size()))
      written[i] = u'ー';
  }
  return written;
}

}  // namespace

JapaneseReadingResult BrailleReading(std::u16string_view text, const JapaneseReadingOptions& options) {
  JapaneseReadingResult result;
  std::string dir = options.dictionaryDir.empty() ? DefaultDictionaryDir() : options.dictionaryDir;
  MeCab::Model* model = ModelFor(dir, result.error);
  if (!model) return result;

  // Given readings in text order; one that overlaps an earlier one or leaves the text is
  // dropped, so each character is read once.
  std::vector<const GivenReading*> given;
  for (const GivenReading& g : options.givenReadings)
    if (g.length > 0 && g.begin <= text.size() && g.length <= text.size() - g.begin) given.push_back(&g);
  std::stable_sort(given.begin(), given.end(),
                   [](const GivenReading* a, const GivenReading* b) { return a->begin < b->begin; });

  ReadingWriter writer;
  std::size_t pos = 0;
  for (const GivenReading* g : given) {
    if (g->begin < pos) continue;
    ReadSegment(*model, text.substr(pos, g->begin - pos), writer);
    writer.Word(GivenReadingAsWritten(*model, text.substr(g->begin, g->length), g->reading),
                writer.previous == Kind::kNone || writer.previous == Kind::kPrefix ||
                    writer.previous == Kind::kOpenBracket);
    writer.previous = Kind::kWord;
    writer.before.reset();
    pos = g->begin + g->length;
  }
  ReadSegment(*model, text.substr(pos), writer);
  result.reading = writer.Take();
  return result;
}

}  // namespace braille
