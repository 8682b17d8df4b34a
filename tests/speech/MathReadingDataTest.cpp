// The formula reading definitions the product ships, in the Japanese and English
// read-setting files and their ChemicalRead.txt: every section names groups the reader can
// ask for, and every definition is written so that it fits the same units in all three
// read modes and speaks only readings the reader can fill in.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/codetable/Glyphbank.h"
#include "platform/text/Encoding.h"
#include "speech/FormulaReadDefine.h"
#include "speech/ReadSettingCommands.h"
#include "speech/SpeechLibrary.h"
#include "tests/speech/ReadSettingFiles.h"
#include "tests/speech/SpeechTestFolder.h"

namespace {

using speech_test::LoadReadSettingFile;
using speech_test::ReadSettingFile;

std::string U8(std::u16string_view s) { return text::Utf16ToUtf8(s); }

std::string DataPath(const char* relative) { return std::string(SAYVANE_SPEECH_DATA_DIR) + "/" + relative; }

struct ShippedFile {
  const char* name;
  const char* path;  // relative to the library's folder
  bool chemical;
};

const ShippedFile kFiles[] = {
    {"Japanese", "ReadSettings/ReadSetting_日本語.txt", false},
    {"JapaneseChemical", "ReadSettings/ChemicalRead.txt", true},
    {"English", "ReadSettings/English/ReadSetting_English.txt", false},
    {"EnglishChemical", "ReadSettings/English/ChemicalRead.txt", true},
};

// The placeholders a template may hold, with the link bit each stands for (0: the unit's
// own reading).
const std::map<std::string, unsigned> kPlaceholders = {
    {"DATA", 0},  {"OVER", 1},   {"UNDER", 2},   {"LSUP", 4},    {"LSUB", 8},    {"RSUP", 16},
    {"RSUB", 32}, {"LLSUP", 64}, {"LLSUB", 128}, {"RRSUP", 256}, {"RRSUB", 512},
};

constexpr std::u16string_view kPrefix = u"MathReading:";

// The lines of one section. Section names compare without regard to case, so a lookup of
// [MathReading:Vert] finds [MathReading:vert] when that stands first; the library reads
// every section on its own, and so does this: the sections of the same folded name
// before it are dropped from a copy first.
std::vector<std::u16string> OwnSectionLines(const profile::IniFile& ini, const std::u16string& section) {
  profile::IniFile work = ini;
  bool reached = false;
  work.EraseSectionsIf([&](std::u16string_view name) {
    reached = reached || name == section;
    return !reached && profile::FoldName(name) == profile::FoldName(section);
  });
  return work.SectionLines(section);
}

// One definition as the file writes it: its conditions and a template per read mode
// (0 plain, 1 detailed, 2 smooth; empty when the definition does not set it).
struct Definition {
  std::vector<std::string> conditions;
  std::array<std::optional<std::string>, 3> templates;
  std::string where;
};

// A quoted template: the text between the first and the last double quote, which must
// stand at both ends of the text given.
std::optional<std::string> Quoted(std::string_view text) {
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return std::nullopt;
  return std::string(text.substr(1, text.size() - 2));
}

// The shipped sections keep to one strict form of the definition grammar, so that a slip
// (a template left unquoted, a condition with a blank after its comma, a stray brace) is
// reported here instead of silently changing what is read: "{" and "}" on lines of their
// own around a definition; inside, lines "@name==value" or "@name!=value", lines
// "<mode words>=\"template\"" and lines "\"template\""; a definition outside braces is one
// such template line.
std::vector<Definition> ReadDefinitions(const std::vector<std::u16string>& lines, const std::string& section,
                                        std::vector<std::string>& faults) {
  std::vector<Definition> definitions;
  std::optional<Definition> open;
  for (const std::u16string& wide : lines) {
    const std::string line = U8(wide);
    const std::string where = section + ": " + line;
    if (line.empty()) continue;
    if (line == "{") {
      if (open) faults.push_back("brace inside a definition: " + where);
      open = Definition{{}, {}, where};
      continue;
    }
    if (line == "}") {
      if (!open)
        faults.push_back("closing brace without an opening one: " + where);
      else
        definitions.push_back(*open);
      open.reset();
      continue;
    }
    Definition single{{}, {}, where};
    Definition& d = open ? *open : single;
    if (line[0] == '@') {
      if (!open) faults.push_back("condition outside a brace block: " + where);
      const auto op = line.find_first_of("!=");
      const bool known = op != std::string::npos && (line.compare(op, 2, "==") == 0 || line.compare(op, 2, "!=") == 0);
      if (!known || op + 2 >= line.size() || line.find_first_of(" ,;:\"") != std::string::npos)
        faults.push_back("condition not of the form @name==value: " + where);
      d.conditions.push_back(line);
      continue;
    }
    std::array<bool, 3> modes{true, true, true};
    std::string_view text = line;
    if (line[0] != '"') {
      const auto eq = line.find('=');
      if (eq == std::string::npos) {
        faults.push_back("neither condition nor template: " + where);
        continue;
      }
      const std::string words = line.substr(0, eq);
      modes = {words.find("plain") != std::string::npos, words.find("detail") != std::string::npos,
               words.find("smooth") != std::string::npos};
      if (!modes[0] && !modes[1] && !modes[2]) faults.push_back("no mode word before '=': " + where);
      text = std::string_view(line).substr(eq + 1);
    }
    const std::optional<std::string> t = Quoted(text);
    if (!t) {
      faults.push_back("template not in double quotes: " + where);
      continue;
    }
    if (t->find('"') != std::string::npos || t->find_first_of("{}") != std::string::npos ||
        t->find("//") != std::string::npos || t->find("/*") != std::string::npos || t->find('\\') != std::string::npos)
      faults.push_back("quote, brace, comment or escape inside a template: " + where);
    for (int m = 0; m < 3; ++m) {
      if (modes[m]) d.templates[m] = *t;
    }
    if (!open) definitions.push_back(single);
  }
  if (open) faults.push_back("definition left open: " + open->where);
  return definitions;
}

// The link set of a template, or nothing when it holds a % or # word that is no
// placeholder.
std::optional<unsigned> LinkSet(const std::string& t, bool* usesData) {
  unsigned links = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] != '%' && t[i] != '#') continue;
    std::size_t j = i + 1;
    while (j < t.size() && t[j] >= 'A' && t[j] <= 'Z') ++j;
    const auto found = kPlaceholders.find(t.substr(i + 1, j - i - 1));
    if (found == kPlaceholders.end()) return std::nullopt;
    links |= found->second;
    if (found->second == 0 && usesData != nullptr) *usesData = true;
    i = j - 1;
  }
  return links;
}

class ShippedDefinitions : public testing::TestWithParam<ShippedFile> {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(GlyphbankPack_Initialize(), 1) << GlyphbankPack_LastError(); }
};

// Every group name of every section is "default", "extension", "array" or an entity the
// code table knows, and no name is defined twice (the reader would keep the first and
// list the second as an error).
TEST_P(ShippedDefinitions, SectionsNameKnownGroupsOnce) {
  const auto file = LoadReadSettingFile(DataPath(GetParam().path));
  ASSERT_TRUE(file) << DataPath(GetParam().path);
  std::set<std::string> seen;
  for (const std::u16string& section : file->ini.SectionNames()) {
    if (!section.starts_with(kPrefix)) continue;
    std::string names = U8(section.substr(kPrefix.size()));
    for (std::size_t at = 0; at <= names.size();) {
      const std::size_t comma = std::min(names.find(',', at), names.size());
      const std::string name = names.substr(at, comma - at);
      at = comma + 1;
      EXPECT_TRUE(seen.insert(name).second) << "group defined twice: " << name;
      if (name == "default" || name == "extension" || name == "array") continue;
      EXPECT_NE(FindEntity(name.c_str(), 0, 0, nullptr, 0), nullptr) << "no such entity: " << name;
    }
  }
  for (const char* special : {"default", "extension", "array"}) EXPECT_TRUE(seen.count(special)) << special;
}

// Templates use only the placeholders the reader fills; each definition uses the same
// links in all three modes (a definition fits a unit only when its template of the
// current mode uses exactly the unit's links, so a mode that left one out would skip the
// definition); the group "array" is asked only for definitions with conditions.
TEST_P(ShippedDefinitions, EveryDefinitionFitsAlikeInAllModes) {
  const auto file = LoadReadSettingFile(DataPath(GetParam().path));
  ASSERT_TRUE(file);
  int definitions = 0;
  for (const std::u16string& section : file->ini.SectionNames()) {
    if (!section.starts_with(kPrefix)) continue;
    std::vector<std::string> faults;
    const std::string name = U8(section);
    for (const Definition& d : ReadDefinitions(OwnSectionLines(file->ini, section), name, faults)) {
      ++definitions;
      // The reader's fall-backs: plain from detailed, then smooth; the others from plain.
      std::array<std::optional<std::string>, 3> t = d.templates;
      if (!t[0]) t[0] = t[1] ? t[1] : t[2];
      if (!t[1]) t[1] = t[0];
      if (!t[2]) t[2] = t[0];
      ASSERT_TRUE(t[0]) << d.where;
      std::optional<unsigned> first;
      for (int m = 0; m < 3; ++m) {
        const std::optional<unsigned> links = LinkSet(*t[m], nullptr);
        EXPECT_TRUE(links) << "unknown placeholder in " << *t[m] << " (" << d.where << ")";
        if (!links) continue;
        if (!first) first = links;
        EXPECT_EQ(*links, *first) << "mode " << m << " uses other links: " << d.where;
      }
      if (name == "MathReading:array") {
        EXPECT_FALSE(d.conditions.empty()) << d.where;
      }
    }
    for (const std::string& fault : faults) ADD_FAILURE() << fault;
  }
  EXPECT_GT(definitions, GetParam().chemical ? 10 : 100);
}

INSTANTIATE_TEST_SUITE_P(Files, ShippedDefinitions, testing::ValuesIn(kFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// The groups a construct is read by, in the main and in the chemical definitions.
const char* const kMainGroups[] = {"default",   "extension",  "array",       "frac", "sqrt",   "sin",   "log",
                                   "lim",       "max",        "sum",         "prod", "bigcup", "int",   "iint",
                                   "oint",      "hat",        "overline",    "vec",  "dot",    "tilde", "underline",
                                   "overbrace", "underbrace", "xrightarrow", "fbox", "vert",   "Vert",  "mid",
                                   "Tab",       "HalfSpace",  "NewLine",     "minus", "plus"};
const char* const kChemicalGroups[] = {"default", "extension", "array", "xrightarrow", "log"};

namespace fs = std::filesystem;

// The shipped files loaded by the library's own start, on a folder holding them as the
// build puts them beside the library: each language's main definitions and those of its
// ChemicalRead.txt load without a rejected group name, hold a group for every construct,
// and hold every definition the file writes, with the same links in all three modes.
TEST(ShippedDefinitionsLoaded, ThroughTheLibrarysStartInBothLanguages) {
  const speech_test::SpeechTestFolder library("mathreadingdata");
  fs::copy(fs::path(SAYVANE_SPEECH_DATA_DIR) / "ReadSettings", library.Path() / "ReadSettings",
           fs::copy_options::recursive);
  ASSERT_TRUE(library.Attach());
  for (const ShippedFile* main : {&kFiles[0], &kFiles[2]}) {
    SCOPED_TRACE(main->name);
    const fs::path path(main->path);
    ASSERT_TRUE(OrvaneVXR_ReadTableSelect(nullptr, text::Utf8ToUtf16(path.filename().string()).c_str()));
    const ShippedFile* chemical = main + 1;
    for (const auto& [defines, file, groups] :
         {std::tuple{&MainFormulaDefines(), main,
                     std::vector<const char*>(std::begin(kMainGroups), std::end(kMainGroups))},
          std::tuple{&ChemicalFormulaDefines(), chemical,
                     std::vector<const char*>(std::begin(kChemicalGroups), std::end(kChemicalGroups))}}) {
      SCOPED_TRACE(file->path);
      for (const std::string& error : defines->Errors()) ADD_FAILURE() << error;
      for (const char* group : groups) EXPECT_NE(defines->FindGroup(group), nullptr) << group;
      const auto shipped = LoadReadSettingFile(DataPath(file->path));
      ASSERT_TRUE(shipped);
      for (const std::u16string& section : shipped->ini.SectionNames()) {
        if (!section.starts_with(kPrefix)) continue;
        std::vector<std::string> faults;
        const std::size_t written = ReadDefinitions(OwnSectionLines(shipped->ini, section), U8(section), faults).size();
        const std::string owner = U8(section.substr(kPrefix.size(), section.find(u',') - kPrefix.size()));
        const tagREADGROUP* group = defines->FindGroup(owner);
        ASSERT_NE(group, nullptr) << owner;
        EXPECT_EQ(group->definitions.size(), written) << owner;
        for (const auto& d : group->definitions) {
          EXPECT_EQ(d->GetFlags(0).links, d->GetFlags(1).links) << owner << ": " << d->GetTemplate(1);
          EXPECT_EQ(d->GetFlags(2).links, d->GetFlags(1).links) << owner << ": " << d->GetTemplate(1);
        }
      }
    }
  }
}

}  // namespace
