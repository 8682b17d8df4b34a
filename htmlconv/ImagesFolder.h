// The folder beside the page that holds its pictures: the page's path with its
// extension replaced by "_images" (report.html gives report_images).
//
// The folder may be the user's, holding files of their own. The export keeps a list of
// the files it wrote (kManifestName, one file name a line) and, when it runs again,
// removes only the files on that list; a name that is still taken afterwards belongs to
// someone else and is passed over, so the export never overwrites a file it did not write.
#pragma once

#include <filesystem>
#include <set>
#include <string>

namespace htmlconv {

class ImagesFolder {
 public:
  static constexpr const char* kManifestName = ".oml2html-files";

  explicit ImagesFolder(const std::filesystem::path& htmlPath);

  const std::filesystem::path& path() const { return path_; }
  const std::filesystem::path& htmlPath() const { return htmlPath_; }
  // Removes the files the previous export wrote into the folder (and only those).
  void ClearOwnFiles();
  // Makes the folder; false when it cannot be made (or a file has its name).
  bool Ensure();
  // The next free name "<prefix><counter, at least `digits` digits><extension>": the
  // counter is increased until the name is neither taken in this export nor an existing
  // file. The name is reserved for this export.
  std::string NextName(const char* prefix, int digits, int& counter, const char* extension);
  // A reserved name that was written: it goes on the list.
  void Record(const std::string& name) { written_.insert(name); }
  bool Written(const std::string& name) const { return written_.count(name) != 0; }
  // Writes the list of this export's files (or removes it when there are none).
  void WriteManifest() const;
  // The relative URL of a file of the folder from the page: "./<folder>/<name>", each
  // segment percent-encoded.
  std::string Url(const std::string& name) const;

 private:
  std::filesystem::path htmlPath_;
  std::filesystem::path path_;
  std::set<std::string> reserved_;
  std::set<std::string> written_;
};

}  // namespace htmlconv
