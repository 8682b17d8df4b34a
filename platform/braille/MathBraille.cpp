#include "platform/braille/MathBraille.h"

namespace braille {

MathBrailleResult FormulaToJapaneseBraille(const xml::Node& formula, const MathBrailleOptions& options) {
  (void)formula;
  (void)options;
  return {};
}

}  // namespace braille
