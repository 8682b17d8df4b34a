/*
 * Carries out the export and TeX commands: an export asks for a target file, converts a copy of
 * the document and reports the outcome by message box or speech. The handlers registered in
 * AddCommands lead to the OnExport methods, which write the control's edits into the DOM and clone
 * it, so that pictures, styles and simplified markup never reach the open document; they return
 * false when cancelled or failed. The LaTeX export goes further: it picks one of four option
 * records kept in the document, writes pictures and source, and may then start the tool chain,
 * which uses the console and log window through callbacks set in the constructor.
 */
#include "app/ExportCommands.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDockWidget>
#include <QMainWindow>
#include <QStringList>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "app/AppSettings.h"
#include "app/AppUtility.h"
#include "app/ConsoleBar.h"
#include "app/DocumentOperations.h"
#include "app/OptionalLibraries.h"
#include "app/OrvaneEd2Doc.h"
#include "app/OrvaneEditApp.h"
#include "app/PictureExport.h"
#include "app/SpokenConfirmations.h"
#include "app/TexLogWindow.h"
#include "app/TexToolChain.h"
#include "converter/Converter.h"
#include "converter/LatexOptions.h"
#include "converter/LatexWriter.h"
#include "editctl/base/LibraryModes.h"
#include "editctl/library/LibraryModeExports.h"
#include "editctl/window/ColorInfo.h"
#include "editctl/window/PrivateMessages.h"
#include "htmlconv/Oml2Html.h"
#include "platform/shell/Shell.h"
#include "platform/text/Encoding.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/CommandUpdate.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/UiText.h"
#include "platform/win/Window.h"
#include "platform/xml/TreeWalk.h"
#include "word/Oml2Word.h"

namespace app {
namespace fs = std::filesystem;
namespace {

constexpr int kTexToolSearchDelayMs = 5000;

// The converters linked into the program; tests put others in their place.
HtmlExporter g_htmlExporter = &OML2HTML;
WordExporter g_wordExporter = &Oml2WordWin;

constexpr char16_t kCaption[] = u"Sayvane";
constexpr int kPreambleBufferSize = 30720;
// Zero in this byte gives the converter an empty preamble, and OnExportLatex then asks whether to
// show the source instead of compiling it.
constexpr std::size_t kUsePreambleByte = 51;  // of the option block: hand the preamble to the converter
constexpr char16_t kApplicationName[] = u"Sayvane";

// The enumerators stand in the same order as the rows of kTexts, which are looked up by them; a
// new text goes to the same place in both.
enum class Text {
  WriteError,
  HtmlDone,
  MathmlDone,
  LatexDone,
  Success,
  Written,
  NoData,
  NoHtml,
  NoWord,
  NoBraille,
  HtmlTitle,
  ReadingHtmlTitle,
  MathmlTitle,
  TextTitle,
  HtmlFilter,
  XhtmlFilter,
  TextFilter,
  JbcFilter,
  BrfFilter,
  WordFilter,
  LatexFilter,
  ConsoleTitle,
  HtmlIncomplete,
  HtmlDamaged,
  DockFloat,
  DockClose,
  TurnedOff,
};
// Placeholders have to survive in both languages: Written replaces "%s" itself, while "%1" and
// "%2" are filled in by QString::arg.
constexpr UiText kTexts[] = {
    {u"ファイル出力でエラーが発生しました。", u"An error occurred while writing the file."},
    {u"HTML変換が完了しました。\nHTMLファイルをブラウザで表示しますか？",
     u"The HTML conversion is complete.\nShow the HTML file in the browser?"},
    {u"MathML変換が完了しました。\nMathMLファイルをブラウザで表示しますか？",
     u"The MathML conversion is complete.\nShow the MathML file in the browser?"},
    {u"LaTeX変換が完了しました。\nLaTeXファイルを表示しますか？",
     u"The LaTeX conversion is complete.\nShow the LaTeX file?"},
    {u"出力が完了しました。", u"Success."},
    {u"%s を出力しました。", u"%s was written."},
    {u"エクスポートするデータが有りません。", u"There is no data to export."},
    {u"HTML変換ライブラリがないため、HTMLで出力できません。",
     u"The HTML converter is not available: HTML cannot be written."},
    {u"Word出力ライブラリがないため、Wordで出力できません。",
     u"The Word writer is not available: Word files cannot be written."},
    {u"点字変換ライブラリがないため、点字で出力できません。",
     u"The braille converter is not available: braille cannot be written."},
    {u"HTML形式で出力", u"Export as HTML"},
    {u"読み上げ対応HTML形式で出力", u"Export as HTML with Reading Text"},
    {u"MathML形式で出力", u"Export as MathML"},
    {u"テキスト形式で出力", u"Export as Text"},
    {u"HTMLドキュメントファイル(*.htm,*.html)|*.htm;*.html|全てのファイル|*.*|",
     u"HTML Documents (*.htm,*.html)|*.htm;*.html|All Files|*.*|"},
    {u"XHTMLファイル (*.xhtml)|*.xhtml|全てのファイル|*.*||", u"XHTML Files (*.xhtml)|*.xhtml|All Files (*x*)|*.*||"},
    {u"テキストファイル(*.txt)|*.txt|全てのファイル|*.*|", u"Text Files (*.txt)|*.txt|All Files|*.*|"},
    {u"日本点字|*.ibc|全てのファイル|*.*||", u"JapanBraille|*.ibc|All Files|*.*||"},
    {u"点字|*.brf|全てのファイル|*.*||", u"Braille|*.brf|All Files|*.*||"},
    {u"Word文書 (*.docx)|*.docx|全てのファイル|*.*||", u"Word Documents (*.docx)|*.docx|All Files|*.*||"},
    {u"LaTeXファイル(*.tex,*)|*.tex|全てのファイル|*.*|", u"LaTeX Files (*.tex,*)|*.tex|All Files|*.*|"},
    {u"コマンド画面", u"Command Window"},
    {u"HTMLファイルは書き出しましたが、数式の画像 %1 個と画像ファイル %2 個を書き出せませんでした。",
     u"The HTML file was written, but %1 formula pictures and %2 picture files could not be."},
    {u"HTMLファイルは書き出しましたが、数値が壊れている部分(表や段落の文字の大きさ) %1 か所は書き出しませんでした。",
     u"The HTML file was written, but %1 damaged parts of the document (tables or paragraph font sizes holding a "
     u"value that is not a number) were left out."},
    {u"切り離す", u"Float"},
    {u"閉じる", u"Close"},
    {u"「%1」は、変換の設定で使わないようになっています。\n"
     u"ツール > 変換の設定 で「%2」を選ぶと使えるようになります。",
     u"\"%1\" is turned off in the conversion settings.\n"
     u"Choose \"%2\" in Tools > Conversion Settings to turn it on."},
};
std::u16string Say(Text which) { return std::u16string(UiTextOf(kTexts, which).Current()); }

std::u16string U16(const std::string& utf8) { return text::Utf8ToUtf16(utf8); }

// The error_code overload keeps a missing or unreadable path from throwing; it simply counts as no
// file. A directory does not count either.
bool IsFile(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(path, ec);
}

// The wait cursor for the length of a scope.
class WaitCursor {
 public:
  // Qt keeps override cursors on a stack, so each one set needs exactly one restore, which the
  // destructor gives on every return path of an export. Without an application object there is no
  // cursor to change.
  WaitCursor() {
    if (QApplication::instance() != nullptr) QApplication::setOverrideCursor(Qt::WaitCursor);
  }
  ~WaitCursor() {
    if (QApplication::instance() != nullptr) QApplication::restoreOverrideCursor();
  }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

// Formula pictures made while it lives carry the formula's reading as their text.
class ReadingAltText {
 public:
  // The destructor switches the mode to 0 rather than to a remembered value, so an inner object of
  // this class would end the mode for an outer one too: do not nest them.
  ReadingAltText() { Qlt_ImageAltTextReadChange(1); }
  ~ReadingAltText() { Qlt_ImageAltTextReadChange(0); }
  ReadingAltText(const ReadingAltText&) = delete;
  ReadingAltText& operator=(const ReadingAltText&) = delete;
};

}  // namespace

// The previous exporter is returned so that a test can put it back. Null may be set as well: the
// export then reports that the converter is not available.
HtmlExporter SetHtmlExporter(HtmlExporter exporter) { return std::exchange(g_htmlExporter, exporter); }
WordExporter SetWordExporter(WordExporter exporter) { return std::exchange(g_wordExporter, exporter); }

// A save dialog's filter, default extension and title.
struct ExportCommands::SaveTarget {
  Text filter;
  const char16_t* extension;
  std::optional<Text> title;
};

ExportCommands::ExportCommands(QMainWindow& frame, ui::CommandRouter& router, COrvaneEd2Doc& document,
                               COrvaneEditApp& app)
    : frame_(frame), router_(router), document_(document), app_(app) {
  // The TeX programs are looked for now; the desktop's viewers are asked a while after
  // the window starts: the question runs a handful of processes for a good part of a
  // second, which neither the start nor a document opened at once should share the
  // machine with. Whatever needs the answers sooner asks then (TexToolsFound).
  texTools_ = std::make_unique<TexToolSearch>();
  texSearchTimer_ = std::make_unique<QTimer>();
  texSearchTimer_->setSingleShot(true);
  QObject::connect(texSearchTimer_.get(), &QTimer::timeout, [this] { texTools_->AskDesktop(); });
  texSearchTimer_->start(kTexToolSearchDelayMs);
  // The console's buttons have no logic of their own here: a press is routed as a command id, and
  // whether a button is enabled is asked of the same router. A command nobody answers for counts
  // as disabled.
  console_ =
      new CConsoleDlg([this](UINT id) { router_.Route(static_cast<int>(id)); },
                      [this](UINT id) { return router_.Update(static_cast<int>(id)).Enabled().value_or(false); });
  consoleDock_ = new QDockWidget(ui::ToQString(UiTextOf(kTexts, Text::ConsoleTitle).Current()), &frame_);
  consoleDock_->setObjectName(QStringLiteral("ConsoleDock"));
  consoleDock_->setAccessibleName(consoleDock_->windowTitle());
  consoleDock_->setWidget(console_);
  // Qt's own float and close buttons carry English names: the dock only moves, and
  // View > Show Command Window and the window's own close button do the rest. The hidden
  // buttons are named in the interface's language after the last change of features
  // (which names them anew), since a screen reader may still find them.
  consoleDock_->setFeatures(QDockWidget::DockWidgetMovable);
  frame_.addDockWidget(Qt::BottomDockWidgetArea, consoleDock_);
  // These are the object names Qt itself gives the two title-bar buttons. If a button is not found
  // under its name, it is passed over and keeps Qt's wording.
  for (const auto& [name, words] : {std::pair{"qt_dockwidget_floatbutton", Text::DockFloat},
                                    std::pair{"qt_dockwidget_closebutton", Text::DockClose}}) {
    if (auto* button = consoleDock_->findChild<QAbstractButton*>(QLatin1String(name))) {
      button->setAccessibleName(ui::ToQString(UiTextOf(kTexts, words).Current()));
      button->setAccessibleDescription(button->accessibleName());
      button->setToolTip(button->accessibleName());
    }
  }
  consoleDock_->hide();

  // The tool chain works on the frame through these callbacks instead of knowing this class. They
  // capture this, so they may be called only while this object lives.
  TexHost host;
  host.showConsole = [this](bool show, bool clear) { return ShowConsole(show, clear); };
  host.consoleVisible = [this] { return IsConsoleVisible(); };
  host.showTexLog = [this](const std::string& log) { ShowTexLog(log); };
  host.texLogVisible = [this] { return IsTexLogVisible(); };
  host.reportFailure = [this](const std::u16string& text) { Failed(text); };
  host.say = [](const std::u16string& text) { SpeakAppText(text); };
  host.open = [this](const std::string& path) { return Open(path); };
  tools_ = std::make_unique<TexToolChain>(document_, std::move(host));
  AddCommands();
}

ExportCommands::~ExportCommands() = default;

void ExportCommands::AddCommands() {
  // The lambdas below hold this by reference, so a switch changed later takes effect at the next
  // command without registering anew. They outlive this function and therefore rely on
  // Conversion() handing out the document's own flags, not a temporary.
  const ConversionFlags& flags = document_.Conversion();
  // An export the conversion settings turned off stays offered: chosen, it tells which
  // switch turns it on, rather than being a grey item that says nothing.
  const auto exportOn = [this](UINT id, std::function<void()> handler, std::function<bool()> enabled,
                               UINT conversionSwitch) {
    target_.On(static_cast<int>(id), [this, id, handler, enabled, conversionSwitch](int) {
      if (enabled()) {
        handler();
      } else {
        TellTurnedOff(id, conversionSwitch);
      }
    });
    target_.OnUpdate(static_cast<int>(id), [](ui::CommandUpdate& update) { update.Enable(true); });
  };
  // The last argument is the command id of the switch that governs the export; TellTurnedOff shows
  // that command's name to the user. The plain page and the page with reading texts share one flag
  // and one switch.
  exportOn(ID_EXPORT_HTML, [this] { OnExportHtml(false); }, [&flags] { return flags.exportHTML; }, 9661);
  exportOn(ID_EXPORT_READING_HTML, [this] { OnExportHtml(true); }, [&flags] { return flags.exportHTML; }, 9661);
  exportOn(ID_EXPORT_MATHML, [this] { OnExportXhtml(); }, [&flags] { return flags.exportMathML; }, 9662);
  exportOn(ID_EXPORT_READABLE_TEX, [this] { OnExportReadableTex(); }, [&flags] { return flags.exportHRTEX; }, 9663);
  exportOn(ID_EXPORT_JBC, [this] { OnExportJapaneseBraille(); }, [&flags] { return flags.exportJBC; }, 9664);
  exportOn(ID_EXPORT_KAMS, [this] { OnExportKams(); }, [&flags] { return flags.exportKAMS; }, 9665);
  exportOn(ID_EXPORT_UBC, [this] { OnExportUbc(); }, [&flags] { return flags.exportUBC; }, 9666);
  exportOn(ID_EXPORT_LATEX, [this] { OnExportLatex(); }, [&flags] { return flags.exportTEX; }, 9660);
  // The others are greyed while they cannot act: the TeX tools until TeX is there and the
  // files they work on have been written.
  const auto on = [this](UINT id, std::function<void()> handler, std::function<bool()> enabled) {
    target_.On(static_cast<int>(id), [handler](int) { handler(); });
    target_.OnUpdate(static_cast<int>(id), [enabled](ui::CommandUpdate& update) { update.Enable(enabled()); });
  };
  on(ID_EXPORT_WORD, [this] { OnExportWord(); }, [] { return true; });
  on(ID_LATEX_SETTINGS, [this] { OnLatexSettings(); }, [] { return true; });
  // The tool chain decides by the same id whether a command can act, so the number registered and
  // the number given to IsEnabled have to agree.
  on(4001, [this] { tools_->OnEditLatexSource(); }, [this] { return tools_->IsEnabled(4001); });
  on(4002, [this] { tools_->CompileLatex(); }, [this] { return tools_->IsEnabled(4002); });
  on(4003, [this] { tools_->OnViewTexLog(); }, [this] { return tools_->IsEnabled(4003); });
  on(4004, [this] { tools_->OnViewDvi(); }, [this] { return tools_->IsEnabled(4004); });
  on(4005, [this] { tools_->OnDviToPdf(); }, [this] { return tools_->IsEnabled(4005); });
  on(4006, [this] { tools_->OnDviToPs(); }, [this] { return tools_->IsEnabled(4006); });
  // Toggles the dock. Although clear is false, going from hidden to shown still empties the
  // output, because ShowConsole does that itself.
  target_.On(static_cast<int>(ID_VIEW_CONSOLE), [this](int) {
    ShowConsole(!IsConsoleVisible(), false);
    console_->UpdateButtons();
  });
  target_.OnUpdate(static_cast<int>(ID_VIEW_CONSOLE), [this](ui::CommandUpdate& update) {
    update.Enable(true);
    update.SetCheck(IsConsoleVisible() ? BST_CHECKED : BST_UNCHECKED);
  });
}

// The output is emptied when clear is set, even if the console stays hidden, and whenever a hidden
// console is brought up. A console already shown keeps its output with clear false, so a later
// step of an export can ask for it without losing what earlier steps printed.
CConsoleDlg* ExportCommands::ShowConsole(bool show, bool clear) {
  if (clear) console_->Runner()->Clear();
  if (show && consoleDock_->isHidden()) {
    console_->Runner()->Clear();
    consoleDock_->show();
  } else if (!show && !consoleDock_->isHidden()) {
    consoleDock_->hide();
  }
  console_->UpdateButtons();
  return console_;
}

// isHidden tells of an explicit hide, unlike isVisible, which is also false while the main window
// itself is not on screen. A dock that is merely waiting for its frame thus counts as shown.
bool ExportCommands::IsConsoleVisible() const { return !consoleDock_->isHidden(); }

CTexLogDlg* ExportCommands::ShowTexLog(const std::string& path) {
  // Made at the first log and reused afterwards, so a second log replaces the text in the same
  // window instead of opening another.
  if (texLog_ == nullptr) texLog_ = new CTexLogDlg(&frame_);
  texLog_->LoadLogFile(path);
  if (texLog_->isHidden()) texLog_->show();
  texLog_->raise();
  texLog_->activateWindow();
  return texLog_;
}

bool ExportCommands::IsTexLogVisible() const { return texLog_ != nullptr && !texLog_->isHidden(); }

// Null when the document has no view. The HTML export then leaves out the background question, and
// the Word export hands the null on to its writer.
HWND ExportCommands::EditControlWindow() const {
  const DocumentViewLink* view = document_.View();
  return view != nullptr ? view->EditControl() : nullptr;
}

// A path, when given, goes on a line of its own below the message; an empty one adds no line.
void ExportCommands::Failed(const std::u16string& what, const std::string& path) {
  std::u16string text = what;
  if (!path.empty()) text += u"\n" + U16(path);
  MessageBoxW(nullptr, text.c_str(), kCaption, MB_OK | MB_ICONERROR);
}

void ExportCommands::TellTurnedOff(UINT id, UINT conversionSwitch) {
  // Both names go into one arg call, which fills "%1" and "%2" in a single pass. Chained calls
  // would also replace a "%2" that happened to stand inside the first name.
  const QString text = QString::fromStdU16String(Say(Text::TurnedOff))
                           .arg(QString::fromStdU16String(CommandName(id)),
                                QString::fromStdU16String(CommandName(conversionSwitch)));
  MessageBoxW(nullptr, text.toStdU16String().c_str(), kCaption, MB_OK | MB_ICONINFORMATION);
}

void ExportCommands::Written(const std::string& path) {
  std::u16string text = Say(Text::Written);
  // The text has to contain "%s" in either language: with nothing found, replace would throw
  // out_of_range. For "/home/a/report.tex" the English text becomes "report.tex was written."
  text.replace(text.find(u"%s"), 2, U16(fs::path(path).filename().string()));
  SpeakAppText(text);
}

bool ExportCommands::Ask(const std::u16string& question) {
  return MessageBoxW(nullptr, question.c_str(), kCaption, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

bool ExportCommands::Open(const std::string& path) { return static_cast<bool>(shell::OpenWithDesktop(path)); }

// An empty result means that the user cancelled or that the dialog gave no path; the callers then
// end without a message. A target without a title leaves the request's title unset.
std::optional<std::string> ExportCommands::AskTarget(const SaveTarget& target, const std::string& proposed,
                                                     bool overwritePrompt) {
  ui::SaveFileRequest request;
  request.filter = Say(target.filter);
  request.defaultExtension = target.extension;
  request.fileName = U16(proposed);
  if (target.title) {
    request.title = Say(*target.title);
  }
  request.flags = OFN_HIDEREADONLY | (overwritePrompt ? OFN_OVERWRITEPROMPT : 0);
  request.japanese = app_.IsJapanese();
  const ui::SaveFileAnswer answer = ui::ShowSaveFileDialog(request);
  if (!answer.ok || answer.paths.empty()) return std::nullopt;
  return answer.paths.front();
}

// The document path, else (when asked) the title, with the extension replaced.
std::string ExportCommands::DocumentBase(const char* extension, bool titleWhenNoPath) const {
  std::string base = document_.GetPathName();
  if (base.empty() && titleWhenNoPath) base = text::Utf16ToUtf8(document_.GetTitle());
  // Stays empty for an untitled document when the title was not asked for, and the save dialog
  // then opens without a proposed name.
  if (base.empty()) return base;
  return ReplacePathExtension(fs::path(base), text::Utf8ToUtf16(extension)).string();
}

// The control written into the document's DOM (as every save does; the markup a save
// would write stays the same), then a copy of it that the export may change.
xml::Document ExportCommands::SyncedCopy() {
  document_.UpdateAllViews(kHintSaveDocument);
  return CloneDocument(document_.Dom());
}

// "<document path without extension><suffix>": the braille, KAMS and reading-text page targets.
static std::string SuffixedTarget(const std::string& document, const char* suffix) {
  // An untitled document gets the bare suffix, such as "_JBC.ibc". Otherwise only the last
  // extension goes: "/home/a/sums.v2.xml" with "_JBC.ibc" gives "/home/a/sums.v2_JBC.ibc".
  if (document.empty()) return suffix;
  return (fs::path(document).replace_extension().string()) + suffix;
}

// True only when the page was written whole. A cancelled dialog, a missing converter, a failed
// write and a page with parts left out all return false, though in the last case the file exists.
bool ExportCommands::OnExportHtml(bool readingText) {
  // The page with reading texts is another file than the plain page: its own name.
  std::string proposed = readingText ? SuffixedTarget(document_.GetPathName(), "_reading.html") : document_.HtmlPath();
  if (proposed.empty()) proposed = DocumentBase(".html", false);
  const auto path =
      AskTarget({Text::HtmlFilter, u"html", readingText ? Text::ReadingHtmlTitle : Text::HtmlTitle}, proposed);
  if (!path) return false;
  // The plain page's name is remembered for the next plain page only: the page with
  // reading texts keeps proposing its own.
  if (!readingText) document_.SetHtmlPath(*path);
  if (g_htmlExporter == nullptr) {
    Failed(Say(Text::NoHtml));
    return false;
  }
  WaitCursor wait;
  xml::Document copy = SyncedCopy();
  // A background other than the default goes with the copy as a style.
  tagQLCOLORINFO defaults;
  tagQLCOLORINFO current;
  Qlt_GetDefaultColorInfo(&defaults);
  // Starting from the defaults means that without a control the two backgrounds compare equal and
  // no style is added.
  current = defaults;
  if (const HWND control = EditControlWindow())
    SendMessageW(control, QLM_GETCOLORINFO, 0, reinterpret_cast<LPARAM>(&current));
  if (current.background != defaults.background) {
    char css[96];
    // The colour holds red in its lowest byte, then green, then blue, the reverse of the CSS
    // order. A background of 0x00C0E0FF gives FF, E0 and C0 and is written as "#FFE0C0".
    std::snprintf(css, sizeof css, "body\n{\nbackground-color:#%02X%02X%02X;\n}", current.background & 0xFF,
                  (current.background >> 8) & 0xFF, (current.background >> 16) & 0xFF);
    xml::Node style = copy.createElement("style");
    style.appendChild(copy.createComment(std::string_view(css)));
    copy.documentElement().appendChild(style);
  }
  int written = 0;
  {
    // The optional lets one block serve both kinds of page. The reading mode lasts just for the
    // converter call and is off again before any message box appears.
    std::optional<ReadingAltText> reading;
    if (readingText) reading.emplace();
    written = g_htmlExporter(copy, path->c_str(), 0, 0);
  }
  if (written == 0) {
    Failed(Say(Text::WriteError), *path);
    return false;
  }
  // The file is on disk but lacks something, so the user hears what is missing in place of the
  // success message and is not offered the browser. With 2 formulas, 1 picture and 3 damaged parts
  // both sentences appear, on separate lines; a sentence whose count is zero is left out.
  if (written == kOml2HtmlWrittenIncomplete) {
    int formulas = 0;
    int pictures = 0;
    int damaged = 0;
    OML2HTML_LastProblems(&formulas, &pictures, &damaged);
    QStringList told;
    if (formulas + pictures > 0) told << QString::fromStdU16String(Say(Text::HtmlIncomplete)).arg(formulas).arg(pictures);
    if (damaged > 0) told << QString::fromStdU16String(Say(Text::HtmlDamaged)).arg(damaged);
    Failed(told.join(QLatin1Char('\n')).toStdU16String(), *path);
    return false;
  }
  Written(*path);
  if (Ask(Say(Text::HtmlDone))) Open(*path);
  return true;
}

// The order matters: the markup is simplified and the pictures are exported on the same copy, then
// the picture references are rewritten, and only after that is the export form cloned from it. A
// change made to the copy later than that clone would not reach the page.
bool ExportCommands::OnExportXhtml() {
  const auto path = AskTarget({Text::XhtmlFilter, u"xhtml", Text::MathmlTitle}, DocumentBase(".xhtml", true));
  if (!path) return false;
  WaitCursor wait;
  xml::Document copy = SyncedCopy();
  SimplifyCharElements(copy);
  MoveSpaceUnitsOutOfMathBlocks(copy);
  PictureExportOptions options;
  options.folderName = "images";
  options.resize = true;
  const PictureExportResult pictures = ExportPictures(*path, copy, options);
  // The page refers to its pictures through src, so the value of filename moves there and the old
  // attribute goes. An image without filename keeps the src it has. This runs after
  // ExportPictures, which is given the same copy.
  xml::ForEachElement(copy.documentElement(), [](const xml::Node& element) {
    xml::Node img = element;
    if (img.isElementNamed(u"img") && img.hasAttribute(std::string_view("filename"))) {
      img.setAttribute(u"src", img.getAttribute(u"filename"));
      img.removeAttribute(std::string_view("filename"));
    }
    return true;
  });
  if (ConvertXMLtoHTML(CreateExportDocument(copy), path->c_str()) == 0) {
    Failed(Say(Text::WriteError), *path);
    return false;
  }
  // Pictures that could not be written do not undo the export: they are listed in one message, and
  // the page still counts as written.
  if (!pictures.failures.empty()) {
    std::u16string text = Say(Text::WriteError);
    for (const std::string& failure : pictures.failures) text += u"\n" + U16(failure);
    Failed(text);
  }
  Written(*path);
  if (Ask(Say(Text::MathmlDone))) {
    // The extension is remembered only when the user chooses to view the page: for "sums.xhtml"
    // the profile receives ".xhtml".
    AppSettings settings;
    settings.Profile().WriteProfileString(kSettingsSection, settings::kMathMLExtension,
                                          U16(fs::path(*path).extension().string()).c_str());
    Open(*path);
  }
  return true;
}

// Unlike the HTML and MathML exports this one opens its result without asking, and it exports no
// pictures.
bool ExportCommands::OnExportReadableTex() {
  const auto path = AskTarget({Text::TextFilter, u"txt", Text::TextTitle}, DocumentBase(".txt", true));
  if (!path) return false;
  WaitCursor wait;
  xml::Document copy = SyncedCopy();
  SimplifyCharElements(copy);
  if (ConvertXMLtoTextEx(CreateExportDocument(copy), path->c_str(), 80, 0, 1) == 0) {
    Failed(Say(Text::WriteError), *path);
    return false;
  }
  Written(*path);
  Open(*path);
  return true;
}

bool ExportCommands::OnExportJapaneseBraille() {
  // Checked before the dialog, so that nobody picks a file name for an export that cannot run.
  if (!IsBrailleConverterLoaded()) {
    Failed(Say(Text::NoBraille));
    return false;
  }
  const auto path =
      AskTarget({Text::JbcFilter, u"ibc", std::nullopt}, SuffixedTarget(document_.GetPathName(), "_JBC.ibc"));
  if (!path) return false;
  WaitCursor wait;
  const xml::Document copy = CreateExportDocument(SyncedCopy());
  // Success takes both a nonzero result and a file at the target. Neither is enough alone: a file
  // left from an earlier export would also pass the second test.
  if (CallConvertOMLtoBraille(copy, path->c_str(), nullptr) == 0 || !IsFile(*path)) {
    Failed(Say(Text::WriteError), *path);
    return false;
  }
  Written(*path);
  MessageBoxW(nullptr, Say(Text::Success).c_str(), kCaption, MB_OK | MB_ICONINFORMATION);
  return true;
}

bool ExportCommands::OnExportUbc() {
  if (!IsBrailleConverterLoaded()) {
    Failed(Say(Text::NoBraille));
    return false;
  }
  const auto path =
      AskTarget({Text::BrfFilter, u"brf", std::nullopt}, SuffixedTarget(document_.GetPathName(), "_UBC.brf"));
  if (!path) return false;
  AppSettings settings;
  // Any nonzero setting selects grade 2, and zero selects grade 1.
  const int grade = settings.GetInt(settings::kUBCGrade2) != 0 ? 2 : 1;
  WaitCursor wait;
  const xml::Document copy = CreateExportDocument(SyncedCopy());
  if (ConvertXMLtoUBC(copy, path->c_str(), grade) == 0 || !IsFile(*path)) {
    Failed(Say(Text::WriteError), *path);
    return false;
  }
  Written(*path);
  MessageBoxW(nullptr, Say(Text::Success).c_str(), kCaption, MB_OK | MB_ICONINFORMATION);
  return true;
}

// The result is opened at once, where the two braille exports confirm with a message box.
bool ExportCommands::OnExportKams() {
  const auto path =
      AskTarget({Text::TextFilter, u"txt", std::nullopt}, SuffixedTarget(document_.GetPathName(), "_AMS.txt"));
  if (!path) return false;
  WaitCursor wait;
  const xml::Document copy = CreateExportDocument(SyncedCopy());
  if (ConvertXMLtoKAMS(copy, path->c_str()) == 0 || !IsFile(*path)) {
    Failed(Say(Text::WriteError), *path);
    return false;
  }
  Written(*path);
  Open(*path);
  return true;
}

bool ExportCommands::OnExportWord() {
  const xml::Document copy = SyncedCopy();
  bool data = false;
  // One paragraph with any child is enough. A new document holding just an empty p has no data,
  // and the user learns that before being asked for a file name.
  for (xml::Node p : copy.selectNodes("//body/p")) data = data || p.hasChildNodes();
  if (!data) {
    Failed(Say(Text::NoData));
    return false;
  }
  const auto path = AskTarget({Text::WordFilter, u"docx", std::nullopt}, DocumentBase(".docx", false));
  if (!path) return false;
  if (g_wordExporter == nullptr) {
    Failed(Say(Text::NoWord));
    return false;
  }
  // From here on no dialog of this method follows, so the wait cursor covers the conversion alone.
  WaitCursor wait;
  if (g_wordExporter(EditControlWindow(), CreateExportDocument(copy), path->c_str()) == 0) return false;
  Written(*path);
  return true;
}

// The option dialog on record `index` (0 on with styles, 1 off with styles, 2 on, 3 off)
// unless it already holds a confirmed preamble (or always, with edit); false when cancelled.
bool ExportCommands::EnsureLatexSetting(int index, bool pageFrame, bool styles, bool edit) {
  // A reference into the document's own records: what is confirmed here stays with the document,
  // and the next export with the same index returns at once without the dialog.
  LaTeXOutputSetting& record = document_.LatexSettings()[static_cast<std::size_t>(index)];
  if (record.initialised != 0 && !edit) return true;
  std::vector<char> buffer(kPreambleBufferSize, '\0');
  // The Default button and a first offer give the preamble this document's text needs.
  const bool japanese = converter::HasJapanese(SyncedCopy().documentElement().text());
  if (record.initialised == 0) {
    // An engine chosen by the text is offered with the preamble this document's text needs.
    converter::LatexOptionBlock block;
    // The engine is resolved on a copy of the options. The record keeps the choice made by text,
    // so it can come out differently once the document's text has changed.
    std::copy(record.options.begin(), record.options.end(), block.begin());
    converter::ResolveEngineByText(block, japanese);
    getDefaultLaTeXOutputSetting(buffer.data(), kPreambleBufferSize, block.data(), pageFrame ? 1 : 0,
                                 styles ? 1 : 0, kApplicationName);
  }
  // A preamble already in the record wins over the default just generated.
  if (!record.preamble.empty()) {
    std::string text = text::Utf16ToUtf8(record.preamble);
    // The buffer holds 30720 bytes including the terminating zero, so at most 30719 bytes of text
    // are kept.
    if (text.size() >= buffer.size()) text.resize(buffer.size() - 1);
    // Cleared to the end, or a text shorter than the default would be followed by the default's
    // tail.
    std::fill(buffer.begin(), buffer.end(), '\0');
    std::copy(text.begin(), text.end(), buffer.begin());
  }
  const int answer = ShowLatexOutputOptions(buffer.data(), kPreambleBufferSize, record.options.data(),
                                            pageFrame ? 1 : 0, styles ? 1 : 0, kApplicationName, japanese);
  // On these answers the preamble and the initialised mark stay as they were, so a record never
  // confirmed is offered again next time.
  if (answer == 0 || answer == 2) return false;
  record.preamble = text::Utf8ToUtf16(std::string(buffer.data()));
  record.initialised = 1;
  return true;
}

bool ExportCommands::OnLatexSettings() {
  AppSettings settings;
  const bool styles = settings.GetInt(settings::kEnableStyle) != 0;
  const bool pageFrame = document_.Wysiwyg();
  // Styles choose the pair and the page frame the place in it: styles with frame give 0, styles
  // without frame 1, no styles with frame 2, neither 3.
  const int index = (styles ? 0 : 2) + (pageFrame ? 0 : 1);
  if (!EnsureLatexSetting(index, pageFrame, pageFrame ? false : styles, true)) return false;
  // Records 0 and 2, the two used with a page frame, are kept equal, so switching styles on or off
  // does not bring back an older preamble. The records without a frame, 1 and 3, stay separate.
  if (pageFrame)
    document_.LatexSettings()[static_cast<std::size_t>(index == 0 ? 2 : 0)] =
        document_.LatexSettings()[static_cast<std::size_t>(index)];
  return true;
}

// Settles the path and the option record first, then writes pictures and source, and last compiles
// or shows the result as the settings ask. It returns true once the source is written, even if the
// compilation afterwards fails.
bool ExportCommands::OnExportLatex() {
  AppSettings settings;
  std::string proposed = document_.TexPath();
  if (proposed.empty())
    proposed = DocumentBase(".tex", true);
  else
    proposed = ReplacePathExtension(fs::path(proposed), u".tex").string();
  const bool prompt = settings.GetInt(settings::kOverWritePrompt) != 0;
  std::optional<std::string> path;
  // The dialog is skipped only when the overwrite prompt is off, an earlier export was marked as
  // done and its file still exists. A deleted file therefore brings the dialog back.
  if (!prompt && document_.TexExported() && IsFile(document_.TexPath())) {
    path = proposed;
  } else {
    path = AskTarget({Text::LatexFilter, u"tex", std::nullopt}, proposed, prompt);
  }
  if (!path) return false;
  // Has to come before the steps below, which read the target back through TexPath. The chosen
  // path is kept even if the option dialog is then cancelled.
  document_.SetOutputPaths(*path);

  const bool styles = settings.GetInt(settings::kEnableStyle) != 0;
  const bool pageFrame = document_.Wysiwyg();
  if (!pageFrame) {
    // Without a page frame the record is 1 with styles and 3 without, the same numbering as in
    // OnLatexSettings.
    if (!EnsureLatexSetting(styles ? 1 : 3, false, styles, false)) return false;
  } else {
    const int index = styles ? 0 : 2;
    if (!EnsureLatexSetting(index, true, false, false)) return false;
    // The same pairing of records 0 and 2 as in OnLatexSettings, repeated here because the dialog
    // may just have filled one of them.
    document_.LatexSettings()[static_cast<std::size_t>(index == 0 ? 2 : 0)] =
        document_.LatexSettings()[static_cast<std::size_t>(index)];
  }

  WaitCursor wait;
  const std::string tex = document_.TexPath();
  xml::Document copy = CreateExportDocument(SyncedCopy());
  const bool showConsole = IsConsoleVisible() || settings.GetInt(settings::kShowLateXConsole) != 0;
  // The old output is dropped even when the console stays hidden, so what it shows later belongs
  // to this export.
  ShowConsole(showConsole, true);
  PumpOneMessage();

  PictureExportOptions options;
  options.eps = true;
  // Brings up the console even if the settings left it hidden, since the picture tools run in it.
  // With clear false, output in a console already open is kept.
  options.beforeFirst = [this] { ShowConsole(true, false); };
  options.runTool = [this](const shell::ProcessRequest& request) { return RunConsoleCommand(*console_, request); };
  const PictureExportResult pictures = ExportPictures(tex, copy, options);

  // Taken after the dialogs, so it carries what was just confirmed. It is a copy: whatever the
  // converter does to the option bytes does not reach the document's record.
  LaTeXOutputSetting record = document_.LatexSettingInUse();
  const std::string preamble =
      record.options[kUsePreambleByte] != 0 ? text::Utf16ToUtf8(record.preamble) : std::string();
  const int converted = ConvertOMLtoTeXwithSetting(copy, tex.c_str(), record.options.data(), preamble.c_str());
  if (converted == 0) {
    Failed(Say(Text::WriteError), tex);
    return false;
  }
  if (!pictures.failures.empty()) {
    std::u16string text = Say(Text::WriteError);
    for (const std::string& failure : pictures.failures) text += u"\n" + U16(failure);
    Failed(text);
  }
  Written(tex);
  // Without automatic compiling the written source is the whole result, so the export is marked as
  // done here.
  if (settings.GetInt(settings::kAutoCompile) == 0) {
    document_.SetTexExported(true);
    return true;
  }
  // A source written without a preamble is not compiled; the user is asked whether to see it
  // instead. When compiling fails, the source is opened for correction and the export is not
  // marked as done, so the mark stands for a source that compiled.
  if (!preamble.empty()) {
    if (tools_->CompileLatex()) {
      document_.SetTexExported(true);
      if (settings.GetInt(settings::kShowDVIViewer) != 0) tools_->OnViewDvi();
    } else {
      tools_->OnEditLatexSource();
    }
  } else if (Ask(Say(Text::LatexDone))) {
    tools_->OnEditLatexSource();
  }
  return true;
}

}  // namespace app
