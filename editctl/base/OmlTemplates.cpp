#include "editctl/base/OmlTemplates.h"

#include <charconv>
#include <system_error>

#include "editctl/base/DataFiles.h"
#include "editctl/base/OmlTemplateDataEn.h"
#include "editctl/base/OmlTemplateDataJa.h"
#include "editctl/base/OmlVersion.h"
#include "platform/text/Encoding.h"
#include "platform/ui/MessageBox.h"
#include "platform/win/UiText.h"

namespace {

// Process-wide, touched on the host's user-interface thread only.
struct TemplateState {
  int currentVersion = oml::kVersion26;
  std::filesystem::path folder;
  std::string fileNameResult;  // what Qlt_GetOrvaneDocFileName hands out
};

TemplateState& State() {
  static TemplateState state;
  return state;
}

constexpr char16_t kParseErrorCaption[] = u"Sayvane";
// Caption of a DOM failure's box: the failing component, as the error's source.
constexpr char16_t kDomErrorCaption[] = u"XML DOM";

std::u16string ReplaceAll(std::u16string text, std::u16string_view from, std::u16string_view to) {
  for (std::size_t at = text.find(from); at != std::u16string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

bool NeedsWriting(const std::filesystem::path& path, std::optional<std::filesystem::file_time_type> libraryTime) {
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return true;
  if (!libraryTime) return false;
  const auto written = std::filesystem::last_write_time(path, error);
  return !error && written < *libraryTime;
}

// The leading decimal number of a text (optional sign); 0 when it has none.
long LeadingInt(std::u16string_view text) {
  std::string ascii;
  for (std::size_t i = 0; i < text.size() && ascii.size() < 12; ++i) {
    const char16_t c = text[i];
    if ((c >= u'0' && c <= u'9') || (i == 0 && (c == u'-' || c == u'+'))) ascii.push_back(static_cast<char>(c));
    else break;
  }
  if (!ascii.empty() && ascii[0] == '+') ascii.erase(0, 1);
  long value = 0;
  std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
  return value;
}

void ShowParseError(const xml::ParseError& error) {
  std::u16string message = error.reason;
  message += u"\n";
  message += error.srcText;
  MessageBoxW(nullptr, message.c_str(), kParseErrorCaption, MB_ICONERROR | MB_TASKMODAL | MB_TOPMOST);
}

// The first comment in document order, never one of the document type declaration
// (the 2.4 template's entity group comments are not part of the document's content).
xml::Node FirstDocumentComment(const xml::Document& document) {
  for (const xml::Node& comment : document.selectNodes(std::string_view("//comment()")))
    if (comment.parentNode().nodeType() != xml::NodeType::DocumentType) return comment;
  return {};
}

// Steps of a new document after the parse: the 2.6 rewrite of the 2.5 template.
void RewriteForVersion26(const xml::Document& document) {
  xml::Node root = document.documentElement();
  if (!root.isNull()) root.setAttribute(oml::kAttrVersion, u"2.6");
  xml::Node comment = FirstDocumentComment(document);
  if (comment.isNull()) return;
  const std::u16string text = comment.nodeValue();
  if (text.find(u"Version 2.5") == std::u16string::npos) return;
  comment.setNodeValue(std::u16string_view(ReplaceAll(text, u"Version 2.5", u"Version 2.6")));
}

}  // namespace

std::string_view EmbeddedTemplate(std::string_view fileName, bool japanese) {
  const SayvaneEmbeddedModule& module = japanese ? oml_templates_ja::kModule : oml_templates_en::kModule;
  for (std::size_t i = 0; i < module.count; ++i)
    if (fileName == module.files[i].name)
      return {reinterpret_cast<const char*>(module.files[i].data), module.files[i].size};
  return {};
}

bool WriteTemplateFiles(const std::filesystem::path& folder, bool japanese,
                        std::optional<std::filesystem::file_time_type> libraryTime) {
  bool ok = true;
  for (std::string_view name : {kOrvane24DocFileName, kOrvane25DocFileName}) {
    const std::filesystem::path path = folder / name;
    if (NeedsWriting(path, libraryTime)) ok = WriteFileWhole(path, EmbeddedTemplate(name, japanese)) && ok;
  }
  return ok;
}

void SetTemplateFolder(const std::filesystem::path& folder) { State().folder = folder; }

std::string TemplatePathOfCurrentVersion() {
  const TemplateState& state = State();
  if (state.folder.empty()) return {};
  const std::string_view name =
      state.currentVersion == oml::kVersion24 ? kOrvane24DocFileName : kOrvane25DocFileName;
  return (state.folder / name).string();
}

void ResetOmlTemplateState() { State() = TemplateState(); }

bool IsMarkupVersion(int versionCode) {
  return versionCode == oml::kVersion24 || versionCode == oml::kVersion25 || versionCode == oml::kVersion26;
}

std::string OmlVersionSettingText(int versionCode) {
  if (versionCode == oml::kVersion25) return "2.5";
  if (versionCode == oml::kVersion24) return "2.4";
  return "2.6";
}

int OmlVersionFromSettingText(std::u16string_view text) {
  // The leading decimal number, point as separator, whatever the process locale.
  std::string ascii;
  std::size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ascii.push_back(static_cast<char>(text[i++]));
  for (; i < text.size() && ((text[i] >= u'0' && text[i] <= u'9') || text[i] == u'.'); ++i)
    ascii.push_back(static_cast<char>(text[i]));
  double value = 0;
  const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
  if (error != std::errc() || end == ascii.data()) return oml::kVersion26;  // no number: the default
  // from_chars rounds as the literals do, so "2.5" and "2.6" fall on the bounds.
  if (value < 2.5) return oml::kVersion24;
  if (value < 2.6) return oml::kVersion25;
  return oml::kVersion26;
}

extern "C" {

int Qlt_GetCurrentOmlVersion() { return State().currentVersion; }

int Qlt_SetCurrentOmlVersion(int version) {
  if (!IsMarkupVersion(version)) return 0;
  State().currentVersion = version;
  return version;
}

int Qlt_GetCurrentOmlxVersion() {
  return State().currentVersion == oml::kVersion26 ? oml::kOmlxVersion33 : oml::kOmlxVersion32;
}

int Qlt_SetCurrentOmlxVersion(int version) {
  State().currentVersion = version == oml::kOmlxVersion33 ? oml::kVersion26 : oml::kVersion25;
  return Qlt_GetCurrentOmlxVersion();
}

int Qlt_IsOML25() { return State().currentVersion != oml::kVersion24 ? 1 : 0; }

const char* Qlt_GetOrvaneDocFileName() {
  State().fileNameResult = TemplatePathOfCurrentVersion();
  return State().fileNameResult.c_str();
}

}  // extern "C"

int Qlt_GetOmlVersion(const xml::Node& document) { return oml::GetMarkupVersionCode(document); }

int Qlt_GetOmlxVersion(const xml::Node& document) {
  switch (oml::GetMarkupVersionCode(document)) {
    case oml::kVersion24:
    case oml::kVersion25:
      return oml::kOmlxVersion32;
    case oml::kVersion26:
      return oml::kOmlxVersion33;
    default:
      return oml::kVersionUnknown;
  }
}

int Qlt_GetOrvaneDoc(xml::Document* document) {
  if (document == nullptr) return 0;
  try {
    xml::Document created;
    created.setPreserveWhiteSpace(true);
    if (!created.load(TemplatePathOfCurrentVersion())) {
      ShowParseError(created.parseError());
      return 0;
    }
    if (State().currentVersion == oml::kVersion26) RewriteForVersion26(created);
    *document = std::move(created);
    return 1;
  } catch (const xml::DomError& error) {
    const std::u16string text = text::Utf8ToUtf16(error.message());
    MessageBoxW(nullptr, text.c_str(), kDomErrorCaption, MB_ICONERROR | MB_TASKMODAL);
  } catch (...) {
    static constexpr UiText kNotCreated{u"文書を作れませんでした。", u"The document could not be created."};
    MessageBoxW(nullptr, std::u16string(kNotCreated.Current()).c_str(), nullptr, MB_ICONERROR | MB_TASKMODAL);
  }
  return 0;
}

int Qlt_SetDefaultFont(const char* face, std::int16_t size) {
  if (face == nullptr) return 0;
  // The template file itself, never a new document made from it: under 260 a new
  // document is relabelled 2.6, and saving that over Orvane25Doc.tmp would hand a
  // later 2.5 document the wrong version.
  const std::string path = TemplatePathOfCurrentVersion();
  if (path.empty()) return 0;
  xml::Document document;
  document.setPreserveWhiteSpace(true);
  if (!document.load(path)) {
    ShowParseError(document.parseError());
    return 0;
  }
  bool changed = false;
  xml::Node fontSize = document.selectSingleNode(std::string_view("/OrvaneDocument/body/@fontsize"));
  if (fontSize && LeadingInt(fontSize.nodeValue()) != size) {
    fontSize.setNodeValue(std::to_string(size) + "pt");
    changed = true;
  }
  const std::u16string faceText = text::Utf8ToUtf16(face);
  xml::Node fontFace = document.selectSingleNode(std::string_view("/OrvaneDocument/body/@fontface"));
  if (fontFace && fontFace.nodeValue() != faceText) {
    fontFace.setNodeValue(std::u16string_view(faceText));
    changed = true;
  }
  if (!changed) return 0;
  try {
    document.save(path);
  } catch (const xml::DomError&) {
    return 0;
  }
  return 1;
}

int Qlt_GetOrvaneDocEx(xml::Document* document, xml::Node* head, xml::Node* body, int prepare) {
  if (document == nullptr || !Qlt_GetOrvaneDoc(document)) return 0;
  if (prepare == 0) return 1;
  xml::Node bodyElement = document->selectSingleNode(std::string_view("/OrvaneDocument/body"));
  if (!bodyElement.isNull())
    while (xml::Node child = bodyElement.firstChild()) bodyElement.removeChild(child);
  if (head != nullptr) *head = document->selectSingleNode(std::string_view("/OrvaneDocument/head"));
  if (body != nullptr) *body = bodyElement;
  return 1;
}
