// The program's single document: the OML DOM of the open file, the state that belongs to
// that file (path, title, modified flag, version, page-frame mode, LaTeX output settings,
// conversion flags) and the hidden backup kept beside it while it is open.
//
// There is no document framework underneath: the duties the framework's document class
// would have (path name, title, modified flag, the update of all views and the new /
// open / save / close sequences around the overridable steps) are carried here. The
// document never edits the node model: it reaches the edit control only through the
// DocumentViewLink the view gives it; update hint 0 loads the DOM into the control,
// hint 1 writes a modified control back into the DOM.
//
// What must stay true:
//  - the modified flag is cleared only after the file was written; a failed save keeps
//    both the flag and the old file (every write goes to a temporary file in the target
//    folder that is renamed over the old one);
//  - the hidden backup (".<name>.~backup.oml" beside "<name>.oml") is written when a
//    file is opened and, by the view's edit timer, from the edited document, so a crash
//    loses at most one timer interval; it is removed when the document is closed or
//    replaced; restoring it is a single rename.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include "platform/profile/AppProfile.h"
#include "platform/win/types.h"
#include "app/BodyAside.h"
#include "app/DocumentLock.h"
#include "app/DocumentSoundSettings.h"
#include "editctl/markup/VersionConversion.h"
#include "platform/xml/Document.h"

// The view's edit timer: every interval the view calls COrvaneEd2Doc::OnEditTimer.
inline constexpr UINT_PTR kEditTimerId = 881;
inline constexpr UINT kEditTimerInterval = 180000;  // milliseconds

// Update hints of COrvaneEd2Doc::UpdateAllViews.
inline constexpr int kHintLoadDocument = 0;  // load the DOM into the control
inline constexpr int kHintSaveDocument = 1;  // write a modified control into the DOM

// What the document needs of the view that shows it.
class DocumentViewLink {
 public:
  virtual ~DocumentViewLink() = default;
  // The edit control window; null while there is none.
  virtual HWND EditControl() const = 0;
  // Stops the edit timer (kEditTimerId).
  virtual void KillEditTimers() = 0;
  // Called after the DOM was loaded into the control (hint 0), before the control's
  // modified flag is cleared: the view applies its display settings here.
  virtual void OnDocumentLoaded() {}
};

// LaTeX output options of one page-frame / style combination.
struct LaTeXOutputSetting {
  std::array<std::uint8_t, 120> options{};  // handed unchanged to the converter's option dialog
  std::u16string preamble;
  int initialised = 0;  // 1 once the preamble holds the option dialog's result
};
// The option block's initial contents (the converter's defaults).
LaTeXOutputSetting InitialLaTeXOutputSetting();

// Which import and export commands are offered, copies of the profile's Settings values.
struct ConversionFlags {
  bool importTEX = true, importMathML = true, importPML = false, importScan = true, importImage = true;
  bool exportTEX = true, exportHTML = true, exportMathML = true, exportHRTEX = true;
  bool exportJBC = false, exportKAMS = false, exportUBC = false;
  bool impPmlDel = true, impImageArea = true, ubcGrade2 = true;
};

class COrvaneEd2Doc {
 public:
  // Reads and writes its settings through `profile` (the program's profile), which must
  // outlive the document.
  explicit COrvaneEd2Doc(profile::AppProfile& profile);
  ~COrvaneEd2Doc();
  COrvaneEd2Doc(const COrvaneEd2Doc&) = delete;
  COrvaneEd2Doc& operator=(const COrvaneEd2Doc&) = delete;

  // ---- the framework's part
  void SetView(DocumentViewLink* view) { view_ = view; }
  DocumentViewLink* View() const { return view_; }
  const std::string& GetPathName() const { return pathName_; }
  const std::u16string& GetTitle() const { return title_; }
  bool IsModified() const { return modified_; }
  void SetModifiedFlag(bool modified = true) { modified_ = modified; }
  // Hint kHintLoadDocument or kHintSaveDocument to the view's control.
  void UpdateAllViews(int hint);
  // Where the document's title goes (the frame's caption); called on every change.
  std::function<void(const std::u16string&)> onTitleChanged;
  // Asks for the path of Save As (the file dialog), given the proposed path; empty
  // answers cancel. Without a chooser Save As cancels.
  std::function<std::string(const std::string& proposed)> saveAsChooser;
  // Where a path name that should join the recent-file list goes.
  std::function<void(const std::string&)> onAddToRecentFiles;

  // File > New: the question (unless the caller asked it already), then a new empty
  // document loaded into the view.
  bool NewDocument(bool askedAlready = false);
  // File > Open of `path`: the question, then the open; the view shows the document.
  bool OpenDocument(const std::string& path);
  // File > Save: to the path name, or through Save As when there is none.
  bool DoFileSave();
  // The save to `path` (empty: ask through saveAsChooser); with replace the path name
  // becomes the new one.
  bool DoSave(std::string path, bool replace = true);
  // File > Save As (refreshes the hidden backup of the file under its old name first).
  bool OnFileSaveAs();
  // Closing: the question; false when the user cancelled. Then OnCloseDocument.
  bool CloseDocument();
  // The view's edit timer (kEditTimerId): writes the hidden backup of the edited document.
  void OnEditTimer();

  // ---- the overridden steps
  void SetTitle(std::u16string_view title);
  void SetPathName(const std::string& path, bool addToRecentFiles = true);
  void DeleteContents();
  bool OnNewDocument();
  bool OnOpenDocument(const std::string& path);
  bool OnSaveDocument(const std::string& path);
  void OnCloseDocument();
  bool SaveModified();

  // ---- preparation, version and backup
  // Builds the document's DOM from a just loaded one (consumed); 0 when there is none or
  // its version is not supported (the document then stays as it was).
  int PrepareDocument(xml::Document loaded);
  // Converts the DOM to the current version, lets the view write the control into it
  // (hint), and rewrites the version texts when the version changed.
  void UpgradeDocumentVersion(int hint);
  void SetOutputPaths(const std::string& path);
  void ResetLatexSettings();
  void WriteBackupCopy();
  void DeleteBackupCopy();
  // Offers a backup newer than the file; true when it replaced the file.
  bool OfferNewerBackup(const std::string& path);
  // Moves a backup the user chose not to restore to a file of its own beside the document
  // (named after it, "(backup)" added, numbered when taken) and says so; a backup that
  // cannot be moved stays where it is.
  void KeepBackupAside(const std::string& path, const std::string& backup);
  // The hidden backup's path of a document path: ".paper.~backup.oml" for "paper.oml".
  static std::string BackupPathOf(const std::string& path);

  // ---- page frame, page-image window and presentation window
  // Lets the frame re-create its view (the new control comes up with the page frame the
  // profile's PageLayout asks for); unset, showing the page frame only changes settings.
  std::function<void()> recreateView;
  // The page frame on (32822) and off (32823); each does nothing when already so.
  void OnShowPageFrame();
  void OnHidePageFrame();
  // The general option page's switch: on or off by flag, the document marked modified.
  void SetPageFrameVisible(bool visible);

  // The OCR library's page-image window, bound by name at start; every entry may be
  // missing, and a call then does nothing. This system has no OCR library: the entries
  // stay null unless a test sets them.
  struct ImageViewEntries {
    HWND (*createImageViewWindow)(HWND owner, DWORD style) = nullptr;
    void (*setSheetInfo)(HWND window, const xml::Node* sheets) = nullptr;
    void (*setOcrParams)(HWND window, const xml::Node* ocrparam) = nullptr;
  };
  static void SetImageViewEntries(const ImageViewEntries& entries);
  // Opens (show) or closes the page image of a recognised document: true when it closed a
  // window or opened (or tried to open) one, false when there was nothing to do.
  bool ShowOriginalImageWindow(bool show, HWND owner = nullptr);
  // The `ocrparam` attribute of the caret's recognised character, passed to the window
  // (opened again when the user closed it).
  void UpdateImageViewOcrParams(const xml::Node& ocrparam);
  // 9320: closes an open window, else opens it.
  void OnShowOriginalImage(HWND owner = nullptr);
  // Whether the page-image window is open (a handle whose window is gone is cleared).
  bool ImageWindowOpen();
  // 9310 (read only) and 9309 (editable): the presentation window on the current content;
  // the interval it ends with is kept. Nothing without an owner window.
  void OnPresentationWindow(HWND owner, bool editable);

  // ---- state
  // The whole DOM: a body set aside while the control holds it is brought back first.
  const xml::Document& Dom() const {
    RestoreBody();
    return dom_;
  }
  // The DOM for what lies outside the body (root, head): the body may be set aside.
  const xml::Document& DomOutsideBody() const { return dom_; }
  const xml::Node& Sheets() const { return sheets_; }
  int OmlVersion() const { return omlVersion_; }
  bool Wysiwyg() const { return wysiwyg_; }
  void SetWysiwyg(bool on) { wysiwyg_ = on; }
  bool UseDoubleNewline() const { return useDoubleNewline_; }
  const std::string& TexPath() const { return texPath_; }
  const std::string& HtmlPath() const { return htmlPath_; }
  void SetHtmlPath(const std::string& path) { htmlPath_ = path; }
  bool TexExported() const { return texExported_; }
  void SetTexExported(bool exported) { texExported_ = exported; }
  const std::string& BackupPath() const { return backupPath_; }
  const ConversionFlags& Conversion() const { return conversion_; }
  void ReadConversionFlags(bool withImageArea = true);
  // The record chosen by the page-frame mode and the profile's EnableStyle.
  LaTeXOutputSetting& LatexSettingInUse();
  std::array<LaTeXOutputSetting, 4>& LatexSettings() { return latexSettings_; }

 private:
  int SettingInt(const char16_t* section, const char16_t* entry, int defaultValue) const;
  void SendPageFrame(bool on);
  void CloseImageWindow();
  // Writes `dom` to `path` as a save does (line layout, texsetting, bare sheet images);
  // false when it could not (with an error box unless quiet).
  bool WriteDom(const xml::Document& dom, const std::string& path, bool quiet);

  // What a loaded file becomes before the document takes it over.
  struct PreparedDocument {
    xml::Document dom = xml::Document::null();
    xml::Node sheets;
    bool wysiwyg = false;
    bool upgradePending = false;
    std::optional<std::u16string> preamble;
    bool partLeftOut = false;  // the DOM layer left part of the loaded file out (its warnings)
  };
  // The inner box blocks of a loaded document, each with the child of its root element it
  // lies in, in document order.
  using InnerBlocks = std::vector<std::pair<xml::Node, xml::Node>>;
  // Builds the new DOM from the loaded one (consumed) without touching the open
  // document; false, after saying why, when the file is refused. DOM failures reach the
  // caller. innerBlocks: those of the loaded document as a walk found them, when the
  // caller made one after the last change to its formulas; null: looked for here. The
  // same for versioned: the parts a change of its version rewrites.
  bool BuildDocument(xml::Document loaded, PreparedDocument& out, const InnerBlocks* innerBlocks = nullptr,
                     const VersionedParts* versioned = nullptr);
  void AdoptDocument(PreparedDocument prepared);
  // Makes the relative picture sources of a loaded document absolute against its
  // file's folder, given its paragraph pictures that have a source (with it as read);
  // each rewritten source as (absolute, as read).
  static std::vector<std::pair<std::u16string, std::u16string>> AbsolutePictureSources(
      const xml::Document& loaded, const std::string& path, const std::vector<std::pair<xml::Node, std::u16string>>& before);
  static std::string FolderOf(const std::string& path);

  profile::AppProfile& profile_;
  DocumentViewLink* view_ = nullptr;
  std::string pathName_;
  app::DocumentLock lock_;                    // the open file's lock, beside it
  std::optional<app::DiskStamp> diskStamp_;   // the file as this window last read or wrote it
  std::u16string title_;
  bool modified_ = false;

  xml::Document dom_;
  // While the control holds the loaded body, the DOM keeps none: the body waits aside as
  // its exact markup, compressed (a small fraction of its nodes' size) and written as the
  // control reads it, to go back in front of asideBodyNext_ (null: at the end) when the
  // DOM is needed whole or written unchanged.
  mutable std::shared_ptr<BodyAside> asideBody_;
  mutable xml::Node asideBodyNext_;
  mutable bool bodyAside_ = false;
  // Loads the DOM into the control, setting its body aside.
  void LoadControlSettingBodyAside(HWND control);
  // Puts a body set aside back into the DOM; nothing when none is aside.
  // False (the body still aside) when it could not be parsed back (out of memory).
  bool RestoreBody() const;
  // Forgets a body set aside (the DOM got another one, or another document).
  void DropAsideBody();
  // The open file's own sound settings, in force until it is closed or replaced.
  app::DocumentSoundSettings soundSettings_;
  xml::Node sheets_;
  std::string texPath_;
  std::string htmlPath_;
  bool texExported_ = false;
  bool useDoubleNewline_ = false;
  bool wysiwyg_ = false;
  int omlVersion_ = 0;
  // The DOM holds an older version's markup that the next save has the control rewrite.
  bool upgradePending_ = false;
  HWND imageWnd_ = nullptr;
  ConversionFlags conversion_;
  std::array<LaTeXOutputSetting, 4> latexSettings_;
  std::string backupPath_;
  // The picture sources the open file gave relatively, as (absolute, as read), and the
  // folder they were made absolute against: a save into that folder writes them back as
  // they were read.
  std::vector<std::pair<std::u16string, std::u16string>> readSources_;
  std::string readSourcesFolder_;
};
