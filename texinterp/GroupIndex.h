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
#include <memory>
#include <string_view>
#include <vector>

namespace texinterp {

// The answers of one pass over the text, per position where the pass stood. Between two
// breakpoints (the brackets or tokens that open, close or end a group) a scan waits at
// one depth for the same closer, so one answer serves the whole stretch up to and
// including the next breakpoint: the index holds a bit per byte and two numbers per
// breakpoint, not a number per byte. Once the pass is done (finish), each number takes
// two bytes: the breakpoint's place within its block of 64 KiB (with where each block's
// breakpoints begin), and how far on its answer lies, or that nothing closes; the few
// answers farther away are kept aside.
class PassAnswers {
 public:
  void reset(std::size_t size) {
    size_ = size;
    stood_ = std::make_shared<std::vector<bool>>(size, false);
    clear();
  }
  // A pass that stands wherever `other` stands shares its bits instead of a copy.
  void resetStandingAs(const PassAnswers& other) {
    size_ = other.size_;
    stood_ = other.stood_;
    clear();
  }
  void standAt(std::size_t pos) { (*stood_)[pos] = true; }
  // A breakpoint at pos (after every earlier one); answers its stretch's number.
  std::uint32_t addBreak(std::uint32_t pos) {
    breaks_.push_back(pos);
    answers_.push_back(kUnclosedAnswer);
    return static_cast<std::uint32_t>(answers_.size() - 1);
  }
  // The answers by stretch number, while the pass runs.
  std::vector<std::uint32_t>& stretchAnswers() { return answers_; }
  // The pass is done: its numbers move into their two-byte form.
  void finish() {
    const std::size_t count = breaks_.size();
    blockFirst_.assign((size_ >> kBlockBits) + 2, 0);
    lows_.resize(count);
    distances_.resize(count);
    far_.clear();
    std::size_t block = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint32_t pos = breaks_[i];
      while (block < (pos >> kBlockBits)) blockFirst_[++block] = static_cast<std::uint32_t>(i);
      lows_[i] = static_cast<std::uint16_t>(pos & kBlockMask);
      const std::uint32_t answer = answers_[i];
      if (answer == kUnclosedAnswer) {
        distances_[i] = kNone;
      } else if (answer >= pos && answer - pos < kFar) {
        distances_[i] = static_cast<std::uint16_t>(answer - pos);
      } else {
        distances_[i] = kFar;
        far_.push_back({static_cast<std::uint32_t>(i), answer});
      }
    }
    while (block + 1 < blockFirst_.size()) blockFirst_[++block] = static_cast<std::uint32_t>(count);
    std::vector<std::uint32_t>().swap(breaks_);
    std::vector<std::uint32_t>().swap(answers_);
    far_.shrink_to_fit();
  }

  // What a scan starting at pos meets (GroupIndex::kNotVisited where the pass did not
  // stand; GroupIndex::kUnclosed at the text's end and where nothing closes).
  std::uint32_t operator[](std::size_t pos) const {
    if (pos >= size_) return kUnclosedAnswer;
    if (!(*stood_)[pos]) return kNotVisitedAnswer;
    // The first breakpoint at or after pos: in pos's own block, else the next block's first.
    const std::size_t block = pos >> kBlockBits;
    const auto begin = lows_.begin() + blockFirst_[block];
    const auto end = lows_.begin() + blockFirst_[block + 1];
    const auto next = std::lower_bound(begin, end, static_cast<std::uint16_t>(pos & kBlockMask));
    const auto i = static_cast<std::size_t>(next - lows_.begin());
    if (i == lows_.size() || distances_[i] == kNone) return kUnclosedAnswer;
    if (distances_[i] != kFar) {
      // Past pos's own block, the breakpoint stands in the last block that begins with it
      // (blocks between may hold none).
      std::size_t at = block;
      if (next == end) {
        at = static_cast<std::size_t>(
                 std::upper_bound(blockFirst_.begin() + static_cast<std::ptrdiff_t>(block) + 1, blockFirst_.end(), i) -
                 blockFirst_.begin()) -
             1;
      }
      return static_cast<std::uint32_t>((at << kBlockBits) + lows_[i] + distances_[i]);
    }
    const auto farAnswer = std::lower_bound(far_.begin(), far_.end(), static_cast<std::uint32_t>(i),
                                            [](const FarAnswer& a, std::uint32_t n) { return a.stretch < n; });
    return farAnswer->answer;
  }

 private:
  static constexpr std::uint32_t kNotVisitedAnswer = 0xFFFFFFFE;
  static constexpr std::uint32_t kUnclosedAnswer = 0xFFFFFFFF;
  static constexpr unsigned kBlockBits = 16;
  static constexpr std::size_t kBlockMask = (std::size_t{1} << kBlockBits) - 1;
  static constexpr std::uint16_t kNone = 0xFFFF;  // nothing closes
  static constexpr std::uint16_t kFar = 0xFFFE;   // kept aside
  struct FarAnswer {
    std::uint32_t stretch;
    std::uint32_t answer;
  };
  void clear() {
    breaks_.clear();
    answers_.clear();
    blockFirst_.clear();
    lows_.clear();
    distances_.clear();
    far_.clear();
  }

  std::size_t size_ = 0;
  std::shared_ptr<std::vector<bool>> stood_;
  // While the pass runs: the breakpoints, ascending, and the answers of their stretches.
  std::vector<std::uint32_t> breaks_;
  std::vector<std::uint32_t> answers_;
  // Once it is done.
  std::vector<std::uint32_t> blockFirst_;  // per block of the text, its first breakpoint
  std::vector<std::uint16_t> lows_;        // per breakpoint, its place in its block
  std::vector<std::uint16_t> distances_;   // per breakpoint, answer - breakpoint, kNone or kFar
  std::vector<FarAnswer> far_;             // the kFar answers, by stretch number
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
  // starting there meets the "}" (resp. "]") at its own depth. Both stand alike.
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
