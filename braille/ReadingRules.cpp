#include "braille/ReadingRules.h"

#include <algorithm>
#include <array>
#include <map>

#include "braille/ReadingRulesData.h"
#include "platform/text/DataLines.h"
#include "platform/text/Encoding.h"

namespace braille {
namespace {

// The last word of a number as Japanese says it, which a counter's sound follows: the
// columns of ja-counters.tsv after "plain".
enum NumberEnding { kPlain, kOne, kThree, kFour, kSix, kEight, kTen, kHundred, kThousand, kTenThousand, kWhat, kEndings };

constexpr std::size_t kCounterColumns = 4 + kEndings - 1;  // counter, reads, letter, then the endings

struct Counter {
  std::string reads;  // UTF-8, as MeCab gives readings
  std::u16string afterLetter;  // empty: the record does not apply after a letter
  std::array<std::u16string, kEndings> after;
};

struct Rules {
  std::map<std::u16string, Counter, std::less<>> counters;
  std::vector<WordReading> words;
  std::u16string firsts;  // the first unit of each word
  std::string error;
};

void Refuse(Rules& rules, std::string_view file, int line, std::string_view why) {
  if (rules.error.empty()) rules.error = std::string(file) + " line " + std::to_string(line) + ": " + std::string(why);
}

const Rules& LoadedRules() {
  static const Rules rules = [] {
    Rules parsed;
    constexpr std::string_view kCounters = "ja-counters.tsv";
    text::ForEachDataLine(SayvaneEmbeddedText(reading_rules_data::kModule, kCounters), [&](std::string_view line,
                                                                                            int number) {
      const std::vector<std::string_view> fields = text::SplitTabs(line);
      if (fields.size() != kCounterColumns ||
          std::any_of(fields.begin(), fields.end(), [](std::string_view f) { return f.empty(); }))
        return Refuse(parsed, kCounters, number, "a counter needs " + std::to_string(kCounterColumns) + " columns");
      Counter counter;
      counter.reads = std::string(fields[1]);
      if (fields[2] != "-") counter.afterLetter = text::Utf8ToUtf16(fields[2]);
      // The ending columns follow the letter column: plain first, the question word last.
      counter.after[kPlain] = text::Utf8ToUtf16(fields[3]);
      for (int ending = kOne; ending < kEndings; ++ending)
        counter.after[static_cast<std::size_t>(ending)] = text::Utf8ToUtf16(fields[3 + static_cast<std::size_t>(ending)]);
      if (!parsed.counters.emplace(text::Utf8ToUtf16(fields[0]), std::move(counter)).second)
        Refuse(parsed, kCounters, number, "a counter listed twice");
    });
    constexpr std::string_view kWords = "ja-words.tsv";
    text::ForEachDataLine(SayvaneEmbeddedText(reading_rules_data::kModule, kWords), [&](std::string_view line,
                                                                                         int number) {
      const std::vector<std::string_view> fields = text::SplitTabs(line);
      if (fields.size() != 4 || fields[0].empty() || fields[1].empty() || fields[2].empty())
        return Refuse(parsed, kWords, number, "a word needs its word, reads, written and note columns");
      parsed.words.push_back(
          {text::Utf8ToUtf16(fields[0]), fields[1] == "-" ? std::string() : std::string(fields[1]), std::string(fields[2])});
    });
    std::stable_sort(parsed.words.begin(), parsed.words.end(),
                     [](const WordReading& a, const WordReading& b) { return a.word.size() > b.word.size(); });
    for (const WordReading& word : parsed.words) {
      if (parsed.firsts.find(word.word.front()) == std::u16string::npos) parsed.firsts += word.word.front();
    }
    return parsed;
  }();
  return rules;
}

// The ending of a number as braille writes it. A decimal ends in its last digit (2.5: ゴ);
// a whole number in its last digit that is not 0, or, when that one stands in the tens,
// hundreds or thousands, in that place word (30 サンジュウ, 300 サンビャク); a number of
// whole ten thousands in マン (30000, 十万 written 10マン).
NumberEnding EndingOf(std::u16string_view number) {
  if (number == u"何") return kWhat;
  if (number.ends_with(u"マン")) return kTenThousand;
  if (number.ends_with(u"オク") || number.ends_with(u"チョー")) return kPlain;
  std::u16string digits;
  for (char16_t c : number.substr(number.rfind(u'.') == std::u16string_view::npos ? 0 : number.rfind(u'.') + 1)) {
    if (c >= u'0' && c <= u'9') digits += c;
  }
  const bool decimal = number.find(u'.') != std::u16string_view::npos;
  const std::size_t last = digits.find_last_not_of(u'0');
  if (last == std::u16string::npos) return kPlain;  // 0, ゼロ
  const std::size_t place = decimal ? 0 : digits.size() - 1 - last;
  if (place >= 4) return place < 8 ? kTenThousand : kPlain;
  if (place == 1) return kTen;
  if (place == 2) return kHundred;
  if (place == 3) return kThousand;
  switch (digits[last]) {
    case u'1': return kOne;
    case u'3': return kThree;
    case u'4': return kFour;
    case u'6': return kSix;
    case u'8': return kEight;
    default: return kPlain;
  }
}

}  // namespace

std::u16string CounterReading(std::u16string_view counter, std::string_view dictionaryReading,
                              const CounterContext& context) {
  const Rules& rules = LoadedRules();
  const auto found = rules.counters.find(counter);
  if (found == rules.counters.end() || found->second.reads != dictionaryReading) return {};
  if (context.afterLetter) return found->second.afterLetter;
  if (context.number.empty()) return {};
  return found->second.after[EndingOf(context.number)];
}

bool HasCounterRule(std::u16string_view counter) { return LoadedRules().counters.contains(counter); }

const std::vector<WordReading>& WordReadings() { return LoadedRules().words; }

std::u16string_view WordReadingFirsts() { return LoadedRules().firsts; }

const std::string& ReadingRulesError() { return LoadedRules().error; }

}  // namespace braille
