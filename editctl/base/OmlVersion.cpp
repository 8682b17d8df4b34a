#include "editctl/base/OmlVersion.h"

namespace oml {

int VersionCodeOfText(std::u16string_view text) {
  for (const VersionForm& form : kVersionForms)
    if (form.text == text) return form.code;
  return kVersionUnknown;
}

int GetMarkupVersionCode(const xml::Node& node) {
  if (node.isNull()) return kVersionUnknown;
  const xml::Node version = node.selectSingleNode(std::string_view("/OrvaneDocument/@version"));
  if (version.isNull()) return kVersionUnknown;
  return VersionCodeOfText(version.nodeValue());
}

bool IsSectionedDocument(const xml::Node& node) {
  if (node.isNull()) return false;
  return !node.selectSingleNode(std::string_view("/OrvaneDocument/body/section")).isNull();
}

}  // namespace oml
