// Choosing a file to open.
//
// Stands in for the common open-file dialog. The filter is given in the Windows form
// ("name|pattern;pattern|name|pattern||"); the chosen path comes back as UTF-8. The
// program shows Qt's file dialog; a test installs a scripted presenter (the path it
// answers, or nothing for Cancel), so no test waits for a person.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

class QWidget;

namespace ui {

struct OpenFileRequest {
  QWidget* owner = nullptr;
  std::u16string title;
  std::u16string filter;  // Windows form, "|"-separated pairs
};

// The chosen file, or nullopt when the user cancelled.
using OpenFilePresenter = std::function<std::optional<std::string>(const OpenFileRequest&)>;

// Asks through the current presenter.
std::optional<std::string> GetOpenFileName(const OpenFileRequest& request);

// The Qt filter list ("name (*.a *.b);;name (*.*)") of a Windows filter.
std::u16string QtFileFilter(std::u16string_view windowsFilter);

// Makes `presenter` current for the scope's life and restores the previous one after.
class ScopedOpenFilePresenter {
 public:
  explicit ScopedOpenFilePresenter(OpenFilePresenter presenter);
  ~ScopedOpenFilePresenter();
  ScopedOpenFilePresenter(const ScopedOpenFilePresenter&) = delete;
  ScopedOpenFilePresenter& operator=(const ScopedOpenFilePresenter&) = delete;

 private:
  OpenFilePresenter previous_;
};

}  // namespace ui
