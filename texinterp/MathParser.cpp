#include "texinterp/TexParser.h"

namespace texinterp {

void interpretMathSpan(xml::Node, std::string_view text, std::size_t& pos) { pos = text.size(); }
std::size_t findMathEnd(std::string_view text, std::size_t pos, std::size_t& after) {
  after = text.size();
  return text.size() - pos;
}
void mathRun(xml::Node, std::string_view, std::size_t& pos, std::size_t end) { pos = end; }
void interpretMath(xml::Node, std::string_view, std::size_t& pos, std::size_t end) { pos = end; }
void attachScript(xml::Node base, std::string_view, std::size_t&, std::size_t, int) { base.appendNewElement(std::string_view("mlink")); }

}  // namespace texinterp
