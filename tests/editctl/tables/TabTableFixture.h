// Builders of tab tables for the table tests: a line holding one table node whose
// content is written as a compact text ("a|b/c/" : '|' a Tab, '/' a NewLine, '_' a
// Null node, any other character a math node), ended by the end node, and a dump that
// prints a content sequence back in that form.
#pragma once

#include <string>

#include "editctl/tables/TabTable.h"
#include "tests/editctl/model/ModelFixture.h"

namespace tables_test {

using namespace model_test;

struct TableLine {
  std::unique_ptr<FakeLine> line;
  CCharNode* table = nullptr;
  CCharNodes* content = nullptr;
};

inline void AppendCompact(CCharNodes& seq, std::u16string_view compact) {
  for (const char16_t ch : compact) {
    if (ch == u'|') {
      seq.AppendNode(MakeTableSeparator(u'\t', &seq));
    } else if (ch == u'/') {
      seq.AppendNode(MakeTableSeparator(u'\n', &seq));
    } else if (ch == u'_') {
      seq.AppendNewNode(NK_TEXT, 0);
    } else {
      seq.AppendNewNode(NK_MATH, ch);
    }
  }
}

// A line "x <table> y" whose table content is compact followed by the end node (no
// end node when withEnd is false).
inline TableLine MakeTableLine(std::u16string_view compact, bool withEnd = true) {
  TableLine t;
  t.line = std::make_unique<FakeLine>();
  t.line->AppendNewNode(NK_TEXT, u'x');
  t.table = t.line->AppendNode(CCharNode::FromEntity("Table", NK_TEXT, t.line.get()));
  t.table->flags |= NF_ARRAYOPEN;
  t.line->AppendNewNode(NK_TEXT, u'y');
  t.content = t.table->links.GetOrAddLink(LK_ARRAY);
  AppendCompact(*t.content, compact);
  if (withEnd) t.content->AppendNode(MakeTableEndNode(t.content));
  return t;
}

inline std::string Compact(const CCharNodes& seq) {
  std::string out;
  for (int i = 0; i < seq.GetCount(); ++i) {
    const CCharNode* node = seq.GetItem(i);
    if (IsTabSeparator(node)) {
      out += '|';
    } else if (IsNewLineSeparator(node)) {
      out += '/';
    } else if (node->IsNull()) {
      out += (node->flags & NF_ARRAYCLOSE) ? '$' : '_';
    } else {
      out += static_cast<char>(node->GetCharCode());
    }
  }
  return out;
}

// The node of the content showing character ch (first one).
inline CCharNode* NodeOf(const CCharNodes& seq, char16_t ch) {
  for (int i = 0; i < seq.GetCount(); ++i) {
    if (seq.GetItem(i)->GetCharCode() == ch) return seq.GetItem(i);
  }
  return nullptr;
}

}  // namespace tables_test
