#include "JapaneseReading.h"

#include <mecab.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

#include "platform/text/Encoding.h"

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
  const std::string& Field(std::size_t i) const {
    static const std::string kNone = "*";
    return i < feature.size() ? feature[i] : kNone;
  }
};

// The reading as braille writes it: the dictionary reading, with a ウ that the
// pronunciation sounds as ー written ー (ガッコウ/ガッコー -> ガッコー), but オオ and エイ
// kept (オオキイ, センセイ), as kana spelling keeps them.
std::u16string WrittenReading(const Morpheme& m) {
  if (m.unknown || !NeedsReading(m.surface) || m.Field(0) == "記号") return m.surface;
  if (m.Field(0) == "助詞") {
    if (m.surface == u"は") return u"ワ";
    if (m.surface == u"へ") return u"エ";
  }
  const std::string& readingField = m.Field(7);
  if (readingField == "*" || readingField.empty()) return m.surface;
  std::u16string reading = text::Utf8ToUtf16(readingField);
  std::u16string sounded = text::Utf8ToUtf16(m.Field(8));
  if (sounded.size() == reading.size()) {
    for (std::size_t i = 0; i < reading.size(); ++i)
      if (reading[i] == u'ウ' && sounded[i] == u'ー' && i > 0) reading[i] = u'ー';
  }
  return reading;
}

enum class Kind { kNone, kWord, kPrefix, kOpenBracket, kNumber, kVerbalNoun };

bool IsNumberSeparator(std::u16string_view surface) {
  return surface == u"," || surface == u"." || surface == u"，" || surface == u"．";
}

Kind KindOf(const Morpheme& m, Kind previous) {
  const std::string& pos = m.Field(0);
  // 1,000 and 3.14 stay one number for the numeral rule.
  if (previous == Kind::kNumber && IsNumberSeparator(m.surface)) return Kind::kNumber;
  if (pos == "接頭詞") return Kind::kPrefix;
  if (pos == "記号" && m.Field(1) == "括弧開") return Kind::kOpenBracket;
  if (pos == "名詞" && m.Field(1) == "数") return Kind::kNumber;
  if (pos == "名詞" && m.Field(1) == "サ変接続") return Kind::kVerbalNoun;
  return Kind::kWord;
}

// A short run of Latin letters (ASCII or full width), as units are written.
bool IsLatinUnit(std::u16string_view surface) {
  if (surface.empty() || surface.size() > 4) return false;
  for (char16_t c : surface) {
    const bool ascii = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    const bool wide = (c >= u'ａ' && c <= u'ｚ') || (c >= u'Ａ' && c <= u'Ｚ');
    if (!ascii && !wide) return false;
  }
  return true;
}

// Whether the morpheme is written on with the word before it (no space). The basic rule:
// a space before each independent word; particles, auxiliaries and suffixes attach.
// The official rules also divide long compound nouns into their parts of two or more
// morae and keep some short compounds whole; MeCab's split of nouns is kept instead.
bool AttachesToPrevious(const Morpheme& m, Kind previous) {
  if (previous == Kind::kNone) return true;
  if (m.spaceBefore) return false;
  if (previous == Kind::kPrefix || previous == Kind::kOpenBracket) return true;
  const std::string& pos = m.Field(0);
  const std::string& sub = m.Field(1);
  if (pos == "助詞" || pos == "助動詞") return true;
  if (sub == "接尾") return true;  // 東京|都, 3|時, 食べ|られる
  if (pos == "記号") return sub != "括弧開";
  if (previous == Kind::kNumber && sub == "数") return true;
  // A unit in Latin letters is written on its number: 3cm, 5kg, 10mL.
  if (previous == Kind::kNumber && IsLatinUnit(m.surface)) return true;
  // 勉強する is one word in braille: the する of a verbal noun is written on.
  if (previous == Kind::kVerbalNoun && pos == "動詞" && m.Field(6) == "する") return true;
  return false;
}

class ReadingWriter {
 public:
  void Word(std::u16string_view reading, bool attach) {
    if (!attach && !out_.empty() && out_.back() != u' ') out_ += u' ';
    out_ += reading;
  }
  Kind previous = Kind::kNone;
  std::u16string Take() { return std::move(out_); }

 private:
  std::u16string out_;
};

void ReadSegment(MeCab::Model& model, std::u16string_view segment, ReadingWriter& writer) {
  if (segment.empty()) return;
  std::string utf8 = text::Utf16ToUtf8(segment);
  std::unique_ptr<MeCab::Tagger> tagger(model.createTagger());
  std::unique_ptr<MeCab::Lattice> lattice(model.createLattice());
  if (!tagger || !lattice) {
    writer.Word(segment, false);
    return;
  }
  lattice->set_sentence(utf8.c_str());
  if (!tagger->parse(lattice.get())) {
    writer.Word(segment, false);  // never lose the text
    return;
  }
  bool spaceNext = false;
  for (const MeCab::Node* node = lattice->bos_node(); node; node = node->next) {
    if (node->stat == MECAB_BOS_NODE || node->stat == MECAB_EOS_NODE) continue;
    Morpheme m;
    m.surface = text::Utf8ToUtf16(std::string_view(node->surface, node->length));
    m.feature = SplitFeature(node->feature);
    m.unknown = node->stat == MECAB_UNK_NODE;
    m.spaceBefore = spaceNext || node->rlength > node->length;
    spaceNext = false;
    if (m.Field(0) == "記号" && m.Field(1) == "空白") {  // a full-width space: a division
      spaceNext = true;
      continue;
    }
    writer.Word(WrittenReading(m), AttachesToPrevious(m, writer.previous));
    writer.previous = KindOf(m, writer.previous);
  }
  // White space MeCab dropped at the end still divides from what follows.
  if (!segment.empty() && (segment.back() == u' ' || segment.back() == u'\u3000')) writer.previous = Kind::kWord;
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
    writer.Word(g->reading, writer.previous == Kind::kNone || writer.previous == Kind::kPrefix ||
                                writer.previous == Kind::kOpenBracket);
    writer.previous = Kind::kWord;
    pos = g->begin + g->length;
  }
  ReadSegment(*model, text.substr(pos), writer);
  result.reading = writer.Take();
  return result;
}

}  // namespace braille
