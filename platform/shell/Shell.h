// Starting outside programs and handing files, folders and links to the desktop.
//
// Stands in for ShellExecute, CreateProcess and "Explorer.exe /e,/select,". Programs are
// started detached with an argument list, never through a shell, so no file name is ever
// parsed as shell syntax. The desktop opens files, folders and links through xdg-open;
// "show this file in its folder" is the freedesktop file manager's ShowItems call over the
// session bus, and where no file manager answers there, the folder is opened instead.
//
// Every start goes through the current backend: the real one starts processes and talks
// to the bus, tests install a RecordingShellBackend so nothing is started.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QProcess;

namespace shell {

// The result of a start; false with a message saying what failed.
struct ShellResult {
  bool ok = false;
  std::string message;
  explicit operator bool() const { return ok; }
  static ShellResult Success() { return {true, {}}; }
  static ShellResult Failure(std::string why) { return {false, std::move(why)}; }
};

class ShellBackend {
 public:
  virtual ~ShellBackend() = default;
  // Starts `program` (an absolute path) detached; false when it could not be started.
  virtual bool StartDetached(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                             const std::filesystem::path& workingFolder) = 0;
  // org.freedesktop.FileManager1.ShowItems with file URIs; false when no file manager is
  // on the session bus or the call failed.
  virtual bool ShowItems(const std::vector<std::string>& fileUris) = 0;
  // The executable `program` as found on PATH; empty when absent. A name with a folder
  // part is never searched.
  virtual std::filesystem::path FindProgram(std::u16string_view program) = 0;
};

// The backend every start goes to; the real one unless a scope replaced it.
ShellBackend& CurrentShellBackend();

class ScopedShellBackend {
 public:
  explicit ScopedShellBackend(ShellBackend& backend);
  ~ScopedShellBackend();
  ScopedShellBackend(const ScopedShellBackend&) = delete;
  ScopedShellBackend& operator=(const ScopedShellBackend&) = delete;

 private:
  ShellBackend* previous_;
};

// Starts a program with arguments; `program` is a path or a name looked up on PATH. The
// working folder is the current one when empty.
ShellResult StartProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                         const std::filesystem::path& workingFolder = {});
// Opens a file, folder or URL with the application the desktop chooses. A local path
// must exist; anything with a scheme ("https:", "mailto:", ...) is passed on as it is.
ShellResult OpenWithDesktop(std::string_view pathOrUrl);
// Opens a web or mail link ("http://", "https://" or "mailto:" in any case, with something
// after it and no blank or control character anywhere) with the desktop's browser or mail
// program. Any other text is refused: a link from a document must never have the desktop
// run or open something local.
bool IsWebOrMailLink(std::string_view url);
ShellResult OpenWebOrMailLink(std::string_view url);
// The text with every byte outside the unreserved set (letters, digits, "-._~")
// percent-encoded: a value for a query part of a link.
std::string PercentEncode(std::string_view utf8);
// The reverse: "%XX" sequences decoded; a malformed one is kept as it is.
std::string PercentDecode(std::string_view text);
// Opens the folder in the file manager.
ShellResult OpenFolder(const std::filesystem::path& folder);
// Shows the file selected in its folder (ShowItems), else opens the folder.
ShellResult ShowInFolder(const std::filesystem::path& file);

// The absolute path of an executable named `program` in a folder of the given PATH text
// (the environment's PATH when none); relative entries are skipped. Empty when none.
std::filesystem::path FindProgramOnPath(std::u16string_view program,
                                        std::optional<std::string_view> pathVariable = std::nullopt);
// Whether the desktop registers an application for files with this extension (".pdf"),
// asked of xdg-mime.
bool HasOpenApplication(std::u16string_view extension);

// The same question asked without waiting for the answer (xdg-mime may take a good part
// of a second): it is read, waited for if need be, when it is wanted. A query still
// running when its object goes is stopped.
class OpenApplicationQuery {
 public:
  explicit OpenApplicationQuery(std::u16string_view extension);
  ~OpenApplicationQuery();
  OpenApplicationQuery(const OpenApplicationQuery&) = delete;
  OpenApplicationQuery& operator=(const OpenApplicationQuery&) = delete;
  bool Answer();

 private:
  std::unique_ptr<QProcess> process_;  // null once answered, or when nothing was asked
  bool answer_ = false;
};

// The file URI of an absolute path, every byte outside the unreserved set percent-encoded.
std::string FileUri(const std::filesystem::path& path);

// For tests: records each start instead of doing it. ShowItems answers `busAnswers`;
// FindProgram finds every name in /usr/bin unless `missingPrograms` lists it.
class RecordingShellBackend : public ShellBackend {
 public:
  struct Start {
    std::filesystem::path program;
    std::vector<std::string> arguments;
    std::filesystem::path workingFolder;
  };
  bool StartDetached(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                     const std::filesystem::path& workingFolder) override;
  bool ShowItems(const std::vector<std::string>& fileUris) override;
  std::filesystem::path FindProgram(std::u16string_view program) override;

  bool busAnswers = false;
  bool startsSucceed = true;
  std::vector<std::u16string> missingPrograms;
  std::vector<Start> starts;
  std::vector<std::vector<std::string>> shownItems;  // every ShowItems call, answered or not
};

}  // namespace shell
