#include "texinterp/TextTokenizer.h"

namespace texinterp {

int nextTextToken(std::string_view, std::size_t& pos, std::size_t, std::string& token) {
  token.clear();
  ++pos;
  return kTextPlain;
}
void skipBlanks(std::string_view, std::size_t&) {}
bool matchBracketGroup(std::string_view, std::size_t&, std::size_t&) { return false; }
bool isNonEmptyGroup(std::string_view, std::size_t) { return false; }
bool findBraceEnd(std::string_view, std::size_t, std::size_t, std::size_t&) { return false; }
bool findTextGroupEnd(std::string_view, std::size_t&, std::size_t, std::size_t&) { return false; }

}  // namespace texinterp
