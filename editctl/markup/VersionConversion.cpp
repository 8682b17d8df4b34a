#include "editctl/markup/VersionConversion.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editctl/base/DomHelpers.h"
#include "editctl/base/Format.h"
#include "editctl/base/OmlVersion.h"
#include "platform/xml/NodeList.h"
#include "platform/xml/TreeWalk.h"

namespace {

// An old-scale millimetre is 4/3 of a new-scale one.
constexpr double kSizeFactor = 1.3333333333333333;
constexpr std::u16string_view kMillimetres = u"mm";

enum class Scale { ToNew, ToOld };

// The root that carries the version, or null.
xml::Node VersionedRoot(const xml::Document& document) {
  if (document.isNull()) return xml::Node();
  return document.selectSingleNode(std::string_view("/OrvaneDocument[@version]"));
}

// The version text that stamps code in the given form; empty when the form has none the
// converters accept back ("3.1" is refused as a source, so it is never written).
std::u16string_view StampText(int code, bool sectioned) {
  if (sectioned && code == oml::kVersion24) return {};
  for (const oml::VersionForm& form : oml::kVersionForms) {
    if (form.code == code && form.sectioned == sectioned) return form.text;
  }
  return {};
}

// A size text split into its leading decimal number (point as separator, whatever the
// process locale) and the unit after it. A text that does not begin with a number is
// 0 with the whole text as unit. No value when the number does not fit a double: such
// a size is left as it stands.
struct SizeText {
  double value = 0;
  std::u16string unit;
};

std::optional<SizeText> SplitSize(const std::u16string& text) {
  std::string ascii;
  for (char16_t c : text) {
    if (c >= 0x80) break;
    ascii.push_back(static_cast<char>(c));
  }
  std::size_t start = 0;
  while (start < ascii.size() && (ascii[start] == ' ' || ascii[start] == '\t')) ++start;
  const bool plus = start < ascii.size() && ascii[start] == '+';
  double value = 0;
  const char* first = ascii.data() + start + (plus ? 1 : 0);
  const auto [end, error] = std::from_chars(first, ascii.data() + ascii.size(), value);
  if (error == std::errc::invalid_argument || (plus && first < end && *first == '-')) return SizeText{0, text};
  if (error != std::errc() || !std::isfinite(value)) return std::nullopt;
  return SizeText{value, text.substr(static_cast<std::size_t>(end - ascii.data()))};
}

// The pictures a change of version rescales: those of the body, below a child of the
// root named body.
std::vector<xml::Node> BodyPictures(const xml::Document& document, const std::vector<xml::Node>& pictures) {
  std::vector<xml::Node> body;
  const xml::Node root = document.documentElement();
  if (root.isNull() || !root.isElementNamed(u"OrvaneDocument")) return body;
  for (const xml::Node& picture : pictures) {
    xml::Node top = picture;
    while (!top.parentNode().isNull() && top.parentNode() != root) top = top.parentNode();
    if (top.parentNode() == root && top != picture && top.isElementNamed(u"body")) body.push_back(picture);
  }
  return body;
}

// What a change of version rewrites, found in one walk of the document (a large one
// takes a while to walk) unless the caller found it.
VersionedParts FindVersionedParts(const xml::Document& document, const VersionedParts* found) {
  VersionedParts parts;
  if (found != nullptr) {
    parts.pictures = BodyPictures(document, found->pictures);
    parts.firstComment = found->firstComment;
    return parts;
  }
  parts.firstComment = xml::ForEachElementNamedNotingFirstComment(
      document.asNode(), {"img"}, [&](const xml::Node& picture) { parts.pictures.push_back(picture); });
  parts.pictures = BodyPictures(document, parts.pictures);
  return parts;
}

// An element without a namespace, as a path of plain names selects it.
bool PlainNamed(const xml::Node& element, std::u16string_view name) {
  return element.nodeType() == xml::NodeType::Element && element.isElementNamed(name) && element.namespaceURI().empty();
}

// Rescales the "mm" sizes of the pictures. skipZero: a size of 0 is left as written;
// otherwise it is rewritten as "0mm". A missing attribute never reads as millimetres,
// so no attribute is added.
void ScalePictureSizes(const std::vector<xml::Node>& pictures, Scale scale, bool skipZero) {
  for (xml::Node picture : pictures) {
    for (const std::string_view name : {std::string_view("width"), std::string_view("height")}) {
      const std::optional<SizeText> size = SplitSize(ReadAttributeText(picture, name));
      if (!size || size->unit != kMillimetres || (skipZero && size->value == 0)) continue;
      const double scaled = scale == Scale::ToNew ? size->value / kSizeFactor : size->value * kSizeFactor;
      if (!std::isfinite(scaled)) continue;
      picture.setAttribute(std::u16string(name.begin(), name.end()), FormatNumberWithUnit(scaled, kMillimetres));
    }
  }
}

void StampVersion(xml::Node root, const xml::Node& firstComment, std::u16string_view text) {
  root.setAttribute(oml::kAttrVersion, text);
  UpdateVersionCommentIn(firstComment, text);
}

// The root's version as a number; 0 when it is not a positive finite number.
double VersionNumber(const xml::Node& root) {
  const double version = ReadAttributeDouble(root, "version", 0);
  return std::isfinite(version) && version > 0 ? version : 0;
}

}  // namespace

void NoteVersionedPart(VersionedParts& parts, const xml::Node& element) {
  if (element.isElementNamed(u"img")) {
    parts.pictures.push_back(element);
  } else if (!parts.sectioned && PlainNamed(element, u"section")) {
    // As the path "/OrvaneDocument/body/section" selects it.
    const xml::Node body = element.parentNode();
    const xml::Node root = body.isNull() ? xml::Node() : body.parentNode();
    parts.sectioned = PlainNamed(body, u"body") && PlainNamed(root, u"OrvaneDocument") &&
                      root.parentNode().nodeType() == xml::NodeType::Document;
  }
}

int Qlt_OmlConvert(const xml::Document& document, int target, const VersionedParts* found) {
  xml::Node root = VersionedRoot(document);
  if (root.isNull()) return 0;
  const double version = VersionNumber(root);
  if (version == 0) return 0;
  const bool sectioned = found != nullptr ? found->sectioned : oml::IsSectionedDocument(root);
  const double tenths = std::round(version * 10);
  int source = oml::kVersionUnknown;
  if (!sectioned && tenths == 24) source = oml::kVersion24;
  if (!sectioned && tenths == 25) source = oml::kVersion25;
  if (!sectioned && tenths == 26) source = oml::kVersion26;
  if (sectioned && tenths == 32) source = oml::kVersion25;
  if (sectioned && tenths == 33) source = oml::kVersion26;
  if (source == oml::kVersionUnknown || source == target) return 0;
  // 2.4 and 2.5 share the scale and the converters keep their version texts apart.
  if ((source == oml::kVersion24 || source == oml::kVersion25) &&
      (target == oml::kVersion24 || target == oml::kVersion25)) {
    return 0;
  }
  // Decided before any size changes: a conversion that cannot stamp its version would
  // leave rescaled sizes under the old version, and a second call would scale again.
  const std::u16string_view stamp = StampText(target, sectioned);
  if (stamp.empty()) return 0;
  const VersionedParts parts = FindVersionedParts(document, found);
  ScalePictureSizes(parts.pictures, target == oml::kVersion26 ? Scale::ToNew : Scale::ToOld, false);
  StampVersion(root, parts.firstComment, stamp);
  return 1;
}

int Qlt_OmlxConvert(const xml::Document& document, int code) {
  return Qlt_OmlConvert(document, code == oml::kOmlxVersion33 ? oml::kVersion26 : oml::kVersion25);
}

int Qlt_OmlUpdate(const xml::Document& document) {
  xml::Node root = VersionedRoot(document);
  if (root.isNull()) return 0;
  const double version = VersionNumber(root);
  if (version == 0) return 0;
  if ((version > 2.5 && version < 3.0) || (version > 3.2 && version < 4.0)) return 0;
  // Only a version that is stamped anew may be rescaled (see the header).
  std::u16string_view stamp;
  if (version >= 2.0 && version < 2.6) stamp = StampText(oml::kVersion26, false);
  if (version >= 3.0 && version < 3.3) stamp = StampText(oml::kVersion26, true);
  if (stamp.empty()) return 0;
  const VersionedParts parts = FindVersionedParts(document, nullptr);
  ScalePictureSizes(parts.pictures, Scale::ToNew, true);
  StampVersion(root, parts.firstComment, stamp);
  return 1;
}
