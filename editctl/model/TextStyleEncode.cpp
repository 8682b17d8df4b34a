/*
 * Answers whether a code-table entity may be written in a text style, by looking its name up in
 * one of two name tables. The tables are built and sorted by the compiler from the lists below,
 * the long one holding the short one's names as well. One mode variable, shared by the whole
 * library, picks the table for the entity and record tests, which join entity and style name
 * before a binary search. A mode change needs no rebuilding, since the next test reads the
 * variable afresh.
 */
#include "editctl/model/TextStyleEncode.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/codetable/CodeData.h"

namespace {

// The stylable names of both modes' tables.
constexpr std::string_view kShortNames[] = {
    "Agrave", "Aacute", "Ahat", "Atilde", "Aumlaut", "Acirc", "Ccedille", "Egrave", "Eacute", "Ehat",
    "Eumlaut", "Igrave", "Iacute", "Ihat", "Iumlaut", "Ntilde", "Ograve", "Oacute", "Ohat", "Otilde",
    "Oumlaut", "Oslash", "Ugrave", "Uacute", "Uhat", "Uumlaut", "Yacute", "ss", "agrave", "aacute", "ahat",
    "atilde", "aumlaut", "acirc", "ccedille", "egrave", "eacute", "ehat", "eumlaut", "igrave", "iacute",
    "ihat", "iumlaut", "ntilde", "ograve", "oacute", "ohat", "otilde", "oumlaut", "oslash", "ugrave",
    "uacute", "uhat", "uumlaut", "yacute", "Gamma", "Delta", "Theta", "Lambda", "Xi", "Pi", "Sigma", "Phi",
    "Psi", "Omega", "ae", "in", "ni", "subset", "supset", "leqq", "geqq", "ll", "gg", "equiv", "neq",
    "propto", "parallel", "perp", "fallingdotseq", "subseteqq", "supseteqq", "backslash", "pm", "times",
    "div", "circ", "leftarrow", "rightarrow", "Rightarrow", "Leftrightarrow", "uparrow", "downarrow",
    "Xleftrightarrow", "acute", "grave", "hat", "overline", "ddot", "underline", "ulcorner", "urcorner",
    "llcorner", "LeftDoubleAngleQuotation", "RightDoubleAngleQuotation", "yen", "infty", "partial", "nabla",
    "forall", "exists", "neg", "angle", "triangle", "square", "section", "dagger", "ddagger", "KnuthP",
    "flat", "copyright", "star", "hyphen", "cdots", "ldots", "cdot", "prime", "doubleprime", "dagger_sup",
    "ddagger_sup", "star_sup", "dagger_sub", "ddagger_sub", "star_sub", "leftpar", "rightpar",
    "middleleftpar", "middlerightpar", "bigleftpar", "bigrightpar",
};

// The names only the long table holds. `Lcalon`, `cwithdot`, `gacute` and `Dwnarrow`
// are the code table's own spellings.
constexpr std::string_view kLongOnlyNames[] = {
    "Upsilon", "Abar", "abar", "Abreve", "abreve", "Aogon", "aogon", "Cacute", "cacute", "Ccirc", "ccirc",
    "Cdot", "cwithdot", "Ccheck", "ccheck", "Dcheck", "dcheck", "Dstrok", "dstrok", "Ebar", "ebar", "Ebreve",
    "ebreve", "Edot", "edot", "Eogon", "eogon", "Echeck", "echeck", "Gcirc", "gcirc", "Gbreve", "gbreve",
    "Gdot", "gdot", "Gcedil", "gacute", "Hcirc", "hcirc", "Hstrok", "hstrok", "Itilde", "itilde", "Ibar",
    "ibar", "Ibreve", "ibreve", "Iogon", "iogon", "Idot", "imath", "IJlig", "ijlig", "Jhat", "jhat", "Kcedil",
    "kcedil", "kgreen", "Lacute", "lacute", "Lcedil", "lcedil", "Lcalon", "lcaron", "Lmidot", "lmidot",
    "Lstrok", "lstrok", "Nacute", "nacute", "Ncedil", "ncedil", "Ncheck", "ncheck", "napos", "ENG", "eng",
    "Obar", "obar", "Obreve", "obreve", "Olong", "olong", "OElig", "oelig", "Racute", "racute", "Rcedil",
    "rcedil", "Rcheck", "rcheck", "Sacute", "sacute", "Shat", "shat", "Scedil", "scedil", "Scheck", "scheck",
    "Tcedil", "tcedil", "Tcheck", "tcheck", "Tstrok", "tstrok", "Utilde", "utilde", "Ubar", "ubar", "Ubreve",
    "ubreve", "Uring", "uring", "Ulong", "ulong", "Uogon", "uogon", "What", "what", "Yhat", "yhat", "Yumlaut",
    "Zacute", "zacute", "Zdot", "zdot", "Zcheck", "zcheck", "oe", "ff", "fi", "fl", "ffi", "ffl", "ft", "fft",
    "Subset", "Supset", "leq", "geq", "doteqdot", "notsubset", "notsupset", "notin", "notni", "sim", "approx",
    "simeq", "cong", "prec", "succ", "vdash", "dashv", "risingdotseq", "subsetnoteq", "supsetnoteq", "preceq",
    "succeq", "models", "notsimeq", "notequiv", "lessgtr", "gtrless", "notcong", "smile", "frown", "asymp",
    "nmid", "nsubseteq", "nsupseteq", "notparallel", "nprec", "nsucc", "minus", "mp", "oplus", "ominus",
    "otimes", "cup", "cap", "vee", "wedge", "dotplus", "ltimes", "rtimes", "bigodot", "Leftarrow",
    "leftrightarrow", "Uparrow", "Dwnarrow", "searrow", "nearrow", "swarrow", "nwarrow", "mapsto",
    "xleftrightarrow", "tilde", "check", "breve", "dot", "dddot", "Vert", "lrcorner", "lfloor", "rfloor",
    "lceil", "rceil", "langle", "rangle", "ArrayleftVert_array", "ArrayrightVert_array", "ell", "hslash",
    "re", "im", "aleph", "emptyset", "natural", "wp", "longhyphen", "doubleendquartation",
    "singleendquartation", "bullet", "singlebeginquartation", "doublebeginquartation", "vdots", "ddots",
    "tripleprime", "circ_sup", "circ_sub",
};

// The counts follow from the lists and size the arrays below, so adding a name needs no change
// here, but the static_assert on the totals must be brought into line.
constexpr std::size_t kShortCount = std::size(kShortNames);
constexpr std::size_t kLongCount = kShortCount + std::size(kLongOnlyNames);

// Byte-wise order (std::string_view compares chars as unsigned bytes).
template <std::size_t N>
constexpr std::array<std::string_view, N> SortedNames(bool withLongOnly) {
  // N must equal the number of names copied. One name too many would write past the array, which
  // the compiler refuses in a constant expression, and one too few would leave an empty name in
  // the table.
  std::array<std::string_view, N> out{};
  std::size_t n = 0;
  for (std::string_view name : kShortNames) out[n++] = name;
  if (withLongOnly) {
    for (std::string_view name : kLongOnlyNames) out[n++] = name;
  }
  // The lists are grouped by kind, not by order, and the binary search in IsStyledEntity needs
  // sorted input. Upper case sorts before lower case, and "dagger" before "dagger_sub" before
  // "dagger_sup".
  std::sort(out.begin(), out.end());
  return out;
}

// Both tables are compile-time constants with static storage, so the spans handed out by
// TextStyleTable stay valid while the program runs.
constexpr std::array<std::string_view, kShortCount> kShortTable = SortedNames<kShortCount>(false);
constexpr std::array<std::string_view, kLongCount> kLongTable = SortedNames<kLongCount>(true);

// Guards against a name lost or added by accident: 140 short names and 230 long-only ones make
// 370.
static_assert(kShortCount == 140 && kLongCount == 370);
// In a sorted table equal names are neighbours, so comparing neighbours finds each duplicate.
// Checking the long table covers the short one, whose names it contains.
static_assert(std::adjacent_find(kLongTable.begin(), kLongTable.end()) == kLongTable.end(), "duplicate name");

// Read by IsStyledEntity at each call and changed by Qlt_SetTextStyleEncode alone.
int textStyleEncodeMode = 0;

}  // namespace

// Takes the mode as an argument instead of reading the current one, so a table can be looked at
// without switching modes.
std::span<const std::string_view> TextStyleTable(int mode) {
  switch (mode) {
    case 0:
    case 3:
      return kShortTable;
    case 1:
    case 2:
      return kLongTable;
    default:
      return {};
  }
}

// Builds the lookup key and searches the current mode's table. "dagger" with style "sup" becomes
// "dagger_sup" and is found in both tables, while "circ" with "sub" becomes "circ_sub" and is
// found in modes 1 and 2 only. Case counts: "Delta" is listed, "delta" is not.
bool IsStyledEntity(const char* entityName, const char* styleName) {
  if (entityName == nullptr || *entityName == '\0') return false;
  std::span<const std::string_view> table = TextStyleTable(textStyleEncodeMode);
  // A mode outside 0 to 3 ends here, before a string is built.
  if (table.empty()) return false;
  std::string joined = entityName;
  // A null and an empty style name mean the same: the bare entity name is looked up, with no
  // trailing underscore.
  if (styleName != nullptr && *styleName != '\0') {
    joined += '_';
    joined += styleName;
  }
  return std::binary_search(table.begin(), table.end(), std::string_view(joined));
}

// The null test must come first, as the record's fields are read right after it.
bool IsStyledCodeData(const tagCODEDATA* code) {
  return code != nullptr && IsStyledEntity(code->entityName, code->styleName);
}

int Qlt_GetTextStyleEncode() { return textStyleEncodeMode; }

// A mode outside 0 to 3 is accepted too, reports a change, and makes the entity tests answer false
// until another mode is set.
int Qlt_SetTextStyleEncode(int mode) {
  if (mode == textStyleEncodeMode) return 0;
  textStyleEncodeMode = mode;
  return 1;
}
