#include "app/MainFrame.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProcess>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <string>

#include "app/AboutBox.h"
#include "app/Bars.h"
#include "app/CodePalette.h"
#include "app/CommandImages.h"
#include "app/ExportCommands.h"
#include "app/FrameSwitches.h"
#include "app/FunctionKeyPalette.h"
#include "app/FunctionKeys.h"
#include "app/GuardedApplication.h"
#include "app/ImportCommands.h"
#include "app/MainMenuData.h"
#include "app/OptionSheet.h"
#include "app/OptionalLibraries.h"
#include "app/OrvaneEd2Doc.h"
#include "app/OrvaneEd2View.h"
#include "app/OrvaneEditApp.h"
#include "app/PlugInCommands.h"
#include "app/PlugIns.h"
#include "app/RecentFiles.h"
#include "app/ShortcutList.h"
#include "app/SpeechCommands.h"
#include "app/SpokenConfirmations.h"
#include "app/ViewCommands.h"
#include "converter/Converter.h"
#include "editctl/base/OmlTemplates.h"
#include "editctl/window/CaretInfo.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/gdi/GdiQt.h"
#include "platform/ui/QtMenuRenderer.h"
#include "platform/ui/QtText.h"
#include "platform/ui/UiConstants.h"
#include "platform/ui/WindowPlacement.h"
#include "platform/win/Focus.h"
#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/QtHost.h"
#include "platform/win/UiText.h"
#include "platform/win/VirtualKeys.h"
#include "platform/win/Window.h"
#include "speech/ReadSettingCommands.h"
#include "speech/ReadingExports.h"
#include "speech/SpeechOutput.h"

namespace {

constexpr char kProgramTitle[] = "Sayvane";

// The icon a plug-in gave its entry; null for other commands and entries without one.
QIcon PlugInIcon(int id) {
  HICON icon = nullptr;
  if (id >= app::kFirstImportPluginId && id < app::kFirstImportPluginId + app::kMaxPluginEntries) {
    icon = app::GetImportPluginIcon(id - app::kFirstImportPluginId);
  } else if (id >= app::kFirstExportPluginId && id < app::kFirstExportPluginId + app::kMaxPluginEntries) {
    icon = app::GetExportPluginIcon(id - app::kFirstExportPluginId);
  }
  const QImage* image = icon != nullptr ? GdiIconImage(icon) : nullptr;
  return image != nullptr ? QIcon(QPixmap::fromImage(image->scaled(16, 16))) : QIcon();
}
constexpr int kBarBufferSize = 1024;

// The input modes' status texts, by QLM_GETINPUTMODE.
constexpr UiText kModeTexts[] = {{u"テキスト", u"Text"},         {u"テキスト+TeX", u"Text+TeX"},
                                 {u"脚注書式(上)", u"Superscript Text"}, {u"脚注書式(下)", u"Subscript Text"},
                                 {u"数式", u"Math"},             {u"数式+TeX", u"Math+TeX"}};

// The frame's own texts: names of the buttons without a menu item, of the bars and the
// status panes for the screen reader, the bars' captions, the untitled window's name and
// the caret position pane's format (line, column; both from 1).
enum class Text {
  BoxesButton, FontSizeButton, ToolBarTitle, ToolBarName, FontSizeBarName, ReadBarCaption, ReadBarName,
  LatexBarCaption, LatexBarName, BrailleBarCaption, BrailleBarName, ProgressName, CaretPaneName, StatusBarName,
  Untitled, InputModeName, CaretPosition, ZoomSaid
};
constexpr UiText kTexts[] = {
    {u"囲み", u"Boxes"},
    {u"文字サイズ", u"Font Size"},
    {u"標準", u"Standard"},
    {u"標準ツールバー", u"Standard toolbar"},
    {u"フォントサイズ", u"Font size"},
    {u"最後に読んだ文字列", u"Last Reading"},
    {u"最後に読んだ文字列", u"Last reading"},
    {u"現在行のLaTeXソース", u"LaTeX of This Line"},
    {u"現在行のLaTeXソース", u"LaTeX of this line"},
    {u"点字(Braille)バー", u"Braille"},
    {u"点字", u"Braille"},
    {u"進行状況", u"Progress"},
    {u"カーソルの位置", u"Caret position"},
    {u"ステータスバー", u"Status bar"},
    {u"無題", u"Untitled"},
    {u"入力モード ", u"Input mode "},
    {u" %1行, %2列", u" Ln %1, Col %2"},
    {u"拡大率 %1%", u"Zoom %1 percent"},
};

// In the interface language of the run (the thread locale the application set).
QString Words(Text which) { return ui::ToQString(UiTextOf(kTexts, which).Current()); }

std::function<void(const std::filesystem::path&)> g_folderOpener;

bool CtrlHeld() { return GetKeyState(VK_CONTROL) < 0 || (QGuiApplication::keyboardModifiers() & Qt::ControlModifier) != 0; }
bool ShiftHeld() { return GetKeyState(VK_SHIFT) < 0 || (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) != 0; }

void OpenFolder(const std::filesystem::path& folder) {
  if (g_folderOpener) {
    g_folderOpener(folder);
    return;
  }
  // The desktop's opener with the folder as its one argument; no shell sees the path.
  QProcess::startDetached(QStringLiteral("xdg-open"), {QString::fromStdString(folder.string())});
}

// The input mode's picture: a plain letter for the text modes, an integral for the math
// modes, drawn when the command images have no icon for the mode.
QIcon ModeIcon(bool math) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  QFont font = painter.font();
  font.setPixelSize(14);
  font.setBold(!math);
  font.setItalic(math);
  painter.setFont(font);
  painter.setPen(math ? QColor(0x80, 0x10, 0x10) : QColor(0x10, 0x30, 0x80));
  painter.drawText(pixmap.rect(), Qt::AlignCenter, math ? QStringLiteral("\u222B") : QStringLiteral("T"));
  return QIcon(pixmap);
}

// Shows a status pane's new text. At a free size each new text has the status bar lay
// itself out and repaint every pane; the caret pane's text changes with every key, so it
// is held at a fixed size, which grows when a text needs more room and never shrinks
// (the panes beside it stay still), and a new text repaints the pane alone.
void SetFixedPaneText(QLabel& pane, const QString& text) {
  if (pane.text() == text) return;
  const bool fixed = pane.minimumSize() == pane.maximumSize();
  // Measuring the text is cheaper than the label's size hint, which lays it out.
  const int room = pane.contentsRect().width() - 2 * pane.margin() - std::max(pane.indent(), 0);
  const bool fits = fixed && pane.fontMetrics().horizontalAdvance(text) <= room;
  pane.setText(text);
  if (fits) return;
  const QSize need = pane.sizeHint().expandedTo(pane.minimumSize());
  if (need != pane.maximumSize()) pane.setFixedSize(need);
}

}  // namespace

// Status pane 0: empty, or, while a caller reports progress as "n,d", a bar n/d of its
// width in the highlight colour on the button face.
class ProgressPane : public QWidget {
 public:
  explicit ProgressPane(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ProgressPane"));
    setMinimumHeight(16);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  }
  void SetText(std::u16string_view text) {
    int n = 0;
    int d = 0;
    char tail = 0;
    // Only ASCII is read: a wider character cut down to a byte could pass for a digit.
    const bool ascii = std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; });
    const std::string narrow(text.begin(), text.end());
    const bool parsed = ascii && text.size() < 40 && std::sscanf(narrow.c_str(), "%d,%d%c", &n, &d, &tail) == 2;
    // A zero or negative whole draws nothing; the part is kept within the whole.
    fraction_ = parsed && d > 0 ? std::clamp(static_cast<double>(n) / d, 0.0, 1.0) : -1.0;
    setAccessibleDescription(fraction_ < 0 ? QString() : QStringLiteral("%1%").arg(qRound(fraction_ * 100)));
    update();
  }
  double Fraction() const { return fraction_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (fraction_ < 0) return;
    QPainter painter(this);
    const int done = static_cast<int>(width() * fraction_);
    painter.fillRect(QRect(0, 0, done, height()), palette().color(QPalette::Highlight));
    painter.fillRect(QRect(done, 0, width() - done, height()), palette().color(QPalette::Button));
  }

 private:
  double fraction_ = -1.0;
};

CMainFrame::CMainFrame(COrvaneEditApp& app, COrvaneEd2Doc& document) : app_(app), document_(document) {
  setObjectName(QStringLiteral("MainFrame"));
  setAccessibleName(QString::fromUtf8(kProgramTitle));
  view_ = std::make_unique<COrvaneEd2View>(document_, this);
  BuildBars();  // before the menus: their update handlers read the bars
  BuildMenus();
  OnControlNotify(QLN_MODECHANGE);  // the mode pane takes the command images now there
  // A second window of the program opens below and to the right of the first, never on it.
  placementShift_ = running_.OthersAtStart() * kSecondWindowShift;
  ui::LoadWindowPlacement(app_.Settings(), this, app::kWindowSection, app::settings::kPosition, -1, 1,
                          placementShift_);
  UpdateTitle();
  OrvaneVXR_ReadTextA(kProgramTitle, 0, 1);
}

CMainFrame::~CMainFrame() {
  qApp->removeEventFilter(this);
  router_.SetTarget(ui::RouteSlot::View, nullptr);
  SaveFrameSettings();
  if (readBarWindow_ != nullptr) {
    if (OrvaneVXR_GetLastReadingCtrl() == readBarWindow_) OrvaneVXR_SetLastReadingCtrl(nullptr);
    DestroyWindow(readBarWindow_);
  }
  // The view's host widget is the view's: take it out of the widget tree before the view
  // destroys its windows and the host.
  if (QWidget* central = centralWidget()) {
    if (view_ != nullptr && view_->Host() != nullptr) view_->Host()->setParent(nullptr);
    (void)central;
  }
  view_.reset();
}

QAction* CMainFrame::Action(UINT id) const { return renderer_ != nullptr ? renderer_->ActionFor(static_cast<int>(id)) : nullptr; }

// The view's, the frame's and the application's commands, in the router's order: a
// command none of them serves shows disabled.
void CMainFrame::BuildTargets() {
  if (view_ != nullptr) view_->AddCommands(viewTarget_);
  const std::pair<UINT, InfoBar* CMainFrame::*> bars[] = {
      {ID_VIEW_READ_BAR, &CMainFrame::readBar_}, {ID_VIEW_LATEX_BAR, &CMainFrame::latexBar_},
      {ID_VIEW_BRAILLE_BAR, &CMainFrame::brailleBar_}};
  const UINT focusIds[] = {ID_FOCUS_READ_BAR, ID_FOCUS_LATEX_BAR, ID_FOCUS_BRAILLE_BAR};
  for (int i = 0; i < 3; ++i) {
    const auto member = bars[i].second;
    frameTarget_.On(static_cast<int>(bars[i].first), [this, member](int) { ToggleBar(this->*member); });
    frameTarget_.OnUpdate(static_cast<int>(bars[i].first), [this, member](ui::CommandUpdate& update) {
      update.SetCheck((this->*member)->isHidden() ? BST_UNCHECKED : BST_CHECKED);
    });
    frameTarget_.On(static_cast<int>(focusIds[i]), [this, member](int) { FocusBar(this->*member); });
    frameTarget_.OnUpdate(static_cast<int>(focusIds[i]),
                          [this, member](ui::CommandUpdate& update) { update.Enable(!(this->*member)->isHidden()); });
  }
  frameTarget_.On(static_cast<int>(ID_LAST_READING), [](int) { OrvaneVXR_LastReading(); });
  frameTarget_.On(static_cast<int>(ID_FRAME_IGNORED), [](int) {});
  // The voice settings; with Ctrl held the folder of the reading tables instead.
  frameTarget_.On(static_cast<int>(ID_SPEECH_SETTING), [this](int) {
    HWND owner = view_ != nullptr ? view_->Window() : nullptr;
    if (CtrlHeld()) {
      OrvaneVXR_OpenReadTableDirectory(owner);
    } else {
      OrvaneVXR_SpeechSetting(owner, 0, 0);
    }
  });
  for (UINT id : {ID_TOOL_OPTIONS, 32803U, 180U, 181U, 182U, 183U}) {
    frameTarget_.On(static_cast<int>(id), [this](int command) { ShowOptionSheet(static_cast<UINT>(command)); });
  }
  app::SwitchHost switches;
  switches.app = &app_;
  switches.document = &document_;
  switches.control = [this]() -> HWND { return view_ != nullptr ? view_->Control() : nullptr; };
  switches.ctrlShiftHeld = [] { return CtrlHeld() && ShiftHeld(); };
  switches.showOptions = [this] { ShowOptionSheet(ID_TOOL_OPTIONS); };
  switches.ocrLoaded = [] { return app::IsOML25Loaded(); };
  // This system has no OCR library; one that loads is taken to recognise.
  switches.ocrRecognition = [] { return app::IsOML25Loaded(); };
  switches.brailleConverter = [] { return app::IsBrailleConverterLoaded(); };
  app::AddFrameSwitches(frameTarget_, std::move(switches));
  for (UINT id : {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_SAVE_AS, ID_APP_EXIT}) {
    appTarget_.On(static_cast<int>(id), [this](int command) { app_.OnCommand(static_cast<unsigned>(command)); });
  }
  app::AddAppCommands(appTarget_, app_);
  // About: with Ctrl and Shift held the code table's palette opens instead.
  appTarget_.On(app::ID_APP_ABOUT, [this](int) {
    if (CtrlHeld() && ShiftHeld()) {
      CCodePalette palette(this, app_.IsJapanese());
      palette.DoModal();
      return;
    }
    CAboutDlg about(this, app_.Settings(), app_.IsJapanese());
    about.DoModal();
  });
  appTarget_.On(app::ID_SHORTCUT_LIST, [this](int) {
    CShortcutList list(this, ShortcutRows(), app_.IsJapanese());
    list.DoModal();
  });
  app::AddImportCommands(appTarget_, app_);
  app::AddPlugInCommands(appTarget_, app_);
  exports_ = std::make_unique<app::ExportCommands>(*this, router_, document_, app_);
  router_.SetTarget(ui::RouteSlot::View, &viewTarget_);
  router_.SetTarget(ui::RouteSlot::Document, &exports_->Target());
  router_.SetTarget(ui::RouteSlot::Frame, &frameTarget_);
  router_.SetTarget(ui::RouteSlot::Application, &appTarget_);
  // A failing command is over: the user hears why, and the document stays as it is.
  router_.SetFailureHandler([] { GuardedApplication::ReportCurrentException(); });
  // A switch or a view setting, chosen from its menu or its key, is said with its state:
  // its check mark is seen, not heard.
  router_.SetAfterRoute([](int id) { app::SayCommandState(static_cast<unsigned>(id)); });
}

void CMainFrame::BuildMenus() {
  BuildTargets();
  const int language = app_.IsJapanese() ? sayvane::kLanguageJapanese : sayvane::kLanguageEnglish;
  menu_ = sayvane::BuildMainMenu(language);
  formatPopups_ = sayvane::BuildFormatPopups(language);
  AdaptMenu();
  app::FillRecentFileMenu(menu_, app::RecentFiles(app_.Settings()), app_.IsJapanese());
  renderer_ = new ui::QtMenuRenderer(menu_, router_, this);
  renderer_->SetIconHook([](int id) {
    const QIcon icon = PlugInIcon(id);
    return icon.isNull() ? sayvane::CommandIcon(id) : icon;
  });
  // A plug-in's item names its library in the status bar.
  renderer_->SetHighlightHook([this](int id, const std::u16string&) {
    const std::u16string prompt = app::PluginCommandPrompt(id, app_.IsJapanese());
    if (prompt.empty()) {
      statusBar()->clearMessage();
    } else {
      statusBar()->showMessage(QString::fromStdU16String(prompt));
    }
  });
  renderer_->SetAboutToShowHook([this](ui::Menu& popup) {
    app::FillRecentFileMenu(popup, app::RecentFiles(app_.Settings()), app_.IsJapanese());
  });
  renderer_->RenderInto(menuBar());
  BuildToolBars();
  // The paste button follows what the clipboard offers.
  connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] { ScheduleIdleUpdate(); });
  ScheduleIdleUpdate();
  accelerators_ = sayvane::MainAcceleratorTable();
  sayvane::MergeMenuAccelerators(accelerators_, menu_, app::PluginDescriptionTexts());
  qApp->installEventFilter(this);
}

// The menu with the plug-ins' entries, without the features of libraries this system does
// not have.
void CMainFrame::AdaptMenu() {
  app::AddPlugInMenuItems(menu_);
  const bool ocr = app::IsOML25Loaded();
  const bool presentation = app::IsPresentationLoaded();
  std::vector<int> removed = {9100, 9324,
                              2315};  // the math ActiveX viewer exists only on Windows
  if (app_.GetInt(app::settings::kPmlSupport) == 0) removed.push_back(2102);
  if (!app::IsOpenXMLoaded() && !app::IsCalculationLoaded()) removed.push_back(9102);
  if (!ocr) removed.insert(removed.end(), {2102, 2104, 2103, 32824, 9320});
  if (!app::IsBrailleConverterLoaded()) removed.insert(removed.end(), {2311, 2313});
  if (!presentation) removed.insert(removed.end(), {9309, 9310});
  for (int id : removed) menu_.RemoveById(id);
  // English reads a fraction one way only, numerator over denominator: no order to choose.
  if (!app_.IsJapanese()) menu_.RemoveSubMenuByText(u"F&raction Reading");
  // The speech menu's plug-in place: without plug-ins it goes with the separator before it.
  if (ui::Menu* speech = menu_.FindMenuContaining(32858)) {
    speech->RemoveById(32858);
    while (!speech->Empty() && speech->At(speech->Count() - 1).IsSeparator()) speech->RemoveAt(speech->Count() - 1);
  }
  menu_.RemoveRedundantSeparators();
}

void CMainFrame::BuildToolBars() {
  toolbarModel_ = sayvane::BuildMainToolBar();
  ui::ToolBarModel& bar = toolbarModel_;
  for (int id : {57601, 57604, 5300, 5500}) bar.SetDropDown(id);
  // Buttons whose commands are reached through the menus, the drop-downs or the font-size
  // group, and those of absent libraries.
  std::vector<int> removed = {9311, 2308, 32860, 2309, 2101, 2104, 2103, 2102, 32824, 2310, 2311, 2312, 2313,
                              2315, 9316, 5004, 5005, 5420, 5421, 57636, 57641, 1400, 1401, 57670, 9313, 5400,
                              9324, 5301, 5302, 5303, 5304, 5305, 5306, 5399, 5501, 5502, 5503, 4001, 4002,
                              4004, 4003, 4006, 4005, 9325, 2, 5801, 5802, 5803, 5804, 32862, 5102, 5103,
                              9100, 5500, 9110, 9111, 5600};
  const bool presentation = app::IsPresentationLoaded();
  if (presentation) {
    removed.push_back(9309);
    bar.SetDropDown(9310);
  } else {
    removed.insert(removed.end(), {9309, 9310, 5307});
  }
  if (!app::IsOpenXMLoaded() && !app::IsCalculationLoaded()) removed.push_back(9102);
  if (!app::IsOML25Loaded()) removed.push_back(9320);
  // The font-size steps' images stay for the view's font-size button.
  for (int step = 0; step < 5; ++step) {
    const ui::ToolButton* button = bar.Find(static_cast<int>(ID_FONT_SIZE_SMALLEST) + step);
    fontSizeImages_[static_cast<std::size_t>(step)] = button != nullptr ? button->image : -1;
    removed.push_back(static_cast<int>(ID_FONT_SIZE_SMALLEST) + step);
  }
  for (int id : removed) bar.Remove(id);
  bar.RemoveRedundantSeparators();
  // Buttons without a menu item of their own are named after what they open.
  const std::pair<int, Text> names[] = {{5300, Text::BoxesButton}, {static_cast<int>(ID_FONT_SIZE), Text::FontSizeButton}};
  for (const auto& [id, name] : names)
    if (ui::ToolButton* button = bar.Find(id)) button->text = Words(name).toStdU16String();

  toolbar_ = addToolBar(Words(Text::ToolBarTitle));
  toolbar_->setObjectName(QStringLiteral("MainToolBar"));
  toolbar_->setAccessibleName(Words(Text::ToolBarName));
  toolbar_->setAllowedAreas(Qt::AllToolBarAreas);
  renderer_->RenderToolBar(toolbar_, toolbarModel_);

  // The font-size group sits right after the font-size button.
  fontSizeModel_.controlId = 0xE800;
  fontSizeModel_.buttons = {ui::ToolButton::Button(static_cast<int>(ID_FONT_SIZE_LARGER), 44),
                            ui::ToolButton::Button(static_cast<int>(ID_FONT_SIZE_SMALLER), 43)};
  fontSizeBar_ = new QToolBar(toolbar_);
  fontSizeBar_->setObjectName(QStringLiteral("FontSizeBar"));
  fontSizeBar_->setAccessibleName(Words(Text::FontSizeBarName));
  fontSizeBar_->setMovable(false);
  fontSizeBar_->setFloatable(false);
  fontSizeRenderer_ = new ui::QtMenuRenderer(menu_, router_, this);
  fontSizeRenderer_->SetIconHook(sayvane::CommandIcon);
  fontSizeRenderer_->RenderToolBar(fontSizeBar_, fontSizeModel_);
  QAction* before = nullptr;
  const QList<QAction*> actions = toolbar_->actions();
  const int fontSize = actions.indexOf(renderer_->ToolActionFor(static_cast<int>(ID_FONT_SIZE)));
  if (fontSize >= 0 && fontSize + 1 < actions.size()) before = actions[fontSize + 1];
  if (before != nullptr) {
    toolbar_->insertWidget(before, fontSizeBar_);
  } else {
    toolbar_->addWidget(fontSizeBar_);
  }

  // Drop-downs: the popups of the menu that hold the button's relatives.
  AddDropDown(57601, menu_.FindMenuContaining(2101));
  AddDropDown(57604, menu_.FindMenuContaining(2308));
  AddDropDown(5300, menu_.FindMenuContaining(5301));
  AddDropDown(5500, formatPopups_.SubMenuAt(sayvane::kPopupSections));
  AddDropDown(9310, formatPopups_.SubMenuAt(sayvane::kPopupPresentation));
}

void CMainFrame::AddDropDown(int buttonId, ui::Menu* model) {
  QAction* action = renderer_->ToolActionFor(buttonId);
  auto* button = action != nullptr ? qobject_cast<QToolButton*>(toolbar_->widgetForAction(action)) : nullptr;
  if (button == nullptr || model == nullptr) return;
  auto* popup = new QMenu(button);
  popup->setObjectName(QStringLiteral("DropDown%1").arg(buttonId));
  popup->setAccessibleName(action->toolTip());
  connect(popup, &QMenu::aboutToShow, this, [this, popup, model] { renderer_->RenderInto(popup, *model); });
  renderer_->RenderInto(popup, *model);
  button->setMenu(popup);
  button->setPopupMode(QToolButton::MenuButtonPopup);
  dropDowns_[buttonId] = popup;
}

QMenu* CMainFrame::DropDownMenu(UINT buttonId) const {
  const auto it = dropDowns_.find(static_cast<int>(buttonId));
  return it != dropDowns_.end() ? it->second : nullptr;
}

int CMainFrame::FontSizeImage(int step) const {
  return step >= -2 && step <= 2 ? fontSizeImages_[static_cast<std::size_t>(step + 2)] : -1;
}

QIcon CMainFrame::FontSizeIcon(int step) const {
  if (step < -2 || step > 2) return {};
  QAction* action = Action(ID_FONT_SIZE_SMALLEST + static_cast<UINT>(step + 2));
  return action != nullptr ? action->icon() : QIcon();
}

std::vector<app::ShortcutRow> CMainFrame::ShortcutRows() {
  const bool japanese = app_.IsJapanese();
  const ui::Menu shipped = sayvane::BuildMainMenu(japanese ? sayvane::kLanguageJapanese : sayvane::kLanguageEnglish);
  app::ShortcutSources sources;
  // The keys go through the view's table first (COrvaneEd2View::PreTranslateKey).
  sources.tables = {&app::ViewAcceleratorTable(), &accelerators_};
  sources.served = [this](int command) { return router_.IsHandled(command); };
  sources.japanese = japanese;
  sources.texts = [this, &shipped, japanese](int command) -> std::optional<app::CommandTexts> {
    if (command >= static_cast<int>(app::ID_FUNCTION_KEY_FIRST) &&
        command <= static_cast<int>(app::ID_FUNCTION_KEY_LAST)) {
      std::optional<app::CommandTexts> texts = app::KeyOnlyCommandTexts(command, japanese);
      const app::FunctionKeyLabel label = app::FunctionKeyLabelOf(
          app_.GetFunctionKeyTable(), command - static_cast<int>(app::ID_FUNCTION_KEY_FIRST) + app::kFirstFunctionKey);
      if (texts && label.present && !label.caption.empty()) texts->function = label.caption;
      return texts;
    }
    // The menu as shown, then as shipped (an item of an absent library still names its
    // command), then the commands no menu item names.
    if (auto texts = app::MenuCommandTexts(menu_, command, japanese)) return texts;
    if (auto texts = app::MenuCommandTexts(shipped, command, japanese)) return texts;
    return app::KeyOnlyCommandTexts(command, japanese);
  };
  return app::BuildShortcutRows(sources);
}

std::u16string CMainFrame::UnavailableKeyCommand(int id) const {
  if (const QAction* action = Action(static_cast<UINT>(id)); action != nullptr) {
    const bool runs = router_.IsHandled(id) && router_.Update(id).Enabled().value_or(true);
    return runs ? std::u16string() : app::SpokenMenuText(action->text().toStdU16String());
  }
  // No item in the menu as shown: an item of the shipped menu was left out here.
  const ui::Menu shipped =
      sayvane::BuildMainMenu(app_.IsJapanese() ? sayvane::kLanguageJapanese : sayvane::kLanguageEnglish);
  const ui::MenuItem* item = shipped.FindById(id);
  return item != nullptr ? app::SpokenMenuText(item->text) : std::u16string();
}

int CMainFrame::CommandForKey(int qtKey, unsigned qtModifiers) const {
  return sayvane::TranslateKey(accelerators_, qtKey, qtModifiers).value_or(0);
}

namespace {

// The keys of a table in the document (its header rows and columns anywhere at a table,
// rows and columns inside one), which the caret's place gives to the table rather than
// to the frame's commands bound to the same keys.
bool TableTakesKey(HWND control, int qtKey, Qt::KeyboardModifiers modifiers) {
  const Qt::KeyboardModifiers held = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  const bool header = qtKey == Qt::Key_H && held == (Qt::ControlModifier | Qt::ShiftModifier);
  const bool lines = (qtKey == Qt::Key_Delete || qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter) &&
                     (held == Qt::ShiftModifier || held == (Qt::ShiftModifier | Qt::ControlModifier));
  if ((!header && !lines) || control == nullptr) return false;
  QLCARETINFO info;
  if (SendMessageW(control, QLM_GETCARETINFO, 0, reinterpret_cast<LPARAM>(&info)) == 0) return false;
  return (info.flags & QLCI_INTABLE) != 0 || (header && (info.flags & QLCI_TABLE) != 0);
}

}  // namespace

// Keys go through the frame's accelerator table before the focused widget sees them, as
// the frame translates accelerators before dispatching; a key bound to a command no target
// serves goes on to the widget.
bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
  // Some items work only with Ctrl held: an open menu shows them as the keys now are.
  if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && qobject_cast<QMenu*>(watched) != nullptr) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if ((key == Qt::Key_Control || key == Qt::Key_Shift) && renderer_ != nullptr) {
      QTimer::singleShot(0, this, [this] {
        if (renderer_ != nullptr) renderer_->UpdateAll();
      });
    }
  }
  if (event->type() == QEvent::Wheel && view_ != nullptr && watched == view_->Host() &&
      (static_cast<QWheelEvent*>(event)->modifiers() & Qt::ControlModifier) != 0) {
    const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
    if (delta != 0) Zoom(delta > 0 ? kZoomStep : -kZoomStep);
    return true;
  }
  if (event->type() == QEvent::KeyPress && isActiveWindow()) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget != nullptr && widget->window() == this && qobject_cast<BarField*>(widget) == nullptr) {
      const auto* key = static_cast<QKeyEvent*>(event);
      if (ZoomKey(*key)) return true;
      // F10 opens the menu bar's first menu, as on the desktops and on Windows, unless a
      // key binding claims it.
      if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::NoModifier && CommandForKey(Qt::Key_F10, 0) == 0 &&
          !menuBar()->actions().isEmpty()) {
        menuBar()->setActiveAction(menuBar()->actions().first());
        return true;
      }
      // In a table of the document its own keys win: they go on to the document.
      QWidget* host = view_ != nullptr ? view_->Host() : nullptr;
      if (host != nullptr && (widget == host || host->isAncestorOf(widget)) &&
          TableTakesKey(view_->Control(), key->key(), key->modifiers())) {
        return QMainWindow::eventFilter(watched, event);
      }
      const int id = CommandForKey(key->key(), static_cast<unsigned>(key->modifiers()));
      // A key never runs a command its menu item shows disabled, nor one whose item this
      // system leaves out (its library or setting is absent); the key is used up, and the
      // user hears why nothing happened.
      const std::u16string unavailable = id != 0 ? UnavailableKeyCommand(id) : std::u16string();
      if (!unavailable.empty()) {
        app::SayConfirmation(app::Confirmation::Unavailable, unavailable);
        return true;
      }
      if (id != 0 && router_.IsHandled(id)) {
        router_.Route(id);
        return true;
      }
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::BuildBars() {
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  if (view_->Host() != nullptr) layout->addWidget(view_->Host(), 1);
  readBar_ = new InfoBar(kReadBarId, Words(Text::ReadBarCaption), Words(Text::ReadBarName), central);
  latexBar_ = new InfoBar(kLatexBarId, Words(Text::LatexBarCaption), Words(Text::LatexBarName), central);
  brailleBar_ = new InfoBar(kBrailleBarId, Words(Text::BrailleBarCaption), Words(Text::BrailleBarName), central);
  const app::IntSetting* shown[] = {&app::settings::kShowLastReadingBar, &app::settings::kShowCurrentLaTeXBar,
                                    &app::settings::kShowBrailleCodeBar};
  InfoBar* bars[] = {readBar_, latexBar_, brailleBar_};
  latexBar_->SetFieldColumns(app_.GetInt(app::settings::kTexBarWidth));
  for (int i = 0; i < 3; ++i) {
    layout->addWidget(bars[i]);
    bars[i]->setVisible(app_.GetInt(*shown[i]) != 0);
    bars[i]->field()->returnFocus = [this] {
      if (view_ != nullptr && view_->Host() != nullptr) {
        view_->Host()->setFocus(Qt::OtherFocusReason);
        SetFocus(view_->Control());
      }
    };
  }
  setCentralWidget(central);
  // The speech library shows every reading it makes in the read bar.
  readBarWindow_ = CreateBarTextWindow(readBar_);
  OrvaneVXR_SetLastReadingCtrl(readBarWindow_);

  progressPane_ = new ProgressPane(this);
  progressPane_->setAccessibleName(Words(Text::ProgressName));
  modePane_ = new QToolButton(this);
  modePane_->setObjectName(QStringLiteral("InputModePane"));
  modePane_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  modePane_->setAutoRaise(true);
  modePane_->setFocusPolicy(Qt::NoFocus);  // the caret stays in the document
  modePane_->setMinimumWidth(80);
  modePane_->setIconSize(QSize(12, 12));
  connect(modePane_, &QToolButton::clicked, this, [this] { ShowInputModePopup(); });
  modeMenu_ = new QMenu(this);
  modeMenu_->setObjectName(QStringLiteral("InputModePopup"));
  if (formatPopups_.Empty()) formatPopups_ = sayvane::BuildFormatPopups(app_.IsJapanese() ? sayvane::kLanguageJapanese : sayvane::kLanguageEnglish);
  caretPane_ = new QLabel(this);
  caretPane_->setAccessibleName(Words(Text::CaretPaneName));
  caretPane_->setMinimumWidth(110);
  statusBar()->addWidget(progressPane_, 1);
  statusBar()->addPermanentWidget(
      new FunctionKeyPalette([this](unsigned id) { ExecuteCommand(id); }, app_.IsJapanese(), this));
  statusBar()->addPermanentWidget(modePane_);
  statusBar()->addPermanentWidget(caretPane_);
  statusBar()->setAccessibleName(Words(Text::StatusBarName));
  OnControlNotify(QLN_MODECHANGE);
}

QString CMainFrame::CaretPaneText() const { return caretPane_->text(); }

void CMainFrame::UpdateTitle() {
  std::u16string name = document_.GetTitle();
  if (name.empty()) name = Words(Text::Untitled).toStdU16String();
  QString title = QString::fromStdU16String(name);
  if (document_.IsModified()) title += QStringLiteral(" *");
  setWindowTitle(title + QStringLiteral(" - ") + QString::fromUtf8(kProgramTitle));
}

bool CMainFrame::ExecuteCommand(UINT id, bool announce) { return router_.Route(static_cast<int>(id), announce); }

bool CMainFrame::ZoomKey(const QKeyEvent& key) {
  const Qt::KeyboardModifiers modifiers = key.modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
  if (modifiers != Qt::ControlModifier || view_ == nullptr || view_->Control() == nullptr) return false;
  switch (key.key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
      Zoom(kZoomStep);
      return true;
    case Qt::Key_Minus:
      Zoom(-kZoomStep);
      return true;
    case Qt::Key_0:
      if ((key.modifiers() & Qt::ShiftModifier) != 0) return false;
      Zoom(0);
      return true;
    default:
      return false;
  }
}

void CMainFrame::Zoom(int step) {
  const HWND control = view_ != nullptr ? view_->Control() : nullptr;
  if (control == nullptr) return;
  // Relative by a step, or back to 100 % for step 0.
  const LRESULT percent = SendMessageW(control, QLM_SETZOOM, step != 0 ? 1 : 0, step != 0 ? step : 100);
  const QString said = Words(Text::ZoomSaid).arg(percent);
  app::SayConfirmation(app::Confirmation::Chosen, said.toStdU16String());
}

void CMainFrame::ToggleBar(InfoBar* bar) {
  const bool show = bar->isHidden();
  bar->setVisible(show);
  if (show && bar == latexBar_) RefreshBars(true);
}

void CMainFrame::FocusBar(InfoBar* bar) {
  if (bar->isHidden()) return;
  if (bar->field()->hasFocus()) {
    bar->field()->returnFocus();
  } else {
    bar->field()->setFocus(Qt::OtherFocusReason);
    // The user hears where the caret went and what the bar holds (not kept as the last
    // reading, which the read bar shows).
    SpeakAppText((bar->field()->accessibleName() + QLatin1Char(' ') + bar->Text()).toStdU16String(), false);
  }
}

void CMainFrame::ScheduleIdleUpdate() {
  if (idleUpdatePending_) return;
  idleUpdatePending_ = true;
  QTimer::singleShot(0, this, [this] {
    idleUpdatePending_ = false;
    if (renderer_ != nullptr) renderer_->UpdateToolBar();
    if (fontSizeRenderer_ != nullptr) fontSizeRenderer_->UpdateToolBar();
  });
}

void CMainFrame::OnControlNotify(WORD code) {
  if (view_ == nullptr || view_->Control() == nullptr) return;
  HWND control = view_->Control();
  ScheduleIdleUpdate();
  switch (code) {
    case EN_UPDATE:
      if (!view_->changeSeen) {
        view_->StartEditTimer();
        view_->changeSeen = true;
      }
      if (SendMessageW(control, EM_GETMODIFY, 0, 0) != 0) {
        if (!document_.IsModified()) {
          document_.SetModifiedFlag(true);
          UpdateTitle();
        }
        RefreshBars(true);
      }
      RefreshBars(false);
      break;
    case EN_SETFOCUS: PostMessageW(control, QLM_SPEAKSELECTION, 1, 0); break;
    case EN_KILLFOCUS:
      if (OrvaneVXR_IsPlay() != 0) OrvaneVXR_Stop();
      break;
    case QLN_SELCHANGE: RefreshBars(false); break;
    case QLN_SAVEANDQUIT: {
      // The control is still guarded: it answers only the saving messages now.
      char path[4096] = {};
      const bool copied = SendMessageW(control, QLM_GETRECOVERYPATH, sizeof path, reinterpret_cast<LPARAM>(path)) > 0;
      app_.SaveRecoveryAndQuit(copied ? std::string(path) : std::string());
      break;
    }
    case QLN_MODECHANGE: {
      const auto mode = static_cast<int>(SendMessageW(control, QLM_GETINPUTMODE, 0, 0));
      UpdateModePane(mode);
      if (auto* palette = findChild<FunctionKeyPalette*>()) palette->Update(app_.GetFunctionKeyTable(), mode == app::kMathInputMode);
      break;
    }
    case QLN_VERSIONCHANGE: {
      const int version = Qlt_GetCurrentOmlVersion();
      if (version == 240 || version == 250 || version == 260) {
        const std::u16string text = version == 240 ? u"2.4" : version == 250 ? u"2.5" : u"2.6";
        app_.Settings().WriteProfileString(app::settings::kOmlVersion.section, app::settings::kOmlVersion.name,
                                           text.c_str());
      }
      SendMessageW(control, EM_SETMODIFY, 1, 0);
      break;
    }
    default: break;
  }
}

void CMainFrame::UpdateModePane(int mode) {
  if (mode < 0 || mode > 5) mode = 0;
  const bool math = mode == app::kMathInputMode || mode == 5;
  modePane_->setText(ui::ToQString(kModeTexts[mode].In(app_.IsJapanese())));
  modePane_->setAccessibleName(Words(Text::InputModeName) + modePane_->text());
  // The mode's command image when the command images have one.
  QAction* action = renderer_ != nullptr ? renderer_->ActionFor(math ? 5001 : 5000) : nullptr;
  modePane_->setIcon(action != nullptr && !action->icon().isNull() ? action->icon() : ModeIcon(math));
}

void CMainFrame::ShowInputModePopup() {
  ui::Menu* model = formatPopups_.SubMenuAt(sayvane::kPopupInputModes);
  if (model == nullptr || renderer_ == nullptr) return;
  renderer_->RenderInto(modeMenu_, *model);
  // Above the pane: the status bar is at the bottom of the window.
  const QPoint topLeft = modePane_->mapToGlobal(QPoint(0, 0));
  modeMenu_->popup(QPoint(topLeft.x(), topLeft.y() - modeMenu_->sizeHint().height()));
}

void CMainFrame::SetProgressPane(std::u16string_view text) { progressPane_->SetText(text); }

void CMainFrame::ResetProgressPane() { progressPane_->SetText(u""); }

QWidget* CMainFrame::ProgressPaneWidget() const { return progressPane_; }

void CMainFrame::SetFolderOpener(std::function<void(const std::filesystem::path&)> opener) {
  g_folderOpener = std::move(opener);
}

void CMainFrame::ShowOptionSheet(UINT id) {
  if (CtrlHeld() && !ShiftHeld()) {
    OpenFolder(app::ProgramFolder());
    return;
  }
  app::OptionSheetHost host;
  host.settings = &app_.Settings();
  host.document = &document_;
  host.control = [this]() -> HWND { return view_ != nullptr ? view_->Control() : nullptr; };
  host.setFractionMode = [this](int mode) { app_.SetFractionMode(mode); };
  host.recreateView = [this] { RecreateView(); };
  app::RunOptionSheet(this, host, id);
  UpdateTitle();
}

void CMainFrame::RecreateView() {
  if (view_ == nullptr) return;
  // Unsaved edits go over in a document of their own; the document's DOM stays the last
  // saved state until the next save reads the new control.
  const bool modified = document_.IsModified();
  xml::Document edited;
  bool carried = false;
  if (modified && view_->Control() != nullptr)
    carried = SendMessageW(view_->Control(), QLM_SAVEDOCUMENT, 0, reinterpret_cast<LPARAM>(&edited)) != 0;
  router_.SetTarget(ui::RouteSlot::View, nullptr);
  std::unique_ptr<COrvaneEd2View> old = std::move(view_);
  auto* layout = qobject_cast<QVBoxLayout*>(centralWidget()->layout());
  if (old->Host() != nullptr) {
    old->Host()->hide();
    layout->removeWidget(old->Host());
  }
  view_ = std::make_unique<COrvaneEd2View>(document_, this);
  if (view_->Host() != nullptr) layout->insertWidget(0, view_->Host(), 1);
  if (carried && view_->Control() != nullptr) {
    const xml::Node node = edited.asNode();
    SendMessageW(view_->Control(), QLM_LOADDOCUMENT, 0, reinterpret_cast<LPARAM>(&node));
    view_->OnDocumentLoaded();
    // The control holds what the file does not: the next save must take it.
    SendMessageW(view_->Control(), EM_SETMODIFY, 1, 0);
  } else {
    document_.UpdateAllViews(kHintLoadDocument);
  }
  exports_ = std::make_unique<app::ExportCommands>(*this, router_, document_, app_);
  router_.SetTarget(ui::RouteSlot::View, &viewTarget_);
  router_.SetTarget(ui::RouteSlot::Document, &exports_->Target());
  old.reset();
  if (view_->Host() != nullptr) {
    view_->Host()->show();
    view_->Host()->setFocus(Qt::OtherFocusReason);
  }
  if (view_->Control() != nullptr) SetFocus(view_->Control());
  OnControlNotify(QLN_MODECHANGE);
  RefreshBars(true);
}

void CMainFrame::RefreshBars(bool force) {
  if (view_ == nullptr || view_->Control() == nullptr) return;
  HWND control = view_->Control();
  QLCARETINFO info;
  if (SendMessageW(control, QLM_GETCARETINFO, 0, reinterpret_cast<LPARAM>(&info)) == 0) return;
  if (force || info.caretLine != view_->lastBarLine || info.caretIndex == 0 || info.flagByte != 0) {
    const bool latex = !latexBar_->isHidden();
    const bool braille = !brailleBar_->isHidden();
    if (latex || braille) {
      xml::Node line;
      if (SendMessageW(control, QLM_GETCARETLINEMARKUP, 0, reinterpret_cast<LPARAM>(&line)) == 0) {
        SendMessageW(control, QLM_GETLINEMARKUP, static_cast<WPARAM>(info.caretLine), reinterpret_cast<LPARAM>(&line));
      }
      if (!line.isNull()) {
        if (latex) {
          char buffer[kBarBufferSize] = {};
          int size = kBarBufferSize - 1;
          int option = 1;
          // An empty line has no LaTeX: the converter answers 0 with only the terminator
          // needed, and the bar must not go on showing the line before.
          const int converted = ConvertXMLtoTeXStr(line, buffer, &size, &option);
          if (converted != 0 || size == 1) latexBar_->SetText(QString::fromStdString(LatexBarText(buffer)));
        }
        if (braille && !app_.IsJapanese()) {
          // English text in English braille: Unified English Braille, as the braille
          // export writes it.
          const int grade = app_.GetInt(app::settings::kUBCGrade2) != 0 ? 2 : 1;
          if (const std::optional<std::string> cells = ConvertLineToUebCells(line, grade)) {
            brailleBar_->SetText(QString::fromStdString(*cells));
          }
        } else if (braille) {
          char buffer[kBarBufferSize] = {};
          if (app::CallOMLLinetoBraille(&line, buffer, kBarBufferSize, this) != 0) brailleBar_->SetText(QString::fromUtf8(buffer));
        }
      }
    }
    view_->lastBarLine = info.caretLine;
  }
  SetFixedPaneText(*caretPane_, Words(Text::CaretPosition).arg(info.caretLine + 1).arg(info.caretIndex + 1));
}

void CMainFrame::SaveFrameSettings() {
  if (settingsSaved_) return;
  settingsSaved_ = true;
  app_.WriteInt(app::settings::kShowLastReadingBar, readBar_->isHidden() ? 0 : 1);
  app_.WriteInt(app::settings::kShowCurrentLaTeXBar, latexBar_->isHidden() ? 0 : 1);
  app_.WriteInt(app::settings::kShowBrailleCodeBar, brailleBar_->isHidden() ? 0 : 1);
  app::CallOrvaneMathTerminate();
  ui::SaveWindowPlacement(app_.Settings(), this, app::kWindowSection, app::settings::kPosition, placementShift_);
}

void CMainFrame::QuitWithoutQuestion() {
  quitting_ = true;
  // Not from inside the control's notification: the control and the view are still on
  // the stack.
  QTimer::singleShot(0, this, [this] { close(); });
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  if (!quitting_ && !app_.SaveModified()) {
    event->ignore();
    return;
  }
  SaveFrameSettings();
  event->accept();
}
