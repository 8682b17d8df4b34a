#include "platform/ui/FileDialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QStringList>

#include "platform/ui/OwnerWindow.h"
#include "platform/ui/QtText.h"
#include "platform/ui/ScriptError.h"

namespace ui {

namespace {

// Shows QFileDialog; without a QApplication no dialog can be shown (cancelled).
class QtFileDialogPresenter final : public FileDialogPresenter {
 public:
  OpenFileAnswer PresentOpen(const OpenFileRequest& request) override {
    OpenFileAnswer answer;
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return answer;
    QStringList filters;
    for (const auto& [description, patterns] : ParseFileFilter(request.filter)) {
      QString globs = ToQString(patterns);
      globs.replace(u';', u' ');
      globs.replace(QStringLiteral("*.*"), QStringLiteral("*"));
      filters << ToQString(description) + QStringLiteral(" (") + globs + QStringLiteral(")");
    }
    QFileDialog dialog(ResolveOwner(request.owner));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (!request.title.empty()) dialog.setWindowTitle(QString::fromStdU16String(request.title));
    dialog.setFileMode((request.flags & OFN_ALLOWMULTISELECT) != 0 ? QFileDialog::ExistingFiles
                                                                   : QFileDialog::ExistingFile);
    if (!filters.isEmpty()) dialog.setNameFilters(filters);
    if (!request.defaultExtension.empty()) dialog.setDefaultSuffix(ToQString(request.defaultExtension));
    if (!request.fileName.empty()) dialog.selectFile(ToQString(request.fileName));
    if (dialog.exec() != QDialog::Accepted) return answer;
    for (const QString& file : dialog.selectedFiles()) answer.paths.push_back(file.toStdString());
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

OpenFileAnswer ScriptedFileDialogPresenter::PresentOpen(const OpenFileRequest& request) {
  asked_.push_back(request);
  if (answers_.empty()) throw ScriptError("an open-file dialog came that no script answers");
  OpenFileAnswer answer = std::move(answers_.front());
  answers_.pop_front();
  if (answer.paths.size() > 1 && (request.flags & OFN_ALLOWMULTISELECT) == 0) {
    throw ScriptError("several files chosen in a dialog that takes one");
  }
  return answer;
}

}  // namespace ui
