// Fixed name tables of the markup readers and the formula classification: alternate
// entity names of older documents, opening and closing parenthesis names, and the
// symbols of the chemical elements; and the two 64-character name copies.
//
// The tables are constant data compiled into the library: nothing is built at load
// time, nothing can fail, and every lookup compares exactly (byte-wise).
#pragma once

#include <span>
#include <string_view>

// Alternate entity names: when the code table does not know an entity name, the
// reader asks again with its alternate.
class CEntityAltanate {
 public:
  // The alternate of name; empty when it has none.
  static std::string_view Lookup(std::string_view name);
};

// Pairs of opening and closing parenthesis names.
class CParenthesisSet {
 public:
  // False for an empty name; true when the name opens a pair.
  static bool IsOpeningName(std::string_view name);
  // The closing name of an opening name; empty when name opens no pair.
  static std::string_view GetClosingName(std::string_view name);
  // Every closing name, sorted byte-wise (unsigned bytes, a prefix first).
  static std::span<const std::string_view> ClosingNames();
};

// The table entry equal to name (byte-wise), or null: "Fe" is found, "fe" and "Og" not.
const char* FindChemicalElementSymbol(std::string_view name);

// Copies name into a 64-character buffer (terminating NUL included). Returns out, or
// null (out left empty) when name is null or does not fit; never ends the program.
char* CopyStyleName64(char (&out)[64], const char* name);
char16_t* CopyText64(char16_t (&out)[64], const char16_t* text);
