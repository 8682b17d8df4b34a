// Feeds arbitrary bytes to the INI parser and runs every read and a few edits on the
// result; the edited text must parse again and keep the edited value.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/profile/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using profile::IniFile;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  IniFile file = IniFile::Parse(bytes);
  // Parsing and writing back an unedited file gives the same bytes.
  if (file.Serialize() != bytes) __builtin_trap();

  std::u16string firstSection;
  for (const std::u16string& name : file.SectionNames()) {
    if (firstSection.empty()) firstSection = name;
    for (const IniFile::Entry& e : file.Entries(name)) (void)file.FindValue(name, e.key);
    (void)file.SectionLines(name);
  }
  if (firstSection.empty()) firstSection = u"Fuzz";

  IniFile edited = file;
  edited.SetValue(firstSection, u"FuzzKey", u"fuzz value");
  IniFile reparsed = IniFile::Parse(edited.Serialize());
  auto value = reparsed.FindValue(firstSection, u"FuzzKey");
  if (!value || *value != u"fuzz value") __builtin_trap();

  edited.DeleteKey(firstSection, u"FuzzKey");
  edited.ReplaceSection(firstSection, {u"a=1", u"b"});
  edited.DeleteSection(firstSection);
  (void)IniFile::Parse(edited.Serialize());
  return 0;
}
