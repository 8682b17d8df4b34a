// Link kinds: where a child sequence stands relative to the node that owns it.
//
// A kind is the int `linkKind` of a CCharNodes. The low values of each group pair a
// first-level script with its second level (16/17, 32/33, 128/129, 145/146); a search
// for a first-level kind also accepts its partner, never the reverse. Lists of links
// are kept sorted by kind, so scripts, limits and bodies come in a fixed order.
//
//   -1 void (a line, a free sequence)    0 array body
//   16/17 left subscript (levels 1/2)    32/33 left superscript
//   49 upper limit  64 lower limit       (under a symbol with limit placement, 0x0040)
//   80 under part (box content, ruby base, radicand)   97 upper part
//   112 under part of the second under family (0x0020)
//   128/129 right subscript               145/146 right superscript
//   256 span content
//
// Markup names: version 2.4 writes upper case ("RSUP"), 2.5 and later lower case
// ("rsup"); the second-level names ("rrsup") only when the writer asks for them,
// otherwise the first-level name with `mode` 2.
#pragma once

#include <string_view>

enum LinkKind : int {
  LK_VOID = -1,
  LK_ARRAY = 0,
  LK_LSUB = 16,
  LK_LLSUB = 17,
  LK_LSUP = 32,
  LK_LLSUP = 33,
  LK_LIMIT_UPPER = 49,
  LK_LIMIT_UNDER = 64,
  LK_UNDER = 80,
  LK_UPPER = 97,
  LK_UNDER2 = 112,
  LK_RSUB = 128,
  LK_RRSUB = 129,
  LK_RSUP = 145,
  LK_RRSUP = 146,
  LK_SPAN = 256,
};

// The second-level partner of a first-level script kind; the kind itself otherwise.
int SecondLevelPartner(int kind);
// Whether a sequence of kind `have` answers a search for kind `wanted`.
bool LinkKindMatches(int have, int wanted);

bool IsLowerScriptKind(int kind);  // 16, 17, 64, 80, 112, 128, 129
bool IsUpperScriptKind(int kind);  // 32, 33, 49, 97, 145, 146
bool IsRightSupKind(int kind);     // 145, 146
// The scripts a node may go without (left and right, both levels): typing opens them
// and leaving one empty removes it.
bool IsOptionalScriptKind(int kind);

// A sort comparator of link kinds (qsort style): first minus second, except that in
// fraction mode 1 (FractionMode.h) the under limit (64) sorts before the upper limit (49).
int CompareLinkKindsByFracMode(const int* first, const int* second);
// The same order as a strict weak ordering for std::sort: the comparator above is not
// transitive for kinds between 49 and 64 (none exists), this one is for every int.
bool LinkKindSortsBefore(int first, int second);

// The markup name of a kind. upperCase selects the version 2.4 form; secondLevelName
// the "llsub"/"rrsup" form of a second-level kind. Unknown kinds: "<Unknown>" /
// "<unknown>".
std::string_view LinkKindName(int kind, bool upperCase, bool secondLevelName);

// The kind a markup `type` value names (compared without regard to case), with `mode`
// 2 raising LSUB/LSUP/RSUB/RSUP to the second level. Empty, "NOLINK" and "HORZ" give
// -1; an unknown name gives fallback. No adjustment by a base symbol here.
int LinkKindFromType(std::u16string_view type, int mode, int fallback);
