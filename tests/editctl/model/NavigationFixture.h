// Fixtures of node queries and navigation: a line that answers the navigation side
// (flat list, wrapped rows, neighbours, owner control), a small document of such
// lines, rectangles set by hand, and builders for big operators, rubies, spans,
// arrays and pictures.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "editctl/model/LineNavigation.h"
#include "editctl/model/NodeQueryServices.h"
#include "tests/editctl/model/ModelFixture.h"

namespace model_test {

class FakeHost : public IColumnEditHost {
 public:
  void RecordLineChange(CCharNodes&) override { ++recorded; }
  bool IsControlKeyDown() const override { return control; }
  bool IsShiftKeyDown() const override { return shift; }
  int recorded = 0;
  bool control = false;
  bool shift = false;
};

// A line with a flat list collected depth first (a node, then each link in order).
class NavLine : public FakeLine, public ILineNavigation {
 public:
  void ClearFlatNodes() override {
    FakeLine::ClearFlatNodes();
    flat.clear();
  }
  int FlatNodeCount() override {
    Collect();
    return static_cast<int>(flat.size());
  }
  CCharNode* FlatNodeAt(int position) override {
    Collect();
    return position >= 0 && position < static_cast<int>(flat.size()) ? flat[position] : nullptr;
  }
  int WrapRowCount() override { return rowStarts.empty() ? 0 : static_cast<int>(rowStarts.size()) - 1; }
  int WrapRowStart(int row) override {
    return row >= 0 && row < static_cast<int>(rowStarts.size()) ? rowStarts[row] : -1;
  }
  CCharNodes* NextLine() override { return next; }
  CCharNodes* PrevLine() override { return prev; }
  IColumnEditHost* OwnerControl() override { return host; }

  // Wraps the line at the given flat positions (the first row starts at 0) and marks
  // the row starts.
  void Wrap(std::vector<int> starts) {
    Collect();
    rowStarts = {0};
    for (int s : starts) {
      rowStarts.push_back(s);
      flat[s]->flags |= NF_ROWSTART;
    }
    rowStarts.push_back(static_cast<int>(flat.size()));
  }

  std::vector<CCharNode*> flat;
  std::vector<int> rowStarts;
  NavLine* prev = nullptr;
  NavLine* next = nullptr;
  IColumnEditHost* host = nullptr;

 private:
  void Collect() {
    if (!flat.empty()) return;
    CollectFrom(*this);
  }
  void CollectFrom(CCharNodes& seq) {
    for (int i = 0; i < seq.GetCount(); ++i) {
      CCharNode* node = seq.GetItem(i);
      node->flatIndex = static_cast<int>(flat.size());
      flat.push_back(node);
      for (int k = 0; k < node->links.GetCount(); ++k) CollectFrom(*node->links.GetItem(k));
    }
  }
};

// Lines chained as one document, numbered in order.
struct NavDocument {
  std::vector<std::unique_ptr<NavLine>> lines;
  NavLine& Add(const Specs& specs) {
    auto added = std::make_unique<NavLine>();
    AppendAll(*added, specs);
    added->index = static_cast<int>(lines.size());
    if (!lines.empty()) {
      lines.back()->next = added.get();
      added->prev = lines.back().get();
    }
    lines.push_back(std::move(added));
    return *lines.back();
  }
};

inline void Place(CCharNode* node, int left, int top, int right, int bottom) {
  node->rect = RECT{left, top, right, bottom};
}

// Every node of a line laid out in one row: each flat node w pixels wide from x 0, top
// and bottom as given.
inline void PlaceRow(NavLine& line, int width, int top, int bottom) {
  for (int i = 0; i < line.FlatNodeCount(); ++i) Place(line.FlatNodeAt(i), i * width, top, (i + 1) * width, bottom);
}

// A big operator with a lower limit (right subscript) and an upper one (right superscript).
inline Spec bigop(const char* name, Specs lower, Specs upper) {
  return [=](CCharNodes& seq) {
    CCharNode* node = seq.AppendNode(CCharNode::FromEntity(name, NK_MATH, &seq));
    AddChild(*node, LK_RSUB, lower);
    AddChild(*node, LK_RSUP, upper);
    return node;
  };
}

inline Spec ruby(Specs base, std::u16string reading, int kind = NK_TEXT) {
  return [=](CCharNodes& seq) {
    // As the markup reader makes one: no record, style bits 15.
    auto made = std::make_unique<CCharNode>();
    made->kind = kind;
    made->flags |= static_cast<std::uint32_t>(QLBOX_RUBY) << NF_BOXSTYLE_SHIFT;
    CCharNode* node = seq.AppendNode(std::move(made));
    AddChild(*node, LK_UNDER, base);
    node->SetRubyText(reading);
    return node;
  };
}

inline Spec span(Specs content, std::vector<std::pair<std::string, std::u16string>> values, int kind = NK_TEXT) {
  return [=](CCharNodes& seq) {
    CCharNode* node = seq.AppendNewNode(kind, 0);
    node->flags |= NF_SPAN;
    node->SetSpanData(std::make_unique<CSpanData>(node));
    for (const auto& [key, value] : values) node->SpanData()->SetValue(key, value);
    AddChild(*node, LK_SPAN, content);
    return node;
  };
}

// An aligned array: a math node with NF_BASELINE whose body holds the specs and a
// closing Null node.
inline Spec aligned(Specs body, const char* entity = "frac") {
  return [=](CCharNodes& seq) {
    CCharNode* node = seq.AppendNode(CCharNode::FromEntity(entity, NK_MATH, &seq));
    node->flags |= NF_BASELINE;
    AddChild(*node, LK_ARRAY, body);
    return node;
  };
}

class FakePictureInfo : public IPictureData, public IPictureInfo {
 public:
  std::unique_ptr<IPictureData> Clone() const override { return std::make_unique<FakePictureInfo>(*this); }
  int GetAlignment() const override { return alignment; }
  std::u16string GetAltText() const override { return alt; }
  std::u16string GetTitle() const override { return title; }
  int GetFirstSize() const override { return first; }
  int GetSecondSize() const override { return second; }
  int alignment = 0;
  std::u16string alt;
  std::u16string title;
  int first = 0;
  int second = 0;
};

}  // namespace model_test
