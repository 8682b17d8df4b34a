// How deep the parsers have gone into nested groups, scripts, boxes and size groups.
//
// The counter lives on the stack of the outermost parser call of a thread and is
// reached through one thread-local pointer while that call runs, so no interpretation
// leaves state behind and separate threads never share it. Each level of recursion
// holds a NestingScope; a parser asks tooDeep() before it recurses once more and keeps
// the deeper source as it stands instead, so no input can exhaust the stack. The
// outermost scope counts those cuts, which the exports report to their caller.
#pragma once

#include <cstddef>

#include "texinterp/TexParser.h"

namespace texinterp {

class NestingScope {
public:
  NestingScope() {
    if (active_ == nullptr) {
      active_ = &own_;
      owner_ = true;
    }
    ++active_->depth;
  }
  ~NestingScope() {
    --active_->depth;
    if (owner_) active_ = nullptr;
  }
  NestingScope(const NestingScope&) = delete;
  NestingScope& operator=(const NestingScope&) = delete;

  // True when one more level would pass kMaxNestingDepth. The caller then keeps the
  // deeper source as it stands: each true answer is counted as one such cut.
  static bool tooDeep() {
    if (active_ == nullptr || active_->depth < kMaxNestingDepth) return false;
    ++active_->cuts;
    return true;
  }

  // The cuts made while this scope was the outermost one (0 for an inner scope).
  std::size_t cuts() const { return owner_ ? own_.cuts : 0; }

private:
  struct Count {
    int depth = 0;
    std::size_t cuts = 0;
  };
  static inline thread_local Count* active_ = nullptr;
  Count own_;
  bool owner_ = false;
};

}  // namespace texinterp
