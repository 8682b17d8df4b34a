// Test support of the markup readers: reading documents and paragraphs into lines and a
// canonical dump of what was read (kind, code, flags, links, children), one node a line.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "editctl/markup/MarkupReader.h"
#include "editctl/model/LineBlock.h"
#include "editctl/model/LineBlocks.h"
#include "tests/editctl/model/ModelFixture.h"

namespace reader_test {

// "k<kind> <what> f<flags>": what is the code record's entity name (#code), or U+XXXX
// for a plain character, "text:..." for a text node, "pic" for a picture. Child
// sequences follow, indented, headed "@<link kind>".
inline void DumpNode(const CCharNode& node, int depth, std::string& out);

inline void DumpSequence(const CCharNodes& seq, int depth, std::string& out) {
  for (int i = 0; i < seq.GetCount(); ++i) DumpNode(*seq.GetItem(i), depth, out);
}

inline void DumpNode(const CCharNode& node, int depth, std::string& out) {
  char buffer[64];
  out.append(static_cast<std::size_t>(depth) * 2, ' ');
  out += "k" + std::to_string(node.kind) + " ";
  if (node.IsPicture()) {
    out += "pic";
  } else if (node.IsTextNode()) {
    out += "text:" + text::Utf16ToUtf8(node.Text());
  } else if (node.CodeData() != nullptr) {
    std::snprintf(buffer, sizeof buffer, "#%u", static_cast<unsigned>(node.CodeData()->code));
    out += std::string(node.CodeData()->entityName) + buffer;
  } else {
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(node.ch));
    out += buffer;
  }
  std::snprintf(buffer, sizeof buffer, " f%X", static_cast<unsigned>(node.flags));
  out += buffer;
  if (node.SpanData()) out += " span";
  if (node.TableData()) out += " table";
  if (node.RubyText()) out += " rt:" + text::Utf16ToUtf8(*node.RubyText());
  if (node.Cost() != 0) out += " cost:" + std::to_string(node.Cost());
  out += "\n";
  for (int k = 0; k < node.links.GetCount(); ++k) {
    const CCharNodes* seq = node.links.GetItem(k);
    out.append(static_cast<std::size_t>(depth + 1) * 2, ' ');
    out += "@" + std::to_string(seq->linkKind) + "\n";
    DumpSequence(*seq, depth + 2, out);
  }
}

inline std::string CanonicalDump(const CCharNodes& seq) {
  std::string out;
  DumpSequence(seq, 0, out);
  return out;
}

// Reads every `p` and `page` of the document's body into lines; the dump of all lines,
// each headed "line", and the reader's faults as "! ..." lines.
inline std::string ReadBodyDump(const xml::Document& doc, CMarkupReader& reader) {
  CLineBlocks lines;
  xml::NodeList paragraphs = doc.documentElement().selectNodes(std::string_view("body/p|body/page"));
  std::string out;
  for (std::size_t i = 0; i < paragraphs.length(); ++i) {
    CLineBlock* line = lines.AddLine(std::make_unique<CLineBlock>(&lines));
    reader.ReadParagraph(*line, paragraphs.item(i));
    out += "line\n" + CanonicalDump(*line);
    std::string faults = model_test::CheckInvariants(*line);
    if (!faults.empty()) out += "! invariants: " + faults + "\n";
  }
  for (const std::string& fault : reader.Faults()) out += "! " + fault + "\n";
  return out;
}

// A paragraph from its content markup (a `p` is put around it), read into a line.
struct ReadLine {
  explicit ReadLine(const std::string& content) {
    const std::string markup =
        "<!DOCTYPE OrvaneDocument [<!ENTITY nbsp \"&#160;\"><!ENTITY NewLine \"&#10;\">"
        "<!ENTITY coprod \"&#8720;\"><!ENTITY alpha \"&#945;\">]>"
        "<OrvaneDocument version=\"2.6\"><body><p>" + content + "</p></body></OrvaneDocument>";
    EXPECT_TRUE(doc.loadXML(std::string_view(markup))) << markup;
    before = doc.asNode().xml();
    line = lines.AddLine(std::make_unique<CLineBlock>(&lines));
    reader.ReadParagraph(*line, doc.documentElement().selectSingleNode(std::string_view("body/p")));
  }
  bool DocumentUnchanged() const { return doc.asNode().xml() == before; }
  xml::Document doc;
  std::u16string before;
  CLineBlocks lines;
  CLineBlock* line = nullptr;
  CMarkupReader reader;
};

}  // namespace reader_test
