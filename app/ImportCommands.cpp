/*
 * Runs the commands that import, append or generate a document and that change its conversion
 * options, font and page view. The import commands settle the unsaved work, ask for a file and
 * hand its path to a function that fills a separate DOM; NewDocument and PrepareDocument then swap
 * that DOM in, and the views load it. Appending instead moves body nodes into the open document's
 * DOM and reloads the edit control from it. The registered handlers hold the application object by
 * reference, so it must outlive the command target, and they look up the document and view each
 * time they run.
 */
#include "app/ImportCommands.h"

#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "app/AppUtility.h"
#include "app/ConvertOptionDialog.h"
#include "app/MainFrame.h"
#include "app/MemoryAllowance.h"
#include "app/OptionalLibraries.h"
#include "app/OrvaneEd2Doc.h"
#include "app/OrvaneEd2View.h"
#include "app/OrvaneEditApp.h"
#include "app/SpokenConfirmations.h"
#include "converter/MathmlReader.h"
#include "editctl/base/OmlTemplates.h"
#include "editctl/library/TestPattern.h"
#include "editctl/tables/CellFontDialog.h"
#include "editctl/window/CaretInfo.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/text/Encoding.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/OwnerWindow.h"
#include "platform/ui/UiConstants.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/win/UiText.h"
#include "texinterp/TexExports.h"

namespace app {
namespace {

// The order matches the rows of kTexts one for one, so a new text goes in at the same place in
// both lists.
enum class Text {
  LatexFilter,
  LatexNotRead,
  AppendTitle,
  Imported,
  Appended,
  NothingAppended,
  TestPatternFailed,
  MathmlFilter,
  MathmlCannotOpen,
  MathmlNotWellFormed,
  MathmlNoFormula,
};
// Each row holds the Japanese text, then the English one. The marks are filled in by hand, not by
// a printf: %s is the file name, %d a line number and %r the parser's reason. Both languages of a
// row need the same marks.
constexpr UiText kTexts[] = {
    {u"LaTeXファイル(*.tex,*)|*.tex|全てのファイル|*.*|", u"LaTeX files (*.tex)|*.tex|All files (*.*)|*.*|"},
    {u"LaTeXファイル(%s)を読み込めませんでした。", u"The LaTeX file (%s) could not be read."},
    {u"追加読み込み", u"Append File"},
    {u"%s を読み込みました", u"Imported %s"},
    {u"%s を追加しました", u"Appended %s"},
    {u"%s には追加する本文がありません", u"%s has no body to append"},
    {u"テスト文書を作れませんでした。", u"The test document could not be made."},
    {u"MathMLファイル(*.mml,*.xhtml,*.html)|*.mml;*.xhtml;*.html;*.htm|全てのファイル|*.*|",
     u"MathML files (*.mml, *.xhtml, *.html)|*.mml;*.xhtml;*.html;*.htm|All files (*.*)|*.*|"},
    {u"MathMLファイル(%s)を開けませんでした。", u"The MathML file (%s) could not be opened."},
    {u"MathMLファイル(%s)を読み込めませんでした。%d 行目に誤りがあります: %r\n何も読み込んでいません。",
     u"The MathML file (%s) could not be read: there is an error on line %d: %r\nNothing was imported."},
    {u"MathMLファイル(%s)には数式(math 要素)がありません。何も読み込んでいません。",
     u"The MathML file (%s) holds no formula (math element). Nothing was imported."},
};

std::u16string Words(Text which, const COrvaneEditApp& app) {
  return std::u16string(UiTextOf(kTexts, which).In(app.IsJapanese()));
}

// Puts in the file name without its folders: for "docs/a.tex" the English Imported text becomes
// "Imported a.tex". A pattern without %s comes back unchanged.
std::u16string WithName(std::u16string pattern, const std::string& path) {
  const auto at = pattern.find(u"%s");
  if (at != std::u16string::npos) pattern.replace(at, 2, std::filesystem::path(path).filename().u16string());
  return pattern;
}

// Null while there is no frame or no active view, so callers test the result before they send it
// messages.
HWND Control(const COrvaneEditApp& app) {
  const CMainFrame* frame = app.MainFrame();
  return frame != nullptr && frame->GetActiveView() != nullptr ? frame->GetActiveView()->Control() : nullptr;
}

// The owner for boxes and dialogs; null in the same cases as Control.
HWND ViewWindow(const COrvaneEditApp& app) {
  const CMainFrame* frame = app.MainFrame();
  return frame != nullptr && frame->GetActiveView() != nullptr ? frame->GetActiveView()->Window() : nullptr;
}

// Shown in a box with the icon given (a box is said as it opens).
void Tell(const COrvaneEditApp& app, const std::u16string& text, UINT icon) {
  MessageBoxW(ViewWindow(app), text.c_str(), u"Sayvane", MB_OK | icon);
}

void TellError(const COrvaneEditApp& app, const std::u16string& text) { Tell(app, text, MB_ICONERROR); }

// Called after a command changed what the title and bars show, and also when an import fails past
// NewDocument, because the former document is already replaced by then.
void Refresh(COrvaneEditApp& app) {
  if (CMainFrame* frame = app.MainFrame()) {
    frame->UpdateTitle();
    frame->RefreshBars(true);
  }
}

// Takes the first direct child of that name and does not search deeper. A null parent gives a null
// node, so a DOM without a root is caught by the callers' test of head or body.
xml::Node ChildElement(const xml::Node& parent, std::u16string_view name) {
  for (xml::Node child = parent ? parent.firstChild() : xml::Node(); child; child = child.nextSibling()) {
    if (child.isElementNamed(name)) return child;
  }
  return {};
}

// The file an import reads, chosen in the open dialog; nothing when cancelled.
std::optional<std::string> AskImportFile(COrvaneEditApp& app, Text filter, const char16_t* extension) {
  ui::OpenFileRequest request;
  request.owner = ViewWindow(app);
  request.filter = Words(filter, app);
  request.defaultExtension = extension;
  request.flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
  request.japanese = app.IsJapanese();
  const ui::OpenFileAnswer answer = ui::ShowOpenFileDialog(request);
  // An accepted answer without a path counts as cancelled, which keeps front() off an empty list.
  if (!answer.ok || answer.paths.empty()) return std::nullopt;
  return answer.paths.front();
}

// An import replaces the open document: the question about unsaved work comes first, as
// before any file is chosen, and only once.
void OnImportLatex(COrvaneEditApp& app) {
  // When SaveModified returns false the command ends here, before a file dialog opens.
  if (app.Document() == nullptr || !app.Document()->SaveModified()) return;
  if (const auto path = AskImportFile(app, Text::LatexFilter, u"tex")) ImportLatexFile(app, *path, true);
}

void OnImportMathml(COrvaneEditApp& app) {
  if (app.Document() == nullptr || !app.Document()->SaveModified()) return;
  if (const auto path = AskImportFile(app, Text::MathmlFilter, u"mml")) ImportMathmlFile(app, *path, true);
}

// Why a MathML file was not imported, in the interface's language.
std::u16string MathmlFailure(const COrvaneEditApp& app, const converter::MathmlReadResult& read,
                             const std::string& path) {
  switch (read.status) {
    case converter::MathmlReadStatus::CannotOpen:
      return WithName(Words(Text::MathmlCannotOpen, app), path);
    case converter::MathmlReadStatus::NotWellFormed: {
      std::u16string text = WithName(Words(Text::MathmlNotWellFormed, app), path);
      // Both marks must be in the text in either language: replace throws std::out_of_range when
      // find returns npos.
      text.replace(text.find(u"%d"), 2, text::Utf8ToUtf16(std::to_string(read.line)));
      std::u16string reason = read.reason;
      // Trimmed so that one line break stands between the reason and the closing sentence: "bad
      // tag\r\n" goes in as "bad tag".
      while (!reason.empty() && (reason.back() == u'\n' || reason.back() == u'\r' || reason.back() == u' '))
        reason.pop_back();
      // The reason goes in last, so a percent sign inside it is not taken for one of the marks.
      text.replace(text.find(u"%r"), 2, reason);
      return text;
    }
    case converter::MathmlReadStatus::NoFormula:
    // Ok would get the NoFormula text, but ImportMathmlFile comes here only with a result that
    // tests false.
    case converter::MathmlReadStatus::Ok:
      break;
  }
  return WithName(Words(Text::MathmlNoFormula, app), path);
}

// Asks nothing about unsaved work, because the open document is added to and not replaced.
void OnAppendFile(COrvaneEditApp& app) {
  if (app.Document() == nullptr || Control(app) == nullptr) return;
  ui::OpenFileRequest request;
  request.owner = ViewWindow(app);
  request.title = Words(Text::AppendTitle, app);
  request.filter = DocumentFilter(app.IsJapanese());
  request.defaultExtension = u"oml";
  request.flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
  request.japanese = app.IsJapanese();
  const ui::OpenFileAnswer answer = ui::ShowOpenFileDialog(request);
  if (!answer.ok || answer.paths.empty()) return;
  AppendDocumentFile(app, answer.paths.front());
}

void OnConvertOptions(COrvaneEditApp& app) {
  convert_option::Libraries libraries;
  libraries.ocrLoaded = IsOML25Loaded();
  libraries.ocrRecognises = IsOML25Loaded();
  libraries.brailleConverter = IsBrailleConverterLoaded();
  CConvertOptionDlg dialog(ui::ResolveOwner(ViewWindow(app)), app.Settings(), libraries);
  if (dialog.DoModal() != IDOK || app.Document() == nullptr) return;
  // The import commands are enabled by the document's conversion flags, so the flags are read
  // again after OK and the bars refreshed after that.
  app.Document()->ReadConversionFlags(false);
  Refresh(app);
}

// The standard font of the control: its face and size offered, a changed choice applied
// and the document marked changed.
void OnStandardFont(COrvaneEditApp& app) {
  const HWND control = Control(app);
  if (control == nullptr) return;
  // Room for any face name in UTF-8 (a Japanese face takes three bytes a character).
  std::array<char, 256> face{};
  // One message brings both values: the low word of the reply is the size and the buffer receives
  // the face name. The buffer starts zeroed, so the name reads as empty if nothing is written to
  // it.
  const int size = LOWORD(SendMessageW(control, QLM_GETFONT, face.size(), reinterpret_cast<LPARAM>(face.data())));
  const std::u16string current = text::Utf8ToUtf16(face.data());
  CCellFontSetting dialog(ui::ResolveOwner(ViewWindow(app)), size, current);
  if (dialog.DoModal() != IDOK) return;
  // The font in force is said, changed or not: the user hears what OK did.
  const std::u16string said = dialog.FontName() + u" " + text::Utf8ToUtf16(std::to_string(dialog.FontSize())) + u" pt";
  SayConfirmation(Confirmation::Chosen, said);
  // OK without a change stops here, so it does not mark the document as modified.
  if (dialog.FontSize() == size && dialog.FontName() == current) return;
  const std::string chosen = text::Utf16ToUtf8(dialog.FontName());
  // SendMessageW returns only after the control has handled the message, so the pointer into the
  // local string stays valid for as long as it is needed.
  SendMessageW(control, QLM_SETFONT, static_cast<WPARAM>(dialog.FontSize()), reinterpret_cast<LPARAM>(chosen.c_str()));
  // The changed mark is kept twice, in the control and in the document, and both are set.
  SendMessageW(control, EM_SETMODIFY, 1, 0);
  if (app.Document() != nullptr) app.Document()->SetModifiedFlag(true);
  Refresh(app);
}

// False, after telling the user, when the free memory cannot hold what the file becomes.
bool FitsInMemory(const COrvaneEditApp& app, const std::string& path, FileUse use) {
  // The message comes back ready to show; an empty one means that the file fits.
  const std::u16string tooLarge = TooLargeMessage(path, use, app.IsJapanese());
  if (tooLarge.empty()) return true;
  TellError(app, tooLarge);
  return false;
}

}  // namespace

// Builds the result in a DOM of its own and touches the open document only from NewDocument on.
// Until that call each failure leaves the user's document as it was, so new checks belong before
// it.
bool ImportLatexFile(COrvaneEditApp& app, const std::string& path, bool askedAlready) {
  COrvaneEd2Doc* document = app.Document();
  if (document == nullptr || !FitsInMemory(app, path, FileUse::Import)) return false;
  xml::Document dom;
  // Fills dom with the skeleton of an empty document, whose head and body the interpreter's
  // results go into; zero means failure.
  if (Qlt_GetOrvaneDoc(&dom) == 0) return false;
  const xml::Node root = dom.documentElement();
  xml::Node head = ChildElement(root, u"head");
  xml::Node body = ChildElement(root, u"body");
  if (!head || !body) return false;
  char* preamble = nullptr;
  // The test of InterpreterStarted comes first so that the interpreter is not called when it has
  // not started. Both cases end in the same message.
  if (!app.InterpreterStarted() || !interpretTEXtoXMLDOM(path.c_str(), &dom, &body, &preamble)) {
    // The interpreter says nothing itself: the user hears that nothing was imported.
    TellError(app, WithName(Words(Text::LatexNotRead, app), path));
    return false;
  }
  // A formula nested deeper than the interpreter follows keeps the rest as TeX source;
  // the user is told once the document is shown.
  const std::u16string nestingNotice = interpreterNestingNotice(app.IsJapanese());
  // A null preamble leaves the head as the skeleton has it. Otherwise the text is stored under
  // head/texsetting/preamble, with latexsource="1" on texsetting.
  if (preamble != nullptr) {
    xml::Node texsetting = dom.createElement(std::string_view("texsetting"));
    head.appendChild(texsetting);
    texsetting.setAttribute(std::string_view("latexsource"), std::string_view("1"));
    xml::Node text = dom.createElement(std::string_view("preamble"));
    texsetting.appendChild(text);
    text.setText(std::string_view(preamble));
    // The interpreter allocated this buffer and must release it itself, and only after setText has
    // read it.
    interpreterDeletePreamble(&preamble);
  }
  // The question about unsaved work comes before anything is replaced; the new document
  // has no path, so the first save asks where to write it.
  if (!document->NewDocument(askedAlready)) return false;
  // A failure here comes after NewDocument, so the former document does not return; the title and
  // bars are refreshed although the import reports false.
  if (document->PrepareDocument(dom) == 0) {
    Refresh(app);
    return false;
  }
  // The import exists only in memory, so it counts as unsaved work from the start.
  document->SetModifiedFlag(true);
  // A missing setting counts as 1. When it is not 0, the control's page frame is set to 0 and the
  // setting is stored as 0, so the change outlasts this import. ImportMathmlFile leaves the page
  // layout alone.
  if (app.Settings().GetProfileInt(u"Settings", u"PageLayout", 1) != 0) {
    if (const HWND control = Control(app)) SendMessageW(control, QLM_SETPAGEFRAME, 0, 0);
    app.Settings().WriteProfileInt(u"Settings", u"PageLayout", 0);
  }
  // Must follow PrepareDocument, which gives the document the DOM that the views load here.
  document->UpdateAllViews(kHintLoadDocument);
  Refresh(app);
  SpeakAppText(WithName(Words(Text::Imported, app), path));
  if (!nestingNotice.empty()) Tell(app, nestingNotice, MB_ICONWARNING);
  return true;
}

// Takes the same path as ImportLatexFile, without the interpreter, the preamble and the page
// layout. The reader writes straight into the body of the local DOM, so a half-read file is
// dropped together with it.
bool ImportMathmlFile(COrvaneEditApp& app, const std::string& path, bool askedAlready) {
  COrvaneEd2Doc* document = app.Document();
  if (document == nullptr || !FitsInMemory(app, path, FileUse::Open)) return false;
  xml::Document dom;
  if (Qlt_GetOrvaneDoc(&dom) == 0) return false;
  xml::Node body = ChildElement(dom.documentElement(), u"body");
  if (!body) return false;
  // The whole file is read before anything is asked or replaced: a file that cannot be
  // read leaves the open document as it was.
  const converter::MathmlReadResult read = converter::ReadMathmlFile(path, body);
  if (!read) {
    TellError(app, MathmlFailure(app, read, path));
    return false;
  }
  if (!document->NewDocument(askedAlready)) return false;
  if (document->PrepareDocument(dom) == 0) {
    Refresh(app);
    return false;
  }
  document->SetModifiedFlag(true);
  document->UpdateAllViews(kHintLoadDocument);
  Refresh(app);
  SpeakAppText(WithName(Words(Text::Imported, app), path));
  return true;
}

// True only when nodes were added. A file with an empty body still has the control reloaded, but
// the document is not marked changed and the result is false.
bool AppendDocumentFile(COrvaneEditApp& app, const std::string& path) {
  COrvaneEd2Doc* document = app.Document();
  const HWND control = Control(app);
  if (document == nullptr || control == nullptr || !FitsInMemory(app, path, FileUse::Open)) return false;
  const xml::Document loaded = LoadXmlDocumentFile(path, true, true);
  if (loaded.isNull()) return false;  // the loader has told why
  // The control is emptied and loaded again from the DOM further down, so the DOM is first brought
  // up to date from the views; otherwise edits held only by the control would be lost.
  document->UpdateAllViews(kHintSaveDocument);
  xml::Node target = document->Dom().selectSingleNode(std::string_view("/OrvaneDocument/body"));
  xml::Node source = loaded.selectSingleNode(std::string_view("/OrvaneDocument/body"));
  if (!target || !source) {
    TellError(app, WithName(Words(Text::NothingAppended, app), path));
    return false;
  }
  QLCARETINFO caret;
  // Read before QLM_NEWDOCUMENT empties the control. The new nodes go in behind the existing text,
  // so the same line and index still name the same place after the reload.
  SendMessageW(control, QLM_GETCARETINFO, 0, reinterpret_cast<LPARAM>(&caret));
  // Noted before the loop, which leaves source without children in any case.
  const bool empty = !source.firstChild();
  // The first child is fetched anew each round because removing it makes its neighbour the first.
  // For children a, b the rounds move a, then b, then end on a null node, so the order is kept.
  while (xml::Node child = source.firstChild()) {
    source.removeChild(child);
    target.appendChild(child);
  }
  SendMessageW(control, QLM_NEWDOCUMENT, 0, 0);
  const xml::Node node = document->Dom().asNode();
  // The message carries the address of the local node, which lives until this synchronous call
  // returns.
  SendMessageW(control, QLM_LOADDOCUMENT, 0, reinterpret_cast<LPARAM>(&node));
  if (!empty) document->SetModifiedFlag(true);
  const WPARAM at = MAKELONG(static_cast<WORD>(caret.caretLine), static_cast<WORD>(caret.caretIndex));
  SendMessageW(control, EM_SETSEL, at, static_cast<LPARAM>(at));
  Refresh(app);
  SpeakAppText(WithName(Words(empty ? Text::NothingAppended : Text::Appended, app), path));
  return !empty;
}

// Returns false with the old document untouched when NewDocument refuses. Unlike the two imports
// it does not call SetModifiedFlag afterwards.
bool ShowTestPatternDocument(COrvaneEditApp& app) {
  COrvaneEd2Doc* document = app.Document();
  if (document == nullptr) return false;
  // Unsaved work is asked about first: the test document replaces it.
  if (!document->NewDocument()) return false;
  xml::Document pattern;
  // PrepareDocument runs only on a pattern that was really created. Either failure comes after
  // NewDocument, hence the refresh.
  if (Qlt_CreateTestPatternDocument(&pattern) == 0 || document->PrepareDocument(pattern) == 0) {
    TellError(app, Words(Text::TestPatternFailed, app));
    Refresh(app);
    return false;
  }
  document->UpdateAllViews(kHintLoadDocument);
  Refresh(app);
  return true;
}

void AddDocumentCommands(ui::CommandTarget& target, COrvaneEditApp& app) {
  // The callback lets the document have its view rebuilt through the frame. It is set only on the
  // document that exists when the commands are added.
  if (COrvaneEd2Doc* document = app.Document()) {
    document->recreateView = [&app] {
      if (CMainFrame* frame = app.MainFrame()) frame->RecreateView();
    };
  }
  // Registers a command and its menu state together. The inner closures copy handler and update
  // because they outlive this function, while app stays a reference. Without a document the
  // command only refreshes the bars and its item is disabled.
  const auto onDocument = [&](unsigned id, std::function<void(COrvaneEd2Doc&)> handler,
                              std::function<void(COrvaneEd2Doc&, ui::CommandUpdate&)> update) {
    target.On(static_cast<int>(id), [&app, handler](int) {
      if (COrvaneEd2Doc* document = app.Document()) handler(*document);
      Refresh(app);
    });
    target.OnUpdate(static_cast<int>(id), [&app, update](ui::CommandUpdate& state) {
      if (COrvaneEd2Doc* document = app.Document()) {
        update(*document, state);
      } else {
        state.Enable(false);
      }
    });
  };
  onDocument(
      ID_SHOW_PAGE_FRAME, [](COrvaneEd2Doc& d) { d.OnShowPageFrame(); },
      [](COrvaneEd2Doc& d, ui::CommandUpdate& u) {
        u.Enable(true);
        u.SetCheck(d.Wysiwyg() ? BST_CHECKED : BST_UNCHECKED);
      });
  onDocument(
      ID_HIDE_PAGE_FRAME, [](COrvaneEd2Doc& d) { d.OnHidePageFrame(); },
      [](COrvaneEd2Doc& d, ui::CommandUpdate& u) {
        u.Enable(true);
        // The two items show opposite checks of one mode: with Wysiwyg() true, the show item is
        // checked and this one is not.
        u.SetCheck(d.Wysiwyg() ? BST_UNCHECKED : BST_CHECKED);
      });
  // The format settings open the same LaTeX output option dialog as the preamble settings.
  target.On(static_cast<int>(ID_LATEX_FORMAT_SETTINGS), [&app](int) {
    if (CMainFrame* frame = app.MainFrame()) frame->ExecuteCommand(ID_LATEX_PREAMBLE_SETTINGS);
  });
  target.OnUpdate(static_cast<int>(ID_LATEX_FORMAT_SETTINGS),
                  [&app](ui::CommandUpdate& u) { u.Enable(app.Document() != nullptr); });
  // The page image of a recognised document; without the OCR library it cannot open.
  onDocument(
      ID_SHOW_ORIGINAL_IMAGE, [&app](COrvaneEd2Doc& d) { d.OnShowOriginalImage(ViewWindow(app)); },
      [](COrvaneEd2Doc& d, ui::CommandUpdate& u) {
        u.Enable(static_cast<bool>(d.Sheets()));
        u.SetCheck(d.ImageWindowOpen() ? BST_CHECKED : BST_UNCHECKED);
      });
  // The closure copies id, since a reference to the loop variable would dangle by the time the
  // command runs. The comparison passes true for the editable window and false for the other.
  for (const unsigned id : {ID_PRESENTATION_WINDOW, ID_PRESENTATION_WINDOW_EDITABLE}) {
    onDocument(
        id,
        [&app, id](COrvaneEd2Doc& d) {
          d.OnPresentationWindow(ViewWindow(app), id == ID_PRESENTATION_WINDOW_EDITABLE);
        },
        [](COrvaneEd2Doc&, ui::CommandUpdate& u) { u.Enable(IsPresentationLoaded()); });
  }
}

void AddImportCommands(ui::CommandTarget& target, COrvaneEditApp& app) {
  target.On(static_cast<int>(ID_IMPORT_LATEX), [&app](int) { OnImportLatex(app); });
  target.OnUpdate(static_cast<int>(ID_IMPORT_LATEX), [&app](ui::CommandUpdate& update) {
    // LaTeX import needs the running interpreter besides its conversion option; MathML import
    // below needs only a document and its option.
    update.Enable(app.InterpreterStarted() && app.Document() != nullptr && app.Document()->Conversion().importTEX);
  });
  target.On(static_cast<int>(ID_IMPORT_MATHML), [&app](int) { OnImportMathml(app); });
  target.OnUpdate(static_cast<int>(ID_IMPORT_MATHML), [&app](ui::CommandUpdate& update) {
    update.Enable(app.Document() != nullptr && app.Document()->Conversion().importMathML);
  });
  // The commands registered here without an update handler check for a missing document, or for a
  // missing control, when they run.
  target.On(static_cast<int>(ID_APPEND_FILE), [&app](int) { OnAppendFile(app); });
  target.On(static_cast<int>(ID_TEST_PATTERN_DOCUMENT), [&app](int) { ShowTestPatternDocument(app); });
  target.On(static_cast<int>(ID_CONVERT_OPTIONS), [&app](int) { OnConvertOptions(app); });
  AddDocumentCommands(target, app);
  target.On(static_cast<int>(ID_STANDARD_FONT), [&app](int) { OnStandardFont(app); });
}

}  // namespace app
