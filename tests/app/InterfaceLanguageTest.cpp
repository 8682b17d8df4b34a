// The interface language is whole: the program started in English shows, names and says
// nothing in Japanese (menus, toolbar tips, status panes, the accessible names and
// descriptions of every widget of the main window, the words of common commands and the
// messages of a document that cannot be opened), and started in Japanese names its widgets
// in Japanese, without stray English words where a Japanese text is given.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLibraryInfo>
#include <QTimer>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/MainFrame.h"
#include "app/OrvaneEd2View.h"
#include "app/OrvaneEditApp.h"
#include "app/MainMenuData.h"
#include "app/ViewCommands.h"
#include "editctl/contextmenu/ContextMenu.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/text/Encoding.h"
#include "platform/ui/DialogRunner.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Menu.h"
#include "platform/ui/ScriptedMessageBoxPresenter.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/VirtualKeys.h"
#include "platform/win/Window.h"
#include "tests/app/ProgramFixture.h"

namespace fs = std::filesystem;

namespace {

// Kana, kanji, the CJK punctuation and the full- and half-width forms.
bool IsJapaneseCharacter(char32_t c) {
  return (c >= 0x3000 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xFF01 && c <= 0xFFEF);
}

bool HasJapanese(const QString& text) {
  for (const char32_t c : text.toUcs4()) {
    if (IsJapaneseCharacter(c)) return true;
  }
  return false;
}

// Words of the Latin alphabet in a text, less the names that every language writes so
// (program, formats, keys).
std::vector<QString> EnglishWords(const QString& text) {
  static const std::set<QString> kNames = {QStringLiteral("Sayvane"), QStringLiteral("TeX"), QStringLiteral("LaTeX"),
                                           QStringLiteral("Braille"), QStringLiteral("OK"), QStringLiteral("Ctrl"),
                                           QStringLiteral("Shift"), QStringLiteral("Alt"),
                                           // names of file formats, written so in Japanese too
                                           QStringLiteral("DVI"), QStringLiteral("PDF"), QStringLiteral("PS")};
  std::vector<QString> words;
  QString word;
  const auto flush = [&] {
    // Single letters are access keys and key names (F, N, "F5").
    if (word.size() > 1 && !kNames.contains(word)) words.push_back(word);
    word.clear();
  };
  for (const QChar c : text) {
    if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))) {
      word += c;
    } else {
      flush();
    }
  }
  flush();
  return words;
}

// A text the user reads or hears, with where it came from.
struct Seen {
  QString where;
  QString text;
};

void CollectAccessible(QAccessibleInterface* node, const QString& path, std::vector<Seen>& out, int depth = 0) {
  if (node == nullptr || !node->isValid() || depth > 12) return;
  const QString here = path + QLatin1Char('/') + node->text(QAccessible::Name);
  for (const QAccessible::Text kind : {QAccessible::Name, QAccessible::Description, QAccessible::Help}) {
    const QString text = node->text(kind);
    if (!text.isEmpty()) out.push_back({QStringLiteral("accessible ") + here, text});
  }
  for (int i = 0; i < node->childCount(); ++i) CollectAccessible(node->child(i), here, out, depth + 1);
}

void CollectMenu(ui::Menu& menu, std::vector<Seen>& out) {
  for (std::size_t i = 0; i < menu.Count(); ++i) {
    const ui::MenuItem& item = menu.At(i);
    if (item.IsSeparator()) continue;
    out.push_back({QStringLiteral("menu item %1").arg(item.id), QString::fromStdU16String(item.text)});
    if (ui::Menu* sub = menu.SubMenuAt(i)) CollectMenu(*sub, out);
  }
}

class InterfaceLanguageTest : public test_support::ProgramFixture {
 protected:
  InterfaceLanguageTest() : ProgramFixture("language-") {}

  void UseLanguage(const char16_t* language) {
    settings_.WriteProfileString(app::settings::kLanguage.section, app::settings::kLanguage.name, language);
  }
  // The program ended and started again in the language on the formula document.
  bool RestartIn(const char16_t* language) {
    End();
    UseLanguage(language);
    return Start({FormulaDocument()});
  }

  // A document with a superscript and a root with an index, so that moving the caret
  // through it says the phrases of the parts it enters and leaves.
  std::string FormulaDocument() {
    const fs::path path = root_ / "docs" / "formula.oml";
    std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<OrvaneDocument version=\"2.6\"><head><title>Formula</title></head><body>\n"
                           "<p>ab <mblock><munit>x<mlink type=\"rsup\"><munit>2</munit></mlink></munit><munit>+</munit>"
                           "<munit entity=\"1\">sqrt<mlink type=\"lsup\"><munit>n</munit></mlink><mlink type=\"under\">"
                           "<munit>8</munit></mlink></munit></mblock></p>\n</body></OrvaneDocument>\n";
    return path.string();
  }

  // Every text of the main window a user reads or a screen reader says.
  std::vector<Seen> WindowTexts() {
    std::vector<Seen> seen;
    CMainFrame& frame = Frame();
    seen.push_back({QStringLiteral("window title"), frame.windowTitle()});
    CollectMenu(frame.MainMenu(), seen);
    std::vector<QWidget*> widgets = {&frame};
    for (QWidget* w : frame.findChildren<QWidget*>()) widgets.push_back(w);
    for (QWidget* w : widgets) {
      const QString name = QString::fromUtf8(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName();
      for (const QString& text :
           {w->accessibleName(), w->accessibleDescription(), w->toolTip(), w->statusTip(), w->whatsThis()}) {
        if (!text.isEmpty()) seen.push_back({name, text});
      }
      if (auto* label = qobject_cast<QLabel*>(w)) seen.push_back({name + QStringLiteral(" text"), label->text()});
      if (auto* button = qobject_cast<QAbstractButton*>(w))
        seen.push_back({name + QStringLiteral(" text"), button->text()});
      if (auto* menu = qobject_cast<QMenu*>(w)) seen.push_back({name + QStringLiteral(" title"), menu->title()});
    }
    for (QAction* action : frame.findChildren<QAction*>()) {
      seen.push_back({QStringLiteral("action text"), action->text()});
      seen.push_back({QStringLiteral("action tip"), action->toolTip()});
    }
    CollectAccessible(QAccessible::queryAccessibleInterface(&frame), QString(), seen);
    return seen;
  }

  bool Run(UINT id) {
    const bool served = Frame().ExecuteCommand(id);
    win::DispatchWaitingMessages();
    return served;
  }
  // A key pressed and let go in the document, and the reading that follows its release
  // (the control's read-after-key timer, 123, fired at once).
  void Key(int virtualKey) {
    SendMessageW(Control(), WM_KEYDOWN, static_cast<WPARAM>(virtualKey), 0);
    SendMessageW(Control(), WM_KEYUP, static_cast<WPARAM>(virtualKey), 0);
    SendMessageW(Control(), WM_TIMER, 123, 0);
    win::DispatchWaitingMessages();
  }
};

TEST_F(InterfaceLanguageTest, TheEnglishInterfaceShowsAndSaysNothingInJapanese) {
  UseLanguage(u"English");
  ASSERT_TRUE(Start({FormulaDocument()}));
  ui::ScriptedMessageBoxPresenter boxes;
  ui::ScopedMessageBoxPresenter scope(boxes);

  std::vector<Seen> seen = WindowTexts();
  EXPECT_GT(seen.size(), 100u);  // menus, toolbar, bars, panes and their names were all found

  // Common commands, each saying what it did.
  ClearSpoken();
  Run(ID_SPEAK_CARET_POSITION);
  for (int i = 0; i < 2; ++i) Run(9106);  // line ends read, then not (Ctrl+F8)
  Run(9435);                              // key echo
  Run(9103);                              // the read mode's cycle
  Run(5001);                              // math input
  Run(5000);                              // text input
  // Along the line and through the formula: its characters, the root and its parts.
  for (int i = 0; i < 10; ++i) Key(VK_RIGHT);
  Run(57642);  // select all
  Run(57634);  // copy
  Run(57637);  // paste
  Run(57642);
  Run(57635);  // cut
  const std::vector<std::string> spoken = Spoken();
  EXPECT_GE(spoken.size(), 12u);

  for (const std::string& text : spoken) seen.push_back({QStringLiteral("spoken"), QString::fromStdString(text)});
  seen.push_back({QStringLiteral("caret pane"), Frame().CaretPaneText()});
  seen.push_back({QStringLiteral("mode pane"), Frame().ModePane()->text()});

  // A document that does not parse is told in English, with the line and what is wrong.
  const fs::path broken = root_ / "docs" / "broken.oml";
  std::ofstream(broken) << "<OrvaneDocument version=\"2.6\">\n<body><p>one</q></body>\n</OrvaneDocument>\n";
  boxes.Answer(IDNO).Answer(IDOK);  // keep nothing of the cut text; then the notice
  EXPECT_FALSE(app_->OpenDocumentFile(broken.string()));
  for (const ui::MessageBoxRequest& box : boxes.Asked()) {
    seen.push_back({QStringLiteral("message box"), QString::fromStdU16String(box.caption + u"\n" + box.text)});
  }
  ASSERT_EQ(boxes.Asked().size(), 2u);
  EXPECT_EQ(boxes.Asked()[1].text,
            u"The document \"broken.oml\" cannot be opened.\nLine 2, column 17: an end tag does not match its start "
            u"tag.");

  for (const Seen& s : seen) EXPECT_FALSE(HasJapanese(s.text)) << s.where.toStdString() << ": " << s.text.toStdString();
}

TEST_F(InterfaceLanguageTest, TheJapaneseInterfaceNamesItsWidgetsInJapanese) {
  UseLanguage(u"Japanese");
  ASSERT_TRUE(Start({FormulaDocument()}));
  std::vector<Seen> names;
  std::vector<QWidget*> widgets = {&Frame()};
  for (QWidget* w : Frame().findChildren<QWidget*>()) widgets.push_back(w);
  for (QWidget* w : widgets) {
    for (const QString& text : {w->accessibleName(), w->accessibleDescription()})
      if (!text.isEmpty()) names.push_back({QString::fromUtf8(w->metaObject()->className()), text});
  }
  ASSERT_GT(names.size(), 20u);
  for (const Seen& s : names) {
    EXPECT_TRUE(EnglishWords(s.text).empty()) << s.where.toStdString() << ": " << s.text.toStdString();
  }
  // The Ctrl+F1 position and the save question of this run are Japanese too.
  ClearSpoken();
  Run(ID_SPEAK_CARET_POSITION);
  ASSERT_FALSE(Spoken().empty());
  EXPECT_EQ(Spoken().back(), "1行,1文字目,1ページ");
}

// The access key of a menu entry as Qt takes it (the letter after a single "&"), upper case;
// 0 when the entry has none.
char16_t AccessKey(std::u16string_view text) {
  const char16_t key = ui::Mnemonic(text);
  return key >= u'a' && key <= u'z' ? static_cast<char16_t>(key - u'a' + u'A') : key;
}

// The symbol lists of the context menu and the style tables' tag names are read by their
// readings and walked by arrows: the menu's own entries are the rest.
bool IsSymbolOrTag(const ui::MenuItem& item) {
  const auto id = static_cast<unsigned>(item.id);
  if (TheContextMenu().Item(id) != nullptr) return true;
  if (id > kClearLineStyleCommand && id < kClearCharStyleCommand) return true;
  if (item.popup == nullptr) return false;
  for (const ui::MenuItem& inner : item.popup->Items())
    if (!inner.IsSeparator() && IsSymbolOrTag(inner)) return true;
  return false;
}

// Each entry of one menu and of its submenus has an access key, and no two of one menu
// share theirs; a failure names the menu and the entries.
void ExpectOwnAccessKeys(const std::vector<std::u16string>& entries, const std::string& where) {
  std::map<char16_t, std::u16string> taken;
  for (const std::u16string& text : entries) {
    const char16_t key = AccessKey(text);
    EXPECT_NE(key, 0) << where << ": no access key in " << text::Utf16ToUtf8(text);
    if (key == 0) continue;
    const auto [at, fresh] = taken.emplace(key, text);
    EXPECT_TRUE(fresh) << where << ": " << text::Utf16ToUtf8(at->second) << " and " << text::Utf16ToUtf8(text)
                       << " share " << static_cast<char>(key);
  }
}

void ExpectOwnAccessKeys(const QMenu& menu, const std::string& where) {
  std::vector<std::u16string> entries;
  for (QAction* action : menu.actions()) {
    if (action->isSeparator() || !action->isVisible()) continue;
    entries.push_back(action->text().toStdU16String());
    if (action->menu() != nullptr)
      ExpectOwnAccessKeys(*action->menu(), where + " > " + action->menu()->title().toStdString());
  }
  ExpectOwnAccessKeys(entries, where);
}

void ExpectOwnAccessKeys(const ui::Menu& menu, const std::string& where) {
  std::vector<std::u16string> entries;
  for (const ui::MenuItem& item : menu.Items()) {
    if (item.IsSeparator() || IsSymbolOrTag(item)) continue;
    entries.push_back(item.text);
    if (item.popup != nullptr) ExpectOwnAccessKeys(*item.popup, where + " > " + text::Utf16ToUtf8(item.text));
  }
  ExpectOwnAccessKeys(entries, where);
}

// Every menu of the main window, in each language, as a keyboard user meets it: the menu
// bar, the toolbar's drop-downs and the context menus (in text, on a picture, in a table).
TEST_F(InterfaceLanguageTest, EveryMenuEntryHasAnAccessKeyOfItsOwn) {
  for (const char16_t* language : {u"Japanese", u"English"}) {
    SCOPED_TRACE(text::Utf16ToUtf8(language));
    ASSERT_TRUE(RestartIn(language));
    std::vector<std::u16string> bar;
    for (QAction* action : Frame().menuBar()->actions()) {
      if (action->isSeparator() || !action->isVisible()) continue;
      bar.push_back(action->text().toStdU16String());
      if (action->menu() != nullptr) ExpectOwnAccessKeys(*action->menu(), action->menu()->title().toStdString());
    }
    EXPECT_GE(bar.size(), 8u);
    ExpectOwnAccessKeys(bar, "menu bar");
    const ui::Menu popups =
        sayvane::BuildFormatPopups(std::u16string_view(language) == u"English" ? sayvane::kLanguageEnglish
                                                                                 : sayvane::kLanguageJapanese);
    for (const ui::MenuItem& popup : popups.Items())
      if (popup.popup != nullptr) ExpectOwnAccessKeys(*popup.popup, "drop-down " + text::Utf16ToUtf8(popup.text));
    ASSERT_NE(TheContextMenu().GetCodeMenu(), nullptr);
    ExpectOwnAccessKeys(*TheContextMenu().GetCodeMenu(), "context menu");
    ExpectOwnAccessKeys(*TheContextMenu().GetPictureMenu(), "picture context menu");
    ExpectOwnAccessKeys(*TheContextMenu().GetTableMenu(), "table context menu");
  }
}

// A name of the program's parts (its libraries' names) or half-width katakana in a text a
// user reads: the program names itself Sayvane, and writes katakana full width.
bool NamesAPartOrHasHalfWidthKana(const QString& text) {
  if (text.contains(QStringLiteral("Orvane")) || text.contains(QStringLiteral("Quorlet"))) return true;
  for (const QChar c : text) {
    if (c.unicode() >= 0xFF66 && c.unicode() <= 0xFF9F) return true;
  }
  return false;
}

void CollectDialog(const QWidget& dialog, std::vector<Seen>& out) {
  const QString where = QStringLiteral("dialog ") + dialog.windowTitle();
  out.push_back({where, dialog.windowTitle()});
  for (const QWidget* w : dialog.findChildren<QWidget*>()) {
    for (const QString& text : {w->accessibleName(), w->toolTip()}) out.push_back({where, text});
    if (const auto* label = qobject_cast<const QLabel*>(w)) out.push_back({where, label->text()});
    if (const auto* button = qobject_cast<const QAbstractButton*>(w)) out.push_back({where, button->text()});
    if (const auto* group = qobject_cast<const QGroupBox*>(w)) out.push_back({where, group->title()});
  }
}

void CollectContextMenu(const ui::Menu& menu, std::vector<Seen>& out) {
  for (const ui::MenuItem& item : menu.Items()) {
    if (item.IsSeparator()) continue;
    out.push_back({QStringLiteral("context menu"), QString::fromStdU16String(item.text)});
    if (item.popup != nullptr) CollectContextMenu(*item.popup, out);
  }
}

// What a user reads in either language (the window and its menus, the context menus, the
// titles and labels of the dialogs of the Edit, Format, File and Help menus) names the
// program Sayvane, never its parts, and holds no half-width katakana.
TEST_F(InterfaceLanguageTest, TextsNameTheProgramAndWriteKatakanaFullWidth) {
  for (const char16_t* language : {u"Japanese", u"English"}) {
    SCOPED_TRACE(text::Utf16ToUtf8(language));
    ASSERT_TRUE(RestartIn(language));
    std::vector<Seen> seen = WindowTexts();
    for (const ui::Menu* menu :
         {TheContextMenu().GetCodeMenu(), TheContextMenu().GetPictureMenu(), TheContextMenu().GetTableMenu()}) {
      ASSERT_NE(menu, nullptr);
      CollectContextMenu(*menu, seen);
    }
    ui::ScriptedDialogPresenter dialogs;
    ui::ScopedDialogPresenter scope(dialogs);
    ui::ScriptedMessageBoxPresenter boxes;
    ui::ScopedMessageBoxPresenter boxScope(boxes);
    // Page setup, standard font, go to page, find, replace, math character find, formula
    // find, the LaTeX output options, the conversion options, the about box.
    const UINT commands[] = {57605, 5400, 32854, 57636, 57641, 1400, 32844, 32803, 32806, 57664};
    for (UINT command : commands) {
      dialogs.Expect([&seen](ui::DialogRunner& run) {
        CollectDialog(run.dialog(), seen);
        run.Escape();
      });
      Run(command);
    }
    EXPECT_GE(dialogs.Captions().size(), 6u);
    const bool japanese = std::u16string_view(language) == u"Japanese";
    for (const char16_t* title : {japanese ? u"ページ設定" : u"Page Setup", japanese ? u"標準フォント設定" : u"Standard Font Setting"})
      EXPECT_NE(std::ranges::find(dialogs.Captions(), std::u16string(title)), dialogs.Captions().end())
          << text::Utf16ToUtf8(title);
    for (const Seen& s : seen)
      EXPECT_FALSE(NamesAPartOrHasHalfWidthKana(s.text)) << s.where.toStdString() << ": " << s.text.toStdString();
  }
}

// The buttons of the file dialog the program opens, read while it is open and then closed.
QStringList FileDialogButtons() {
  QStringList texts;
  QTimer::singleShot(0, [&texts] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    for (const QDialogButtonBox* box : dialog->findChildren<QDialogButtonBox*>())
      for (const QAbstractButton* button : box->buttons()) texts << button->text().remove(QLatin1Char('&'));
    dialog->reject();
  });
  ui::OpenFileRequest request;
  request.title = u"Test";
  ui::CurrentFileDialogPresenter().PresentOpen(request);
  return texts;
}

// Qt's own file dialog speaks the interface's language: its buttons are Japanese in the
// Japanese interface (with Qt's translations installed) and English in the English one.
TEST_F(InterfaceLanguageTest, TheFileDialogsButtonsAreInTheInterfaceLanguage) {
  ASSERT_TRUE(RestartIn(u"Japanese"));
  const QStringList japanese = FileDialogButtons();
  ASSERT_FALSE(japanese.isEmpty());
  ASSERT_TRUE(RestartIn(u"English"));
  const QStringList english = FileDialogButtons();
  EXPECT_TRUE(english.contains(QStringLiteral("Cancel"))) << english.join(QLatin1Char(',')).toStdString();
  if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ja.qm")))
    GTEST_SKIP() << "Qt's Japanese translations (qtbase_ja.qm, package qt6-translations-l10n) are not installed";
  EXPECT_TRUE(japanese.contains(QStringLiteral("キャンセル"))) << japanese.join(QLatin1Char(',')).toStdString();
  EXPECT_FALSE(japanese.contains(QStringLiteral("Cancel"))) << japanese.join(QLatin1Char(',')).toStdString();
}

}  // namespace
