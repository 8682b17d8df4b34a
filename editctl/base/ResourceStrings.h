// The library's string resources (data/strings/QuorletStrings.txt, embedded), loaded by
// number and used as printf-style formats (Format.h). Each string has a Japanese and an
// English text; a load gives the one of the interface language (UiLanguage.h).
//
// The lengths are those of the buffers the strings were always read into, counted as the
// ANSI code page (CP932) counts them for narrow text and in UTF-16 units for wide text;
// a text is cut only between characters, and a longer result is cut, never written past
// its buffer. A missing string is the empty text.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "editctl/base/Format.h"

class ResourceStringTable {
 public:
  // Reads a table in the format of QuorletStrings.txt; lines that do not fit it are skipped.
  explicit ResourceStringTable(std::string_view tableText);

  // The string in the interface language, at most 127 bytes / 255 units.
  std::string LoadA(unsigned id) const;
  std::u16string LoadW(unsigned id) const;
  // The string as the format; the result at most 255 bytes / 511 units.
  std::string FormatA(unsigned id, std::span<const FormatArg> args) const;
  std::u16string FormatW(unsigned id, std::span<const FormatArg> args) const;

  // The text of one language as the table holds it, whole (for checks of the data).
  std::u16string_view Text(unsigned id, bool japanese) const;
  // The numbers the table holds, in increasing order.
  std::vector<unsigned> Ids() const;

 private:
  struct Texts {
    std::u16string japanese;
    std::u16string english;
  };
  std::u16string_view Find(unsigned id) const;

  std::map<unsigned, Texts> strings_;
};

// The library's own table.
const ResourceStringTable& LibraryStrings();

inline std::string LoadResourceStringA(unsigned id) { return LibraryStrings().LoadA(id); }
inline std::u16string LoadResourceStringW(unsigned id) { return LibraryStrings().LoadW(id); }

template <typename... Args>
std::string FormatResourceStringA(unsigned id, const Args&... args) {
  const FormatArg list[] = {FormatArg(args)..., FormatArg()};
  return LibraryStrings().FormatA(id, std::span<const FormatArg>(list, sizeof...(Args)));
}
template <typename... Args>
std::u16string FormatResourceStringW(unsigned id, const Args&... args) {
  const FormatArg list[] = {FormatArg(args)..., FormatArg()};
  return LibraryStrings().FormatW(id, std::span<const FormatArg>(list, sizeof...(Args)));
}
