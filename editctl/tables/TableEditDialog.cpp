/*
 * Lets the user edit one table in a dialog that puts a Win32 grid view inside a Qt window.
 * SetTableElement takes a copy of the table before the dialog opens, OnInitDialog creates the view
 * and loads the copy into it, and GetTableElement hands out the result afterwards. Commands from
 * the menu and toolbar go through router_ to the handlers of BuildTargets, which mostly send the
 * view a message; TakeKey sees the view's keys first. The table being edited lives in the view, so
 * FetchTable must bring it back into held_ before EndWith destroys the view. Changes are tracked
 * in two places, modified_ here and the view's own flag, and closing asks about both.
 */
#include "editctl/tables/TableEditDialog.h"

#include <QEvent>
#include <QMenuBar>
#include <QPalette>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <array>
#include <functional>
#include <cstdint>

#include "editctl/base/CssColor.h"
#include "editctl/base/UiLanguage.h"
#include "editctl/tables/CellFormTable.h"
#include "editctl/tables/TableView.h"
#include "editctl/tables/TableViewDialogs.h"
#include "editctl/tables/TableEditorTitle.h"
#include "platform/text/Encoding.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtMenuRenderer.h"
#include "platform/win/Focus.h"
#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Paint.h"
#include "platform/win/QtHost.h"
#include "platform/win/SystemMetrics.h"
#include "platform/win/UiText.h"
#include "platform/win/VirtualKeys.h"
#include "platform/win/Window.h"
#include "platform/xml/Document.h"

namespace {

constexpr char16_t kFrameClassName[] = u"OrvaneTableEditorFrame";

struct CommandText {
  int id;
  UiText menu;     // the menu item
  UiText tooltip;  // the toolbar button's tip
};
// The rows are found by id, so their order is free, except that TextOf answers with the first one
// for an id that is not listed.
constexpr CommandText kCommands[] = {
    {ID_TBE_NEW, {u"新規作成(&N)\tCtrl+N", u"&New Table\tCtrl+N"}, {u"新規作成", u"New Table"}},
    {ID_TBE_SAVE, {u"決定(&O)", u"&Save"}, {u"決定", u"Save"}},
    {ID_TBE_EXIT, {u"閉じる(&X)", u"E&xit"}, {u"閉じる", u"Exit"}},
    {ID_TBE_CUT, {u"切り取り(&T)\tCtrl+X", u"Cu&t\tCtrl+X"}, {u"切り取り", u"Cut"}},
    {ID_TBE_COPY, {u"コピー(&C)\tCtrl+C", u"&Copy\tCtrl+C"}, {u"コピー", u"Copy"}},
    {ID_TBE_PASTE, {u"貼り付け(&P)\tCtrl+V", u"&Paste\tCtrl+V"}, {u"貼り付け", u"Paste"}},
    {ID_TBE_DELETE, {u"削除(&L)\tDel", u"De&lete\tDel"}, {u"削除", u"Delete"}},
    {ID_TBE_SELECT_ALL, {u"すべて選択(&A)\tCtrl+A", u"Select &All\tCtrl+A"}, {u"すべて選択", u"Select All"}},
    {ID_TBE_MERGE, {u"セルの結合(&U)", u"&Merge Cell"}, {u"セルの結合", u"Merge Cells"}},
    {ID_TBE_UNMERGE, {u"セルの結合解除(&R)", u"&Unmerge Cell"}, {u"セルの結合解除", u"Unmerge Cells"}},
    {ID_TBE_SPLIT, {u"セルの等分割(&D)", u"&Split Cell"}, {u"セルの等分割", u"Split Cell"}},
    {ID_TBE_GUIDE, {u"ガイドを表示する(&G)", u"Display &Guide"}, {u"ガイドを表示する", u"Display Guide"}},
    {ID_TBE_CELL_FORMAT, {u"セルの書式設定(&F)", u"Set Cell &Format"}, {u"セルの書式設定", u"Set Cell Format"}},
    {ID_TBE_LINE_COLOR, {u"罫線の色の変更", u"Set &Line Color"}, {u"罫線の色の変更", u"Set Line Color"}},
    {ID_TBE_READ_HORIZONTAL, {u"横方向に読み上げる", u"Horizontal Read"}, {u"横方向に読み上げる", u"Horizontal Read"}},
    {ID_TBE_READ_VERTICAL, {u"縦方向に読み上げる", u"Vertical Read"}, {u"縦方向に読み上げる", u"Vertical Read"}},
    {ID_TBE_ALIGN_LEFT, {u"左揃え", u"Align Left"}, {u"左揃え", u"Align Left"}},
    {ID_TBE_ALIGN_CENTER, {u"中央揃え", u"Center"}, {u"中央揃え", u"Center"}},
    {ID_TBE_ALIGN_RIGHT, {u"右揃え", u"Align Right"}, {u"右揃え", u"Align Right"}},
    {ID_TBE_HEADER_SETTING,
     {u"見出し行列の設定(&H)\tCtrl+Shift+H", u"&Header Rows and Columns\tCtrl+Shift+H"},
     {u"表の見出し行列を設定する", u"Set the table's header rows and columns"}},
};
constexpr UiText kFileMenu{u"ファイル(&F)", u"&File"};
constexpr UiText kEditMenu{u"編集(&E)", u"&Edit"};
constexpr UiText kSettingMenu{u"設定(&S)", u"&Setting"};
constexpr UiText kViewName{u"表", u"Table"};
constexpr UiText kFetchFailed{u"表のXMLデータの取得に失敗しました", u"The table's XML data could not be obtained."};
constexpr UiText kSaveQuestion{u"内容が変更されています。現在の表を保存しますか？",
                               u"The table has been changed. Save the current table?"};
constexpr UiText kUnreadable{
    u"この表には表エディタで読み取れないセルがあります。表エディタで保存するとその内容が失われるため、開きませんでした。",
    u"This table has cells the table editor cannot read. Saving it from the editor would lose their content, so it was "
    u"not opened."};
constexpr UiText kDiscardQuestion{u"内容が変更されています。現在の表を破棄しますか？",
                                  u"The table has been changed. Discard the current table?"};

const CommandText& TextOf(int id) {
  for (const CommandText& t : kCommands) {
    if (t.id == id) return t;
  }
  return kCommands[0];
}

// Asked anew at each call: the menu and toolbar keep the language they were built in, while a
// message box takes the one in force when it opens.
bool Japanese() { return IsJapaneseThreadLocale(); }
std::u16string_view Say(const UiText& text) { return text.In(Japanese()); }

// Returns the id of the button that closed the box, such as IDYES or IDCANCEL.
int Ask(HWND owner, const UiText& text, UINT type) {
  ui::MessageBoxRequest box;
  box.owner = owner;
  box.text = std::u16string(Say(text));
  box.caption = TableEditorTitle();
  box.type = type;
  return ui::ShowMessageBox(std::move(box)).id;
}

// The view's parent: it lays the view over its whole client area, hands the focus it
// gets on to the view (the host gives it the focus whenever the editor comes back to the
// front, after every dialog), and passes the view's notifications to the editor.
LRESULT FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null until OnInitDialog has stored the pointer, which happens after CreateWindowExW returns,
  // and null again once the destructor has cleared it. Messages sent while the frame is created or
  // destroyed therefore arrive without an editor.
  auto* editor = reinterpret_cast<COrvaneTableEditDlg*>(GetWindowLongPtrW(hwnd, 0));
  switch (message) {
    case WM_SIZE:
      // The first size messages may come before the view is created, and then there is nothing to
      // lay out.
      if (HWND view = GetDlgItem(hwnd, kTableEditorViewId))
        MoveWindow(view, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      return 0;
    case WM_SETFOCUS:
      if (HWND view = GetDlgItem(hwnd, kTableEditorViewId)) SetFocus(view);
      return 0;
    case WM_COMMAND:
      // The low word holds the id of the child that sent the message, the high word its
      // notification code.
      if (editor != nullptr && LOWORD(wParam) == kTableEditorViewId) editor->ViewNotified(HIWORD(wParam));
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

void RegisterFrameClass() {
  WNDCLASSEXW existing;
  // The class outlives the dialog that registered it, so a later dialog finds it here and does not
  // register it twice.
  if (GetClassInfoExW(nullptr, kFrameClassName, &existing) != 0) return;
  WNDCLASSEXW wc;
  wc.lpfnWndProc = FrameProc;
  // Room for the editor's pointer, which is kept at offset 0 of the window's extra bytes.
  wc.cbWndExtra = sizeof(LONG_PTR);
  // A window class takes a system colour as its index plus one, so that index 0 can be told from
  // no brush.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::intptr_t>(COLOR_WINDOW + 1));
  wc.lpszClassName = kFrameClassName;
  RegisterClassExW(&wc);
}

}  // namespace

COrvaneTableEditDlg::COrvaneTableEditDlg(QWidget* parent, bool arrayTable)
    : ui::Dialog(parent), arrayTable_(arrayTable) {
  // The window's title, which a screen reader says as it opens.
  SetCaption(TableEditorTitle());
  setSizeGripEnabled(true);
  resize(642, 402);  // 321 x 201 dialog units
  BuildMenu();
  BuildToolBar();
  BuildTargets();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  menuBar_ = new QMenuBar(this);
  layout->setMenuBar(menuBar_);
  toolBarWidget_ = new QToolBar(this);
  layout->addWidget(toolBarWidget_);
  AddCustom(kTableEditorToolBarId, toolBarWidget_, u"ToolbarWindow32");
  SetAccessibleName(kTableEditorToolBarId, Japanese() ? u"ツールバー" : u"Toolbar");
  // The menu and the toolbar's list are already filled at this point, as the renderer makes its
  // widgets from them.
  renderer_ = std::make_unique<ui::QtMenuRenderer>(menu_, router_);
  renderer_->RenderInto(menuBar_);
  renderer_->RenderToolBar(toolBarWidget_, toolbar_);
  // OK and Cancel exist for the dialog manager only; they are never shown.
  for (int id : {IDOK, IDCANCEL}) AddButton(id, id == IDOK ? u"OK" : (Japanese() ? u"キャンセル" : u"Cancel"))->hide();
  // The hidden buttons end in the same handlers as the Save and Exit commands, so leaving by the
  // dialog's own Cancel also asks about changes.
  OnClicked(IDOK, [this] { OnSave(); });
  OnClicked(IDCANCEL, [this] { OnClose(); });
}

// The view goes first because it is a child of the frame. IsWindow covers windows that have
// already gone, for example together with their parent.
COrvaneTableEditDlg::~COrvaneTableEditDlg() {
  if (view_ != nullptr && IsWindow(view_)) DestroyWindow(view_);
  if (frame_ != nullptr && IsWindow(frame_)) {
    // Cut before the frame is destroyed, so that a message sent during its destruction does not
    // reach an editor that is being taken apart.
    SetWindowLongPtrW(frame_, 0, 0);
    DestroyWindow(frame_);
  }
}

void COrvaneTableEditDlg::BuildMenu() {
  ui::Menu& file = menu_.AppendPopup(Say(kFileMenu));
  file.AppendCommand(ID_TBE_NEW, Say(TextOf(ID_TBE_NEW).menu));
  file.AppendSeparator();
  for (int id : {ID_TBE_SAVE, ID_TBE_EXIT}) file.AppendCommand(id, Say(TextOf(id).menu));
  ui::Menu& edit = menu_.AppendPopup(Say(kEditMenu));
  for (int id : {ID_TBE_CUT, ID_TBE_COPY, ID_TBE_PASTE, ID_TBE_DELETE}) edit.AppendCommand(id, Say(TextOf(id).menu));
  edit.AppendSeparator();
  edit.AppendCommand(ID_TBE_SELECT_ALL, Say(TextOf(ID_TBE_SELECT_ALL).menu));
  edit.AppendSeparator();
  for (int id : {ID_TBE_MERGE, ID_TBE_UNMERGE, ID_TBE_SPLIT}) edit.AppendCommand(id, Say(TextOf(id).menu));
  // The edit menu has ten entries here. Taking out the three merge commands leaves seven, the last
  // of which is the separator that stood before them, at index 6.
  if (arrayTable_) {
    for (int id : {ID_TBE_MERGE, ID_TBE_UNMERGE, ID_TBE_SPLIT}) edit.RemoveById(id);
    edit.RemoveAt(edit.Count() - 1);  // the separator before them
  }
  ui::Menu& setting = menu_.AppendPopup(Say(kSettingMenu));
  setting.AppendCommand(ID_TBE_GUIDE, Say(TextOf(ID_TBE_GUIDE).menu));
  setting.AppendSeparator();
  for (int id : {ID_TBE_CELL_FORMAT, ID_TBE_LINE_COLOR}) setting.AppendCommand(id, Say(TextOf(id).menu));
  setting.AppendSeparator();
  for (int id : {ID_TBE_READ_HORIZONTAL, ID_TBE_READ_VERTICAL}) setting.AppendCommand(id, Say(TextOf(id).menu));
  // Not only on the toolbar, which the keyboard does not reach.
  setting.AppendSeparator();
  setting.AppendCommand(ID_TBE_HEADER_SETTING, Say(TextOf(ID_TBE_HEADER_SETTING).menu));
}

void COrvaneTableEditDlg::BuildToolBar() {
  toolbar_.controlId = kTableEditorToolBarId;
  // Zero marks a separator in the list below, so a command with the id 0 could not be placed
  // there.
  constexpr int kSeparator = 0;
  constexpr std::array<int, 22> kOrder{ID_TBE_NEW,
                                       kSeparator,
                                       ID_TBE_SAVE,
                                       kSeparator,
                                       ID_TBE_CUT,
                                       ID_TBE_COPY,
                                       ID_TBE_PASTE,
                                       kSeparator,
                                       ID_TBE_ALIGN_LEFT,
                                       ID_TBE_ALIGN_CENTER,
                                       ID_TBE_ALIGN_RIGHT,
                                       kSeparator,
                                       ID_TBE_MERGE,
                                       ID_TBE_SPLIT,
                                       ID_TBE_UNMERGE,
                                       kSeparator,
                                       ID_TBE_CELL_FORMAT,
                                       ID_TBE_LINE_COLOR,
                                       kSeparator,
                                       ID_TBE_HEADER_SETTING,
                                       ID_TBE_READ_HORIZONTAL,
                                       ID_TBE_READ_VERTICAL};
  int image = 0;
  for (int id : kOrder) {
    if (id == kSeparator) {
      toolbar_.buttons.push_back(ui::ToolButton::Separator());
      continue;
    }
    // New is 0 and Save is 1, and merge, split and unmerge use up 8 to 10. Cell format therefore
    // has image 11 in an array table as well, where those three are left out.
    const int own = image++;  // each button keeps its own image, left-out ones too
    if (arrayTable_ && (id == ID_TBE_MERGE || id == ID_TBE_SPLIT || id == ID_TBE_UNMERGE || id == ID_TBE_LINE_COLOR)) {
      continue;
    }
    ui::ToolButton button = ui::ToolButton::Button(id, own);
    button.text = std::u16string(Say(TextOf(id).tooltip));
    toolbar_.buttons.push_back(button);
  }
  // In an array table the separators before and after the three merge buttons end up side by side.
  toolbar_.RemoveRedundantSeparators();
}

void COrvaneTableEditDlg::BuildTargets() {
  // Every command, from the menu, the toolbar or a key, is followed by the update of
  // the menu and toolbar.
  const auto on = [this](int id, std::function<void()> run) {
    target_.On(id, [this, run = std::move(run)](int) {
      run();
      // Save and Exit may have ended the dialog inside run(), and then the view that the update
      // would question is gone.
      if (!HasEnded()) UpdateMenuAndToolBar();
    });
  };
  // Makes a handler that sends the view one fixed message and drops its answer.
  const auto view = [this](UINT message, WPARAM wParam = 0) {
    return [this, message, wParam] { SendView(message, wParam); };
  };
  on(ID_TBE_NEW, [this] { OnNewTable(); });
  on(ID_TBE_SAVE, [this] { OnSave(); });
  on(ID_TBE_EXIT, [this] { OnClose(); });
  on(ID_TBE_CUT, view(TBVM_CUT));
  on(ID_TBE_COPY, view(TBVM_COPY));
  on(ID_TBE_PASTE, view(TBVM_PASTE));
  on(ID_TBE_DELETE, view(TBVM_CLEARCELLS));
  on(ID_TBE_SELECT_ALL, view(TBVM_SELECTALL));
  on(ID_TBE_ALIGN_LEFT, view(TBVM_SETCELLALIGN, kAlignLeft));
  on(ID_TBE_ALIGN_CENTER, view(TBVM_SETCELLALIGN, kAlignCenter));
  on(ID_TBE_ALIGN_RIGHT, view(TBVM_SETCELLALIGN, kAlignRight));
  on(ID_TBE_MERGE, [this] {
    if (SendView(TBVM_GETSELCOUNT) > 0) SendView(TBVM_MERGECELLS);
  });
  on(ID_TBE_UNMERGE, view(TBVM_UNMERGECELLS));
  on(ID_TBE_SPLIT, view(TBVM_SPLITCELL));
  // The view holds the guide setting, so it is asked for the present state and sent the opposite
  // one.
  on(ID_TBE_GUIDE, [this] { SendView(TBVM_SETGUIDE, SendView(TBVM_GETGUIDE) != 0 ? 0 : 1); });
  on(ID_TBE_CELL_FORMAT, [this] {
    if (SendView(TBVM_GETSELCOUNT) > 0) SendView(TBVM_CELLFORMATDIALOG);
  });
  on(ID_TBE_LINE_COLOR, view(TBVM_LINECOLORDIALOG));
  // The reading direction belongs to the editor and not to the view. It is kept in vertical_ and
  // reaches the table as an attribute in FetchTable and GetTableElement, so the change has to be
  // recorded in modified_ here.
  on(ID_TBE_READ_HORIZONTAL, [this] {
    vertical_ = false;
    modified_ = true;
  });
  on(ID_TBE_READ_VERTICAL, [this] {
    vertical_ = true;
    modified_ = true;
  });
  on(ID_TBE_HEADER_SETTING, [this] { OnHeaderSetting(); });

  // Makes an update handler that enables a command while at least this many cells are selected.
  // Without a view the command is disabled.
  const auto selected = [this](int least) {
    return [this, least](ui::CommandUpdate& u) { u.Enable(view_ != nullptr && SendView(TBVM_GETSELCOUNT) >= least); };
  };
  for (int id : {ID_TBE_COPY, ID_TBE_CUT, ID_TBE_DELETE, ID_TBE_SPLIT, ID_TBE_CELL_FORMAT, ID_TBE_ALIGN_LEFT,
                 ID_TBE_ALIGN_CENTER, ID_TBE_ALIGN_RIGHT}) {
    target_.OnUpdate(id, selected(1));
  }
  // A merge takes two cells, where the commands above work on one.
  target_.OnUpdate(ID_TBE_MERGE, selected(2));
  // SendView answers 0 without a view, which leaves paste and unmerge disabled.
  target_.OnUpdate(ID_TBE_PASTE, [this](ui::CommandUpdate& u) { u.Enable(SendView(TBVM_CANPASTE) == 1); });
  target_.OnUpdate(ID_TBE_UNMERGE, [this](ui::CommandUpdate& u) { u.Enable(SendView(TBVM_CANUNMERGE) == 1); });
  target_.OnUpdate(ID_TBE_GUIDE, [this](ui::CommandUpdate& u) {
    u.Enable();
    u.SetCheck(SendView(TBVM_GETGUIDE) == 1 ? BST_CHECKED : BST_UNCHECKED);
  });
  // The two directions behave like a pair of radio buttons: both take their check from vertical_,
  // so one of them is checked at a time.
  target_.OnUpdate(ID_TBE_READ_VERTICAL, [this](ui::CommandUpdate& u) {
    u.Enable();
    u.SetCheck(vertical_ ? BST_CHECKED : BST_UNCHECKED);
  });
  target_.OnUpdate(ID_TBE_READ_HORIZONTAL, [this](ui::CommandUpdate& u) {
    u.Enable();
    u.SetCheck(vertical_ ? BST_UNCHECKED : BST_CHECKED);
  });
  router_.SetTarget(ui::RouteSlot::View, &target_);
}

// Without a view the answer is 0, which callers read as no, none or failed. Commands that arrive
// before OnInitDialog or after EndWith therefore send nothing.
LRESULT COrvaneTableEditDlg::SendView(UINT message, WPARAM wParam, LPARAM lParam) {
  return view_ != nullptr ? SendMessageW(view_, message, wParam, lParam) : 0;
}

bool COrvaneTableEditDlg::ViewModified() { return SendView(TBVM_ISMODIFIED) == 1; }

// The states are worked out in menu_ and toolbar_ first, and the renderer then carries them over
// to the widgets.
void COrvaneTableEditDlg::UpdateMenuAndToolBar() {
  router_.UpdateMenu(menu_);
  router_.UpdateToolBar(toolbar_);
  if (renderer_) renderer_->UpdateAll();
}

// Returns 1 when the table was taken. On 0 the table held before stays as it was, and refusal_ has
// a text only if the element is a table that the editor turns down, not if it is null or some
// other element.
int COrvaneTableEditDlg::SetTableElement(const xml::Node& element) {
  refusal_.clear();
  if (element.isNull() || !element.isElementNamed(u"table")) return 0;
  // A trial load into a table that is thrown away. It shows whether the cells can all be read
  // before the editor accepts the element.
  CellFormTable readable;
  const CellFormLoadResult load = LoadCellFormTable(element, readable);
  // The view loads only a table that declares its size.
  const bool sized = element.hasAttribute(std::string_view("column_num")) && element.hasAttribute(std::string_view("row_num"));
  if (!load.ok || load.lostCells > 0 || !sized) {
    refusal_ = std::u16string(Say(kUnreadable));
    return 0;
  }
  // A deep copy, so edits do not touch the caller's element, and later changes to that element do
  // not reach the editor.
  held_ = element.cloneNode(true);
  vertical_ = held_.getAttribute(std::string_view("read_direction")) == u"vertical";
  return 1;
}

// Returns 0 and leaves out alone when nothing is held, which is also the case after a failed
// FetchTable. The caller gets a copy of its own.
int COrvaneTableEditDlg::GetTableElement(xml::Node* out) const {
  if (out == nullptr || held_.isNull()) return 0;
  xml::Node copy = held_.cloneNode(true);
  if (vertical_) {
    copy.setAttribute(std::string_view("read_direction"), std::string_view("vertical"));
  } else {
    // Horizontal is expressed by leaving the attribute out, which SetTableElement reads back as
    // not vertical.
    copy.removeAttribute(std::string_view("read_direction"));
  }
  *out = copy;
  return 1;
}

bool COrvaneTableEditDlg::OnInitDialog() {
  RegisterTableViewClass(nullptr);
  RegisterFrameClass();
  // The frame and its host are made once and kept. EndWith destroys just the view, so opening the
  // same dialog again needs a new view in the old frame.
  if (frame_ == nullptr) {
    // Created without a parent and then handed to the host widget, which gives it its place in the
    // layout.
    frame_ = CreateWindowExW(0, kFrameClassName, u"", WS_VISIBLE, 0, 0, 640, 360, nullptr, nullptr, nullptr, nullptr);
    SetWindowLongPtrW(frame_, 0, reinterpret_cast<LONG_PTR>(this));
    host_ = new win::QtWindowHost(frame_, QString::fromStdU16String(std::u16string(Say(kViewName))), this);
    layout()->addWidget(host_);
    AddCustom(kTableEditorViewId, host_, kTableViewClassName);
    SetAccessibleName(kTableEditorViewId, Say(kViewName));
  }
  RECT client{};
  GetClientRect(frame_, &client);
  // For a child window the menu argument carries the control id. FrameProc finds the view by this
  // id and recognises its notifications by it.
  view_ = CreateWindowExW(WS_EX_CLIENTEDGE, kTableViewClassName, u"", WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL,
                          0, 0, client.right, client.bottom, frame_,
                          reinterpret_cast<HMENU>(static_cast<std::intptr_t>(kTableEditorViewId)), nullptr, nullptr);
  // The view gets its settings before the message below gives it the table.
  if (COrvaneTableViewCtrl* view = GetTableView(view_)) {
    view->SetArrayTableFlag(arrayTable_);
    view->SetDocumentFace(documentFace_);
    PassSelectionColors();
    view->SetKeyFilter([this](UINT key) { return TakeKey(key); });
  }
  // The view receives the address of held_. SendMessageW returns after the message has been
  // handled, so the pointer need not outlive the call.
  if (!held_.isNull()) SendView(TBVM_SETTABLE, reinterpret_cast<WPARAM>(&held_));
  UpdateMenuAndToolBar();
  host_->setFocus();
  SetFocus(view_);
  // As in a Win32 dialog procedure, false says that the focus has been set here and must not be
  // moved to the first control.
  return false;
}

void COrvaneTableEditDlg::PassSelectionColors() {
  COrvaneTableViewCtrl* view = GetTableView(view_);
  if (view == nullptr) return;
  // The colours of the active group are taken explicitly, so the selection looks the same if the
  // palette changes while the window is in the background.
  const QColor fill = palette().color(QPalette::Active, QPalette::Highlight);
  const QColor text = palette().color(QPalette::Active, QPalette::HighlightedText);
  view->SetSelectionColors({RGB(fill.red(), fill.green(), fill.blue()), RGB(text.red(), text.green(), text.blue())});
}

void COrvaneTableEditDlg::changeEvent(QEvent* event) {
  // A palette change can arrive while there is no view. PassSelectionColors then does nothing, and
  // OnInitDialog passes the colours later.
  if (event->type() == QEvent::PaletteChange) PassSelectionColors();
  ui::Dialog::changeEvent(event);
}

// Returns true when the editor has acted on the key, false when the key is left to the grid.
bool COrvaneTableEditDlg::TakeKey(UINT key) {
  // GetKeyState sets the high bit of its result while the key is down, which makes the value
  // negative.
  const bool ctrl = GetKeyState(VK_CONTROL) < 0;
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  // The keys of a table in a document: the header dialog, and rows and columns at the
  // current cell.
  if (ctrl && shift && key == 'H') {
    Command(ID_TBE_HEADER_SETTING);
    return true;
  }
  // Escape leaves the editor as its window's close does (asking first about changes): the
  // grid has no use of its own for it. Once the grid is out of its key handling, as
  // closing destroys it.
  if (key == VK_ESCAPE && !ctrl && !shift) {
    QTimer::singleShot(0, this, [this] { OnClose(); });
    return true;
  }
  // Shift+Enter inserts a row and Shift+Delete deletes one; with Ctrl as well, they do the same to
  // a column. This has to come before the test for Delete below, which ignores Shift and would
  // clear the cells instead.
  if (shift && (key == VK_DELETE || key == VK_RETURN)) {
    LineAtCurrentCell(key == VK_RETURN, ctrl);
    UpdateMenuAndToolBar();
    return true;
  }
  UINT message = 0;
  if (key == VK_DELETE) {
    message = TBVM_CLEARCELLS;
  } else if (ctrl) {
    switch (key) {
      case 'A':
        message = TBVM_SELECTALL;
        break;
      case 'C':
        message = TBVM_COPY;
        break;
      case 'V':
        message = TBVM_PASTE;
        break;
      case 'X':
        message = TBVM_CUT;
        break;
      default:
        break;
    }
  }
  // No command was found for the key, so the grid may use it, as with the arrow keys.
  if (message == 0) return false;
  // Sent straight to the view and not through Command, so the update that BuildTargets adds to its
  // handlers has to be made here.
  SendView(message);
  UpdateMenuAndToolBar();
  return true;
}

void COrvaneTableEditDlg::LineAtCurrentCell(bool insert, bool column) {
  COrvaneTableViewCtrl* view = GetTableView(view_);
  if (view == nullptr) return;
  const CTableModel& model = view->Model();
  // The current cell decides. Without one the first selected cell stands in, and with neither
  // nothing happens.
  int at = model.FindCurrent();
  if (at < 0) at = model.FirstSelected();
  if (at < 0) return;
  const CellFormCell& cell = model.Cell(at);
  // A cell at row 2 that spans two rows puts the new row at 2 + 2 = 4, so the insertion does not
  // cut through the cell.
  if (insert) {
    // After the cell: below its last row, right of its last column.
    const int index = column ? cell.column + cell.columnSpan : cell.row + cell.rowSpan;
    SendView(column ? TBVM_INSERTCOLUMN : TBVM_INSERTROW, static_cast<WPARAM>(index));
  } else {
    // Of a merged cell just the first row or column is deleted, not all those it spans.
    SendView(column ? TBVM_DELETECOLUMN : TBVM_DELETEROW, static_cast<WPARAM>(column ? cell.column : cell.row));
  }
}

// A new selection changes which commands are possible, so the menu and toolbar follow it. Size and
// line colour changes are recorded in modified_, which OnClose and OnNewTable check together with
// the view's own flag.
void COrvaneTableEditDlg::ViewNotified(int code) {
  if (code == TBVN_MOUSESELECT || code == TBVN_KEYSELECT) UpdateMenuAndToolBar();
  if (code == TBVN_SIZECHANGED || code == TBVN_LINECOLORCHANGED) modified_ = true;
}

bool COrvaneTableEditDlg::Command(int id) { return router_.Route(id); }

void COrvaneTableEditDlg::FetchTable() {
  // Emptied first, so that after a failure GetTableElement answers 0 and does not pass off the old
  // table as the result.
  held_ = xml::Node();
  xml::Node fetched;
  // The view stores its table through the address in wParam. An answer of 1 with a null node
  // counts as a failure too.
  if (SendView(TBVM_GETTABLE, reinterpret_cast<WPARAM>(&fetched)) != 1 || fetched.isNull()) {
    Ask(view_, kFetchFailed, MB_OK);
    return;
  }
  // The direction chosen in the editor replaces whatever the fetched table says.
  if (vertical_) {
    fetched.setAttribute(std::string_view("read_direction"), std::string_view("vertical"));
  } else {
    fetched.removeAttribute(std::string_view("read_direction"));
  }
  held_ = fetched;
}

// Whoever wants the table must call FetchTable first, because it goes away with the view. Clearing
// view_ turns later calls of SendView into no-ops and keeps the destructor from destroying the
// window again.
void COrvaneTableEditDlg::EndWith(int result) {
  if (view_ != nullptr) {
    DestroyWindow(view_);
    view_ = nullptr;
  }
  EndDialog(result);
}

void COrvaneTableEditDlg::OnSave() {
  // Nothing is fetched when the dialog was opened without a table and the view reports no change.
  // It still ends with IDOK, but held_ stays null, so the caller has to check the answer of
  // GetTableElement.
  if (!held_.isNull() || ViewModified()) FetchTable();
  EndWith(IDOK);
}

// Yes fetches the table and ends with IDOK, No ends with IDCANCEL and leaves held_ as it was
// given, and Cancel keeps the editor open.
void COrvaneTableEditDlg::OnClose() {
  if (modified_ || ViewModified()) {
    const int answer = Ask(view_, kSaveQuestion, MB_YESNOCANCEL | MB_ICONWARNING);
    if (answer == IDCANCEL) {
      // The message box took the focus, and the editor goes on, so the grid needs it back.
      if (COrvaneTableViewCtrl* view = GetTableView(view_)) view->TakeFocusBack();
      return;
    }
    if (answer == IDYES) {
      FetchTable();
      EndWith(IDOK);
      return;
    }
  }
  EndWith(IDCANCEL);
}

void COrvaneTableEditDlg::OnNewTable() {
  COrvaneTableViewCtrl* view = GetTableView(view_);
  const auto backToGrid = [view] {
    if (view != nullptr) view->TakeFocusBack();
  };
  // The question comes up only if there is something to lose. Any answer but Yes keeps the present
  // table.
  if ((modified_ || ViewModified()) && Ask(view_, kDiscardQuestion, MB_YESNO | MB_ICONWARNING) != IDYES) {
    backToGrid();
    return;
  }
  // The dialog starts with the size used last time. It works on copies, so cancelling does not
  // change the remembered size.
  int rows = newRows_;
  int columns = newColumns_;
  const auto& dialog = GetTableViewDialogs().split;
  if (!dialog || !dialog(view_, rows, columns, SplitDialogMode::NewTable)) {
    backToGrid();
    return;
  }
  newRows_ = rows;
  newColumns_ = columns;
  SendView(TBVM_NEWTABLE, static_cast<WPARAM>(rows), static_cast<LPARAM>(columns));
  // A new table counts as a change even while its cells are untouched, so closing asks whether to
  // save it.
  modified_ = true;
  update();
  backToGrid();
}

void COrvaneTableEditDlg::OnHeaderSetting() {
  COrvaneTableViewCtrl* view = GetTableView(view_);
  // The dialog is given the table as it stands in the view now, since held_ may be older than the
  // latest edits.
  xml::Node table;
  if (view == nullptr || SendView(TBVM_GETTABLE, reinterpret_cast<WPARAM>(&table)) != 1) return;
  TableHeaderValues values;
  const auto& dialog = GetTableViewDialogs().headerSetting;
  if (dialog && dialog(view_, table, values)) {
    std::u16string color;
    // The colour is written only if it is both ticked and set. Otherwise the text stays empty,
    // which HeaderFill draws as white.
    if (values.colorTicked && values.colorSet) {
      color = text::Utf8ToUtf16(FormatCssColor(values.color, values.halfTone ? 50 : -1, false));
    }
    // The header goes directly into the model and not through a view message, so the view is told
    // to repaint here. UpdateWindow does this at once, before the focus returns to the grid.
    view->Model().SetHeader(values.headerRows, values.headerColumns, std::move(color));
    InvalidateRect(view_, nullptr, FALSE);
    UpdateWindow(view_);
  }
  view->TakeFocusBack();
}
