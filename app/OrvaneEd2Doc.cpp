#include "app/OrvaneEd2Doc.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <exception>
#include <filesystem>
#include <initializer_list>
#include <new>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/DocumentLock.h"
#include "app/DocumentOperations.h"
#include "app/MemoryAllowance.h"
#include "app/OptionalLibraries.h"
#include "editctl/base/OmlTemplates.h"
#include "editctl/base/UiLanguage.h"
#include "editctl/library/LibraryInitialize.h"
#include "editctl/markup/DocumentParts.h"
#include "editctl/markup/PicturePaths.h"
#include "editctl/markup/VersionConversion.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/files/TempBeside.h"
#include "platform/text/Encoding.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiConstants.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/win/UiText.h"
#include "platform/win/Window.h"
#include "platform/xml/DocumentRecord.h"
#include "platform/xml/DomError.h"
#include "platform/xml/Fragment.h"
#include "platform/xml/ParseErrorText.h"
#include "platform/xml/TreeWalk.h"

namespace fs = std::filesystem;

namespace {

constexpr char16_t kCaption[] = u"Sayvane";
constexpr char16_t kSettings[] = u"Settings";
constexpr char16_t kTexSettings[] = u"TexSettings";

// The document's texts ("%s" a file's name or a duration).
enum class Text {
  Untitled, RestoreNotice, RestoreFailed, NewerBackupQuestion, BackupKept, KeptBackupName, UnsupportedVersion,
  SaveQuestion, PartLeftOut, CannotOpen, ReadOnly, CannotSave, OpenElsewhere, ChangedOnDisk, SaveOverOpenElsewhere
};
constexpr UiText kTexts[] = {
    {u"新規ドキュメント", u"Untitled"},
    {u"ファイル「%s」は存在しませんが、バックアップファイルが残っています。\nバックアップファイルを復元してコンテンツを開きます。"
     u"\n\n※注意\nバックアップは編集作業中に保存したものです。最新の状態ではない可能性があります。",
     u"The file \"%s\" does not exist, but its backup file remains.\nThe backup file is restored and opened."
     u"\n\nNote:\nThe backup was saved while you were editing. It may not hold your latest changes."},
    {u"バックアップファイルからコンテンツを復元することができませんでした。",
     u"The contents could not be restored from the backup file."},
    {u"このコンテンツは正常に保存されなかった可能性があります。\nバックアップファイルに%s前の編集状態が保存されています。\n"
     u"(元ファイルよりも%s新しいバックアップです)\n\nバックアップファイルの内容をこのコンテンツに復元しますか？",
     u"This document may not have been saved correctly.\nThe backup file holds your editing as it was %s ago\n"
     u"(the backup is %s newer than the file).\n\nDo you want to restore the backup's contents into this document?"},
    {u"バックアップファイルの内容は「%s」として残しました。", u"The backup's contents were kept as \"%s\"."},
    {u"%s (バックアップ)", u"%s (backup)"},
    {u"指定されたファイルはサポートされていないバージョンです。\n最新版のSayvaneに更新してください",
     u"The file is of a version this program does not support.\nPlease update Sayvane to the latest version."},
    {u"\"%s\" への変更を保存しますか?", u"\"%s\" Do you want to save change?"},
    {u"文書「%s」の一部は長すぎるか不完全なため、省略して開きました。",
     u"Part of the document \"%s\" was too long or incomplete and was left out when it was opened."},
    {u"ファイル「%s」を開けません。\n文書が大きすぎるか、壊れています。",
     u"The file \"%s\" cannot be opened.\nThe document is too large or damaged."},
    {u"ファイル「%s」は読み取り専用のため、保存できません。\n別の名前で保存してください。",
     u"The file \"%s\" is read-only and cannot be saved.\nPlease save it under another name."},
    {u"メモリが不足しているため、ファイル「%s」を保存できません。",
     u"The file \"%s\" cannot be saved: there is not enough memory."},
    {u"文書「%s」は、別の Sayvane のウィンドウ(%s、%s)で開かれています。\n"
     u"両方のウィンドウで保存すると、後から保存した方の内容だけが残ります。\nこのウィンドウでも開きますか？",
     u"The document \"%s\" is already open in another Sayvane window (%s on %s).\n"
     u"If both windows save it, only the later save is kept.\nOpen it here too?"},
    {u"ファイル「%s」は、このウィンドウで開いた後に、別のウィンドウかプログラムで変更されています。\n"
     u"いま保存すると、その変更は失われます。上書きして保存しますか？",
     u"The file \"%s\" was changed by another window or program after it was opened here.\n"
     u"Saving now replaces those changes. Save over it?"},
    {u"ファイル「%s」は、別の Sayvane のウィンドウ(%s、%s)で開かれています。\n"
     u"ここで保存すると、そのウィンドウの文書を置き換えます。上書きして保存しますか？",
     u"The file \"%s\" is open in another Sayvane window (%s on %s).\n"
     u"Saving here replaces the document of that window. Save over it?"},
};

// The interface language: the thread locale the program set at its start.
std::u16string Words(Text which) { return std::u16string(UiTextOf(kTexts, which).In(IsJapaneseThreadLocale())); }

// A duration: a Japanese text, and the English for one and for more.
struct DurationWords {
  std::u16string_view japanese;
  std::u16string_view englishOne;
  std::u16string_view englishMany;
};
constexpr DurationWords kSeconds = {u"%d秒", u"%d second", u"%d seconds"};
constexpr DurationWords kMinutes = {u"約%d分", u"about %d minute", u"about %d minutes"};
constexpr DurationWords kHours = {u"約%d時間", u"about %d hour", u"about %d hours"};
constexpr DurationWords kDays = {u"約%d日", u"about %d day", u"about %d days"};

// `pattern` with each "%s" replaced by the next argument, "%d" likewise.
std::u16string Format(std::u16string_view pattern, std::initializer_list<std::u16string> args) {
  std::u16string out;
  auto next = args.begin();
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == u'%' && i + 1 < pattern.size() && (pattern[i + 1] == u's' || pattern[i + 1] == u'd') &&
        next != args.end()) {
      out += *next++;
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

std::u16string Number(long long n) { return text::Utf8ToUtf16(std::to_string(n)); }

int Box(std::u16string_view text, UINT type) {
  return MessageBoxW(nullptr, std::u16string(text).c_str(), kCaption, type);
}

void ErrorBox(std::string_view what) { Box(text::Utf8ToUtf16(what), MB_OK | MB_ICONERROR); }

bool IsFile(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(path, ec);
}

std::u16string FileNamePart(const std::string& path) { return text::Utf8ToUtf16(fs::path(path).filename().string()); }

// The file-name part of a stored picture path, which may be a Windows path.
std::u16string StoredFileName(std::u16string_view value) {
  const auto cut = value.find_last_of(u"/\\");
  return std::u16string(cut == std::u16string_view::npos ? value : value.substr(cut + 1));
}

xml::Node ChildElement(const xml::Node& parent, std::string_view name) {
  if (parent.isNull()) return {};
  const std::u16string wanted = text::Utf8ToUtf16(name);
  for (xml::Node n = parent.firstChild(); !n.isNull(); n = n.nextSibling()) {
    if (n.isElementNamed(wanted)) return n;
  }
  return {};
}

xml::Node FirstComment(const xml::Node& node) {
  for (xml::Node n = node.firstChild(); !n.isNull(); n = n.nextSibling()) {
    if (n.nodeType() == xml::NodeType::Comment) return n;
    if (const xml::Node inner = FirstComment(n); !inner.isNull()) return inner;
  }
  return {};
}

// A formula block directly inside a box that lies inside a formula block of the same name
// directly inside a paragraph ("//p/MathBlock//box/MathBlock" and the 2.6 names).
bool IsInnerBoxBlock(const xml::Node& n) {
  if (!n.isElementNamed(u"MathBlock") && !n.isElementNamed(u"mblock")) return false;
  const xml::Node box = n.parentNode();
  if (box.isNull() || !box.isElementNamed(u"box")) return false;
  const std::u16string name = n.nodeName();
  for (xml::Node up = box.parentNode(); !up.isNull() && up.nodeType() == xml::NodeType::Element; up = up.parentNode()) {
    const xml::Node above = up.parentNode();
    if (up.isElementNamed(name) && !above.isNull() && above.nodeType() == xml::NodeType::Element &&
        above.isElementNamed(u"p")) {
      return true;
    }
  }
  return false;
}

// The inner box blocks below root, in document order.
std::vector<xml::Node> InnerBoxBlocks(const xml::Node& root) {
  std::vector<xml::Node> found;
  xml::ForEachElement(root, [&found](const xml::Node& n) {
    if (IsInnerBoxBlock(n)) found.push_back(n);
    return true;
  });
  return found;
}

// Flattens each inner box block into its box (its children go to the end of the box), in
// the order given.
void FlattenInnerBoxBlocks(const std::vector<xml::Node>& blocks) {
  for (xml::Node inner : blocks) {
    xml::Node box = inner.parentNode();
    while (!inner.firstChild().isNull()) box.appendChild(inner.firstChild());
    box.removeChild(inner);
  }
}

// What one walk over a loaded document finds for the open, in document order: every
// `char` element written exactly as "<char/>" or "<char></char>" (an empty character the
// control cannot show; one with attributes stays; none inside another `char`), the
// pictures of paragraphs that have a source with the source as read, and the inner box
// blocks, each with the child of the root element it lies in; and what a change of
// version looks for.
struct LoadedWalk {
  std::vector<xml::Node> emptyChars;
  std::vector<std::pair<xml::Node, std::u16string>> pictures;
  std::vector<std::pair<xml::Node, xml::Node>> innerBlocks;
  VersionedParts versioned;
};

// Whether an element lies inside a `char` element.
bool InsideChar(const xml::Node& n) {
  for (xml::Node up = n.parentNode(); !up.isNull() && up.nodeType() == xml::NodeType::Element; up = up.parentNode()) {
    if (up.isElementNamed(u"char")) return true;
  }
  return false;
}

// The child of the root element that n is or lies in.
xml::Node RootChildAt(const xml::Node& n) {
  for (xml::Node up = n; !up.isNull(); up = up.parentNode()) {
    const xml::Node parent = up.parentNode();
    if (!parent.isNull() && parent.parentNode().nodeType() == xml::NodeType::Document) return up;
  }
  return {};
}

LoadedWalk WalkLoaded(const xml::Document& loaded) {
  LoadedWalk found;
  const auto visit = [&found](const xml::Node& n) {
    if (n.isElementNamed(u"img") || n.isElementNamed(u"section")) {
      NoteVersionedPart(found.versioned, n);
    } else if (n.isElementNamed(u"char")) {
      if (n.hasChildNodes()) return;
      const std::u16string markup = n.xml();
      if ((markup == u"<char/>" || markup == u"<char></char>") && !InsideChar(n)) found.emptyChars.push_back(n);
    } else if (n.isElementNamed(u"p")) {
      for (xml::Node child = n.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.isElementNamed(u"img") && child.hasAttribute(std::string_view("src"))) {
          found.pictures.emplace_back(child, child.getAttribute(std::string_view("src")));
        }
      }
    } else if (IsInnerBoxBlock(n)) {
      found.innerBlocks.emplace_back(RootChildAt(n), n);
    }
  };
  found.versioned.firstComment =
      xml::ForEachElementNamedNotingFirstComment(loaded.asNode(), {"char", "p", "MathBlock", "mblock", "img", "section"}, visit);
  return found;
}

void ReplaceAll(std::u16string& s, std::u16string_view from, std::u16string_view to) {
  for (std::size_t at = s.find(from); at != std::u16string::npos; at = s.find(from, at + to.size())) {
    s.replace(at, from.size(), to);
  }
}

std::u16string VersionText(int code) {
  switch (code) {
    case 240: return u"2.4";
    case 250: return u"2.5";
    case 260: return u"2.6";
    default: return {};
  }
}

// "%d秒", "約%d分", "約%d時間" or "約%d日" (in English "about 2 hours") for a duration in
// seconds.
std::u16string DurationText(long long seconds) {
  const auto say = [](const DurationWords& words, long long n) {
    const std::u16string_view pattern =
        IsJapaneseThreadLocale() ? words.japanese : n == 1 ? words.englishOne : words.englishMany;
    return Format(pattern, {Number(n)});
  };
  if (seconds < 60) return say(kSeconds, seconds);
  if (seconds < 3600) return say(kMinutes, seconds / 60);
  if (seconds < 86400) return say(kHours, seconds / 3600);
  return say(kDays, seconds / 86400);
}

long long SecondsBetween(fs::file_time_type later, fs::file_time_type earlier) {
  return std::chrono::duration_cast<std::chrono::seconds>(later - earlier).count();
}

std::string LocalPathOfUrl(const std::u16string& url) {
  std::string path = text::Utf16ToUtf8(url);
  constexpr std::string_view kFileScheme = "file://";
  if (path.starts_with(kFileScheme)) path.erase(0, kFileScheme.size());
  return path;
}

}  // namespace

LaTeXOutputSetting InitialLaTeXOutputSetting() {
  LaTeXOutputSetting s;
  auto& b = s.options;
  const auto put32 = [&b](std::size_t at, std::int32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
  };
  for (std::size_t i = 4; i < 8; ++i) b[i] = 1;
  put32(20, 2);
  put32(36, 1);
  for (std::size_t i = 48; i < 52; ++i) b[i] = 1;
  constexpr std::string_view kQquad = "\\qquad";
  for (std::size_t i = 0; i < kQquad.size(); ++i) b[54 + i] = static_cast<std::uint8_t>(kQquad[i]);
  return s;
}

COrvaneEd2Doc::COrvaneEd2Doc(profile::AppProfile& profile) : profile_(profile) {
  latexSettings_.fill(InitialLaTeXOutputSetting());
  omlVersion_ = Qlt_GetCurrentOmlVersion();
  ReadConversionFlags();
  DeleteContents();
}

COrvaneEd2Doc::~COrvaneEd2Doc() { CloseImageWindow(); }

int COrvaneEd2Doc::SettingInt(const char16_t* section, const char16_t* entry, int defaultValue) const {
  return static_cast<int>(profile_.GetProfileInt(section, entry, defaultValue));
}

void COrvaneEd2Doc::ReadConversionFlags(bool withImageArea) {
  struct Entry {
    bool ConversionFlags::*flag;
    const char16_t* name;
    bool defaultValue;
  };
  static constexpr Entry kEntries[] = {
      {&ConversionFlags::importTEX, u"ImportTEX", true},       {&ConversionFlags::importMathML, u"ImportMathML", true},
      {&ConversionFlags::importPML, u"ImportPML", false},      {&ConversionFlags::importScan, u"ImportScan", true},
      {&ConversionFlags::importImage, u"ImportImage", true},   {&ConversionFlags::exportTEX, u"ExportTEX", true},
      {&ConversionFlags::exportHTML, u"ExportHTML", true},     {&ConversionFlags::exportMathML, u"ExportMathML", true},
      {&ConversionFlags::exportHRTEX, u"ExportHRTEX", true},   {&ConversionFlags::exportJBC, u"ExportJBC", false},
      {&ConversionFlags::exportKAMS, u"ExportKAMS", false},    {&ConversionFlags::exportUBC, u"ExportUBC", false},
      {&ConversionFlags::impPmlDel, u"ImpPmlDel", true},       {&ConversionFlags::impImageArea, u"ImpImageArea", true},
      {&ConversionFlags::ubcGrade2, u"UBCGrade2", true},
  };
  for (const Entry& e : kEntries) {
    if (!withImageArea && e.flag == &ConversionFlags::impImageArea) continue;
    conversion_.*e.flag = SettingInt(kSettings, e.name, e.defaultValue ? 1 : 0) != 0;
  }
}

LaTeXOutputSetting& COrvaneEd2Doc::LatexSettingInUse() {
  const bool styles = SettingInt(kSettings, u"EnableStyle", 0) != 0;
  // On with styles, off with styles, on without, off without.
  return latexSettings_[(styles ? 0 : 2) + (wysiwyg_ ? 0 : 1)];
}

void COrvaneEd2Doc::ResetLatexSettings() {
  for (auto& s : latexSettings_) {
    s.preamble.clear();
    s.initialised = 0;
  }
}

// ---- the framework's part

void COrvaneEd2Doc::UpdateAllViews(int hint) {
  const HWND control = view_ != nullptr ? view_->EditControl() : nullptr;
  if (control == nullptr) return;
  if (hint == kHintLoadDocument) {
    LoadControlSettingBodyAside(control);
    view_->OnDocumentLoaded();
    SendMessageW(control, EM_SETMODIFY, FALSE, 0);
  } else if (hint == kHintSaveDocument) {
    if (SendMessageW(control, EM_GETMODIFY, 0, 0) != 0 &&
        SendMessageW(control, QLM_SAVEDOCUMENT, 0, reinterpret_cast<LPARAM>(&dom_)) != 0) {
      // The control's body replaced the DOM's (written at the end of the root, where the
      // old one would have gone too): one set aside is out of date.
      DropAsideBody();
      SendMessageW(control, EM_SETMODIFY, FALSE, 0);
    }
  }
}

void COrvaneEd2Doc::LoadControlSettingBodyAside(HWND control) {
  RestoreBody();
  const xml::Node node = dom_.asNode();
  xml::Node body;
  try {
    const xml::Node root = dom_.isNull() ? xml::Node() : dom_.documentElement();
    body = root.isNull() ? xml::Node() : ChildElement(root, "body");
    if (!body.isNull()) asideBody_ = std::make_shared<BodyAside>(body);
  } catch (const xml::DomError&) {
    body = xml::Node();
  } catch (const std::bad_alloc&) {
    body = xml::Node();
  }
  if (body.isNull() || !asideBody_->Ok()) {
    // The DOM stays whole and the control reads it as it is.
    asideBody_.reset();
    SendMessageW(control, QLM_LOADDOCUMENT, 0, reinterpret_cast<LPARAM>(&node));
    return;
  }
  // The control frees each paragraph as it builds its nodes, so the document is never in
  // memory twice; each is written aside just before, as the control reads on after the
  // first screen. What is left of the body then goes.
  QLLOADWATCHED load;
  load.node = &node;
  load.beforeRead = [aside = std::weak_ptr<BodyAside>(asideBody_)](const xml::Node& through) {
    if (const std::shared_ptr<BodyAside> held = aside.lock()) held->WriteThrough(through);
  };
  SendMessageW(control, QLM_LOADDOCUMENT, QLLOAD_FREECONTENT | QLLOAD_WATCHREAD, reinterpret_cast<LPARAM>(&load));
  asideBodyNext_ = body.nextSibling();
  bodyAside_ = true;
  try {
    body.parentNode().removeChild(body);
  } catch (const xml::DomError&) {
  }
}

bool COrvaneEd2Doc::RestoreBody() const {
  if (!bodyAside_) return true;
  try {
    xml::Node root = dom_.isNull() ? xml::Node() : dom_.documentElement();
    if (root.isNull()) return false;
    // The markup was written from this document's own tree: it parses back the same.
    const std::string markup = asideBody_ ? asideBody_->Markup() : std::string();
    if (markup.empty()) return false;
    const xml::Node body = xml::parseElementIn(root, markup);
    const bool inPlace = !asideBodyNext_.isNull() && asideBodyNext_.parentNode() == root;
    root.insertBefore(body, inPlace ? asideBodyNext_ : xml::Node());
  } catch (const xml::DomError&) {
    return false;  // the body stays aside, nothing lost
  } catch (const std::bad_alloc&) {
    return false;
  }
  bodyAside_ = false;
  asideBody_.reset();
  asideBodyNext_ = xml::Node();
  return true;
}

void COrvaneEd2Doc::DropAsideBody() {
  bodyAside_ = false;
  asideBody_.reset();
  asideBodyNext_ = xml::Node();
}

void COrvaneEd2Doc::SendPageFrame(bool on) {
  const HWND control = view_ != nullptr ? view_->EditControl() : nullptr;
  if (control != nullptr) SendMessageW(control, QLM_SETPAGEFRAME, on ? 1 : 0, 0);
}

// ---- page frame

void COrvaneEd2Doc::OnShowPageFrame() {
  if (wysiwyg_) return;
  wysiwyg_ = true;
  profile_.WriteProfileInt(kTexSettings, u"WYSIWYG", 1);
  profile_.WriteProfileInt(kSettings, u"PageLayout", 1);
  // A control shows the page frame from its creation: the view is made again.
  if (recreateView) recreateView();
  SetModifiedFlag(true);
}

void COrvaneEd2Doc::OnHidePageFrame() {
  if (!wysiwyg_) return;
  wysiwyg_ = false;
  profile_.WriteProfileInt(kTexSettings, u"WYSIWYG", 0);
  profile_.WriteProfileInt(kSettings, u"PageLayout", 0);
  SendPageFrame(false);
  SetModifiedFlag(true);
}

void COrvaneEd2Doc::SetPageFrameVisible(bool visible) {
  if (visible) {
    OnShowPageFrame();
  } else {
    OnHidePageFrame();
  }
  SetModifiedFlag(true);
}

// ---- page-image and presentation windows

namespace {
COrvaneEd2Doc::ImageViewEntries g_imageView;
}  // namespace

void COrvaneEd2Doc::SetImageViewEntries(const ImageViewEntries& entries) { g_imageView = entries; }

bool COrvaneEd2Doc::ImageWindowOpen() {
  if (imageWnd_ != nullptr && !IsWindow(imageWnd_)) imageWnd_ = nullptr;
  return imageWnd_ != nullptr;
}

bool COrvaneEd2Doc::ShowOriginalImageWindow(bool show, HWND owner) {
  const bool open = ImageWindowOpen();
  if (!show) {
    if (!open) return false;
    CloseImageWindow();
    return true;
  }
  if (open || g_imageView.createImageViewWindow == nullptr) return false;
  imageWnd_ = g_imageView.createImageViewWindow(owner, WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME);
  if (imageWnd_ == nullptr) return true;
  if (g_imageView.setSheetInfo != nullptr) g_imageView.setSheetInfo(imageWnd_, &sheets_);
  try {
    // A body set aside without the attribute anywhere in it is not brought back for this.
    if (bodyAside_ && asideBody_ && asideBody_->NamesOcrParam()) RestoreBody();
    const xml::Node first =
        dom_.isNull() ? xml::Node() : dom_.selectSingleNode(std::string_view("//char/@ocrparam|//munit/@ocrparam"));
    if (first) UpdateImageViewOcrParams(first);
  } catch (const xml::DomError&) {
    // The window shows the first page without a character marked.
  }
  return true;
}

void COrvaneEd2Doc::UpdateImageViewOcrParams(const xml::Node& ocrparam) {
  if (sheets_ && imageWnd_ != nullptr) ShowOriginalImageWindow(true);
  if (imageWnd_ != nullptr && g_imageView.setOcrParams != nullptr) g_imageView.setOcrParams(imageWnd_, &ocrparam);
}

void COrvaneEd2Doc::OnShowOriginalImage(HWND owner) {
  if (ImageWindowOpen()) {
    ShowOriginalImageWindow(false);
  } else {
    ShowOriginalImageWindow(true, owner);
  }
}

void COrvaneEd2Doc::OnPresentationWindow(HWND owner, bool editable) {
  if (owner == nullptr) return;
  UpgradeDocumentVersion(kHintSaveDocument);
  app::SetPresenIntervalTime(SettingInt(kSettings, u"ZPW_IntervalTime", 500));
  RestoreBody();
  app::ShowPresenWindowEx(owner, &dom_, 0, editable ? 0 : 1);
  profile_.WriteProfileInt(kSettings, u"ZPW_IntervalTime", app::GetPresenIntervalTime());
}

void COrvaneEd2Doc::CloseImageWindow() {
  if (imageWnd_ != nullptr) {
    DestroyWindow(imageWnd_);
    imageWnd_ = nullptr;
  }
}

bool COrvaneEd2Doc::NewDocument(bool askedAlready) {
  if (!askedAlready && !SaveModified()) return false;
  if (!OnNewDocument()) return false;
  DeleteBackupCopy();  // after-new event
  UpdateAllViews(kHintLoadDocument);
  return true;
}

bool COrvaneEd2Doc::OpenDocument(const std::string& path) {
  if (!SaveModified()) return false;
  if (!OnOpenDocument(path)) return false;
  SetPathName(path);
  WriteBackupCopy();  // after-open event
  UpdateAllViews(kHintLoadDocument);
  return true;
}

bool COrvaneEd2Doc::DoFileSave() { return DoSave(pathName_); }

bool COrvaneEd2Doc::DoSave(std::string path, bool replace) {
  if (path.empty()) {
    std::string proposed = pathName_;
    if (proposed.empty()) proposed = text::Utf16ToUtf8(title_) + ".oml";
    path = saveAsChooser ? saveAsChooser(proposed) : std::string();
    if (path.empty()) return false;
  }
  // The write replaces the old file only once the new one is complete, so a failed save
  // leaves nothing to clean up and the old path name stays.
  if (!OnSaveDocument(path)) return false;
  if (replace) SetPathName(path);
  return true;
}

bool COrvaneEd2Doc::OnFileSaveAs() {
  DeleteBackupCopy();
  WriteBackupCopy();
  return DoSave(std::string(), true);
}

bool COrvaneEd2Doc::CloseDocument() {
  if (!SaveModified()) return false;
  OnCloseDocument();
  return true;
}

void COrvaneEd2Doc::OnEditTimer() {
  if (!IsFile(pathName_)) return;
  const HWND control = view_ != nullptr ? view_->EditControl() : nullptr;
  const bool controlModified = control != nullptr && SendMessageW(control, EM_GETMODIFY, 0, 0) != 0;
  if (!controlModified && !modified_) return;
  // The edited text goes into a copy of the DOM: the control keeps its modified flag, so
  // the next save still writes it into the document itself.
  // The control's body replaces the DOM's, so one set aside is needed only without it.
  if (!controlModified) RestoreBody();
  xml::Document edited;
  edited.setPreserveWhiteSpace(true);
  if (!edited.loadXML(dom_.xml())) return;
  if (controlModified && SendMessageW(control, QLM_SAVEDOCUMENT, 0, reinterpret_cast<LPARAM>(&edited)) == 0) return;
  const std::string backup = BackupPathOf(pathName_);
  if (!backupPath_.empty() && backupPath_ != backup) {
    // After Save As the old file's backup is no longer this document's.
    std::error_code ec;
    fs::remove(backupPath_, ec);
  }
  backupPath_ = backup;
  WriteDom(edited, backup, true);
}

// ---- the overridden steps

void COrvaneEd2Doc::SetTitle(std::u16string_view title) {
  const xml::Node text = dom_.isNull() ? xml::Node() : dom_.selectSingleNode("/OrvaneDocument/head/title/text()");
  if (!text.isNull()) {
    title_ = text.nodeValue();
    if (!pathName_.empty()) title_ += u" [" + FileNamePart(pathName_) + u"]";
  } else {
    title_ = std::u16string(title);
  }
  if (onTitleChanged) onTitleChanged(title_);
}

void COrvaneEd2Doc::SetPathName(const std::string& path, bool addToRecentFiles) {
  fs::path target = fs::absolute(path);
  std::string ext = target.extension().string();
  for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  const bool oml = ext == ".oml";
  if (!oml) {
    // An imported or converted file is saved as a new .oml file, never over its source.
    target.replace_extension(".oml");
    const fs::path stem = target.parent_path() / target.stem();
    std::error_code ec;
    for (int n = 2; fs::exists(target, ec); ++n) target = stem.string() + "(" + std::to_string(n) + ").oml";
  }
  pathName_ = target.string();
  if (!dom_.isNull()) dom_.setUrl(text::Utf8ToUtf16(pathName_));
  SetTitle(FileNamePart(pathName_));
  if (oml && addToRecentFiles && onAddToRecentFiles) onAddToRecentFiles(pathName_);
  SetOutputPaths(pathName_);
  if (!oml) SetModifiedFlag(true);
}

void COrvaneEd2Doc::SetOutputPaths(const std::string& path) {
  if (path.empty()) {
    texPath_.clear();
    htmlPath_.clear();
    return;
  }
  texPath_ = fs::path(path).replace_extension(".tex").string();
  htmlPath_ = fs::path(path).replace_extension(".html").string();
}

void COrvaneEd2Doc::DeleteContents() {
  DeleteBackupCopy();
  lock_.Release();
  diskStamp_.reset();
  if (soundSettings_.Applied()) {
    soundSettings_.Restore();
    // The edit control takes the read mode over only when its library starts again.
    Qlt_Initialize();
  }
  dom_ = xml::Document::null();
  DropAsideBody();
  sheets_ = xml::Node();
  pathName_.clear();
  readSources_.clear();
  readSourcesFolder_.clear();
  SetTitle(Words(Text::Untitled));
  useDoubleNewline_ = SettingInt(kTexSettings, u"UseDoubleNewline", 0) != 0;
  wysiwyg_ = SettingInt(kTexSettings, u"WYSIWYG", 0) != 0;
  texPath_.clear();
  htmlPath_.clear();
  texExported_ = false;
  ResetLatexSettings();
  modified_ = false;
  upgradePending_ = false;
  xml::Document fresh;
  if (Qlt_GetOrvaneDoc(&fresh) != 0) dom_ = fresh;
  else dom_ = xml::Document();
  CloseImageWindow();
}

bool COrvaneEd2Doc::OnNewDocument() {
  DeleteContents();
  if (view_ != nullptr && view_->EditControl() != nullptr) {
    if (wysiwyg_) {
      SendPageFrame(SettingInt(kSettings, u"PageLayout", 1) != 0);
    } else {
      SendPageFrame(false);
      profile_.WriteProfileInt(kSettings, u"PageLayout", 0);
    }
  }
  CloseImageWindow();
  return true;
}

bool COrvaneEd2Doc::OnOpenDocument(const std::string& path) {
  if (!IsFile(path)) {
    const std::string backup = BackupPathOf(path);
    if (IsFile(backup)) {
      Box(Format(Words(Text::RestoreNotice), {FileNamePart(path)}), MB_OK | MB_ICONINFORMATION | MB_TASKMODAL);
      // One rename: the file is either still missing (and the backup intact) or restored.
      std::error_code ec;
      fs::rename(backup, path, ec);
      if (ec) {
        Box(Words(Text::RestoreFailed), MB_OK | MB_ICONERROR | MB_TASKMODAL);
        return false;
      }
      fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
    }
  }
  // Another window that has the document open would save over this one's work, and
  // this one over its: the user hears of it before anything is read.
  if (const std::optional<app::LockHolder> holder = app::OtherLockHolder(path)) {
    const std::u16string question = Format(Words(Text::OpenElsewhere), {FileNamePart(path), text::Utf8ToUtf16(holder->user),
                                                                        text::Utf8ToUtf16(holder->host)});
    if (Box(question, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES) return false;
  }
  OfferNewerBackup(path);
  // A save that was cut short (the program killed, the machine off) left its temporary
  // file beside the document; the editor's own, and only those nobody is writing, go now.
  files::RemoveStaleTemps(files::FolderPrefixOf(path));
  // A file the free memory cannot hold is refused before any of it is read.
  if (const std::u16string tooLarge = app::TooLargeMessage(path, app::FileUse::Open, IsJapaneseThreadLocale());
      !tooLarge.empty()) {
    Box(tooLarge, MB_OK | MB_ICONERROR);
    return false;
  }

  xml::Document loaded;
  loaded.setPreserveWhiteSpace(true);
  if (!loaded.load(path)) {
    Box(xml::ParseErrorNotice(FileNamePart(path), loaded.parseError(), IsJapaneseThreadLocale()), MB_OK | MB_ICONERROR);
    return false;
  }

  // Every step that can refuse the file runs before the open document is let go: a file
  // that is no document of ours, or one too large for a step, leaves it as it was.
  PreparedDocument prepared;
  std::vector<std::pair<std::u16string, std::u16string>> sources;
  try {
    const LoadedWalk walk = WalkLoaded(loaded);
    for (xml::Node n : walk.emptyChars) n.parentNode().removeChild(n);
    sources = AbsolutePictureSources(loaded, path, walk.pictures);
    // The text of the document's own entities moves with its content; a file in a code page
    // showed its backslashes as yen signs, a Unicode file keeps them.
    const bool expanded = ExpandDeclaredEntities(loaded.documentElement()) != 0;
    if (!loaded.readFromUnicode()) MarkBackslashesAsYen(loaded.documentElement());
    // Text from entities may hold formulas the walk did not see.
    if (!BuildDocument(loaded, prepared, expanded ? nullptr : &walk.innerBlocks, expanded ? nullptr : &walk.versioned)) {
      return false;
    }
  } catch (const xml::DomError&) {
    Box(Format(Words(Text::CannotOpen), {FileNamePart(path)}), MB_OK | MB_ICONERROR);
    return false;
  } catch (const std::bad_alloc&) {
    Box(Format(Words(Text::CannotOpen), {FileNamePart(path)}), MB_OK | MB_ICONERROR);
    return false;
  }
  const bool partLeftOut = prepared.partLeftOut;
  DeleteContents();
  AdoptDocument(std::move(prepared));
  lock_.Acquire(path);
  diskStamp_ = app::StampOf(path);
  readSources_ = std::move(sources);
  readSourcesFolder_ = FolderOf(path);
  if (soundSettings_.Apply(dom_)) Qlt_Initialize();
  // What the DOM layer left out (entity text past its bounds, half a character) is told:
  // the prepared document answers as the template's, which knows nothing of it.
  if (partLeftOut) {
    Box(Format(Words(Text::PartLeftOut), {FileNamePart(path)}), MB_OK | MB_ICONINFORMATION | MB_TASKMODAL);
  }
  if (view_ != nullptr && view_->EditControl() != nullptr) {
    profile_.WriteProfileInt(kTexSettings, u"WYSIWYG", wysiwyg_ ? 1 : 0);
    profile_.WriteProfileInt(kSettings, u"PageLayout", wysiwyg_ ? 1 : 0);
    SendPageFrame(wysiwyg_);
  }
  return true;
}

std::string COrvaneEd2Doc::FolderOf(const std::string& path) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(path, ec);
  return (ec ? fs::path(path) : absolute).lexically_normal().parent_path().string();
}

std::vector<std::pair<std::u16string, std::u16string>> COrvaneEd2Doc::AbsolutePictureSources(
    const xml::Document& loaded, const std::string& path, const std::vector<std::pair<xml::Node, std::u16string>>& before) {
  // Only a picture with a source can be rewritten: without one the walk is not made again.
  if (before.empty()) return {};
  Qlt_SetImageAbsolutePath(loaded, path.c_str());
  std::vector<std::pair<std::u16string, std::u16string>> rewritten;
  for (const auto& [img, asRead] : before) {
    std::u16string now = img.getAttribute(std::string_view("src"));
    if (now != asRead) rewritten.emplace_back(std::move(now), asRead);
  }
  return rewritten;
}

bool COrvaneEd2Doc::OnSaveDocument(const std::string& path) {
  // A file without write permission is refused, never replaced (also for a privileged
  // user, as the read-only attribute is on Windows); a link's target is what counts.
  if (struct stat info {}; ::stat(path.c_str(), &info) == 0 &&
                           ((info.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0)) {
    Box(Format(Words(Text::ReadOnly), {FileNamePart(path)}), MB_OK | MB_ICONERROR);
    return false;
  }
  // A file written by another window or program since it was opened or saved here is
  // not replaced without asking; nor a file another window has open.
  const bool samePath = !pathName_.empty() && fs::absolute(path) == fs::absolute(pathName_);
  const std::optional<app::DiskStamp> now = app::StampOf(path);
  if (samePath && now && diskStamp_ && *now != *diskStamp_) {
    if (Box(Format(Words(Text::ChangedOnDisk), {FileNamePart(path)}), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) !=
        IDYES) {
      return false;
    }
  } else if (!samePath && now) {
    if (const std::optional<app::LockHolder> holder = app::OtherLockHolder(path)) {
      const std::u16string question =
          Format(Words(Text::SaveOverOpenElsewhere),
                 {FileNamePart(path), text::Utf8ToUtf16(holder->user), text::Utf8ToUtf16(holder->host)});
      if (Box(question, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES) return false;
    }
  }
  const HWND control = view_ != nullptr ? view_->EditControl() : nullptr;
  if ((Qlt_IsOML25() != 0 && omlVersion_ == 240) || upgradePending_) {
    // The DOM still holds the old version's markup: have the control write it back in
    // the current version even when nothing was edited.
    omlVersion_ = Qlt_GetCurrentOmlVersion();
    if (control != nullptr) SendMessageW(control, EM_SETMODIFY, TRUE, 0);
    SetModifiedFlag(true);
  }
  UpgradeDocumentVersion(kHintSaveDocument);
  if (dom_.isNull()) return false;
  // An unchanged body is written as it was read; a document that cannot have it back
  // is not written without it.
  if (!RestoreBody()) {
    Box(Format(Words(Text::CannotSave), {FileNamePart(path)}), MB_OK | MB_ICONERROR);
    return false;
  }
  if (!WriteDom(dom_, path, false)) return false;
  lock_.Acquire(path);
  diskStamp_ = app::StampOf(path);
  // Only a file that was written makes the document saved.
  upgradePending_ = false;
  SetModifiedFlag(false);
  return true;
}

bool COrvaneEd2Doc::WriteDom(const xml::Document& dom, const std::string& path, bool quiet) {
  const auto report = [quiet](const xml::DomError& e) {
    if (!quiet) ErrorBox(e.message());
  };
  try {
    xml::Node root = dom.documentElement();
    xml::Node head = ChildElement(root, "head");
    xml::Node body = ChildElement(root, "body");
    if (!body.isNull()) {
      // One paragraph per line: the text between the body's children is rebuilt each time.
      std::vector<xml::Node> texts;
      for (xml::Node n = body.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (n.nodeType() == xml::NodeType::Text) texts.push_back(n);
      }
      for (xml::Node n : texts) body.removeChild(n);
      for (xml::Node n = body.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (n.isElementNamed(u"p") || n.isElementNamed(u"page")) body.insertBefore(dom.createTextNode("\n"), n);
      }
    }
    if (head.isNull()) head = root.appendChild(dom.createElement("head"));
    xml::Node texsetting = ChildElement(head, "texsetting");
    // A new one goes first: the control appends its page settings after the head's other
    // children, so the next save writes the head in the same order.
    if (texsetting.isNull()) texsetting = head.insertBefore(dom.createElement("texsetting"), head.firstChild());
    texsetting.setAttribute("wysiwyg", wysiwyg_ ? "1" : "0");
    texsetting.removeAttribute("latexsource");
    xml::Node preamble = ChildElement(texsetting, "preamble");
    const std::u16string& text = LatexSettingInUse().preamble;
    if (!text.empty()) {
      if (preamble.isNull()) preamble = texsetting.appendChild(dom.createElement("preamble"));
      preamble.setText(text);
    } else if (!preamble.isNull()) {
      texsetting.removeChild(preamble);
    }
  } catch (const xml::DomError& e) {
    report(e);
  }

  // The file holds bare sheet image names (the pages lie beside the document) and the
  // picture sources as the opened file gave them (in another folder, relative to it
  // where they can be); the open document keeps the full paths, whatever the write gives.
  std::vector<std::pair<xml::Node, std::u16string>> images;
  std::vector<std::pair<xml::Node, std::u16string>> sources;
  const auto restoreImages = [&images, &sources] {
    for (auto& [sheet, value] : images) sheet.setAttribute(u"image", value);
    for (auto& [img, value] : sources) img.setAttribute(u"src", value);
  };
  try {
    for (xml::Node sheet : dom.selectNodes("/OrvaneDocument/sheets/sheet")) {
      const std::u16string value = sheet.getAttribute("image");
      images.emplace_back(sheet, value);
      const std::u16string name = StoredFileName(value);
      if (!value.empty() && name != value) sheet.setAttribute(u"image", name);
    }
    app::MoveSpaceUnitsOutOfMathBlocks(dom);
    const bool sameFolder = !readSourcesFolder_.empty() && FolderOf(path) == readSourcesFolder_;
    const std::unordered_map<std::u16string, std::u16string> asRead(readSources_.begin(), readSources_.end());
    ForEachParagraphPicture(dom.asNode(), [&](xml::Node& img) {
      if (!img.hasAttribute(std::string_view("src"))) return;
      const std::u16string value = img.getAttribute(std::string_view("src"));
      sources.emplace_back(img, value);
      if (const auto found = asRead.find(value); sameFolder && found != asRead.end()) img.setAttribute(u"src", found->second);
    });
    if (!sameFolder) Qlt_SetImageRelativePath(dom, path.c_str());
    dom.save(path);
    restoreImages();
    return true;
  } catch (const xml::DomError& e) {
    try {
      restoreImages();
    } catch (const xml::DomError&) {
      // Reported below with the first failure.
    }
    report(e);
    return false;
  }
}

void COrvaneEd2Doc::OnCloseDocument() {
  DeleteBackupCopy();  // after-close event
  DeleteContents();
}

bool COrvaneEd2Doc::SaveModified() {
  if (!IsModified()) return true;
  std::u16string name = pathName_.empty() ? title_ : FileNamePart(pathName_);
  if (name.empty()) name = Words(Text::Untitled);
  // In the language of the interface the user sees now, not the one chosen for the next start.
  const int answer = Box(Format(Words(Text::SaveQuestion), {name}), MB_YESNOCANCEL | MB_ICONEXCLAMATION);
  if (answer == IDCANCEL) return false;
  if (answer == IDNO) return true;
  return DoFileSave();
}

// ---- preparation, version and backup

int COrvaneEd2Doc::PrepareDocument(xml::Document loaded) {
  PreparedDocument prepared;
  bool built = false;
  try {
    built = BuildDocument(std::move(loaded), prepared);
  } catch (const xml::DomError& e) {
    ErrorBox(e.message());
  }
  if (!built) return 0;
  AdoptDocument(std::move(prepared));
  return 1;
}

bool COrvaneEd2Doc::BuildDocument(xml::Document loaded, PreparedDocument& out, const InnerBlocks* innerBlocks,
                                  const VersionedParts* versioned) {
  if (loaded.isNull()) return false;
  const int version = Qlt_GetOmlVersion(loaded.asNode());
  if (version == -1) {
    Box(Words(Text::UnsupportedVersion), MB_OK | MB_ICONERROR);
    return false;
  }
  xml::Document fresh;
  const bool fromTemplate = Qlt_GetOrvaneDoc(&fresh) != 0;
  out.dom = fromTemplate ? fresh : xml::Document();
  out.dom.setUrl(loaded.url());  // the opened file's document: its pictures lie beside it
  out.wysiwyg = SettingInt(kTexSettings, u"WYSIWYG", 0) != 0;
  const int current = Qlt_GetCurrentOmlVersion();
  // The loaded markup keeps its own element names: the control reads both forms, and the
  // first save has it write the document back in the current form.
  out.upgradePending = version != current;
  Qlt_OmlConvert(loaded, current, versioned);
  xml::Node loadedRoot = loaded.documentElement();
  const xml::Node sheets = ChildElement(loadedRoot, "sheets");
  xml::Node root = out.dom.documentElement();
  for (const char* name : {"head", "body"}) {
    if (xml::Node old = ChildElement(root, name); !old.isNull()) root.removeChild(old);
  }
  const xml::Node loadedHead = ChildElement(loadedRoot, "head");
  const xml::Node loadedBody = ChildElement(loadedRoot, "body");
  // The document is the template with the loaded head and body in place of its own. Moving
  // them would copy every name of the content into the template's tree; the template's few
  // nodes move into the loaded tree instead, which then answers as the template's document.
  // Not when the content would have to be bound anew: to the entities of a document type
  // (on either side), or to namespaces the loaded root declares; nor without the open's
  // walk (a document an import built takes the long way).
  const bool keepLoadedTree = fromTemplate && innerBlocks != nullptr && fresh.doctype().isNull() &&
                              loaded.doctype().isNull() && !xml::declaresNamespaces(loadedRoot);
  std::vector<xml::Node> inner;
  if (keepLoadedTree) {
    inner = InnerBoxBlocks(root);
    out.partLeftOut = !loaded.warnings().empty();
    while (!loaded.firstChild().isNull()) loaded.removeChild(loaded.firstChild());
    while (!fresh.firstChild().isNull()) loaded.appendChild(fresh.firstChild());
    xml::takeRecordOf(loaded, fresh);
    out.dom = loaded;
    root = out.dom.documentElement();
    for (const auto& [top, block] : *innerBlocks) {
      if (top == loadedHead || top == loadedBody) inner.push_back(block);
    }
  }
  for (const xml::Node& part : {loadedHead, loadedBody}) {
    if (!part.isNull()) root.appendChild(part);
  }

  xml::Node head = ChildElement(root, "head");
  if (xml::Node paper = ChildElement(head, "paper");
      !paper.isNull() && paper.hasAttribute(std::string_view("margin")) &&
      paper.getAttribute(std::string_view("margin")) == u"0,0,0,0") {
    paper.removeAttribute("margin");
  }

  xml::Node texsetting = ChildElement(head, "texsetting");
  if (!texsetting.isNull()) {
    const auto is = [&texsetting](const char* attribute, std::u16string_view value) {
      return texsetting.hasAttribute(std::string_view(attribute)) && texsetting.getAttribute(std::string_view(attribute)) == value;
    };
    if (is("displaystyle", u"1") || is("wysiwyg", u"1")) out.wysiwyg = true;
    else if (is("latexsource", u"1") || is("wysiwyg", u"0")) out.wysiwyg = false;
  }

  std::vector<xml::Node> pageTitles;
  for (xml::Node p = ChildElement(root, "body").firstChild(); !p.isNull(); p = p.nextSibling()) {
    if (p.isElementNamed(u"p") && p.hasAttribute(std::string_view("style")) &&
        p.getAttribute(std::string_view("style")) == u"pagetitle") {
      pageTitles.push_back(p);
    }
  }
  // A page title begins a page: one written without its page break gets one. The title
  // keeps its style, or a slide title set in this editor would be gone after a reopen.
  for (xml::Node p : pageTitles) {
    const xml::Node before = p.previousSibling();
    const xml::Node after = p.nextSibling();
    const bool afterIsPage = !after.isNull() && after.isElementNamed(u"page");
    if (!before.isNull() && before.nodeType() == xml::NodeType::Element && !before.isElementNamed(u"page") &&
        !afterIsPage) {
      p.parentNode().insertBefore(out.dom.createElement("page"), p);
    }
  }

  if (xml::Node preamble = ChildElement(texsetting, "preamble"); !preamble.isNull()) {
    std::u16string text = preamble.text();
    ReplaceAll(text, u"\r\n", u"\n");
    ReplaceAll(text, u"\n", u"\r\n");
    out.preamble = std::move(text);
  }

  if (!sheets.isNull()) {
    out.sheets = sheets.cloneNode(true);
    const fs::path folder = fs::path(LocalPathOfUrl(loaded.url())).parent_path();
    for (xml::Node sheet = out.sheets.firstChild(); !sheet.isNull(); sheet = sheet.nextSibling()) {
      if (!sheet.isElementNamed(u"sheet")) continue;
      const std::u16string image = sheet.getAttribute("image");
      if (!image.empty() && !IsFile(text::Utf16ToUtf8(image))) {
        sheet.setAttribute(u"image", text::Utf8ToUtf16((folder / text::Utf16ToUtf8(StoredFileName(image))).string()));
      }
    }
    try {
      root.insertBefore(out.sheets, ChildElement(root, "body"));
    } catch (const xml::DomError& e) {
      ErrorBox(e.message());
    }
  }

  if (keepLoadedTree) {
    if (!out.sheets.isNull() && out.sheets.parentNode() == root) {
      for (const xml::Node& block : InnerBoxBlocks(out.sheets)) inner.push_back(block);
    }
  } else {
    out.partLeftOut = !loaded.warnings().empty();
    inner = InnerBoxBlocks(out.dom.asNode());
  }
  FlattenInnerBoxBlocks(inner);
  return true;
}

void COrvaneEd2Doc::AdoptDocument(PreparedDocument prepared) {
  DropAsideBody();
  dom_ = prepared.dom;
  useDoubleNewline_ = SettingInt(kTexSettings, u"UseDoubleNewline", 0) != 0;
  wysiwyg_ = prepared.wysiwyg;
  ResetLatexSettings();
  if (prepared.preamble) LatexSettingInUse().preamble = std::move(*prepared.preamble);
  omlVersion_ = Qlt_GetCurrentOmlVersion();
  upgradePending_ = prepared.upgradePending;
  sheets_ = prepared.sheets;
  if (sheets_.isNull()) CloseImageWindow();
}

void COrvaneEd2Doc::UpgradeDocumentVersion(int hint) {
  const int old = Qlt_GetOmlVersion(dom_.asNode());
  const int current = Qlt_GetCurrentOmlVersion();
  if (old != current) {
    RestoreBody();
    Qlt_OmlConvert(dom_, current);
  }
  UpdateAllViews(hint);
  if (old == current) return;
  try {
    xml::Node comment = FirstComment(dom_.asNode());
    const std::u16string version = VersionText(current);
    if (version.empty()) return;
    dom_.documentElement().setAttribute(u"version", version);
    if (comment.isNull()) return;
    std::u16string text = comment.nodeValue();
    if (text.empty()) return;
    for (const char16_t* other : {u"2.4", u"2.5", u"2.6"}) {
      if (other != version) ReplaceAll(text, std::u16string(u"Version ") + other, u"Version " + version);
    }
    comment.setNodeValue(text);
  } catch (const xml::DomError& e) {
    ErrorBox(e.message());
  }
}

void COrvaneEd2Doc::KeepBackupAside(const std::string& path, const std::string& backup) {
  const fs::path document(path);
  const std::string stem = text::Utf16ToUtf8(Format(Words(Text::KeptBackupName), {text::Utf8ToUtf16(document.stem().string())}));
  fs::path kept = document.parent_path() / (stem + ".oml");
  std::error_code ec;
  for (int n = 2; fs::exists(kept, ec); ++n) kept = document.parent_path() / (stem + "(" + std::to_string(n) + ").oml");
  // One rename: the edits are in the backup or in the kept file, never lost between.
  fs::rename(backup, kept, ec);
  if (ec) return;  // the backup stays where it is
  fs::permissions(kept, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
  Box(Format(Words(Text::BackupKept), {FileNamePart(kept.string())}), MB_OK | MB_ICONINFORMATION);
}

std::string COrvaneEd2Doc::BackupPathOf(const std::string& path) {
  const fs::path p(path);
  return (p.parent_path() / ("." + p.stem().string() + ".~backup.oml")).string();
}

void COrvaneEd2Doc::WriteBackupCopy() {
  if (!IsFile(pathName_)) {
    backupPath_.clear();
    return;
  }
  backupPath_ = BackupPathOf(pathName_);
  std::error_code ec;
  if (fs::exists(backupPath_, ec) && !fs::remove(backupPath_, ec)) return;
  if (!fs::copy_file(pathName_, backupPath_, fs::copy_options::overwrite_existing, ec)) return;
  // The copy keeps the file's time, so it is never offered as newer while the file is unchanged.
  fs::last_write_time(backupPath_, fs::last_write_time(pathName_, ec), ec);
}

void COrvaneEd2Doc::DeleteBackupCopy() {
  if (!backupPath_.empty()) {
    std::error_code ec;
    fs::remove(backupPath_, ec);
    backupPath_.clear();
  }
  if (view_ != nullptr) view_->KillEditTimers();
}

bool COrvaneEd2Doc::OfferNewerBackup(const std::string& path) {
  if (!IsFile(path)) return false;
  const std::string backup = BackupPathOf(path);
  if (!IsFile(backup)) return false;
  std::error_code ec;
  const auto fileTime = fs::last_write_time(path, ec);
  if (ec) return false;
  const auto backupTime = fs::last_write_time(backup, ec);
  if (ec) return false;
  if (fs::file_size(path, ec) == fs::file_size(backup, ec) && fileTime == backupTime) return false;
  if (backupTime < fileTime) return false;
  const long long age = SecondsBetween(fs::file_time_type::clock::now(), backupTime);
  const long long lead = SecondsBetween(backupTime, fileTime);
  if (Box(Format(Words(Text::NewerBackupQuestion), {DurationText(age), DurationText(lead)}), MB_YESNO | MB_ICONQUESTION) !=
      IDYES) {
    // The file opens as it was saved; the backup would be replaced by a copy of it, so the
    // edits it holds go to a file of their own beside the document, and the user is told.
    KeepBackupAside(path, backup);
    return false;
  }
  // One rename replaces the file: it is never missing, whatever happens in between.
  fs::rename(backup, path, ec);
  if (ec) return false;
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
  return true;
}
