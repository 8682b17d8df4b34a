#include "editctl/find/ReplaceHistory.h"

#include <system_error>

#include "editctl/window/PrivateMessages.h"
#include "platform/module/Module.h"
#include "platform/profile/ProfilePaths.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"
#include "platform/xml/DomError.h"

namespace replace_history {

namespace {

std::filesystem::path& PathOverride() {
  static std::filesystem::path path;
  return path;
}

xml::Node ItemElement(const xml::Document& doc, int k) {
  return doc.asNode().selectSingleNode("/replace/item[@id=" + std::to_string(k) + "]");
}

// The file beside the library, where earlier versions kept the history for every user.
std::filesystem::path LibraryHistoryPath() {
  std::filesystem::path library =
      module::PathOfModuleContaining(reinterpret_cast<const void*>(&replace_history::HistoryPath));
  return library.replace_extension(".replace_info");
}

// The file to read: the user's own, else (until the user's first save) the one an earlier
// version left beside the library, so no history is lost on the way.
std::filesystem::path ReadPath() {
  std::error_code error;
  const std::filesystem::path own = HistoryPath();
  if (!PathOverride().empty() || std::filesystem::exists(own, error)) return own;
  const std::filesystem::path old = LibraryHistoryPath();
  return std::filesystem::exists(old, error) ? old : own;
}

// The history file's document; a missing or broken file gives the skeleton.
xml::Document LoadFile() {
  xml::Document doc;
  std::error_code error;
  const std::filesystem::path path = ReadPath();
  if (std::filesystem::exists(path, error) && doc.load(path.string()) && !ItemElement(doc, 1).isNull() &&
      !ItemElement(doc, 2).isNull()) {
    return doc;
  }
  xml::Document fresh;
  if (!fresh.loadXML(std::string_view(kSkeleton))) return xml::Document::null();
  return fresh;
}

}  // namespace

xml::Document EmptyDocument() {
  xml::Document doc;
  if (!doc.loadXML(std::string_view("<OrvaneDocument version=\"2.6\"><head/><body/></OrvaneDocument>"))) {
    return xml::Document::null();
  }
  return doc;
}

std::filesystem::path HistoryPath() {
  if (!PathOverride().empty()) return PathOverride();
  const std::filesystem::path beside = LibraryHistoryPath();
  const std::filesystem::path home = profile::DataHome();
  if (home.empty()) return beside;
  return home / "Brisvale" / "Sayvane" / beside.filename();
}

void SetHistoryPathForTesting(const std::filesystem::path& path) { PathOverride() = path; }

xml::Document LoadItem(int k) {
  std::error_code error;
  const std::filesystem::path path = ReadPath();
  if (!std::filesystem::exists(path, error)) return xml::Document::null();
  try {
    xml::Document file;
    if (!file.load(path.string())) return xml::Document::null();
    const xml::Node item = ItemElement(file, k);
    const xml::Node p = item.isNull() ? xml::Node() : item.selectSingleNode(std::string_view("./p"));
    if (p.isNull()) return xml::Document::null();
    xml::Document doc = EmptyDocument();
    xml::Node body = doc.isNull() ? xml::Node() : doc.asNode().selectSingleNode(std::string_view("//body"));
    if (body.isNull()) return xml::Document::null();
    body.appendChild(p.cloneNode(true));
    return doc;
  } catch (const xml::DomError&) {
    return xml::Document::null();
  }
}

bool SaveItems(const xml::Node& first, const xml::Node& second) {
  if (first.isNull() && second.isNull()) return false;
  try {
    xml::Document doc = LoadFile();
    if (doc.isNull()) return false;
    const xml::Node kept[2] = {first, second};
    for (int k = 1; k <= 2; ++k) {
      if (kept[k - 1].isNull()) continue;
      xml::Node item = ItemElement(doc, k);
      while (!item.firstChild().isNull()) item.removeChild(item.firstChild());
      item.appendChild(kept[k - 1].cloneNode(true));
    }
    const std::filesystem::path path = HistoryPath();
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    doc.save(path.string());
    return true;
  } catch (const xml::DomError&) {
    return false;
  }
}

}  // namespace replace_history

namespace {

// What a pattern control holds, as its first `p`; null when it cannot be written.
xml::Node ControlParagraph(HWND control) {
  if (control == nullptr) return {};
  try {
    xml::Document doc = replace_history::EmptyDocument();
    if (doc.isNull()) return {};
    if (SendMessageW(control, QLM_SAVEDOCUMENT, 0, reinterpret_cast<LPARAM>(&doc)) == 0) return {};
    return doc.asNode().selectSingleNode(std::string_view("//p"));
  } catch (const xml::DomError&) {
    return {};
  }
}

}  // namespace

void LoadReplaceHistory(HWND firstControl, HWND secondControl) {
  const HWND controls[2] = {firstControl, secondControl};
  for (int k = 1; k <= 2; ++k) {
    HWND control = controls[k - 1];
    if (control == nullptr) continue;
    xml::Document doc = replace_history::LoadItem(k);
    if (doc.isNull()) continue;
    xml::Node node = doc.asNode();
    SendMessageW(control, QLM_LOADDOCUMENT, 0, reinterpret_cast<LPARAM>(&node));
  }
}

bool SaveReplaceHistory(HWND firstControl, HWND secondControl) {
  const xml::Node first = ControlParagraph(firstControl);
  const xml::Node second = ControlParagraph(secondControl);
  return replace_history::SaveItems(first, second);
}
