/*
 * Builds the code table from three tab-separated texts and answers lookups on it. Load reads
 * fonts, then categories, then codes, because a code row names a font and a category that must
 * already be known. Codes take two passes: the first parses rows into records_, the second takes
 * addresses of the finished records, fills the indexes and links the variants. Index keys are
 * mostly views of strings held in strings_, so those strings must live as long as the indexes.
 * Parsing errors travel as LoadError to the end of Load, which empties the table. Name and Unicode
 * lookups find a plain record first and then choose its variant.
 */
#include "platform/codetable/CodeTable.h"

#include <charconv>
#include <functional>
#include <optional>
#include <system_error>

#include "platform/text/CharClass.h"

namespace codetable {
namespace {

constexpr std::size_t kCodesColumns = 14;
constexpr std::size_t kCategoriesColumns = 5;
constexpr std::size_t kFontsColumns = 6;
// The category whose records are control keys (tagCODEDATA::IsControl).
constexpr std::string_view kControlKeyCategory = "Control Key";

// One data line split at tabs; line numbers count from 1 as editors show them.
struct Row {
  int line = 0;
  std::vector<std::string_view> cells;
};

// Thrown by the parsing helpers and by Load itself, and turned into a LoadResult at the end of
// Load, so it does not reach Load's caller.
class LoadError {
 public:
  LoadError(std::string_view file, int line, std::string message)
      : text_(std::string(file) + ":" + std::to_string(line) + ": " + std::move(message)) {}
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// The cells are views into text, so the rows are usable only while the caller's buffer lives.
// Blank lines and lines starting with '#' give no row but are still counted, which keeps the
// reported line numbers right.
std::vector<Row> SplitRows(std::string_view file, std::string_view text, std::size_t columns) {
  std::vector<Row> rows;
  int line = 0;
  std::size_t pos = 0;
  // Skips a UTF-8 byte order mark, which would otherwise become part of the first line and hide a
  // leading '#'.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") pos = 3;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view body = text.substr(pos, end - pos);
    pos = end + 1;
    ++line;
    if (!body.empty() && body.back() == '\r') body.remove_suffix(1);
    if (body.empty() || body.front() == '#') continue;
    // Strings are later handed out as C strings, which a NUL inside a cell would cut short.
    if (body.find('\0') != std::string_view::npos) throw LoadError(file, line, "NUL byte in line");
    Row row{line, {}};
    std::size_t start = 0;
    for (;;) {
      std::size_t tab = body.find('\t', start);
      // The last cell has no tab after it and runs to the end of the line. A trailing tab yields
      // one more, empty cell, so it fails one of the checks below.
      row.cells.push_back(body.substr(start, tab == std::string_view::npos ? tab : tab - start));
      if (tab == std::string_view::npos) break;
      start = tab + 1;
    }
    if (row.cells.size() != columns) {
      throw LoadError(file, line, "expected " + std::to_string(columns) + " tab-separated columns, found " +
                                      std::to_string(row.cells.size()));
    }
    for (std::string_view cell : row.cells) {
      if (cell.empty()) throw LoadError(file, line, "empty column (write \"-\" for none)");
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// The whole cell must be digits of the base: from_chars accepts no leading space, plus sign or
// "0x", and the pointer test refuses trailing characters such as the "x" in "12x". Overflow also
// gives nullopt.
std::optional<unsigned long> ParseNumber(std::string_view s, int base) {
  unsigned long value = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value, base);
  if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
  return value;
}

// Parses an unsigned cell and holds it to 0..max. Callers narrow the result to 8 or 16 bits, so
// max must fit the target field or the cast would silently drop bits.
unsigned long Number(const Row& row, std::size_t col, int base, unsigned long max, std::string_view file,
                     const char* what) {
  auto value = ParseNumber(row.cells[col], base);
  if (!value || *value > max) {
    throw LoadError(file, row.line, std::string("bad ") + what + " \"" + std::string(row.cells[col]) + "\"");
  }
  return *value;
}

long SignedNumber(const Row& row, std::size_t col, long min, long max, std::string_view file, const char* what) {
  long value = 0;
  std::string_view s = row.cells[col];
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value, 10);
  if (ec != std::errc() || ptr != s.data() + s.size() || value < min || value > max) {
    throw LoadError(file, row.line, std::string("bad ") + what + " \"" + std::string(s) + "\"");
  }
  return value;
}

bool IsNone(std::string_view cell) { return cell == "-"; }

// An unknown word gives nullopt rather than CODEKIND_NONE, so that Load can reject a misspelt kind
// instead of loading the record without its structure.
std::optional<std::uint8_t> ParseKind(std::string_view s) {
  static const std::pair<std::string_view, CodeKind> kKinds[] = {
      {"-", CODEKIND_NONE},           {"fraction", CODEKIND_FRACTION},    {"sqrt", CODEKIND_SQRT},
      {"underline", CODEKIND_UNDERLINE}, {"overline", CODEKIND_OVERLINE}, {"vector", CODEKIND_VECTOR},
      {"varliminf", CODEKIND_VARLIMINF}, {"varlimsup", CODEKIND_VARLIMSUP}, {"varinjlim", CODEKIND_VARINJLIM},
      {"varprojlim", CODEKIND_VARPROJLIM}};
  for (const auto& [name, kind] : kKinds) {
    if (name == s) return kind;
  }
  return std::nullopt;
}

// The results are bit sets as well as indexes: "bi" gives 3, which is italic 1 plus bold 2, so
// IsItalic and IsBold both hold for it.
std::optional<std::uint8_t> ParseVariant(std::string_view s) {
  if (s == "-") return CODEVAR_PLAIN;
  if (s == "i") return CODEVAR_ITALIC;
  if (s == "b") return CODEVAR_BOLD;
  if (s == "bi") return CODEVAR_BOLDITALIC;
  return std::nullopt;
}

}  // namespace

// The multiplication makes the order of the two parts count, so swapping name and style normally
// gives another hash. Equal hashes do no harm, because NameKey's comparison decides.
std::size_t CodeTable::NameKeyHash::operator()(const NameKey& k) const {
  std::hash<std::string_view> h;
  return h(k.name) * 31u ^ h(k.style);
}

std::size_t CodeTable::CharKeyHash::operator()(const CharKey& k) const {
  return std::hash<std::string_view>()(k.style) * 31u ^ k.unicode;
}

CodeTable::CodeTable() = default;
CodeTable::~CodeTable() = default;

// Copies the text into the table's own storage and returns it NUL-terminated. The pointer lasts
// until the table is destroyed or a failed Load clears strings_.
const char* CodeTable::Keep(std::string_view text) {
  strings_.emplace_back(text);
  return strings_.back().c_str();
}

tagCODELOGFONT* CodeTable::Font(int index) {
  if (index < 0 || index >= FontCount()) return nullptr;
  return &fonts_[static_cast<std::size_t>(index)];
}

LoadResult CodeTable::Load(std::string_view codesTsv, std::string_view categoriesTsv, std::string_view fontsTsv) {
  // Another load would append to vectors whose elements are already pointed to, and could move
  // them. After a failure records_ is empty again, so a new attempt is allowed.
  if (!records_.empty()) return {false, "code table already loaded"};
  try {
    // Fonts.
    std::unordered_map<std::string_view, int> fontByKey;
    std::vector<Row> fontRows = SplitRows("fonts.tsv", fontsTsv, kFontsColumns);
    for (const Row& row : fontRows) {
      // The size before the push is the index the new font will get.
      if (!fontByKey.emplace(Keep(row.cells[0]), static_cast<int>(fonts_.size())).second) {
        throw LoadError("fonts.tsv", row.line, "duplicate font \"" + std::string(row.cells[0]) + "\"");
      }
      // A record stores its font index in one byte, so indexes may run from 0 to 255. The 257th
      // row finds 256 fonts here and fails.
      if (fonts_.size() > 255) throw LoadError("fonts.tsv", row.line, "more than 256 fonts");
      tagCODELOGFONT font;
      std::string_view face = row.cells[1];
      // At most 31 characters pass; the zero-filled array then still ends in a NUL.
      if (face.size() >= std::size(font.lfFaceName)) throw LoadError("fonts.tsv", row.line, "face name too long");
      for (std::size_t k = 0; k < face.size(); ++k) {
        // Installed family names are ASCII; anything else is a damaged line.
        if (static_cast<unsigned char>(face[k]) >= 0x80) throw LoadError("fonts.tsv", row.line, "face name not ASCII");
        font.lfFaceName[k] = static_cast<char16_t>(face[k]);
      }
      font.lfHeight = static_cast<std::int32_t>(SignedNumber(row, 2, -1000, 1000, "fonts.tsv", "height"));
      font.lfWeight = static_cast<std::int32_t>(Number(row, 3, 10, 1000, "fonts.tsv", "weight"));
      font.lfItalic = static_cast<std::uint8_t>(Number(row, 4, 10, 1, "fonts.tsv", "italic flag"));
      font.lfCharSet = static_cast<std::uint8_t>(Number(row, 5, 10, 255, "fonts.tsv", "character set"));
      fonts_.push_back(font);
    }
    // Fonts are final now: records may point into the vector.

    // Categories.
    std::unordered_map<std::string_view, std::size_t> categoryByName;
    // Used as a set: two names that differ only in ASCII case count as duplicates, although code
    // rows must give a category's exact spelling.
    std::unordered_map<std::string, int> categoryFolded;
    for (const Row& row : SplitRows("categories.tsv", categoriesTsv, kCategoriesColumns)) {
      tagCODECATEGORY category;
      category.name = Keep(row.cells[0]);
      category.controlKey = row.cells[0] == kControlKeyCategory;
      if (!categoryFolded.emplace(text::AsciiToLower(row.cells[0]), 0).second) {
        throw LoadError("categories.tsv", row.line, "duplicate category \"" + std::string(row.cells[0]) + "\"");
      }
      // Keeps an index, not a pointer, because categories_ is still growing and may move its
      // elements.
      categoryByName.emplace(category.name, categories_.size());
      category.flags = static_cast<std::uint8_t>(Number(row, 1, 16, 0xFF, "categories.tsv", "flag byte"));
      // The level is later shifted into the signed high four bits of a record's level byte. 7
      // becomes 0x70 and reads back as 7, whereas 8 would become 0x80 and read back as -8.
      category.level = static_cast<std::uint8_t>(Number(row, 2, 10, 7, "categories.tsv", "display level"));
      category.displayName = Keep(row.cells[3]);
      category.displayNameEn = Keep(row.cells[4]);
      categories_.push_back(category);
    }
    categoryCodes_.resize(categories_.size());

    // Records: first parse them all (the vector must not grow once pointers are taken).
    std::vector<Row> rows = SplitRows("codes.tsv", codesTsv, kCodesColumns);
    records_.reserve(rows.size());
    // What a record needs in the second pass but does not store itself. Entry i belongs to
    // records_[i] and rows[i], so the three must be filled in step.
    struct Pending {
      std::size_t category;
      std::vector<char16_t> aliases;
    };
    std::vector<Pending> pending;
    pending.reserve(rows.size());
    for (const Row& row : rows) {
      const auto& c = row.cells;
      tagCODEDATA r;
      // Codes stay below 0x8000, and 0 is refused separately below.
      r.code = static_cast<std::uint16_t>(Number(row, 0, 10, 0x7FFF, "codes.tsv", "code number"));
      if (r.code == 0) throw LoadError("codes.tsv", row.line, "code number 0");
      r.entityName = Keep(c[1]);
      r.styleName = IsNone(c[2]) ? "" : Keep(c[2]);
      auto variant = ParseVariant(c[3]);
      if (!variant) throw LoadError("codes.tsv", row.line, "bad variant \"" + std::string(c[3]) + "\"");
      r.variantKind = *variant;
      // This column takes no "-": a record without a Unicode value writes 0, which is then left
      // out of the character indexes.
      r.unicode = static_cast<std::uint16_t>(Number(row, 4, 16, 0xFFFF, "codes.tsv", "Unicode value"));
      r.dispChar = IsNone(c[5]) ? 0 : static_cast<std::uint16_t>(Number(row, 5, 16, 0xFFFF, "codes.tsv", "display character"));
      // Without an explicit glyph the display character is drawn, and without that the Unicode
      // value, so the drawing code normally finds its choice already made here.
      r.glyph = IsNone(c[6]) ? (r.dispChar ? r.dispChar : r.unicode)
                             : static_cast<char32_t>(Number(row, 6, 16, 0x10FFFF, "codes.tsv", "glyph"));
      auto category = categoryByName.find(c[7]);
      if (category == categoryByName.end()) {
        throw LoadError("codes.tsv", row.line, "unknown category \"" + std::string(c[7]) + "\"");
      }
      if (!IsNone(c[8])) {
        auto font = fontByKey.find(c[8]);
        if (font == fontByKey.end()) throw LoadError("codes.tsv", row.line, "unknown font \"" + std::string(c[8]) + "\"");
        r.fontIndex = static_cast<std::uint8_t>(font->second);
        r.logFont = &fonts_[static_cast<std::size_t>(font->second)];
      }
      r.attribute = static_cast<std::uint16_t>(Number(row, 9, 16, 0xFFFF, "codes.tsv", "attribute word"));
      auto kind = ParseKind(c[10]);
      if (!kind) throw LoadError("codes.tsv", row.line, "unknown kind \"" + std::string(c[10]) + "\"");
      r.kind = *kind;
      // "=" shares the entity name's string instead of storing a second copy.
      r.name = c[11] == "=" ? r.entityName : Keep(c[11]);
      r.replaceText = IsNone(c[12]) ? nullptr : Keep(c[12]);
      r.charCode = r.unicode < 0x100 ? static_cast<std::uint8_t>(r.unicode) : 0;
      Pending p{category->second, {}};
      if (!IsNone(c[13])) {
        std::string_view list = c[13];
        // Takes one hexadecimal value per turn: "41,42" gives 0x41 and then 0x42. An empty item as
        // in "41,,42" is an error, but a single comma at the end leaves an empty list and simply
        // ends the loop.
        while (!list.empty()) {
          std::size_t comma = list.find(',');
          std::string_view item = list.substr(0, comma);
          auto value = ParseNumber(item, 16);
          if (!value || *value == 0 || *value > 0xFFFF) {
            throw LoadError("codes.tsv", row.line, "bad alias \"" + std::string(item) + "\"");
          }
          p.aliases.push_back(static_cast<char16_t>(*value));
          list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
        }
      }
      records_.push_back(r);
      pending.push_back(std::move(p));
    }

    // Index and link.
    std::unordered_map<NameKey, std::size_t, NameKeyHash> family;  // plain record of (entity, style)
    // From here on records_ must not grow or be reordered, since the indexes, categories and
    // variant links all keep addresses of its elements.
    for (std::size_t i = 0; i < records_.size(); ++i) {
      tagCODEDATA* r = &records_[i];
      const int line = rows[i].line;
      tagCODECATEGORY& category = categories_[pending[i].category];
      r->category = &category;
      // Level 3 is stored as 0x30; DisplayLevel shifts it back.
      r->level = static_cast<std::uint8_t>(category.level << 4);
      categoryCodes_[pending[i].category].push_back(r);
      // Variants are indexed by code too, so each needs a code number of its own.
      if (!byCode_.emplace(r->code, r).second) {
        throw LoadError("codes.tsv", line, "duplicate code " + std::to_string(r->code));
      }
      NameKey key{r->entityName, r->styleName};
      // Only plain records enter the name and character indexes. A Unicode value carried by a
      // variant alone is therefore not found by FindUnicode.
      if (r->variantKind == CODEVAR_PLAIN) {
        if (!family.emplace(key, i).second) {
          throw LoadError("codes.tsv", line, "duplicate entity \"" + std::string(key.name) + "\" style \"" +
                                                 std::string(key.style) + "\"");
        }
        r->variant[CODEVAR_PLAIN] = r;
        byName_.emplace(key, r);
        // emplace leaves an existing entry alone, so the first record in the file keeps a shared
        // name. The character indexes below work the same way, which means an alias of an earlier
        // record wins over the Unicode value of a later one with the same style.
        byNameAnyStyle_.emplace(key.name, r);
        byFoldedName_.emplace(text::AsciiToLower(key.name), r);
        if (r->unicode != 0) {
          byChar_.emplace(CharKey{r->unicode, key.style}, r);
          byCharAnyStyle_.emplace(r->unicode, r);
        }
        for (char16_t alias : pending[i].aliases) {
          byChar_.emplace(CharKey{alias, key.style}, r);
          byCharAnyStyle_.emplace(alias, r);
        }
      } else {
        // The plain record must stand before its variants in codes.tsv, with the same entity name
        // and style, because the family is looked up while the rows are still being read in order.
        auto plain = family.find(key);
        if (plain == family.end()) {
          throw LoadError("codes.tsv", line, "variant of \"" + std::string(key.name) + "\" before its plain record");
        }
        if (!pending[i].aliases.empty()) throw LoadError("codes.tsv", line, "a variant has no alias values");
        tagCODEDATA* base = &records_[plain->second];
        if (base->variant[r->variantKind] != nullptr) {
          throw LoadError("codes.tsv", line, "duplicate variant of \"" + std::string(key.name) + "\"");
        }
        // For now only the plain record knows the family; the loop below copies the links once all
        // variants are in.
        base->variant[r->variantKind] = r;
      }
    }
    // Every member of a family carries the same four links.
    for (tagCODEDATA& r : records_) {
      if (r.variantKind != CODEVAR_PLAIN) continue;
      for (tagCODEDATA* member : r.variant) {
        if (member == nullptr || member == &r) continue;
        // Copies empty slots too. For a family of plain P and bold B, both end up with {P, null,
        // B, null}, so a variant can be switched from either member.
        for (int v = 0; v < 4; ++v) member->variant[v] = r.variant[v];
      }
    }
    for (std::size_t i = 0; i < categories_.size(); ++i) {
      // Taken only now, because pushing more records could have moved the inner arrays. A category
      // without records has count 0, and its pointer must not be read.
      categories_[i].codes = categoryCodes_[i].data();
      categories_[i].codeCount = static_cast<int>(categoryCodes_[i].size());
    }
  } catch (const LoadError& e) {
    // Drops what was read before the error, so lookups answer null and the counts are 0. The
    // message is held by the exception, not by strings_, and survives the clearing.
    records_.clear();
    categories_.clear();
    categoryCodes_.clear();
    fonts_.clear();
    byCode_.clear();
    byName_.clear();
    byNameAnyStyle_.clear();
    byFoldedName_.clear();
    byChar_.clear();
    byCharAnyStyle_.clear();
    strings_.clear();
    return {false, e.text()};
  }
  return {true, {}};
}

// Tries the slots listed for the wanted style from left to right. Bold italic asked of a family
// with only plain and italic finds slot 3 empty and returns slot 1. The repeated zeros only pad
// the rows to equal length.
tagCODEDATA* CodeTable::PickVariant(tagCODEDATA* record, bool italic, bool bold) {
  const int wanted = (italic ? CODEVAR_ITALIC : 0) | (bold ? CODEVAR_BOLD : 0);
  const int order[4][4] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {2, 0, 0, 0}, {3, 1, 2, 0}};
  for (int v : order[wanted]) {
    if (record->variant[v] != nullptr) return record->variant[v];
  }
  return record;
}

// Goes from the strictest match to the loosest: exact name and style, then any style or the single
// character, and with retry the name without regard to case. The result is a plain record, since
// these indexes hold no others.
tagCODEDATA* CodeTable::FindPlainByName(std::string_view name, std::string_view style, bool retry) const {
  if (auto it = byName_.find(NameKey{name, style}); it != byName_.end()) return it->second;
  if (style.empty()) {
    if (auto it = byNameAnyStyle_.find(name); it != byNameAnyStyle_.end()) return it->second;
  } else if (name.size() == 1) {
    auto ch = static_cast<unsigned char>(name.front());
    // A single byte from 0x80 up is not a whole UTF-8 character, so only ASCII can be taken as a
    // character value.
    if (ch < 0x80) {
      if (auto it = byChar_.find(CharKey{ch, style}); it != byChar_.end()) return it->second;
    }
  }
  if (!retry) return nullptr;
  if (auto it = byFoldedName_.find(text::AsciiToLower(name)); it != byFoldedName_.end()) {
    // The folded match keeps the asked style when the family has it.
    tagCODEDATA* found = it->second;
    // The index may have returned another style or spelling, so the asked style is looked up again
    // under the spelling found. If that family lacks it, the first match stands with its own
    // style.
    if (auto styled = byName_.find(NameKey{found->entityName, style}); styled != byName_.end()) return styled->second;
    return found;
  }
  return nullptr;
}

tagCODEDATA* CodeTable::FindEntity(std::string_view name, bool italic, bool bold, std::string_view style,
                                   bool retry) const {
  if (name.empty()) return nullptr;
  tagCODEDATA* found = FindPlainByName(name, style, retry);
  if (found == nullptr && retry && !style.empty()) found = FindPlainByName(name, {}, true);
  return found ? PickVariant(found, italic, bold) : nullptr;
}

// An empty style accepts a character that exists only styled, but a given style that has no such
// character answers null; there is no fallback to the unstyled record.
tagCODEDATA* CodeTable::FindUnicode(char16_t unicode, bool italic, bool bold, std::string_view style) const {
  if (unicode == 0) return nullptr;
  tagCODEDATA* found = nullptr;
  if (auto it = byChar_.find(CharKey{unicode, style}); it != byChar_.end()) {
    found = it->second;
  } else if (style.empty()) {
    if (auto any = byCharAnyStyle_.find(unicode); any != byCharAnyStyle_.end()) found = any->second;
  }
  return found ? PickVariant(found, italic, bold) : nullptr;
}

// Returns the very record with this number, which may be an italic or bold one; no variant is
// chosen.
tagCODEDATA* CodeTable::FindCodeData(unsigned code) const {
  auto it = byCode_.find(code);
  return it == byCode_.end() ? nullptr : it->second;
}

}  // namespace codetable
