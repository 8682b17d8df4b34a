// The records of the character code table: codes, their categories and their fonts.
//
// Stands in for the record types of the outside code-table library Glyphbank2. One
// tagCODEDATA describes one code of the system's own 16-bit code space (the "code",
// distinct from Unicode): its Unicode value, what is shown and with which font, its
// category, names, attribute word and its style variants. The library owns every record,
// category and font; pointers stay valid from GlyphbankPack_Initialize until
// GlyphbankPack_Terminate. Records are not const: the edit-control library adjusts a few
// of them at start-up (the Unicode and font of "l" and of the parentheses).
//
// Data lives in data/codetable/ (codes.tsv, categories.tsv, fonts.tsv), whose header
// comments describe every column; CodeTable.h reads it.
#pragma once

#include <cstdint>

// A font of the code table, shaped like a Windows LOGFONT so that the drawing layer can
// copy it field by field. The face is an installed (fontconfig) family.
struct tagCODELOGFONT {
  std::int32_t lfHeight = 0;  // negative: character height in pixels at 96 dpi
  std::int32_t lfWeight = 400;
  std::uint8_t lfItalic = 0;
  std::uint8_t lfCharSet = 0;  // 0 ANSI, 128 Shift_JIS
  char16_t lfFaceName[32] = {};  // NUL-terminated
};

struct tagCODEDATA;

// Flag bits of tagCODECATEGORY::flags.
inline constexpr std::uint8_t CODECAT_PLAINVARIANT = 0x01;  // menus take the plain variant
inline constexpr std::uint8_t CODECAT_HIDDEN = 0x02;        // not offered in table editors
inline constexpr std::uint8_t CODECAT_OPERATOR = 0x04;      // break and reading-space point
inline constexpr std::uint8_t CODECAT_ACCENT = 0x08;        // accent; scripts as limits
inline constexpr std::uint8_t CODECAT_MARGIN = 0x20;        // drawn with a 4-pixel margin

struct tagCODECATEGORY {
  const char* name = "";         // key name, e.g. "Relative Operator"
  std::uint8_t flags = 0;        // CODECAT_* bits
  std::uint8_t level = 0;        // display level of its records, 1..4
  const char* displayName = "";  // UTF-8, shown to the user of the Japanese interface
  tagCODEDATA** codes = nullptr;  // the category's records in table order
  int codeCount = 0;
  const char* displayNameEn = "";  // UTF-8, shown to the user of the English interface
  // Whether this is the "Control Key" category: set by the table reader with the name, so
  // that the control test of every character laid out or written is one load.
  bool controlKey = false;
};

// A category's name in the interface language (japanese or English).
inline const char* CategoryDisplayName(const tagCODECATEGORY& category, bool japanese) {
  return japanese || *category.displayNameEn == '\0' ? category.displayName : category.displayNameEn;
}

// Attribute bits of tagCODEDATA::attribute with a known role.
inline constexpr std::uint16_t CODEATTR_SPACE = 0x0001;      // space-like
inline constexpr std::uint16_t CODEATTR_REJECT = 0x0002;     // drawn as a reject mark (red)
inline constexpr std::uint16_t CODEATTR_LINEEND = 0x0008;    // line end; no display name
inline constexpr std::uint16_t CODEATTR_LINEBREAK = 0x0010;  // line break, column separator
inline constexpr std::uint16_t CODEATTR_RADICAL = 0x0020;    // radicand in the under link
inline constexpr std::uint16_t CODEATTR_FRACTION = 0x0040;   // limits under and upper
inline constexpr std::uint16_t CODEATTR_UNDERLINE = 0x0100;  // underline structure
inline constexpr std::uint16_t CODEATTR_FBOX = 0x4000;       // framed-box family
inline constexpr std::uint16_t CODEATTR_FCIRCLE = 0x8000;    // framed-circle family

// The class a record's structure predicates answer (tagCODEDATA::kind).
enum CodeKind : std::uint8_t {
  CODEKIND_NONE = 0,
  CODEKIND_FRACTION,
  CODEKIND_SQRT,
  CODEKIND_UNDERLINE,
  CODEKIND_OVERLINE,
  CODEKIND_VECTOR,
  CODEKIND_VARLIMINF,  // the four extra limits, drawn as "lim" with a mark
  CODEKIND_VARLIMSUP,
  CODEKIND_VARINJLIM,
  CODEKIND_VARPROJLIM,
};

// Indexes of tagCODEDATA::variant and bits of tagCODEDATA::variantKind.
inline constexpr int CODEVAR_PLAIN = 0;
inline constexpr int CODEVAR_ITALIC = 1;
inline constexpr int CODEVAR_BOLD = 2;
inline constexpr int CODEVAR_BOLDITALIC = 3;

struct tagCODEDATA {
  std::uint16_t code = 0;      // the code number, unique, below 0x8000
  std::uint16_t unicode = 0;   // the Unicode value it stands for; 0 = none
  std::uint16_t dispChar = 0;  // the character shown; 0 = none (the name is shown)
  std::uint8_t charCode = 0;   // one-byte character code: the Unicode value when below 0x100
  std::uint8_t fontIndex = 0;  // index of logFont among the code fonts (0 without a font)
  std::uint8_t level = 0;      // high four bits: display level (signed)
  std::uint8_t variantKind = CODEVAR_PLAIN;  // CODEVAR_*: which variant this record is
  std::uint8_t kind = CODEKIND_NONE;
  std::uint16_t attribute = 0;  // CODEATTR_* bits
  char32_t glyph = 0;           // the code point drawn; may lie beyond the 16-bit range
  tagCODELOGFONT* logFont = nullptr;    // own font; null = the editor's fonts
  tagCODECATEGORY* category = nullptr;  // never null for a loaded record
  const char* name = "";          // own name; functions show it
  const char* entityName = "";    // entity name of markup
  const char* styleName = "";     // style name; "" for most codes
  const char* replaceText = nullptr;  // replacement text, or null
  // The four records of one entity and style: plain, italic, bold, bold italic (each
  // record of the family holds the same four; null where a variant is missing).
  tagCODEDATA* variant[4] = {};

  const char* CategoryName() const { return category ? category->name : ""; }
  int DisplayLevel() const { return static_cast<std::int8_t>(level) >> 4; }

  bool IsControl() const { return category != nullptr && category->controlKey; }
  bool IsStructur() const { return InCategory("Structure"); }
  bool IsLatin() const { return InCategory("Latin") || InCategory("Latin Ex"); }
  bool IsBigSymbol() const { return InCategory("BigSymbol"); }
  bool IsFunction() const { return InCategory("Function"); }
  bool IsAccent() const { return InCategory("Accent"); }
  bool IsOtherSymbols() const { return InCategory("OtherSymbols"); }
  bool IsOperator() const {
    return InCategory("Relative Operator") || InCategory("Binary Operator") || InCategory("Arrow");
  }
  bool IsFBox() const { return (attribute & CODEATTR_FBOX) != 0; }
  bool IsFCircle() const { return (attribute & CODEATTR_FCIRCLE) != 0; }
  bool IsItalic() const { return (variantKind & CODEVAR_ITALIC) != 0; }
  bool IsBold() const { return (variantKind & CODEVAR_BOLD) != 0; }
  bool IsFractional() const { return kind == CODEKIND_FRACTION; }
  bool IsSqrt() const { return kind == CODEKIND_SQRT; }
  bool IsUnderLine() const { return kind == CODEKIND_UNDERLINE; }
  bool IsOverLine() const { return kind == CODEKIND_OVERLINE; }
  bool IsVector() const { return kind == CODEKIND_VECTOR; }
  bool IsExtraLim() const { return kind >= CODEKIND_VARLIMINF && kind <= CODEKIND_VARPROJLIM; }
  bool IsVarLimInf() const { return kind == CODEKIND_VARLIMINF; }
  bool IsVarLimSup() const { return kind == CODEKIND_VARLIMSUP; }
  bool IsVarInjLim() const { return kind == CODEKIND_VARINJLIM; }
  bool IsVarProjLim() const { return kind == CODEKIND_VARPROJLIM; }

 private:
  bool InCategory(const char* key) const;
};
