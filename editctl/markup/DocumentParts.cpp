#include "editctl/markup/DocumentParts.h"

#include <algorithm>
#include <string>

#include "editctl/markup/MarkupReader.h"
#include "editctl/markup/OmlMarkup.h"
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

std::vector<LoadProblem> DocumentWarnings(const xml::Node& node) {
  std::vector<LoadProblem> problems;
  if (node.isNull()) return problems;
  const xml::Document doc =
      node.nodeType() == xml::NodeType::Document ? xml::Document::fromNode(node) : node.ownerDocument();
  if (doc.isNull()) return problems;
  for (const std::u16string& warning : doc.warnings()) problems.push_back(LoadProblem{"", -1, text::Utf16ToUtf8(warning)});
  return problems;
}
