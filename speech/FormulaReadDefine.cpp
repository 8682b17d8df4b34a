#include "speech/FormulaReadDefine.h"

#include <algorithm>
#include <optional>
#include <system_error>
#include <unordered_set>
#include <utility>

#include "platform/codetable/Glyphbank.h"
#include "platform/profile/IniCache.h"
#include "platform/profile/IniFile.h"
#include "platform/text/Encoding.h"
#include "speech/MathReadChar.h"
#include "speech/MathSequenceReader.h"
#include "speech/MathUnitReader.h"
#include "speech/SpeechLibrary.h"

namespace fs = std::filesystem;

namespace {

constexpr std::u16string_view kSectionPrefix = u"MathReading:";

// The placeholders of a template, after their "%" (spoken) or "#" (required, silent):
// %DATA first, then the links in the order their readings are made (upper, under, the
// first-level left and right scripts, then the second level). No name is a prefix of
// another, so a scan needs no longest match.
struct Placeholder {
  std::string_view name;
  std::uint16_t link;  // 0 for %DATA
};
constexpr Placeholder kPlaceholders[] = {
    {"DATA", 0},
    {"OVER", kLinkUpper},         {"UNDER", kLinkUnder},        {"LSUP", kLinkLeftSup},
    {"LSUB", kLinkLeftSub},       {"RSUP", kLinkRightSup},      {"RSUB", kLinkRightSub},
    {"LLSUP", kLinkLeftSup2},     {"LLSUB", kLinkLeftSub2},     {"RRSUP", kLinkRightSup2},
    {"RRSUB", kLinkRightSub2},
};
constexpr std::size_t kPlaceholderCount = std::size(kPlaceholders);
constexpr std::uint16_t kSecondLevelLinks = kLinkLeftSup2 | kLinkLeftSub2 | kLinkRightSup2 | kLinkRightSub2;

// The placeholder whose name follows position `at` (just after its "%" or "#"), or
// kPlaceholderCount. Works on narrow and wide texts alike: the names are ASCII.
template <typename Text>
std::size_t PlaceholderAt(const Text& text, std::size_t at) {
  for (std::size_t p = 0; p < kPlaceholderCount; ++p) {
    const std::string_view name = kPlaceholders[p].name;
    if (text.size() - at < name.size()) continue;
    if (std::equal(name.begin(), name.end(), text.begin() + static_cast<std::ptrdiff_t>(at))) return p;
  }
  return kPlaceholderCount;
}

// What "<<=" becomes in a filled template until the blank or mark before it is taken.
constexpr std::u16string_view kPauseRemoveMark = u"\aPAUSEREMOVE\a";

const xml::Node& UnitLink(const tagMATHUNITDATA& unit, std::uint16_t bit) {
  switch (bit) {
    case kLinkUpper: return unit.upper;
    case kLinkUnder: return unit.under;
    case kLinkLeftSup: return unit.leftSup;
    case kLinkLeftSub: return unit.leftSub;
    case kLinkRightSup: return unit.rightSup;
    case kLinkRightSub: return unit.rightSub;
    case kLinkLeftSup2: return unit.leftSup2;
    case kLinkLeftSub2: return unit.leftSub2;
    case kLinkRightSup2: return unit.rightSup2;
    default: return unit.rightSub2;
  }
}

// The links the record holds, from its fields.
std::uint16_t UnitLinkSet(const tagMATHUNITDATA& unit) {
  std::uint16_t set = 0;
  for (const Placeholder& p : kPlaceholders)
    if (p.link != 0 && !UnitLink(unit, p.link).isNull()) set |= p.link;
  return set;
}

bool IsSeparator(char c) { return c == ',' || c == ';' || c == ':'; }

std::string_view Trim(std::string_view s, std::string_view chars) {
  const std::size_t begin = s.find_first_not_of(chars);
  if (begin == std::string_view::npos) return {};
  return s.substr(begin, s.find_last_not_of(chars) - begin + 1);
}

// A template field: blanks and tabs off both ends, then double quotes.
std::string TrimTemplate(std::string_view field) { return std::string(Trim(Trim(field, " \t"), "\"")); }

// The non-empty pieces between the delimiters (a run of delimiters counts as one).
std::vector<std::string_view> Tokens(std::string_view s, char delimiter) {
  std::vector<std::string_view> out;
  std::size_t at = 0;
  while (at < s.size()) {
    std::size_t end = s.find(delimiter, at);
    if (end == std::string_view::npos) end = s.size();
    if (end > at) out.push_back(s.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

// "//" to the line end (the line feed stays) and "/*" to the next "*/" (to the end of
// the text when none follows), quotes or not.
std::string StripComments(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text.compare(i, 2, "//") == 0) {
      i = std::min(text.find('\n', i), text.size());
    } else if (text.compare(i, 2, "/*") == 0) {
      const std::size_t end = text.find("*/", i + 2);
      i = end == std::string_view::npos ? text.size() : end + 2;
    } else {
      out += text[i++];
    }
  }
  return out;
}

// Brace blocks become one line: their line feeds turn into ";" (closing a quote left
// open on that line first). Inside quotes a tab is a blank. A quote never runs past its
// line, so one stray quote cannot swallow the rest of the section.
std::string FoldBlocks(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  bool inQuote = false, inBlock = false, afterBrace = false;
  for (char c : text) {
    if (afterBrace && (c == ' ' || c == '\t')) continue;
    afterBrace = false;
    if (c == '\n') {
      if (inBlock && inQuote) out += '"';
      out += inBlock ? ';' : '\n';
      inQuote = false;
    } else if (c == '"') {
      inQuote = !inQuote;
      out += c;
    } else if (inQuote) {
      out += c == '\t' ? ' ' : c;
    } else {
      if (c == '{' || c == '}') {
        inBlock = c == '{';
        afterBrace = true;
      }
      out += c;
    }
  }
  return out;
}

// Every brace starts or ends a line, quoted or not: braces always split definitions.
std::string IsolateBraces(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '{' && !out.empty() && out.back() != '\n') out += '\n';
    out += c;
    if (c == '}' && (i + 1 == text.size() || text[i + 1] != '\n')) out += '\n';
  }
  return out;
}

// Separators outside quotes become line feeds, a run of them one; a separator that ends
// the definition stays a character of it.
std::string SplitParts(std::string_view piece) {
  std::string out;
  out.reserve(piece.size());
  bool inQuote = false;
  for (std::size_t i = 0; i < piece.size(); ++i) {
    const char c = piece[i];
    if (c == '"') inQuote = !inQuote;
    if (!inQuote && IsSeparator(c) && i + 1 < piece.size()) {
      if (!IsSeparator(piece[i + 1])) out += '\n';
      continue;
    }
    out += c;
  }
  return out;
}

// Operators outside quotes get a tab on each side, so that a part splits at tabs into
// its left side, its operator and its right side.
std::string SpaceOperators(std::string_view part) {
  static constexpr std::string_view kTwoCharOperators[] = {"!=", "<>", "==", ">=", "=<"};
  std::string out;
  out.reserve(part.size() + 8);
  bool inQuote = false;
  for (std::size_t i = 0; i < part.size(); ++i) {
    const char c = part[i];
    if (c == '"') inQuote = !inQuote;
    if (!inQuote) {
      const std::string_view two = part.substr(i, 2);
      if (std::find(std::begin(kTwoCharOperators), std::end(kTwoCharOperators), two) != std::end(kTwoCharOperators)) {
        (out += '\t').append(two) += '\t';
        ++i;
        continue;
      }
      if (c == '<' || c == '=' || c == '>') {
        ((out += '\t') += c) += '\t';
        continue;
      }
    }
    out += c;
  }
  return out;
}

// The flags of a template's placeholders, % and # forms alike.
ReadDefineFlags ScanPlaceholders(std::string_view tmpl) {
  ReadDefineFlags flags;
  for (std::size_t at = tmpl.find_first_of("%#"); at != std::string_view::npos; at = tmpl.find_first_of("%#", at + 1)) {
    const std::size_t p = PlaceholderAt(tmpl, at + 1);
    if (p == kPlaceholderCount) continue;
    if (kPlaceholders[p].link == 0) flags.usesData = true;
    flags.links |= kPlaceholders[p].link;
  }
  return flags;
}

// The first occurrence of each "#" placeholder goes: it asks for the link without
// speaking it.
void RemoveSilentPlaceholders(std::string& tmpl) {
  if (tmpl.find('#') == std::string::npos) return;
  for (const Placeholder& p : kPlaceholders) {
    const std::string name = "#" + std::string(p.name);
    const std::size_t at = tmpl.find(name);
    if (at != std::string::npos) tmpl.erase(at, name.size());
  }
}

std::string UnescapeControlChars(const std::string& tmpl) {
  if (tmpl.find('\\') == std::string::npos) return tmpl;
  return text::Utf16ToUtf8(UnescapeControlCharsW(text::Utf8ToUtf16(tmpl)));
}

// One pass of non-overlapping replacements of a pair by its single character.
std::u16string FoldPairs(std::u16string_view s, char16_t c) {
  std::u16string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    out += s[i];
    if (s[i] == c && i + 1 < s.size() && s[i + 1] == c) ++i;
  }
  return out;
}

// Each mark takes the blank, "●" or "▲" written just before it, then goes itself. A mark
// right after another one takes nothing.
std::u16string ApplyPauseRemoveMarks(std::u16string_view s) {
  std::u16string out;
  out.reserve(s.size());
  bool afterMark = false;
  for (std::size_t i = 0; i < s.size();) {
    if (s.substr(i).starts_with(kPauseRemoveMark)) {
      if (!afterMark && !out.empty() && (out.back() == u' ' || out.back() == u'●' || out.back() == u'▲')) out.pop_back();
      afterMark = true;
      i += kPauseRemoveMark.size();
      continue;
    }
    afterMark = false;
    out += s[i++];
  }
  return out;
}

std::u16string EntityNameOf(const tagMATHUNITDATA& unit) {
  return unit.codeData != nullptr ? text::Utf8ToUtf16(unit.codeData->entityName) : std::u16string();
}

// The section bodies that `wanted` marks (by position among the non-empty section
// names), each read by the profile rules. A section name that folds to the same name as
// an earlier section ([MathReading:A] after [MathReading:a]) would be read as that one
// by name, so the sections already read are dropped from a working copy and the later
// ones read again, round by round; the rounds are as many as such names repeat.
std::vector<std::vector<std::u16string>> ReadSections(const profile::IniFile& file,
                                                      const std::vector<std::u16string>& names,
                                                      const std::vector<bool>& wanted) {
  std::vector<std::vector<std::u16string>> bodies(names.size());
  profile::IniFile work = file;
  std::size_t at = 0;
  work.EraseSectionsIf([&](std::u16string_view name) { return name.empty() || at >= wanted.size() || !wanted[at++]; });
  std::vector<std::size_t> pending;
  for (std::size_t i = 0; i < names.size(); ++i)
    if (wanted[i]) pending.push_back(i);
  while (!pending.empty()) {
    std::unordered_set<std::u16string> seen;
    std::vector<std::size_t> later;
    for (std::size_t i : pending) {
      if (seen.insert(profile::FoldName(names[i])).second)
        bodies[i] = work.SectionLines(names[i]);
      else
        later.push_back(i);
    }
    if (later.empty()) break;
    seen.clear();
    work.EraseSectionsIf([&](std::u16string_view name) { return seen.insert(profile::FoldName(name)).second; });
    pending = std::move(later);
  }
  return bodies;
}

}  // namespace

const std::string& tagREADDEFINE::GetTemplate(int mode) const { return templates[mode == 0 ? 1 : mode == 2 ? 2 : 0]; }
const ReadDefineFlags& tagREADDEFINE::GetFlags(int mode) const { return flags[mode == 0 ? 1 : mode == 2 ? 2 : 0]; }

CFormulaReadDefine::~CFormulaReadDefine() = default;

bool CFormulaReadDefine::Load(const fs::path& path) {
  if (path.empty()) return false;
  std::error_code ec;
  const fs::path file = fs::absolute(path, ec);
  if (ec || !fs::is_regular_file(file, ec)) return false;
  errors_.clear();
  // Group names are entity names of the code table, which must be there to judge them.
  GlyphbankPack_Initialize();
  const std::shared_ptr<const profile::IniFile> ini = profile::IniCache::Load(file);
  if (!ini) return !groups_.empty();

  // The groups come from the section names alone; the bodies of the sections that own a
  // new group are read afterwards.
  const std::vector<std::u16string> names = ini->SectionNames();
  std::vector<tagREADGROUP*> owners(names.size(), nullptr);
  for (std::size_t s = 0; s < names.size(); ++s) {
    if (!std::u16string_view(names[s]).starts_with(kSectionPrefix)) continue;
    const std::string list = text::Utf16ToUtf8(std::u16string_view(names[s]).substr(kSectionPrefix.size()));
    tagREADGROUP* owner = nullptr;
    tagREADGROUP* lastSharer = nullptr;
    std::size_t j = 0;
    for (std::size_t at = 0; at <= list.size(); ++j) {
      const std::size_t comma = std::min(list.find(',', at), list.size());
      const std::string name = list.substr(at, comma - at);
      at = comma + 1;
      if (FindGroup(name) != nullptr) {
        errors_.push_back("Read Group Redefined Error! [" + name + "]\n");
        continue;
      }
      const tagCODEDATA* entity = nullptr;
      if (name != "extension" && name != "default" && name != "array") {
        // A NUL would end the name early for the lookup and let "a<NUL>b" pass as "a".
        entity = name.find('\0') == std::string::npos ? FindEntity(name.c_str(), 0, 0, nullptr, 0) : nullptr;
        if (entity == nullptr) {
          errors_.push_back("Read Group Name Error! [" + name + "]\n");
          continue;
        }
      }
      if (j > 0 && owner == nullptr) continue;
      auto group = std::make_unique<tagREADGROUP>();
      group->owner = this;
      group->name = name;
      group->entity = entity;
      if (j == 0) {
        owner = group.get();
        lastSharer = owner;
      } else {
        group->shares = owner;
        lastSharer->nextSharer = group.get();
        lastSharer = group.get();
      }
      const auto place = std::lower_bound(groups_.begin(), groups_.end(), name,
                                          [](const auto& g, const std::string& n) { return g->name < n; });
      groups_.insert(place, std::move(group));
    }
    owners[s] = owner;
  }
  for (std::size_t i = 0; i < groups_.size(); ++i) groups_[i]->index = static_cast<int>(i);

  std::vector<bool> owning(names.size());
  std::transform(owners.begin(), owners.end(), owning.begin(), [](const tagREADGROUP* g) { return g != nullptr; });
  const std::vector<std::vector<std::u16string>> bodies = ReadSections(*ini, names, owning);
  for (std::size_t s = 0; s < names.size(); ++s) {
    if (owners[s] == nullptr) continue;
    std::vector<std::string> lines;
    lines.reserve(bodies[s].size());
    for (const std::u16string& line : bodies[s]) lines.push_back(text::Utf16ToUtf8(line));
    std::vector<std::unique_ptr<tagREADDEFINE>>& definitions = owners[s]->definitions;
    for (const std::string& definition : PrepareFormulaReadSection(lines)) {
      definitions.push_back(ParseFormulaReadLine(definition));
      definitions.back()->owner = owners[s];
    }
    std::stable_sort(definitions.begin(), definitions.end(), [](const auto& a, const auto& b) {
      if (a->flags[0].links != b->flags[0].links) return a->flags[0].links < b->flags[0].links;
      return a->conditions.size() > b->conditions.size();
    });
    for (std::size_t i = 0; i < definitions.size(); ++i) definitions[i]->index = static_cast<int>(i);
  }
  return !groups_.empty();
}

void CFormulaReadDefine::Free() { groups_.clear(); }

tagREADGROUP* CFormulaReadDefine::FindGroup(std::string_view name) const {
  const auto found = std::lower_bound(groups_.begin(), groups_.end(), name,
                                      [](const auto& g, std::string_view n) { return std::string_view(g->name) < n; });
  return found != groups_.end() && (*found)->name == name ? found->get() : nullptr;
}

CFormulaReadDefine& MainFormulaDefines() {
  static CFormulaReadDefine defines;
  return defines;
}

CFormulaReadDefine& ChemicalFormulaDefines() {
  static CFormulaReadDefine defines;
  return defines;
}

void LoadFormulaReadDefines(const fs::path& readSettingFile) {
  MainFormulaDefines().Free();
  ChemicalFormulaDefines().Free();
  // Without a current file there is no folder for ChemicalRead.txt either (an empty one
  // would mean the process's working folder).
  if (readSettingFile.empty()) return;
  MainFormulaDefines().Load(readSettingFile);
  ChemicalFormulaDefines().Load(readSettingFile.parent_path() / "ChemicalRead.txt");
}

std::vector<std::string> PrepareFormulaReadSection(const std::vector<std::string>& lines) {
  std::string joined;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) joined += '\n';
    joined += lines[i];
  }
  const std::string text = IsolateBraces(FoldBlocks(StripComments(joined)));
  std::vector<std::string> definitions;
  for (std::string_view piece : Tokens(text, '\n')) {
    piece = Trim(piece, " \t{};");
    if (!piece.empty()) definitions.push_back(SpaceOperators(SplitParts(piece)));
  }
  return definitions;
}

std::unique_ptr<tagREADDEFINE> ParseFormulaReadLine(std::string_view definition) {
  auto result = std::make_unique<tagREADDEFINE>();
  static constexpr std::string_view kModeWords[] = {"plain", "detail", "smooth"};
  std::array<std::optional<std::string>, 3> given;  // plain, detailed, smooth
  for (std::string_view part : Tokens(definition, '\n')) {
    if (part.front() == '@') {
      const std::vector<std::string_view> fields = Tokens(part, '\t');
      if (fields.size() < 3) continue;
      const std::string_view name = Trim(fields[0], " @");
      const std::string_view op = Trim(fields[1], " ");
      const std::string_view value = Trim(fields[2], " ");
      if (name.empty() || op.empty() || value.empty()) continue;
      result->conditions.push_back(
          tagREADCONDITION{text::Utf8ToUtf16(name), text::Utf8ToUtf16(value), op == "!=" || op == "<>"});
      continue;
    }
    // " @name..." is not a condition, and not a template either.
    if (Trim(part, " ").starts_with('@')) continue;
    const std::vector<std::string_view> fields = Tokens(part, '\t');
    if (fields.size() == 1) {
      given.fill(TrimTemplate(fields[0]));
    } else if (fields.size() >= 3) {
      const std::string tmpl = TrimTemplate(fields[2]);
      for (std::size_t m = 0; m < 3; ++m)
        if (fields[0].find(kModeWords[m]) != std::string_view::npos) given[m] = tmpl;
    }
  }
  std::stable_sort(result->conditions.begin(), result->conditions.end(),
                   [](const tagREADCONDITION& a, const tagREADCONDITION& b) { return a.name < b.name; });

  // The plain template falls back to the detailed, then the smooth one; those two fall
  // back to the plain one.
  const std::string plain = given[0] ? *given[0] : given[1] ? *given[1] : given[2] ? *given[2] : std::string();
  result->templates = {plain, given[1].value_or(plain), given[2].value_or(plain)};
  for (std::size_t m = 0; m < 3; ++m) {
    std::string& tmpl = result->templates[m];
    result->flags[m] = ScanPlaceholders(tmpl);
    RemoveSilentPlaceholders(tmpl);
    tmpl = UnescapeControlChars(tmpl);
  }
  return result;
}

const tagREADDEFINE* FindConditionalDefine(const tagREADGROUP* group, const xml::Node& element) {
  if (group == nullptr) return nullptr;
  for (const auto& definition : group->definitions)
    if (MatchReadConditions(definition->conditions, element)) return definition.get();
  return nullptr;
}

std::u16string ApplyFormulaReadDefine(const tagREADGROUP* group, tagMATHUNITDATA& unit, int unused,
                                      int dataIsReading, int chemical, int allowUnconditional) {
  if (group == nullptr) return {};
  if (group->shares != nullptr)
    return ApplyFormulaReadDefine(group->shares, unit, unused, dataIsReading, chemical, allowUnconditional);
  const int mode = OrvaneVXR_GetReadMode();
  const std::uint16_t links = UnitLinkSet(unit);
  for (const auto& definition : group->definitions) {
    if (!definition->conditions.empty() && definition->GetFlags(mode).links == links &&
        MatchReadConditions(definition->conditions, unit.unit))
      return FillFormulaReadTemplate(*definition, unit, dataIsReading, chemical);
  }
  if (allowUnconditional == 0) return {};
  for (const auto& definition : group->definitions) {
    if (definition->conditions.empty() && definition->GetFlags(mode).links == links)
      return FillFormulaReadTemplate(*definition, unit, dataIsReading, chemical);
  }

  // Nothing fits: the unit's own words and its scripts.
  const std::u16string scripts = ReadUnitScripts(unit, chemical);
  if (dataIsReading == 0) return unit.prefix + EntityNameOf(unit) + scripts + u" ";
  if (!unit.prefix.empty()) return unit.prefix + unit.reading + scripts;
  const bool digitOrPoint = unit.reading.size() == 1 && (IsAllDigits(unit.reading) || unit.reading == u".");
  if (digitOrPoint && scripts.empty()) return unit.reading;
  return unit.reading + scripts + u" ";
}

std::u16string FillFormulaReadTemplate(const tagREADDEFINE& definition, tagMATHUNITDATA& unit, int dataIsReading,
                                       int chemical) {
  const int mode = OrvaneVXR_GetReadMode();
  std::u16string tmpl = text::Utf8ToUtf16(definition.GetTemplate(mode));
  const std::size_t firstPause = tmpl.find(u"<<=");
  const bool pauseRemove = firstPause != std::u16string::npos && firstPause > 0;

  // What each placeholder of the template stands for: %DATA when the flags say the
  // template uses it, a link when the unit has it. The links are read in the table's
  // order, and only those the template speaks.
  const std::uint16_t links = UnitLinkSet(unit);
  std::array<std::optional<std::u16string>, kPlaceholderCount> values;
  if (definition.GetFlags(mode).usesData) values[0] = dataIsReading != 0 ? unit.reading : EntityNameOf(unit);
  for (std::size_t p = 1; p < kPlaceholderCount; ++p) {
    const std::uint16_t bit = kPlaceholders[p].link;
    if ((links & bit) == 0) continue;
    const std::u16string name = u"%" + text::Utf8ToUtf16(kPlaceholders[p].name);
    if (tmpl.find(name) == std::u16string::npos) continue;
    std::u16string reading;
    ReadMathSequence(UnitLink(unit, bit), reading, chemical, xml::Node());
    if ((bit & kSecondLevelLinks) != 0 && reading.size() >= 2 && (reading.front() == u' ' || reading.back() == u' ')) {
      const std::size_t begin = reading.find_first_not_of(u' ');
      reading = begin == std::u16string::npos ? std::u16string()
                                              : reading.substr(begin, reading.find_last_not_of(u' ') - begin + 1);
    }
    values[p] = std::move(reading);
  }

  // One scan of the template: a reading is put in as it is and never scanned again, so a
  // document's own "%DATA" or "%RSUP" text stays text.
  std::u16string filled;
  filled.reserve(tmpl.size() + 64);
  for (std::size_t i = 0; i < tmpl.size(); ++i) {
    if (pauseRemove && std::u16string_view(tmpl).substr(i).starts_with(u"<<=")) {
      filled += kPauseRemoveMark;
      i += 2;
      continue;
    }
    const std::size_t p = tmpl[i] == u'%' ? PlaceholderAt(tmpl, i + 1) : kPlaceholderCount;
    if (p < kPlaceholderCount && values[p]) {
      filled += *values[p];
      i += kPlaceholders[p].name.size();
    } else {
      filled += tmpl[i];
    }
  }
  filled = FoldPairs(FoldPairs(filled, u' '), u',');
  return pauseRemove ? ApplyPauseRemoveMarks(filled) : filled;
}

bool MatchLinkMask(const ReadDefineFlags& flags, const tagMATHUNITDATA& unit) { return flags.links == UnitLinkSet(unit); }

bool MatchLinkMask(const tagREADDEFINE& definition, const tagMATHUNITDATA& unit, int mode) {
  return MatchLinkMask(definition.GetFlags(mode), unit);
}

bool MatchReadConditions(const std::vector<tagREADCONDITION>& conditions, const xml::Node& element) {
  if (conditions.empty()) return false;
  return std::all_of(conditions.begin(), conditions.end(), [&](const tagREADCONDITION& c) {
    const bool equal = element.hasAttribute(c.name) && element.getAttribute(c.name) == c.value;
    return c.negate ? !equal : equal;
  });
}

bool IsAllDigits(std::u16string_view text) {
  return std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}
