// The read table property dialog: the description, language, version and file name of
// one read-setting file, or, for a clone, the ones the copy is to have.
//
// The file name is edited as its part between "ReadSetting_" and ".txt". Ending with OK:
// - for a file, every edited value of description, language and version is written to
//   the file's [Settings] (nothing else of the file changes), and a new file name moves
//   the file; the dialog ends with OK when something was written or moved, else with
//   Cancel;
// - for a clone, the description and the file name must both be new and the name free;
//   the file is then copied to it (the values are the caller's to write).
// Either way the record's path names the file afterwards.
//
// A new file name part must be a plain name: an empty one, or one with "/", "\", ".." or a
// control character, is refused with a message before anything changes.
//
// No file is ever lost or replaced: a name that another file of the folder has, also
// one differing only in case (the file list would hide one of the two), is refused; a
// move never replaces a file, and a failed copy or move leaves everything as it was. A
// new name that differs from the old one only in case keeps the file where it is. When the
// current read-setting file is given a new name, the library follows it there, so that
// reloading it, and the next start, find it.
//
// A read-only file's values are shown in read-only fields (a screen reader can still
// reach and read them) and OK is disabled.
#pragma once

#include <array>
#include <string>

#include "platform/ui/Dialog.h"
#include "speech/ReadSettingFiles.h"

namespace read_table_property {

enum ControlId : int {
  kIdDescription = 4054,
  kIdLanguage = 4055,
  kIdPrefix = 4056,
  kIdFileName = 4057,
  kIdSuffix = 4058,
  kIdVersion = 4059,
};

// The part of a read-setting file name between "ReadSetting_" and the extension.
std::u16string FileNamePart(const std::filesystem::path& file);
// Whether a file name part keeps the file in its folder under a plain name: no "/" or
// "\", no "..", no control character. (An empty part is refused on its own.)
bool IsPlainFileNamePart(std::u16string_view part);

}  // namespace read_table_property

class CReadTablePropertyDlg : public ui::Dialog {
 public:
  // record: the caller's; with clone, the file to be copied.
  CReadTablePropertyDlg(QWidget* parent, ReadSettingFileStatus* record, bool clone);

  const std::u16string& Description() const { return values_[kDescription]; }
  const std::u16string& Language() const { return values_[kLanguage]; }
  const std::u16string& Version() const { return values_[kVersion]; }
  const std::u16string& FileName() const { return values_[kFileName]; }

 protected:
  bool OnInitDialog() override;

 private:
  enum Value : std::size_t { kDescription, kFileName, kLanguage, kVersion, kValueCount };

  void BuildControls();
  void TakeValues();
  std::filesystem::path TargetPath() const;
  // A refusal of the new file name, told to the user with the focus on the name; false
  // when the name may be used.
  bool RefuseFileName(const std::filesystem::path& target);
  void OnOK();
  void OnOKClone();
  void OnOKFile();

  ReadSettingFileStatus* record_;
  bool clone_;
  std::array<std::u16string, kValueCount> values_;
  std::array<std::u16string, kValueCount> start_;
  std::array<bool, kValueCount> modified_{};
};
