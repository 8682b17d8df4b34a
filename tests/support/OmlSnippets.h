// Shorthands for writing formulas as OML in tests: a plain unit, an entity unit (with its
// links), a link, a unit with one script.
#pragma once

#include <string>

namespace test_support::oml {

inline std::string U(const std::string& t) { return "<munit>" + t + "</munit>"; }
inline std::string E(const std::string& name, const std::string& links = "") {
  return "<munit entity=\"1\">" + name + links + "</munit>";
}
inline std::string L(const std::string& type, const std::string& content) {
  return "<mlink type=\"" + type + "\">" + content + "</mlink>";
}
inline std::string S(const std::string& base, const std::string& type, const std::string& content) {
  return "<munit>" + base + L(type, content) + "</munit>";
}

}  // namespace test_support::oml
