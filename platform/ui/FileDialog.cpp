#include "platform/ui/FileDialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QStringList>
#include <filesystem>
#include <system_error>

#include "platform/ui/MessageBox.h"
#include "platform/win/UiText.h"
#include "platform/ui/OwnerWindow.h"
#include "platform/ui/QtText.h"
#include "platform/ui/ScriptError.h"

namespace ui {

namespace {

constexpr UiText kOpenTitle = {u"開く", u"Open"};
constexpr UiText kSaveTitle = {u"名前を付けて保存", u"Save As"};

QStringList QtFilters(std::u16string_view filter) {
  QStringList filters;
  for (const auto& [description, patterns] : ParseFileFilter(filter)) {
    QString globs = ToQString(patterns);
    globs.replace(u';', u' ');
    globs.replace(QStringLiteral("*.*"), QStringLiteral("*"));
    // Descriptions usually name their patterns already ("Documents (*.oml)"); the toolkit
    // adds its own list, so the description's goes, or a screen reader says it twice.
    QString text = ToQString(description).trimmed();
    if (text.endsWith(u')')) {
      const qsizetype open = text.lastIndexOf(u'(');
      if (open > 0 && text.mid(open).contains(u'*')) text = text.left(open).trimmed();
    }
    filters << text + QStringLiteral(" (") + globs + QStringLiteral(")");
  }
  return filters;
}

// Shows QFileDialog (the platform's own dialog where the theme offers one); without a
// QApplication no dialog can be shown (cancelled).
class QtFileDialogPresenter final : public FileDialogPresenter {
 public:
  OpenFileAnswer PresentOpen(const OpenFileRequest& request) override {
    return Present(request, QFileDialog::AcceptOpen);
  }
  SaveFileAnswer PresentSave(const SaveFileRequest& request) override {
    // "No" to the overwrite question goes back to the dialog, as a desktop dialog does.
    SaveFileRequest again = request;
    for (;;) {
      SaveFileAnswer answer = Present(again, QFileDialog::AcceptSave);
      std::error_code ec;
      if (!answer.ok || (request.flags & OFN_OVERWRITEPROMPT) == 0 ||
          !std::filesystem::exists(answer.paths.front(), ec) || AskOverwrite(request, answer.paths.front())) {
        return answer;
      }
      again.fileName = QString::fromStdString(answer.paths.front()).toStdU16String();
    }
  }

 private:
  static OpenFileAnswer Present(const OpenFileRequest& request, QFileDialog::AcceptMode mode) {
    OpenFileAnswer answer;
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return answer;
    const QStringList filters = QtFilters(request.filter);
    QFileDialog dialog(ResolveOwner(request.owner));
    dialog.setAcceptMode(mode);
    // Untitled requests take the dialog's usual title in the interface's language, not the
    // toolkit's English one.
    const UiText& usual = mode == QFileDialog::AcceptSave ? kSaveTitle : kOpenTitle;
    dialog.setWindowTitle(QString::fromStdU16String(
        request.title.empty() ? std::u16string(usual.In(request.japanese)) : request.title));
    if (mode == QFileDialog::AcceptSave) {
      dialog.setFileMode(QFileDialog::AnyFile);
      // The overwrite question is ours (PresentSave), a message box the program says aloud;
      // the toolkit's own would be silent.
      dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    } else {
      dialog.setFileMode((request.flags & OFN_ALLOWMULTISELECT) != 0 ? QFileDialog::ExistingFiles
                                                                     : QFileDialog::ExistingFile);
    }
    if (!filters.isEmpty()) dialog.setNameFilters(filters);
    if (!request.defaultExtension.empty()) dialog.setDefaultSuffix(ToQString(request.defaultExtension));
    if (!request.fileName.empty()) dialog.selectFile(ToQString(request.fileName));
    if (dialog.exec() != QDialog::Accepted) return answer;
    for (const QString& file : dialog.selectedFiles()) answer.paths.push_back(file.toStdString());
    if (mode == QFileDialog::AcceptSave && answer.paths.size() > 1) answer.paths.resize(1);
    if (mode == QFileDialog::AcceptSave && !answer.paths.empty()) {
      answer.paths.front() = WithDefaultExtension(answer.paths.front(), request.defaultExtension);
    }
    answer.ok = !answer.paths.empty();
    return answer;
  }
};

FileDialogPresenter* g_current = nullptr;

}  // namespace

FileDialogPresenter& CurrentFileDialogPresenter() {
  static QtFileDialogPresenter qt;
  return g_current != nullptr ? *g_current : qt;
}

ScopedFileDialogPresenter::ScopedFileDialogPresenter(FileDialogPresenter& presenter) : previous_(g_current) {
  g_current = &presenter;
}

ScopedFileDialogPresenter::~ScopedFileDialogPresenter() { g_current = previous_; }

OpenFileAnswer ShowOpenFileDialog(const OpenFileRequest& request) {
  return CurrentFileDialogPresenter().PresentOpen(request);
}

SaveFileAnswer ShowSaveFileDialog(const SaveFileRequest& request) {
  return CurrentFileDialogPresenter().PresentSave(request);
}

std::string WithDefaultExtension(const std::string& path, std::u16string_view extension) {
  if (path.empty() || extension.empty()) return path;
  const std::filesystem::path name = std::filesystem::path(path).filename();
  if (name.empty() || name.has_extension()) return path;
  std::u16string suffix(extension);
  if (suffix.front() == u'.') suffix.erase(0, 1);
  return path + "." + ToQString(suffix).toStdString();
}

bool AskOverwrite(const SaveFileRequest& request, const std::string& path) {
  // The caption when the request has none, and the question after the file's name.
  constexpr UiText kQuestion = {u" は既に存在します。\n上書きしますか？", u" already exists.\nDo you want to replace it?"};
  const std::u16string name = QString::fromStdString(std::filesystem::path(path).filename().string()).toStdU16String();
  MessageBoxRequest box;
  box.owner = request.owner;
  box.caption = request.title.empty() ? std::u16string(kSaveTitle.In(request.japanese)) : request.title;
  box.text = name + std::u16string(kQuestion.In(request.japanese));
  box.type = MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2;
  return ShowMessageBox(std::move(box)).id == IDYES;
}

std::vector<std::pair<std::u16string, std::u16string>> ParseFileFilter(std::u16string_view filter) {
  std::vector<std::pair<std::u16string, std::u16string>> pairs;
  std::vector<std::u16string> parts;
  std::size_t from = 0;
  while (from <= filter.size()) {
    const std::size_t bar = filter.find(u'|', from);
    const std::size_t to = bar == std::u16string_view::npos ? filter.size() : bar;
    parts.emplace_back(filter.substr(from, to - from));
    if (bar == std::u16string_view::npos) break;
    from = bar + 1;
  }
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].empty() && parts[i + 1].empty()) break;
    pairs.emplace_back(parts[i], parts[i + 1]);
  }
  return pairs;
}

ScriptedFileDialogPresenter& ScriptedFileDialogPresenter::Choose(std::vector<std::string> paths) {
  answers_.push_back(OpenFileAnswer{true, std::move(paths)});
  return *this;
}

ScriptedFileDialogPresenter& ScriptedFileDialogPresenter::Cancel() {
  answers_.push_back(OpenFileAnswer{});
  return *this;
}

OpenFileAnswer ScriptedFileDialogPresenter::Next(const OpenFileRequest& request, const char* kind) {
  asked_.push_back(request);
  if (answers_.empty()) throw ScriptError(std::string("a ") + kind + " dialog came that no script answers");
  OpenFileAnswer answer = std::move(answers_.front());
  answers_.pop_front();
  return answer;
}

OpenFileAnswer ScriptedFileDialogPresenter::PresentOpen(const OpenFileRequest& request) {
  OpenFileAnswer answer = Next(request, "open-file");
  if (answer.paths.size() > 1 && (request.flags & OFN_ALLOWMULTISELECT) == 0) {
    throw ScriptError("several files chosen in a dialog that takes one");
  }
  return answer;
}

SaveFileAnswer ScriptedFileDialogPresenter::PresentSave(const SaveFileRequest& request) {
  for (;;) {
    SaveFileAnswer answer = Next(request, "save-file");
    if (!answer.ok) return answer;
    if (answer.paths.size() != 1) throw ScriptError("a save dialog takes exactly one file");
    answer.paths.front() = WithDefaultExtension(answer.paths.front(), request.defaultExtension);
    std::error_code ec;
    if ((request.flags & OFN_OVERWRITEPROMPT) == 0 || !std::filesystem::exists(answer.paths.front(), ec) ||
        AskOverwrite(request, answer.paths.front())) {
      return answer;
    }
  }
}

}  // namespace ui
