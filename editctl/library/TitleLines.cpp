#include "editctl/library/TitleLines.h"

#include <string_view>

#include "editctl/base/DomHelpers.h"
#include "platform/text/CharClass.h"

bool Qlt_IsTitleLine(const xml::Node& node) {
  if (node.isNull() || node.nodeType() != xml::NodeType::Element || node.nodeName() != u"p") return false;
  if (!node.hasChildNodes()) return false;
  const std::u16string style = ReadAttributeText(node, "style");
  if (style == u"ページ番号" || text::EqualsIgnoreCase(style, u"PageNumber")) return false;
  const std::size_t children = node.childNodes().length();
  const std::size_t htmlSpans = node.selectNodes(std::string_view("span[@type='html']")).length();
  return children != htmlSpans;
}

int Qlt_GetTitleLine(const xml::Node& section, xml::Node* line, int* index) {
  if (index != nullptr) *index = -1;
  if (section.isNull() || section.nodeType() != xml::NodeType::Element || section.nodeName() != u"section")
    return 0;
  const xml::NodeList lines = section.selectNodes(std::string_view("./contents/p"));
  const xml::Node styled =
      section.selectSingleNode(std::string_view("./contents/p[(@style='タイトル')||(@style='Title')]"));
  // The styled title is one of the lines; its position is found by comparing handles,
  // so the caller's lines are never marked.
  for (std::size_t i = 0; i < lines.length(); ++i) {
    const xml::Node candidate = lines.item(i);
    if (styled ? candidate == styled : Qlt_IsTitleLine(candidate)) {
      if (line != nullptr) *line = candidate;
      if (index != nullptr) *index = static_cast<int>(i);
      return 1;
    }
  }
  return 0;
}
