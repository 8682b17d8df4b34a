#include "app/MainFrame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <cstdio>
#include <string>

#include "app/Bars.h"
#include "app/FunctionKeyPalette.h"
#include "app/FunctionKeys.h"
#include "app/OptionalLibraries.h"
#include "app/OrvaneEd2Doc.h"
#include "app/OrvaneEd2View.h"
#include "app/OrvaneEditApp.h"
#include "app/RecentFiles.h"
#include "app/SpeechCommands.h"
#include "editctl/frame/OmlTemplates.h"
#include "editctl/window/CaretInfo.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/converter/Converter.h"
#include "app/MainMenuData.h"
#include "platform/ui/QtMenuRenderer.h"
#include "platform/ui/UiConstants.h"
#include "platform/ui/WindowPlacement.h"
#include "platform/win/Focus.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/QtHost.h"
#include "platform/win/Window.h"
#include "speech/ReadingExports.h"
#include "speech/SpeechOutput.h"

namespace {

constexpr char kProgramTitle[] = "Sayvane";
constexpr int kBarBufferSize = 1024;

// The input modes' status texts, by QLM_GETINPUTMODE.
constexpr const char16_t* kModeTexts[] = {u"テキスト", u"テキスト+TeX", u"脚注書式(上)", u"脚注書式(下)", u"数式", u"数式+TeX"};

}  // namespace

CMainFrame::CMainFrame(COrvaneEditApp& app, COrvaneEd2Doc& document) : app_(app), document_(document) {
  setObjectName(QStringLiteral("MainFrame"));
  setAccessibleName(QString::fromUtf8(kProgramTitle));
  view_ = std::make_unique<COrvaneEd2View>(document_, this);
  BuildBars();  // before the menus: their update handlers read the bars
  BuildMenus();
  // Other windows of the program send the markup messages to the frame's relay window.
  app::CreateMarkupRelayWindow([this] { return view_ != nullptr ? view_->Control() : nullptr; });
  ui::LoadWindowPlacement(app_.Settings(), this, app::kWindowSection, app::settings::kPosition, -1, 1);
  UpdateTitle();
}

CMainFrame::~CMainFrame() {
  qApp->removeEventFilter(this);
  app::DestroyMarkupRelayWindow();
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
  for (UINT id : {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_SAVE_AS, ID_APP_EXIT}) {
    appTarget_.On(static_cast<int>(id), [this](int command) { app_.OnCommand(static_cast<unsigned>(command)); });
  }
  app::AddAppCommands(appTarget_, app_);
  router_.SetTarget(ui::RouteSlot::View, &viewTarget_);
  router_.SetTarget(ui::RouteSlot::Frame, &frameTarget_);
  router_.SetTarget(ui::RouteSlot::Application, &appTarget_);
}

void CMainFrame::BuildMenus() {
  BuildTargets();
  menu_ = sayvane::BuildMainMenu(app_.IsJapanese() ? sayvane::kLanguageJapanese : sayvane::kLanguageEnglish);
  // Features of libraries this system does not have are not offered.
  for (int id : {5102, 5103, 1029, 9100, 9324, 2313, 2312}) menu_.RemoveById(id);
  menu_.RemoveRedundantSeparators();
  toolbarModel_ = sayvane::BuildMainToolBar();
  for (int id : {9100, 5102, 5103, 5600}) toolbarModel_.Remove(id);
  toolbarModel_.RemoveRedundantSeparators();
  app::FillRecentFileMenu(menu_, app::RecentFiles(app_.Settings()), app_.IsJapanese());
  renderer_ = new ui::QtMenuRenderer(menu_, router_, this);
  renderer_->SetAboutToShowHook([this](ui::Menu& popup) {
    app::FillRecentFileMenu(popup, app::RecentFiles(app_.Settings()), app_.IsJapanese());
  });
  renderer_->RenderInto(menuBar());
  toolbar_ = addToolBar(QStringLiteral("標準"));
  toolbar_->setObjectName(QStringLiteral("MainToolBar"));
  toolbar_->setAccessibleName(app_.IsJapanese() ? QStringLiteral("標準ツールバー") : QStringLiteral("Standard toolbar"));
  renderer_->RenderToolBar(toolbar_, toolbarModel_);
  accelerators_ = sayvane::MainAcceleratorTable();
  sayvane::MergeMenuAccelerators(accelerators_, menu_, {});
  qApp->installEventFilter(this);
}

int CMainFrame::CommandForKey(int qtKey, unsigned qtModifiers) const {
  return sayvane::TranslateKey(accelerators_, qtKey, qtModifiers).value_or(0);
}

// Keys go through the frame's accelerator table before the focused widget sees them, as
// the frame translates accelerators before dispatching; a key bound to a command no target
// serves goes on to the widget.
bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && isActiveWindow()) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget != nullptr && widget->window() == this && qobject_cast<BarField*>(widget) == nullptr) {
      const auto* key = static_cast<QKeyEvent*>(event);
      const int id = CommandForKey(key->key(), static_cast<unsigned>(key->modifiers()));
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
  readBar_ = new InfoBar(kReadBarId, QStringLiteral("最後に読んだ文字列"), QStringLiteral("最後に読んだ文字列"), central);
  latexBar_ = new InfoBar(kLatexBarId, QStringLiteral("現在行のLaTeXソース"), QStringLiteral("現在行のLaTeXソース"), central);
  brailleBar_ = new InfoBar(kBrailleBarId, QStringLiteral("点字(Braille)バー"), QStringLiteral("点字"), central);
  const app::IntSetting* shown[] = {&app::settings::kShowLastReadingBar, &app::settings::kShowCurrentLaTeXBar,
                                    &app::settings::kShowBrailleCodeBar};
  InfoBar* bars[] = {readBar_, latexBar_, brailleBar_};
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

  modePane_ = new QLabel(this);
  modePane_->setAccessibleName(QStringLiteral("入力モード"));
  caretPane_ = new QLabel(this);
  caretPane_->setAccessibleName(QStringLiteral("カーソルの位置"));
  caretPane_->setMinimumWidth(110);
  statusBar()->addPermanentWidget(
      new FunctionKeyPalette([this](unsigned id) { ExecuteCommand(id); }, app_.IsJapanese(), this));
  statusBar()->addPermanentWidget(modePane_);
  statusBar()->addPermanentWidget(caretPane_);
  statusBar()->setAccessibleName(QStringLiteral("ステータスバー"));
  OnControlNotify(QLN_MODECHANGE);
}

QString CMainFrame::CaretPaneText() const { return caretPane_->text(); }

void CMainFrame::UpdateTitle() {
  std::u16string name = document_.GetTitle();
  if (name.empty()) name = app_.IsJapanese() ? u"無題" : u"Untitled";
  QString title = QString::fromStdU16String(name);
  if (document_.IsModified()) title += QStringLiteral(" *");
  setWindowTitle(title + QStringLiteral(" - ") + QString::fromUtf8(kProgramTitle));
}

bool CMainFrame::ExecuteCommand(UINT id) { return router_.Route(static_cast<int>(id)); }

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
  }
}

void CMainFrame::OnControlNotify(WORD code) {
  if (view_ == nullptr || view_->Control() == nullptr) return;
  HWND control = view_->Control();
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
    case QLN_MODECHANGE: {
      const auto mode = static_cast<int>(SendMessageW(control, QLM_GETINPUTMODE, 0, 0));
      modePane_->setText(QString::fromStdU16String(mode >= 0 && mode < 6 ? kModeTexts[mode] : kModeTexts[0]));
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
          if (ConvertXMLtoTeXStr(line, buffer, &size, &option) != 0) {
            latexBar_->SetText(QString::fromStdString(LatexBarText(buffer)));
          }
        }
        if (braille) {
          char buffer[kBarBufferSize] = {};
          if (app::CallOMLLinetoBraille(&line, buffer, kBarBufferSize, this) != 0) brailleBar_->SetText(QString::fromUtf8(buffer));
        }
      }
    }
    view_->lastBarLine = info.caretLine;
  }
  char position[64];
  std::snprintf(position, sizeof position, kCaretPositionFormat, info.caretLine + 1, info.caretIndex + 1);
  caretPane_->setText(QString::fromUtf8(position));
}

void CMainFrame::SaveFrameSettings() {
  if (settingsSaved_) return;
  settingsSaved_ = true;
  app_.WriteInt(app::settings::kShowLastReadingBar, readBar_->isHidden() ? 0 : 1);
  app_.WriteInt(app::settings::kShowCurrentLaTeXBar, latexBar_->isHidden() ? 0 : 1);
  app_.WriteInt(app::settings::kShowBrailleCodeBar, brailleBar_->isHidden() ? 0 : 1);
  ui::SaveWindowPlacement(app_.Settings(), this, app::kWindowSection, app::settings::kPosition);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  if (!app_.SaveModified()) {
    event->ignore();
    return;
  }
  SaveFrameSettings();
  event->accept();
}
