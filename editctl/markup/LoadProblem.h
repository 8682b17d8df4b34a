// One element that a reading read only in part (or not at all).
#pragma once

#include <string>

struct LoadProblem {
  std::string element;  // the element's name; empty when no single element is to blame
  int line = -1;        // index of the line being read; -1 when none was set
  std::string what;     // what was wrong, and what was kept
};
