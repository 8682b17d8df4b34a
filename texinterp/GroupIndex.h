// The answers of the group scans (matchBracketGroup, findBraceEnd, findTextGroupEnd)
// for one whole text, found in one pass each, so that a text full of groups that never
// close is read in linear time instead of one scan to its end per opener.
//
// The exports open a GroupIndexScope for the text they interpret; while it lives, the
// scans of that very text (same bytes, same size) consult the index. It is reached
// through one thread-local pointer, as the nesting depth is, and nothing outlives the
// call. Every answer equals what the scan itself would find: a scan steps on its own
// until it stands where the index's pass also stood, then takes the rest from the index;
// where a bound would cut the token that answers, it goes on scanning as before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace texinterp {

struct GroupIndex {
  static constexpr std::uint32_t kNotVisited = 0xFFFFFFFE;  // the pass did not stand here
  static constexpr std::uint32_t kUnclosed = 0xFFFFFFFF;    // nothing closes to the text's end

  std::string_view text;
  // Per position where the bracket pass stood (BracketScanStep from 0): where a scan
  // starting there meets the "}" (resp. "]") at its own depth.
  std::vector<std::uint32_t> braceCloser;
  std::vector<std::uint32_t> bracketCloser;
  // Per token start of the text tokenizer (from 0, to the text's end): where a font
  // group scan starting there meets the token that ends it.
  std::vector<std::uint32_t> groupEnd;
};

// Builds the index of `text` (TextTokenizer.cpp).
void BuildGroupIndex(std::string_view text, GroupIndex& index);

class GroupIndexScope {
public:
  explicit GroupIndexScope(std::string_view text) : previous_(active_) {
    // Positions are held in 32 bits; a larger text is scanned as it stands.
    if (text.size() < GroupIndex::kNotVisited) {
      BuildGroupIndex(text, index_);
      active_ = &index_;
    } else {
      active_ = nullptr;
    }
  }
  ~GroupIndexScope() { active_ = previous_; }
  GroupIndexScope(const GroupIndexScope&) = delete;
  GroupIndexScope& operator=(const GroupIndexScope&) = delete;

  // The index of exactly this text, or nullptr.
  static const GroupIndex* forText(std::string_view text) {
    return active_ != nullptr && active_->text.data() == text.data() && active_->text.size() == text.size()
               ? active_
               : nullptr;
  }

private:
  static inline thread_local const GroupIndex* active_ = nullptr;
  const GroupIndex* previous_;
  GroupIndex index_;
};

}  // namespace texinterp
