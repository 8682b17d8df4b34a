#include "speech/ReadTablePropertyDialog.h"

#include <fcntl.h>
#include <unistd.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <system_error>
#include <utility>

#include "platform/text/CharClass.h"
#include "platform/text/Encoding.h"
#include "platform/ui/QtText.h"
#include "speech/InterfaceTexts.h"
#include "speech/ReadTableDialogSupport.h"

using namespace read_table_property;

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxValueBytes = 255;
constexpr char16_t kDefaultVersion[] = u"1.0";
constexpr int kEditMinimumWidth = 260;

// Whether a file other than `self` holds the target's name in its folder, spelled in any
// case: the file list keeps one file per name without regard to case.
bool NameTaken(const fs::path& target, const fs::path& self) {
  std::error_code error;
  if (fs::exists(target, error) && !IsSameFile(target, self)) return true;
  const std::u16string name = FileNameOf(target);
  for (const fs::directory_entry& entry : fs::directory_iterator(target.parent_path(), error)) {
    if (text::EqualsIgnoreAsciiCase(FileNameOf(entry.path()), name) && !IsSameFile(entry.path(), self)) return true;
  }
  return false;
}

// Renames a file without ever replacing another: MoveFile's refusal of an existing target,
// which a plain rename would not give.
std::error_code MoveWithoutReplacing(const fs::path& from, const fs::path& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  if (errno != EINVAL && errno != ENOSYS) return {errno, std::generic_category()};
  // A file system without the no-replace rename: a new hard link cannot replace either.
  if (::link(from.c_str(), to.c_str()) != 0) return {errno, std::generic_category()};
  if (::unlink(from.c_str()) != 0) {
    const std::error_code error(errno, std::generic_category());
    ::unlink(to.c_str());  // the file stays whole under its old name
    return error;
  }
  return {};
}

}  // namespace

namespace read_table_property {

std::u16string FileNamePart(const fs::path& file) {
  const std::u16string stem = text::Utf8ToUtf16(file.stem().string());
  const std::size_t prefix = std::char_traits<char16_t>::length(kReadSettingPrefix);
  return stem.size() > prefix ? stem.substr(prefix) : std::u16string();
}

bool IsPlainFileNamePart(std::u16string_view part) {
  if (part.find(u"..") != std::u16string_view::npos) return false;
  return std::ranges::none_of(
      part, [](char16_t c) { return c == u'/' || c == u'\\' || c < 0x20 || (c >= 0x7F && c <= 0x9F); });
}

}  // namespace read_table_property

CReadTablePropertyDlg::CReadTablePropertyDlg(QWidget* parent, ReadSettingFileStatus* record, bool clone)
    : ui::Dialog(parent), record_(record), clone_(clone) {
  values_[kFileName] = FileNamePart(record_->path);
  values_[kDescription] = ReadSettingValue(record_->path, u"description", u"", kMaxValueBytes);
  values_[kLanguage] = ReadSettingValue(record_->path, u"language", u"", kMaxValueBytes);
  values_[kVersion] = ReadSettingValue(record_->path, u"version", kDefaultVersion, kMaxValueBytes);
  start_ = values_;
  BuildControls();
}

void CReadTablePropertyDlg::BuildControls() {
  const ReadTableDialogTexts& texts = ReadTableTexts();
  SetCaption(texts.propertyCaption);
  auto* grid = new QGridLayout;
  const auto addRow = [this, grid](int row, const char16_t* label, int id, Value value) {
    QLabel* name = AddStatic(ui::IDC_STATIC, label);
    auto* edit = static_cast<QLineEdit*>(AddEdit(id));
    edit->setMinimumWidth(kEditMinimumWidth);
    SetLabel(id, name);
    grid->addWidget(name, row, 0);
    grid->addWidget(edit, row, 1, 1, 3);
    OnCommand(id, EN_CHANGE, [this, value] { modified_[value] = true; });
  };
  addRow(0, texts.descriptionLabel, kIdDescription, kDescription);
  addRow(1, texts.languageLabel, kIdLanguage, kLanguage);
  addRow(2, texts.versionLabel, kIdVersion, kVersion);

  QLabel* fileLabel = AddStatic(ui::IDC_STATIC, texts.fileNameLabel);
  QLabel* prefix = AddStatic(kIdPrefix, std::u16string(u" ") + kReadSettingPrefix);
  auto* fileName = static_cast<QLineEdit*>(AddEdit(kIdFileName));
  QLabel* suffix = AddStatic(kIdSuffix, std::u16string(u" ") + kReadSettingSuffix);
  SetLabel(kIdFileName, fileLabel);
  // A listener hears the name's fixed parts too, which stand beside the field unannounced.
  fileName->setAccessibleDescription(ui::ToQString(std::u16string(kReadSettingPrefix) + u"…" + kReadSettingSuffix));
  grid->addWidget(fileLabel, 3, 0);
  grid->addWidget(prefix, 3, 1);
  grid->addWidget(fileName, 3, 2);
  grid->addWidget(suffix, 3, 3);
  grid->setColumnStretch(2, 1);
  OnCommand(kIdFileName, EN_CHANGE, [this] { modified_[kFileName] = true; });

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(AddButton(IDOK, texts.ok, true));
  buttons->addWidget(AddButton(IDCANCEL, texts.cancel));
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);

  OnClicked(IDOK, [this] { OnOK(); });
}

bool CReadTablePropertyDlg::OnInitDialog() {
  LocalizeDialog(*this);
  Item(kIdDescription).SetText(values_[kDescription]);
  Item(kIdLanguage).SetText(values_[kLanguage]);
  Item(kIdVersion).SetText(values_[kVersion]);
  Item(kIdFileName).SetText(values_[kFileName]);
  modified_.fill(false);
  if (record_->readOnly) {
    // Shown, not disabled: a listener can still move to each value and hear it.
    for (int id : {kIdDescription, kIdLanguage, kIdVersion, kIdFileName}) {
      static_cast<QLineEdit*>(Item(id).Widget())->setReadOnly(true);
    }
    Item(IDOK).Enable(false);
    Item(IDCANCEL).SetFocus();
  } else {
    Item(kIdDescription).SetFocus();
  }
  return false;
}

void CReadTablePropertyDlg::TakeValues() {
  values_[kDescription] = Item(kIdDescription).Text();
  values_[kLanguage] = Item(kIdLanguage).Text();
  values_[kVersion] = Item(kIdVersion).Text();
  values_[kFileName] = Item(kIdFileName).Text();
}

fs::path CReadTablePropertyDlg::TargetPath() const {
  const std::u16string name = kReadSettingPrefix + values_[kFileName] + kReadSettingSuffix;
  return record_->path.parent_path() / text::Utf16ToUtf8(name);
}

bool CReadTablePropertyDlg::RefuseFileName(const fs::path& target) {
  const ReadTableDialogTexts& texts = ReadTableTexts();
  const char16_t* why = nullptr;
  // The name must stay a plain name in the file's own folder: a separator or ".." would
  // lead elsewhere, a control character makes a name no one can type or hear.
  if (values_[kFileName].empty()) {
    why = texts.emptyFileName;
  } else if (!IsPlainFileNamePart(values_[kFileName])) {
    why = texts.badFileName;
  } else if (NameTaken(target, clone_ ? fs::path() : record_->path)) {
    why = texts.sameFileName;
  }
  if (why == nullptr) return false;
  ReadTableMessageBox(this, why, MB_OK | MB_ICONINFORMATION);
  Item(kIdFileName).SetFocus();
  return true;
}

void CReadTablePropertyDlg::OnOK() {
  if (record_->readOnly) return;
  TakeValues();
  if (clone_) {
    OnOKClone();
  } else {
    OnOKFile();
  }
}

void CReadTablePropertyDlg::OnOKClone() {
  const ReadTableDialogTexts& texts = ReadTableTexts();
  if (values_[kDescription] == start_[kDescription]) {
    ReadTableMessageBox(this, texts.newDescription, MB_OK | MB_ICONINFORMATION);
    Item(kIdDescription).SetFocus();
    return;
  }
  if (values_[kFileName] == start_[kFileName]) {
    ReadTableMessageBox(this, texts.newFileName, MB_OK | MB_ICONINFORMATION);
    Item(kIdFileName).SetFocus();
    return;
  }
  const fs::path target = TargetPath();
  if (RefuseFileName(target)) return;
  std::error_code error;
  fs::copy_file(record_->path, target, fs::copy_options::none, error);  // never onto a file
  if (error) {
    ShowReadTableFileError(this, error, target);
    Item(kIdFileName).SetFocus();
    return;
  }
  record_->path = target;
  EndDialog(IDOK);
}

void CReadTablePropertyDlg::OnOKFile() {
  const fs::path target = TargetPath();
  const bool move = modified_[kFileName] && !text::EqualsIgnoreAsciiCase(text::Utf8ToUtf16(target.string()),
                                                                         text::Utf8ToUtf16(record_->path.string()));
  // The name is looked at first, so that a refused name leaves the file as it was.
  if (move && RefuseFileName(target)) return;
  bool changed = false;
  for (const auto& [value, key] :
       {std::pair{kDescription, u"description"}, std::pair{kLanguage, u"language"}, std::pair{kVersion, u"version"}}) {
    if (!modified_[value]) continue;
    if (!WriteReadSettingValue(record_->path, key, values_[value])) {
      ShowReadTableWriteError(this, record_->path);
      return;
    }
    changed = true;
  }
  if (move) {
    const bool current = IsCurrentReadSetting(record_->path);
    if (const std::error_code error = MoveWithoutReplacing(record_->path, target)) {
      ShowReadTableFileError(this, error, record_->path);
      Item(kIdFileName).SetFocus();
      return;
    }
    record_->path = target;
    // The library follows its current file to the new name: a reload, and the next
    // start, would otherwise look for a file that is gone.
    if (current) LoadReadSetting(target, true);
    changed = true;
  }
  EndDialog(changed ? IDOK : IDCANCEL);
}
