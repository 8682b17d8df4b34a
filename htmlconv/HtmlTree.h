// The page under construction: a small element tree written out as HTML5.
//
// The converter builds the page as a tree and serialises it itself, because a page is
// read by browsers, not by XML parsers: an element that is not void is always written
// with its end tag (an empty "<span/>" reads as an open start tag), text and attribute
// values are always escaped, and characters that HTML does not allow in a document
// (controls, lone surrogates, noncharacters) never reach the file. A comment child is
// written only inside `style` and `head`, and only when its text cannot end it early.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace htmlconv {

class HtmlNode {
 public:
  enum class Kind { Element, Text, Comment };

  static std::unique_ptr<HtmlNode> Element(std::string name);
  // Text is UTF-8; a no-break space (U+00A0) is written as &nbsp;.
  static std::unique_ptr<HtmlNode> Text(std::string text);
  static std::unique_ptr<HtmlNode> Comment(std::string text);

  Kind kind() const { return kind_; }
  const std::string& name() const { return name_; }
  void rename(std::string name) { name_ = std::move(name); }
  const std::string& text() const { return text_; }
  void appendText(std::string_view more) { text_ += more; }

  // Attributes keep the order they were first set in; setting one again replaces its value.
  void setAttribute(std::string_view name, std::string value);
  void removeAttribute(std::string_view name);
  const std::string* attribute(std::string_view name) const;
  const std::vector<std::pair<std::string, std::string>>& attributes() const { return attributes_; }

  // Takes the child; returns it.
  HtmlNode* append(std::unique_ptr<HtmlNode> child);
  HtmlNode* appendElement(std::string name) { return append(Element(std::move(name))); }
  // Text joins a text node that ends the children, so a run of characters stays one node.
  void appendText(std::string_view text, bool merge);
  const std::vector<std::unique_ptr<HtmlNode>>& children() const { return children_; }
  bool empty() const { return children_.empty(); }
  // Removes, at every depth, the elements of the named kinds that hold nothing (an
  // element emptied by a removal inside it goes too).
  void removeEmpty(const std::vector<std::string_view>& names);

 private:
  explicit HtmlNode(Kind kind) : kind_(kind) {}
  Kind kind_;
  std::string name_;
  std::string text_;
  std::vector<std::pair<std::string, std::string>> attributes_;
  std::vector<std::unique_ptr<HtmlNode>> children_;
};

// Elements written without an end tag, and never given children.
bool IsVoidElement(std::string_view name);

// The document type line followed by the element (UTF-8).
std::string SerializeHtmlDocument(const HtmlNode& root);
// One node and everything inside it.
void SerializeHtml(const HtmlNode& node, std::string& out);

// Text with the characters HTML does not allow in a document taken out: controls other
// than tab, line feed, carriage return and form feed; U+007F to U+009F; noncharacters.
// Ill-formed UTF-8 becomes U+FFFD.
std::string HtmlCleanText(std::string_view utf8);

}  // namespace htmlconv
