#include "platform/converter/ExportSource.h"

#include <string_view>

#include "platform/xml/TreeWalk.h"

namespace converter {

xml::Node ExportRoot(const xml::Document& document) {
  const xml::Node root = document.isNull() ? xml::Node() : document.documentElement();
  if (root.isNull() || xml::NestsDeeperThan(root, xml::kMaxElementDepth)) return {};
  const xml::Node body = root.selectSingleNode(std::string_view("body"));
  return body.isNull() ? root : body;
}

}  // namespace converter
