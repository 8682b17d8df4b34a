/*
 * Turns requests to start programs, open files, folders and links, or show a file in its folder
 * into calls on one replaceable backend. The opening functions check their input, then share
 * XdgOpen, which has the backend find xdg-open and start it detached, so success means the opener
 * was started, not that the target opened. The backend is looked up through g_current at each
 * call, so a ScopedShellBackend must be alive while the calls it should catch are made. The PATH
 * search and the xdg-mime query bypass the backend and touch the real system even under a scope.
 */
#include "platform/shell/Shell.h"

#include <unistd.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QMimeDatabase>
#include <QProcess>
#include <QStringList>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <system_error>

#include "platform/text/Encoding.h"

namespace shell {
namespace fs = std::filesystem;

namespace {

constexpr char kFileManagerService[] = "org.freedesktop.FileManager1";
constexpr char kFileManagerPath[] = "/org/freedesktop/FileManager1";
// How long the file manager and the MIME registry may take to answer.
constexpr int kBusTimeoutMs = 3000;
constexpr int kXdgMimeTimeoutMs = 5000;

class RealShellBackend final : public ShellBackend {
 public:
  // The child outlives the caller, so true means only that it was launched; its exit code is never
  // seen.
  bool StartDetached(const fs::path& program, const std::vector<std::string>& arguments,
                     const fs::path& workingFolder) override {
    QStringList list;
    for (const std::string& argument : arguments) list << QString::fromStdString(argument);
    return QProcess::startDetached(QString::fromStdString(program.string()), list,
                                   QString::fromStdString(workingFolder.string()));
  }

  bool ShowItems(const std::vector<std::string>& fileUris) override {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || bus.interface() == nullptr) return false;
    const QString service = QString::fromLatin1(kFileManagerService);
    // A file manager that is not running still counts when the bus can start it on demand.
    if (!bus.interface()->isServiceRegistered(service).value() &&
        !bus.interface()->activatableServiceNames().value().contains(service)) {
      return false;
    }
    QStringList uris;
    for (const std::string& uri : fileUris) uris << QString::fromStdString(uri);
    QDBusMessage call = QDBusMessage::createMethodCall(service, QString::fromLatin1(kFileManagerPath), service,
                                                       QStringLiteral("ShowItems"));
    // ShowItems takes the URIs and a startup id; the empty string fills the second so the
    // signature matches.
    call << uris << QString();
    // Blocks for at most kBusTimeoutMs; an error or a timeout comes back as another message type
    // and gives false.
    return bus.call(call, QDBus::Block, kBusTimeoutMs).type() == QDBusMessage::ReplyMessage;
  }

  fs::path FindProgram(std::u16string_view program) override { return FindProgramOnPath(program); }
};

ShellBackend* g_current = nullptr;

bool HasScheme(std::string_view text) {
  // RFC 3986: ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ) ":"; one letter is a drive, not a scheme.
  const std::size_t colon = text.find(':');
  // A colon at index 1, as in "C:\x", makes the text a path; "mailto:x" has it at 6 and goes on.
  if (colon == std::string_view::npos || colon < 2) return false;
  if (!std::isalpha(static_cast<unsigned char>(text[0]))) return false;
  return std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
  });
}

ShellResult XdgOpen(const std::string& target) {
  ShellBackend& backend = CurrentShellBackend();
  const fs::path opener = backend.FindProgram(u"xdg-open");
  if (opener.empty()) return ShellResult::Failure("xdg-open is not installed");
  if (!backend.StartDetached(opener, {target}, {})) return ShellResult::Failure("xdg-open could not be started");
  return ShellResult::Success();
}

}  // namespace

ShellBackend& CurrentShellBackend() {
  static RealShellBackend real;
  return g_current != nullptr ? *g_current : real;
}

// Scopes nest by restoring the pointer they found, so they must end in the reverse order of their
// creation, and each backend must outlive its scope.
ScopedShellBackend::ScopedShellBackend(ShellBackend& backend) : previous_(g_current) { g_current = &backend; }
ScopedShellBackend::~ScopedShellBackend() { g_current = previous_; }

ShellResult StartProgram(const fs::path& program, const std::vector<std::string>& arguments,
                         const fs::path& workingFolder) {
  if (program.empty()) return ShellResult::Failure("no program named");
  ShellBackend& backend = CurrentShellBackend();
  fs::path resolved = program;
  if (!program.has_parent_path()) {
    resolved = backend.FindProgram(program.u16string());
    if (resolved.empty()) return ShellResult::Failure(program.string() + " was not found on PATH");
  }
  if (!backend.StartDetached(resolved, arguments, workingFolder)) {
    return ShellResult::Failure(resolved.string() + " could not be started");
  }
  return ShellResult::Success();
}

ShellResult OpenWithDesktop(std::string_view pathOrUrl) {
  if (pathOrUrl.empty()) return ShellResult::Failure("nothing to open");
  // Tested before the file check, which would refuse a URL as a missing path.
  if (HasScheme(pathOrUrl)) return XdgOpen(std::string(pathOrUrl));
  std::error_code ec;
  const fs::path path = fs::absolute(fs::path(pathOrUrl), ec);
  if (ec || !fs::exists(path, ec)) return ShellResult::Failure(std::string(pathOrUrl) + " does not exist");
  // xdg-open takes a leading "-" as an option: an absolute path never starts with one.
  return XdgOpen(path.string());
}

bool IsWebOrMailLink(std::string_view url) {
  for (const char ch : url) {
    // The unsigned cast keeps bytes from 0x80 up above 0x20, so UTF-8 text passes.
    if (static_cast<unsigned char>(ch) <= 0x20 || ch == 0x7F) return false;
  }
  for (const std::string_view scheme : {"http://", "https://", "mailto:"}) {
    // Something must follow the scheme: "mailto:" alone has 7 characters, no more than the scheme,
    // and is refused. This also keeps url[i] in range below.
    if (url.size() <= scheme.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < scheme.size() && same; ++i) {
      const char ch = url[i] >= 'A' && url[i] <= 'Z' ? static_cast<char>(url[i] + 0x20) : url[i];
      same = ch == scheme[i];
    }
    if (same) return true;
  }
  return false;
}

ShellResult OpenWebOrMailLink(std::string_view url) {
  if (!IsWebOrMailLink(url)) return ShellResult::Failure(std::string(url) + " is no web or mail link");
  return XdgOpen(std::string(url));
}

// Works on bytes, so U+00E9, which is C3 A9 in UTF-8, becomes "%C3%A9". It escapes "/" and "&"
// too, so it fits one value, not a whole link.
std::string PercentEncode(std::string_view utf8) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : utf8) {
    const auto byte = static_cast<unsigned char>(ch);
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
        byte == '-' || byte == '.' || byte == '_' || byte == '~') {
      out += ch;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
  return out;
}

// One pass without rescanning: "%2541" gives "%41", not "A". A "+" stays a plus sign.
std::string PercentDecode(std::string_view text) {
  const auto digit = [](char ch) -> int {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    return -1;
  };
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must be present: "%4" is copied as it is, while "%41" gives 4 * 16 + 1 = 65,
    // "A".
    if (text[i] == '%' && i + 2 < text.size() && digit(text[i + 1]) >= 0 && digit(text[i + 2]) >= 0) {
      out += static_cast<char>(digit(text[i + 1]) * 16 + digit(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

ShellResult OpenFolder(const fs::path& folder) {
  std::error_code ec;
  if (folder.empty() || !fs::is_directory(folder, ec)) return ShellResult::Failure(folder.string() + " is no folder");
  return XdgOpen(fs::absolute(folder, ec).string());
}

ShellResult ShowInFolder(const fs::path& file) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(file, ec);
  if (file.empty() || ec || !fs::exists(absolute, ec)) return ShellResult::Failure(file.string() + " does not exist");
  // No answer from a file manager is no error here; the result is then that of opening the parent
  // folder.
  if (CurrentShellBackend().ShowItems({FileUri(absolute)})) return ShellResult::Success();
  return OpenFolder(absolute.parent_path());
}

fs::path FindProgramOnPath(std::u16string_view program, std::optional<std::string_view> pathVariable) {
  const fs::path name(text::Utf16ToUtf8(program));
  if (name.empty() || name.has_parent_path()) return {};
  std::string_view folders;
  if (pathVariable) {
    folders = *pathVariable;
  } else if (const char* path = std::getenv("PATH")) {
    folders = path;
  }
  while (!folders.empty()) {
    const std::size_t colon = folders.find(':');
    const fs::path folder(folders.substr(0, colon));
    // Must advance before the skip below, or a relative entry would be read forever. Without a
    // further colon the view becomes empty and the loop ends after this entry.
    folders = colon == std::string_view::npos ? std::string_view() : folders.substr(colon + 1);
    // A relative entry would find programs in whatever the current folder is.
    if (!folder.is_absolute()) continue;
    const fs::path candidate = folder / name;
    std::error_code ec;
    // Folders can carry the execute bit too, hence the test for a regular file. The first hit
    // wins, in PATH order.
    if (fs::is_regular_file(candidate, ec) && access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

bool HasOpenApplication(std::u16string_view extension) { return OpenApplicationQuery(extension).Answer(); }

// Returning early leaves process_ null, and Answer then gives the initial false without waiting.
OpenApplicationQuery::OpenApplicationQuery(std::u16string_view extension) {
  const fs::path xdgMime = FindProgramOnPath(u"xdg-mime");
  if (xdgMime.empty() || extension.empty()) return;
  const QString file =
      QStringLiteral("file") + QString::fromUtf16(extension.data(), static_cast<qsizetype>(extension.size()));
  const QMimeType type = QMimeDatabase().mimeTypeForFile(file, QMimeDatabase::MatchExtension);
  // The default type stands for an unknown extension, which leaves nothing to ask about.
  if (!type.isValid() || type.isDefault()) return;
  process_ = std::make_unique<QProcess>();
  process_->start(QString::fromStdString(xdgMime.string()),
                  {QStringLiteral("query"), QStringLiteral("default"), type.name()});
}

OpenApplicationQuery::~OpenApplicationQuery() {
  if (process_ == nullptr || process_->state() == QProcess::NotRunning) return;
  // The wait lets the killed child end before its QProcess is destroyed.
  process_->kill();
  process_->waitForFinished();
}

// The first call settles answer_ and drops process_; later calls return the stored value at once.
bool OpenApplicationQuery::Answer() {
  if (process_ == nullptr) return answer_;
  // An event loop may have seen it end already.
  if (process_->state() != QProcess::NotRunning && !process_->waitForFinished(kXdgMimeTimeoutMs)) {
    process_->kill();
    process_->waitForFinished();
    answer_ = false;
  } else {
    // xdg-mime prints the name of a desktop file when one is registered, so blank output means no
    // application even if the exit code is 0.
    answer_ = process_->exitStatus() == QProcess::NormalExit && process_->exitCode() == 0 &&
              !process_->readAllStandardOutput().trimmed().isEmpty();
  }
  process_.reset();
  return answer_;
}

std::string FileUri(const fs::path& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (const unsigned char c : path.string()) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 0xF];
    }
  }
  return uri;
}

bool RecordingShellBackend::StartDetached(const fs::path& program, const std::vector<std::string>& arguments,
                                          const fs::path& workingFolder) {
  // Recorded before the result is returned, so a start set up to fail is listed too.
  starts.push_back({program, arguments, workingFolder});
  return startsSucceed;
}

bool RecordingShellBackend::ShowItems(const std::vector<std::string>& fileUris) {
  shownItems.push_back(fileUris);
  return busAnswers;
}

fs::path RecordingShellBackend::FindProgram(std::u16string_view program) {
  if (std::find(missingPrograms.begin(), missingPrograms.end(), program) != missingPrograms.end()) return {};
  return fs::path("/usr/bin") / fs::path(std::u16string(program));
}

}  // namespace shell
