// One INI file in memory, with the Windows profile rules for reading and the
// line-preserving rules for writing.
//
// Stands in for the text engine behind GetPrivateProfileString and friends. What stays
// true:
//  - Encoding: a file starting with FF FE is UTF-16LE, one starting with EF BB BF is
//    UTF-8 (accepted because users bring such files), anything else is ANSI, that is
//    CP932. Saving writes the file back in the encoding it was read in.
//  - Every line keeps its original bytes, line end included, until an edit touches that
//    line; lines we write are encoded in the file's encoding and end in CR LF. So an
//    edit leaves every other line byte-identical, even bytes that do not decode.
//  - Grammar of a line, after blanks (space, tab) at both ends are dropped and a line
//    end of LF or CR LF is removed (other control characters are kept as text):
//        line    = empty | comment | header | entry
//        comment = ";" any*                       never delivered
//        header  = "[" name "]" any*               name ends at the last "]"; trimmed
//        entry   = key [ blanks "=" blanks value ]  split at the first "="
//    A line starting with "[" without a "]" is malformed and skipped. Lines before the
//    first header belong to no section and are never delivered. An entry without "="
//    is a key without value: listed by key enumeration and section reads, but a key
//    read gives the default.
//  - Names (section and key) compare without regard to case (FoldName). A lookup takes
//    the first matching section and, inside it only, the first matching key.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace profile {

enum class IniEncoding { Ansi, Utf16Le, Utf8 };

// Case folding for name comparison: simple uppercase of ASCII, Latin-1, Greek,
// Cyrillic and full-width Latin letters, as the Windows name comparison does.
std::u16string FoldName(std::u16string_view name);
// Drops spaces and tabs at both ends.
std::u16string_view TrimBlanks(std::u16string_view text);

class IniFile {
 public:
  // An entry line of a section, as views into the file's text; valid until the next edit.
  struct Entry {
    std::size_t line = 0;
    std::u16string_view key;
    std::u16string_view value;
    bool hasValue = false;
  };

  explicit IniFile(IniEncoding encoding = IniEncoding::Ansi);

  // Never fails: bad bytes decode to U+FFFD but are written back unchanged.
  static IniFile Parse(std::string_view bytes);
  std::string Serialize() const;

  IniEncoding encoding() const { return encoding_; }
  // Writes the whole file in another encoding from now on (with that encoding's byte-order
  // mark, every line ended by CR LF).
  void ConvertTo(IniEncoding encoding);
  bool empty() const { return lines_.empty(); }

  // --- reads (Windows rules) ---
  bool HasSection(std::u16string_view section) const;
  // The value of the first matching key of the first matching section, exactly as
  // stored (quotes kept); nullopt when the key is missing or has no "=".
  std::optional<std::u16string_view> FindValue(std::u16string_view section,
                                               std::u16string_view key) const;
  // All non-empty section names in file order (duplicates included).
  std::vector<std::u16string> SectionNames() const;
  // Entries of the first matching section in file order (empty keys left out).
  std::vector<Entry> Entries(std::u16string_view section) const;
  // The section's lines as a section read delivers them: "key=value" or "key".
  std::vector<std::u16string> SectionLines(std::u16string_view section) const;

  // --- edits; each returns whether the text changed ---
  // Replaces the value of the first matching key, or adds "key=value" after the last
  // non-empty line of the section, or appends the section at the end of the file.
  bool SetValue(std::u16string_view section, std::u16string_view key, std::u16string_view value);
  bool DeleteKey(std::u16string_view section, std::u16string_view key);
  // Deletes the first matching section: its header and every line up to the next header.
  bool DeleteSection(std::u16string_view section);
  // Replaces the body of the first matching section (trailing empty lines stay) or
  // appends the section with these lines.
  bool ReplaceSection(std::u16string_view section, const std::vector<std::u16string>& lines);

  // Line-level edits for stores that keep their own value syntax on top of INI lines.
  void ReplaceLine(std::size_t line, std::u16string text);
  void EraseLine(std::size_t line);
  // Adds a line at the end of the first matching section, creating the section.
  void AppendToSection(std::u16string_view section, std::u16string text);
  // Adds an empty section at the end when none matches; returns whether it did.
  bool AddSection(std::u16string_view section);
  // Deletes every section (header and body) whose name satisfies the predicate.
  template <typename Pred>
  std::size_t EraseSectionsIf(Pred pred) {
    std::vector<std::size_t> doomed;
    for (std::size_t s = 0; s < sections_.size(); ++s)
      if (pred(std::u16string_view(sections_[s].name))) doomed.push_back(s);
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) EraseLines(sections_[*it].header, sections_[*it].end);
    if (!doomed.empty()) Reindex();
    return doomed.size();
  }

 private:
  enum class LineKind { Blank, Comment, Header, Entry, Malformed };

  struct Line {
    std::string raw;       // original bytes with line end; empty once the line is edited
    std::u16string text;   // decoded, line end removed
    bool hasLineEnd = true;
    LineKind kind = LineKind::Blank;
    // Entry: key and value as offsets into text; Header: name offsets.
    std::size_t keyBegin = 0, keyEnd = 0, valueBegin = 0, valueEnd = 0;
    bool hasValue = false;
  };

  struct Section {
    std::u16string name;
    std::size_t header = 0;  // line of "[name]"
    std::size_t end = 0;     // one past the last body line
    std::unordered_map<std::u16string, std::size_t> keys;  // folded key -> first line
  };

  static Line MakeLine(std::u16string text);
  static void Classify(Line& line);
  const Section* Find(std::u16string_view section) const;
  std::u16string_view KeyOf(const Line& line) const {
    return std::u16string_view(line.text).substr(line.keyBegin, line.keyEnd - line.keyBegin);
  }
  std::u16string_view ValueOf(const Line& line) const {
    return std::u16string_view(line.text).substr(line.valueBegin, line.valueEnd - line.valueBegin);
  }
  std::size_t LastContentLine(const Section& s) const;
  void InsertLines(std::size_t at, std::vector<Line> lines);
  void EraseLines(std::size_t from, std::size_t to);
  void Reindex();
  std::string Encode(std::u16string_view text) const;

  IniEncoding encoding_;
  std::string bom_;
  std::vector<Line> lines_;
  std::vector<Section> sections_;
  std::unordered_map<std::u16string, std::size_t> sectionIndex_;  // folded name -> first section
};

}  // namespace profile
