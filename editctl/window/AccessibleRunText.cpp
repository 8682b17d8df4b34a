#include "editctl/window/AccessibleRunText.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "converter/Converter.h"
#include "editctl/base/LineText.h"
#include "editctl/markup/LineBodyIO.h"
#include "editctl/markup/ParagraphWriter.h"
#include "editctl/markup/SpokenPhrases.h"
#include "editctl/model/CharNode.h"
#include "editctl/model/CharNodes.h"
#include "editctl/model/LineBlock.h"
#include "editctl/model/LinkKind.h"
#include "editctl/model/NodeChar.h"
#include "platform/codetable/CodeData.h"
#include "platform/text/Encoding.h"
#include "platform/xml/Document.h"
#include "speech/ReadStrings.h"
#include "speech/ReadingExports.h"

namespace {

// How far ahead of the node found before a node's word is looked for: past the longest
// words a plain reading puts before a part ("absolute value of ").
constexpr std::size_t kWordReach = 24;
// How many tokens ahead of the node found before a node's token is looked for: past the
// braces and the command of a structure ("\frac{" before a numerator, "^{" before a
// superscript).
constexpr std::size_t kTokenReach = 6;

std::u16string OwnText(const CCharNode& node) {
  int length = 0;
  const char16_t* text = node.GetUnicodeText(&length);
  return text != nullptr ? std::u16string(text, static_cast<std::size_t>(length)) : std::u16string();
}

// The node's first character, or nothing when it is a blank or a control character.
std::u16string FirstCharacter(const CCharNode& node) {
  const std::u16string text = OwnText(node);
  std::size_t pos = 0;
  if (text.empty() || nodechar::Next(text, pos) <= U' ') return {};
  return text.substr(0, pos);
}

const char* DisplayEntity(const CCharNode& node) {
  const tagCODEDATA* record = node.GetCodeDataForDisplay(true);
  return record != nullptr && record->entityName != nullptr && *record->entityName != '\0' ? record->entityName
                                                                                          : nullptr;
}

bool IsCellSeparator(const CCharNode& node) { return node.IsTab(); }
bool IsRowBreak(const CCharNode& node) { return node.GetCharCode() == U'\n'; }
bool IsArrayOwner(const CCharNode& node) { return node.links.FindLink(LK_ARRAY) != nullptr; }
// The last node of an array's body: its closing bracket.
bool ClosesArray(const CCharNode& node) {
  return node.GetLinkKind() == LK_ARRAY && node.parent != nullptr && node.index == node.parent->GetCount() - 1;
}

// The nodes' own characters: what stands for a run that cannot be written or read.
std::u16string OwnCharacters(const CLineBlock& line, int start, int end) {
  std::u16string text;
  for (int i = start; i < end; ++i) text += OwnText(*line.GetItem(i));
  return text;
}

// --- words ---

bool IsLatinLetter(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7);
}

// Whether key stands at `at` as a word of its own: a key that begins or ends with a
// Latin letter does not run into a letter there ("a" is no part of "matrix").
bool StandsAsWord(std::u16string_view text, std::size_t at, std::u16string_view key) {
  if (IsLatinLetter(key.front()) && at > 0 && IsLatinLetter(text[at - 1])) return false;
  const std::size_t after = at + key.size();
  return !(IsLatinLetter(key.back()) && after < text.size() && IsLatinLetter(text[after]));
}

// The first place in [from, before) where key starts as a word of its own (it may run
// on past before).
std::optional<std::size_t> FindWord(std::u16string_view text, std::u16string_view key, std::size_t from,
                                    std::size_t before) {
  if (key.empty()) return std::nullopt;
  for (std::size_t at = text.find(key, from); at != std::u16string_view::npos && at < before;
       at = text.find(key, at + 1)) {
    if (StandsAsWord(text, at, key)) return at;
  }
  return std::nullopt;
}

std::u16string RunWords(const CLineBlock& line, int start, int end, xml::Document& doc, bool& read) {
  xml::Node p;
  std::u16string words;
  read = WriteParagraphAttributes(line, p, doc, start, end, ParagraphReadingOptions()) == 0 && !p.isNull() &&
         ReadingWordsIn(p, kReadModePlain, 1, words);
  return words;
}

// Each node's word is looked for a short way ahead of the word found before it; a word
// not there is looked for earlier in the run, among the words no node has taken yet (a
// Japanese fraction says its denominator first: "2 ぶんの 1"), without moving the search
// on. A node without a word of its own (a placeholder, a separator) stands just after the
// word of the node before it; one whose word is not found, where the next words begin.
void AlignWords(const CLineBlock& line, int flatStart, int flatEnd, std::u16string_view text, std::vector<int>& out) {
  std::size_t cursor = 0;     // where the next search ahead begins
  std::size_t afterLast = 0;  // just after the word of the last node found
  std::vector<std::size_t> taken;
  const auto free = [&taken](std::size_t at) { return std::find(taken.begin(), taken.end(), at) == taken.end(); };
  for (int f = flatStart; f < flatEnd; ++f) {
    const CCharNode* node = line.GetFlatNode(f);
    std::size_t at = afterLast;
    // Placeholders, separators and row breaks have no word of their own in a reading.
    if (node != nullptr && !node->IsNull() && !IsCellSeparator(*node) && !IsRowBreak(*node)) {
      std::u16string keys[2];
      if (const char* entity = DisplayEntity(*node)) keys[0] = CharReadingIn(text::Utf8ToUtf16(entity), kReadModePlain);
      keys[1] = FirstCharacter(*node);
      std::optional<std::size_t> found;
      std::size_t length = 0;
      bool ahead = true;
      for (const std::u16string& key : keys) {
        const std::optional<std::size_t> here = FindWord(text, key, cursor, cursor + kWordReach);
        if (here && (!found || *here < *found)) {
          found = here;
          length = key.size();
        }
      }
      for (std::size_t k = 0; !found && k < 2; ++k) {
        for (std::size_t from = 0; !found;) {
          const std::optional<std::size_t> here = FindWord(text, keys[k], from, cursor);
          if (!here) break;
          if (free(*here)) {
            found = here;
            length = keys[k].size();
            ahead = false;
          }
          from = *here + 1;
        }
      }
      if (found) {
        at = *found;
        afterLast = *found + length;
        taken.push_back(*found);
        if (ahead) cursor = afterLast;
      } else {
        // A structure whose own words are not its character's ("matrix", "fraction")
        // stands where the next words begin.
        while (at < text.size() && (text[at] == u' ' || text[at] == u',' || text[at] == u'、')) ++at;
      }
    }
    out.push_back(static_cast<int>(at));
  }
}

// --- LaTeX ---

struct Token {
  std::size_t start;
  std::size_t end;
};

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

std::size_t SkipBlanks(std::u16string_view tex, std::size_t at) {
  while (at < tex.size() && (tex[at] == u' ' || tex[at] == u'\n' || tex[at] == u'\t')) ++at;
  return at;
}

// The end of the token at `at` (not a blank): a command with its letters ("\alpha"), one
// with its environment ("\begin{pmatrix}"), a size command with its delimiter
// ("\left(", "\right\|"), a command of one other character ("\\", "\{"), or one
// character.
std::size_t TokenEnd(std::u16string_view tex, std::size_t at) {
  if (tex[at] != u'\\') return at + ((tex[at] >= 0xD800 && tex[at] <= 0xDBFF && at + 1 < tex.size()) ? 2 : 1);
  if (at + 1 >= tex.size()) return at + 1;
  if (!IsAsciiLetter(tex[at + 1])) return at + 2;
  std::size_t end = at + 1;
  while (end < tex.size() && IsAsciiLetter(tex[end])) ++end;
  const std::u16string_view name = tex.substr(at + 1, end - at - 1);
  if (name == u"begin" || name == u"end") {
    const std::size_t open = SkipBlanks(tex, end);
    if (open < tex.size() && tex[open] == u'{') {
      const std::size_t close = tex.find(u'}', open);
      if (close != std::u16string_view::npos) return close + 1;
    }
  } else if (name == u"left" || name == u"right" || name == u"bigl" || name == u"bigr" || name == u"Bigl" ||
             name == u"Bigr") {
    const std::size_t delimiter = SkipBlanks(tex, end);
    if (delimiter < tex.size()) return TokenEnd(tex, delimiter);
  }
  return end;
}

std::vector<Token> Tokens(std::u16string_view tex) {
  std::vector<Token> tokens;
  for (std::size_t at = SkipBlanks(tex, 0); at < tex.size(); at = SkipBlanks(tex, tokens.back().end)) {
    tokens.push_back({at, TokenEnd(tex, at)});
  }
  return tokens;
}

// The first token of an entity's formula alone, as the converter writes it ("\alpha",
// "+", "-"), kept for every later run.
std::u16string EntityToken(const char* entity) {
  static std::unordered_map<std::string, std::u16string> tokens;
  const auto [it, fresh] = tokens.try_emplace(entity);
  if (!fresh) return it->second;
  try {
    xml::Document doc;
    xml::Node block = doc.appendChild(doc.createElement(std::string_view("mblock")));
    xml::Node unit = block.appendChild(doc.createElement(std::string_view("munit")));
    unit.setAttribute(std::string_view("entity"), std::string_view("1"));
    unit.setText(text::Utf8ToUtf16(entity));
    if (const std::optional<std::string> tex = ConvertXMLtoTeXText(block)) {
      const std::u16string wide = text::Utf8ToUtf16(*tex);
      const std::vector<Token> all = Tokens(wide);
      if (!all.empty()) it->second = wide.substr(all[0].start, all[0].end - all[0].start);
    }
  } catch (const std::exception&) {
  }
  return it->second;
}

// What a node's token may be.
struct TokenKey {
  std::u16string exact[2];
  std::u16string_view prefixes[2];  // "\begin", "\left" for an array's opening ...
};

TokenKey KeyOf(const CCharNode& node) {
  TokenKey key;
  if (node.IsNull()) {
    // A placeholder stands where the part it closes ends.
  } else if (IsCellSeparator(node)) {
    key.exact[0] = u"&";
  } else if (IsRowBreak(node)) {
    key.exact[0] = u"\\\\";
  } else if (IsArrayOwner(node)) {
    key.prefixes[0] = u"\\begin";
    key.prefixes[1] = u"\\left";
  } else if (ClosesArray(node)) {
    key.prefixes[0] = u"\\end";
    key.prefixes[1] = u"\\right";
  } else {
    if (const char* entity = DisplayEntity(node)) key.exact[0] = EntityToken(entity);
    key.exact[1] = FirstCharacter(node);
  }
  return key;
}

bool Fits(std::u16string_view token, const TokenKey& key) {
  for (const std::u16string& exact : key.exact) {
    if (!exact.empty() && token == exact) return true;
  }
  for (std::u16string_view prefix : key.prefixes) {
    if (!prefix.empty() && token.starts_with(prefix)) return true;
  }
  return false;
}

std::u16string RunLatex(const CLineBlock& line, int start, int end, xml::Document& doc, bool& written) {
  xml::Node p;
  written = false;
  if (MakeParagraphElement(line, p, doc, start, end, WriterOptions{}) != 0 || p.isNull()) return {};
  const std::optional<std::string> tex = ConvertXMLtoTeXText(p);
  written = tex.has_value();
  return written ? text::Utf8ToUtf16(*tex) : std::u16string();
}

void AlignTokens(const CLineBlock& line, int flatStart, int flatEnd, std::u16string_view text, std::vector<int>& out) {
  const std::vector<Token> tokens = Tokens(text);
  std::size_t next = 0;       // the first token not yet taken
  std::size_t afterLast = 0;  // where the text of the last node found ends
  for (int f = flatStart; f < flatEnd; ++f) {
    const CCharNode* node = line.GetFlatNode(f);
    std::size_t at = afterLast;
    if (node != nullptr) {
      const TokenKey key = KeyOf(*node);
      for (std::size_t t = next; t < tokens.size() && t < next + kTokenReach; ++t) {
        if (Fits(text.substr(tokens[t].start, tokens[t].end - tokens[t].start), key)) {
          at = tokens[t].start;
          afterLast = tokens[t].end;
          next = t + 1;
          break;
        }
      }
    }
    out.push_back(static_cast<int>(at));
  }
}

}  // namespace

AccessibleRun BuildAccessibleRun(const CLineBlock& line, int start, int end, int flatStart, int flatEnd, int form,
                                 xml::Document& doc) {
  AccessibleRun run;
  run.offsets.reserve(static_cast<std::size_t>(std::max(0, flatEnd - flatStart)));
  if (doc.isNull()) doc = xml::Document();
  bool made = false;
  try {
    run.text = form == kAccessibleFormulaLatex ? RunLatex(line, start, end, doc, made) : RunWords(line, start, end, doc, made);
  } catch (const std::exception&) {
    made = false;
  }
  if (!made) run.text = OwnCharacters(line, start, end);
  // The run stands inside one line of the text: a table's rows written on lines of their
  // own stand side by side.
  std::replace_if(run.text.begin(), run.text.end(), [](char16_t c) { return c == u'\n' || c == u'\r'; }, u' ');
  if (form == kAccessibleFormulaLatex) {
    AlignTokens(line, flatStart, flatEnd, run.text, run.offsets);
  } else {
    AlignWords(line, flatStart, flatEnd, run.text, run.offsets);
  }
  return run;
}
