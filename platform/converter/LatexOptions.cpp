#include "platform/converter/LatexOptions.h"

namespace converter {

LatexOptionBlock DefaultLatexOptionBlock() { return LatexOptionBlock{}; }

}  // namespace converter
