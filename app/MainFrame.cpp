#include "app/MainFrame.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <cstdio>
#include <string>

#include "app/Bars.h"
#include "app/OptionalLibraries.h"
#include "app/OrvaneEd2Doc.h"
#include "app/OrvaneEd2View.h"
#include "app/OrvaneEditApp.h"
#include "editctl/frame/OmlTemplates.h"
#include "editctl/window/CaretInfo.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/converter/Converter.h"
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
  BuildMenus();
  BuildBars();
  ui::LoadWindowPlacement(app_.Settings(), this, app::kWindowSection, app::settings::kPosition, -1, 1);
  UpdateTitle();
}

CMainFrame::~CMainFrame() {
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

QAction* CMainFrame::AddCommand(QMenu* menu, UINT id, const QString& text, const QKeySequence& key) {
  auto* action = menu->addAction(text);
  if (!key.isEmpty()) action->setShortcut(key);
  action->setData(static_cast<uint>(id));
  action->setObjectName(QStringLiteral("command%1").arg(id));
  connect(action, &QAction::triggered, this, [this, id] { ExecuteCommand(id); });
  actions_[id] = action;
  return action;
}

QAction* CMainFrame::Action(UINT id) const {
  const auto it = actions_.find(id);
  return it == actions_.end() ? nullptr : it->second;
}

void CMainFrame::BuildMenus() {
  QMenu* file = menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
  AddCommand(file, ID_FILE_NEW, QStringLiteral("新規作成(&N)"), QKeySequence::New);
  AddCommand(file, ID_FILE_OPEN, QStringLiteral("開く(&O)..."), QKeySequence::Open);
  AddCommand(file, ID_FILE_SAVE, QStringLiteral("上書き保存(&S)"), QKeySequence::Save);
  AddCommand(file, ID_FILE_SAVE_AS, QStringLiteral("名前を付けて保存(&A)..."), QKeySequence::SaveAs);
  file->addSeparator();
  AddCommand(file, ID_APP_EXIT, QStringLiteral("アプリケーションの終了(&X)"), QKeySequence::Quit);

  QMenu* edit = menuBar()->addMenu(QStringLiteral("編集(&E)"));
  AddCommand(edit, ID_EDIT_UNDO, QStringLiteral("元に戻す(&U)"), QKeySequence());
  AddCommand(edit, ID_EDIT_REDO, QStringLiteral("やり直し"), QKeySequence());
  edit->addSeparator();
  AddCommand(edit, ID_EDIT_CUT, QStringLiteral("切り取り(&T)"), QKeySequence());
  AddCommand(edit, ID_EDIT_COPY, QStringLiteral("コピー(&C)"), QKeySequence());
  AddCommand(edit, ID_EDIT_PASTE, QStringLiteral("貼り付け(&P)"), QKeySequence());
  AddCommand(edit, ID_EDIT_CLEAR, QStringLiteral("削除(&D)"), QKeySequence());
  AddCommand(edit, ID_EDIT_SELECT_ALL, QStringLiteral("すべて選択"), QKeySequence());

  QMenu* view = menuBar()->addMenu(QStringLiteral("表示(&V)"));
  for (const auto& [id, text] : {std::pair{ID_VIEW_READ_BAR, "最後に読んだ文字列バー"},
                                 std::pair{ID_VIEW_LATEX_BAR, "現在行のLaTeXソースバー"},
                                 std::pair{ID_VIEW_BRAILLE_BAR, "点字(Braille)バー"}}) {
    AddCommand(view, id, QString::fromUtf8(text), QKeySequence())->setCheckable(true);
  }
  view->addSeparator();
  AddCommand(view, ID_FOCUS_READ_BAR, QStringLiteral("最後に読んだ文字列バーへ移動"), QKeySequence());
  AddCommand(view, ID_FOCUS_LATEX_BAR, QStringLiteral("LaTeXソースバーへ移動"), QKeySequence());
  AddCommand(view, ID_FOCUS_BRAILLE_BAR, QStringLiteral("点字バーへ移動"), QKeySequence());

  QMenu* speech = menuBar()->addMenu(QStringLiteral("読み上げ(&R)"));
  AddCommand(speech, ID_SPEAK_CARET_CHAR, QStringLiteral("カーソルの文字"), QKeySequence());
  AddCommand(speech, ID_SPEAK_CARET_POSITION, QStringLiteral("カーソルの位置"), QKeySequence());
  AddCommand(speech, ID_SPEAK_SELECTION, QStringLiteral("選択範囲"), QKeySequence());
  AddCommand(speech, ID_SPEAK_LINE, QStringLiteral("現在の行"), QKeySequence());
  AddCommand(speech, ID_SPEAK_PARAGRAPH, QStringLiteral("現在の段落"), QKeySequence());
  AddCommand(speech, ID_SPEAK_DOCUMENT, QStringLiteral("文書全体"), QKeySequence());
  AddCommand(speech, ID_SPEAK_FROM_CARET, QStringLiteral("カーソルから最後まで"), QKeySequence());
  AddCommand(speech, ID_LAST_READING, QStringLiteral("最後の読み上げを繰り返す"), QKeySequence(Qt::Key_F2));

  toolbar_ = addToolBar(QStringLiteral("標準"));
  toolbar_->setObjectName(QStringLiteral("MainToolBar"));
  toolbar_->setAccessibleName(QStringLiteral("標準ツールバー"));
  for (UINT id : {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE}) toolbar_->addAction(actions_[id]);
  toolbar_->addSeparator();
  for (UINT id : {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_EDIT_UNDO}) toolbar_->addAction(actions_[id]);
  connect(menuBar(), &QMenuBar::hovered, this, [this] { UpdateCommandStates(); });
  for (QMenu* menu : {file, edit, view, speech}) {
    connect(menu, &QMenu::aboutToShow, this, [this] { UpdateCommandStates(); });
  }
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

void CMainFrame::UpdateCommandStates() {
  for (auto& [id, action] : actions_) {
    if (view_ != nullptr) {
      const int enabled = view_->CommandEnabled(id);
      if (enabled >= 0) action->setEnabled(enabled != 0);
    }
  }
  Action(ID_VIEW_READ_BAR)->setChecked(!readBar_->isHidden());
  Action(ID_VIEW_LATEX_BAR)->setChecked(!latexBar_->isHidden());
  Action(ID_VIEW_BRAILLE_BAR)->setChecked(!brailleBar_->isHidden());
  Action(ID_FOCUS_READ_BAR)->setEnabled(!readBar_->isHidden());
  Action(ID_FOCUS_LATEX_BAR)->setEnabled(!latexBar_->isHidden());
  Action(ID_FOCUS_BRAILLE_BAR)->setEnabled(!brailleBar_->isHidden());
}

bool CMainFrame::ExecuteCommand(UINT id) {
  switch (id) {
    case ID_VIEW_READ_BAR: ToggleBar(readBar_); return true;
    case ID_VIEW_LATEX_BAR: ToggleBar(latexBar_); return true;
    case ID_VIEW_BRAILLE_BAR: ToggleBar(brailleBar_); return true;
    case ID_FOCUS_READ_BAR: FocusBar(readBar_); return true;
    case ID_FOCUS_LATEX_BAR: FocusBar(latexBar_); return true;
    case ID_FOCUS_BRAILLE_BAR: FocusBar(brailleBar_); return true;
    case ID_LAST_READING: OrvaneVXR_LastReading(); return true;
    default: break;
  }
  if (view_ != nullptr && view_->OnCommand(id)) return true;
  return app_.OnCommand(id);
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
