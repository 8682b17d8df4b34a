/*
 * Answers exact-name lookups from constant tables and copies short strings into fixed 64-unit
 * buffers. The two pair tables are scanned from the front by one shared helper, while the element
 * symbols are searched by halves and so depend on their order. Closing names are derived from the
 * pair table during compilation, so the two cannot drift apart. Results point into static storage
 * and stay valid for the whole run, and a miss is an empty view or null.
 */
#include "editctl/model/NameTables.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace {

using NamePair = std::pair<std::string_view, std::string_view>;

// The mapping runs one way: "less" gives "lt", but asking for "lt" gives nothing.
constexpr std::array<NamePair, 10> kEntityAlternates{{
    {"dollar", "doller"},
    {"SingleEndQuartation", "singleendquartation"},
    {"LeftPar", "leftpar"},
    {"RightPar", "rightpar"},
    {"less", "lt"},
    {"greater", "gt"},
    {"BigLeftPar", "bigleftpar"},
    {"BigRightPar", "bigrightpar"},
    {"MiddleLeftPar", "middleleftpar"},
    {"MiddleRightPar", "middlerightpar"},
}};

// A name may open and close its own pair, as "vert" does. No second member may be empty, because
// an empty result means that the name was not found.
constexpr std::array<NamePair, 17> kParentheses{{
    {"vert", "vert"},
    {"Vert", "Vert"},
    {"leftpar", "rightpar"},
    {"middleleftpar", "middlerightpar"},
    {"bigleftpar", "bigrightpar"},
    {"ulcorner", "urcorner"},
    {"llcorner", "lrcorner"},
    {"lfloor", "rfloor"},
    {"lceil", "rceil"},
    {"langle", "rangle"},
    {"LeftDoubleAngleQuotation", "RightDoubleAngleQuotation"},
    {"Arrayleftvert", "Arraytightvert"},
    {"ArrayleftVert", "ArrayrightVert"},
    {"Arrayleftpar", "Arrayrightpar"},
    {"Arraymiddleleftpar", "Arraymiddlerightpar"},
    {"Arraybigleftpar", "Arraybigrightpar"},
    {"ArrayleftBlank", "ArrayrightBlank"},
}};

// std::string_view compares with char_traits<char>, which orders as unsigned bytes.
constexpr std::array<std::string_view, 17> SortedClosingNames() {
  std::array<std::string_view, 17> names{};
  for (std::size_t i = 0; i < kParentheses.size(); ++i) names[i] = kParentheses[i].second;
  std::sort(names.begin(), names.end());
  return names;
}
// Forcing evaluation at compile time also guards the size: with an 18th pair the loop would write
// past the 17 names, which a constant expression rejects.
constexpr std::array<std::string_view, 17> kClosingNames = SortedClosingNames();

// A new symbol must go in at its byte-wise place, a prefix before longer names ("B", "Ba", "Be"),
// and the array size must follow.
constexpr std::array<const char*, 117> kElementSymbols{{
    "Ac", "Ag", "Al", "Am", "Ar", "As", "At", "Au", "B", "Ba", "Be", "Bh", "Bi", "Bk",
    "Br", "C", "Ca", "Cd", "Ce", "Cf", "Cl", "Cm", "Cn", "Co", "Cr", "Cs", "Cu", "Db",
    "Ds", "Dy", "Er", "Es", "Eu", "F", "Fe", "Fm", "Fr", "Ga", "Gd", "Ge", "H", "He",
    "Hf", "Hg", "Ho", "Hs", "I", "In", "Ir", "K", "Kr", "La", "Li", "Lr", "Lu", "Md",
    "Mg", "Mn", "Mo", "Mt", "N", "Na", "Nb", "Nd", "Ne", "Ni", "No", "Np", "O", "Os",
    "P", "Pa", "Pb", "Pd", "Pm", "Po", "Pr", "Pt", "Pu", "Ra", "Rb", "Re", "Rf", "Rg",
    "Rh", "Rn", "Ru", "S", "Sb", "Sc", "Se", "Sg", "Si", "Sm", "Sn", "Sr", "Ta", "Tb",
    "Tc", "Te", "Th", "Ti", "Tl", "Tm", "U", "Uno", "Unp", "Unq", "Unt", "Uuh", "V", "W",
    "Xe", "Y", "Yb", "Zn", "Zr",
}};

constexpr bool IsSortedTable() {
  for (std::size_t i = 1; i < kElementSymbols.size(); ++i) {
    // Strict comparison rejects duplicates as well as misplaced entries.
    if (!(std::string_view(kElementSymbols[i - 1]) < std::string_view(kElementSymbols[i]))) return false;
  }
  return true;
}
static_assert(IsSortedTable(), "the element symbols are searched by halves");

std::string_view FindValue(std::span<const NamePair> table, std::string_view key) {
  for (const NamePair& pair : table) {
    if (pair.first == key) return pair.second;
  }
  return {};
}

template <class Char, std::size_t N>
Char* CopyBounded(Char (&out)[N], const Char* source) {
  // Emptying the buffer first means both failure returns below leave a valid empty string.
  out[0] = 0;
  if (source == nullptr) return nullptr;
  std::size_t length = 0;
  while (length < N && source[length] != 0) ++length;
  // The terminator needs the last place, so with N = 64 a source of 63 units fits and one of 64
  // fails. The scan reads at most N units of the source.
  if (length >= N) return nullptr;
  std::copy(source, source + length, out);
  out[length] = 0;
  return out;
}

}  // namespace

std::string_view CEntityAltanate::Lookup(std::string_view name) { return FindValue(kEntityAlternates, name); }

bool CParenthesisSet::IsOpeningName(std::string_view name) { return !name.empty() && !FindValue(kParentheses, name).empty(); }

std::string_view CParenthesisSet::GetClosingName(std::string_view name) { return FindValue(kParentheses, name); }

std::span<const std::string_view> CParenthesisSet::ClosingNames() { return kClosingNames; }

const char* FindChemicalElementSymbol(std::string_view name) {
  // The search gives the first entry not less than the name, which need not be equal: "Og" lands
  // on "Os", and a name after "Zr" lands on the end. Hence both checks below.
  auto found = std::lower_bound(kElementSymbols.begin(), kElementSymbols.end(), name,
                                [](const char* entry, std::string_view key) { return std::string_view(entry) < key; });
  if (found == kElementSymbols.end() || std::string_view(*found) != name) return nullptr;
  return *found;
}

char* CopyStyleName64(char (&out)[64], const char* name) { return CopyBounded(out, name); }

// The limit counts UTF-16 units, so a character beyond U+FFFF uses two of the 63 available.
char16_t* CopyText64(char16_t (&out)[64], const char16_t* text) { return CopyBounded(out, text); }
