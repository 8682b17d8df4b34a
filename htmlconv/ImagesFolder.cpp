/*
 * Manages the picture folder beside a page and the names of the files in it. Across runs the link
 * is the manifest: ClearOwnFiles reads the list left by the last export, and WriteManifest
 * replaces it with the names passed to Record. Clearing therefore belongs before new names are
 * handed out, and writing the manifest after the last Record.
 */
#include "htmlconv/ImagesFolder.h"

#include <cstdio>
#include <fstream>
#include <system_error>

#include "htmlconv/HtmlSafety.h"

namespace htmlconv {

namespace fs = std::filesystem;

namespace {

// Only names the export makes are ever removed, whatever the list says.
bool IsExportName(const std::string& name) {
  const auto digitsBetween = [&](std::size_t from, std::size_t to) {
    if (to <= from) return false;
    for (std::size_t i = from; i < to; ++i) {
      if (name[i] < '0' || name[i] > '9') return false;
    }
    return true;
  };
  for (const char* prefix : {"image", "math"}) {
    const std::string p = prefix;
    if (name.rfind(p, 0) != 0) continue;
    for (const char* extension : {".png", ".jpg"}) {
      const std::string e = extension;
      // The strict size test leaves room for at least one digit and keeps the subtraction from
      // wrapping. For "image12.png" the digits lie from 5 to 11 - 4 = 7. Digits alone in the
      // middle also mean that no listed name can hold a path separator.
      if (name.size() > p.size() + e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0 &&
          digitsBetween(p.size(), name.size() - e.size())) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace

ImagesFolder::ImagesFolder(const fs::path& htmlPath) : htmlPath_(htmlPath) {
  path_ = htmlPath;
  path_.replace_extension();
  path_ += "_images";
}

void ImagesFolder::ClearOwnFiles() {
  std::ifstream list(path_ / kManifestName);
  std::string name;
  std::error_code error;
  while (std::getline(list, name)) {
    if (!name.empty() && name.back() == '\r') name.pop_back();
    if (!IsExportName(name)) continue;
    const fs::path file = path_ / name;
    // symlink_status does not follow links, so a symbolic link under such a name is left alone.
    if (fs::is_regular_file(fs::symlink_status(file, error))) fs::remove(file, error);
  }
  // Windows refuses to delete a file that is still open, so the stream is closed first.
  list.close();
  fs::remove(path_ / kManifestName, error);
}

bool ImagesFolder::Ensure() {
  std::error_code error;
  // Tested first because create_directories returns false for a folder that already exists.
  if (fs::is_directory(path_, error)) return true;
  return fs::create_directories(path_, error) && !error;
}

std::string ImagesFolder::NextName(const char* prefix, int digits, int& counter, const char* extension) {
  std::error_code error;
  for (;;) {
    ++counter;
    char name[64];
    // The width is a minimum: with 3 digits, 7 gives "007" and 1234 stays "1234".
    std::snprintf(name, sizeof name, "%s%0*d%s", prefix, digits, counter, extension);
    if (reserved_.count(name) != 0) continue;
    // Asking about the link itself makes a dangling one count as taken.
    if (fs::exists(fs::symlink_status(path_ / name, error))) continue;
    reserved_.insert(name);
    return name;
  }
}

void ImagesFolder::WriteManifest() const {
  std::error_code error;
  if (written_.empty()) {
    fs::remove(path_ / kManifestName, error);
    return;
  }
  std::ofstream list(path_ / kManifestName, std::ios::binary | std::ios::trunc);
  for (const std::string& name : written_) list << name << '\n';
}

std::string ImagesFolder::Url(const std::string& name) const {
  return "./" + PercentEncodeSegment(path_.filename().string()) + "/" + PercentEncodeSegment(name);
}

}  // namespace htmlconv
