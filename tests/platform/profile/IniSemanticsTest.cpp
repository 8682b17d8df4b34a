// The reading rules of INI files, as the Windows profile functions apply them.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/profile/IniFile.h"
#include "platform/profile/PrivateProfile.h"
#include "tests/platform/profile/ProfileTestFiles.h"

namespace {

using namespace profile_test;

// A hand-written file holding every kind of line the rules distinguish.
const std::string kGolden =
    "; leading comment\r\n"
    "orphan=before any section\r\n"
    "[General]\r\n"
    "Name = Value  \r\n"
    "  Spaced   =  \tpadded value\t\r\n"
    "Quoted=\"in quotes\"\r\n"
    "Single='single'\r\n"
    "Half=\"open\r\n"
    "Mixed=\"a'\r\n"
    "Empty=\r\n"
    "NoEquals\r\n"
    "a=b=c\r\n"
    " =nokey\r\n"
    ";hidden=comment\r\n"
    "  ;indented=comment\r\n"
    "Dup=first\r\n"
    "DUP=second\r\n"
    "Ctrl=x\x07y\x01\r\n"
    "Lf=unix line\n"
    "Cr=two returns\r\r\n"
    "\r\n"
    "[ Padded Name ]  trailing text\r\n"
    "k=v\r\n"
    "[Broken\r\n"
    "after=still padded section\r\n"
    "[general]\r\n"
    "Name=from second section\r\n"
    "Only2=x\r\n"
    "[Bra]ckets]\r\n"
    "in=brackets\r\n"
    "[Last]\r\n"
    "Tail=no newline at end";

struct LookupCase {
  const char16_t* section;
  const char16_t* key;
  std::u16string expected;
};

// SetUp runs before every TEST_F, so each test starts from a newly written golden file.
class IniSemantics : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = FreshFolder() / "golden.ini";
    WriteBytes(file_, kGolden);
    path_ = U16(file_);
  }
  // The marker default matches no value in the file, which keeps a missing key apart from an empty
  // value. The string is built from the returned count and not up to the NUL, so a wrong count
  // fails the comparison as well.
  std::u16string Get(const char16_t* section, const char16_t* key, const char16_t* def = u"<default>") {
    char16_t buffer[256];
    DWORD n = GetPrivateProfileStringW(section, key, def, buffer, 256, path_.c_str());
    return std::u16string(buffer, n);
  }
  std::filesystem::path file_;
  std::u16string path_;
};

TEST_F(IniSemantics, KeyReadsFollowTheGoldenTable) {
  const LookupCase cases[] = {
      {u"General", u"Name", u"Value"},
      {u"GENERAL", u"name", u"Value"},             // names compare without case
      {u"  General ", u" Name\t", u"Value"},        // caller's names lose their blanks
      {u"General", u"Spaced", u"padded value"},     // blanks around the first "=" dropped
      {u"General", u"Quoted", u"in quotes"},        // quotes stripped on key reads
      {u"General", u"Single", u"single"},
      {u"General", u"Half", u"\"open"},             // unbalanced quote kept
      {u"General", u"Mixed", u"\"a'"},
      {u"General", u"Empty", u""},                  // present but empty: not the default
      {u"General", u"NoEquals", u"<default>"},      // key without "=" reads as missing
      {u"General", u"a", u"b=c"},                   // split at the first "="
      {u"General", u";hidden", u"<default>"},       // comments are never delivered
      {u"General", u"Dup", u"first"},               // first matching key wins
      {u"General", u"Ctrl", u"x\u0007y\u0001"},     // raw control characters kept
      {u"General", u"Lf", u"unix line"},
      {u"General", u"Cr", u"two returns\r"},        // only the line end's CR is removed
      {u"General", u"Only2", u"<default>"},         // only the first matching section
      {u"Padded Name", u"k", u"v"},
      {u"Padded Name", u"after", u"still padded section"},  // "[Broken" is skipped
      {u"Bra]ckets", u"in", u"brackets"},           // the name ends at the last "]"
      {u"Last", u"Tail", u"no newline at end"},
      {u"", u"orphan", u"<default>"},               // lines before any section
      {u"Missing", u"x", u"<default>"},
  };
  // c has to stay a reference: the case number in the message is its distance from the start of
  // the array.
  for (const LookupCase& c : cases)
    EXPECT_EQ(Get(c.section, c.key), c.expected) << "case " << (&c - cases);
}

TEST_F(IniSemantics, DefaultLosesTrailingSpacesAndNullIsEmpty) {
  EXPECT_EQ(Get(u"Missing", u"x", u"  def  "), u"  def");
  EXPECT_EQ(Get(u"Missing", u"x", nullptr), u"");
}

TEST_F(IniSemantics, ListsSectionNamesKeysAndLines) {
  char16_t buffer[512];
  DWORD n = GetPrivateProfileSectionNamesW(buffer, 512, path_.c_str());
  // The returned count takes in the NUL after each name but not the one that closes the list,
  // hence n + 1. "General" and "general" are both listed although lookups treat them as one name,
  // and "[Broken" is absent for want of a closing bracket.
  EXPECT_EQ(std::u16string(buffer, n + 1), List({u"General", u"Padded Name", u"general", u"Bra]ckets", u"Last"}));

  // A null key lists the keys of the first matching section only, so Only2 is not there. Comment
  // lines and the line with a blank key are left out, while NoEquals and both spellings of Dup are
  // kept.
  n = GetPrivateProfileStringW(u"general", nullptr, u"def", buffer, 512, path_.c_str());
  EXPECT_EQ(std::u16string(buffer, n + 1), List({u"Name", u"Spaced", u"Quoted", u"Single", u"Half", u"Mixed", u"Empty",
                                                 u"NoEquals", u"a", u"Dup", u"DUP", u"Ctrl", u"Lf", u"Cr"}));

  // A null key on a missing section gives the default.
  n = GetPrivateProfileStringW(u"Missing", nullptr, u"def", buffer, 512, path_.c_str());
  EXPECT_EQ(std::u16string(buffer, n), u"def");

  // Whole-section reads keep quotes and deliver key-only lines as they are.
  n = GetPrivateProfileSectionW(u"GENERAL", buffer, 512, path_.c_str());
  // Blanks around the first "=" are dropped here too, giving "Name=Value" from "Name = Value  ",
  // while a=b=c stays whole.
  EXPECT_EQ(std::u16string(buffer, n + 1),
            List({u"Name=Value", u"Spaced=padded value", u"Quoted=\"in quotes\"", u"Single='single'", u"Half=\"open",
                  u"Mixed=\"a'", u"Empty=", u"NoEquals", u"a=b=c", u"Dup=first", u"DUP=second",
                  u"Ctrl=x\u0007y\u0001", u"Lf=unix line", u"Cr=two returns\r"}));
}

TEST(IniEncodings, Utf16AndUtf8FilesReadByTheSameRules) {
  auto dir = FreshFolder();
  const std::u16string text = u"[設定]\r\n名前 = \"値 é 😀\"\r\nＫｅｙ=full width\r\nКлюч=cyrillic\r\n";
  WriteBytes(dir / "wide.ini", "\xFF\xFE" + Utf16LeBytes(text));
  WriteBytes(dir / "utf8.ini", "\xEF\xBB\xBF[設定]\r\n名前 = \"値 é 😀\"\r\n");
  // CP932: 設定 = 90 DD 92 E8, 名前 = 96 BC 91 4F, 値 = 92 6C, 表 = 95 5C (trail byte "\").
  WriteBytes(dir / "ansi.ini", "[\x90\xDD\x92\xE8]\r\n\x96\xBC\x91\x4F=\x92\x6C\x95\x5C\r\n");
  char16_t buffer[64];
  for (const char* name : {"wide.ini", "utf8.ini"}) {
    DWORD n = GetPrivateProfileStringW(u"設定", u"名前", u"", buffer, 64, U16(dir / name).c_str());
    EXPECT_EQ(std::u16string(buffer, n), u"値 é 😀") << name;
  }
  // Letters beyond ASCII compare without case too.
  DWORD n = GetPrivateProfileStringW(u"設定", u"ｋＥＹ", u"", buffer, 64, U16(dir / "wide.ini").c_str());
  EXPECT_EQ(std::u16string(buffer, n), u"full width");
  n = GetPrivateProfileStringW(u"設定", u"КЛЮЧ", u"", buffer, 64, U16(dir / "wide.ini").c_str());
  EXPECT_EQ(std::u16string(buffer, n), u"cyrillic");
  // This file has no byte order mark and is read as CP932. The value's last byte, 5C, belongs to
  // the two-byte 表 and must not be taken for a backslash: 92 6C 95 5C gives two characters.
  n = GetPrivateProfileStringW(u"設定", u"名前", u"", buffer, 64, U16(dir / "ansi.ini").c_str());
  EXPECT_EQ(std::u16string(buffer, n), u"値表");
}

TEST(IniEncodings, BrokenBytesNeverCrash) {
  auto dir = FreshFolder();
  // Inputs with embedded NULs carry an explicit length, since a plain literal would end at the
  // first NUL. The 19 bytes of the first are a two-byte mark, eight whole UTF-16 units and one
  // stray byte.
  const std::string inputs[] = {
      std::string("\xFF\xFE[\0a\0]\0\r\0\n\0k\0=\0v\0\x01", 19),  // odd UTF-16 length
      "\xFF\xFE",                                                 // BOM only
      "[a]\r\nk=\x82\r\n\x81",                                    // truncated CP932
      std::string("[a]\r\nk=v\0w\r\n", 12),                       // NUL inside a value
      "",
  };
  char16_t buffer[16];
  for (const std::string& bytes : inputs) {
    WriteBytes(dir / "bad.ini", bytes);
    // All inputs reuse one path, so the cache is emptied before each read to keep an earlier parse
    // from answering for the new bytes.
    profile::IniCache::Clear();
    GetPrivateProfileStringW(u"a", u"k", u"", buffer, 16, U16(dir / "bad.ini").c_str());
    GetPrivateProfileSectionNamesW(buffer, 16, U16(dir / "bad.ini").c_str());
  }
  // Missing file and a folder in place of a file read as empty.
  std::filesystem::create_directory(dir / "folder.ini");
  // Opening a pipe for reading normally blocks until a writer appears, and none does here, so a
  // reader that opens it without checking would hang the test instead of failing it.
  ASSERT_EQ(::mkfifo((dir / "pipe.ini").c_str(), 0600), 0);
  for (const char* name : {"missing.ini", "folder.ini", "pipe.ini"}) {
    EXPECT_EQ(GetPrivateProfileStringW(u"a", u"k", u"d", buffer, 16, U16(dir / name).c_str()), 1u);
    EXPECT_EQ(std::u16string(buffer), u"d");
    EXPECT_EQ(GetPrivateProfileSectionNamesW(buffer, 16, U16(dir / name).c_str()), 0u);
  }
}

struct TruncationCase {
  DWORD size;
  std::u16string expected;  // buffer contents up to and including the NULs written
  DWORD result;
};

// The six characters of "abcdef" need a size of 7. Size 4 leaves room for 3 characters and the NUL
// and returns 3. A result of size - 1 does not prove a cut: size 7 returns 6 with nothing lost.
TEST(IniBuffers, SingleValueCutsToSizeMinusOne) {
  auto dir = FreshFolder();
  WriteBytes(dir / "t.ini", "[s]\r\nk=abcdef\r\n");
  const std::u16string path = U16(dir / "t.ini");
  const TruncationCase cases[] = {
      {7, std::u16string(u"abcdef\0", 7), 6},
      {6, std::u16string(u"abcde\0", 6), 5},
      {4, std::u16string(u"abc\0", 4), 3},
      {1, std::u16string(u"\0", 1), 0},
  };
  for (const TruncationCase& c : cases) {
    // The "#" filling exposes a NUL that the call failed to write, which a zeroed buffer would
    // hide.
    std::u16string buffer(16, u'#');
    EXPECT_EQ(GetPrivateProfileStringW(u"s", u"k", u"", buffer.data(), c.size, path.c_str()), c.result);
    EXPECT_EQ(buffer.substr(0, c.expected.size()), c.expected) << "size " << c.size;
  }
  // With size 0 there is no room even for a NUL, so the buffer stays as it was; a null buffer
  // gives 0 even with a size of 10.
  std::u16string untouched(4, u'#');
  EXPECT_EQ(GetPrivateProfileStringW(u"s", u"k", u"", untouched.data(), 0, path.c_str()), 0u);
  EXPECT_EQ(untouched, u"####");
  EXPECT_EQ(GetPrivateProfileStringW(u"s", u"k", u"", nullptr, 10, path.c_str()), 0u);
}

// The whole list takes 7 characters with its closing NUL and returns 6. At size 6 only 4 are kept,
// "ab", its NUL and "c", then two NULs follow, so a caller sees "c" as if it were a full name. At
// size 5 the 3 kept characters already end in a NUL, which puts three in a row. Size 1 has room
// for a single NUL.
TEST(IniBuffers, ListsCutToSizeMinusTwoWithTwoNuls) {
  auto dir = FreshFolder();
  WriteBytes(dir / "t.ini", "[ab]\r\nk=1\r\n[cd]\r\nk=2\r\n");
  const std::u16string path = U16(dir / "t.ini");
  const TruncationCase cases[] = {
      {7, std::u16string(u"ab\0cd\0\0", 7), 6},
      {6, std::u16string(u"ab\0c\0\0", 6), 4},
      {5, std::u16string(u"ab\0\0\0", 5), 3},
      {2, std::u16string(u"\0\0", 2), 0},
      {1, std::u16string(u"\0", 1), 0},
  };
  for (const TruncationCase& c : cases) {
    std::u16string buffer(16, u'#');
    EXPECT_EQ(GetPrivateProfileSectionNamesW(buffer.data(), c.size, path.c_str()), c.result);
    EXPECT_EQ(buffer.substr(0, c.expected.size()), c.expected) << "size " << c.size;
    buffer.assign(16, u'#');
    // A null section lists the section names whatever the key says, so the counts have to match
    // those of the call above.
    EXPECT_EQ(GetPrivateProfileStringW(nullptr, u"ignored", u"", buffer.data(), c.size, path.c_str()), c.result);
  }
  // Section reads follow the list rule too.
  std::u16string buffer(16, u'#');
  // The entry "k=1" with its two NULs needs 5 characters; at size 4 the list rule keeps 4 - 2 = 2
  // of them, "k=".
  EXPECT_EQ(GetPrivateProfileSectionW(u"ab", buffer.data(), 4, path.c_str()), 2u);
  EXPECT_EQ(buffer.substr(0, 4), std::u16string(u"k=\0\0", 4));
}

// Parsing stops at the first character that does not fit, so 12abc gives 12 and abc gives 0. An
// empty value or a missing key gives the default instead; 77 is the value of no key here, which
// keeps the two outcomes apart.
TEST(IniNumbers, IntegersFollowTheWindowsSyntax) {
  auto dir = FreshFolder();
  WriteBytes(dir / "n.ini",
             "[n]\r\nplain=12\r\nneg= -5\r\nhex=0x1F\r\nbin=0b101\r\noct=0o17\r\ntail=12abc\r\n"
             "text=abc\r\nempty=\r\nquoted=\"42\"\r\nwrap=4294967297\r\nplus=+7\r\nbare0x=0x\r\n");
  const std::u16string path = U16(dir / "n.ini");
  // Results wrap to 32 bits: 4294967297 is 2^32 + 1 and reads as 1, and -5 comes back as the
  // unsigned 4294967291.
  const struct {
    const char16_t* key;
    UINT expected;
  } cases[] = {
      {u"plain", 12}, {u"neg", static_cast<UINT>(-5)}, {u"hex", 31}, {u"bin", 5}, {u"oct", 15},
      {u"tail", 12},  {u"text", 0},  {u"empty", 77},  {u"quoted", 42}, {u"wrap", 1},
      {u"plus", 7},   {u"bare0x", 0}, {u"missing", 77},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GetPrivateProfileIntW(u"n", c.key, 77, path.c_str()), c.expected);
  EXPECT_EQ(GetPrivateProfileIntW(u"n", u"plain", 77, U16(dir / "none.ini").c_str()), 77u);
}

TEST(IniNarrow, NarrowFormsAreUtf8AndCutOnCharacters) {
  auto dir = FreshFolder();
  WriteBytes(dir / "a.ini", "[s]\r\nk=a\x82\xA0\r\n");  // "aあ" in CP932
  const std::string path = (dir / "a.ini").string();
  char buffer[16];
  EXPECT_EQ(GetPrivateProfileStringA("s", "k", "", buffer, 16, path.c_str()), 4u);
  EXPECT_EQ(std::string(buffer), "a\xE3\x81\x82");
  // Size 3 leaves 2 bytes for text, too few for the three-byte character, so it is dropped whole
  // and only "a" remains.
  EXPECT_EQ(GetPrivateProfileStringA("s", "k", "", buffer, 3, path.c_str()), 1u);
  EXPECT_EQ(std::string(buffer), "a");
  // Six bytes of text and the entry's NUL make 7; the eighth byte compared is the NUL that ends
  // the list.
  EXPECT_EQ(GetPrivateProfileSectionA("s", buffer, 16, path.c_str()), 7u);
  EXPECT_EQ(std::string(buffer, 8), std::string("k=a\xE3\x81\x82\0", 8));
  // The value exists but starts with no digit, so the result is 0 and not the default 3.
  EXPECT_EQ(GetPrivateProfileIntA("s", "k", 3, path.c_str()), 0u);
  // The UTF-8 argument is converted to the file's own CP932: E3 81 84 goes in and 82 A2 lands on
  // disk.
  EXPECT_TRUE(WritePrivateProfileStringA("s", "k", "\xE3\x81\x84", path.c_str()));  // "い"
  EXPECT_EQ(ReadBytes(dir / "a.ini"), "[s]\r\nk=\x82\xA2\r\n");
}

}  // namespace
