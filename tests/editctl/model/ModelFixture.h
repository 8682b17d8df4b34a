// Test fixtures of the node model: a loaded code table, fake services and markup
// reader, a line that counts its hooks, a small builder of formulas
// (line({c('a'), frac({c('x')}, {c('y')}), sup(c('b'), {c('2')})})), an invariant
// checker and a compact dump of a tree.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editctl/model/NodeModel.h"
#include "platform/codetable/Glyphbank.h"
#include "platform/text/Encoding.h"
#include "platform/xml/Dom.h"

namespace model_test {

// Loads the code table once for the whole test program.
class CodeTableEnvironment : public ::testing::Environment {
 public:
  // A fatal failure here makes gtest skip the tests, which would otherwise build nodes from a
  // table that was not loaded.
  void SetUp() override { ASSERT_EQ(GlyphbankPack_Initialize(), 1) << GlyphbankPack_LastError(); }
  void TearDown() override { GlyphbankPack_Terminate(); }
};

inline const tagCODEDATA* Entity(const char* name) { return FindEntity(name, 0, 0, nullptr, 0); }

class FakeServices : public IModelServices {
 public:
  int CurrentOmlVersion() const override { return version; }
  bool IsShiftKeyDown() const override { return shift; }
  int DefinedWordTagCount() const override { return definedWordTags; }
  // Returns the position of the name in undefined and adds it only when it is new. Adding "a", "b"
  // and "a" again returns 0, 1 and 0, and the list keeps two entries.
  int AddUndefinedWordTag(std::string_view name) override {
    for (std::size_t i = 0; i < undefined.size(); ++i) {
      if (undefined[i] == name) return static_cast<int>(i);
    }
    undefined.emplace_back(name);
    return static_cast<int>(undefined.size()) - 1;
  }

  // These fields are public so that a test can change what the overrides report between two calls.
  int version = 260;
  bool shift = false;
  int definedWordTags = 0;
  std::vector<std::string> undefined;
};

// Reads `<c>x</c>` elements (anywhere below the element) as math nodes of their first
// character; a child sequence ends with a Null node, as the real reader ends it.
class FakeReader : public IModelMarkupReader {
 public:
  // Each node goes in directly before the same node, at, so the characters keep their markup
  // order: "xy" read before b gives x y b. The style argument is ignored, and applied is used in
  // its place.
  void InsertMarkupContent(CCharNode& at, const xml::Node& element, const TextRunStyle*) override {
    ++contentCalls;
    lastContentTag = text::Utf16ToUtf8(element.nodeName());
    for (const char16_t ch : Characters(element)) {
      CCharNode* node = at.InsertBefore(readKind, ch);
      if (node != nullptr) node->ApplyTextStyle(applied, readKind == NK_MATH);
    }
  }
  // The caller owns the returned sequence. Its parent and link kind are set before the first node
  // is appended, and the nodes are NK_MATH whatever readKind says.
  std::unique_ptr<CCharNodes> ReadChildSequence(const xml::Node& element, CCharNode& owner, int linkKind,
                                                const TextRunStyle* style) override {
    lastStyle = style;
    auto seq = std::make_unique<CCharNodes>();
    seq->parent = &owner;
    seq->linkKind = linkKind;
    for (const char16_t ch : Characters(element)) seq->AppendNewNode(NK_MATH, ch);
    // With appendNullToEmpty off, an element without characters yields a sequence with no nodes at
    // all, which lets a test hand the model an empty child.
    if (!seq->IsEmpty() || appendNullToEmpty) seq->AppendNewNode(NK_MATH, 0);
    return seq;
  }

  // Takes the first UTF-16 unit of each c element in document order. An empty element adds
  // nothing, so the texts "xy", "" and "z" give "xz".
  static std::u16string Characters(const xml::Node& element) {
    std::u16string out;
    xml::NodeList list = element.selectNodes(std::string_view(".//c"));
    for (std::size_t i = 0; i < list.length(); ++i) out += list.item(i).text().substr(0, 1);
    return out;
  }

  // Affects InsertMarkupContent only.
  int readKind = NK_TEXT;
  TextRunStyle applied;  // applied to every node InsertMarkupContent makes
  bool appendNullToEmpty = true;
  int contentCalls = 0;
  std::string lastContentTag;
  // Borrowed from the caller and not copied, so it can be read through only while the caller's
  // style is alive; comparing the address is enough to see which style was passed on.
  const TextRunStyle* lastStyle = nullptr;
};

class FakePicture : public IPictureData {
 public:
  explicit FakePicture(int id) : id(id) {}
  // The clone is a separate object with the same id, so a test can recognise the picture in a
  // copied node.
  std::unique_ptr<IPictureData> Clone() const override { return std::make_unique<FakePicture>(id); }
  int id;
};

// Gives -1 both for a node without a picture and for a picture of another class, since the cast of
// a null pointer is null as well. Test pictures should therefore use other ids.
inline int PictureId(const CCharNode& node) {
  auto* picture = dynamic_cast<FakePicture*>(node.Picture());
  return picture ? picture->id : -1;
}

// A line: a top-level sequence that counts the calls of its hooks.
class FakeLine : public CCharNodes {
 public:
  // Set here because the base class is also used for child sequences, and the flag is what marks
  // this one as a line.
  FakeLine() { isLine = true; }
  // The three hooks only count and do not call the base class, so a test sees how often the model
  // asked for each one.
  void MarkChanged() override { ++changed; }
  void ClearFlatNodes() override { ++flatCleared; }
  void RebuildFlatNodes() override { ++flatRebuilt; }
  int changed = 0;
  int flatCleared = 0;
  int flatRebuilt = 0;
};

// --- the builder ---
using Spec = std::function<CCharNode*(CCharNodes&)>;
using Specs = std::vector<Spec>;

// The specs run in list order and each appends its own nodes, so the list order becomes the node
// order.
inline void AppendAll(CCharNodes& seq, const Specs& specs) {
  for (const Spec& spec : specs) spec(seq);
}

// A child sequence of the kind holding the specs and a closing Null node.
inline CCharNodes* AddChild(CCharNode& owner, int kind, const Specs& specs) {
  CCharNodes* seq = owner.links.GetOrAddLink(kind);
  AppendAll(*seq, specs);
  // Added even when specs is empty, so a built child is never without nodes, a state
  // CheckInvariants reports as a fault. The content {c('2')} gives two nodes, the 2 and the Null.
  seq->AppendNewNode(NK_MATH, 0);
  return seq;
}

// A spec holds its arguments by value and creates nodes only when it runs, so one spec can be run
// on several sequences and makes new nodes each time.
inline Spec c(char32_t ch, int kind = NK_MATH) {
  return [=](CCharNodes& seq) { return seq.AppendNewNode(kind, ch); };
}
// Only the pointer to the name is captured, so the name must outlive the spec, as a string literal
// does.
inline Spec ent(const char* name, int kind = NK_MATH) {
  return [=](CCharNodes& seq) { return seq.AppendNode(CCharNode::FromEntity(name, kind, &seq)); };
}
inline Spec txt(std::u16string value, int kind = NK_TEXT) {
  return [=](CCharNodes& seq) { return seq.AppendNode(CCharNode::FromText(value, kind, &seq)); };
}
inline Spec frac(Specs numerator, Specs denominator) {
  return [=](CCharNodes& seq) {
    CCharNode* node = seq.AppendNode(CCharNode::FromEntity("frac", NK_MATH, &seq));
    AddChild(*node, LK_LIMIT_UPPER, numerator);
    AddChild(*node, LK_LIMIT_UNDER, denominator);
    return node;
  };
}
// The base runs first and appends its node to the sequence; the script is then attached to the
// node it returns. Bases can therefore be nested: sup(sub(c('x'), {c('1')}), {c('2')}) puts both
// scripts on the one x.
inline Spec script(int kind, Spec base, Specs content) {
  return [=](CCharNodes& seq) {
    CCharNode* node = base(seq);
    AddChild(*node, kind, content);
    return node;
  };
}
inline Spec sup(Spec base, Specs content) { return script(LK_RSUP, std::move(base), std::move(content)); }
inline Spec sub(Spec base, Specs content) { return script(LK_RSUB, std::move(base), std::move(content)); }
inline Spec fbox(Specs content, int kind = NK_MATH, int style = QLBOX_NORMAL) {
  return [=](CCharNodes& seq) {
    CCharNode* node = seq.AppendNode(CCharNode::FromEntity("fbox", kind, &seq));
    AddChild(*node, LK_UNDER, content);
    node->SetBoxStyle(style);
    return node;
  };
}

// No closing Null node is added at the top level, unlike in the child sequences made by AddChild.
inline std::unique_ptr<FakeLine> line(const Specs& specs) {
  auto result = std::make_unique<FakeLine>();
  AppendAll(*result, specs);
  return result;
}

// --- checking and printing ---

// Every invariant of the tree below seq; an empty string when all hold.
inline std::string CheckInvariants(const CCharNodes& seq, const CCharNode* owner = nullptr) {
  // Faults are collected instead of stopping at the first, so one failed test shows them together.
  // Positions are relative to the sequence in which the fault was found.
  std::string faults;
  if (seq.parent != owner) faults += "sequence parent; ";
  for (int i = 0; i < seq.GetCount(); ++i) {
    const CCharNode* node = seq.GetItem(i);
    if (node->parent != &seq) faults += "node parent at " + std::to_string(i) + "; ";
    if (node->index != i) faults += "node index " + std::to_string(node->index) + " at " + std::to_string(i) + "; ";
    if (node->links.GetParent() != node) faults += "links parent; ";
    int previousKind = -2;
    for (int k = 0; k < node->links.GetCount(); ++k) {
      const CCharNodes* child = node->links.GetItem(k);
      if (child->index != k) faults += "link index; ";
      if (child->IsEmpty()) faults += "empty child sequence; ";
      // Only a decrease is a fault, so two links of the same kind may stand side by side.
      if (child->linkKind < previousKind) faults += "links not sorted; ";
      previousKind = child->linkKind;
      faults += CheckInvariants(*child, node);
    }
  }
  return faults;
}

// Declared ahead because the dump of a node and the dump of a sequence call each other.
inline std::string Dump(const CCharNodes& seq);

// The order of the tests decides what is printed when a node fits more than one of them. A span,
// for example, is built with character 0 and may have a text kind, so it is tested before text and
// Null.
inline std::string Dump(const CCharNode& node) {
  std::string out;
  if (node.IsPicture()) {
    out = "#pic";
  } else if (node.IsRubyBox()) {
    out = "ruby";
  } else if (node.IsSpanNode()) {
    out = "span";
  } else if (node.IsTextNode()) {
    out = "\"" + text::Utf16ToUtf8(node.Text()) + "\"";
  } else if (node.IsNull()) {
    out = "_";
  } else if (node.CodeData() != nullptr && node.CodeData()->unicode >= 0x21 && node.CodeData()->unicode < 0x7F &&
             node.CodeData()->unicode == node.ch) {
    // Only 0x21 to 0x7E are printed as themselves. A space that has a record is printed by its
    // entity name, so it cannot be mistaken for the gap between two nodes.
    out = std::string(1, static_cast<char>(node.ch));
  } else if (node.CodeData() != nullptr) {
    out = node.CodeData()->entityName;
  } else {
    text::AppendCodePoint(out, node.ch);
  }
  if (node.links.GetCount() > 0) {
    out += "{";
    for (int k = 0; k < node.links.GetCount(); ++k) {
      if (k > 0) out += " ";
      // Links are printed as kind number, colon and child sequence, in stored order, so a dump
      // also shows a wrong order of links.
      out += std::to_string(node.links.GetItem(k)->linkKind) + ":" + Dump(*node.links.GetItem(k));
    }
    out += "}";
  }
  return out;
}

inline std::string Dump(const CCharNodes& seq) {
  std::string out = "[";
  for (int i = 0; i < seq.GetCount(); ++i) {
    if (i > 0) out += " ";
    out += Dump(*seq.GetItem(i));
  }
  return out + "]";
}

inline xml::Node ParseElement(const std::string& markup) {
  xml::Document doc;
  // A non-fatal check, because the ASSERT macros need a function that returns void. The document
  // is local, so callers depend on the returned node keeping its tree alive.
  EXPECT_TRUE(doc.loadXML(std::string_view(markup))) << markup;
  return doc.documentElement();
}

}  // namespace model_test
