#include "texinterp/TexParser.h"

namespace texinterp {

void interpretParagraph(xml::Node, std::string_view, std::size_t& pos, std::size_t end, int, int) { pos = end + 1; }
void interpretTextRange(xml::Node, std::string_view, std::size_t& pos, std::size_t end) { pos = end + 1; }
void interpretCommand(xml::Node, std::string_view, std::size_t&, std::string_view) {}

}  // namespace texinterp
