// Random documents edited by random key sequences through the control's key messages:
// after every key the node model is valid, and undoing every recorded step gives the
// document back as it was, redoing them gives the edited one. The seeds are fixed, so a
// failure names its seed and the keys that led to it, and replays the same way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "editctl/window/EditCtrl.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/text/Encoding.h"
#include "platform/win/Messages.h"
#include "platform/xml/Document.h"
#include "tests/editctl/window/EditControlFixture.h"
#include "tests/support/KeySequences.h"
#include "tests/support/ModelInvariants.h"

namespace {

// A small deterministic generator (the same numbers on every standard library).
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
  std::uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return static_cast<std::uint32_t>(state_ >> 16);
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint32_t>(n)); }
  bool Chance(int percent) { return Below(100) < percent; }

 private:
  std::uint64_t state_;
};

std::string Word(Rng& rng) {
  static const char* const words[] = {"ab", "x", "the", "sum", "of", "1", "22", "q"};
  return words[rng.Below(8)];
}

std::string Units(Rng& rng) {
  static const char* const chars[] = {"x", "y", "1", "2", "+", "n"};
  std::string out;
  for (int i = rng.Below(2) + 1; i > 0; --i) out += std::string("<munit>") + chars[rng.Below(6)] + "</munit>";
  return out;
}

// One piece of a formula: a letter with scripts, a fraction, a root, an array.
std::string MathPiece(Rng& rng, int depth) {
  const auto inner = [&] { return depth > 0 && rng.Chance(30) ? MathPiece(rng, depth - 1) : Units(rng); };
  switch (rng.Below(5)) {
    case 0:
      return "<munit>x<mlink type=\"rsup\">" + inner() + "</mlink>" +
             (rng.Chance(50) ? "<mlink type=\"rsub\">" + inner() + "</mlink>" : "") + "</munit>";
    case 1:
      return "<munit entity=\"1\">frac<mlink type=\"upper\">" + inner() + "</mlink><mlink type=\"under\">" + inner() +
             "</mlink></munit>";
    case 2:
      return "<munit entity=\"1\">sqrt" + (rng.Chance(40) ? "<mlink type=\"lsup\">" + Units(rng) + "</mlink>" : "") +
             "<mlink type=\"under\">" + inner() + "</mlink></munit>";
    case 3:
      return "<marray type=\"parenthesis\"><melem>" + inner() + "</melem><melem>" + inner() + "</melem></marray>";
    default:
      return Units(rng);
  }
}

std::string TabTable(Rng& rng) {
  std::string out = "<table row_num=\"2\" column_num=\"2\" use_marray_data=\"1\">";
  for (int row = 1; row <= 2; ++row) {
    for (int col = 1; col <= 2; ++col) {
      out += "<cell row=\"" + std::to_string(row) + "\" col=\"" + std::to_string(col) +
             "\" row_num=\"1\" column_num=\"1\"><p>" + Word(rng) + "</p></cell>";
    }
  }
  return out + "</table>";
}

// A document of two to four paragraphs of text, formulas and tab tables.
std::string RandomDocument(Rng& rng) {
  std::string out;
  for (int p = rng.Below(3) + 2; p > 0; --p) {
    out += "<p>";
    for (int part = rng.Below(3) + 1; part > 0; --part) {
      switch (rng.Below(4)) {
        case 0:
        case 1: out += Word(rng) + " "; break;
        case 2: {
          out += "<mblock>";
          for (int m = rng.Below(2) + 1; m > 0; --m) out += MathPiece(rng, 1);
          out += "</mblock>";
          break;
        }
        default: out += TabTable(rng); break;
      }
    }
    out += "</p>";
  }
  return out;
}

class KeySequenceProperty : public EditControlFixture {
 protected:
  std::string BodyXml() {
    xml::Document out;
    if (SendMessageW(control_, QLM_SAVEDOCUMENT, 0, reinterpret_cast<LPARAM>(&out)) != 1) return "(not written)";
    return text::Utf16ToUtf8(out.documentElement().selectSingleNode("body").xml());
  }
  void LeaveLonePlaceholder() {
    CCharNode* caret = c_->GetCaretNode();
    if (caret == nullptr || !caret->IsNull() || caret->GetParentNode() == nullptr) return;
    if (caret->GetParentNodes()->GetCount() != 1) return;
    c_->FinishKeyMove(0, caret->GetParentNode(), nullptr);
  }
  // Plays keysPerSeed random keys of the seed on its random document; the fault found,
  // with the seed, the document and the keys that led to it, or an empty text.
  std::string RunSeed(int seed, int keysPerSeed);
};

// The undo history holds 50 steps: a run is cut into stretches that stay below that,
// each ending in the round trip through its history.
constexpr int kSeeds = 16;
constexpr int kKeysPerSeed = 50;
constexpr int kStretchRecords = 40;

// The record a refused step stopped at, for the failure text.
std::string Describe(const UndoRecord* r) {
  if (r == nullptr) return "no record";
  return "record of kind " + std::to_string(r->kind) + " at " + std::to_string(r->startLine) + ":" +
         std::to_string(r->startIndex) + ".." + std::to_string(r->endLine) + ":" + std::to_string(r->endIndex) +
         " (link " + std::to_string(r->linkKind) + ")";
}

std::string KeySequenceProperty::RunSeed(int seed, int keysPerSeed) {
  const std::vector<test_support::KeyStroke>& keys = test_support::KeyVocabulary();
  Rng rng(static_cast<std::uint64_t>(seed));
  const std::string document = RandomDocument(rng);
  Load(document);
  if (HasFatalFailure()) return "seed " + std::to_string(seed) + ": the document did not load";
  std::ostringstream played;
  const auto fault = [&](const std::string& what) {
    return "seed " + std::to_string(seed) + " with " + std::to_string(keysPerSeed) + " keys: " + what +
           "\ndocument: " + document + "\nkeys: " + played.str();
  };
  std::string stretchStart = BodyXml();
  c_->undoManager.ClearAll();
  for (int k = 0; k < keysPerSeed; ++k) {
    const test_support::KeyStroke& key = keys[static_cast<std::size_t>(rng.Below(static_cast<int>(keys.size())))];
    const bool shift = rng.Chance(25);
    const bool ctrl = rng.Chance(15);
    played << test_support::KeyName(key, shift, ctrl) << ' ';
    test_support::Press(control_, key, shift, ctrl);
    if (const std::string invalid = test_support::CheckModel(*c_); !invalid.empty()) return fault(invalid);
    const bool last = k + 1 == keysPerSeed;
    if (!last && c_->undoManager.UndoRecords().Count() < kStretchRecords) continue;
    // The round trip of the stretch: every step back, then forward again. An empty
    // script that ^ or _ opened under the caret is no edit of its own: undo drops it
    // first, so redo cannot bring it back. The caret leaves it before the edited
    // document is taken, as a caret move would.
    LeaveLonePlaceholder();
    const std::string edited = BodyXml();
    int undone = 0;
    while (SendMessageW(control_, EM_CANUNDO, 0, 0)) {
      if (!SendMessageW(control_, EM_UNDO, 0, 0)) {
        const UndoStack& stack = c_->undoManager.UndoRecords();
        return fault("undo step " + std::to_string(undone + 1) + " refused: " +
                     Describe(stack.Empty() ? nullptr : stack.At(stack.Count() - 1)));
      }
      ++undone;
      if (const std::string invalid = test_support::CheckModel(*c_); !invalid.empty()) {
        return fault("after undo " + std::to_string(undone) + ": " + invalid);
      }
    }
    // Undoing what was typed into a script that ^ or _ opened gives the empty script back
    // with the caret in it, as it was before the typing; the stretch began before the
    // script was opened, so the caret leaves it before the two are compared (the saved
    // table geometry holds the script's height while the script is there).
    LeaveLonePlaceholder();
    if (const std::string back = BodyXml(); back != stretchStart) {
      return fault("undoing everything gave\n" + back + "\ninstead of\n" + stretchStart);
    }
    for (int i = 0; i < undone; ++i) {
      if (!SendMessageW(control_, QLM_REDO, 0, 0)) {
        const UndoStack& stack = c_->undoManager.RedoRecords();
        return fault("redo step " + std::to_string(i + 1) + " refused: " +
                     Describe(stack.Empty() ? nullptr : stack.At(stack.Count() - 1)));
      }
      if (const std::string invalid = test_support::CheckModel(*c_); !invalid.empty()) {
        return fault("after redo " + std::to_string(i + 1) + ": " + invalid);
      }
    }
    if (const std::string again = BodyXml(); again != edited) {
      return fault("redoing everything gave\n" + again + "\ninstead of\n" + edited);
    }
    stretchStart = edited;
    c_->undoManager.ClearAll();
  }
  return "";
}

TEST_F(KeySequenceProperty, RandomKeysKeepTheModelValidAndUndoGivesTheDocumentBack) {
  for (int seed = 1; seed <= kSeeds; ++seed) EXPECT_EQ(RunSeed(seed, kKeysPerSeed), "");
}

// Seeds that once found a fault, with the number of keys that found it.
TEST_F(KeySequenceProperty, SeedsThatFoundFaultsStayMended) {
  const std::vector<std::pair<int, int>> cases = {
      {25, 70},  {59, 40},  {150, 40}, {223, 40}, {236, 70}, {295, 40}, {298, 40}, {443, 40}, {519, 40},
      {545, 40}, {586, 70}, {600, 40}, {634, 40}, {770, 40}, {773, 40}, {779, 40}, {819, 40}, {831, 40},
      {842, 40}, {856, 40}, {869, 40}, {976, 40}, {2017, 120},
  };
  for (const auto& [seed, keys] : cases) EXPECT_EQ(RunSeed(seed, keys), "");
}

// The long search, outside the regular suite: SAYVANE_PROPERTY_SEEDS="first:count" and
// SAYVANE_PROPERTY_KEYS="40,70" (keys per seed, one run each) play every seed of the
// range and list each failing one. Skipped when SAYVANE_PROPERTY_SEEDS is not set.
TEST_F(KeySequenceProperty, LongSearchOverManySeeds) {
  const char* range = std::getenv("SAYVANE_PROPERTY_SEEDS");
  if (range == nullptr || std::strchr(range, ':') == nullptr) GTEST_SKIP() << "SAYVANE_PROPERTY_SEEDS is not set";
  const int firstSeed = std::max(1, std::atoi(range));
  const int seeds = std::max(1, std::atoi(std::strchr(range, ':') + 1));
  std::vector<int> lengths;
  const char* keys = std::getenv("SAYVANE_PROPERTY_KEYS");
  for (std::istringstream in(keys != nullptr ? keys : "40,70"); in.good();) {
    std::string item;
    std::getline(in, item, ',');
    if (std::atoi(item.c_str()) > 0) lengths.push_back(std::atoi(item.c_str()));
  }
  std::vector<std::string> failing;
  for (int length : lengths) {
    for (int seed = firstSeed; seed < firstSeed + seeds; ++seed) {
      const std::string fault = RunSeed(seed, length);
      if (fault.empty()) continue;
      ADD_FAILURE() << fault;
      failing.push_back("{" + std::to_string(seed) + ", " + std::to_string(length) + "}");
    }
  }
  std::string list;
  for (const std::string& f : failing) list += f + ", ";
  EXPECT_TRUE(failing.empty()) << failing.size() << " failing seeds: " << list;
}

}  // namespace
