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

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace texinterp {

// The answers of one pass over the text, per position where the pass stood. Between two
// breakpoints (the brackets or tokens that open, close or end a group) a scan waits at
// one depth for the same closer, so one answer serves the whole stretch up to and
// including the next breakpoint: the index holds a bit per byte and two numbers per
// breakpoint, not a number per byte.
class PassAnswers {
 public:
  void reset(std::size_t size) {
    size_ = size;
    stood_.assign(size, false);
    breaks_.clear();
    answers_.clear();
  }
  void standAt(std::size_t pos) { stood_[pos] = true; }
  // A breakpoint at pos (after every earlier one); answers its stretch's number.
  std::uint32_t addBreak(std::uint32_t pos) {
    breaks_.push_back(pos);
    answers_.push_back(kUnclosedAnswer);
    return static_cast<std::uint32_t>(answers_.size() - 1);
  }
  std::vector<std::uint32_t>& stretchAnswers() { return answers_; }
  void shrink() {
    breaks_.shrink_to_fit();
    answers_.shrink_to_fit();
  }

  // What a scan starting at pos meets (GroupIndex::kNotVisited where the pass did not
  // stand; GroupIndex::kUnclosed at the text's end and where nothing closes).
  std::uint32_t operator[](std::size_t pos) const {
    if (pos >= size_) return kUnclosedAnswer;
    if (!stood_[pos]) return kNotVisitedAnswer;
    const auto next = std::lower_bound(breaks_.begin(), breaks_.end(), pos);
    return next == breaks_.end() ? kUnclosedAnswer : answers_[static_cast<std::size_t>(next - breaks_.begin())];
  }

 private:
  static constexpr std::uint32_t kNotVisitedAnswer = 0xFFFFFFFE;
  static constexpr std::uint32_t kUnclosedAnswer = 0xFFFFFFFF;
  std::size_t size_ = 0;
  std::vector<bool> stood_;
  std::vector<std::uint32_t> breaks_;   // ascending
  std::vector<std::uint32_t> answers_;  // per breakpoint, for the stretch ending there
};

// The scans for a formula's end (findMathEnd) that met a "$" inside a group and then
// found no end: one position per block of kBlock bytes where such a scan stood, and the
// least depth from which a scan standing there fails too. A scan reads onwards from its
// position and depth alone, and one standing deeper meets the same line ends, commands
// and dollars no shallower, so a later scan that stands there at least that deep stops
// at once instead of reading to the same end again.
class MathEndFailures {
 public:
  static constexpr std::size_t kBlock = 64;

  void reset(std::size_t size) {
    size_ = size;
    entries_.clear();
  }
  // True when a scan standing at pos `depth` deep fails; `least` gets the least depth
  // known to fail there.
  bool failsFrom(std::size_t pos, std::size_t depth, std::size_t& least) const {
    if (entries_.empty() || pos >= size_) return false;
    const Entry& entry = entries_[pos / kBlock];
    if (entry.pos != pos || entry.depth > depth) return false;
    least = entry.depth;
    return true;
  }
  void record(std::size_t pos, std::size_t depth) {
    if (pos >= size_) return;
    if (entries_.empty()) entries_.resize(size_ / kBlock + 1);
    Entry& entry = entries_[pos / kBlock];
    if (entry.pos != pos || depth < entry.depth)
      entry = {static_cast<std::uint32_t>(pos), static_cast<std::uint32_t>(depth)};
  }

 private:
  struct Entry {
    std::uint32_t pos = 0xFFFFFFFF;
    std::uint32_t depth = 0;
  };
  std::size_t size_ = 0;
  std::vector<Entry> entries_;  // per block, made on the first failure
};

struct GroupIndex {
  static constexpr std::uint32_t kNotVisited = 0xFFFFFFFE;  // the pass did not stand here
  static constexpr std::uint32_t kUnclosed = 0xFFFFFFFF;    // nothing closes to the text's end

  std::string_view text;
  // Per position where the bracket pass stood (BracketScanStep from 0): where a scan
  // starting there meets the "}" (resp. "]") at its own depth.
  PassAnswers braceCloser;
  PassAnswers bracketCloser;
  // Per token start of the text tokenizer (from 0, to the text's end): where a font
  // group scan starting there meets the token that ends it.
  PassAnswers groupEnd;
  // Filled while the text is read.
  mutable MathEndFailures mathEndFailures;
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
    return active_ != nullptr && active_->text.data() == text.data() && active_->text.size() == text.size() ? active_
                                                                                                            : nullptr;
  }

 private:
  static inline thread_local const GroupIndex* active_ = nullptr;
  const GroupIndex* previous_;
  GroupIndex index_;
};

}  // namespace texinterp
