// Routines the main program's units share: the one-message pump of long waits, Base64
// decoding, attribute readers, the XML file loader with its error box, the local path of
// a loaded document, path and extension tests, the search for the TeX tools, window
// placement in the program's profile, a colour mixer and the joining of continued
// paragraphs in recognised documents.
//
// Linux forms of what the Windows program did:
//  - "a shell open command for an extension" is an application the desktop registers for
//    the extension's MIME type (xdg-mime), and the TeX tools are TeX Live's programs
//    found on PATH (never run through a shell);
//  - menu items need no owner drawing: the toolkit draws and voices them itself;
//  - a loaded document's URL is the path it was loaded from; a file URL is still turned
//    into its path.
#pragma once

#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/types.h"
#include "platform/xml/Dom.h"

class QWidget;

namespace app {

class AppSettings;

// Dispatches one waiting window message (translated first) and lets the toolkit handle
// its waiting events, so windows keep painting (under the Qt host that also serves the
// other posted messages); never waits. A WM_QUIT stays in the queue for the loop it
// belongs to. Callers must expect any handler to be re-entered.
void PumpOneMessage();

// The 6-bit value of the next standard Base64 character after tabs, CR and LF, or -1
// (also for "=" and the end); `cursor` moves past the character read.
int DecodeBase64Char(std::string_view& cursor);
// Groups of four characters decoded into bytes, up to the first character that is not
// Base64 (a group cut short still yields its complete bytes). Nothing when no byte was
// decoded.
std::optional<std::vector<BYTE>> Base64ToGlobalMemory(std::string_view base64);

// The attribute's value when `node` is an element holding it, else `defaultValue`.
std::u16string GetNodeAttributeText(const xml::Node& node, std::u16string_view name,
                                    std::u16string_view defaultValue);
// The number at the start of the attribute's value (C locale; leading blanks skipped),
// else `defaultValue`.
double GetNodeAttributeNumber(const xml::Node& node, std::u16string_view name, double defaultValue);

// Whether the desktop registers an application that opens files with this extension
// (".tex", ".dvi", ".pdf"); the shell layer asks (platform/shell/Shell.h).
// The absolute path of an executable named `program` in a folder of PATH; empty when none.
std::filesystem::path FindProgramOnPath(std::u16string_view program,
                                        std::optional<std::string_view> pathVariable = std::nullopt);

// What SearchTexTools found; the TeX chain and the exports read it.
struct TexTools {
  bool texOpen = false;  // an application opens ".tex"
  bool dviOpen = false;  // ".dvi"
  bool pdfOpen = false;  // ".pdf"
  std::filesystem::path platex, dvipdfm, dvipdfmx, jpeg2ps, bmeps, dvips;  // empty when absent
  bool hasPlatex() const { return !platex.empty(); }
  bool hasDvipdfm() const { return !dvipdfm.empty(); }
  bool hasDvipdfmx() const { return !dvipdfmx.empty(); }
  bool hasJpeg2ps() const { return !jpeg2ps.empty(); }
  bool hasBmeps() const { return !bmeps.empty(); }
  bool hasDvips() const { return !dvips.empty(); }
};
// Fills TexToolsFound() from the desktop's registrations and PATH.
void SearchTexTools();
// The same search in steps, finished when TexToolsFound() is next asked: the programs
// are looked for on PATH at once; the desktop's viewers, whose answers take a good part
// of a second, when AskDesktop says (or at the finish). A search not finished when its
// object goes is dropped.
class TexToolSearch {
 public:
  TexToolSearch();
  ~TexToolSearch();
  TexToolSearch(const TexToolSearch&) = delete;
  TexToolSearch& operator=(const TexToolSearch&) = delete;
  // Puts the questions to the desktop without waiting for the answers (once).
  void AskDesktop();
  // Asks what is not asked yet, waits for the answers and makes them TexToolsFound().
  void Finish();

 private:
  struct Questions;
  TexTools tools_;
  std::unique_ptr<Questions> questions_;  // null until asked and once finished
  bool finished_ = false;
};
// What the last search found: a search under way is waited for, and with none made yet
// one is made now.
const TexTools& TexToolsFound();

// True when the path (its extension replaced first when one is given) is an existing
// file that is not a folder; false for an empty path.
bool FileExistsWithExtension(const std::filesystem::path& path, const char16_t* extension);
// The path with its extension replaced (added when missing); empty for an empty path.
std::filesystem::path ReplacePathExtension(const std::filesystem::path& path, std::u16string_view extension);

// The document at `path`, or a null document. An empty or missing path, a ".pml" file
// (recognition markup, read only by the recognition library, which this system does not
// have) and, when `reportErrors`, a parse error are shown in an error box first; the
// parse error box reads
//   File="<file name>"\nReason="<reason, 80 chars>"\nSource="<source, 60 chars>"
// followed by "\nLine=%d Pos=%d" when the error's line is known.
xml::Document LoadXmlDocumentFile(const std::filesystem::path& path, bool reportErrors, bool preserveWhiteSpace);
// Called before LoadXmlDocumentFile shows an error box (start-up closes its splash window).
void SetBeforeErrorBox(std::function<void()> hook);

// The local path of the document `node` belongs to (or is); false, with `path` emptied,
// when there is no node, no document or the document was not loaded from a file.
bool GetDocumentFilePath(const xml::Node& node, std::string& path);

// Window placement in the program's profile, as the text "left,top,width,height,show"
// (platform/ui/WindowPlacement.h). Restoring fails, leaving the window where it is,
// without a window or when the value is missing, empty or not five integers; a stored
// minimised state becomes `showCommand`, or `startupShowCommand` when that is negative.
bool RestoreWindowPlacement(AppSettings& settings, QWidget* window, const char16_t* section,
                            const char16_t* value, int showCommand, int startupShowCommand = 1);
bool SaveWindowPlacement(AppSettings& settings, QWidget* window, const char16_t* section,
                         const char16_t* value);

// Sets the file's last-access and last-write times to `time` (the file system keeps no
// settable creation time): 1 on success, 0 on any failure (missing file, no access).
int StampFileTime(const std::filesystem::path& path, std::time_t time);
// 1 January 1990 00:00:00 local time (daylight saving as the system decides): older than
// any library, so a data file stamped with it is written again at the next start.
std::time_t OldDataFileTime();

// Each of red, green and blue the integer average of the two colours' channel.
COLORREF MixColors(COLORREF a, COLORREF b);

// The caret's width in pixels for the program's setting: 1 to 8 as set; any other value
// (0: none chosen) the desktop's text cursor width as the toolkit's style gives it, kept
// within 1 to 8.
inline constexpr int kWidestCaret = 8;
int CaretWidthFor(int setting);
// Makes width the caret width of the program's edit controls (the system value they
// read) and has control, when there is one, place its caret anew in that width.
void ApplyCaretWidth(int width, HWND control);

// Sends QLM_NEWDOCUMENT to an edit-control window.
LRESULT SendNewDocument(HWND window);

// In a recognised document, each `p` under OrvaneDocument/body whose `newline` is not "1"
// continues the paragraph before it: its content is appended to the last paragraph that
// began one (`newline` "1") after a `br`, and it is removed. A continuing paragraph
// before any beginning one throws xml::DomError (NullNode), after the joins made so far.
void JoinContinuedParagraphs(const xml::Document& document);

}  // namespace app
