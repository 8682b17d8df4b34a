// The style tag tables: names, colours and roles of the line and word styles, read once
// from the style tag file (TagInfo-J.txt beside the library) and shared, as data, by the
// whole library and its host.
//
// The file is an INI-like text in the ANSI code page (CP932; UTF-8 with a byte order
// mark is accepted too). Section names compare without regard to case; each line of a
// section is one entry; lines starting with ";" are comments; only the first 2048 bytes
// (in CP932) of a section's text are read, the line list counted as the profile
// functions deliver it (each line followed by a NUL).
//
//   [LineTagName]            name "," tab+ RRGGBB     | name       (colour 255: none)
//   [PopupLineTagName]       group "," tab+ member                 (style menu pop-ups)
//   [PopupWordTagName]       group "," tab+ member
//   [DefaultTagName]         name                  (first line counts)
//   [EquationNumberTagName]  name                  (first line counts)
//   [WordTagName]            name per line
//   [NoDisplayLineTagName]   name per line         (not coloured by the view)
//   [NoDisplayWordTagName]   name per line
//   [CenterAlignTagName]     name per line         (centred line styles)
//
// Pieces of a two-part line are split at tabs, commas, CR and LF (empty pieces vanish);
// names lose spaces at both ends. A line whose pieces are all empty names no style and
// is left out; so is a pop-up line that does not give two names.
//
// Numbers: line style i is style number i + 12; word style i is i + 15. Names of styles
// met in documents but missing from the file are collected in the undefined tables and
// numbered after the defined ones.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::string_view kStyleTagFileName = "TagInfo-J.txt";
// The English interface's tags ("DocTitle", "Theorem"): a file of their own beside the
// Japanese one, so that neither language hears the other's tag names.
inline constexpr std::string_view kEnglishStyleTagFileName = "TagInfo-E.txt";
inline std::string_view StyleTagFileName(bool english) { return english ? kEnglishStyleTagFileName : kStyleTagFileName; }
inline constexpr int kFirstLineTagStyleNumber = 12;
// A style given without a colour. Outside 0xRRGGBB, so that it never reads as a colour
// someone wrote ("0x0000FF" is blue); its label is drawn red.
inline constexpr std::uint32_t kNoLineTagColor = 0xFFFFFFFFu;

struct tagSTYLEMENUPOPUPINFO {
  std::string group;
  std::string member;
};

// The tables. Counts always equal the sizes of their tables; names are UTF-8.
extern std::vector<std::string> lineTagName;
extern std::vector<std::uint32_t> lineTagColors;  // 0xRRGGBB, or kNoLineTagColor
extern int lineTagNameNumber;
extern std::vector<std::string> wordTagName;
extern int wordTagNameNumber;
extern std::vector<std::string> noDisplayLineTagName;
extern std::vector<std::string> noDisplayWordTagName;
extern std::vector<std::string> centerAlignLineTagName;
extern std::optional<std::string> pszDefaultStyleName;
extern int nDefaultStyleNumber;  // style number of the default name (last match, any case); -1
extern std::optional<std::string> pszEquationNumStyleName;
extern int nPageNumberStyleIndex;   // "ページ番号" / "PageNumber" (any case, last one); -1
extern int nTitleNumberStyleIndex;  // "タイトル" / "Title" / "DocTitle" (any case, last one); -1
extern std::vector<tagSTYLEMENUPOPUPINFO> lpLineStyleMenuPopupInfo;
extern int nLineStyleMenuPopupInfo;
extern std::vector<tagSTYLEMENUPOPUPINFO> lpWordStyleMenuPopupInfo;
extern int nWordStyleMenuPopupInfo;
// Filled through AddUndefined*Tag, emptied by ClearUndefinedStyleTags.
extern std::vector<std::string> undefineLineTagName;
extern int undefineLineTagNumber;
extern std::vector<std::string> undefineWordTagName;
extern int undefineWordTagNumber;

// Fills every table that is still empty from the file; a table already filled stays,
// so a second call changes nothing. A missing or unreadable file fills every table
// empty (counts 0, names absent, style numbers -1).
void LoadStyleTagTables(const std::filesystem::path& path);
// Empties every table but the undefined ones, so that the next load fills them again.
void FreeStyleTagTables();

// The position of the name in the undefined line (word) tags, appended when absent
// (exact comparison); -1 when the list cannot grow.
int AddUndefinedLineTag(std::string_view name);
int AddUndefinedWordTag(std::string_view name);
// Empties both undefined tables (on every document load of a multi-line control, and at
// exit).
void ClearUndefinedStyleTags();

// The style tag file the library carries (CP932 bytes): the Japanese one or its English
// variant.
std::string_view EmbeddedStyleTagFile(bool english = false);
// The name a tag is said and shown by in the interface's language. The English interface says
// the tags of its style tag file by captions ("Page Number" for "PageNumber"; any case) from the
// table the library carries; any other tag, and every tag in Japanese, goes as it is named.
std::u16string TagNameInInterface(std::string_view name);
// Writes the style tag file of the language into folder when it is not there yet: a
// user's edited copy is never overwritten. False when it had to be written and could not be.
bool WriteStyleTagFile(const std::filesystem::path& folder, bool english = false);
