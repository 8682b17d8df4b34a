// How deep the parsers have gone into nested groups, scripts, boxes and size groups.
//
// The counter lives on the stack of the outermost parser call of a thread and is
// reached through one thread-local pointer while that call runs, so no interpretation
// leaves state behind and separate threads never share it. Each level of recursion
// holds a NestingScope; a parser asks tooDeep() before it recurses once more and keeps
// the deeper source as it stands instead, so no input can exhaust the stack.
#pragma once

#include "texinterp/TexParser.h"

namespace texinterp {

class NestingScope {
public:
  NestingScope() {
    if (active_ == nullptr) {
      active_ = &own_;
      owner_ = true;
    }
    ++*active_;
  }
  ~NestingScope() {
    --*active_;
    if (owner_) active_ = nullptr;
  }
  NestingScope(const NestingScope&) = delete;
  NestingScope& operator=(const NestingScope&) = delete;

  // True when one more level would pass kMaxNestingDepth.
  static bool tooDeep() { return active_ != nullptr && *active_ >= kMaxNestingDepth; }

private:
  static inline thread_local int* active_ = nullptr;
  int own_ = 0;
  bool owner_ = false;
};

}  // namespace texinterp
