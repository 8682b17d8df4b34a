#include "texinterp/MathTokenizer.h"

namespace texinterp {

int nextMathToken(std::string_view, std::size_t&, std::size_t, std::string&) { return kMathEnd; }

}  // namespace texinterp
