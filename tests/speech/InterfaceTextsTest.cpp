// The speech library's interface texts (dialogs and menus translated from the resource
// XML), its window helpers, the system-error box and the remembered message-box answers.
#include "speech/InterfaceTexts.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QTreeWidget>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiQt.h"
#include "platform/profile/AppProfile.h"
#include "platform/profile/PrivateProfile.h"
#include "platform/text/Encoding.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ScriptedMessageBoxPresenter.h"
#include "platform/win/Window.h"
#include "speech/SpeechContext.h"
#include "tests/platform/win/TestWindow.h"

namespace {

namespace fs = std::filesystem;

// The backslashes are doubled for C++, so the XML holds a backslash and a letter, and turning "\t"
// into a tab is left to the code under test. The id with the apostrophe needs double quotes around
// its attribute.
constexpr char16_t kResources[] =
    u"<resources>"
    u"<dialog id='Options' caption='Settings\\tnow'>"
    u"<item id='Save'>Keep</item>"
    u"<item id='Line\\nbreak'>x</item>"
    u"<item id='Columns'>a,b,c,d</item>"
    u"<item id='Note'>one\\r\\ntwo\\a\\q</item>"
    u"<item id=\"Don't\">Never</item>"
    u"</dialog>"
    u"<menu id='Main'><item id='File'>Datei</item><item id='Open'>Offnen\\tStrg+O</item>"
    u"<item id='Exit'>Beenden</item></menu>"
    u"</resources>";

// The resource document and the speech context are global to the library. Each test therefore
// starts with an emptied folder, a context reset to it and no document, and drops its document at
// the end.
class InterfaceTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::path(SAYVANE_TEST_OUTPUT_DIR) / "speech-interface-texts";
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    ResetSpeechContext(folder_);
    OrvaneVXR_SetResourceXml(nullptr);
  }
  void TearDown() override { OrvaneVXR_SetResourceXml(nullptr); }
  // The document is a local, so the tests that call this also rely on the library keeping it after
  // the handle here is gone.
  void SetResources() {
    xml::Document document;
    ASSERT_TRUE(document.loadXML(std::u16string_view(kResources)));
    EXPECT_EQ(OrvaneVXR_SetResourceXml(&document), 1);
  }
  fs::path folder_;
};

TEST_F(InterfaceTexts, DialogTakesCaptionControlTextsAndHeaderColumns) {
  ui::Dialog dialog;
  // The caption is the lookup key: it picks the dialog element with this id, and the controls'
  // texts then pick the items inside it.
  dialog.SetCaption(u"Options");
  dialog.AddButton(1, u"&Save");
  dialog.AddStatic(2, u"Note");
  // The ampersand sits inside the word: without it the key is "Don't", whose apostrophe would end
  // a single-quoted XPath literal.
  dialog.AddCheckBox(3, u"Don'&t");
  dialog.AddStatic(4, u"Unlisted");
  auto* list = new QTreeWidget(&dialog);
  list->setColumnCount(3);
  list->setHeaderLabels({"1", "2", "3"});
  // A tree widget has no text property of its own, so this dynamic one supplies the key. The item
  // found, "a,b,c,d", is split at its commas, one piece for each column.
  list->setProperty("text", "Columns");
  dialog.AddCustom(5, list, u"SysListView32");

  EXPECT_FALSE(LocalizeDialog(dialog)) << "no resource XML";
  EXPECT_EQ(dialog.Caption(), u"Options");

  SetResources();
  EXPECT_TRUE(LocalizeDialog(dialog));
  EXPECT_EQ(dialog.Caption(), u"Settings\tnow");
  EXPECT_EQ(dialog.Item(1).Text(), u"Keep") << "looked up without its ampersand";
  EXPECT_EQ(dialog.Item(2).Text(), u"one\r\ntwo\a\\q") << "escapes replaced, others kept";
  EXPECT_EQ(dialog.Item(3).Text(), u"Never") << "an id with an apostrophe is found";
  EXPECT_EQ(dialog.Item(4).Text(), u"Unlisted");
  const QTreeWidgetItem* header = list->headerItem();
  EXPECT_EQ(header->text(0), "a");
  EXPECT_EQ(header->text(1), "b");
  EXPECT_EQ(header->text(2), "c");
  EXPECT_EQ(list->columnCount(), 3) << "the fourth text is left over";

  ui::Dialog other;
  other.SetCaption(u"Elsewhere");
  EXPECT_FALSE(LocalizeDialog(other));
}

TEST_F(InterfaceTexts, MenuItemsAndSubmenus) {
  SetResources();
  QMenu menu;
  QMenu* file = menu.addMenu("&File");
  file->addAction("&Open");
  file->addSeparator();
  file->addAction("E&xit");
  menu.addAction("Unknown");

  // False does not mean that nothing changed: the File entry has been translated all the same.
  EXPECT_FALSE(LocalizeMenu(&menu, u"Main", false));
  EXPECT_EQ(menu.actions()[0]->text(), "Datei");
  EXPECT_EQ(file->actions()[0]->text(), "&Open") << "no recursion asked";
  EXPECT_EQ(menu.actions()[1]->text(), "Unknown");

  // The first entry now reads "Datei", which is no id, and so it stays, but its submenu is still
  // entered. The submenu's entries are looked up under the same menu id, "Main".
  LocalizeMenu(&menu, u"Main", true);
  EXPECT_EQ(file->actions()[0]->text(), "Offnen\tStrg+O");
  EXPECT_TRUE(file->actions()[1]->isSeparator());
  EXPECT_EQ(file->actions()[2]->text(), "Beenden");

  // "File" is an id only under "Main". With no menu element for "Other" the entry keeps its text,
  // ampersand included.
  QMenu unknown;
  unknown.addAction("&File");
  LocalizeMenu(&unknown, u"Other", true);
  EXPECT_EQ(unknown.actions()[0]->text(), "&File");
}

TEST_F(InterfaceTexts, ResourceXmlIsKeptAndMovesTheSettingsFile) {
  xml::Document out;
  EXPECT_EQ(OrvaneVXR_GetResourceXml(&out), 0);

  const fs::path other = folder_ / "translations";
  fs::create_directories(other);
  // The document has to come from a real path here, since the settings file is looked for in the
  // folder it was loaded from.
  const fs::path xmlPath = other / "Resources.xml";
  std::ofstream(xmlPath) << "<resources><menu id='M'/></resources>";
  {
    // The inner block destroys this handle before the document is asked for again below.
    xml::Document document;
    ASSERT_TRUE(document.load(xmlPath.string()));
    EXPECT_EQ(OrvaneVXR_SetResourceXml(&document), 1);
  }
  const std::u16string before = Speech().profile.profileName();
  EXPECT_EQ(before, text::Utf8ToUtf16((folder_ / "OrvaneTalker.ini").string()))
      << "no settings file beside the document: the settings stay";
  ASSERT_EQ(OrvaneVXR_GetResourceXml(&out), 1);
  EXPECT_TRUE(out.selectSingleNode(std::string_view("//menu[@id='M']"))) << "the document outlives the caller's handle";
  EXPECT_EQ(OrvaneVXR_GetResourceXml(nullptr), 0);

  // The file must exist before the document is set, as the earlier call without it left the
  // settings where they were.
  std::ofstream(other / "OrvaneTalker.ini") << "[Settings]\n";
  xml::Document again;
  ASSERT_TRUE(again.load(xmlPath.string()));
  EXPECT_EQ(OrvaneVXR_SetResourceXml(&again), 1);
  EXPECT_EQ(Speech().profile.profileName(), text::Utf8ToUtf16((other / "OrvaneTalker.ini").string()));

  EXPECT_EQ(OrvaneVXR_SetResourceXml(nullptr), 0);
  EXPECT_EQ(OrvaneVXR_GetResourceXml(&out), 0);
}

TEST_F(InterfaceTexts, SystemErrorMessageBox) {
  ui::ScriptedMessageBoxPresenter presenter;
  ui::ScopedMessageBoxPresenter scope(presenter);
  // Two answers for four calls: code 0, and -1 with errno at 0, show no box.
  presenter.Answer(IDOK).Answer(IDOK);

  EXPECT_FALSE(ShowSystemErrorMessage(0, MB_OK));
  EXPECT_TRUE(ShowSystemErrorMessage(ENOENT, MB_OK | MB_ICONERROR));
  // A code of -1 stands for the current errno, so it is set directly before the call, with nothing
  // between that could change it.
  errno = EACCES;
  EXPECT_TRUE(ShowSystemErrorMessage(-1, MB_OK));
  errno = 0;
  EXPECT_FALSE(ShowSystemErrorMessage(-1, MB_OK)) << "no last error, no box";

  ASSERT_EQ(presenter.Asked().size(), 2u);
  EXPECT_EQ(presenter.Asked()[0].text, text::Utf8ToUtf16(std::system_category().message(ENOENT)));
  EXPECT_EQ(presenter.Asked()[0].type, MB_OK | MB_ICONERROR);
  EXPECT_EQ(presenter.Asked()[1].text, text::Utf8ToUtf16(std::system_category().message(EACCES)));
}

// The answers live in the library's INI file and, under the maker's key, in the per-user
// registry; both count, and forgetting keeps the INI entries as "enable".
TEST_F(InterfaceTexts, RememberedAnswersAreCountedAndForgotten) {
  const std::u16string ini = Speech().profile.profileName();
  const char16_t* section = u"SETTINGS\\MessageBox";
  {
    // Within this scope the profile works on the registry, outside it on the INI file. The
    // per-user registry outlives a test run, unlike the emptied folder, so leftovers would spoil
    // the counts below.
    profile::CProfileScope scope(Speech().profile);
    Speech().profile.Registry().DeleteKey(section);
  }
  EXPECT_EQ(OrvaneVXR_GetHideMsgBoxCount(), 0);
  EXPECT_EQ(OrvaneVXR_ResetHideMsgBox(), 0);

  WritePrivateProfileStringW(section, u"PhraseListItemDeletePrompt", u"yes", ini.c_str());
  WritePrivateProfileStringW(section, u"PhraseListItemReplace", u"enable", ini.c_str());
  WritePrivateProfileStringW(section, u"PhraseItemEmptyCheck", u"disable", ini.c_str());
  {
    profile::CProfileScope scope(Speech().profile);
    Speech().profile.WriteProfileString(section, u"KeptInRegistry", u"no");
    Speech().profile.WriteProfileString(section, u"ShownInRegistry", u"enable");
  }
  // Two from the INI file ("yes" and "disable") and one from the registry ("no"); the two "enable"
  // entries do not count.
  EXPECT_EQ(MessageBox2_HideCount(), 3);

  // The result tells whether a registry entry was deleted; the INI entries rewritten to "enable"
  // do not make it 1, as the last call of the test shows.
  EXPECT_EQ(MessageBox2_Reset(), 1);
  EXPECT_EQ(MessageBox2_HideCount(), 0);
  EXPECT_EQ(Speech().profile.GetProfileString(section, u"PhraseListItemDeletePrompt"), u"enable");
  EXPECT_EQ(Speech().profile.GetProfileString(section, u"PhraseItemEmptyCheck"), u"enable");
  {
    profile::CProfileScope scope(Speech().profile);
    EXPECT_EQ(Speech().profile.GetProfileString(section, u"ShownInRegistry"), u"enable");
    // The default "gone" comes back only if the entry is missing, which tells a deleted answer
    // from one rewritten to "enable".
    EXPECT_EQ(Speech().profile.GetProfileString(section, u"KeptInRegistry", u"gone"), u"gone");
    Speech().profile.Registry().DeleteKey(section);
  }
  EXPECT_EQ(MessageBox2_Reset(), 0) << "nothing left in the registry to delete";
}

class WindowHelpers : public wintest::WindowTestBase {};

TEST_F(WindowHelpers, WindowTextWithAndWithoutAmpersands) {
  HWND window = wintest::CreateTestWindow();
  SetWindowTextW(window, u"&Read a&loud");
  EXPECT_EQ(GetWindowTextString(window, false), "&Read a&loud");
  EXPECT_EQ(GetWindowTextString(window, true), "Read aloud");
  SetWindowTextW(window, u"");
  EXPECT_EQ(GetWindowTextString(window, true), "");
  EXPECT_EQ(GetWindowTextString(nullptr, true), "");
}

TEST_F(WindowHelpers, FormattedTextIsPlacedByFlags) {
  HDC dc = CreateRecordingDC(200, 100);
  SIZE size{};
  // The expected places are worked out from the measured size, so they hold for whatever font is
  // in use. With a text 36 wide and 16 high the margin is 4, y is 20 + 12 = 32, and x is 14 at the
  // left, 42 centred and 70 at the right.
  GetTextExtentPoint32W(dc, u"item 7", 6, &size);
  const RECT rect{10, 20, 110, 60};
  const int margin = size.cy / 4;
  const int y = 20 + (40 - size.cy) / 2;
  struct Case {
    UINT flags;
    // Flag 1 centres and flag 2 aligns right; with both set, as in 3, right wins. The margin
    // applies at the left and right edges but not to centred text.
    int x;
  } cases[] = {{0, 10 + margin}, {1, 10 + (100 - size.cx) / 2}, {2, 110 - size.cx - margin}, {3, 110 - size.cx - margin}};
  for (const Case& c : cases) DrawFormattedText(dc, rect, c.flags, "item %d", 7);
  // Records come in the order of the calls, so record i belongs to case i; measuring the text
  // above added none. They are read before the device context is deleted.
  const std::vector<GdiRecord>& records = *GdiRecordsOf(dc);
  ASSERT_EQ(records.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(cases[i].flags);
    EXPECT_EQ(records[i].text, u"item 7");
    ASSERT_FALSE(records[i].points.empty());
    EXPECT_EQ(records[i].points[0].x, cases[i].x);
    EXPECT_EQ(records[i].points[0].y, y);
  }
  DeleteDC(dc);
}

}  // namespace
