// The per-user store that replaces the registry, and the application profile on top.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>

#include "platform/profile/AppProfile.h"
#include "platform/profile/PrivateProfile.h"
#include "platform/profile/UserRegistry.h"
#include "platform/text/Encoding.h"
#include "tests/platform/profile/ProfileTestFiles.h"

namespace {

using namespace profile_test;
using profile::AppProfile;
using profile::CProfileScope;
using profile::RegistryType;
using profile::RegistryValue;
using profile::UserRegistry;

// Each test gets its own configuration home.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // FreshFolder empties the test's folder and the INI cache but does not make "config", so the
    // first write of a store has to create the folders above its file.
    home_ = FreshFolder() / "config";
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Copied into a string because a later setenv may invalidate the pointer getenv gave. An empty
    // optional means the variable was not set, which differs from being set to an empty text.
    saved_ = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv("XDG_CONFIG_HOME", home_.c_str(), 1);
  }
  void TearDown() override {
    // The environment belongs to the whole process, so the old value is put back for the tests
    // that follow, and a variable that was not set is removed rather than left empty.
    if (saved_) ::setenv("XDG_CONFIG_HOME", saved_->c_str(), 1);
    else ::unsetenv("XDG_CONFIG_HOME");
  }
  std::filesystem::path home_;
  std::optional<std::string> saved_;
};

// The type stays at RegistryValue's default; the tests compare whole values, so that default has
// to match what the store reads back for a text.
RegistryValue Text(std::u16string name, std::u16string text) {
  RegistryValue v;
  v.name = std::move(name);
  v.text = std::move(text);
  return v;
}
RegistryValue Binary(std::u16string name, std::vector<BYTE> bytes) {
  RegistryValue v;
  v.name = std::move(name);
  v.type = RegistryType::Binary;
  v.bytes = std::move(bytes);
  return v;
}

// Twelve COLORREFs of four bytes each, lowest byte first, 48 bytes in all. Red falls by 20 a step
// and ends at 255 - 220 = 35, so no component leaves the range of a byte.
std::vector<BYTE> TwelveColours() {
  std::vector<BYTE> bytes;
  for (COLORREF c = 0; c < 12; ++c) {
    // For c = 5 this is RGB(155, 35, 0), stored as 9B 23 00 00; the others have a blue part from
    // 0x80 up, so the data mixes zero bytes with bytes above 0x7F.
    COLORREF colour = RGB(255 - c * 20, c * 7, c == 5 ? 0 : 0x80 + c);
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<BYTE>(colour >> (8 * i)));
  }
  return bytes;
}

TEST_F(StoreTest, EveryValueRoundTripsThroughTheFile) {
  // Values that a plain "name=value" line could lose or misread: outer blanks, quotes, texts that
  // look like typed data, line breaks, and names holding "=", ";" or "[". The names must stay
  // distinct, and their order is the order EnumValues is expected to give.
  const RegistryValue values[] = {
      Text(u"Oml Version", u"2.5"),
      Text(u"Empty", u""),
      Text(u"Blanks", u"  lead and trail\t"),
      Text(u"Quote", u"\"quoted\" text"),
      Text(u"LooksTyped", u"dword:00000001"),
      Text(u"LooksHex", u"HEX:ff"),
      Text(u"Lines", u"a\r\nb\x07\\x41"),
      Text(u"Path", u"C:\\\u8868\\x \u00e9 \U0001F600"),
      Text(u"", u"empty name"),
      Text(u"a=b", u"name with equals"),
      Text(u";semi", u"1"),
      Text(u"[bracket", u"2"),
      Text(u" padded ", u"3"),
      Text(u"\"q\"", u"4"),
      Binary(u"Colors", TwelveColours()),
      Binary(u"NoBytes", {}),
  };
  UserRegistry store = UserRegistry::ForApplication(u"Brisvale", u"Sayvane");
  EXPECT_EQ(store.file(), home_ / "Brisvale" / "Sayvane.ini");
  for (const RegistryValue& v : values) ASSERT_TRUE(store.SetValue(u"Settings", v)) << "write";
  // Emptying the cache makes the reads below depend on what reached the file, not on what the
  // writes left in memory.
  profile::IniCache::Clear();
  for (const RegistryValue& v : values) {
    // Read with "settings" though written with "Settings": key names match without regard to case.
    auto read = store.GetValue(u"settings", v.name);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, v);
  }
  auto listed = store.EnumValues(u"Settings");
  // The counts must agree before the loop runs, since it indexes values by the length of the
  // listing.
  ASSERT_EQ(listed.size(), std::size(values));
  for (std::size_t i = 0; i < listed.size(); ++i) EXPECT_EQ(listed[i], values[i]);
}

// Numbers are written as plain numbers and read back whatever their sign; the file is
// UTF-8 with plain "name=value" lines.
TEST_F(StoreTest, FileIsUtf8WithPlainNumbers) {
  UserRegistry store = UserRegistry::ForApplication(u"Brisvale", u"Sayvane");
  ASSERT_TRUE(store.SetDword(u"Settings", u"DisplayLevel", 4));
  // A DWORD is written as a signed 32-bit number, so 0xFFFFFFFF appears as -1 in the file and
  // reads back as 0xFFFFFFFF.
  ASSERT_TRUE(store.SetDword(u"Settings", u"Max", 0xFFFFFFFF));
  ASSERT_TRUE(store.SetString(u"Settings", u"Oml Version", u"2.6"));
  ASSERT_TRUE(store.SetString(u"Settings", u"Name", u"表 \U0001F600"));
  ASSERT_TRUE(store.SetBinary(u"Settings\\ChooseColor", u"RGB", std::vector<BYTE>{0xFF, 0x00, 0x7F}));
  // The exact bytes matter: a UTF-8 mark first, CRLF line ends, bytes as comma-separated hex pairs
  // after "hex:", and a subkey as a section of its own named by its full path.
  EXPECT_EQ(ReadBytes(home_ / "Brisvale" / "Sayvane.ini"),
            "\xEF\xBB\xBF[Settings]\r\nDisplayLevel=4\r\nMax=-1\r\nOml Version=2.6\r\nName=\xE8\xA1\xA8 \xF0\x9F\x98\x80\r\n"
            "[Settings\\ChooseColor]\r\nRGB=hex:ff,00,7f\r\n");
  profile::IniCache::Clear();
  EXPECT_EQ(store.GetDword(u"Settings", u"DisplayLevel"), 4u);
  EXPECT_EQ(store.GetDword(u"Settings", u"Max"), 0xFFFFFFFFu);
  EXPECT_EQ(store.GetString(u"Settings", u"Name"), u"表 \U0001F600");
  AppProfile settings(u"Sayvane", u"Sayvane");
  // The same maker and application name lead AppProfile to the file the store has just written, so
  // -1 has to come back instead of the default 7.
  settings.SetRegistryKey(u"Brisvale");
  EXPECT_EQ(settings.GetProfileInt(u"Settings", u"Max", 7), -1);
  // None of these reads as a DWORD: a fraction, 2^32 (one above the largest unsigned value), -2^31
  // - 1 (one below the smallest signed one), digits followed by a letter, and an empty text.
  for (const char16_t* notNumber : {u"2.6", u"4294967296", u"-2147483649", u"12a", u""}) {
    ASSERT_TRUE(store.SetString(u"Settings", u"Text", notNumber));
    EXPECT_FALSE(store.GetDword(u"Settings", u"Text").has_value()) << text::Utf16ToUtf8(notNumber);
  }
}

// A file an earlier version wrote (UTF-16, "dword:" values) is read as it is and written
// back as UTF-8 with plain numbers at its first change.
TEST_F(StoreTest, AnEarlierUtf16FileWithDwordValuesIsReadAndRewrittenPlain) {
  std::filesystem::create_directories(home_ / "Brisvale");
  const std::u16string old =
      u"[Settings]\r\nDisplayLevel=dword:00000004\r\nOml Version=2.6\r\nNeg=dword:ffffffff\r\n"
      u"[Settings\\ChooseColor]\r\nRGB=hex:ff,00,7f\r\n";
  // Utf16LeBytes adds no byte order mark, so FF FE is put in front by hand. The folder was made
  // above because WriteBytes does not create it.
  WriteBytes(home_ / "Brisvale" / "Sayvane.ini", "\xFF\xFE" + Utf16LeBytes(old));
  UserRegistry store = UserRegistry::ForApplication(u"Brisvale", u"Sayvane");
  EXPECT_EQ(store.GetDword(u"Settings", u"DisplayLevel"), 4u);
  EXPECT_EQ(store.GetString(u"Settings", u"Oml Version"), u"2.6");
  ASSERT_TRUE(store.SetString(u"Settings", u"Language", u"English"));
  // One SetString converts the whole file, untouched entries included: dword:00000004 becomes 4
  // and dword:ffffffff becomes -1. The new entry goes to the end of its own section, ahead of the
  // subkey's section.
  EXPECT_EQ(ReadBytes(home_ / "Brisvale" / "Sayvane.ini"),
            "\xEF\xBB\xBF[Settings]\r\nDisplayLevel=4\r\nOml Version=2.6\r\nNeg=-1\r\nLanguage=English\r\n"
            "[Settings\\ChooseColor]\r\nRGB=hex:ff,00,7f\r\n");
  profile::IniCache::Clear();
  EXPECT_EQ(store.GetDword(u"Settings", u"Neg"), 0xFFFFFFFFu);
  EXPECT_EQ(store.GetBinary(u"Settings\\ChooseColor", u"RGB"), (std::vector<BYTE>{0xFF, 0x00, 0x7F}));
}

// A temporary file an interrupted write of the settings left goes with the next write;
// one just begun stays.
TEST_F(StoreTest, TheNextWriteRemovesTheTemporaryFileOfAnInterruptedOne) {
  namespace fs = std::filesystem;
  const fs::path folder = home_ / "Brisvale";
  fs::create_directories(folder);
  WriteBytes(folder / ".~svQ1w2E3", "half");
  // Both leftovers follow the same name pattern and differ in age: this one is set back five
  // minutes, while the second keeps its fresh time and so may belong to a write still going on.
  fs::last_write_time(folder / ".~svQ1w2E3", fs::file_time_type::clock::now() - std::chrono::minutes(5));
  WriteBytes(folder / ".~svR4t5Y6", "being written");
  UserRegistry store = UserRegistry::ForApplication(u"Brisvale", u"Sayvane");
  ASSERT_TRUE(store.SetString(u"Settings", u"Language", u"English"));
  EXPECT_FALSE(fs::exists(folder / ".~svQ1w2E3"));
  EXPECT_TRUE(fs::exists(folder / ".~svR4t5Y6"));
}

TEST_F(StoreTest, TypesNamesAndHandEdits) {
  std::filesystem::create_directories(home_ / "Brisvale");
  // Lines as a person might type them: blanks around "=", malformed typed data, a name given twice
  // and a line without "=".
  WriteBytes(home_ / "Brisvale" / "Sayvane.ini",
             "[Settings]\r\nPlain = 2.5\r\nBad=dword:zz\r\nOdd=hex:f\r\nGood=DWORD:1F\r\nGood=dword:2\r\nBare\r\n");
  UserRegistry store = UserRegistry::ForApplication(u"Brisvale", u"Sayvane");
  EXPECT_EQ(store.GetString(u"Settings", u"plain"), u"2.5");
  // Data that does not parse after its prefix stays a text, prefix included: "zz" is not
  // hexadecimal and "f" is only half a byte.
  EXPECT_EQ(store.GetString(u"Settings", u"Bad"), u"dword:zz");
  EXPECT_EQ(store.GetString(u"Settings", u"Odd"), u"hex:f");
  // The first of two equal names wins, and the prefix is read in any case: DWORD:1F gives 31, not
  // the 2 of the second line.
  EXPECT_EQ(store.GetDword(u"Settings", u"good"), 0x1Fu);
  EXPECT_FALSE(store.GetDword(u"Settings", u"Plain").has_value());  // a text is not a number
  EXPECT_FALSE(store.GetString(u"Settings", u"Good").has_value());
  EXPECT_FALSE(store.GetValue(u"Settings", u"Bare").has_value());
  // Plain, Bad, Odd and Good; the second Good is not listed again and Bare, having no "=", is no
  // value.
  EXPECT_EQ(store.EnumValues(u"Settings").size(), 4u);
  // Overwriting keeps the name as first spelled; the file becomes UTF-8 with plain numbers.
  ASSERT_TRUE(store.SetDword(u"Settings", u"GOOD", 7));
  // Only the first Good takes the new 7. The second is kept and merely changes from dword:2 to 2,
  // and the malformed lines, the blanks around "=" and Bare survive the rewrite as they were.
  EXPECT_EQ(ReadBytes(home_ / "Brisvale" / "Sayvane.ini"),
            "\xEF\xBB\xBF[Settings]\r\nPlain = 2.5\r\nBad=dword:zz\r\nOdd=hex:f\r\nGood=7\r\nGood=2\r\nBare\r\n");
}

TEST_F(StoreTest, KeysEnumerateAndDeleteWithEverythingBelow) {
  UserRegistry store = UserRegistry::ForApplication(u"Brisvale", u"Quorlet");
  ASSERT_TRUE(store.SetString(u"Settings\\AnchorSetting\\URL", u"Url001", u"http://a"));
  ASSERT_TRUE(store.SetDword(u"Settings\\PhraseInsert", u"SelectIndex", 3));
  // Other case and a trailing backslash still mean the same key, so this adds to the existing
  // "Settings" instead of making a second one.
  ASSERT_TRUE(store.SetString(u"SETTINGS\\MessageBox\\", u"PhraseListItemReplace", u"yes"));
  ASSERT_TRUE(store.CreateKey(u"Window"));
  // Nothing was written directly into "Settings"; it is listed because of the keys below it, while
  // "Window" is listed although it holds no values.
  EXPECT_EQ(store.EnumKeys(u""), (std::vector<std::u16string>{u"Settings", u"Window"}));
  // Only direct children are given, so AnchorSetting appears without its URL, in the order they
  // were first written.
  EXPECT_EQ(store.EnumKeys(u"settings"),
            (std::vector<std::u16string>{u"AnchorSetting", u"PhraseInsert", u"MessageBox"}));
  EXPECT_TRUE(store.KeyExists(u"Settings"));  // exists through the keys below it
  EXPECT_TRUE(store.KeyExists(u"window"));
  // A key's path must match up to a backslash or its end; sharing the first letters with
  // "Settings" is not enough.
  EXPECT_FALSE(store.KeyExists(u"Sett"));

  ASSERT_TRUE(store.DeleteValue(u"Settings\\MessageBox", u"phraselistitemreplace"));
  // The first deletion already removed the value, whatever the case of its name, so the second
  // finds nothing and returns false.
  EXPECT_FALSE(store.DeleteValue(u"Settings\\MessageBox", u"PhraseListItemReplace"));
  EXPECT_TRUE(store.EnumValues(u"Settings\\MessageBox").empty());

  ASSERT_TRUE(store.DeleteKey(u"Settings"));
  EXPECT_FALSE(store.KeyExists(u"Settings\\PhraseInsert"));
  EXPECT_EQ(store.EnumKeys(u""), (std::vector<std::u16string>{u"Window"}));
  EXPECT_FALSE(store.DeleteKey(u"Settings"));
  // The empty path, which EnumKeys takes as the root, is refused for deletion.
  EXPECT_FALSE(store.DeleteKey(u""));
}

TEST_F(StoreTest, IniNamesWithoutFolderLieInTheMakersConfigFolder) {
  // Unlike the store, which makes its folders itself, the private profile call fails while the
  // maker's folder does not exist.
  EXPECT_FALSE(WritePrivateProfileStringW(u"S", u"k", u"v", u"rel.ini"));  // no folder yet: not created
  std::filesystem::create_directories(home_ / "Brisvale");
  ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"k", u"v", u"rel.ini"));
  // A new file written through this call starts without the UTF-8 mark that the store's files
  // carry.
  EXPECT_EQ(ReadBytes(home_ / "Brisvale" / "rel.ini"), "[S]\r\nk=v\r\n");
}

TEST_F(StoreTest, UnsafeNamesGiveNoFile) {
  // A parent folder as key, a path as name and an empty key. Each gives an empty file path, after
  // which writes fail and reads find nothing. The first element spells out std::pair so that the
  // other braces can convert to its type.
  for (auto [key, name] : {std::pair{u"..", u"Sayvane"}, {u"Brisvale", u"../x"}, {u"", u"Sayvane"}}) {
    UserRegistry store = UserRegistry::ForApplication(key, name);
    EXPECT_TRUE(store.file().empty());
    EXPECT_FALSE(store.SetDword(u"Settings", u"x", 1));
    EXPECT_FALSE(store.GetDword(u"Settings", u"x").has_value());
  }
}

TEST_F(StoreTest, AppProfileInRegistryMode) {
  AppProfile app(u"Sayvane", u"Sayvane");
  app.SetRegistryKey(u"Brisvale");
  EXPECT_EQ(app.GetProfileInt(u"Settings", u"VXR_KeyEchoMode", 1), 1u);
  ASSERT_TRUE(app.WriteProfileInt(u"Settings", u"VXR_ReadMode", 2));
  ASSERT_TRUE(app.WriteProfileInt(u"Settings", u"Negative", -1));
  ASSERT_TRUE(app.WriteProfileString(u"Settings", u"OxPath", u"/opt/ox"));
  const std::vector<BYTE> colours = TwelveColours();
  ASSERT_TRUE(app.WriteProfileBinary(u"Settings", u"Colors", colours.data(), static_cast<UINT>(colours.size())));
  profile::IniCache::Clear();
  EXPECT_EQ(app.GetProfileInt(u"Settings", u"VXR_ReadMode", 0), 2u);
  EXPECT_EQ(static_cast<int>(app.GetProfileInt(u"Settings", u"Negative", 0)), -1);
  EXPECT_EQ(app.GetProfileString(u"Settings", u"OxPath"), u"/opt/ox");
  EXPECT_EQ(app.GetProfileInt(u"Settings", u"OxPath", 9), 9u);  // wrong type reads as missing
  std::vector<BYTE> read;
  ASSERT_TRUE(app.GetProfileBinary(u"Settings", u"Colors", read));
  EXPECT_EQ(read, colours);
  // A failed binary read also empties the caller's vector, which still held the colours from the
  // read above.
  EXPECT_FALSE(app.GetProfileBinary(u"Settings", u"OxPath", read));
  EXPECT_TRUE(read.empty());

  // A null value deletes the entry, so the next read returns its default; below, a null entry name
  // deletes the whole section.
  ASSERT_TRUE(app.WriteProfileString(u"Settings", u"OxPath", nullptr));
  EXPECT_EQ(app.GetProfileString(u"Settings", u"OxPath", u"none"), u"none");
  ASSERT_TRUE(app.WriteProfileString(u"Settings", nullptr, nullptr));
  EXPECT_FALSE(app.Registry().KeyExists(u"Settings"));
  // Deleting a section that is already gone counts as success here, whereas
  // UserRegistry::DeleteKey returns false for a missing key.
  EXPECT_TRUE(app.WriteProfileString(u"Settings", nullptr, nullptr));  // already gone
}

// Several strings of a section in one change, in both modes: new and changed entries
// are written, and a change that changes nothing leaves the file as it was.
TEST_F(StoreTest, SeveralStringsOfASectionAreWrittenInOneChange) {
  // FreshFolder removes the whole test folder, home_ included, so it has to run before anything is
  // written.
  const auto ini = FreshFolder() / "Quorlet.ini";
  ::setenv("XDG_CONFIG_HOME", home_.c_str(), 1);  // FreshFolder cleared the test folder
  for (const bool registry : {true, false}) {
    AppProfile app(u"Sayvane", u"Sayvane");
    app.SetRegistryKey(u"Brisvale");
    if (!registry) app.UseIniFile(U16(ini));
    // Sets File2 beforehand, so the batch below holds a new entry, a changed one and an empty one.
    ASSERT_TRUE(app.WriteProfileString(u"Recent File List", u"File2", u"/old/b.oml"));
    const std::vector<std::pair<std::u16string, std::u16string>> entries{
        {u"File1", u"/new/a.oml"}, {u"File2", u"/new/b.oml"}, {u"File3", u""}};
    ASSERT_TRUE(app.WriteProfileStrings(u"Recent File List", entries));
    profile::IniCache::Clear();
    for (const auto& [entry, value] : entries) {
      // File3 must come back as an empty text and not as "none": an empty value is stored, not
      // treated as missing.
      EXPECT_EQ(app.GetProfileString(u"Recent File List", entry.c_str(), u"none"), value) << registry;
    }
    if (!registry) continue;
    const std::filesystem::path file = app.Registry().file();
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    ASSERT_TRUE(app.WriteProfileStrings(u"Recent File List", entries));
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    // Replacing the file through a temporary one would give the path a new inode, so an equal
    // inode shows that the second, identical batch did not replace it.
    EXPECT_EQ(after.st_ino, before.st_ino) << "rewritten without a change";
  }
}

TEST_F(StoreTest, AppProfileInIniModeAndTheProfileScope) {
  const auto ini = FreshFolder() / "Quorlet.ini";
  ::setenv("XDG_CONFIG_HOME", home_.c_str(), 1);  // FreshFolder cleared the test folder
  AppProfile app(u"Quorlet");
  app.SetRegistryKey(u"Brisvale");
  app.UseIniFile(U16(ini));
  ASSERT_FALSE(app.UsesRegistry());
  ASSERT_TRUE(app.WriteProfileInt(u"Settings", u"TableCreateCols", 3));
  ASSERT_TRUE(app.WriteProfileString(u"OML", u"Version", u"2.6"));
  const std::vector<BYTE> bytes{0x00, 0xAB, 0xFF};
  ASSERT_TRUE(app.WriteProfileBinary(u"Settings", u"Blob", bytes.data(), 3));
  // INI mode has its own format: no UTF-8 mark, and binary data as bare hex pairs, 00 AB FF
  // becoming 00abff without "hex:" or commas.
  EXPECT_EQ(ReadBytes(ini), "[Settings]\r\nTableCreateCols=3\r\nBlob=00abff\r\n[OML]\r\nVersion=2.6\r\n");
  EXPECT_EQ(app.GetProfileInt(u"Settings", u"TableCreateCols", 2), 3u);
  std::vector<BYTE> read;
  ASSERT_TRUE(app.GetProfileBinary(u"Settings", u"Blob", read));
  EXPECT_EQ(read, bytes);
  const std::u16string longText(10000, u'z');  // longer than the class library's 4096
  ASSERT_TRUE(app.WriteProfileString(u"Settings", u"Long", longText.c_str()));
  EXPECT_EQ(app.GetProfileString(u"Settings", u"Long"), longText);

  {
    // The scope puts app into registry mode although it was using an INI file. The null key leaves
    // "Brisvale" in force, as the read through ForApplication below confirms.
    CProfileScope scope(app, nullptr, u"Quorlex");
    EXPECT_TRUE(app.UsesRegistry());
    ASSERT_TRUE(app.WriteProfileInt(u"Settings", u"WakachigakiType", 51));
    {
      // Without a name the inner scope goes back to "Quorlet", not to the outer scope's "Quorlex";
      // the two writes therefore land in different files.
      CProfileScope inner(app);  // default key and the module's name
      ASSERT_TRUE(app.WriteProfileInt(u"Settings\\PhraseInsert", u"SelectIndex", 4));
    }
    EXPECT_EQ(app.profileName(), u"Quorlex");
  }
  EXPECT_FALSE(app.UsesRegistry());
  // Leaving the outer scope restores both the mode and the profile name, which in INI mode is the
  // path of the file.
  EXPECT_EQ(app.profileName(), U16(ini));
  EXPECT_EQ(UserRegistry::ForApplication(u"Brisvale", u"Quorlex").GetDword(u"Settings", u"WakachigakiType"), 51u);
  EXPECT_EQ(UserRegistry::ForApplication(u"Brisvale", u"Quorlet").GetDword(u"Settings\\PhraseInsert", u"SelectIndex"),
            4u);
  EXPECT_EQ(app.GetProfileInt(u"Settings", u"WakachigakiType", 1), 1u);  // not in the INI file

  try {
    CProfileScope scope(app);
    // Unwinding destroys the scope, so app must be back in INI mode after the catch.
    throw std::runtime_error("leave early");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(app.UsesRegistry());
}

}  // namespace
