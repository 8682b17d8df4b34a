// The library's start and end as a host drives them: the speech library attached first,
// then QuorletAttachAt on a folder of the test's own, Qlt_Initialize, QuorletDetach. The
// folder holds what the build puts beside the libraries for the speech library; the
// edit-control library writes its own data files there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "editctl/base/OmlTemplates.h"
#include "editctl/base/OptionalLibraries.h"
#include "editctl/base/UiLanguage.h"
#include "editctl/contextmenu/ContextMenu.h"
#include "editctl/dialogs/EntityInsertMarkup.h"
#include "editctl/library/LibraryInitialize.h"
#include "editctl/library/QuorletLibrary.h"
#include "editctl/markup/TableReading.h"
#include "editctl/phrases/PhraseStore.h"
#include "editctl/render/NodeLayout.h"
#include "editctl/render/RenderColors.h"
#include "editctl/window/EditProc.h"
#include "editctl/window/MathView.h"
#include "editctl/window/SpokenTexts.h"
#include "platform/clipboard/ClipboardFormats.h"
#include "platform/codetable/Glyphbank.h"
#include "platform/profile/UserRegistry.h"
#include "platform/screenreader/ScreenReader.h"
#include "platform/text/Encoding.h"
#include "platform/ui/ScriptedMessageBoxPresenter.h"
#include "platform/xml/Document.h"
#include "speech/SpeechLibrary.h"
#include "tests/support/FileBytes.h"
#include "tests/support/StartedLibraries.h"

namespace {

namespace fs = std::filesystem;
using test_support::ReadBytes;

void WriteBytes(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

xml::Document Load(const fs::path& path) {
  xml::Document document;
  EXPECT_TRUE(document.load(path.string())) << path;
  return document;
}

std::size_t Count(const xml::Document& document, const std::string& pattern) {
  return document.selectNodes(std::string_view(pattern)).length();
}

// A host: the library folder of its own, the speech library started before the
// edit-control library and ended after it.
class Host {
 public:
  // The Japanese interface, whose code menu the shipped one is.
  explicit Host(const std::string& name) : folder_(fs::path(SAYVANE_TEST_OUTPUT_DIR) / "librarystart" / name) {
    test_support::PrepareLibraryFolder(folder_);
    SetJapaneseUiOverride(true);
  }
  ~Host() {
    SetJapaneseUiOverride(std::nullopt);
    Detach();
    unsetenv(screenreader::kBackendVariable);
    fs::remove_all(folder_);
  }

  bool Attach() {
    if (!OrvaneTalkerAttachAt(folder_)) return false;
    return QuorletAttachAt(folder_);
  }
  void Detach() {
    QuorletDetach();
    OrvaneTalkerDetach();
  }
  fs::path operator/(const std::string& name) const { return folder_ / name; }
  const fs::path& Folder() const { return folder_; }

 private:
  fs::path folder_;
};

std::string IniVersion(const Host& host) {
  const std::string ini = ReadBytes(host / "Quorlet.ini");
  const std::size_t at = ini.find("Version=");
  if (at == std::string::npos) return "(none)";
  return ini.substr(at + 8, ini.find_first_of("\r\n", at) - at - 8);
}

TEST(LibraryStart, FirstStartWritesEveryDataFileAndTheNextLoadsWithoutRebuilding) {
  Host host("twostarts");
  ASSERT_TRUE(host.Attach());
  EXPECT_EQ(Qlt_GetCurrentOmlVersion(), 260) << "no Quorlet.ini yet";
  ASSERT_EQ(Qlt_Initialize(), kQltInitialized);
  EXPECT_EQ(Qlt_Initialize(), kQltAlreadyInitialized);
  for (const char* name : {"CodeMenu.tbl", "ExtraEntity.tbl", "TagInfo-J.txt", "Orvane24Doc.tmp", "Orvane25Doc.tmp",
                           "ComboData.tbl"})
    EXPECT_TRUE(fs::is_regular_file(host / name)) << name;

  // The combo data: the commands first, then the code records with longer names.
  const xml::Document combo = Load(host / "ComboData.tbl");
  EXPECT_EQ(combo.documentElement().nodeName(), u"ComboData");
  EXPECT_TRUE(combo.selectSingleNode(std::string_view("/ComboData/Item[@id='0']")));
  EXPECT_EQ(Count(combo, "/ComboData/Item[@name='frac']"), 1u) << "a command and a record of one name: one item";
  EXPECT_TRUE(combo.selectSingleNode(std::string_view("/ComboData/Item[@name='alpha' and @codeindex]")));
  EXPECT_EQ(Count(combo, "/ComboData/Item[@name='a']"), 0u) << "one-character names give no item";
  EXPECT_EQ(ComboDataDocument().selectNodes(std::string_view("/ComboData/Item")).length(),
            Count(combo, "/ComboData/Item"));

  // The unit commands merged into the code menu, which the code table now hands out.
  const xml::Document menu = Load(host / "CodeMenu.tbl");
  EXPECT_EQ(Count(menu, "/menulist/group[@name='単位' and @type='unit']"), 1u);
  xml::Document shared = xml::Document::null();
  ASSERT_TRUE(GlyphbankPack_CodeMenu(&shared));
  EXPECT_EQ(Count(shared, "/menulist/group[@name='単位']"), 1u);

  // The extra-entity document in use, with its entity attributes made references.
  const xml::Document table = ExtraEntityDocument();
  ASSERT_TRUE(table);
  EXPECT_FALSE(table.selectSingleNode(std::string_view("//MathUnit[@entity != '' and @entity != '1']")));

  Qlt_SetCurrentOmlVersion(250);
  host.Detach();
  EXPECT_EQ(IniVersion(host), "2.5");

  const auto comboTime = fs::last_write_time(host / "ComboData.tbl");
  const std::string menuBytes = ReadBytes(host / "CodeMenu.tbl");
  WriteBytes(host / "TagInfo-J.txt", "[LineTagName]\r\nmine\r\n");  // the user's own edit
  ASSERT_TRUE(host.Attach());
  EXPECT_EQ(Qlt_GetCurrentOmlVersion(), 250) << "the version of the last run";
  ASSERT_EQ(Qlt_Initialize(), kQltInitialized);
  EXPECT_EQ(fs::last_write_time(host / "ComboData.tbl"), comboTime) << "newer than ExtraEntity.tbl: loaded as it is";
  EXPECT_EQ(ReadBytes(host / "CodeMenu.tbl"), menuBytes) << "no second merge";
  EXPECT_EQ(ReadBytes(host / "TagInfo-J.txt"), "[LineTagName]\r\nmine\r\n");
  EXPECT_GT(ComboDataDocument().selectNodes(std::string_view("/ComboData/Item")).length(), 0u);

  // Without the combo data the next start rebuilds it and merges the units once again,
  // replacing the units group rather than adding one.
  host.Detach();
  fs::remove(host / "ComboData.tbl");
  ASSERT_TRUE(host.Attach());
  ASSERT_EQ(Qlt_Initialize(), kQltInitialized);
  EXPECT_TRUE(fs::is_regular_file(host / "ComboData.tbl"));
  EXPECT_EQ(Count(Load(host / "CodeMenu.tbl"), "/menulist/group[@name='単位']"), 1u);
  host.Detach();
  EXPECT_EQ(Qlt_Initialize(), kQltInitializeFailed) << "not attached";
}

// A host ending its use of the library: the context menu's menus go and the phrases are
// closed, the library staying attached.
TEST(LibraryStart, TerminateEndsTheMenusAndThePhraseStore) {
  Host host("terminate");
  ASSERT_TRUE(host.Attach());
  ASSERT_EQ(Qlt_Initialize(), kQltInitialized);
  ASSERT_NE(TheContextMenu().GetCodeMenu(), nullptr);
  ASSERT_TRUE(PhraseStore().IsLoaded() || PhraseStore().Load());
  EXPECT_EQ(Qlt_Terminate(), 1);
  EXPECT_EQ(TheContextMenu().GetCodeMenu(), nullptr);
  EXPECT_FALSE(PhraseStore().IsLoaded());
  EXPECT_EQ(Qlt_Terminate(), 1);
}

TEST(LibraryStart, DamagedExtraEntityTableIsShownAndTheHostDecides) {
  Host host("damagedtable");
  ASSERT_TRUE(host.Attach());
  // Newer than the library, so the start keeps it.
  WriteBytes(host / "ExtraEntity.tbl", "<ExtraEntity>\r\n\t<command name=\"x\">\r\n</ExtraEntity>\r\n");
  ui::ScriptedMessageBoxPresenter boxes;
  ui::ScopedMessageBoxPresenter scope(boxes);
  boxes.Answer(IDOK);
  EXPECT_EQ(Qlt_Initialize(), kQltInitializeFailed);
  ASSERT_EQ(boxes.Asked().size(), 1u);
  const std::u16string& text = boxes.Asked()[0].text;
  EXPECT_NE(text.find(u"(line=4 pos="), std::u16string::npos) << text::Utf16ToUtf8(text);
  EXPECT_EQ(text.find(u'\t'), std::u16string::npos);
  EXPECT_EQ(text.find(u"\n\n"), std::u16string::npos);
  EXPECT_FALSE(IsLibraryInitialized());
  EXPECT_FALSE(ExtraEntityDocument());

  // Mended, the next call starts over.
  WriteBytes(host / "ExtraEntity.tbl", "<ExtraEntity><command name=\"x\" tex=\"x\"/></ExtraEntity>");
  EXPECT_EQ(Qlt_Initialize(), kQltInitialized);
  EXPECT_EQ(boxes.Asked().size(), 1u);
}

TEST(LibraryStart, DamagedComboDataIsRebuiltAndTheUserIsTold) {
  Host host("damagedcombo");
  ASSERT_TRUE(host.Attach());
  ASSERT_EQ(Qlt_Initialize(), kQltInitialized);
  const std::string good = ReadBytes(host / "ComboData.tbl");
  host.Detach();
  WriteBytes(host / "ComboData.tbl", "<ComboData><Item");  // newer than ExtraEntity.tbl
  ASSERT_TRUE(host.Attach());
  ui::ScriptedMessageBoxPresenter boxes;
  ui::ScopedMessageBoxPresenter scope(boxes);
  boxes.Answer(IDOK);
  EXPECT_EQ(Qlt_Initialize(), kQltInitialized);
  ASSERT_EQ(boxes.Asked().size(), 1u);
  EXPECT_NE(boxes.Asked()[0].text.find(u"ComboData.tbl"), std::u16string::npos);
  EXPECT_EQ(boxes.Asked()[0].caption, u"Sayvane");
  EXPECT_EQ(boxes.Asked()[0].type & 0xF0, MB_ICONINFORMATION);
  EXPECT_EQ(ReadBytes(host / "ComboData.tbl"), good) << "built again as the first start built it";
  EXPECT_GT(ComboDataDocument().selectNodes(std::string_view("/ComboData/Item")).length(), 0u);
  EXPECT_EQ(Count(Load(host / "CodeMenu.tbl"), "/menulist/group[@name='単位']"), 1u);

  // The next start loads the rebuilt file without a word.
  host.Detach();
  ASSERT_TRUE(host.Attach());
  EXPECT_EQ(Qlt_Initialize(), kQltInitialized);
  EXPECT_EQ(boxes.Asked().size(), 1u);
}

// A table of the test's own: the combo and unit-merge rules on names that need care.
TEST(LibraryStart, CombosAndUnitsOfAnOwnTable) {
  Host host("owntable");
  WriteBytes(host / "ExtraEntity.tbl",
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ExtraEntity>"
             "<command name=\"twice\" tex=\"a\"/><command name=\"twice\" tex=\"b\" caption=\"second\"/>"
             "<command name=\"\\\"/><command name=\"\\\"/>"
             "<command name=\"al\" entity=\"alpha\" hissan=\"1\" type=\"\" caption=\"\" style=\"\"/>"
             "<command name=\"u1\" type=\"unit\" caption=\"one\" group=\"it's\"/>"
             "<command name=\"u2\" type=\"unit\" caption=\"two\" group=\"it's\"/>"
             "<command name=\"u3\" type=\"unit\" caption=\"three\"/>"
             "<command name=\"\" type=\"unit\"/>"
             "<command name=\"e\"><MathUnit entity=\"alpha\"/><MathUnit entity=\"1\">x</MathUnit></command>"
             "</ExtraEntity>");
  ASSERT_TRUE(host.Attach());
  ASSERT_EQ(Qlt_Initialize(), kQltInitialized);

  const xml::Document combo = Load(host / "ComboData.tbl");
  EXPECT_EQ(Count(combo, "/ComboData/Item[@name='twice']"), 1u);
  EXPECT_EQ(Count(combo, "/ComboData/Item[@name='\\']"), 1u) << "a backslash name is one name like any other";
  const xml::Node al = combo.selectSingleNode(std::string_view("/ComboData/Item[@name='al']"));
  ASSERT_TRUE(al);
  EXPECT_EQ(al.getAttribute(std::string_view("hissan")), u"1");
  EXPECT_TRUE(al.hasAttribute(std::string_view("type"))) << "kept even empty";
  EXPECT_FALSE(al.hasAttribute(std::string_view("caption")));
  ASSERT_TRUE(al.hasAttribute(std::string_view("codeindex")));
  const int index = std::atoi(text::Utf16ToUtf8(al.getAttribute(std::string_view("codeindex"))).c_str());
  EXPECT_STREQ(pCodeDatas[index].entityName, "alpha");
  const std::string comboText = ReadBytes(host / "ComboData.tbl");
  EXPECT_NE(comboText.find("<ComboData>\n\t<Item id=\"0\" name=\"twice\"/>\n\t"), std::string::npos);
  EXPECT_NE(comboText.find("/>\n</ComboData>"), std::string::npos);

  const xml::Document menu = Load(host / "CodeMenu.tbl");
  const xml::Node units = menu.selectSingleNode(std::string_view("/menulist/group[@name='単位']"));
  ASSERT_TRUE(units);
  EXPECT_EQ(units.selectNodes(std::string_view("group[@type='unit']")).length(), 2u) << "\"it's\" once, and その他";
  EXPECT_EQ(units.selectNodes(std::string_view("group[@name=\"it's\"]/item")).length(), 2u);
  const xml::Node u3 = units.selectSingleNode(std::string_view("group[@name='その他']/item"));
  ASSERT_TRUE(u3);
  EXPECT_EQ(u3.getAttribute(std::string_view("code")), u"u3");
  EXPECT_EQ(u3.getAttribute(std::string_view("comment")), u"three");
  EXPECT_EQ(u3.getAttribute(std::string_view("extraentity")), u"u3");
  EXPECT_EQ(u3.getAttribute(std::string_view("type")), u"unit");

  const xml::Document table = ExtraEntityDocument();
  const xml::Node rewritten = table.selectSingleNode(std::string_view("//command[@name='e']/MathUnit[@entity2='alpha']"));
  ASSERT_TRUE(rewritten);
  EXPECT_FALSE(rewritten.hasAttribute(std::string_view("entity")));
  ASSERT_TRUE(rewritten.lastChild());
  EXPECT_EQ(rewritten.lastChild().nodeType(), xml::NodeType::EntityReference);
  EXPECT_EQ(rewritten.lastChild().nodeName(), u"alpha");
  EXPECT_TRUE(table.selectSingleNode(std::string_view("//command[@name='e']/MathUnit[@entity='1']")));
}

TEST(LibraryStart, VersionSettingReadAtStartAndWrittenAtExit) {
  const struct {
    const char* stored;  // nullptr: no Quorlet.ini
    int read;
    const char* written;
  } cases[] = {{nullptr, 260, "2.6"}, {"", 260, "2.6"},     {"2.45", 240, "2.4"}, {"2.5", 250, "2.5"},
               {"2.55", 250, "2.5"},  {"3.0", 260, "2.6"},  {"abc", 260, "2.6"}, {"2.4", 240, "2.4"}};
  for (const auto& c : cases) {
    Host host("version");
    if (c.stored != nullptr) WriteBytes(host / "Quorlet.ini", std::string("[OML]\r\nVersion=") + c.stored + "\r\n");
    ASSERT_TRUE(host.Attach());
    EXPECT_EQ(Qlt_GetCurrentOmlVersion(), c.read) << (c.stored ? c.stored : "(no file)");
    EXPECT_EQ(Qlt_SetCurrentOmlVersion(300), 0) << "refused";
    EXPECT_EQ(Qlt_GetCurrentOmlVersion(), c.read);
    host.Detach();
    EXPECT_EQ(IniVersion(host), c.written) << (c.stored ? c.stored : "(no file)");
  }
}

// The word-division mark's type and colour of the user's settings are the ones drawn, and
// a change the user makes is kept for the next start.
TEST(LibraryStart, WordDivisionMarkTypeAndColourAreDrawnAndKept) {
  Host host("wakachigaki");
  profile::UserRegistry store = profile::UserRegistry::ForApplication(u"Brisvale", kQuorlexProfileName);
  store.SetDword(u"Settings", u"WakachigakiType", 51);
  store.SetString(u"Settings", u"WakachigakiColor", u"0x112233");
  ASSERT_TRUE(host.Attach());
  EXPECT_EQ(GetWakachigakiMarkType(), 3);
  EXPECT_EQ(GetWakachigakiColor(), RGB(0x11, 0x22, 0x33));
  SetWakachigakiType(10);
  SetWakachigakiColor(RGB(0xAA, 0xBB, 0xCC));
  EXPECT_EQ(store.GetDword(u"Settings", u"WakachigakiType"), std::optional<DWORD>(2));
  EXPECT_EQ(store.GetString(u"Settings", u"WakachigakiColor"), std::optional<std::u16string>(u"0xAABBCC"));
  host.Detach();
  EXPECT_EQ(GetWakachigakiMarkType(), 1) << "the default again without the library";
  ASSERT_TRUE(host.Attach());
  EXPECT_EQ(GetWakachigakiMarkType(), 2);
  EXPECT_EQ(GetWakachigakiColor(), RGB(0xAA, 0xBB, 0xCC));
  host.Detach();
  // A colour text that is no colour gives the default green.
  for (const char16_t* bad : {u"green", u"0x1234567", u"0x", u"112233"}) {
    store.SetString(u"Settings", u"WakachigakiColor", bad);
    ASSERT_TRUE(host.Attach());
    EXPECT_EQ(GetWakachigakiColor(), RGB(0x00, 0xA2, 0x00)) << text::Utf16ToUtf8(bad);
    host.Detach();
  }
  store.DeleteValue(u"Settings", u"WakachigakiType");
  store.DeleteValue(u"Settings", u"WakachigakiColor");
}

TEST(LibraryStart, AttachSetsUpWindowsClipboardHooksFontsAndUserValues) {
  Host host("setup");
  fs::create_directories(host / "fonts");
  fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", host / "fonts" / "Mono.TTF");
  WriteBytes(host / "fonts" / "notes.txt", "not a font");
  const struct {
    DWORD stored;
    int type;
  } wakachigaki[] = {{51, 3}, {5, 5}, {8, 8}};
  for (const auto& c : wakachigaki) {
    profile::UserRegistry::ForApplication(u"Brisvale", kQuorlexProfileName).SetDword(u"Settings", u"WakachigakiType", c.stored);
    ASSERT_TRUE(host.Attach());
    EXPECT_EQ(Quorlet().wakachigakiType, c.type) << c.stored;
    host.Detach();
  }

  ASSERT_TRUE(host.Attach());
  const QuorletContext& q = Quorlet();
  EXPECT_EQ(q.fontsAdded, 1);
  EXPECT_TRUE(q.controlClassesRegistered);
  WNDCLASSEXW registered;
  EXPECT_NE(GetClassInfoExW(EditControlInstance(), kEditControlClassName, &registered), 0);
  EXPECT_NE(GetClassInfoExW(EditControlInstance(), kMathViewClassName, &registered), 0)
      << "host programs can make math views once the library has started";
  EXPECT_NE(q.omlDataFormat, 0u);
  EXPECT_NE(q.omlDataFormat, q.omlDataFormatUnicode);
  EXPECT_EQ(RegisterClipboardFormatW(u"csv"), q.csvFormat);
  EXPECT_TRUE(GetTableReadingHooks().buildTabTableFromCells) << "tables read as tables without any test's help";
  EXPECT_FALSE(q.ocrAvailable);
  EXPECT_EQ(QuorletLibraryFolder(), host.Folder());
  EXPECT_EQ(fs::path(Qlt_GetOrvaneDocFileName()).parent_path(), host.Folder());
  EXPECT_TRUE(IsSpeechStarted()) << "the controls speak once the library has started";

  host.Detach();
  EXPECT_FALSE(IsSpeechStarted());
  EXPECT_EQ(GetClassInfoExW(EditControlInstance(), kEditControlClassName, &registered), 0);
  EXPECT_EQ(GetClassInfoExW(EditControlInstance(), kMathViewClassName, &registered), 0);
  EXPECT_FALSE(GetTableReadingHooks().buildTabTableFromCells);
  EXPECT_TRUE(QuorletLibraryFolder().empty());
  profile::UserRegistry::ForApplication(u"Brisvale", kQuorlexProfileName).DeleteKey(u"Settings");
}

TEST(LibraryStart, OptionalLibrariesAreAllOrNothing) {
  Host host("optional");
  ASSERT_TRUE(host.Attach());
  // None of them here: every forwarder answers "none".
  EXPECT_EQ(CallGetClustra(u"ab"), nullptr);
  ClustraRecord* untouched = reinterpret_cast<ClustraRecord*>(0x10);
  EXPECT_EQ(CallFreeClustra(&untouched), 0);
  EXPECT_EQ(untouched, reinterpret_cast<ClustraRecord*>(0x10));
  std::u16string text = u"kept";
  EXPECT_EQ(CallKXRESAPIGetResourceTextW(u"a/b", &text), 0);
  EXPECT_EQ(text, u"kept");
  EXPECT_EQ(CallYomizaGetYomi("x"), nullptr);
  EXPECT_EQ(CallYomizaIsEnable(), 0);
  host.Detach();

  // A complete cluster library is bound and forwarded to; an OCR library that lacks an
  // entry is refused for good and never called.
  fs::copy_file(STUB_CLUSTRA_MODULE, host / "libClustra.so");
  fs::copy_file(STUB_OML25_MODULE, host / "libOML25.so");
  ASSERT_TRUE(host.Attach());
  ClustraRecord* record = CallGetClustra(u"ab");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->count, 2);
  EXPECT_EQ(CallFreeClustra(&record), 1);
  EXPECT_EQ(record, nullptr);
  xml::Node document;
  EXPECT_EQ(CallOML25UnOcrOml(&document), 0);
  EXPECT_FALSE(LoadOML25Library(host.Folder(), true)) << "a partial binding is never success";
  UnbindOptionalLibraries();
  ui::ScriptedMessageBoxPresenter boxes;
  ui::ScopedMessageBoxPresenter scope(boxes);
  boxes.Answer(IDOK);
  EXPECT_FALSE(LoadOML25Library(host.Folder(), false));
  ASSERT_EQ(boxes.Asked().size(), 1u);
  const std::string shown = text::Utf16ToUtf8(boxes.Asked()[0].text);
  EXPECT_EQ(shown.rfind("IMPORT ERROR\n", 0), 0u) << shown;
  EXPECT_NE(shown.find("\nName=OML25_SetSheetInfo\nIndex=14"), std::string::npos) << shown;
  EXPECT_FALSE(LoadOML25Library(host.Folder(), false));
  EXPECT_EQ(boxes.Asked().size(), 1u) << "decided once";
  EXPECT_EQ(CallOML25UnOcrOml(&document), 0);
}

}  // namespace
