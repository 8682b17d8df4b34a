/*
 * Gathers helpers that other parts of the program call: message pumping, Base64 and attribute
 * reading, the search for TeX tools, XML loading with error boxes, window placements, file times,
 * caret width and colours. Most are independent functions. The tool search is the exception: a
 * TexToolSearch object looks along the path when it is made, asks the desktop later, and publishes
 * its result in Finish. TexToolsFound completes a search still pending before it hands out the
 * shared result. The error box hook and the tool result are state shared across the process.
 */
#include "app/AppUtility.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <QApplication>
#include <QCoreApplication>
#include <QStyle>
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <utility>

#include "app/AppSettings.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/shell/Shell.h"
#include "platform/text/Encoding.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WindowPlacement.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/SystemMetrics.h"
#include "platform/win/UiText.h"
#include "platform/xml/ParseErrorText.h"

namespace app {
namespace fs = std::filesystem;

namespace {

// The parse error box cuts the reason and the source line at these ANSI byte counts.
constexpr std::size_t kReasonBytes = 80;
constexpr std::size_t kSourceBytes = 60;

// A static inside the function is made on first use, so the hook can be set or read during
// start-up in any order. It stays empty until SetBeforeErrorBox is called.
std::function<void()>& BeforeErrorBox() {
  static std::function<void()> hook;
  return hook;
}

// Holds the last published search result; its fields are default ones until a search has finished.
TexTools& TexToolState() {
  static TexTools tools;
  return tools;
}

void ShowErrorBox(const std::u16string& text, const char16_t* caption, UINT type) {
  // The hook runs before the box opens, because MessageBoxW returns only once the user has
  // answered. The test is needed, as calling an empty std::function throws.
  if (BeforeErrorBox()) BeforeErrorBox()();
  MessageBoxW(nullptr, text.c_str(), caption, type);
}

// The system's own text for "file not found", in the interface language.
std::u16string FileNotFoundText() {
  constexpr UiText kFileNotFound = {u"指定されたファイルが見つかりません。", u"The system cannot find the file specified."};
  return std::u16string(kFileNotFound.Current());
}

std::u16string WithoutLineBreaks(std::u16string text) {
  // The breaks are dropped, not replaced by spaces, so the reason stays on its own line of the
  // error box.
  std::erase_if(text, [](char16_t c) { return c == u'\n' || c == u'\r'; });
  return text;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(text[i]) != lower(prefix[i])) return false;
  }
  return true;
}

// Exactly five integers separated by commas, as placements are stored.
bool IsPlacementText(std::string_view text) {
  for (int field = 0; field < 5; ++field) {
    long value = 0;
    // from_chars skips no spaces and takes no plus sign, so "10, 20,640,480,1" is refused, while
    // negative positions are accepted. A number too large for long fails as well.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc()) return false;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    // A comma must follow each of the first four numbers: "10,20,640,480" fails after 480, where
    // the text has run out.
    if (field < 4) {
      if (text.empty() || text.front() != ',') return false;
      text.remove_prefix(1);
    }
  }
  // Text left after the fifth number makes the placement invalid.
  return text.empty();
}

}  // namespace

void PumpOneMessage() {
  MSG msg{};
  // Looks first without removing, so that a WM_QUIT stays in the queue for the main loop to find.
  if (PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE) && msg.message != WM_QUIT &&
      PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // Qt's own events are handled as well, but only when an application object exists.
  if (QCoreApplication::instance() != nullptr) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Takes one character off the cursor and gives its value from 0 to 63. Tabs and line breaks before
// it are skipped, spaces are not. The end of the text, "=" and any other character give -1, and
// that character is consumed too.
int DecodeBase64Char(std::string_view& cursor) {
  while (!cursor.empty() && (cursor.front() == '\t' || cursor.front() == '\r' || cursor.front() == '\n')) {
    cursor.remove_prefix(1);
  }
  if (cursor.empty()) return -1;
  const char c = cursor.front();
  cursor.remove_prefix(1);
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Decodes groups of four characters into three bytes and stops at the first group that is short,
// so "=" or a foreign character ends the data and the rest is ignored. "QUI=" has the values 16,
// 20 and 8 and gives the bytes 0x41 and 0x42.
std::optional<std::vector<BYTE>> Base64ToGlobalMemory(std::string_view base64) {
  std::vector<BYTE> bytes;
  for (bool more = true; more;) {
    std::array<int, 4> group{};
    int count = 0;
    for (; count < 4; ++count) {
      group[static_cast<std::size_t>(count)] = DecodeBase64Char(base64);
      if (group[static_cast<std::size_t>(count)] < 0) break;
    }
    more = count == 4;
    // Two characters carry the 8 bits of a first byte and three carry a second. A single leftover
    // character holds only 6 bits and yields nothing.
    if (count >= 2) bytes.push_back(static_cast<BYTE>((group[0] << 2) | (group[1] >> 4)));
    if (count >= 3) bytes.push_back(static_cast<BYTE>(((group[1] & 0xF) << 4) | (group[2] >> 2)));
    if (count == 4) bytes.push_back(static_cast<BYTE>(((group[2] & 0x3) << 6) | group[3]));
  }
  // Empty input and input that decodes to nothing give the same answer.
  if (bytes.empty()) return std::nullopt;
  return bytes;
}

std::u16string GetNodeAttributeText(const xml::Node& node, std::u16string_view name,
                                    std::u16string_view defaultValue) {
  // The default stands in only for an absent attribute; one that is present but empty is returned
  // as empty text.
  if (node.isNull() || node.nodeType() != xml::NodeType::Element || !node.hasAttribute(name)) {
    return std::u16string(defaultValue);
  }
  return node.getAttribute(name);
}

double GetNodeAttributeNumber(const xml::Node& node, std::u16string_view name, double defaultValue) {
  if (node.isNull() || node.nodeType() != xml::NodeType::Element || !node.hasAttribute(name)) return defaultValue;
  const std::string value = text::Utf16ToUtf8(node.getAttribute(name));
  std::string_view rest(value);
  while (!rest.empty() && (rest.front() == ' ' || (rest.front() >= '\t' && rest.front() <= '\r'))) rest.remove_prefix(1);
  // from_chars accepts neither leading white space nor a plus sign, so both are taken off by hand.
  // Unlike strtod it always reads "." as the decimal point, whatever the locale.
  if (!rest.empty() && rest.front() == '+') rest.remove_prefix(1);
  double number = 0;
  const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), number);
  // Text after the number is ignored, so "12.5pt" gives 12.5. No number at all, or one out of
  // range, gives the default.
  return ec == std::errc() ? number : defaultValue;
}

fs::path FindProgramOnPath(std::u16string_view program, std::optional<std::string_view> pathVariable) {
  return shell::FindProgramOnPath(program, pathVariable);
}

// The three queries are created together, so all have been put before Finish collects the first
// answer.
struct TexToolSearch::Questions {
  shell::OpenApplicationQuery tex{u".tex"};
  shell::OpenApplicationQuery dvi{u".dvi"};
  shell::OpenApplicationQuery pdf{u".pdf"};
};

namespace {
// Points to the newest search not yet finished, without owning it.
TexToolSearch*& PendingTexToolSearch() {
  static TexToolSearch* pending = nullptr;
  return pending;
}
}  // namespace

TexToolSearch::TexToolSearch() {
  tools_.platex = FindProgramOnPath(u"platex");
  tools_.dvipdfm = FindProgramOnPath(kDvipdfmProgram);
  tools_.dvipdfmx = FindProgramOnPath(kDvipdfmxProgram);
  tools_.jpeg2ps = FindProgramOnPath(u"jpeg2ps");
  tools_.bmeps = FindProgramOnPath(u"bmeps");
  tools_.dvips = FindProgramOnPath(kDvipsProgram);
  // Registered last, with the path results complete, so TexToolsFound can finish this search from
  // now on. A newer search takes the place of an older one.
  PendingTexToolSearch() = this;
}

TexToolSearch::~TexToolSearch() {
  // Cleared only if it still points here, since a newer search may have taken the place.
  if (PendingTexToolSearch() == this) PendingTexToolSearch() = nullptr;
}

void TexToolSearch::AskDesktop() {
  // Asks at most once, and not again after Finish. Calling it is optional: Finish asks by itself
  // if nobody did.
  if (questions_ == nullptr && !finished_) questions_ = std::make_unique<Questions>();
}

void TexToolSearch::Finish() {
  // Leaves the pending place before collecting answers, so a call of TexToolsFound in the meantime
  // returns the earlier result instead of entering Finish again.
  if (PendingTexToolSearch() == this) PendingTexToolSearch() = nullptr;
  if (finished_) return;
  AskDesktop();
  tools_.texOpen = questions_->tex.Answer();
  tools_.dviOpen = questions_->dvi.Answer();
  tools_.pdfOpen = questions_->pdf.Answer();
  // The shared result is replaced in one step, after all answers are in. tools_ is moved from
  // here, which is why finished_ must block a second run.
  TexToolState() = std::move(tools_);
  questions_.reset();
  finished_ = true;
}

// The temporary search takes the pending place and gives it up within this one statement.
void SearchTexTools() { TexToolSearch().Finish(); }

// May wait for the desktop's answers if a search is pending. The reference stays valid, but its
// content changes when a later search finishes.
const TexTools& TexToolsFound() {
  if (TexToolSearch* pending = PendingTexToolSearch()) pending->Finish();
  return TexToolState();
}

bool FileExistsWithExtension(const fs::path& path, const char16_t* extension) {
  if (path.empty()) return false;
  // A null extension tests the path as it stands. The error_code forms below keep file system
  // errors from throwing.
  const fs::path tested = extension != nullptr ? ReplacePathExtension(path, extension) : path;
  std::error_code ec;
  return fs::exists(tested, ec) && !fs::is_directory(tested, ec);
}

fs::path ReplacePathExtension(const fs::path& path, std::u16string_view extension) {
  if (path.empty()) return {};
  fs::path replaced = path;
  // The dot in the extension is optional: "a/b.tex" becomes "a/b.dvi" with "dvi" as well as
  // ".dvi". An empty extension removes the old one.
  replaced.replace_extension(fs::path(text::Utf16ToUtf8(extension)));
  return replaced;
}

void SetBeforeErrorBox(std::function<void()> hook) { BeforeErrorBox() = std::move(hook); }

xml::Document LoadXmlDocumentFile(const fs::path& path, bool reportErrors, bool preserveWhiteSpace) {
  std::error_code ec;
  // The box for a missing file appears whatever reportErrors says; that flag governs only the
  // boxes further down.
  if (path.empty() || !fs::exists(path, ec)) {
    ShowErrorBox(FileNotFoundText(), nullptr, MB_OK);
    return xml::Document::null();
  }
  const std::u16string fileName = text::Utf8ToUtf16(path.filename().string());
  const std::u16string extension = text::Utf8ToUtf16(path.extension().string());
  // Setting bit 0x20 turns an ASCII capital into its small letter, so ".PML" matches too. The size
  // of 4 includes the dot.
  if (extension.size() == 4 && (extension[1] | 0x20) == u'p' && (extension[2] | 0x20) == u'm' &&
      (extension[3] | 0x20) == u'l') {
    // Recognition markup is read by the recognition library, which this system lacks.
    if (reportErrors) {
      ShowErrorBox(u"File=\"" + fileName + u"\"\nReason=\"recognition markup (PML) cannot be read here\"", nullptr,
                   MB_TOPMOST | MB_TASKMODAL | MB_ICONERROR);
    }
    return xml::Document::null();
  }
  xml::Document document;
  // Must come before load, because it governs how the tree is built from the file.
  document.setPreserveWhiteSpace(preserveWhiteSpace);
  if (document.load(path.string()) && document.parseError().errorCode == 0) return document;
  if (reportErrors) {
    const xml::ParseError& error = document.parseError();
    // The reason in the interface language, as the system's parser gives it.
    const std::u16string reason = xml::DescribeParseProblem(error, IsJapaneseLocale(GetThreadLocale()));
    // Line breaks are removed before the cut, so they use up none of the 80 bytes.
    std::u16string message = u"File=\"" + fileName + u"\"\nReason=\"" +
                             text::CutAtAnsiBytes(WithoutLineBreaks(reason), kReasonBytes) +
                             u"\"\nSource=\"" + text::CutAtAnsiBytes(error.srcText, kSourceBytes) + u"\"";
    if (error.line != 0) {
      message += text::Utf8ToUtf16("\nLine=" + std::to_string(error.line) + " Pos=" + std::to_string(error.linepos));
    }
    ShowErrorBox(message, nullptr, MB_TOPMOST | MB_TASKMODAL | MB_ICONERROR);
  }
  return xml::Document::null();
}

bool GetDocumentFilePath(const xml::Node& node, std::string& path) {
  // Cleared first, so the caller gets an empty path with every false result.
  path.clear();
  if (node.isNull()) return false;
  // A document node has no owner document in the DOM, so it is converted itself.
  const xml::Document document =
      node.nodeType() == xml::NodeType::Document ? xml::Document::fromNode(node) : node.ownerDocument();
  if (document.isNull()) return false;
  const std::string url = text::Utf16ToUtf8(document.url());
  if (url.empty()) return false;
  // A file URL names a local path with its special characters escaped; a plain path may
  // hold "%" as a character of a file name and stays as it is.
  constexpr std::string_view kFileScheme = "file://";
  path = StartsWithNoCase(url, kFileScheme) ? shell::PercentDecode(std::string_view(url).substr(kFileScheme.size()))
                                            : url;
  return true;
}

bool RestoreWindowPlacement(AppSettings& settings, QWidget* window, const char16_t* section, const char16_t* value,
                            int showCommand, int startupShowCommand) {
  if (window == nullptr) return false;
  const std::string stored = text::Utf16ToUtf8(settings.Profile().GetProfileString(section, value, u""));
  // Checking the text first tells the caller whether a usable placement was stored. A missing
  // value reads as empty and fails here, leaving the window untouched.
  if (!IsPlacementText(stored)) return false;
  ui::LoadWindowPlacement(settings.Profile(), window, section, value, showCommand, startupShowCommand);
  return true;
}

bool SaveWindowPlacement(AppSettings& settings, QWidget* window, const char16_t* section, const char16_t* value) {
  return ui::SaveWindowPlacement(settings.Profile(), window, section, value) == 1;
}

int StampFileTime(const fs::path& path, std::time_t time) {
  std::error_code ec;
  if (path.empty() || !fs::is_regular_file(path, ec)) return 0;
  // The first entry is the access time and the second the modification time; both get whole
  // seconds.
  const timespec times[2] = {{time, 0}, {time, 0}};
  return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0 ? 1 : 0;
}

std::time_t OldDataFileTime() {
  std::tm moment{};
  // tm_year counts from 1900 and tm_mon from 0, so this is 1 January 1990, midnight in local time.
  // The -1 lets mktime work out daylight saving, and the result differs between time zones.
  moment.tm_year = 90;
  moment.tm_mon = 0;
  moment.tm_mday = 1;
  moment.tm_isdst = -1;
  return std::mktime(&moment);
}

int CaretWidthFor(int setting) {
  // A setting outside the range is not cut to fit but falls back to the desktop's width, as 0
  // does.
  if (setting >= 1 && setting <= kWidestCaret) return setting;
  const int desktop =
      QApplication::style() != nullptr ? QApplication::style()->pixelMetric(QStyle::PM_TextCursorWidth) : 1;
  // The desktop's width is limited in turn, so the result is always from 1 to kWidestCaret.
  return std::clamp(desktop, 1, kWidestCaret);
}

void ApplyCaretWidth(int width, HWND control) {
  SystemParametersInfoW(SPI_SETCARETWIDTH, static_cast<UINT>(std::clamp(width, 1, kWidestCaret)), nullptr, 0);
  // Sent after the system value has changed, so a control that reads it on this message finds the
  // new width.
  if (control != nullptr) SendMessageW(control, WM_WININICHANGE, SPI_SETCARETWIDTH, 0);
}

COLORREF MixColors(COLORREF a, COLORREF b) {
  COLORREF mixed = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    // Each 8-bit channel is averaged alone, rounding down, so no carry spills into its neighbour.
    // 0x0000FF and 0xFF0000 give 0x7F007F.
    const COLORREF channel = (((a >> shift) & 0xFF) + ((b >> shift) & 0xFF)) / 2;
    mixed |= channel << shift;
  }
  return mixed;
}

LRESULT SendNewDocument(HWND window) { return SendMessageW(window, QLM_NEWDOCUMENT, 0, 0); }

// Recognised documents mark each `p` with `newline`: "1" begins a paragraph, any other
// value continues the one before on a new line. Every child of a continuing paragraph
// (text as well as elements) moves over, and the walk passes over white-space text
// between paragraphs, so no recognised text is lost.
void JoinContinuedParagraphs(const xml::Document& document) {
  const xml::NodeList paragraphs = document.selectNodes(u"OrvaneDocument/body/p");
  if (paragraphs.length() == 0) return;
  xml::Node body = document.selectSingleNode(u"OrvaneDocument/body");
  if (body.isNull()) return;
  xml::Node start;
  for (xml::Node node = paragraphs.item(0); !node.isNull();) {
    if (!node.isElementNamed(u"p") || !node.hasAttribute(u"newline")) {
      // Nodes that are not marked paragraphs are passed over and do not end the current paragraph.
      node = node.nextSibling();
      continue;
    }
    if (node.getAttribute(u"newline") == u"1") {
      start = node;
      node = node.nextSibling();
      continue;
    }
    // This can happen only before the first join, because start is never cleared once set, so the
    // document is still unchanged when it throws.
    if (start.isNull()) throw xml::DomError(xml::DomErrorCode::NullNode, "a continuing paragraph with no paragraph before it");
    start.appendChild(document.createElement(u"br"));
    for (xml::Node child = node.firstChild(); !child.isNull(); child = child.nextSibling()) {
      // Children are cloned because appending the originals would move them out of node and break
      // the walk over its siblings.
      start.appendChild(child.cloneNode(true));
    }
    body.removeChild(node);
    // The removed node has no siblings to go on from, so the walk resumes behind start. Paragraphs
    // A, B and C marked "1", "0" and "1" become "A", a break and "B" in one paragraph, then C.
    // Each join removes a node, so the loop ends.
    node = start.nextSibling();
  }
}

}  // namespace app
