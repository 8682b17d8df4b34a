/*
 * Runs import and export plug-ins as commands of the main window and puts their entries into its
 * menus. A command id is a first id plus the plug-in's index: AddPlugInMenuItems gives the entries
 * these ids, and AddPlugInCommands turns them back into the index for ImportWithPlugin or
 * ExportWithPlugin. An import replaces the application's document with the tree the plug-in
 * returns. An export may have the document saved first, then hands the plug-in the whole tree or a
 * range fetched from the edit control.
 */
#include "app/PlugInCommands.h"

#include <cctype>
#include <filesystem>
#include <system_error>

#include "app/MainFrame.h"
#include "app/OrvaneEd2Doc.h"
#include "app/OrvaneEd2View.h"
#include "app/OrvaneEditApp.h"
#include "app/PlugIns.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/text/Encoding.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiConstants.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/win/UiText.h"

namespace app {
namespace fs = std::filesystem;

namespace {

enum class Text { SaveBeforeExport, Imported };
constexpr UiText kTexts[] = {
    {u"エクスポートする前にコンテンツを保存する必要があります。\n保存してエクスポートを実行しますか？",
     u"The content must be saved before it is exported.\nDo you want to save it and export?"},
    {u"%s を読み込みました", u"Imported %s"},
};

std::u16string Words(Text which, const COrvaneEditApp& app) {
  return std::u16string(UiTextOf(kTexts, which).In(app.IsJapanese()));
}

// Null while there is no frame or no active view, as with Control below; callers must allow for
// that.
HWND MainWindow(const COrvaneEditApp& app) {
  const CMainFrame* frame = app.MainFrame();
  return frame != nullptr && frame->GetActiveView() != nullptr ? frame->GetActiveView()->Window() : nullptr;
}

HWND Control(const COrvaneEditApp& app) {
  const CMainFrame* frame = app.MainFrame();
  return frame != nullptr && frame->GetActiveView() != nullptr ? frame->GetActiveView()->Control() : nullptr;
}

void Refresh(COrvaneEditApp& app) {
  if (CMainFrame* frame = app.MainFrame()) {
    frame->UpdateTitle();
    frame->RefreshBars(true);
  }
}

// The menu text of a description: the label, the shortcut after the last tab kept.
std::u16string Label(const std::string& description) {
  std::u16string text = text::Utf8ToUtf16(description);
  const auto tab = text.rfind(u'\t');
  // Only the part before the last tab is returned: "Text file\tCtrl+T" gives "Text file", which
  // can be spoken without the shortcut.
  return tab == std::u16string::npos ? text : text.substr(0, tab);
}

// A document whose sheets name their page images by full path hands over only the files'
// names: the copy the plug-in gets, never the document itself.
xml::Document WithSheetImageNames(const xml::Document& dom) {
  // Without sheets the document itself is handed on, not a copy; the clone is made only when there
  // is a sheet to look at.
  if (dom.selectNodes(std::string_view("/OrvaneDocument/sheets/sheet")).length() == 0) return dom;
  xml::Document copy = xml::Document::fromNode(dom.asNode().cloneNode(true));
  for (xml::Node sheet : copy.selectNodes(std::string_view("/OrvaneDocument/sheets/sheet"))) {
    if (!sheet.hasAttribute(std::string_view("image"))) continue;
    const std::u16string image = sheet.getAttribute(std::string_view("image"));
    // Both separators count, whatever the platform: "C:\scan\p1.png" and "/scan/p1.png" become
    // "p1.png". A name without a separator stays as it is.
    const auto cut = image.find_last_of(u"/\\");
    if (cut != std::u16string::npos) sheet.setAttribute(u"image", std::u16string_view(image).substr(cut + 1));
  }
  return copy;
}

constexpr int kSpeechMenuPluginPlace = 32858;

// The 11 is the length of "sayvaneexp.", so shorter names cannot match. Case is ignored, but the
// dot is part of the test: "SAYVANEEXP.DLL" matches and "SayvaneExp2.dll" does not. tolower needs
// the unsigned char cast, since negative values are undefined for it.
bool IsUnlistedLibrary(const fs::path& library) {
  std::string name = library.filename().string();
  if (name.size() < 11) return false;
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name.starts_with("sayvaneexp.");
}

}  // namespace

// Proposes a path for the imported document: "/in/report.txt" gives "/in/report.oml". The result
// is empty when the source is not a regular file, when the proposed file exists, or when that
// cannot be found out, so the import does not take the name of an existing document.
std::string ImportedDocumentPath(const std::string& source) {
  std::error_code ec;
  if (source.empty() || !fs::is_regular_file(source, ec)) return {};
  fs::path path(source);
  path.replace_extension(".oml");
  if (fs::exists(path, ec) || ec) return {};
  return path.string();
}

bool ImportWithPlugin(COrvaneEditApp& app, int index) {
  COrvaneEd2Doc* document = app.Document();
  if (document == nullptr || GetImportPlugin(index) == nullptr) return false;
  // The question about unsaved work comes first; the plug-in's own dialogs follow.
  if (!document->NewDocument()) return false;
  // Brings the title and bars up to date before the plug-in opens its own dialogs. If the plug-in
  // then fails or returns no document, nothing here brings the earlier document back.
  Refresh(app);
  xml::Document dom = xml::Document::null();
  std::string source;
  if (!CallImportPlugin(index, MainWindow(app), &dom, &source, app.IsJapanese()) || dom.isNull()) return false;
  document->SetModifiedFlag(false);
  document->DeleteContents();
  // By now the old contents are deleted and the modified flag is cleared; on failure that state
  // stays, and Refresh shows it.
  if (document->PrepareDocument(dom) == 0) {
    Refresh(app);
    return false;
  }
  // The imported content is not yet in any document file, so it counts as unsaved work. The edit
  // control has a modified flag of its own, which is set after the views have been told to load.
  document->SetModifiedFlag(true);
  document->UpdateAllViews(kHintLoadDocument);
  if (const HWND control = Control(app)) SendMessageW(control, EM_SETMODIFY, 1, 0);
  const std::string path = ImportedDocumentPath(source);
  // This only names the document; no file is written. ExportWithPlugin therefore checks that the
  // file exists before it saves to this path.
  if (!path.empty()) document->SetPathName(path, false);
  Refresh(app);
  const std::u16string what =
      !source.empty() ? fs::path(source).filename().u16string() : Label(GetImportPlugin(index)->description);
  std::u16string said = Words(Text::Imported, app);
  // The text must keep its "%s" in both languages: without it find returns npos and replace
  // throws.
  said.replace(said.find(u"%s"), 2, what);
  SpeakAppText(said);
  return true;
}

bool ExportWithPlugin(COrvaneEditApp& app, int index) {
  COrvaneEd2Doc* document = app.Document();
  const ExportPlugin* plugin = GetExportPlugin(index);
  if (document == nullptr || plugin == nullptr) return false;
  std::string path = document->GetPathName();
  // An untitled document must be saved before any export. One with a path is saved only if the
  // plug-in asks for it and there are changes; otherwise the export goes on without a question,
  // even with unsaved changes.
  if ((plugin->saveAfter && document->IsModified()) || path.empty()) {
    const std::u16string question = Words(Text::SaveBeforeExport, app);
    if (MessageBoxW(MainWindow(app), question.c_str(), u"Sayvane", MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return false;
    std::error_code ec;
    // A path whose file does not exist, such as one proposed by an import, goes through Save As,
    // so the user confirms the place.
    if (!path.empty() && fs::exists(path, ec)) {
      if (!document->OnSaveDocument(path)) return false;
    } else if (!document->OnFileSaveAs()) {
      return false;
    }
    // Save As may have chosen another path, and the plug-in must get the new one.
    path = document->GetPathName();
    Refresh(app);
  }
  // Sent whether or not a save took place above, and before the document's tree is read.
  document->UpdateAllViews(kHintSaveDocument);
  xml::Document handed = xml::Document::null();
  // Data type 0 without moveEndCursor means the whole document; any other combination is asked of
  // the edit control as a range. Only the whole document has its sheet image paths shortened.
  if (plugin->dataType == 0 && !plugin->moveEndCursor) {
    handed = WithSheetImageNames(document->Dom());
  } else {
    const HWND control = Control(app);
    // The data type is the low word and the cursor flag the high word: type 2 with the flag set
    // gives 0x10002.
    const WPARAM kind = MAKELONG(static_cast<WORD>(plugin->dataType), static_cast<WORD>(plugin->moveEndCursor ? 1 : 0));
    xml::Document range;
    // The control fills range through the pointer, which may point to a local because SendMessageW
    // returns only after the message is handled. An answer of 0 or a null document ends the
    // export.
    if (control == nullptr ||
        SendMessageW(control, QLM_GETRANGEDOCUMENT, kind, reinterpret_cast<LPARAM>(&range)) == 0 || range.isNull()) {
      return false;
    }
    handed = range;
  }
  return CallExportPlugin(index, MainWindow(app), handed, path, app.IsJapanese());
}

// The ranges include their last id, hence the - 1. The handlers hold app by reference, so it must
// outlive the target.
void AddPlugInCommands(ui::CommandTarget& target, COrvaneEditApp& app) {
  target.OnRange(kFirstImportPluginId, kFirstImportPluginId + kMaxPluginEntries - 1,
                 [&app](int id) { ImportWithPlugin(app, id - kFirstImportPluginId); });
  target.OnRange(kFirstExportPluginId, kFirstExportPluginId + kMaxPluginEntries - 1,
                 [&app](int id) { ExportWithPlugin(app, id - kFirstExportPluginId); });
}

void AddPlugInMenuItems(ui::Menu& menu) {
  const auto fill = [&menu](int placeholder, int count, auto listed, auto description) {
    ui::Menu* popup = menu.FindMenuContaining(placeholder);
    if (popup == nullptr) return;
    // The position must be read before the placeholder is removed. With no plug-in to list, the
    // placeholder simply disappears.
    const int at = popup->PositionOf(placeholder);
    popup->RemoveById(placeholder);
    std::size_t position = static_cast<std::size_t>(at);
    for (int i = 0; i < count; ++i) {
      // A skipped plug-in leaves a gap in the ids but not in the menu: if the second of three is
      // skipped, the entries get placeholder + 0 and placeholder + 2 in adjacent places. The id
      // must follow i, not the position, or a command would run the wrong plug-in.
      if (!listed(i)) continue;
      popup->InsertAt(position++, ui::MenuItem::Command(placeholder + i, text::Utf8ToUtf16(description(i))));
    }
  };
  fill(
      kFirstImportPluginId, GetImportPluginCount(), [](int) { return true; },
      [](int i) { return GetImportPlugin(i)->description; });
  fill(
      kFirstExportPluginId, GetExportPluginCount(), [](int i) { return !GetExportPluginReadMenu(i); },
      [](int i) { return GetExportPlugin(i)->description; });
  // Entries for reading go to the speech menu's plug-in place, except those of libraries
  // named "SayvaneExp.*", which are in no menu.
  for (int i = 0; i < GetExportPluginCount(); ++i) {
    // Reading entries keep their ids from the export range, so ExportWithPlugin serves them too.
    // Each goes in front of the same item, which keeps them in plug-in order.
    if (!GetExportPluginReadMenu(i) || IsUnlistedLibrary(GetExportPluginPath(i))) continue;
    menu.InsertBefore(
        kSpeechMenuPluginPlace,
        ui::MenuItem::Command(kFirstExportPluginId + i, text::Utf8ToUtf16(GetExportPlugin(i)->description)));
  }
}

}  // namespace app
