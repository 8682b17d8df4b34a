// Random edits of a tree (insert, delete, copy, move, join, prune) keep every node's
// index equal to its position, every parent right, the links sorted, and no child
// sequence empty. Fixed seeds and a bounded number of steps; run under the sanitizers,
// which catch any node freed too early or leaked.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tests/editctl/model/ModelFixture.h"

namespace {

using namespace model_test;

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new CodeTableEnvironment);

constexpr int kLinkKinds[] = {LK_ARRAY, LK_LSUB, LK_LSUP, LK_LIMIT_UPPER, LK_LIMIT_UNDER, LK_UNDER,
                              LK_RSUB,  LK_RRSUB, LK_RSUP, LK_RRSUP,      LK_SPAN};
constexpr int kMaxNodes = 250;

class RandomEditor {
 public:
  explicit RandomEditor(unsigned seed) : random_(seed) {}

  void Step(FakeLine& line) {
    std::vector<CCharNode*> nodes;
    std::vector<CCharNodes*> sequences{&line};
    Collect(line, nodes, sequences);
    if (nodes.empty()) {
      line.AppendNewNode(NK_TEXT, Letter());
      return;
    }
    const int op = nodes.size() > kMaxNodes ? 0 : static_cast<int>(Pick(8));
    CCharNode* node = nodes[Pick(nodes.size())];
    CCharNodes* seq = sequences[Pick(sequences.size())];
    switch (op) {
      case 0: {  // delete, with or without unwrapping a lone Null
        const bool unwrap = Pick(2) == 0;
        CCharNode::DeleteSelf(node, unwrap, unwrap);
        break;
      }
      case 1:
      case 2:  // insert a character
        seq->InsertNewNode(Pick(seq->GetCount() + 1), Pick(2) ? NK_MATH : NK_TEXT, Pick(4) ? Letter() : 0);
        break;
      case 3:  // add a script or structure part
        node->links.AddNodeToLink(kLinkKinds[Pick(std::size(kLinkKinds))], Letter());
        break;
      case 4:  // copy a node anywhere, its own subtree included
        seq->InsertNodeCopy(Pick(seq->GetCount() + 1), *node);
        break;
      case 5: {  // move a node into a sequence outside its subtree
        if ((seq->parent != nullptr && node->Contains(seq->parent)) || node->parent == nullptr) break;
        CCharNodes* from = node->parent;
        std::unique_ptr<CCharNode> taken = from->DetachNode(node->index);
        seq->InsertAt(Pick(seq->GetCount() + 1), std::move(taken));
        if (from != &line) CCharNodes::RemoveIfEmpty(from);
        break;
      }
      case 6: {  // join two sequences, or copy one node over another
        if (Pick(2) == 0) {
          CCharNodes* other = sequences[Pick(sequences.size())];
          if (other != &line && seq->AppendMovedNodes(*other)) CCharNodes::RemoveIfEmpty(other);
        } else {
          CCharNode* target = nodes[Pick(nodes.size())];
          target->CopyFrom(*node);
        }
        break;
      }
      case 7:  // prune Null-only links
        node->RemoveEmptyLinks();
        break;
    }
  }

 private:
  static void Collect(CCharNodes& seq, std::vector<CCharNode*>& nodes, std::vector<CCharNodes*>& sequences) {
    for (int i = 0; i < seq.GetCount(); ++i) {
      CCharNode* node = seq.GetItem(i);
      nodes.push_back(node);
      for (int k = 0; k < node->links.GetCount(); ++k) {
        sequences.push_back(node->links.GetItem(k));
        Collect(*node->links.GetItem(k), nodes, sequences);
      }
    }
  }
  std::size_t Pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }
  char16_t Letter() { return static_cast<char16_t>(u'a' + Pick(26)); }

  std::mt19937 random_;
};

TEST(NodeProperty, RandomEditsKeepTheTreeWellFormed) {
  for (unsigned seed : {1u, 7u, 2024u, 90210u}) {
    FakeLine doc;
    AppendAll(doc, {c('a'), frac({c('x')}, {c('y')}), sup(c('b'), {c('2')}), fbox({c('q')})});
    RandomEditor editor(seed);
    for (int step = 0; step < 1500; ++step) {
      editor.Step(doc);
      const std::string faults = CheckInvariants(doc);
      ASSERT_EQ(faults, "") << "seed " << seed << " step " << step << ": " << Dump(doc);
    }
  }
}

}  // namespace
