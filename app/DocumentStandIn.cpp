/*
 * Holds one document's DOM and path for its views. Views are told to write their edits back before
 * a save or a backup and to reload after a new or opened document.
 */
#include "app/DocumentStandIn.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "app/OrvaneEd2View.h"
#include "editctl/frame/OmlTemplates.h"
#include "platform/text/Encoding.h"

std::u16string COrvaneEd2Doc::GetTitle() const {
  if (path_.empty()) return u"新規ドキュメント";
  return text::Utf8ToUtf16(std::filesystem::path(path_).filename().string());
}

bool COrvaneEd2Doc::OnNewDocument() {
  // Built apart from dom_, so when both the template and the built-in skeleton fail, the current
  // document stays as it was.
  xml::Document fresh;
  const char* templatePath = Qlt_GetOrvaneDocFileName();
  if (templatePath == nullptr || !fresh.load(templatePath)) {
    if (!fresh.loadXML(std::string_view("<OrvaneDocument><head/><body><p/></body></OrvaneDocument>"))) return false;
  }
  dom_ = fresh;
  path_.clear();
  modified_ = false;
  UpdateAllViews(kHintLoad);
  return true;
}

bool COrvaneEd2Doc::OnOpenDocument(const std::string& path) {
  xml::Document fresh;
  if (!fresh.load(path)) return false;
  dom_ = fresh;
  path_ = std::filesystem::absolute(path).string();
  modified_ = false;
  UpdateAllViews(kHintLoad);
  return true;
}

bool COrvaneEd2Doc::OnSaveDocument(const std::string& path) {
  UpdateAllViews(kHintWriteBack);
  try {
    dom_.save(path);
  } catch (const std::exception&) {
    return false;
  }
  path_ = std::filesystem::absolute(path).string();
  modified_ = false;
  return true;
}

std::string COrvaneEd2Doc::BackupPath() const {
  if (path_.empty()) return {};
  const std::filesystem::path p(path_);
  // "/home/a/report.xml" is backed up as "/home/a/.report.xml".
  return (p.parent_path() / ("." + p.filename().string())).string();
}

bool COrvaneEd2Doc::SaveBackup() {
  if (path_.empty()) return false;
  UpdateAllViews(kHintWriteBack);
  try {
    // Leaves path_ and modified_ alone: a backup does not count as a save.
    dom_.save(BackupPath());
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

void COrvaneEd2Doc::RemoveView(COrvaneEd2View* view) { std::erase(views_, view); }

void COrvaneEd2Doc::UpdateAllViews(int hint) {
  for (COrvaneEd2View* view : views_) view->OnUpdate(hint);
}
