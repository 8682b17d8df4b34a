// The file dialogs: the open dialog (the user chooses one or, with OFN_ALLOWMULTISELECT,
// several files) and the save dialog (one file, new or to be replaced).
//
// Stand in for the common file dialogs (GetOpenFileName, GetSaveFileName, CFileDialog). The filter
// keeps the MFC form "description|patterns|description|patterns||" (patterns separated
// by ';'). A dialog is shown by the current presenter: the real program uses the Qt file
// dialog, tests install the scripted presenter, so library code never opens a dialog a
// test cannot answer. Paths are UTF-8, absolute, in the order the dialog returns them.
// The Qt presenter leaves the choice of dialog to the platform theme, so a desktop that has
// a file dialog of its own (portal, GTK, KDE) shows that one and its accessibility.
//
// The save dialog adds the default extension to a chosen name that has none and, with
// OFN_OVERWRITEPROMPT, asks before an existing file is chosen (No keeps the dialog open).
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/win/ThreadLocale.h"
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
  // The language of texts this layer adds (the overwrite question): the interface's.
  bool japanese = IsJapaneseLocale(GetThreadLocale());
};

struct OpenFileAnswer {
  bool ok = false;  // false: cancelled, or no dialog could be shown
  std::vector<std::string> paths;
};

// The save dialog's request: `fileName` is the name (or path) offered.
using SaveFileRequest = OpenFileRequest;
using SaveFileAnswer = OpenFileAnswer;  // one path when ok

class FileDialogPresenter {
 public:
  virtual ~FileDialogPresenter() = default;
  virtual OpenFileAnswer PresentOpen(const OpenFileRequest& request) = 0;
  virtual SaveFileAnswer PresentSave(const SaveFileRequest& request) = 0;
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
SaveFileAnswer ShowSaveFileDialog(const SaveFileRequest& request);

// `path` with ".extension" added when its file name has no extension (nor a default).
std::string WithDefaultExtension(const std::string& path, std::u16string_view extension);

// The overwrite question of the save dialog for `path`, asked through the message-box
// presenter in the program's language: true when the user agrees to replace the file.
bool AskOverwrite(const SaveFileRequest& request, const std::string& path);

// The (description, patterns) pairs of an MFC filter; an empty pair or the end stops.
std::vector<std::pair<std::u16string, std::u16string>> ParseFileFilter(std::u16string_view filter);

// For tests: answers dialogs (open and save alike) from a queue and records every request.
// A dialog with no answer left, several files for a dialog without OFN_ALLOWMULTISELECT,
// or several files for a save dialog, is a ScriptError. A save answer gets the default
// extension and, when it names an existing file under OFN_OVERWRITEPROMPT, the overwrite
// question (a message box); No makes the dialog take the next answer, as the user would
// choose again.
class ScriptedFileDialogPresenter : public FileDialogPresenter {
 public:
  ScriptedFileDialogPresenter& Choose(std::vector<std::string> paths);
  ScriptedFileDialogPresenter& Cancel();
  OpenFileAnswer PresentOpen(const OpenFileRequest& request) override;
  SaveFileAnswer PresentSave(const SaveFileRequest& request) override;
  const std::vector<OpenFileRequest>& Asked() const { return asked_; }
  std::size_t PendingAnswers() const { return answers_.size(); }

 private:
  OpenFileAnswer Next(const OpenFileRequest& request, const char* kind);

  std::deque<OpenFileAnswer> answers_;
  std::vector<OpenFileRequest> asked_;
};

}  // namespace ui
