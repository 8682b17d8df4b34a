// Which delimiters of a formula the LaTeX writer stretches with \left and \right.
//
// OML holds no \left or \right: the editor draws parentheses, brackets, braces, angle
// brackets and bars as tall as what they enclose, and the TeX import drops \left and
// \right. So a pair of them around a tall node (a fraction, a big operator, an array, a
// TeX run holding one) is written "\left( .. \right)". A delimiter whose partner was
// TeX's empty one stretches alone ("\left\{" before cases, "\right|" of an evaluation),
// and the sequence then opens with "\left." or closes with "\right.". A delimiter sized
// by the author ("\Bigl(", "\middle|", kept as TeX runs) keeps that size.
#pragma once

#include <vector>

#include "platform/xml/Dom.h"

namespace converter {

class StretchedDelimiters {
 public:
  // What a sequence leaves unpaired: the empty delimiters it is written between.
  struct Unpaired {
    int closing = 0;  // "\left." to open the sequence with
    int opening = 0;  // "\right." to close it with
  };

  // Marks the stretched delimiters among the children of parent (an mblock, mlink...).
  Unpaired Mark(const xml::Node& parent);

  // "\left" or "\right" for a marked delimiter unit, else "".
  const char* CommandFor(const xml::Node& unit) const;

  // Whether a node stands taller than a line.
  static bool Tall(const xml::Node& node);

 private:
  // Marks the siblings from `first` up to, not including, `stop` (null: to the last).
  Unpaired MarkRange(const xml::Node& first, const xml::Node& stop);

  std::vector<xml::Node> left_;
  std::vector<xml::Node> right_;
};

}  // namespace converter
