#include "platform/ui/FileDialog.h"

#include <QFileDialog>
#include <utility>
#include <vector>

#include "platform/ui/QtText.h"

namespace ui {

namespace {

std::optional<std::string> ShowQtOpenFile(const OpenFileRequest& request) {
  const QString path = QFileDialog::getOpenFileName(request.owner, ToQString(request.title), QString(),
                                                    ToQString(QtFileFilter(request.filter)));
  if (path.isEmpty()) return std::nullopt;
  return path.toStdString();
}

OpenFilePresenter& Current() {
  static OpenFilePresenter presenter;  // empty: Qt's dialog
  return presenter;
}

}  // namespace

std::optional<std::string> GetOpenFileName(const OpenFileRequest& request) {
  const OpenFilePresenter& presenter = Current();
  return presenter ? presenter(request) : ShowQtOpenFile(request);
}

std::u16string QtFileFilter(std::u16string_view windowsFilter) {
  std::vector<std::u16string_view> pieces;
  std::size_t start = 0;
  while (start < windowsFilter.size()) {
    std::size_t end = windowsFilter.find(u'|', start);
    if (end == std::u16string_view::npos) end = windowsFilter.size();
    pieces.push_back(windowsFilter.substr(start, end - start));
    start = end + 1;
  }
  std::u16string out;
  for (std::size_t i = 0; i + 1 < pieces.size(); i += 2) {
    if (pieces[i].empty()) break;  // "||" ends the list
    if (!out.empty()) out += u";;";
    out += pieces[i];
    out += u" (";
    for (char16_t c : pieces[i + 1]) out += c == u';' ? u' ' : c;
    out += u")";
  }
  return out;
}

ScopedOpenFilePresenter::ScopedOpenFilePresenter(OpenFilePresenter presenter)
    : previous_(std::exchange(Current(), std::move(presenter))) {}

ScopedOpenFilePresenter::~ScopedOpenFilePresenter() { Current() = std::move(previous_); }

}  // namespace ui
