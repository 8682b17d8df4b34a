#include "editctl/markup/DocumentParts.h"

#include <algorithm>
#include <string>

#include "editctl/markup/MarkupReader.h"
#include "editctl/markup/OmlMarkup.h"
#include "editctl/model/CodeTableServices.h"
#include "platform/text/Encoding.h"
#include "platform/xml/Document.h"

namespace {

// The OrvaneDocument root of a document node; null for anything else.
xml::Node RootOfDocument(const xml::Node& node) {
  if (node.isNull() || node.nodeType() != xml::NodeType::Document) return {};
  const xml::Document doc = xml::Document::fromNode(node);
  if (doc.isNull()) return {};
  const xml::Node root = doc.documentElement();
  if (root.isNull() || root.nodeName() != oml::kOrvaneDocument) return {};
  return root;
}

// The descendants of root of one node type, in document order, without recursion.
std::vector<xml::Node> DescendantsOfType(const xml::Node& root, xml::NodeType type) {
  std::vector<xml::Node> out;
  xml::Node n = root.firstChild();
  while (!n.isNull()) {
    if (n.nodeType() == type) out.push_back(n);
    if (n.nodeType() == xml::NodeType::Element && !n.firstChild().isNull()) {
      n = n.firstChild();
      continue;
    }
    while (!n.isNull() && n != root && n.nextSibling().isNull()) n = n.parentNode();
    if (n.isNull() || n == root) break;
    n = n.nextSibling();
  }
  return out;
}

}  // namespace

std::vector<xml::Node> ElementChildren(const xml::Node& parent) {
  std::vector<xml::Node> out;
  if (parent.isNull()) return out;
  for (xml::Node child = parent.firstChild(); !child.isNull(); child = child.nextSibling()) {
    if (child.nodeType() == xml::NodeType::Element) out.push_back(child);
  }
  return out;
}

DocumentParts FindDocumentParts(const xml::Node& node, int bodyIndex) {
  DocumentParts parts;
  if (node.isNull()) return parts;
  if (node.nodeType() == xml::NodeType::Element && node.nodeName() == oml::kBody) {
    parts.body = node;
    return parts;
  }
  int seen = 0;
  for (const xml::Node& child : ElementChildren(RootOfDocument(node))) {
    if (child.nodeName() == oml::kHead && parts.head.isNull()) parts.head = child;
    if (child.nodeName() == oml::kBody && bodyIndex >= 0 && seen++ == bodyIndex) parts.body = child;
  }
  return parts;
}

int ConvertYomiRubyToSpans(xml::Node body) {
  if (body.isNull()) return 0;
  // Found first, converted after: a conversion moves nodes. The selection walks the body
  // inside the DOM library; only the rubies it finds come out as handles (this runs over
  // the whole body on every load).
  std::vector<xml::Node> rubies;
  const xml::NodeList found = body.selectNodes(std::string_view(".//ruby"));
  for (std::size_t i = 0; i < found.length(); ++i) {
    xml::Node ruby = found.item(i);
    const std::u16string type = ruby.getAttribute(oml::kAttrType);
    if (std::find(oml::kRubyReadingTypes.begin(), oml::kRubyReadingTypes.end(), type) != oml::kRubyReadingTypes.end()) {
      rubies.push_back(std::move(ruby));
    }
  }
  int converted = 0;
  for (xml::Node& ruby : rubies) {
    const xml::Node base = markup_read::FirstChildNamed(ruby, oml::kRubyBase);
    const xml::Node reading = markup_read::FirstChildNamed(ruby, oml::kRubyText);
    xml::Node parent = ruby.parentNode();
    if (base.isNull() || reading.isNull() || parent.isNull()) continue;  // kept as it stands
    xml::Node span = ruby.ownerDocument().createElement(oml::kSpan);
    while (!base.firstChild().isNull()) span.appendChild(base.firstChild());
    span.setAttribute(oml::kAttrYomi, reading.text());
    parent.replaceChild(span, ruby);
    ++converted;
  }
  return converted;
}

int ExpandDeclaredEntities(xml::Node root) {
  if (root.isNull()) return 0;
  // Without a document type nothing is declared: a reference would not have parsed.
  const xml::Document owner = root.ownerDocument();
  if (owner.isNull() || owner.doctype().isNull()) return 0;
  // Attribute values are plain text: each one written with a reference takes its text.
  std::vector<xml::Node> elements = DescendantsOfType(root, xml::NodeType::Element);
  elements.push_back(root);
  for (xml::Node& element : elements) {
    for (const xml::Node& attribute : element.attributes()) {
      if (attribute.xml().find(u'&') == std::u16string::npos) continue;
      element.setAttribute(attribute.nodeName(), attribute.nodeValue());
    }
  }
  std::vector<xml::Node> references;
  for (const xml::Node& n : DescendantsOfType(root, xml::NodeType::EntityReference)) {
    const std::string name = text::Utf16ToUtf8(n.nodeName());
    if (name == "nbsp" || name == "Return" || name == "NewLine") continue;
    if (FindEntity(name.c_str(), 0, 0, nullptr, 0) != nullptr || FindEntity(name.c_str(), 0, 0, nullptr, 1) != nullptr) {
      continue;
    }
    references.push_back(n);
  }
  int replaced = 0;
  for (xml::Node& reference : references) {
    const std::u16string value = reference.text();
    xml::Node parent = reference.parentNode();
    if (parent.isNull()) continue;
    if (value.empty()) {
      parent.removeChild(reference);  // no text, or its text was cut
    } else {
      parent.replaceChild(reference.ownerDocument().createTextNode(value), reference);
    }
    ++replaced;
  }
  return replaced;
}

int MarkBackslashesAsYen(xml::Node root) {
  if (root.isNull()) return 0;
  // The elements whose own text is paragraph text.
  static constexpr std::u16string_view kTextHolders[] = {
      oml::kParagraph, oml::kItalicRun, oml::kBoldRun, oml::kUnderlineRun, oml::kStrikeRun, oml::kSup, oml::kSub,
      oml::kTex,       oml::kSpan,      oml::kYomi,    oml::kAnchor,       oml::kRubyBase,  oml::kBox};
  std::vector<xml::Node> texts;
  for (const xml::Node& text : DescendantsOfType(root, xml::NodeType::Text)) {
    if (text.nodeValue().find(u'\\') == std::u16string::npos) continue;
    const xml::Node parent = text.parentNode();
    if (parent.isNull()) continue;
    const std::u16string name = parent.nodeName();
    if (std::find(std::begin(kTextHolders), std::end(kTextHolders), name) != std::end(kTextHolders)) texts.push_back(text);
  }
  int turned = 0;
  for (xml::Node& text : texts) {
    const std::u16string value = text.nodeValue();
    xml::Node parent = text.parentNode();
    xml::Document doc = text.ownerDocument();
    std::size_t start = 0;
    while (start <= value.size()) {
      const std::size_t slash = std::min(value.find(u'\\', start), value.size());
      if (slash > start) parent.insertBefore(doc.createTextNode(std::u16string_view(value).substr(start, slash - start)), text);
      if (slash == value.size()) break;
      xml::Node yen = doc.createElement(oml::kChar);
      yen.setAttribute(oml::kAttrEntity, u"1");
      yen.setText(u"yen");
      parent.insertBefore(yen, text);
      ++turned;
      start = slash + 1;
    }
    parent.removeChild(text);
  }
  return turned;
}

std::vector<LoadProblem> DocumentWarnings(const xml::Node& node) {
  std::vector<LoadProblem> problems;
  if (node.isNull()) return problems;
  const xml::Document doc =
      node.nodeType() == xml::NodeType::Document ? xml::Document::fromNode(node) : node.ownerDocument();
  if (doc.isNull()) return problems;
  for (const std::u16string& warning : doc.warnings()) problems.push_back(LoadProblem{"", -1, text::Utf16ToUtf8(warning)});
  return problems;
}
