// A minimal document until the program's document unit lands: the DOM, its path, the
// modified flag, the views, new/open/save and the backup entry the edit timer calls.
#pragma once

#include <string>
#include <vector>

#include "platform/xml/Document.h"

class COrvaneEd2View;

class COrvaneEd2Doc {
 public:
  xml::Document& Dom() { return dom_; }
  const std::string& GetPathName() const { return path_; }
  bool IsModified() const { return modified_; }
  void SetModifiedFlag(bool modified = true) { modified_ = modified; }
  std::u16string GetTitle() const;

  bool OnNewDocument();
  bool OnOpenDocument(const std::string& path);
  // Writes the views' changes back, then the file; the flag is cleared only after a write
  // that succeeded.
  bool OnSaveDocument(const std::string& path);
  // The hidden backup beside the document; false when untitled or the write failed.
  bool SaveBackup();
  std::string BackupPath() const;

  void AddView(COrvaneEd2View* view) { views_.push_back(view); }
  void RemoveView(COrvaneEd2View* view);
  const std::vector<COrvaneEd2View*>& Views() const { return views_; }
  void UpdateAllViews(int hint);

 private:
  xml::Document dom_;
  std::string path_;
  bool modified_ = false;
  std::vector<COrvaneEd2View*> views_;
};
