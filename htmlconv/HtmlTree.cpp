/*
 * Builds a page as a tree of owned nodes and writes it out as HTML text. Callers make nodes
 * through the static factories, attach them with append, and may prune with removeEmpty before
 * serialising. SerializeHtml then walks the tree depth first and appends to one shared output
 * string. Text and attribute values first pass through HtmlCleanText, which decodes and filters
 * the UTF-8, and then through Escape; the content of a style element is cleaned but not escaped.
 */
#include "htmlconv/HtmlTree.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace htmlconv {

namespace {

constexpr std::array<std::string_view, 14> kVoidElements = {"area",  "base", "br",   "col",   "embed",  "hr",    "img",
                                                            "input", "link", "meta", "param", "source", "track", "wbr"};

// The code point of the UTF-8 sequence at text[i] and its length; -1 when ill-formed.
std::pair<std::int32_t, std::size_t> DecodeUtf8(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  // Requires i to be inside the text. Each failure below reports length 1, so the caller always
  // advances and tries again at the next byte.
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  std::int32_t value = 0;
  // Leads C0 and C1 are left out because they could only start overlong forms of ASCII; two-byte
  // sequences therefore need no overlong test later.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
  } else {
    return {-1, 1};
  }
  if (i + length > text.size()) return {-1, 1};
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return {-1, 1};
    // Each continuation byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82, then 0x20AC.
    value = (value << 6) | (byte(i + k) & 0x3F);
  }
  const bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
  // The lead ranges still let some bad values through: E0 80 80 decodes to 0, ED A0 80 to the
  // surrogate 0xD800, and F4 90 80 80 to 0x110000.
  if (overlong || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return {-1, 1};
  return {value, length};
}

bool AllowedInDocument(std::int32_t c) {
  if (c < 0x20) return c == '\t' || c == '\n' || c == '\r' || c == '\f';
  if (c >= 0x7F && c <= 0x9F) return false;
  if (c >= 0xFDD0 && c <= 0xFDEF) return false;
  // Matches the last two code points of every plane, for example U+FFFE and U+1FFFF.
  if ((c & 0xFFFE) == 0xFFFE) return false;
  return true;
}

void Escape(std::string_view text, bool attribute, std::string& out) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += attribute ? "&quot;" : "\"";
        break;
      default:
        // Compares the two UTF-8 bytes of U+00A0. C2 is only ever a lead byte in well-formed text,
        // so the pair cannot match across two characters; the extra step of i skips the second
        // byte.
        if (c == '\xC2' && i + 1 < text.size() && text[i + 1] == '\xA0') {
          out += "&nbsp;";
          ++i;
        } else {
          out += c;
        }
    }
  }
}

// Raw text of a `style` element may hold neither the start of an end tag nor, inside
// the comment we wrap it in, the end of that comment.
bool SafeStyleText(std::string_view text) {
  return text.find('<') == std::string_view::npos && text.find("--") == std::string_view::npos;
}

}  // namespace

std::unique_ptr<HtmlNode> HtmlNode::Element(std::string name) {
  // The constructor is private, so std::make_unique cannot reach it and the node is created with
  // new.
  std::unique_ptr<HtmlNode> node(new HtmlNode(Kind::Element));
  node->name_ = std::move(name);
  return node;
}

std::unique_ptr<HtmlNode> HtmlNode::Text(std::string text) {
  std::unique_ptr<HtmlNode> node(new HtmlNode(Kind::Text));
  node->text_ = std::move(text);
  return node;
}

std::unique_ptr<HtmlNode> HtmlNode::Comment(std::string text) {
  std::unique_ptr<HtmlNode> node(new HtmlNode(Kind::Comment));
  node->text_ = std::move(text);
  return node;
}

void HtmlNode::setAttribute(std::string_view name, std::string value) {
  for (auto& [key, old] : attributes_) {
    if (key == name) {
      old = std::move(value);
      return;
    }
  }
  attributes_.emplace_back(std::string(name), std::move(value));
}

void HtmlNode::removeAttribute(std::string_view name) {
  std::erase_if(attributes_, [&](const auto& a) { return a.first == name; });
}

// The pointer refers into the attribute vector, so setting a new attribute or removing one can
// invalidate it. Null means the attribute is not there, which differs from an empty value.
const std::string* HtmlNode::attribute(std::string_view name) const {
  for (const auto& [key, value] : attributes_) {
    if (key == name) return &value;
  }
  return nullptr;
}

HtmlNode* HtmlNode::append(std::unique_ptr<HtmlNode> child) {
  children_.push_back(std::move(child));
  // The returned pointer survives growth of the vector, since only the owning pointers move. It
  // dies with the node, for instance when removeEmpty drops it. The child must not be null,
  // because the tree walks dereference it.
  return children_.back().get();
}

// Adds to the children, unlike the one-argument overload, which extends this node's own text.
void HtmlNode::appendText(std::string_view text, bool merge) {
  if (text.empty()) return;
  if (merge && !children_.empty() && children_.back()->kind_ == Kind::Text) {
    children_.back()->text_ += text;
    return;
  }
  append(Text(std::string(text)));
}

void HtmlNode::removeEmpty(const std::vector<std::string_view>& names) {
  // Children go first, so an element emptied here is seen as empty by the erase below: with "span"
  // and "p" named, a p holding only an empty span vanishes entirely. With only "p" named, the span
  // stays and keeps it. Attributes do not count as content, and the node the call starts on is
  // never removed itself.
  for (auto& child : children_) {
    if (child->kind_ == Kind::Element) child->removeEmpty(names);
  }
  std::erase_if(children_, [&](const std::unique_ptr<HtmlNode>& child) {
    return child->kind_ == Kind::Element && child->children_.empty() &&
           std::find(names.begin(), names.end(), child->name_) != names.end();
  });
}

bool IsVoidElement(std::string_view name) {
  return std::find(kVoidElements.begin(), kVoidElements.end(), name) != kVoidElements.end();
}

std::string HtmlCleanText(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const auto [c, length] = DecodeUtf8(utf8, i);
    if (c < 0) {
      // These three bytes are U+FFFD in UTF-8. One is written per rejected byte, so a sequence cut
      // off after two bytes gives two.
      out += "\xEF\xBF\xBD";
    } else if (AllowedInDocument(c)) {
      out.append(utf8.substr(i, length));
    }
    i += length;
  }
  return out;
}

void SerializeHtml(const HtmlNode& node, std::string& out) {
  switch (node.kind()) {
    case HtmlNode::Kind::Text:
      Escape(HtmlCleanText(node.text()), false, out);
      return;
    case HtmlNode::Kind::Comment:
      if (SafeStyleText(node.text()) && node.text().find('>') == std::string::npos) {
        out += "<!--";
        out += HtmlCleanText(node.text());
        out += "-->";
      }
      return;
    case HtmlNode::Kind::Element:
      break;
  }
  out += '<';
  // Element and attribute names are written as they stand, so they must already be valid HTML
  // names in lower case for the void and style tests to match.
  out += node.name();
  for (const auto& [name, value] : node.attributes()) {
    out += ' ';
    out += name;
    out += "=\"";
    Escape(HtmlCleanText(value), true, out);
    out += '"';
  }
  out += '>';
  // Returning here means that children given to a void element are not written.
  if (IsVoidElement(node.name())) return;
  if (node.name() == "style") {
    // Raw text: nothing is escaped, so only what cannot end the element goes in.
    for (const auto& child : node.children()) {
      // Cleaning comes before the check because it can join characters: a hyphen, a control
      // character and another hyphen turn into "--".
      const std::string text = HtmlCleanText(child->text());
      if (child->kind() == HtmlNode::Kind::Element || !SafeStyleText(text)) continue;
      if (child->kind() == HtmlNode::Kind::Comment) {
        out += "<!--" + text + "-->";
      } else {
        out += text;
      }
    }
  } else {
    for (const auto& child : node.children()) SerializeHtml(*child, out);
  }
  out += "</";
  out += node.name();
  out += '>';
}

std::string SerializeHtmlDocument(const HtmlNode& root) {
  std::string out = "<!DOCTYPE html>\r\n";
  SerializeHtml(root, out);
  out += "\r\n";
  return out;
}

}  // namespace htmlconv
