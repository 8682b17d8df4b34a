/*
 * Builds and runs the program's about dialog, which also holds a switch of the markup version. The
 * constructor lays out the controls with a placeholder version text; OnInitDialog then fills in
 * the real one and speaks the content of the box. The Ctrl double click and the context menu's
 * actions both end in ChooseVersion, which sets the library's version, stores it and refreshes the
 * text. The dialog keeps no copy of the current version: the text and the menu's check marks are
 * worked out from the edit-control library on each use.
 */
#include "app/AboutBox.h"

#include <QContextMenuEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/AppSettings.h"
#include "app/SplashWindow.h"
#include "editctl/base/OmlTemplates.h"
#include "platform/shell/Shell.h"
#include "platform/text/Encoding.h"
#include "platform/ui/HyperLinkControl.h"
#include "platform/ui/QtText.h"
#include "platform/ui/UiConstants.h"
#include "platform/win/UiText.h"
#include "speech/SpeechOutput.h"

#ifndef SAYVANE_VERSION
// Stands in when the build defines no version. A definition from the build must be a string
// literal too, because QStringLiteral accepts nothing else.
#define SAYVANE_VERSION "0.0.0"
#endif

namespace app {
namespace {

// The enumerators keep the row order of kTexts, since UiTextOf picks the row by enumerator. A new
// text goes into both lists at the same place.
enum class Text { Caption, VersionMenu, Version25, Version26, Ok, NoticeName, VersionName, IconName };
constexpr UiText kTexts[] = {
    {u"Sayvaneのバージョン情報", u"About Sayvane"},
    {u"Oml Version", u"Oml Version"},
    {u"Version 2.5", u"Version 2.5"},
    {u"Version 2.6", u"Version 2.6"},
    {u"OK", u"OK"},
    {u"著作権と使用しているライブラリ", u"Copyright and libraries used"},
    {u"バージョン", u"Version"},
    {u"Sayvaneのアイコン", u"Sayvane icon"},
};

// Who holds the rights, then each library the program links with its licence.
constexpr UiText kNotice{
    u"Sayvane  Copyright (C) Brisvale. All rights reserved.\r\n"
    u"\r\n"
    u"Sayvaneは次のライブラリを使用しています。各ライブラリの著作権はそれぞれの著作者にあります。\r\n"
    u"Qt 6 (The Qt Company): GNU LGPL 3.0\r\n"
    u"libxml2: MITライセンス\r\n"
    u"ICU (Unicode, Inc.): Unicodeライセンス\r\n"
    u"liblouis: GNU LGPL 2.1以降\r\n"
    u"Speech Dispatcher (libspeechd): GNU LGPL 2.1以降\r\n"
    u"eSpeak NG: GNU GPL 3.0以降\r\n"
    u"MeCab: BSDライセンス (GPL/LGPLとの三重ライセンス)、NAIST日本語辞書: BSDライセンス\r\n"
    u"libemf2svg、libUEMF: GNU GPL 2.0\r\n"
    u"zlib: zlibライセンス\r\n"
    u"Boost: Boost Software License 1.0",
    u"Sayvane  Copyright (C) Brisvale. All rights reserved.\r\n"
    u"\r\n"
    u"Sayvane uses the following libraries; each belongs to its own authors.\r\n"
    u"Qt 6 (The Qt Company): GNU LGPL 3.0\r\n"
    u"libxml2: MIT License\r\n"
    u"ICU (Unicode, Inc.): Unicode License\r\n"
    u"liblouis: GNU LGPL 2.1 or later\r\n"
    u"Speech Dispatcher (libspeechd): GNU LGPL 2.1 or later\r\n"
    u"eSpeak NG: GNU GPL 3.0 or later\r\n"
    u"MeCab: BSD License (triple-licensed with GPL and LGPL); NAIST Japanese Dictionary: BSD License\r\n"
    u"libemf2svg, libUEMF: GNU GPL 2.0\r\n"
    u"zlib: zlib License\r\n"
    u"Boost: Boost Software License 1.0"};

// The name in the box's centre.
constexpr char16_t kProgramLines[] = u"Sayvane\nWith\nParlora";

std::u16string Words(Text which, bool japanese) { return std::u16string(UiTextOf(kTexts, which).In(japanese)); }

// Each value takes the place of the first "%s" still left, so the values go in from left to right.
// Surplus values are dropped and surplus marks stay in the text.
std::u16string Format(std::u16string pattern, std::initializer_list<std::u16string> values) {
  for (const std::u16string& value : values) {
    const auto at = pattern.find(u"%s");
    if (at == std::u16string::npos) break;
    pattern.replace(at, 2, value);
  }
  return pattern;
}

}  // namespace

// Both version functions read the same macro, so a build of "1.2.3" shows "Version 1.2.3" and
// "(Build 1.2.3)".
std::u16string ProgramFileVersion() { return QStringLiteral(SAYVANE_VERSION).toStdU16String(); }
std::u16string ProgramProductVersion() { return QStringLiteral(SAYVANE_VERSION).toStdU16String(); }

std::u16string AboutVersionText(int omlVersion) {
  std::u16string markup;
  if (omlVersion == 240) markup = u"OML Version 2.4";
  if (omlVersion == 250) markup = u"OML Version 2.5";
  if (omlVersion == 260) markup = u"OML Version 2.6";
  return Format(u"Version %s\n(Build %s)\n%s", {ProgramFileVersion(), ProgramProductVersion(), markup});
}

std::u16string AboutNoticeText(bool japanese) { return std::u16string(kNotice.In(japanese)); }

}  // namespace app

using app::Text;

// The profile is held by reference and must outlive the dialog, because ChooseVersion writes to it
// later.
CAboutDlg::CAboutDlg(QWidget* owner, profile::AppProfile& settings, bool japanese)
    : ui::Dialog(owner), settings_(settings), japanese_(japanese) {
  setObjectName(QStringLiteral("AboutBox"));
  SetCaption(app::Words(Text::Caption, japanese_));
  const QPixmap emblem = app::ProgramEmblem(48);
  setWindowIcon(QIcon(emblem));

  auto* frame = new QFrame(this);
  frame->setFrameShape(QFrame::StyledPanel);
  auto* icon = new QLabel(frame);
  icon->setPixmap(emblem);
  icon->setFixedSize(48, 48);
  AddCustom(app::kAboutIcon, icon, u"Static");
  SetAccessibleName(app::kAboutIcon, app::Words(Text::IconName, japanese_));
  QLabel* name = AddStatic(app::kAboutName, app::kProgramLines);
  name->setAlignment(Qt::AlignCenter);
  QFont big = name->font();
  big.setPointSizeF(big.pointSizeF() * 1.3);
  big.setBold(true);
  name->setFont(big);
  // Only a placeholder: ShowVersionText replaces it from OnInitDialog, before the text is spoken.
  QLabel* version = AddStatic(app::kAboutVersionText, u"Version XXXXXX\n(Build XXXX)\n(OML Version XXXX)");
  version->setAlignment(Qt::AlignCenter);
  auto* top = new QHBoxLayout;
  top->addWidget(icon, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->addWidget(name);
  texts->addWidget(version);
  top->addLayout(texts, 1);
  auto* frameLayout = new QVBoxLayout(frame);
  // Joining the row to the frame's layout also makes its labels children of the frame, whatever
  // parent they were created with.
  frameLayout->addLayout(top);

  // The notice is a read-only text the keys move through, black on white.
  auto* notice = static_cast<QPlainTextEdit*>(AddEdit(app::kAboutNotice, {.multiLine = true, .readOnly = true}));
  // The palette is copied, changed and set again, so roles other than Base and Text keep their
  // colours. Both are set together to keep the text readable under a dark desktop theme.
  QPalette colours = notice->palette();
  colours.setColor(QPalette::Base, Qt::white);
  colours.setColor(QPalette::Text, Qt::black);
  notice->setPalette(colours);
  notice->setMinimumSize(460, 150);
  notice->setPlainText(ui::ToQString(app::AboutNoticeText(japanese_)));
  SetAccessibleName(app::kAboutNotice, app::Words(Text::NoticeName, japanese_));
  frameLayout->addWidget(notice);

  // The link opens with the desktop, unless something else (a test) opens links.
  if (!ui::HyperLinkControl::HasOpener()) {
    // The opener is shared by all link controls and outlives this dialog, so the lambda captures
    // nothing of it.
    ui::HyperLinkControl::SetOpener(
        [](const std::u16string& text) { shell::OpenWithDesktop(text::Utf16ToUtf8(text)); });
  }
  auto* link = new ui::HyperLinkControl(app::kMakerAddress, frame);
  AddCustom(app::kAboutLink, link, u"HyperLinkControl");
  SetAccessibleName(app::kAboutLink, app::kMakerAddress);
  frameLayout->addWidget(link);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(AddButton(IDOK, app::Words(Text::Ok, japanese_), true));
  auto* main = new QVBoxLayout(this);
  main->addWidget(frame);
  main->addLayout(buttons);

  versionMenu_ = new QMenu(this);
  versionMenu_->setObjectName(QStringLiteral("OmlVersionMenu"));
  QMenu* sub = versionMenu_->addMenu(ui::ToQString(app::Words(Text::VersionMenu, japanese_)));
  const std::pair<Text, int> items[] = {{Text::Version25, app::ID_OML_VERSION_25},
                                        {Text::Version26, app::ID_OML_VERSION_26}};
  for (const auto& [text, id] : items) {
    QAction* action = sub->addAction(ui::ToQString(app::Words(text, japanese_)));
    action->setCheckable(true);
    action->setData(id);
    // The lambda holds its own copy of id, because the items array ends with the constructor. The
    // menu's actions take the same path as a system command.
    connect(action, &QAction::triggered, this, [this, id = id] { OnSysCommand(id); });
  }
  // The check marks are refreshed just before either menu opens, since a double click may have
  // changed the version after the last showing.
  connect(versionMenu_, &QMenu::aboutToShow, this, [this] { VersionMenu(); });
  connect(sub, &QMenu::aboutToShow, this, [this] { VersionMenu(); });
}

bool CAboutDlg::OnInitDialog() {
  ShowVersionText();
  // Said as phrases: the line breaks of the box become pauses.
  std::u16string said = app::Words(Text::Caption, japanese_) + u"\n" + std::u16string(app::kProgramLines) + u"\n" +
                        app::AboutVersionText(Qlt_GetCurrentOmlVersion());
  // Each search goes on from the spot just replaced, which is enough because ", " holds no line
  // break. "Sayvane\nWith\nParlora" is said as "Sayvane, With, Parlora".
  for (std::size_t at = said.find(u'\n'); at != std::u16string::npos; at = said.find(u'\n', at))
    said.replace(at, 1, u", ");
  OrvaneVXR_ReadTextW(said.c_str(), 0, 1);
  return true;
}

void CAboutDlg::ShowVersionText() {
  const std::u16string text = app::AboutVersionText(Qlt_GetCurrentOmlVersion());
  Item(app::kAboutVersionText).SetText(text);
  // The accessible name is set along with the label, so that assistive tools never read a version
  // the box no longer shows.
  SetAccessibleName(app::kAboutVersionText, text);
}

QMenu* CAboutDlg::VersionMenu() {
  // Any version but 260 counts as 2.5 here, so a current 240 checks the "Version 2.5" item.
  const bool v26 = Qlt_GetCurrentOmlVersion() == 260;
  for (QAction* popup : versionMenu_->actions()) {
    if (popup->menu() == nullptr) continue;
    // An action is checked when "it is the 2.6 item" equals "2.6 is current", which leaves exactly
    // one of the two checked. setChecked does not emit triggered, so refreshing the marks cannot
    // choose a version.
    for (QAction* action : popup->menu()->actions())
      action->setChecked((action->data().toInt() == app::ID_OML_VERSION_26) == v26);
  }
  return versionMenu_;
}

bool CAboutDlg::OnSysCommand(int id) {
  // Each choice owns a block of sixteen ids: 5488 to 5503 give 250, 5504 to 5519 give 260, and
  // anything outside is left to the caller with false.
  if (id >= app::ID_OML_VERSION_25 && id < app::ID_OML_VERSION_26) {
    ChooseVersion(250);
    return true;
  }
  if (id >= app::ID_OML_VERSION_26 && id < app::ID_OML_VERSION_26 + 16) {
    ChooseVersion(260);
    return true;
  }
  return false;
}

void CAboutDlg::OnDoubleClick(unsigned qtModifiers) {
  const auto modifiers = Qt::KeyboardModifiers::fromInt(static_cast<int>(qtModifiers));
  // The test is for the Ctrl bit alone, so Ctrl together with other modifiers switches too.
  if (modifiers & Qt::ControlModifier) {
    ChooseVersion(Qlt_GetCurrentOmlVersion() == 260 ? 250 : 260);
  }
  // Shift alone: the utility library's module window, absent on this system.
}

void CAboutDlg::ChooseVersion(int version) {
  // Choosing the version already in force does nothing: no write and no speech.
  if (version == Qlt_GetCurrentOmlVersion()) return;
  // The library goes first and its answer decides. If it does not report the requested version,
  // nothing is stored, shown or said.
  if (Qlt_SetCurrentOmlVersion(version) != version) return;
  const app::TextSetting& setting = app::settings::kOmlVersion;
  // The setting is stored as text, which AppSettings::OmlVersion turns back into 260 for "2.6" and
  // 250 for anything else.
  settings_.WriteProfileString(setting.section, setting.name, version == 260 ? u"2.6" : u"2.5");
  ShowVersionText();
  OrvaneVXR_ReadTextW(version == 260 ? u"OML Version 2.6" : u"OML Version 2.5", 0, 1);
}

void CAboutDlg::mouseDoubleClickEvent(QMouseEvent* event) {
  OnDoubleClick(static_cast<unsigned>(event->modifiers().toInt()));
  ui::Dialog::mouseDoubleClickEvent(event);
}

// popup returns at once, so the choice arrives later through the actions' triggered signal.
void CAboutDlg::contextMenuEvent(QContextMenuEvent* event) { VersionMenu()->popup(event->globalPos()); }
