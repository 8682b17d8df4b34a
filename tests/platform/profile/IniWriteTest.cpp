// Writes keep every other line byte for byte, keep the file's encoding, and never
// damage the file they fail to write.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <string>

#include "platform/profile/PrivateProfile.h"
#include "tests/platform/profile/ProfileTestFiles.h"

namespace {

using namespace profile_test;

// A hand-written file: comments, odd spacing, a bare-LF line, a CP932 value whose trail
// byte is "\" (表 = 95 5C), a byte that is not CP932, and no line end at the end.
const std::string kAnsiFile =
    "; settings\r\n"
    "[Settings]\r\n"
    "  Mode = Plain ; not a comment\r\n"
    "Path=C:\\\x95\x5C\\x\r\n"
    "Odd=\xFF\xFE-bytes\n"
    "\r\n"
    "[Other]\r\n"
    "key=value";

// A null value or key asks for a deletion. The expected text is the whole file, so a change to any
// other byte fails the case.
struct EditCase {
  const char* name;
  const char16_t* section;
  const char16_t* key;
  const char16_t* value;
  std::string expected;
};

TEST(IniWrite, AnsiEditsChangeOnlyTheirLine) {
  // The replaced line loses its indentation, its spaces around "=" and the text after ";", because
  // that text was part of the value. A new key goes in before the blank line that separates the
  // sections, and deleting [Settings] takes that blank line with it. Lines the edit writes end in
  // CRLF, even next to the bare-LF line or in place of a last line that had no end.
  const EditCase cases[] = {
      {"replace keeps the file's key spelling", u"settings", u"MODE", u"Smooth",
       "; settings\r\n[Settings]\r\nMode=Smooth\r\nPath=C:\\\x95\x5C\\x\r\nOdd=\xFF\xFE-bytes\n\r\n[Other]\r\nkey=value"},
      {"new key goes after the section's last line", u"Settings", u"New", u"\u8868",
       "; settings\r\n[Settings]\r\n  Mode = Plain ; not a comment\r\nPath=C:\\\x95\x5C\\x\r\nOdd=\xFF\xFE-bytes\n"
       "New=\x95\x5C\r\n\r\n[Other]\r\nkey=value"},
      {"new key in the last section ends the old last line", u"Other", u"k2", u"v2",
       "; settings\r\n[Settings]\r\n  Mode = Plain ; not a comment\r\nPath=C:\\\x95\x5C\\x\r\nOdd=\xFF\xFE-bytes\n"
       "\r\n[Other]\r\nkey=value\r\nk2=v2\r\n"},
      {"new section is appended", u"Fresh", u"k", u"v",
       "; settings\r\n[Settings]\r\n  Mode = Plain ; not a comment\r\nPath=C:\\\x95\x5C\\x\r\nOdd=\xFF\xFE-bytes\n"
       "\r\n[Other]\r\nkey=value\r\n[Fresh]\r\nk=v\r\n"},
      {"null value deletes the key", u"Settings", u"odd", nullptr,
       "; settings\r\n[Settings]\r\n  Mode = Plain ; not a comment\r\nPath=C:\\\x95\x5C\\x\r\n\r\n[Other]\r\nkey=value"},
      {"null key deletes the section", u"SETTINGS", nullptr, nullptr, "; settings\r\n[Other]\r\nkey=value"},
      {"characters CP932 lacks become ?", u"Other", u"key", u"caf\u00e9",
       "; settings\r\n[Settings]\r\n  Mode = Plain ; not a comment\r\nPath=C:\\\x95\x5C\\x\r\nOdd=\xFF\xFE-bytes\n"
       "\r\n[Other]\r\nkey=caf?\r\n"},
  };
  auto dir = FreshFolder();
  const std::u16string path = U16(dir / "a.ini");
  for (const EditCase& c : cases) {
    WriteBytes(dir / "a.ini", kAnsiFile);
    EXPECT_TRUE(WritePrivateProfileStringW(c.section, c.key, c.value, path.c_str())) << c.name;
    EXPECT_EQ(ReadBytes(dir / "a.ini"), c.expected) << c.name;
  }
}

TEST(IniWrite, Utf16FileKeepsItsEncodingAndOtherLines) {
  auto dir = FreshFolder();
  const std::u16string text = u"[Settings]\r\nMode = Plain\r\n; 注\r\nName=\u00e9\U0001F600\r\n\r\n[Other]\r\nx=1\r\n";
  // The byte order mark makes this a UTF-16LE file, which can store é and the emoji; in a CP932
  // file é would turn into "?".
  WriteBytes(dir / "w.ini", "\xFF\xFE" + Utf16LeBytes(text));
  const std::u16string path = U16(dir / "w.ini");
  ASSERT_TRUE(WritePrivateProfileStringW(u"Settings", u"Mode", u"caf\u00e9 \u8868", path.c_str()));
  ASSERT_TRUE(WritePrivateProfileStringW(u"Settings", u"Added", u"\U0001F600", path.c_str()));
  // Both edits show here: Mode is changed in place, and Added comes after Name but ahead of the
  // blank line. The comparison includes the mark, which has to be there exactly once.
  const std::u16string expected =
      u"[Settings]\r\nMode=caf\u00e9 \u8868\r\n; 注\r\nName=\u00e9\U0001F600\r\nAdded=\U0001F600\r\n\r\n[Other]\r\nx=1\r\n";
  EXPECT_EQ(ReadBytes(dir / "w.ini"), "\xFF\xFE" + Utf16LeBytes(expected));
  char16_t buffer[32];
  DWORD n = GetPrivateProfileStringW(u"settings", u"mode", u"", buffer, 32, path.c_str());
  EXPECT_EQ(std::u16string(buffer, n), u"caf\u00e9 \u8868");
}

// With no file to take an encoding from, the writer starts one in CP932 without a mark: U+5024
// becomes 92 6C. The second call appends its section directly, with no blank line between.
TEST(IniWrite, NewFileIsAnsiWithCrLf) {
  auto dir = FreshFolder();
  const std::u16string path = U16(dir / "new.ini");
  ASSERT_TRUE(WritePrivateProfileStringW(u"OML", u"Version", u"2.6", path.c_str()));
  ASSERT_TRUE(WritePrivateProfileStringW(u"Settings", u"Name", u"\u5024", path.c_str()));
  EXPECT_EQ(ReadBytes(dir / "new.ini"), "[OML]\r\nVersion=2.6\r\n[Settings]\r\nName=\x92\x6C\r\n");
}

TEST(IniWrite, DeletingWhatIsMissingSucceedsWithoutCreatingTheFile) {
  auto dir = FreshFolder();
  const std::u16string path = U16(dir / "none.ini");
  EXPECT_TRUE(WritePrivateProfileStringW(u"S", nullptr, nullptr, path.c_str()));
  EXPECT_TRUE(WritePrivateProfileStringW(u"S", u"k", nullptr, path.c_str()));
  EXPECT_FALSE(std::filesystem::exists(dir / "none.ini"));
  // All null asks for a flush.
  EXPECT_TRUE(WritePrivateProfileStringW(nullptr, nullptr, nullptr, path.c_str()));
  // A null section counts as a flush only when key and value are null too; here there is something
  // to write but no section to put it in.
  EXPECT_FALSE(WritePrivateProfileStringW(nullptr, u"k", u"v", path.c_str()));
}

TEST(IniWrite, TextThatWouldReadBackAsOtherLinesIsRefused) {
  auto dir = FreshFolder();
  WriteBytes(dir / "f.ini", "[S]\r\nk=v\r\n");
  const std::u16string path = U16(dir / "f.ini");
  // These would change meaning when read back: line breaks would start new lines, "a=b" would
  // split at its first "=", "[x" starts like a section header and ";c" like a comment. Empty or
  // blank names are refused as well.
  const struct {
    const char16_t* section;
    const char16_t* key;
    const char16_t* value;
  } refused[] = {
      {u"S", u"k", u"v\r\n[Injected]\r\nx=y"}, {u"S", u"a=b", u"v"},   {u"S", u"[x", u"v"},
      {u"S", u";c", u"v"},                      {u"S", u"", u"v"},      {u"S", u"  ", u"v"},
      {u"", u"k", u"v"},                        {u"A\nB", u"k", u"v"}, {u"S", u"k\r", u"v"},
  };
  for (const auto& c : refused) EXPECT_FALSE(WritePrivateProfileStringW(c.section, c.key, c.value, path.c_str()));
  // The second entry starts with "[", which fails the whole call; the valid ok=1 ahead of it is
  // not written either.
  EXPECT_FALSE(WritePrivateProfileSectionW(u"S", u"ok=1\0[Injected]\0", path.c_str()));
  EXPECT_EQ(ReadBytes(dir / "f.ini"), "[S]\r\nk=v\r\n");
}

TEST(IniWrite, WholeSectionWritesReplaceTheBody) {
  auto dir = FreshFolder();
  WriteBytes(dir / "f.ini", "[A]\r\nold=1\r\n; note\r\nold2=2\r\n\r\n[B]\r\nb=1\r\n");
  const std::u16string path = U16(dir / "f.ini");
  // Entries are separated by NULs, and the literal's own terminator supplies the second NUL that
  // ends the list. The old keys and the comment go, while the header keeps its spelling and the
  // blank line before [B] stays. Entries are stored as given, so n2 keeps its spaces and quotes.
  ASSERT_TRUE(WritePrivateProfileSectionW(u"a", u"n1=x\0n2 = \"y\"\0", path.c_str()));
  EXPECT_EQ(ReadBytes(dir / "f.ini"), "[A]\r\nn1=x\r\nn2 = \"y\"\r\n\r\n[B]\r\nb=1\r\n");
  ASSERT_TRUE(WritePrivateProfileSectionW(u"C", u"c=3\0", path.c_str()));
  // A null list deletes the section, header included, whereas a list replaces only the body. [C]
  // was appended after [B], so it now follows the blank line at the end of [A].
  ASSERT_TRUE(WritePrivateProfileSectionW(u"B", nullptr, path.c_str()));
  EXPECT_EQ(ReadBytes(dir / "f.ini"), "[A]\r\nn1=x\r\nn2 = \"y\"\r\n\r\n[C]\r\nc=3\r\n");
  char16_t buffer[32];
  DWORD n = GetPrivateProfileStringW(u"A", u"n2", u"", buffer, 32, path.c_str());
  EXPECT_EQ(std::u16string(buffer, n), u"y");
}

// Key K matches k and the value is already v, so there is nothing to write. Replacing the file
// through a temporary one would normally give it a new inode, which a comparison of the content
// alone would not show.
TEST(IniWrite, UnchangedValueLeavesTheFileAlone) {
  auto dir = FreshFolder();
  WriteBytes(dir / "f.ini", "[S]\r\nk = v\r\n");
  struct stat before {};
  ::stat((dir / "f.ini").c_str(), &before);
  EXPECT_TRUE(WritePrivateProfileStringW(u"S", u"K", u"v", U16(dir / "f.ini").c_str()));
  struct stat after {};
  ::stat((dir / "f.ini").c_str(), &after);
  EXPECT_EQ(before.st_ino, after.st_ino);
  EXPECT_EQ(ReadBytes(dir / "f.ini"), "[S]\r\nk = v\r\n");
}

TEST(IniWrite, ReadOnlyOrUnreadableFilesAreNotWritten) {
  auto dir = FreshFolder();
  WriteBytes(dir / "ro.ini", "[S]\r\nk=v\r\n");
  // Renaming a new file over an old one needs write permission on the folder, not on the file, so
  // the read-only mode stops such a write only if the writer checks it.
  std::filesystem::permissions(dir / "ro.ini", std::filesystem::perms::owner_read);
  EXPECT_FALSE(WritePrivateProfileStringW(u"S", u"k", u"new", U16(dir / "ro.ini").c_str()));
  EXPECT_EQ(ReadBytes(dir / "ro.ini"), "[S]\r\nk=v\r\n");

  std::filesystem::create_directory(dir / "dir.ini");
  EXPECT_FALSE(WritePrivateProfileStringW(u"S", u"k", u"new", U16(dir / "dir.ini").c_str()));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "dir.ini"));
  EXPECT_FALSE(WritePrivateProfileStringW(u"S", u"k", u"v", U16(dir / "no-folder" / "x.ini").c_str()));
}

TEST(IniWrite, FailedWriteKeepsTheOldFileWhole) {
  auto dir = FreshFolder();
  const std::string original = "[S]\r\nk=v\r\n";
  WriteBytes(dir / "f.ini", original);
  // Make the write fail half-way: files may not grow beyond 64 bytes for a moment.
  struct rlimit saved {};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  // Going over the limit raises SIGXFSZ, which kills the process by default; with the signal
  // ignored the write fails with an error instead. This has to be in place before the limit drops.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  // Only the soft limit is lowered, so the process may raise it again afterwards.
  struct rlimit small = saved;
  small.rlim_cur = 64;
  ::setrlimit(RLIMIT_FSIZE, &small);
  const std::u16string big(200, u'x');
  // The new content would take 209 bytes, well past 64. The result is kept and checked after the
  // limit is restored, since test output written to a file could hit the limit too.
  BOOL ok = WritePrivateProfileStringW(u"S", u"k", big.c_str(), U16(dir / "f.ini").c_str());
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(ok);
  EXPECT_EQ(ReadBytes(dir / "f.ini"), original);
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++files;
  EXPECT_EQ(files, 1u) << "the temporary file is removed";
}

// The temporary file has a short name of its own, so the longest name a folder allows
// is written; a rewritten file keeps its permission bits, a new one gets 0666 less the
// umask.
TEST(IniWrite, AnyFileNameIsWrittenAndPermissionsAreKept) {
  auto dir = FreshFolder();
  // Linux file systems commonly allow 255 bytes for a name, so a temporary name made by adding
  // more than 5 bytes to this one would be too long.
  const auto longName = dir / (std::string(246, 'n') + ".ini");  // 250 bytes
  EXPECT_TRUE(WritePrivateProfileStringW(u"S", u"k", u"v", U16(longName).c_str()));
  EXPECT_EQ(ReadBytes(longName), "[S]\r\nk=v\r\n");

  WriteBytes(dir / "private.ini", "[S]\r\nk=v\r\n");
  std::filesystem::permissions(dir / "private.ini", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_TRUE(WritePrivateProfileStringW(u"S", u"k", u"new", U16(dir / "private.ini").c_str()));
  EXPECT_EQ(ReadBytes(dir / "private.ini"), "[S]\r\nk=new\r\n");
  EXPECT_EQ(std::filesystem::status(dir / "private.ini").permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  // The mask applies to the whole process, so it is put back before the checks. 0666 less 027
  // leaves 0640.
  const mode_t before = ::umask(027);
  const bool written = WritePrivateProfileStringW(u"S", u"k", u"v", U16(dir / "fresh.ini").c_str());
  ::umask(before);
  EXPECT_TRUE(written);
  EXPECT_EQ(std::filesystem::status(dir / "fresh.ini").permissions(), static_cast<std::filesystem::perms>(0640));
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++files;
  EXPECT_EQ(files, 3u) << "no temporary file is left";
}

TEST(IniCache, ChangesOnDiskAreSeenAtOnce) {
  auto dir = FreshFolder();
  const std::u16string path = U16(dir / "c.ini");
  char16_t buffer[16];
  for (const char* value : {"1", "2", "3"}) {
    // Same size, rewritten in place within the same clock tick.
    WriteBytes(dir / "c.ini", std::string("[S]\r\nk=") + value + "\r\n");
    DWORD n = GetPrivateProfileStringW(u"S", u"k", u"", buffer, 16, path.c_str());
    EXPECT_EQ(std::u16string(buffer, n), std::u16string(1, static_cast<char16_t>(value[0])));
  }
  std::filesystem::remove(dir / "c.ini");
  // Once the file is gone its last value must not come from the cache: the count of 4 is the
  // length of "gone".
  EXPECT_EQ(GetPrivateProfileStringW(u"S", u"k", u"gone", buffer, 16, path.c_str()), 4u);
}

TEST(IniCache, OldFilesAreStillCheckedForChanges) {
  auto dir = FreshFolder();
  const auto file = dir / "c.ini";
  const std::u16string path = U16(file);
  WriteBytes(file, "[S]\r\nk=1\r\n");
  // An hour-old time stamp makes the file look settled, which catches a cache that rechecks only
  // recently changed files.
  const auto past = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  std::filesystem::last_write_time(file, past);
  char16_t buffer[16];
  GetPrivateProfileStringW(u"S", u"k", u"", buffer, 16, path.c_str());
  EXPECT_EQ(std::u16string(buffer), u"1");
  WriteBytes(file, "[S]\r\nk=2\r\n");
  // Size and modification time now equal those of the first version. The inode's change time
  // cannot be set back this way and still moves on.
  std::filesystem::last_write_time(file, past);  // even with the old time stamp back
  GetPrivateProfileStringW(u"S", u"k", u"", buffer, 16, path.c_str());
  EXPECT_EQ(std::u16string(buffer), u"2");
}

}  // namespace
