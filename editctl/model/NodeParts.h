// Small records a character node owns or is handed: the picture it shows, the table it
// shows as a picture, the node's rarely used fields, and the run decoration the markup
// readers hand down.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/xml/Node.h"

// What the node model needs of the picture of a picture node. The picture class of the
// drawing code (CPictureData) implements it; the node owns its picture through this
// interface, so the model needs no drawing code.
class IPictureData {
 public:
  virtual ~IPictureData() = default;
  // A full, independent copy (image, raw data, sizes, texts, frames, layers); null
  // when it cannot be made.
  virtual std::unique_ptr<IPictureData> Clone() const = 0;
};

// The record of a node that shows a table as a picture. `element` is a deep copy of
// the `table` element (null when none); the node owns the record.
struct TableNodeData {
  xml::Node element;
  int counter1 = 0;
  int counter2 = 0;
  int index = -1;
  std::uint8_t flag = 0;
};

class CSpanData;

// The fields of a node that few nodes use, kept in the node's side record (CharLinks.h)
// from the first that is set; CCharNode's accessors read them as empty while there is
// none. The node owns the record and everything in it.
struct NodeExtras {
  NodeExtras();
  ~NodeExtras();
  NodeExtras(const NodeExtras&) = delete;
  NodeExtras& operator=(const NodeExtras&) = delete;

  std::unique_ptr<IPictureData> picture;     // set exactly while NF_PICTURE is set
  std::u16string text;                       // the own text, meaningful while NF_TEXT is set
  xml::Node element;                         // the kept `ocrparam` attribute node, or null
  std::unique_ptr<TableNodeData> tableData;
  std::optional<std::u16string> rubyText;    // ruby text of a ruby box; none when absent
  std::unique_ptr<CSpanData> spanData;
  std::uint8_t cost = 0;      // recognition cost, 0 none (CCharNode::cost)
  std::int8_t rubyLevel = 0;  // CCharNode::rubyLevel
};

// Run decoration handed down by the markup readers: one byte each, true when nonzero.
struct TextRunStyle {
  std::uint8_t italic = 0;
  std::uint8_t bold = 0;
  std::uint8_t underline = 0;
  std::uint8_t strike = 0;
  std::uint8_t sup = 0;
  std::uint8_t sub = 0;
  std::uint8_t tex = 0;       // TeX run: kind 1 in text, 5 in mathematics
  std::uint8_t chemical = 0;  // inside an `mblock` of type "chemical"
};
static_assert(sizeof(TextRunStyle) == 8);
