#include "editctl/markup/SpanNormaliser.h"

#include <algorithm>
#include <array>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/xml/Dom.h"
#include "platform/xml/NodeValueUtf8.h"
#include "platform/xml/NodeView.h"

namespace {

constexpr std::array<std::u16string_view, 18> kNodeElementNames{
    u"char",     u"box",      u"br",       u"img",      u"ruby",  u"rt",    u"rb",
    u"MathUnit", u"MathLink", u"MathElem", u"MathArray",
    u"munit",    u"mlink",    u"melem",    u"marray",
    u"span",     u"pause",    u"read",
};

constexpr std::u16string_view kMathBlock = u"mblock";
constexpr std::u16string_view kBox = u"box";
constexpr std::u16string_view kUnderline = u"u";
constexpr std::u16string_view kStrike = u"s";

bool HasOneChild(const xml::Node& node) {
  const xml::Node first = node.firstChild();
  return first && !first.nextSibling();
}

// Moves every child of from, in order, to the end of to.
void MoveChildrenToEnd(const xml::Node& from, xml::Node to) {
  while (xml::Node child = from.firstChild()) to.appendChild(child);
}

bool IsElementNamed(const xml::Node& node, std::u16string_view name) { return node.isElementNamed(name); }

// The stored name of an element without a prefix (see xml::elementNameUtf8), and a
// handle, from either a handle or a view.
std::string_view StoredName(const xml::Node& node) { return xml::elementNameUtf8(node); }
std::string_view StoredName(xml::NodeView node) { return node.elementName(); }
const xml::Node& AsNode(const xml::Node& node) { return node; }
xml::Node AsNode(xml::NodeView node) { return node.node(); }

// Whether name (UTF-16 or UTF-8) is the ASCII word.
template <typename Char>
bool IsAscii(std::basic_string_view<Char> name, std::string_view word) {
  return std::equal(name.begin(), name.end(), word.begin(), word.end(),
                    [](Char a, char b) { return a == static_cast<Char>(b); });
}

// An element that a selection by the plain name finds: that name and no namespace.
bool IsSelectable(const xml::Node& node, std::u16string_view name) {
  return IsElementNamed(node, name) && node.namespaceURI().empty();
}

bool IsEmptyText(const xml::Node& node) {
  return node && node.nodeType() == xml::NodeType::Text && xml::nodeValueUtf8(node).empty();
}
bool IsEmptyText(xml::NodeView node) { return node.nodeType() == xml::NodeType::Text && node.value().empty(); }

// Runs one of steps 2 to 6: a DOM failure abandons the rest of that step only.
template <typename Step>
void RunGuarded(Step step) {
  try {
    step();
  } catch (const xml::DomError&) {
  }
}

// Calls visit on every node strictly below root, in document order (the order of a
// selection); visit answers whether to go below the node it was given.
template <typename Visit>
void ForEachBelow(const xml::Node& root, Visit visit) {
  xml::Node n = root.firstChild();
  int depth = 0;
  while (n) {
    if (visit(n)) {
      if (xml::Node child = n.firstChild()) {
        n = child;
        ++depth;
        continue;
      }
    }
    for (;;) {
      if (xml::Node next = n.nextSibling()) {
        n = next;
        break;
      }
      if (depth == 0) return;
      n = n.parentNode();
      --depth;
    }
  }
}

// The elements below root that test accepts, in document order: what the selection of
// the step's pattern finds, taken before any of them changes.
template <typename Test>
std::vector<xml::Node> ElementsBelow(const xml::Node& root, Test test) {
  std::vector<xml::Node> found;
  ForEachBelow(root, [&](const xml::Node& n) {
    if (n.nodeType() != xml::NodeType::Element) return false;
    if (test(n)) found.push_back(n);
    return true;
  });
  return found;
}

bool IsYokoBox(const xml::Node& n) {
  if (!IsSelectable(n, kBox)) return false;
  const std::u16string style = n.getAttribute(std::string_view("style"));
  return style == u"yoko" || style == u"yokobox";
}

// How many selectable `u` and `s` elements enclose an element below the normalised node
// (strictly between the two).
struct Enclosing {
  int underlines = 0;
  int strikes = 0;
};

Enclosing EnclosingBelow(const xml::Node& n, const xml::Node& root) {
  Enclosing around;
  for (xml::Node a = n.parentNode(); a && a != root; a = a.parentNode()) {
    if (IsSelectable(a, kUnderline)) ++around.underlines;
    if (IsSelectable(a, kStrike)) ++around.strikes;
  }
  return around;
}

// Steps 2 to 6 as rules. A rule acts at selectable elements of one name, and answers for
// one such element, changing nothing, whether its step would act there; the step acts
// exactly where its rule answers yes. The look (IsNormal, and the scan that settles an
// element) asks the same rules, so a rule added here is asked by both.
//
// Rules that `enclosed` depend only on what encloses the element: for the inside of a
// settled element the scan asks them with a null element, knowing only which names the
// inside holds.

// Step 2: a yoko box around one lone script.
bool ScriptInYokoBox(const xml::Node& box, const Enclosing&) {
  if (!IsYokoBox(box) || !HasOneChild(box)) return false;
  const xml::Node only = box.firstChild();
  return IsElementNamed(only, u"sup") || IsElementNamed(only, u"sub");
}

// Step 3: an underline inside an underline, a strike-through inside a strike-through.
bool UnderlineInUnderline(const xml::Node&, const Enclosing& around) { return around.underlines > 0; }
bool StrikeInStrike(const xml::Node&, const Enclosing& around) { return around.strikes > 0; }

// Step 4: an underline with an element named `u` right after it.
bool UnderlineBeforeUnderline(const xml::Node& u, const Enclosing&) {
  return IsElementNamed(u.nextSibling(), kUnderline);
}

// Step 5: box > u > mblock, each the only child.
bool UnderlinedBlockInBox(const xml::Node& box, const Enclosing&) {
  if (!HasOneChild(box)) return false;
  const xml::Node underline = box.firstChild();
  return IsSelectable(underline, kUnderline) && HasOneChild(underline) &&
         IsSelectable(underline.firstChild(), kMathBlock);
}

// Step 6: a box around an mblock of one child.
bool LoneBlockInBox(const xml::Node& box, const Enclosing&) {
  if (!HasOneChild(box)) return false;
  const xml::Node block = box.firstChild();
  return IsSelectable(block, kMathBlock) && HasOneChild(block);
}

// Step 2: a yoko box around one lone script becomes the script around the box.
void ScriptsOutOfYokoBoxes(const xml::Node& node) {
  for (xml::Node box : ElementsBelow(node, IsYokoBox)) {
    if (!ScriptInYokoBox(box, {})) continue;
    xml::Node script = box.firstChild();
    xml::Node boxParent = box.parentNode();
    if (!boxParent) throw xml::DomError(xml::DomErrorCode::NotFound, "box without parent");
    boxParent.replaceChild(script, box);
    MoveChildrenToEnd(script, box);
    script.appendChild(box);
  }
}

// Step 3: an element nested inside one of its kind below node is replaced by its content.
template <bool (*Nested)(const xml::Node&, const Enclosing&)>
void FlattenNested(const xml::Node& node, std::u16string_view name) {
  const auto nested = ElementsBelow(node, [&](const xml::Node& n) {
    return IsSelectable(n, name) && Nested(n, EnclosingBelow(n, node));
  });
  for (xml::Node element : nested) {
    xml::Node parent = element.parentNode();
    if (!parent || parent.nodeType() != xml::NodeType::Element) continue;
    while (xml::Node child = element.firstChild()) parent.insertBefore(child, element);
    parent.removeChild(element);
  }
}

void FlattenNestedDecorations(const xml::Node& node) {
  FlattenNested<UnderlineInUnderline>(node, kUnderline);
  FlattenNested<StrikeInStrike>(node, kStrike);
}

// Step 4: underlines that are element siblings join.
void JoinAdjacentUnderlines(const xml::Node& node) {
  for (xml::Node u : ElementsBelow(node, [](const xml::Node& n) { return IsSelectable(n, kUnderline); })) {
    while (UnderlineBeforeUnderline(u, {})) {
      xml::Node next = u.nextSibling();
      MoveChildrenToEnd(next, u);
      next.parentNode().removeChild(next);
    }
  }
}

// Step 5: box > u > mblock, each the only child, becomes mblock > box > u.
void MathBlockOutOfUnderlinedBox(const xml::Node& node) {
  const auto boxes = ElementsBelow(node, [](const xml::Node& n) {
    if (!IsSelectable(n, kBox)) return false;
    for (xml::Node u = n.firstChild(); u; u = u.nextSibling()) {
      if (!IsSelectable(u, kUnderline)) continue;
      for (xml::Node m = u.firstChild(); m; m = m.nextSibling()) {
        if (IsSelectable(m, kMathBlock)) return true;
      }
    }
    return false;
  });
  for (xml::Node box : boxes) {
    if (!UnderlinedBlockInBox(box, {})) continue;
    xml::Node underline = box.firstChild();
    xml::Node block = underline.firstChild();
    xml::Node boxParent = box.parentNode();
    if (!boxParent) throw xml::DomError(xml::DomErrorCode::NotFound, "box without parent");
    MoveChildrenToEnd(block, underline);
    underline.removeChild(block);
    boxParent.replaceChild(block, box);
    block.appendChild(box);
  }
}

// Step 6: a box around an mblock of one child becomes an mblock around the box.
void MathBlockOutOfBox(const xml::Node& node) {
  const auto boxes = ElementsBelow(node, [](const xml::Node& n) {
    if (!IsSelectable(n, kBox)) return false;
    for (xml::Node m = n.firstChild(); m; m = m.nextSibling()) {
      if (IsSelectable(m, kMathBlock)) return true;
    }
    return false;
  });
  for (xml::Node box : boxes) {
    if (!LoneBlockInBox(box, {})) continue;
    xml::Node block = box.firstChild();
    xml::Node boxParent = box.parentNode();
    if (!boxParent) throw xml::DomError(xml::DomErrorCode::NotFound, "box without parent");
    box.appendChild(block.firstChild());
    box.removeChild(block);
    boxParent.replaceChild(block, box);
    block.appendChild(box);
  }
}

struct Rule {
  std::string_view name;  // of the selectable elements it acts at
  bool (*acts)(const xml::Node& element, const Enclosing& around);
  bool enclosed;
};

// A step: its rules, and the pass that acts where they answer yes.
struct Step {
  std::array<Rule, 2> rules;  // an empty name: no rule
  void (*run)(const xml::Node& node);
};

constexpr std::array<Step, 5> kSteps{{
    {{{{"box", ScriptInYokoBox, false}}}, ScriptsOutOfYokoBoxes},
    {{{{"u", UnderlineInUnderline, true}, {"s", StrikeInStrike, true}}}, FlattenNestedDecorations},
    {{{{"u", UnderlineBeforeUnderline, false}}}, JoinAdjacentUnderlines},
    {{{{"box", UnderlinedBlockInBox, false}}}, MathBlockOutOfUnderlinedBox},
    {{{{"box", LoneBlockInBox, false}}}, MathBlockOutOfBox},
}};

// Whether some rule acts at elements of that name.
bool IsRuleName(std::string_view name) {
  for (const Step& step : kSteps) {
    for (const Rule& rule : step.rules) {
      if (!rule.name.empty() && rule.name == name) return true;
    }
  }
  return false;
}

// Whether a step would act at element, a selectable element of that name.
bool AnyRuleActs(std::string_view name, const xml::Node& element, const Enclosing& around) {
  for (const Step& step : kSteps) {
    for (const Rule& rule : step.rules) {
      if (rule.name == name && rule.acts(element, around)) return true;
    }
  }
  return false;
}

// Whether a step would act inside a settled element that holds selectable elements of
// these names (kHoldsUnderline, kHoldsStrike; see Normaliser) and is enclosed so: only
// the rules that depend on what encloses can answer otherwise than when it was settled.
bool AnyRuleActsInside(bool holdsUnderline, bool holdsStrike, const Enclosing& around) {
  for (const Step& step : kSteps) {
    for (const Rule& rule : step.rules) {
      const bool held = (rule.name == "u" && holdsUnderline) || (rule.name == "s" && holdsStrike);
      if (held && rule.enclosed && rule.acts(xml::Node(), around)) return true;
    }
  }
  return false;
}

// The marks of settled elements (see Normaliser): what is held below each. An open
// table with linear probing, since nearly every element normalised is looked up and
// marked once.
class SettledMarks {
 public:
  // The table is made at the first mark: a normalisation that finds everything in
  // place marks nothing.
  SettledMarks() = default;

  // The mark of node, or null.
  const unsigned* Find(const xml::Node& node) const {
    if (live_ == 0) return nullptr;
    for (std::size_t i = Home(node);; i = (i + 1) & (slots_.size() - 1)) {
      const Slot& slot = slots_[i];
      if (slot.state == State::Free) return nullptr;
      if (slot.state == State::Live && slot.node == node) return &slot.holds;
    }
  }

  void Set(const xml::Node& node, unsigned holds) {
    if (slots_.empty()) slots_.resize(16);
    if ((used_ + 1) * 2 > slots_.size()) Grow();
    std::size_t i = Home(node);
    Slot* reuse = nullptr;
    for (;; i = (i + 1) & (slots_.size() - 1)) {
      Slot& slot = slots_[i];
      if (slot.state == State::Live && slot.node == node) {
        slot.holds = holds;
        return;
      }
      if (slot.state == State::Gone && reuse == nullptr) reuse = &slot;
      if (slot.state == State::Free) break;
    }
    Slot& target = reuse != nullptr ? *reuse : slots_[i];
    if (target.state == State::Free) ++used_;
    target = {node, holds, State::Live};
    ++live_;
  }

  void Erase(const xml::Node& node) {
    if (live_ == 0) return;
    for (std::size_t i = Home(node);; i = (i + 1) & (slots_.size() - 1)) {
      Slot& slot = slots_[i];
      if (slot.state == State::Free) return;
      if (slot.state == State::Live && slot.node == node) {
        slot = {xml::Node(), 0, State::Gone};
        --live_;
        return;
      }
    }
  }

  bool Empty() const { return live_ == 0; }

 private:
  enum class State : unsigned char { Free, Live, Gone };
  struct Slot {
    xml::Node node;
    unsigned holds = 0;
    State state = State::Free;
  };

  std::size_t Home(const xml::Node& node) const {
    const std::size_t h = xml::NodeHash()(node);
    return (h ^ (h >> 7) ^ (h >> 17)) & (slots_.size() - 1);
  }

  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_ = std::vector<Slot>(old.size() * (live_ * 4 > old.size() ? 2 : 1));
    live_ = used_ = 0;
    for (Slot& slot : old) {
      if (slot.state == State::Live) Set(slot.node, slot.holds);
    }
  }

  std::vector<Slot> slots_;  // a power of two in size
  std::size_t live_ = 0;
  std::size_t used_ = 0;     // live and gone
};

// One normalisation of a node, with what it learns along the way.
//
// The walk applies the whole normaliser again to an element each time a neighbour is
// joined to it, so a run of k like elements used to cost k passes over a growing
// element. An element is "settled" when normalising it again would change nothing:
// steps 2 to 6 find nothing to do below it (see Scan) and every element step 1 went into
// is settled too. Normalising a settled element is skipped, and after a join to a
// settled element step 1 resumes at the element's former last child: everything before
// that is known to come out unchanged. Both give exactly the result of the full passes.
// Steps 2 to 6 can change anything below the node they run on, so the marks below it
// are dropped before they run.
class Normaliser {
 public:
  // Normalises node; true when the result is settled.
  bool Normalize(const xml::Node& node) {
    if (settled_.Find(node) != nullptr) return true;
    const bool childrenSettled = MergeChildren<Mode::Change>(node, node.firstChild());
    return Finish(node, node.firstChild(), 0, childrenSettled);
  }

  // Whether normalising node would change nothing, asked without changing anything: step
  // 1 would find nothing to drop or join wherever it goes, and steps 2 to 6 nothing below
  // node. Such a node is settled. The writers mostly put out markup of this shape, and
  // looking is cheaper than the passes.
  bool IsNormal(const xml::Node& node) {
    const xml::NodeView view(node);
    return MergeChildren<Mode::Look>(view, view.firstChild()) && Scan(view.firstChild()).quiet;
  }

 private:
  // What the elements strictly below a settled element hold: needed when an ancestor
  // asks whether an underline or strike-through below it is nested in its own kind.
  enum : unsigned { kHoldsUnderline = 1, kHoldsStrike = 2 };

  struct ScanResult {
    bool quiet = true;  // steps 2 to 6 would change nothing
    unsigned holds = 0;
  };

  // How the merge walk runs: Change drops, joins and normalises; Look changes nothing
  // and stops at the first thing Change would do.
  enum class Mode { Look, Change };

  // The name the merge walk compares: Change, the element's name; Look, its stored name
  // (empty for a prefixed element, which the look takes as a change and leaves to the
  // passes).
  static std::u16string MergeName(const xml::Node& r) { return r.nodeName(); }
  static std::string_view MergeName(xml::NodeView r) { return r.elementName(); }
  static bool IsNamed(const xml::Node& s, std::u16string_view name) { return s.isElementNamed(name); }
  static bool IsNamed(xml::NodeView s, std::string_view name) { return s.elementName() == name; }
  static bool IsMathBlockName(std::u16string_view name) { return name == kMathBlock; }
  static bool IsMathBlockName(std::string_view name) { return name == "mblock"; }

  // Step 1, the merge walk over node's children from r on, one set of rules for both
  // modes. Change: true when every element it normalised came out settled. Look (N a
  // view): true when the walk would change nothing here or in any element it would go
  // into; steps 2 to 6 are asked apart (Scan).
  template <Mode mode, typename N>
  bool MergeChildren(const N& node, N r) {
    bool settled = true;
    while (r) {
      const xml::NodeType type = r.nodeType();
      N s = r.nextSibling();
      // Empty text nodes that follow a child go.
      while (IsEmpty(s)) {
        if constexpr (mode == Mode::Look) {
          return false;
        } else {
          N following = s.nextSibling();
          xml::Node(node).removeChild(s);
          s = following;
        }
      }
      const bool sameType = s && s.nodeType() == type;
      if (type == xml::NodeType::Text && sameType) {
        // A run of text nodes becomes one.
        if constexpr (mode == Mode::Look) {
          return false;
        } else {
          xml::Node parent = node;
          JoinTextRun(parent, r, s);
          continue;
        }
      }
      if (type != xml::NodeType::Element) {
        r = s;
        continue;
      }
      const auto name = MergeName(r);
      if constexpr (mode == Mode::Look) {
        if (name.empty()) return false;
      }
      // Node elements, and an mblock with no element after it, are gone into.
      if (IsNodeElementName(name) || (!sameType && IsMathBlockName(name))) {
        if constexpr (mode == Mode::Look) {
          if (!MergeChildren<Mode::Look>(r, r.firstChild())) return false;
        } else {
          settled = Normalize(r) && settled;
        }
        r = s;
        continue;
      }
      // Like neighbours join. A formula block that stays apart from the element after it
      // is gone into as well: left as written, a TeX run inside a display formula (an
      // imported \[ ... \] is followed by its closing TeX) would stay one element a
      // character, twelve times its size and read a character at a time.
      if (!sameType || !IsNamed(s, name) || !Joinable(AsNode(r), name, AsNode(s))) {
        if (IsMathBlockName(name)) {
          if constexpr (mode == Mode::Look) {
            if (!MergeChildren<Mode::Look>(r, r.firstChild())) return false;
          } else {
            settled = Normalize(r) && settled;
          }
        }
        r = s;
        continue;
      }
      if constexpr (mode == Mode::Look) {
        return false;
      } else {
        xml::Node parent = node;
        settled = Join(parent, r, s) && settled;
      }
    }
    return settled;
  }

  // r and the text nodes that follow it (s first) become one; empty ones simply go.
  void JoinTextRun(xml::Node& parent, const xml::Node& r, xml::Node s) {
    while (s && s.nodeType() == xml::NodeType::Text) {
      AppendText(r, s);
      xml::Node following = s.nextSibling();
      parent.removeChild(s);
      s = following;
    }
  }

  // Text joined to a text node and not written into it yet: the node's text is its value
  // followed by this. A run of like elements joins one neighbour at a time, each join
  // adding to the same text node; written at every join, the text gathered so far would
  // be copied each time (the square of the run's length for a TeX run written a
  // character to an element). The texts are written once, when the normalisation ends.
  // Nothing else in the walk reads a text's value: the steps select and move elements.
  bool IsEmpty(xml::NodeView node) const { return IsEmptyText(node); }
  bool IsEmpty(const xml::Node& node) const { return IsEmptyText(node) && pendingText_.find(node) == pendingText_.end(); }

  // s's text, its own pending text included, added to r's; s's pending text is dropped
  // (s is about to go).
  void AppendText(const xml::Node& r, const xml::Node& s) {
    std::string more(xml::nodeValueUtf8(s));
    if (const auto own = pendingText_.find(s); own != pendingText_.end()) {
      more += own->second;
      pendingText_.erase(own);
    }
    if (!more.empty()) pendingText_[r] += more;
  }

 public:
  void WritePendingTexts() {
    for (auto& [node, more] : pendingText_) {
      std::string joined(xml::nodeValueUtf8(node));
      joined += more;
      xml::Node(node).setNodeValue(std::string_view(joined));
    }
    pendingText_.clear();
  }

 private:
  // name: r's name, as UTF-16 or as stored.
  template <typename Char>
  static bool Joinable(const xml::Node& r, std::basic_string_view<Char> name, const xml::Node& s) {
    // Only like elements join (s is an element): tables, reading units and readings never.
    if constexpr (std::is_same_v<Char, char>) {
      if (xml::elementNameUtf8(s) != name) return false;
    } else if (!s.isElementNamed(name)) {
      return false;
    }
    return (!IsAscii(name, "mblock") || IsSameTypeMathBlockPair(r, s)) && !IsAscii(name, "table") &&
           !IsAscii(name, "read") && !IsAscii(name, "yomi") &&
           !(IsAscii(name, "blink") && r.hasAttribute(std::string_view("type")) &&
             s.hasAttribute(std::string_view("type")) &&
             r.getAttribute(std::string_view("type")) != s.getAttribute(std::string_view("type")));
  }
  static bool Joinable(const xml::Node& r, const std::u16string& name, const xml::Node& s) {
    return Joinable(r, std::u16string_view(name), s);
  }

  // Joins s to r and normalises r; true when r comes out settled.
  bool Join(xml::Node& parent, const xml::Node& r, const xml::Node& s) {
    const unsigned* mark = settled_.Find(r);
    if (mark == nullptr) {
      MoveChildrenToEnd(s, r);
      parent.removeChild(s);
      return Normalize(r);
    }
    const unsigned holds = *mark;
    settled_.Erase(r);
    const xml::Node formerLast = r.lastChild();
    MoveChildrenToEnd(s, r);
    parent.removeChild(s);
    const xml::Node from = formerLast ? formerLast : r.firstChild();
    const bool childrenSettled = MergeChildren<Mode::Change>(r, from);
    return Finish(r, from, holds, childrenSettled);
  }

  // Steps 2 to 6 on node, after step 1. Only node's children from `from` on (and what
  // is below them) are new since node was last settled; holds is what the others hold.
  bool Finish(const xml::Node& node, const xml::Node& from, unsigned holds, bool childrenSettled) {
    const ScanResult scan = Scan(from);
    if (scan.quiet) {
      if (!childrenSettled) return false;
      settled_.Set(node, holds | scan.holds);
      return true;
    }
    ForgetSettledBelow(node);
    for (const Step& step : kSteps) RunGuarded([&] { step.run(node); });
    return false;
  }

  // Looks at `from`, its following siblings and everything below them for anything steps
  // 2 to 6 would act on; a settled element's inside is taken from its mark.
  // N: a handle, or a view where no element is marked (IsNormal).
  template <typename N>
  ScanResult Scan(N n) {
    ScanResult result;
    std::vector<unsigned>& open = open_;  // per element gone into: kHoldsUnderline/kHoldsStrike when it is one
    open.clear();
    int underlines = 0;
    int strikes = 0;
    while (n) {
      bool into = false;
      if (n.nodeType() == xml::NodeType::Element) {
        // A prefixed name is none that a rule acts at.
        const std::string_view name = StoredName(n);
        unsigned kind = 0;
        if (IsRuleName(name) && AsNode(n).namespaceURI().empty()) {
          const Enclosing around{underlines, strikes};
          if (AnyRuleActs(name, AsNode(n), around)) return {false, 0};
          kind = name == "u" ? unsigned{kHoldsUnderline} : (name == "s" ? unsigned{kHoldsStrike} : 0u);
          result.holds |= kind;
        }
        if (const unsigned* mark = settled_.Empty() ? nullptr : settled_.Find(AsNode(n))) {
          const unsigned inside = *mark;
          result.holds |= inside;
          const Enclosing within{underlines + (kind == kHoldsUnderline ? 1 : 0), strikes + (kind == kHoldsStrike ? 1 : 0)};
          if (AnyRuleActsInside((inside & kHoldsUnderline) != 0, (inside & kHoldsStrike) != 0, within)) {
            return {false, 0};
          }
        } else if (N child = n.firstChild()) {
          open.push_back(kind);
          underlines += kind == kHoldsUnderline ? 1 : 0;
          strikes += kind == kHoldsStrike ? 1 : 0;
          n = child;
          into = true;
        }
      }
      if (into) continue;
      for (;;) {
        if (N next = n.nextSibling()) {
          n = next;
          break;
        }
        if (open.empty()) return result;
        n = n.parentNode();
        underlines -= open.back() == kHoldsUnderline ? 1 : 0;
        strikes -= open.back() == kHoldsStrike ? 1 : 0;
        open.pop_back();
      }
    }
    return result;
  }

  void ForgetSettledBelow(const xml::Node& node) {
    if (settled_.Empty()) return;
    ForEachBelow(node, [this](const xml::Node& n) {
      if (n.nodeType() != xml::NodeType::Element) return false;
      settled_.Erase(n);
      return true;
    });
  }

  SettledMarks settled_;
  std::vector<unsigned> open_;  // Scan's path, kept for its storage
  std::unordered_map<xml::Node, std::string, xml::NodeHash> pendingText_;
};

}  // namespace

void NormalizeSpanMarkup(const xml::Node& node) { NormalizeSpanMarkupSettled(node); }

bool NormalizeSpanMarkupSettled(const xml::Node& node) {
  if (!node) return false;
  Normaliser normaliser;
  bool settled = false;
  try {
    settled = normaliser.IsNormal(node) || normaliser.Normalize(node);
  } catch (...) {
    // The changes made so far stay, with the texts joined.
    normaliser.WritePendingTexts();
    throw;
  }
  normaliser.WritePendingTexts();
  return settled;
}

bool IsNormalSpanMarkup(const xml::Node& node) {
  if (!node) return false;
  Normaliser normaliser;
  return normaliser.IsNormal(node);
}

namespace {

template <typename Char>
bool IsNodeElementNameOf(std::basic_string_view<Char> name) {
  // Asked of every element the merge walk meets: most names fail at their first letter.
  if (name.size() < 2 || name.size() > 9) return false;
  switch (name[0]) {
    case u'c':
    case u'b':
    case u'i':
    case u'r':
    case u'M':
    case u'm':
    case u's':
    case u'p':
      break;
    default:
      return false;
  }
  return std::any_of(kNodeElementNames.begin(), kNodeElementNames.end(), [name](std::u16string_view known) {
    return std::equal(name.begin(), name.end(), known.begin(), known.end(),
                      [](Char a, char16_t b) { return static_cast<std::make_unsigned_t<Char>>(a) == b; });
  });
}

}  // namespace

bool IsNodeElementName(std::u16string_view name) { return IsNodeElementNameOf(name); }

// The names are ASCII: a UTF-8 name matches one exactly when its bytes are that name's.
bool IsNodeElementName(std::string_view name) { return IsNodeElementNameOf(name); }

bool IsSameTypeMathBlockPair(const xml::Node& a, const xml::Node& b) {
  if (!IsElementNamed(a, kMathBlock) || !IsElementNamed(b, kMathBlock)) return false;
  return MathBlocksJoin(a.getAttribute(std::string_view("type")), b.getAttribute(std::string_view("type")));
}

bool MathBlocksJoin(std::u16string_view typeA, std::u16string_view typeB) { return typeA == typeB; }
