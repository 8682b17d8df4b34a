#include "editctl/phrases/PhraseStore.h"

#include <QWidget>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "editctl/base/Base64.h"
#include "editctl/base/FrameUi.h"
#include "editctl/base/LibraryModes.h"
#include "editctl/base/MessageBoxes.h"
#include "editctl/base/OmlTemplates.h"
#include "editctl/base/UiLanguage.h"
#include "editctl/markup/FileUrl.h"
#include "editctl/render/PictureData.h"
#include "editctl/window/ColorInfo.h"
#include "editctl/window/DrawingExports.h"
#include "platform/profile/ProfilePaths.h"
#include "platform/gdi/Gdi.h"
#include "platform/module/Module.h"
#include "platform/profile/AppProfile.h"
#include "platform/text/Encoding.h"
#include "platform/ui/MessageBox.h"
#include "platform/win/UiText.h"
#include "platform/xml/DomError.h"

namespace fs = std::filesystem;

namespace {

constexpr char kNewStoreText[] = "<OrvaneDocument version=\"3.2\">\n<head>\n</head>\n<body/>\n</OrvaneDocument>";
constexpr char kLastUpdate[] = "last_update";
constexpr char kImageData[] = "image_data";
constexpr char kTitleText[] = "title_text";
// Pictures are drawn as wide as a page line at a plain text size.
constexpr int kPictureLayoutWidth = 800;
constexpr int kPicturePointSize = 12;
// A stored save time further than this from the file's own time means the file was
// copied or edited elsewhere.
constexpr long long kLastUpdateTolerance = 10;

enum class Text { ItemEmpty, SaveFailed, LoadFailed, Caption };
constexpr UiText kTexts[] = {
    {u"内容が登録されていません。", u"The phrase has no content."},
    {u"フレーズを保存できませんでした。\nファイル: %s\nファイルは前の内容のまま残っています。",
     u"The phrases could not be saved.\nFile: %s\nThe file still holds its earlier content."},
    {u"フレーズのファイルを読み込めませんでした。\nファイル: %s\nこのファイルは書き換えません。",
     u"The phrase file could not be read.\nFile: %s\nThis file will not be written over."},
    {u"フレーズ", u"Phrases"},
};

std::u16string Words(Text which) { return std::u16string(UiTextOf(kTexts, which).In(IsJapaneseThreadLocale())); }

std::u16string MessageText(std::u16string_view id, Text fallback) {
  std::u16string text;
  GetResourceMessageTextW(id, text, Words(fallback));
  return text;
}

std::u16string WithPath(std::u16string format, const std::string& path) {
  const std::size_t at = format.find(u"%s");
  if (at != std::u16string::npos) format.replace(at, 2, text::Utf8ToUtf16(path));
  return format;
}

std::string TwoDigits(int number) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d", number);
  return buffer;
}

// The item document holding copies of the paragraphs of contents; null when no new
// document can be made.
xml::Document ItemDocumentOf(const xml::Node& contents) {
  xml::Document item;
  xml::Node body;
  if (Qlt_GetOrvaneDocEx(&item, nullptr, &body, 1) == 0 || body.isNull()) return xml::Document::null();
  for (xml::Node child = contents.firstChild(); !child.isNull(); child = child.nextSibling()) {
    if (child.isElementNamed(u"p")) body.appendChild(child.cloneNode(true));
  }
  return item;
}

// Local time as the store writes it, C locale: "2026/12/15 17:22:19".
std::string LocalTimeText(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char buffer[80];  // room for any int in every field
  std::snprintf(buffer, sizeof buffer, "%04d/%02d/%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return buffer;
}

// A stored local date and time: year, month, day, then optionally hour, minute, second,
// any non-digits between them. Nullopt when it is no date.
std::optional<std::time_t> ParseLocalTime(std::u16string_view text) {
  std::vector<int> numbers;
  long long value = -1;
  for (const char16_t ch : text) {
    if (ch >= u'0' && ch <= u'9') {
      value = (value < 0 ? 0 : value) * 10 + (ch - u'0');
      if (value > 99999) return std::nullopt;
    } else if (value >= 0) {
      numbers.push_back(static_cast<int>(value));
      value = -1;
    }
  }
  if (value >= 0) numbers.push_back(static_cast<int>(value));
  if (numbers.size() != 3 && numbers.size() != 6) return std::nullopt;
  numbers.resize(6, 0);
  if (numbers[0] < 1900 || numbers[1] < 1 || numbers[1] > 12 || numbers[2] < 1 || numbers[2] > 31 || numbers[3] > 23 ||
      numbers[4] > 59 || numbers[5] > 60) {
    return std::nullopt;
  }
  std::tm local{};
  local.tm_year = numbers[0] - 1900;
  local.tm_mon = numbers[1] - 1;
  local.tm_mday = numbers[2];
  local.tm_hour = numbers[3];
  local.tm_min = numbers[4];
  local.tm_sec = numbers[5];
  local.tm_isdst = -1;
  const std::time_t result = std::mktime(&local);
  if (result == static_cast<std::time_t>(-1)) return std::nullopt;
  return result;
}

std::string SectionPattern(int index) { return "/OrvaneDocument/body/section[" + std::to_string(index) + "]"; }

bool HasParagraphContent(const xml::Node& root, std::string_view pattern) {
  return !root.selectSingleNode(pattern).isNull();
}

// DataHome()/Brisvale/Sayvane/PhraseItems.omlx, its folder made; empty without a data home.
std::string UserPhraseStorePath() {
  const fs::path home = profile::DataHome();
  if (home.empty()) return {};
  const fs::path folder = home / "Brisvale" / "Sayvane";
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return {};
  return (folder / kPhraseStoreFileName).string();
}

}  // namespace

// ---- data files ----

std::string ResolveDataFilePath(int kind, std::string_view fileName, bool mustExist) {
  const xml::Document resources = LibraryResourceDocument();
  if (resources.isNull()) return {};
  fs::path path;
  switch (kind) {
    case 0: {
      std::error_code error;
      path = fs::read_symlink("/proc/self/exe", error);
      break;
    }
    case 1:
      path = module::PathOfModuleContaining(reinterpret_cast<const void*>(&ResolveDataFilePath));
      break;
    case 2: {
      const std::u16string url = resources.url();
      if (!url.empty()) path = FileUrlToPath(url);
      break;
    }
    default:
      break;
  }
  if (path.empty() || !path.has_filename()) return {};
  if (!fileName.empty()) path.replace_filename(fs::path(std::string(fileName)));
  if (mustExist) {
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return {};
  }
  return path.string();
}

bool IsPhraseItemEmpty(const xml::Document& item, QWidget* owner) {
  bool content = false;
  if (!item.isNull()) {
    for (const xml::Node& p : item.selectNodes(std::string_view(".//p"))) {
      std::u16string words;
      for (xml::Node child = p.firstChild(); !child.isNull() && !content; child = child.nextSibling()) {
        const xml::NodeType type = child.nodeType();
        if (type == xml::NodeType::Text || type == xml::NodeType::CData) {
          words += child.nodeValue();
        } else if (type == xml::NodeType::Element || type == xml::NodeType::EntityReference) {
          content = true;
        }
      }
      const std::size_t first = words.find_first_not_of(u"\r\n\t");
      if (first != std::u16string::npos) content = true;
      if (content) break;
    }
  }
  if (content) return false;
  if (owner != nullptr) {
    const std::u16string text = MessageText(u"PhraseListItemEmpty", Text::ItemEmpty);
    const std::u16string caption = owner->windowTitle().toStdU16String();
    profile::CProfileScope scope(FrameUi().profile);
    MessageBox2W(nullptr, text.c_str(), caption.c_str(), MB_OK | MB_ICONHAND, u"PhraseItemEmptyCheck", IDOK, 0,
                 nullptr);
  }
  return true;
}

void ReportPhraseSaveFailure(QWidget* owner) {
  ui::MessageBoxRequest box;
  box.ownerWidget = owner;
  box.text = WithPath(MessageText(u"PhraseStoreSaveError", Text::SaveFailed), PhraseStore().Path());
  box.caption = owner != nullptr ? owner->windowTitle().toStdU16String() : Words(Text::Caption);
  box.type = MB_OK | MB_ICONHAND;
  ui::ShowMessageBox(std::move(box));
}

void ReportPhraseLoadFailure(QWidget* owner) {
  ui::MessageBoxRequest box;
  box.ownerWidget = owner;
  box.text = WithPath(MessageText(u"PhraseStoreReadError", Text::LoadFailed), PhraseStore().Path());
  box.caption = owner != nullptr ? owner->windowTitle().toStdU16String() : Words(Text::Caption);
  box.type = MB_OK | MB_ICONHAND;
  ui::ShowMessageBox(std::move(box));
}

// ---- the store ----

CPhraseStore& PhraseStore() {
  static CPhraseStore store;
  return store;
}

bool CPhraseStore::MakeNewFile() {
  xml::Document made;
  bool fromTemplate = false;
  for (const int kind : {2, 1, 0}) {
    const std::string found = ResolveDataFilePath(kind, kPhraseTemplateFileName, true);
    if (found.empty()) continue;
    made.setPreserveWhiteSpace(true);
    fromTemplate = made.load(found) && !made.selectSingleNode(std::string_view("/OrvaneDocument/body")).isNull();
    break;
  }
  if (!fromTemplate && !made.loadXML(std::string_view(kNewStoreText))) return false;
  xml::Node body = made.selectSingleNode(std::string_view("/OrvaneDocument/body"));
  if (body.isNull()) return false;
  xml::Node prototype = made.createElement(std::string_view("section"));
  prototype.appendNewElement(std::string_view("contents")).appendNewElement(std::string_view("p"));
  while (xml::Node child = body.firstChild()) body.removeChild(child);
  for (int n = 1; n <= kFixedPhraseCount; ++n) {
    xml::Node section = prototype.cloneNode(true);
    section.setAttribute(std::string_view(kTitleText), TwoDigits(n));
    body.appendChild(section);
  }
  made.save(path_);
  return true;
}

// A file in another encoding is written back as UTF-8 from now on.
void CPhraseStore::NormaliseDeclaration() {
  if (document_.readFromUnicode()) return;
  std::u16string text = document_.xml();
  if (text.starts_with(u"<?xml")) {
    const std::size_t end = text.find(u"?>");
    if (end != std::u16string::npos) text.erase(0, end + 2);
  }
  xml::Document utf8;
  utf8.setPreserveWhiteSpace(true);
  if (!utf8.loadXML(u"<?xml version=\"1.0\" encoding=\"utf-8\"?>" + text)) return;
  utf8.setUrl(text::Utf8ToUtf16(path_));
  document_ = utf8;
}

// Whether the stored save time and the file's own time tell of a change made elsewhere.
// A missing time asks for every picture; a time that is no date asks for nothing.
bool CPhraseStore::NeedsAllPicturesMade() {
  xml::Node root = document_.documentElement();
  const std::u16string stored = root.getAttribute(std::string_view(kLastUpdate));
  if (stored.empty()) return true;
  const std::optional<std::time_t> saved = ParseLocalTime(stored);
  if (!saved) return false;
  std::error_code error;
  const fs::file_time_type written = fs::last_write_time(path_, error);
  if (error) return false;
  const auto since = std::chrono::file_clock::to_sys(written).time_since_epoch();
  const double fileSeconds = std::chrono::duration<double>(since).count();
  const long long difference = std::llround(fileSeconds - static_cast<double>(*saved));
  if (std::llabs(difference) <= kLastUpdateTolerance) return false;
  root.removeAttribute(std::string_view(kLastUpdate));
  return true;
}

void CPhraseStore::PlainSave() {
  try {
    document_.save(path_);
  } catch (const xml::DomError&) {
    // The pictures are made again at the next load; nothing the user wrote is at stake.
  }
}

bool CPhraseStore::Load() {
  if (IsLoaded()) return false;
  lastError_.clear();
  badFile_ = false;
  path_.clear();
  for (const int kind : {2, 1, 0}) {
    path_ = ResolveDataFilePath(kind, kPhraseStoreFileName, true);
    if (!path_.empty()) break;
  }
  if (path_.empty()) path_ = ResolveDataFilePath(2, kPhraseStoreFileName, false);
  // Without a resource document the phrases are the user's own data and live in the
  // user's data folder, whatever folder the program was installed in.
  if (path_.empty()) path_ = UserPhraseStorePath();
  if (path_.empty()) return false;
  std::error_code error;
  try {
    if (!fs::exists(path_, error) && !MakeNewFile()) {
      path_.clear();
      return false;
    }
  } catch (const xml::DomError& failure) {
    lastError_ = text::Utf8ToUtf16(failure.what());
    path_.clear();
    return false;
  }
  if (!fs::is_regular_file(path_, error)) {
    path_.clear();
    return false;
  }
  xml::Document loaded;
  loaded.setPreserveWhiteSpace(true);
  if (!loaded.load(path_) || loaded.documentElement().isNull()) {
    // The user's file stays as it is: nothing is loaded that a later save could write.
    badFile_ = true;
    lastError_ = loaded.parseError().reason;
    return false;
  }
  document_ = loaded;
  try {
    NormaliseDeclaration();
    if (NeedsAllPicturesMade()) UpdateAllItemImages(true);
    if (UpdateAllItemImages(false) > 0) PlainSave();
  } catch (const xml::DomError&) {
    // Pictures that could not be made are made when shown.
  }
  return true;
}

bool CPhraseStore::Save() {
  if (!IsLoaded() || path_.empty()) return false;
  try {
    for (xml::Node blank :
         document_.selectNodes(std::string_view("//body/text()|//section/text()|//contents/text()"))) {
      blank.parentNode().removeChild(blank);
    }
    for (xml::Node element : document_.selectNodes(std::string_view("//body|//section|//contents|//contents/p"))) {
      const auto indent = [&](const char* text, bool inside) {
        xml::Node parent = element.parentNode();
        parent.insertBefore(document_.createTextNode(std::string_view(text)), element);
        if (inside) element.appendChild(document_.createTextNode(std::string_view(text)));
      };
      if (element.isElementNamed(u"section")) {
        indent("\r\n\t\t", true);
      } else if (element.isElementNamed(u"contents")) {
        indent("\r\n\t\t\t", true);
      } else if (element.isElementNamed(u"p")) {
        indent("\r\n\t\t\t\t", false);
      }
    }
    int number = 0;
    for (xml::Node section : document_.selectNodes(std::string_view("//section"))) {
      section.setAttribute(std::string_view(kTitleText), TwoDigits(++number));
    }
    document_.documentElement().setAttribute(std::string_view(kLastUpdate), LocalTimeText(std::time(nullptr)));
    document_.save(path_);
  } catch (const xml::DomError& failure) {
    lastError_ = text::Utf8ToUtf16(failure.what());
    return false;
  }
  lastError_.clear();
  changed_ = false;
  return true;
}

bool CPhraseStore::Close(QWidget* owner) {
  if (!IsLoaded()) {
    path_.clear();
    return true;
  }
  if (changed_ && !Save()) {
    ReportPhraseSaveFailure(owner);
    return false;
  }
  Discard();
  return true;
}

void CPhraseStore::Discard() {
  document_ = xml::Document::null();
  path_.clear();
  changed_ = false;
  badFile_ = false;
  lastError_.clear();
}

int CPhraseStore::GetItemCount() const {
  if (!IsLoaded()) return 0;
  return static_cast<int>(document_.selectNodes(std::string_view("/OrvaneDocument/body/section")).length());
}

xml::Node CPhraseStore::GetItemSection(int index) const {
  if (!IsLoaded() || index < 0) return {};
  return document_.selectSingleNode(SectionPattern(index));
}

xml::Document CPhraseStore::GetItemContents(int index) const {
  const xml::Node section = GetItemSection(index);
  if (section.isNull()) return xml::Document::null();
  const xml::Node contents = section.selectSingleNode(std::string_view("contents"));
  if (contents.isNull()) return xml::Document::null();
  return ItemDocumentOf(contents);
}

IKImage CPhraseStore::GetItemImage(int index, bool force) {
  xml::Node section = GetItemSection(index);
  if (section.isNull()) return nullptr;
  const auto decode = [&section]() -> IKImage {
    const std::vector<std::uint8_t> png = Base64DecodeToGlobal(section.getAttribute(std::string_view(kImageData)));
    return png.empty() ? nullptr : IKPngFileLoadMem(png);
  };
  if (!section.hasAttribute(std::string_view(kImageData)) || force) UpdateItemImage(index, true);
  IKImage picture = decode();
  // A stored picture that does not decode (the file came from outside) is drawn again.
  if (picture == nullptr && !force && UpdateItemImage(index, true)) picture = decode();
  return picture;
}

bool CPhraseStore::UpdateItemImage(int index, bool force) {
  xml::Node section = GetItemSection(index);
  if (section.isNull()) return false;
  const xml::Node contents = section.selectSingleNode(std::string_view("contents"));
  if (contents.isNull()) return false;
  if (section.hasAttribute(std::string_view(kImageData)) && !force) return false;
  const xml::Document item = ItemDocumentOf(contents);
  if (item.isNull()) return false;
  tagQLCOLORINFO colors = DefaultColorInfo();
  colors.controlChars = colors.background;  // control characters do not show
  const xml::Node root = item.asNode();
  HBITMAP bitmap = Qlt_GetImageEx2(&root, &colors, kPictureLayoutWidth, kPicturePointSize);
  if (bitmap == nullptr) return false;
  IKImage image = IKDibFromBitmap(bitmap);
  DeleteObject(bitmap);
  if (image == nullptr) return false;
  IKImageInfo info;
  if (IKGetImageType(image, &info) && info.bitsPerPixel == 32) {
    IKImage colour = IKConvertColor(image, IK_CONVERT_TRUECOLOR);
    IKFreeMemory(image);
    image = colour;
    if (image == nullptr) return false;
  }
  std::vector<std::uint8_t> png;
  const bool written = IKPngFileSaveMem(image, &png);
  IKFreeMemory(image);
  if (!written || png.empty()) return false;
  section.setAttribute(u"image_data", GlobalMemoryToBase64(png));
  return true;
}

int CPhraseStore::UpdateAllItemImages(bool force) {
  const int count = GetItemCount();
  int made = 0;
  for (int i = 0; i < count; ++i) {
    if (UpdateItemImage(i, force)) ++made;
  }
  return made;
}

bool CPhraseStore::AppendItem(const xml::Document& item) {
  if (!IsLoaded() || item.isNull()) return false;
  try {
    if (!HasParagraphContent(item.asNode(), "//body/p/*|//body/p/text()")) return false;
    xml::Node body = document_.selectSingleNode(std::string_view("//body"));
    if (body.isNull()) return false;
    xml::Node section = document_.createElement(std::string_view("section"));
    xml::Node contents = section.appendNewElement(std::string_view("contents"));
    for (const xml::Node& p : item.selectNodes(std::string_view("//body/p"))) contents.appendChild(p.cloneNode(true));
    body.appendChild(section);
    changed_ = true;
    UpdateAllItemImages(false);
  } catch (const xml::DomError&) {
    return false;
  }
  return true;
}

bool CPhraseStore::SetItemContents(int index, const xml::Document& item) {
  if (item.isNull()) return false;
  xml::Node section = GetItemSection(index);
  if (section.isNull()) return false;
  xml::Node contents = section.selectSingleNode(std::string_view("contents"));
  if (contents.isNull()) return false;
  try {
    const xml::NodeList paragraphs = item.selectNodes(std::string_view("//body/p"));
    if (paragraphs.length() == 0) return false;
    while (xml::Node child = contents.firstChild()) contents.removeChild(child);
    for (const xml::Node& p : paragraphs) contents.appendChild(p.cloneNode(true));
    changed_ = true;
    UpdateItemImage(index, true);
  } catch (const xml::DomError&) {
    return false;
  }
  return true;
}

bool CPhraseStore::DeleteItem(int index) {
  if (index < kFixedPhraseCount || index >= GetItemCount()) return false;
  xml::Node section = GetItemSection(index);
  if (section.isNull()) return false;
  section.parentNode().removeChild(section);
  changed_ = true;
  return true;
}
