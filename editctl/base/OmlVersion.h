// Markup versions: the `version` texts of OrvaneDocument, their codes and the two
// name forms they choose. Beneath both the markup readers and writers (OmlMarkup.h,
// which includes this) and the templates that make new documents (OmlTemplates.h).
#pragma once

#include <array>
#include <string_view>

#include "platform/xml/Node.h"

namespace oml {

inline constexpr std::u16string_view kAttrVersion = u"version";

inline constexpr int kVersion24 = 240;
inline constexpr int kVersion25 = 250;
inline constexpr int kVersion26 = 260;
inline constexpr int kVersionUnknown = -1;
// Codes of the sectioned form as its own query reports them.
inline constexpr int kOmlxVersion32 = 320;
inline constexpr int kOmlxVersion33 = 330;

struct VersionForm {
  std::u16string_view text;  // the value of OrvaneDocument/@version
  int code;
  bool sectioned;
};

// In the order the version text is compared.
inline constexpr std::array<VersionForm, 6> kVersionForms{{
    {u"2.4", kVersion24, false},
    {u"3.1", kVersion24, true},
    {u"2.5", kVersion25, false},
    {u"3.2", kVersion25, true},
    {u"2.6", kVersion26, false},
    {u"3.3", kVersion26, true},
}};

// The code of a version text (compared exactly); -1 for any other text.
int VersionCodeOfText(std::u16string_view text);
// The code of the document that holds `node`, from "/OrvaneDocument/@version"; -1 when
// the node is null, there is no such root or attribute, or the text is not a version.
int GetMarkupVersionCode(const xml::Node& node);
// The sectioned form: the document has "/OrvaneDocument/body/section".
bool IsSectionedDocument(const xml::Node& node);
// Writers use the long math names and upper-case link types only for code 240.
constexpr bool UsesLongNames(int versionCode) { return versionCode == kVersion24; }

}  // namespace oml
