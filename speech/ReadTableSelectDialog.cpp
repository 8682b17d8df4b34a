/*
 * Builds and runs a list dialog in which the user picks, edits, clones, deletes or imports
 * read-setting files. A folder scan fills files_, and each row's item data points at one record
 * there, so a row must be removed before its record is freed. Buttons, list keys and the shortcut
 * menu lead to the same command handlers, which find the record through SelectedRow and RowRecord.
 * After a change a handler refreshes one row or rebuilds the list, then announces the selection.
 * Row numbers hold only until the next sort, insertion or deletion, whereas record addresses stay
 * fixed.
 */
#include "speech/ReadTableSelectDialog.h"

#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>
#include <QStatusBar>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <iomanip>
#include <locale>
#include <sstream>

#include "platform/shell/Shell.h"
#include "platform/text/CharClass.h"
#include "platform/text/Encoding.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Menu.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/QtText.h"
#include "platform/win/VirtualKeys.h"
#include "speech/InterfaceTexts.h"
#include "speech/ReadSettingCommands.h"
#include "speech/ReadTableDialogSupport.h"
#include "speech/ReadTablePropertyDialog.h"
#include "speech/SpeechHelpers.h"
#include "speech/SpeechOutput.h"

using namespace read_table_select;

namespace fs = std::filesystem;

namespace {

// The list's values are cut as the list of the original dialog cut them.
constexpr std::size_t kMaxListValueBytes = 127;
constexpr int kIconPixels = 16;
// The button row: gaps between the buttons, and the gap that sets Delete apart.
constexpr int kButtonGap = 2;
constexpr int kDeleteGap = 8;
// Of the kBelowList pixels that LayOut reserves, these 2 lie between list and buttons; the other 2
// separate the buttons from the status bar.
constexpr int kListToButtons = 2;
constexpr int kBelowList = 4;  // the list ends this far above the button row's bottom
constexpr QSize kStartSize(640, 320);
constexpr int kMinimumHeight = 160;
// The popup's name in the resource texts.
constexpr char16_t kMenuResourceName[] = u"Read Table Property";

// Folds A to Z only, so paths that differ in the case of an accented letter still count as
// different.
std::u16string FoldedPath(const fs::path& path) { return text::AsciiToLower(text::Utf8ToUtf16(path.string())); }

// A row image drawn by `draw` on a clear 16-pixel square.
QIcon RowIcon(const std::function<void(QPainter&)>& draw) {
  QPixmap pixmap(kIconPixels, kIconPixels);
  // A new pixmap has undefined contents, so it must be cleared before anything is drawn on it.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  draw(painter);
  // Painting has to be finished before the pixmap is handed to the icon.
  painter.end();
  return QIcon(pixmap);
}

// The row images: a padlock for a read-only file, a page with a pencil for a writable one.
void DrawPadlock(QPainter& p) {
  p.setPen(QPen(QColor(90, 90, 90), 1.5));
  // Qt counts angles in sixteenths of a degree, so this is the upper half of the ellipse. It ends
  // at (4.5, 5.5) and (11.5, 5.5), where the two straight legs begin; the body is drawn last and
  // covers their lower ends.
  p.drawArc(QRectF(4.5, 1.5, 7, 8), 0, 180 * 16);
  p.drawLine(QPointF(4.5, 5.5), QPointF(4.5, 7.5));
  p.drawLine(QPointF(11.5, 5.5), QPointF(11.5, 7.5));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(200, 150, 30));
  p.drawRoundedRect(QRectF(2.5, 7, 11, 8), 1.5, 1.5);
}

void DrawPageAndPencil(QPainter& p) {
  p.setPen(QPen(QColor(90, 90, 90), 1));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(2.5, 1.5, 9, 13));
  p.setPen(QPen(QColor(40, 100, 200), 2));
  p.drawLine(QPointF(7, 12), QPointF(14, 4));
}

}  // namespace

namespace read_table_select {

// Sorting needs a consistent order, so each later test runs only when the earlier one ties. Two
// records compare as 0 only if they agree in read-only state, in name and in folded path.
int CompareReadSettingRows(const ReadSettingFileStatus& a, const ReadSettingFileStatus& b) {
  if (a.readOnly != b.readOnly) return a.readOnly ? -1 : 1;
  const int byName = QString::localeAwareCompare(ui::ToQString(FileNameOf(a.path)), ui::ToQString(FileNameOf(b.path)));
  if (byName != 0) return byName;
  const std::u16string pathA = FoldedPath(a.path);
  const std::u16string pathB = FoldedPath(b.path);
  return pathA < pathB ? -1 : pathA == pathB ? 0 : 1;
}

std::u16string ReadSettingDateText(fs::file_time_type time, bool japanese) {
  // The file clock may have another epoch and a finer tick than the system clock, so the time is
  // first converted and then cut to the precision that to_time_t accepts.
  const std::time_t seconds = std::chrono::system_clock::to_time_t(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(fs::file_time_type::clock::to_sys(time)));
  std::tm local{};
  // Fills the caller's own structure instead of the static one that localtime shares.
  localtime_r(&seconds, &local);
  std::ostringstream out;
  // The English form in the classic locale's words, whatever language the desktop speaks.
  out.imbue(std::locale::classic());
  out << std::put_time(&local, japanese ? "%Y/%m/%d %H:%M:%S" : "%c");
  return text::Utf8ToUtf16(out.str());
}

}  // namespace read_table_select

CReadTableSelectDlg::CReadTableSelectDlg(QWidget* parent) : ui::Dialog(parent) { BuildControls(); }

CReadTableSelectDlg::~CReadTableSelectDlg() = default;

void CReadTableSelectDlg::BuildControls() {
  const ReadTableDialogTexts& texts = ReadTableTexts();
  SetCaption(texts.selectCaption);
  setSizeGripEnabled(false);  // the status bar has its own

  list_ = AddListView(kIdList);
  // The column numbers run from 0 without gaps and also index the widths and the header texts. A
  // new column needs an entry in both, in the same place.
  for (int column = kColumnDescription; column <= kColumnDate; ++column) {
    static constexpr int kWidths[] = {200, 80, 80, 100, 80};
    list_->InsertColumn(column, texts.columns[static_cast<std::size_t>(column)], kWidths[column],
                        column == kColumnDate ? Qt::AlignHCenter : Qt::AlignLeft);
  }
  // The order must match the Image enum: the padlock is image 0, kImageReadOnly, and the page is
  // image 1, kImageWritable.
  list_->SetImages({{RowIcon(DrawPadlock), texts.readOnly}, {RowIcon(DrawPageAndPencil), u""}});
  SetAccessibleName(kIdList, texts.listName);

  AddButton(kIdProperty, texts.property);
  AddButton(kIdCreateClone, texts.createClone);
  AddButton(kIdImport, texts.import);
  AddButton(kIdDelete, texts.remove);
  AddButton(IDOK, texts.ok, true);
  AddButton(IDCANCEL, texts.cancel);

  statusBar_ = new QStatusBar(this);
  AddCustom(kIdStatusBar, statusBar_, u"msctls_statusbar32");
  SetAccessibleName(kIdStatusBar, texts.statusBarName);

  OnClicked(IDOK, [this] { OnOK(); });
  OnClicked(kIdProperty, [this] { OnProperty(); });
  OnClicked(kIdCreateClone, [this] { OnCreateClone(); });
  OnClicked(kIdDelete, [this] { OnDelete(); });
  OnClicked(kIdImport, [this] { OnImport(); });
  // This command has no button; it arrives only when ShowEditMenu sends the chosen menu id on as a
  // click.
  OnClicked(kIdOpenFolder, [this] { OnOpenFolder(); });
  OnCommand(kIdList, ui::LVN_ITEMCHANGED, [this] { AnnounceSelection(); });
  // A double click gets the same test as the OK button's enabled state, because OnOK itself checks
  // only that a row is selected.
  OnCommand(kIdList, ui::NM_DBLCLK, [this] {
    if (CanChoose(SelectedRow())) OnOK();
  });
  OnCommand(kIdList, ui::LVN_KEYDOWN, [this] { OnListKey(); });
  OnCommand(kIdList, ui::LVN_CONTEXTMENU, [this] { ShowEditMenu(); });

  OnUpdate(IDOK, [this](ui::CommandUpdate& update) { update.Enable(CanChoose(SelectedRow())); });
  // Delete stays enabled for the current file, so that OnDelete can tell the user why that file
  // has to stay.
  OnUpdate(kIdDelete, [this](ui::CommandUpdate& update) {
    const ReadSettingFileStatus* record = RowRecord(SelectedRow());
    update.Enable(record != nullptr && !record->readOnly);
  });
  for (int id : {kIdProperty, kIdCreateClone}) {
    OnUpdate(id, [this](ui::CommandUpdate& update) { update.Enable(SelectedRow() >= 0); });
  }
  // Never so narrow that the two groups of buttons run into each other.
  int buttonsWidth = 3 * kButtonGap + 2 * kDeleteGap;
  // The unary plus turns the enumerators into int, since a braced list in a loop needs one element
  // type. The gaps already counted come to 3 * 2 + 2 * 8 = 22 pixels: 8 on each side of Delete and
  // 2 between the other neighbours.
  for (int id : {+kIdProperty, +kIdCreateClone, +kIdImport, +kIdDelete, IDOK, IDCANCEL}) {
    buttonsWidth += Item(id).Widget()->sizeHint().width();
  }
  setMinimumSize(buttonsWidth, kMinimumHeight);
  resize(std::max(kStartSize.width(), buttonsWidth), kStartSize.height());
}

// The rows must exist before the opening announcement, which then speaks the current file's row.
// The layout follows the localizing, because it measures the buttons by their size hints.
bool CReadTableSelectDlg::OnInitDialog() {
  RefillList();
  LocalizeDialog(*this);
  list_->setFocus(Qt::OtherFocusReason);
  LayOut();
  AnnounceSelection();
  return false;
}

void CReadTableSelectDlg::resizeEvent(QResizeEvent* event) {
  ui::Dialog::resizeEvent(event);
  LayOut();
}

// Works from size hints and the client area alone, so it can be repeated at any time once
// BuildControls has made the controls.
void CReadTableSelectDlg::LayOut() {
  const QRect client = rect();
  const int statusHeight = statusBar_->sizeHint().height();
  statusBar_->setGeometry(0, client.height() - statusHeight, client.width(), statusHeight);
  int buttonHeight = 0;
  for (int id : {+kIdProperty, +kIdCreateClone, +kIdImport, +kIdDelete, IDOK, IDCANCEL}) {
    buttonHeight = std::max(buttonHeight, Item(id).Widget()->sizeHint().height());
  }
  // With a client height of 320, a status bar of 20 and buttons of 24, the list gets 320 - 20 - 24
  // - 4 = 272. The buttons then run from 274 to 298 and the status bar starts at 300. A very low
  // window gives a list of height 0, not a negative one.
  const int listHeight = std::max(0, client.height() - statusHeight - buttonHeight - kBelowList);
  list_->setGeometry(0, 0, client.width(), listHeight);
  const int top = listHeight + kListToButtons;
  const auto place = [&](int id, int left) {
    QWidget* button = Item(id).Widget();
    const int width = button->sizeHint().width();
    button->setGeometry(left, top, width, buttonHeight);
    return left + width;
  };
  int x = place(kIdProperty, 0);
  x = place(kIdCreateClone, x + kButtonGap);
  x = place(kIdImport, x + kButtonGap);
  place(kIdDelete, x + kDeleteGap);
  const int cancelWidth = Item(IDCANCEL).Widget()->sizeHint().width();
  const int okWidth = Item(IDOK).Widget()->sizeHint().width();
  // The right-hand pair is measured back from the edge. In a width of 640 with Cancel 75 and OK 60
  // wide, Cancel starts at 565 and OK at 640 - 75 - 2 - 60 = 503.
  place(IDCANCEL, client.width() - cancelWidth);
  place(IDOK, client.width() - cancelWidth - kButtonGap - okWidth);
}

int CReadTableSelectDlg::SelectedRow() const { return list_->SelectedItem(); }

// The result points into files_ and dangles once RefillList runs or the record is deleted, so it
// must not be kept across either. No selection, row -1, gives null.
ReadSettingFileStatus* CReadTableSelectDlg::RowRecord(int row) const {
  return row >= 0 && row < list_->ItemCount() ? reinterpret_cast<ReadSettingFileStatus*>(list_->ItemData(row))
                                              : nullptr;
}

// OK chooses another file: the current one is in use already.
bool CReadTableSelectDlg::CanChoose(int row) const {
  const ReadSettingFileStatus* record = RowRecord(row);
  return record != nullptr && !IsCurrentReadSetting(record->path);
}

void CReadTableSelectDlg::RefillList() {
  // The rows go first, since their item data would otherwise point at freed records.
  list_->DeleteAllItems();
  files_.clear();
  std::vector<ReadSettingFileStatus> scanned;
  ScanReadSettingFiles(scanned);
  int current = -1;
  for (ReadSettingFileStatus& record : scanned) {
    // Each record has its own allocation: growing the vector moves the owning pointers but not the
    // records, so the addresses already stored in rows stay valid.
    files_.push_back(std::make_unique<ReadSettingFileStatus>(std::move(record)));
    const int row = AddRow(*files_.back());
    if (current < 0 && IsCurrentReadSetting(files_.back()->path)) current = row;
  }
  // Without a current file this is -1, so no row is selected and the list shows its top. The
  // selection comes before the sort because the index is the one from before it.
  list_->SelectItem(current);
  list_->AutoSizeColumns();
  list_->EnsureVisible(std::max(current, 0));
  SortRows();
}

int CReadTableSelectDlg::AddRow(ReadSettingFileStatus& record) {
  const int row = list_->InsertItem(list_->ItemCount(), u"", record.readOnly ? kImageReadOnly : kImageWritable);
  // Must come before FillRow, which finds the record through the row's item data.
  list_->SetItemData(row, reinterpret_cast<LPARAM>(&record));
  FillRow(row);
  return row;
}

void CReadTableSelectDlg::UpdateRow(int row) {
  ReadSettingFileStatus* record = RowRecord(row);
  if (record == nullptr) return;
  // Assigned in place, so the row's pointer remains right. If the status cannot be read, the old
  // record is kept and the texts are still filled again.
  if (std::optional<ReadSettingFileStatus> status = ReadSettingFileStatusOf(record->path)) *record = *status;
  FillRow(row);
}

void CReadTableSelectDlg::FillRow(int row) {
  // The row is not checked here; callers pass one that has a record.
  const ReadSettingFileStatus& record = *RowRecord(row);
  const auto value = [&record](const char16_t* key) {
    return ReadSettingValue(record.path, key, u"", kMaxListValueBytes);
  };
  list_->SetItemText(row, kColumnDescription, value(u"Description"));
  list_->SetItemText(row, kColumnLanguage, value(u"Language"));
  list_->SetItemText(row, kColumnVersion, value(u"Version"));
  list_->SetItemText(row, kColumnFileName, FileNameOf(record.path));
  list_->SetItemText(row, kColumnDate, ReadSettingDateText(record.modified, IsJapaneseThreadLocale()));
  // Set again here because UpdateRow may have found a changed read-only state.
  list_->SetItemImage(row, record.readOnly ? kImageReadOnly : kImageWritable);
}

void CReadTableSelectDlg::SortRows() {
  // The comparison receives the item data of two rows, that is their record pointers, not row
  // numbers.
  list_->SortItems([](LPARAM a, LPARAM b) {
    return CompareReadSettingRows(*reinterpret_cast<const ReadSettingFileStatus*>(a),
                                  *reinterpret_cast<const ReadSettingFileStatus*>(b));
  });
  list_->EnsureVisible(SelectedRow());
}

void CReadTableSelectDlg::AnnounceSelection() {
  const int row = SelectedRow();
  const ReadSettingFileStatus* record = RowRecord(row);
  // With nothing selected the path is cleared, so the bar does not go on naming an earlier file.
  statusBar_->showMessage(record != nullptr ? ui::ToQString(text::Utf8ToUtf16(record->path.string())) : QString());
  if (record == nullptr) return;
  const ReadTableDialogTexts& texts = ReadTableTexts();
  // A file without a description is told by its name, so that no row is silent.
  std::u16string said = list_->ItemText(row, kColumnDescription);
  if (said.empty()) said = list_->ItemText(row, kColumnFileName);
  if (record->readOnly) said += texts.listSeparator + std::u16string(texts.readOnly);
  SpeakWideText(said);
}

void CReadTableSelectDlg::OnOK() {
  const int row = SelectedRow();
  const ReadSettingFileStatus* record = RowRecord(row);
  if (record == nullptr) return;
  // Copied, because RefillList below destroys the record that holds it.
  const fs::path path = record->path;
  if (OfferReadSettingFile(path, true)) {
    EndDialog(IDOK);
    return;
  }
  // A file that went away since the list was made leaves the list.
  std::error_code error;
  // If the offer did not succeed but the file is still there, the dialog stays open with its list
  // unchanged. With an error code the test also gives false when the file cannot be examined, so
  // that case rebuilds the list too.
  if (!fs::exists(path, error)) {
    RefillList();
    AnnounceSelection();
  }
}

void CReadTableSelectDlg::OnProperty() {
  const int row = SelectedRow();
  ReadSettingFileStatus* record = RowRecord(row);
  if (record == nullptr) return;
  // The property dialog works on the row's own record and leaves the new path in it after a
  // rename, which is why UpdateRow can then read the right file.
  CReadTablePropertyDlg property(this, record, false);
  if (property.DoModal() != IDOK) return;
  UpdateRow(row);
  AnnounceSelection();
}

void CReadTableSelectDlg::OnCreateClone() {
  const ReadSettingFileStatus* source = RowRecord(SelectedRow());
  if (source == nullptr) return;
  // A separate record is edited, so the source's row keeps its path and state even if the clone is
  // cancelled.
  ReadSettingFileStatus clone = *source;
  clone.readOnly = false;
  CReadTablePropertyDlg property(this, &clone, true);
  if (property.DoModal() != IDOK) return;

  // The copy is the user's own: writable, and dated now.
  std::error_code error;
  // The copy may have inherited the source's read-only permission, so this has to come before the
  // values are written.
  fs::permissions(clone.path, fs::perms::owner_write, fs::perm_options::add, error);
  fs::last_write_time(clone.path, fs::file_time_type::clock::now(), error);
  if (std::optional<ReadSettingFileStatus> status = ReadSettingFileStatusOf(clone.path)) clone = *status;
  // Writing stops at the first failure. The user is told, but the copied file exists by then and
  // still gets its row, filled with what the file holds.
  const bool written = WriteReadSettingValue(clone.path, u"description", property.Description()) &&
                       WriteReadSettingValue(clone.path, u"language", property.Language()) &&
                       WriteReadSettingValue(clone.path, u"version", property.Version());
  if (!written) ShowReadTableWriteError(this, clone.path);

  files_.push_back(std::make_unique<ReadSettingFileStatus>(clone));
  const int row = AddRow(*files_.back());
  // Selected before sorting, while the index from AddRow is still the new row's.
  list_->SelectItem(row);
  SortRows();
  list_->setFocus(Qt::OtherFocusReason);
  AnnounceSelection();
}

void CReadTableSelectDlg::OnDelete() {
  const int row = SelectedRow();
  const ReadSettingFileStatus* record = RowRecord(row);
  if (record == nullptr) return;
  const ReadTableDialogTexts& texts = ReadTableTexts();
  if (record->readOnly) {
    ReadTableMessageBox(this, texts.mustNotRemove, MB_OK | MB_ICONERROR);
    return;
  }
  // The file in use stays: reloading it (the table editor, a reload command) would find
  // nothing and leave every reading table empty.
  if (IsCurrentReadSetting(record->path)) {
    ReadTableMessageBox(this, texts.currentNotRemovable, MB_OK | MB_ICONERROR);
    return;
  }
  // The second button, No, is the default, so pressing Enter at once deletes nothing.
  constexpr UINT kQuestion = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2;
  if (ReadTableMessageBox(this, texts.askDelete, kQuestion) != IDYES) return;
  std::error_code error;
  fs::remove(record->path, error);  // a file already gone leaves the list all the same
  if (error) {
    ShowReadTableFileError(this, error, record->path);
    return;
  }
  list_->DeleteItem(row);
  // Only the address is compared. The erase frees the record, so it must not be used after this
  // line.
  std::erase_if(files_, [record](const std::unique_ptr<ReadSettingFileStatus>& f) { return f.get() == record; });
  // The selection stays at the same index, where the following row has moved up. With five rows,
  // deleting row 1 selects row 1 again, and deleting row 4 selects min(4, 3) = 3. Deleting the
  // only row gives -1, no selection.
  const int next = std::min(row, list_->ItemCount() - 1);
  list_->SelectItem(next);
  list_->EnsureVisible(next);
  AnnounceSelection();
}

void CReadTableSelectDlg::OnImport() {
  const ReadTableDialogTexts& texts = ReadTableTexts();
  ui::OpenFileRequest request;
  request.title = texts.importTitle;
  request.filter = texts.importFilter;
  request.flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST;
  request.japanese = IsJapaneseThreadLocale();
  const ui::OpenFileAnswer answer = ui::ShowOpenFileDialog(request);
  if (!answer.ok || answer.paths.empty()) return;
  if (OrvaneVXR_AppendReadSettingFile(nullptr, answer.paths.front().c_str()) == 0) return;
  // The whole list is read again because an import can add a file and also change which one is
  // current.
  RefillList();
  AnnounceSelection();
}

void CReadTableSelectDlg::OnOpenFolder() {
  if (const ReadSettingFileStatus* record = RowRecord(SelectedRow())) shell::ShowInFolder(record->path);
}

void CReadTableSelectDlg::OnListKey() {
  if (list_->LastKeyDown() == VK_SPACE && SelectedRow() >= 0) OnProperty();
}

void CReadTableSelectDlg::ShowEditMenu() {
  const ReadTableDialogTexts& texts = ReadTableTexts();
  const ReadSettingFileStatus* record = RowRecord(SelectedRow());
  ui::Menu menu(texts.editMenu);
  // The menu is built anew each time it is shown, so its entries are enabled here by the same
  // rules as the matching buttons.
  menu.AppendCommand(kIdProperty, texts.property).enabled = record != nullptr;
  menu.AppendCommand(kIdCreateClone, texts.createClone).enabled = record != nullptr;
  menu.AppendCommand(kIdDelete, texts.remove).enabled = record != nullptr && !record->readOnly;
  menu.AppendSeparator();
  menu.AppendCommand(kIdOpenFolder, texts.openFolder).enabled = record != nullptr;
  ui::PopupMenuRequest request;
  request.owner = this;
  request.menu = &menu;
  request.globalPosition = list_->ContextMenuPosition();
  request.prepare = [](QMenu& popup) { LocalizeMenu(&popup, kMenuResourceName, false); };
  // An id of 0 means that nothing was chosen. Any other id is sent as a button click, so menu and
  // buttons share their handlers.
  if (const int id = ui::TrackPopupMenu(request); id != 0) SendCommand(id, BN_CLICKED);
}
