// The open-file dialog: the user chooses one or, with OFN_ALLOWMULTISELECT, several files.
//
// Stands in for the common open-file dialog (GetOpenFileName, CFileDialog). The filter
// keeps the MFC form "description|patterns|description|patterns||" (patterns separated
// by ';'). A dialog is shown by the current presenter: the real program uses the Qt file
// dialog, tests install the scripted presenter, so library code never opens a dialog a
// test cannot answer. Paths are UTF-8, absolute, in the order the dialog returns them.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/win/types.h"

inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
inline constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;

namespace ui {

struct OpenFileRequest {
  HWND owner = nullptr;  // resolved through the owner resolver (OwnerWindow.h)
  std::u16string title;  // empty: the toolkit's own caption
  std::u16string filter;
  std::u16string defaultExtension;
  std::u16string fileName;
  DWORD flags = 0;
};

struct OpenFileAnswer {
  bool ok = false;  // false: cancelled, or no dialog could be shown
  std::vector<std::string> paths;
};

class FileDialogPresenter {
 public:
  virtual ~FileDialogPresenter() = default;
  virtual OpenFileAnswer PresentOpen(const OpenFileRequest& request) = 0;
};

// The presenter dialogs go to; the Qt presenter unless a scope replaced it.
FileDialogPresenter& CurrentFileDialogPresenter();

class ScopedFileDialogPresenter {
 public:
  explicit ScopedFileDialogPresenter(FileDialogPresenter& presenter);
  ~ScopedFileDialogPresenter();
  ScopedFileDialogPresenter(const ScopedFileDialogPresenter&) = delete;
  ScopedFileDialogPresenter& operator=(const ScopedFileDialogPresenter&) = delete;

 private:
  FileDialogPresenter* previous_;
};

OpenFileAnswer ShowOpenFileDialog(const OpenFileRequest& request);

// The (description, patterns) pairs of an MFC filter; an empty pair or the end stops.
std::vector<std::pair<std::u16string, std::u16string>> ParseFileFilter(std::u16string_view filter);

// For tests: answers dialogs from a queue and records every request. A dialog with no
// answer left, or several files for a dialog without OFN_ALLOWMULTISELECT, is a
// ScriptError.
class ScriptedFileDialogPresenter : public FileDialogPresenter {
 public:
  ScriptedFileDialogPresenter& Choose(std::vector<std::string> paths);
  ScriptedFileDialogPresenter& Cancel();
  OpenFileAnswer PresentOpen(const OpenFileRequest& request) override;
  const std::vector<OpenFileRequest>& Asked() const { return asked_; }
  std::size_t PendingAnswers() const { return answers_.size(); }

 private:
  std::deque<OpenFileAnswer> answers_;
  std::vector<OpenFileRequest> asked_;
};

}  // namespace ui
