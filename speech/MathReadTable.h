// The character reading table: every line of the MathReadingCharacters section of a
// read-setting file (format in MathReadChar.h), looked up by entity and style name or by
// code record.
//
// The table owns its lines; each lives on the heap so that a pointer handed out by a
// lookup stays valid while the table is re-sorted, until RemoveAll, Load or the table's
// end. Copies of a table are deep. Lookups put the table into the order they need
// (sorting lazily); Save writes the lines in the order the table is in.
//
// Files are read and written through the platform's INI engine: a read-setting file is
// UTF-16 LE with its byte-order mark, UTF-8 with its mark, or CP932, and is written back
// in the encoding its mark says. Writing never guesses the encoding from the content, so
// a file never ends up holding two encodings; a CP932 file is not written when a line
// holds a character CP932 lacks (it would come back as "?").
//
// Kept from the line format's INI ground: blanks next to the first "=" of a line are
// dropped when it is read, and comment lines of the section are not written back.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "speech/MathReadChar.h"

// Sort orders of a table.
inline constexpr int kReadTableUnsorted = 0;
inline constexpr int kReadTableByIndex = 1;  // file order
inline constexpr int kReadTableByText = 2;   // entity, style, index, plain, detailed
inline constexpr int kReadTableByCode = 3;   // code record; lines without one last

inline constexpr std::u16string_view kMathReadingCharactersSection = u"MathReadingCharacters";
inline constexpr std::u16string_view kOldReadingCharactersSection = u"ReadingCharacters";

class CMathReadTable {
 public:
  CMathReadTable() = default;
  // An empty table, loaded from path when one is given.
  explicit CMathReadTable(const std::string& path);
  CMathReadTable(const CMathReadTable& other);
  CMathReadTable& operator=(const CMathReadTable& other);
  CMathReadTable(CMathReadTable&&) noexcept = default;
  CMathReadTable& operator=(CMathReadTable&&) noexcept = default;
  ~CMathReadTable() = default;

  // Replaces the table by the file's section (converting an old ReadingCharacters
  // section first). Comment lines are skipped; of several lines with the same entity and
  // style names the first in the file stays. The code table is loaded first when nobody
  // has loaded it yet. False, with an empty table, when the code table cannot be loaded,
  // the file cannot be read or the section has no lines.
  bool Load(const std::string& path);
  // Rewrites the section of the file (the table's own when path is empty): an empty
  // table deletes it. A missing file is made as UTF-16. False, with the file unchanged,
  // when it cannot be written or when it is CP932 and a line holds a character CP932
  // lacks.
  bool Save(const std::string& path = {});

  // The line with these keys, or null. A null or empty style is the plain character.
  CMathReadChar* Find(std::u16string_view text, std::u16string_view secondKey);
  // The text may carry the second key after a tab; without one the second key is empty.
  CMathReadChar* FindByText(std::u16string_view text);
  CMathReadChar* FindByCodeData(const tagCODEDATA* record);

  // Appends a copy after every other line in file order.
  bool Add(const CMathReadChar& line);
  // A deep copy of other, in file order. False (and empty) when other is empty.
  bool Assign(const CMathReadTable& other);
  // Moves every non-empty override into its base reading; true when anything moved.
  bool CommitOverrides();
  // False when the order is already in force or is not 1, 2 or 3.
  bool SetSortOrder(int order);
  void RemoveAll();

  int Count() const { return static_cast<int>(lines_.size()); }
  // The line at a position of the present order.
  CMathReadChar& At(int position) { return *lines_[static_cast<std::size_t>(position)]; }
  const CMathReadChar& At(int position) const { return *lines_[static_cast<std::size_t>(position)]; }
  int SortOrder() const { return sortOrder_; }
  const std::string& FilePath() const { return filePath_; }

 private:
  void CopyFrom(const CMathReadTable& other);
  void Sort(int order);

  int sortOrder_ = kReadTableUnsorted;
  std::vector<std::unique_ptr<CMathReadChar>> lines_;
  std::string filePath_;
};

// Converts an old ReadingCharacters section (lines of entity, plain, detailed, second
// key) into a MathReadingCharacters section whose smooth readings are the plain ones,
// and deletes the old section, in one write. Does nothing (false) unless the file has a
// non-empty old section and no new one.
bool ConvertReadingCharacters(const std::string& path);
// The fields of an old line: entity, plain, detailed, second key.
std::array<std::u16string, 4> ParseOldReadCharFields(std::u16string_view line);

// The library's two tables: the main one from the current read-setting file and the
// chemical one from ChemicalRead.txt in the same folder.
CMathReadTable& MainReadTable();
CMathReadTable& ChemicalReadTable();
// Loads both tables for a read-setting file; true when the main table has lines.
bool LoadCharReadTables(const std::string& readSettingPath);
// Empties both tables (library exit).
void FreeCharReadTables();
