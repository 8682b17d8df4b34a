#include "editctl/render/CompactMathForm.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "editctl/base/Base64.h"
#include "platform/text/Encoding.h"

namespace {

enum : int { kListLinkType = 0, kListStyle = 1, kListArray = 2, kListText = 3 };
enum : unsigned { kKindBlock = 1, kKindUnit = 2, kKindLink = 3, kKindArray = 4, kKindElem = 5 };

// The header's count fields: width in bits of lists 0..3.
constexpr int kHeaderShift[4] = {0, 4, 8, 12};
constexpr std::uint32_t kHeaderMask[4] = {0xF, 0xF, 0xF, 0xFFFFF};

// The most values a list can hold: its record field's all-ones value means "absent".
constexpr std::size_t kListLimit[4] = {7, 7, 15, 1023};

// The largest value a record field can hold.
constexpr unsigned kMaxBlockChildren = 0x1FFF;
constexpr unsigned kMaxUnitLinks = 7;
constexpr unsigned kMaxLinkChildren = 1023;

bool Named(const xml::Node& node, std::u16string_view name) {
  return node.nodeType() == xml::NodeType::Element && node.nodeName() == name;
}

bool IsAttributeOne(const xml::Node& element, std::string_view name) { return element.getAttribute(name) == u"1"; }

std::u16string GetAttributeTextOrEmpty(const xml::Node& element, std::string_view name) {
  return element.getAttribute(name);
}

std::u16string FirstText(const xml::Node& element) {
  for (xml::Node child = element.firstChild(); child; child = child.nextSibling()) {
    if (child.nodeType() == xml::NodeType::Text) return child.nodeValue();
  }
  return {};
}

// The element children of one of the named kinds.
std::vector<xml::Node> ChildrenNamed(const xml::Node& element, std::u16string_view a, std::u16string_view b = {}) {
  std::vector<xml::Node> out;
  for (xml::Node child = element.firstChild(); child; child = child.nextSibling()) {
    if (Named(child, a) || (!b.empty() && Named(child, b))) out.push_back(child);
  }
  return out;
}

void AppendBytes(std::vector<std::uint8_t>& bytes, std::initializer_list<unsigned> values) {
  for (unsigned v : values) bytes.push_back(static_cast<std::uint8_t>(v & 0xFF));
}

void AppendWord(std::vector<std::uint8_t>& bytes, unsigned word) { AppendBytes(bytes, {word, word >> 8}); }

class RecordEncoder {
 public:
  explicit RecordEncoder(const CompactStringTable& table) : table_(table) {}

  // False when the element is beyond the form's limits.
  bool Encode(const xml::Node& element, int depth) {
    if (element.nodeType() != xml::NodeType::Element) return true;
    if (depth >= kMaxCompactDepth) return false;
    if (Named(element, u"mblock")) {
      return Group(element, kKindBlock, 3, kMaxBlockChildren, 0, ChildrenNamed(element, u"munit", u"marray"), depth);
    }
    if (Named(element, u"munit")) {
      const auto links = ChildrenNamed(element, u"mlink");
      if (links.size() > kMaxUnitLinks) return false;
      const unsigned flags = (IsAttributeOne(element, "italic") ? 0x08u : 0u) |
                             (IsAttributeOne(element, "bold") ? 0x10u : 0u) |
                             (IsAttributeOne(element, "entity") ? 0x20u : 0u) |
                             (IsAttributeOne(element, "error") ? 0x40u : 0u);
      const unsigned style = table_.IndexOf(kListStyle, GetAttributeTextOrEmpty(element, "style"), 7);
      const unsigned text = table_.IndexOf(kListText, FirstText(element), 1023);
      if (style > 7 || text > 1023) return false;
      AppendBytes(bytes_, {kKindUnit | flags});
      AppendWord(bytes_, style | static_cast<unsigned>(links.size()) << 3 | text << 6);
      return EncodeAll(links, depth);
    }
    if (Named(element, u"mlink")) {
      const unsigned type = table_.IndexOf(kListLinkType, GetAttributeTextOrEmpty(element, "type"), 7);
      if (type > 7) return false;
      return Group(element, kKindLink | type << 3, 6, kMaxLinkChildren, 0,
                   ChildrenNamed(element, u"munit", u"marray"), depth);
    }
    if (Named(element, u"marray")) {
      const unsigned type = table_.IndexOf(kListArray, GetAttributeTextOrEmpty(element, "type"), 15);
      const unsigned right = table_.IndexOf(kListArray, GetAttributeTextOrEmpty(element, "rightpar"), 15);
      if (type > 15 || right > 15) return false;
      return Group(element, kKindArray, 3, kMaxBlockChildren, 1 + (type | right << 4), ChildrenNamed(element, u"melem"),
                   depth);
    }
    if (Named(element, u"melem")) {
      return Group(element, kKindElem, 3, kMaxBlockChildren, 0, ChildrenNamed(element, u"munit", u"marray"), depth);
    }
    return true;  // another element (tex, the long names of version 2.4) writes nothing
  }

  std::vector<std::uint8_t>& Bytes() { return bytes_; }

 private:
  // A record of a word (with the child count at shift) and, when extra is not 0, the
  // byte extra - 1; then its children.
  bool Group(const xml::Node&, unsigned word, int shift, unsigned maxChildren, unsigned extra,
             const std::vector<xml::Node>& children, int depth) {
    if (children.size() > maxChildren) return false;
    AppendWord(bytes_, word | static_cast<unsigned>(children.size()) << shift);
    if (extra != 0) AppendBytes(bytes_, {extra - 1});
    return EncodeAll(children, depth);
  }

  bool EncodeAll(const std::vector<xml::Node>& children, int depth) {
    for (const xml::Node& child : children) {
      if (!Encode(child, depth + 1)) return false;
    }
    return true;
  }

  const CompactStringTable& table_;
  std::vector<std::uint8_t> bytes_;
};

class RecordDecoder {
 public:
  RecordDecoder(std::span<const std::uint8_t> bytes, std::size_t pos, const CompactStringTable& table,
                const xml::Document& document)
      : bytes_(bytes), pos_(pos), table_(table), document_(document) {}

  // Decodes one record and its children under parent; false when it is malformed.
  bool Decode(xml::Node parent, int depth) {
    if (depth >= kMaxCompactDepth || Remaining() < 2) return false;
    const unsigned byte0 = bytes_[pos_];
    const unsigned word = byte0 | static_cast<unsigned>(bytes_[pos_ + 1]) << 8;
    switch (byte0 & 7) {
      case kKindBlock:
        pos_ += 2;
        return Children(Append(parent, "mblock"), word >> 3, depth);
      case kKindUnit: {
        if (Remaining() < 3) return false;
        const unsigned data = bytes_[pos_ + 1] | static_cast<unsigned>(bytes_[pos_ + 2]) << 8;
        pos_ += 3;
        xml::Node unit = Append(parent, "munit");
        if ((byte0 & 0x20) != 0) unit.setAttribute("entity", "1");
        if ((byte0 & 0x08) != 0) unit.setAttribute("italic", "1");
        if ((byte0 & 0x10) != 0) unit.setAttribute("bold", "1");
        if (auto style = table_.ValueAt(kListStyle, data & 7)) unit.setAttribute(u"style", *style);
        if ((byte0 & 0x40) != 0) unit.setAttribute("error", "1");
        if (auto text = table_.ValueAt(kListText, data >> 6)) unit.appendChild(document_.createTextNode(*text));
        return Children(unit, (data >> 3) & 7, depth);
      }
      case kKindLink: {
        pos_ += 2;
        xml::Node link = Append(parent, "mlink");
        if (auto type = table_.ValueAt(kListLinkType, (word >> 3) & 7)) link.setAttribute(u"type", *type);
        return Children(link, word >> 6, depth);
      }
      case kKindArray: {
        if (Remaining() < 3) return false;
        const unsigned values = bytes_[pos_ + 2];
        pos_ += 3;
        xml::Node array = Append(parent, "marray");
        if (auto type = table_.ValueAt(kListArray, values & 15)) array.setAttribute(u"type", *type);
        if (auto right = table_.ValueAt(kListArray, values >> 4)) array.setAttribute(u"rightpar", *right);
        return Children(array, word >> 3, depth);
      }
      case kKindElem:
        pos_ += 2;
        return Children(Append(parent, "melem"), word >> 3, depth);
      default:
        return false;  // kinds 0, 6 and 7 never occur
    }
  }

 private:
  std::size_t Remaining() const { return bytes_.size() - pos_; }

  xml::Node Append(xml::Node parent, std::string_view name) {
    return parent.appendChild(document_.createElement(name));
  }

  bool Children(const xml::Node& element, unsigned count, int depth) {
    // Every record takes at least two bytes: a count the rest cannot hold is refused
    // before any of it is read.
    if (count > Remaining() / 2) return false;
    for (unsigned i = 0; i < count; ++i) {
      if (!Decode(element, depth + 1)) return false;
    }
    return true;
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t pos_;
  const CompactStringTable& table_;
  const xml::Document& document_;
};

}  // namespace

void CompactStringTable::FillFromElement(const xml::Node& element) {
  for (auto& list : lists) list.clear();
  auto add = [&](int list, const std::u16string& value) {
    if (!value.empty()) lists[list].push_back(text::Utf16ToCp932(value));
  };
  // A walk over the descendants without recursion: the element may come from anywhere.
  xml::Node node = element.firstChild();
  while (node) {
    if (node.nodeType() == xml::NodeType::Element) {
      if (Named(node, u"mlink") && node.hasAttribute("type")) add(kListLinkType, node.getAttribute("type"));
      if (Named(node, u"munit") && node.hasAttribute("style")) add(kListStyle, node.getAttribute("style"));
      if (Named(node, u"marray")) {
        add(kListArray, node.getAttribute("type"));
        add(kListArray, node.getAttribute("rightpar"));
      }
    } else if (node.nodeType() == xml::NodeType::Text && Named(node.parentNode(), u"munit")) {
      add(kListText, node.nodeValue());
    }
    xml::Node next = node.nodeType() == xml::NodeType::Element ? node.firstChild() : xml::Node();
    while (!next && node && !(node == element)) {
      next = node.nextSibling();
      if (!next) node = node.parentNode();
    }
    if (!next) break;
    node = next;
  }
  for (auto& list : lists) {
    std::sort(list.begin(), list.end());  // char_traits<char> orders by unsigned byte
    list.erase(std::unique(list.begin(), list.end()), list.end());
  }
}

std::optional<std::size_t> CompactStringTable::ReadFromBytes(std::span<const std::uint8_t> bytes) {
  for (auto& list : lists) list.clear();
  if (bytes.size() < 4) return std::nullopt;
  const std::uint32_t header = bytes[0] | static_cast<std::uint32_t>(bytes[1]) << 8 |
                               static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
  std::size_t pos = 4;
  for (int i = 0; i < 4; ++i) {
    const std::uint32_t count = header >> kHeaderShift[i] & kHeaderMask[i];
    // Each string takes at least its NUL: a count the rest cannot hold is refused.
    if (count > bytes.size() - pos) return std::nullopt;
    for (std::uint32_t k = 0; k < count; ++k) {
      const auto* begin = bytes.data() + pos;
      const auto* nul = static_cast<const std::uint8_t*>(std::memchr(begin, 0, bytes.size() - pos));
      if (nul == nullptr) return std::nullopt;
      lists[i].emplace_back(reinterpret_cast<const char*>(begin), static_cast<std::size_t>(nul - begin));
      pos += static_cast<std::size_t>(nul - begin) + 1;
    }
  }
  return pos;
}

std::uint32_t CompactStringTable::HeaderWord() const {
  std::uint32_t header = 0;
  for (int i = 0; i < 4; ++i) header |= (static_cast<std::uint32_t>(lists[i].size()) & kHeaderMask[i]) << kHeaderShift[i];
  return header;
}

unsigned CompactStringTable::IndexOf(int list, std::u16string_view value, unsigned absent) const {
  if (value.empty()) return absent;
  const std::string narrow = text::Utf16ToCp932(value);
  const auto& strings = lists[list];
  const auto it = std::lower_bound(strings.begin(), strings.end(), narrow);
  if (it == strings.end() || *it != narrow) return absent;
  return static_cast<unsigned>(it - strings.begin());
}

std::optional<std::u16string> CompactStringTable::ValueAt(int list, unsigned index) const {
  if (index >= lists[list].size()) return std::nullopt;
  return text::Cp932ToUtf16(lists[list][index]);
}

void CompactStringTable::AppendTo(std::vector<std::uint8_t>& bytes) const {
  const std::uint32_t header = HeaderWord();
  AppendBytes(bytes, {header, header >> 8, header >> 16, header >> 24});
  for (const auto& list : lists) {
    for (const auto& s : list) {
      bytes.insert(bytes.end(), s.begin(), s.end());
      bytes.push_back(0);
    }
  }
}

std::optional<std::vector<std::uint8_t>> EncodeMathBlockBytes(const xml::Node& element) {
  CompactStringTable table;
  table.FillFromElement(element);
  // A list may hold only as many values as its record field can name besides the all-ones
  // "absent" value (and its header field can count).
  for (int i = 0; i < 4; ++i) {
    if (table.lists[i].size() > kListLimit[i]) return std::nullopt;
  }
  RecordEncoder records(table);
  if (!records.Encode(element, 0)) return std::nullopt;
  if (records.Bytes().empty()) return std::vector<std::uint8_t>();
  std::vector<std::uint8_t> bytes;
  table.AppendTo(bytes);
  bytes.insert(bytes.end(), records.Bytes().begin(), records.Bytes().end());
  return bytes;
}

bool DecodeMathBlockBytes(std::span<const std::uint8_t> bytes, xml::Node* out) {
  CompactStringTable table;
  const auto start = table.ReadFromBytes(bytes);
  if (!start) return false;
  xml::Document document;
  document.setPreserveWhiteSpace(true);
  if (!document.loadXML(std::string_view("<root/>"))) return false;
  const xml::Node root = document.documentElement();
  RecordDecoder records(bytes, *start, table, document);
  if (!records.Decode(root, 0)) return false;
  const xml::Node first = root.firstChild();
  if (!first) return false;
  if (out != nullptr) *out = first;
  return true;
}

std::optional<std::string> EncodeMathBlockText(const xml::Node& element) {
  const auto bytes = EncodeMathBlockBytes(element);
  if (!bytes) return std::nullopt;
  if (bytes->empty()) return std::string();
  std::string text = Base64EncodeA(*bytes, 0);
  if (text.empty()) return std::nullopt;
  // What the form does not keep (other attributes, their order, other children) must
  // not be lost silently: the caller gets nothing rather than a different block.
  xml::Node decoded;
  const std::u16string wide(text.begin(), text.end());
  if (!DecodeMathBlockText(wide, &decoded) || decoded.xml() != element.xml()) return std::nullopt;
  return text;
}

bool DecodeMathBlockText(std::u16string_view text, xml::Node* out) {
  const std::vector<std::uint8_t> bytes = Base64DecodeToGlobal(text);
  if (bytes.empty()) return false;
  return DecodeMathBlockBytes(bytes, out);
}

char* OmlData_EncodingOML(const xml::Node* block) {
  try {
    if (block == nullptr || block->isNull()) return nullptr;
    const auto text = EncodeMathBlockText(*block);
    if (!text || text->empty()) return nullptr;
    auto* out = static_cast<char*>(std::calloc(text->size() + 1, 1));
    if (out == nullptr) return nullptr;
    std::memcpy(out, text->data(), text->size());
    return out;
  } catch (...) {
    return nullptr;
  }
}

int OmlData_DecodingOML(const char16_t* text, xml::Node* out) {
  if (text == nullptr || out == nullptr) return 0;
  return DecodeMathBlockText(std::u16string_view(text), out) ? 1 : 0;
}
