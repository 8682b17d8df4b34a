// Arbitrary bytes as a read-setting file to the formula reading definitions. The file is
// loaded as the library loads it; every group whose name the input spells is checked
// (kept in byte order, found by its name, owning its definitions or sharing those of a
// group that owns them, on that group's chain of sharers), and every definition of it is
// applied to and filled for a unit that holds every link, in each read mode. The same
// bytes, split into lines, are also prepared and parsed as one section. Nothing may
// crash, leak or hang; a definition's link set names links only, and its conditions stay
// sorted by name.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/codetable/Glyphbank.h"
#include "platform/xml/Document.h"
#include "speech/FormulaReadDefine.h"
#include "speech/MathUnitReader.h"
#include "speech/ReadStrings.h"
#include "speech/SpeechContext.h"

namespace {

constexpr std::uint16_t kAllLinks = 0x3FF;

// The file every run writes, removed when the fuzzer exits.
struct ScratchFile {
  std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("fuzz_formula_read_define_" + std::to_string(::getpid()) + ".txt");
  ~ScratchFile() {
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
};

// A unit with every link, each holding one unit, as the unit analysis records it.
struct FullUnit {
  xml::Document document;
  tagMATHUNITDATA record;
  FullUnit() {
    const bool loaded = document.loadXML(std::string_view(
        "<munit>x<mlink type='upper'><munit>1</munit></mlink><mlink type='under'><munit>2</munit></mlink>"
        "<mlink type='lsup'><munit>a</munit></mlink><mlink type='lsub'><munit>b</munit></mlink>"
        "<mlink type='rsup'><munit>c</munit></mlink><mlink type='rsub'><munit>d</munit></mlink>"
        "<mlink type='lsup' mode='2'><munit>e</munit></mlink><mlink type='lsub' mode='2'><munit>f</munit></mlink>"
        "<mlink type='rsup' mode='2'><munit>g</munit></mlink><mlink type='rsub' mode='2'><munit>h</munit></mlink>"
        "</munit>"));
    if (!loaded) __builtin_trap();
    AnalyseMathUnit(record, document.documentElement(), 0);
    if (record.LinkSet() != kAllLinks) __builtin_trap();
  }
};

// The group names the input spells after "[MathReading:", up to "]" or the line end,
// split at commas; the special names always.
std::set<std::string> SpelledGroupNames(std::string_view text) {
  std::set<std::string> names{"default", "extension", "array"};
  constexpr std::string_view kPrefix = "[MathReading:";
  for (std::size_t at = text.find(kPrefix); at != std::string_view::npos; at = text.find(kPrefix, at + 1)) {
    std::size_t begin = at + kPrefix.size();
    const std::size_t end = std::min(text.find_first_of("]\r\n", begin), text.size());
    while (begin <= end) {
      const std::size_t comma = std::min(text.find(',', begin), end);
      names.emplace(text.substr(begin, comma - begin));
      begin = comma + 1;
    }
  }
  return names;
}

void CheckDefinition(const tagREADDEFINE& definition) {
  for (const ReadDefineFlags& flags : definition.flags) {
    if ((flags.links & ~kAllLinks) != 0) __builtin_trap();
  }
  for (std::size_t i = 1; i < definition.conditions.size(); ++i) {
    if (definition.conditions[i].name < definition.conditions[i - 1].name) __builtin_trap();
  }
}

void CheckGroup(const CFormulaReadDefine& defines, const tagREADGROUP& group, FullUnit& unit) {
  if (group.owner != &defines || group.index < 0 || group.index >= defines.Count()) __builtin_trap();
  if (defines.FindGroup(group.name) != &group) __builtin_trap();
  if (group.shares != nullptr) {
    // A sharer owns nothing and hangs on the chain of a group that owns its definitions.
    if (group.shares->shares != nullptr || !group.definitions.empty()) __builtin_trap();
    const tagREADGROUP* link = group.shares->nextSharer;
    int steps = 0;
    while (link != nullptr && link != &group && ++steps <= defines.Count()) link = link->nextSharer;
    if (link != &group) __builtin_trap();
  }
  for (std::size_t i = 0; i < group.definitions.size(); ++i) {
    const tagREADDEFINE& definition = *group.definitions[i];
    if (definition.owner != &group || definition.index != static_cast<int>(i)) __builtin_trap();
    CheckDefinition(definition);
  }
  for (const int mode : {kReadModeDetailed, kReadModePlain, kReadModeSmooth}) {
    Speech().readMode = mode;
    ApplyFormulaReadDefine(&group, unit.record, 1, 1, 0, 1);
    ApplyFormulaReadDefine(&group, unit.record, 1, 0, 0, 0);
    for (const auto& definition : group.definitions) FillFormulaReadTemplate(*definition, unit.record, 1, 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool initialised = GlyphbankPack_Initialize() == 1;
  if (!initialised) __builtin_trap();
  static const ScratchFile scratch;
  static FullUnit unit;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream out(scratch.path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  }

  CFormulaReadDefine defines;
  if (defines.Load(scratch.path) != (defines.Count() > 0)) __builtin_trap();
  // The names come in byte order, and so must their groups.
  int lastIndex = -1;
  for (const std::string& name : SpelledGroupNames(text)) {
    const tagREADGROUP* group = defines.FindGroup(name);
    if (group == nullptr) continue;
    if (group->index <= lastIndex) __builtin_trap();
    lastIndex = group->index;
    CheckGroup(defines, *group, unit);
  }
  defines.Free();
  if (defines.Count() != 0) __builtin_trap();

  // The bytes as the lines of one section.
  std::vector<std::string> lines;
  for (std::size_t begin = 0; begin <= text.size();) {
    std::size_t end = std::min(text.find('\n', begin), text.size());
    std::string line(text.substr(begin, end - begin));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    begin = end + 1;
  }
  for (const std::string& definition : PrepareFormulaReadSection(lines)) {
    if (definition.empty()) __builtin_trap();
    CheckDefinition(*ParseFormulaReadLine(definition));
  }
  return 0;
}
