#include "texinterp/SourcePrepass.h"

namespace texinterp {

void prepareTexSource(std::string_view text, std::size_t start, std::size_t end, std::string& out) {
  out.append(text.substr(start, end - start));
}

}  // namespace texinterp
