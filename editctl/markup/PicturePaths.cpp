#include "editctl/markup/PicturePaths.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "editctl/base/Base64.h"
#include "editctl/markup/FileUrl.h"
#include "platform/text/Encoding.h"
#include "platform/xml/NodeList.h"
#include "platform/xml/TreeWalk.h"

namespace {

namespace fs = std::filesystem;

using Components = std::vector<std::string>;

constexpr std::size_t kBase64LineLength = 80;

// The relative forms that are made absolute; any other relative text (a bare name) is
// left as it is.
constexpr std::string_view kRelativePrefixes[] = {"../", "..\\", "./", ".\\"};

bool IsSeparator(char c, bool backslashToo) { return c == '/' || (backslashToo && c == '\\'); }

// Characters, not bytes: the limit is a count of characters whatever their encoding.
std::size_t CharacterCount(std::string_view utf8) {
  return static_cast<std::size_t>(
      std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}
bool FitsLimit(std::string_view path) { return CharacterCount(path) <= kMaxPicturePathLength; }

// The folder names of path with "." and ".." resolved against the names before them
// (".." at the root stays at the root), appended to into.
void AppendComponents(std::string_view path, bool backslashToo, Components& into) {
  std::size_t pos = 0;
  while (pos <= path.size()) {
    std::size_t end = pos;
    while (end < path.size() && !IsSeparator(path[end], backslashToo)) ++end;
    const std::string_view name = path.substr(pos, end - pos);
    if (name == "..") {
      if (!into.empty()) into.pop_back();
    } else if (!name.empty() && name != ".") {
      into.emplace_back(name);
    }
    pos = end + 1;
  }
}

Components SplitAbsolute(std::string_view path) {
  Components components;
  AppendComponents(path, false, components);
  return components;
}

std::string JoinAbsolute(const Components& components) {
  std::string path;
  for (const std::string& name : components) path += "/" + name;
  return path.empty() ? "/" : path;
}

// The folder names of the folder that holds the document's file: documentPath when
// given, else the path the document was loaded from. No value when there is neither or
// the path is longer than the limit (cutting it would name another folder).
std::optional<Components> DocumentFolder(const xml::Document& document, const char* documentPath) {
  std::string path = documentPath ? std::string(documentPath) : FileUrlToPath(document.url());
  if (path.empty() || !FitsLimit(path)) return std::nullopt;
  if (path.front() != '/') {
    std::error_code error;
    path = fs::absolute(fs::path(path), error).string();
    if (error) return std::nullopt;
  }
  Components folder = SplitAbsolute(path);
  if (folder.empty()) return std::nullopt;  // the root itself is no document file
  folder.pop_back();
  return folder;
}

// Calls visit(img) for every `img` element that is a direct child of a paragraph.
template <typename Visit>
void ForEachPicture(const xml::Document& document, Visit visit) {
  ForEachParagraphPicture(document.asNode(), visit);
}

std::optional<std::string> SourceOf(const xml::Node& picture) {
  if (!picture.hasAttribute(std::string_view("src"))) return std::nullopt;
  return text::Utf16ToUtf8(picture.getAttribute(std::string_view("src")));
}

void SetSource(xml::Node& picture, const std::string& path) {
  picture.setAttribute(std::string_view("src"), std::string_view(path));
}

// The device of the nearest existing one of path and the folders above it.
std::optional<dev_t> DeviceOf(std::string_view absolutePath) {
  Components components = SplitAbsolute(absolutePath);
  for (;;) {
    struct stat info {};
    if (::stat(JoinAbsolute(components).c_str(), &info) == 0) return info.st_dev;
    if (components.empty()) return std::nullopt;
    components.pop_back();
  }
}

// source (a file) relative to folder, both resolved absolute names: "./rest" below the
// folder, "../" for every folder to climb otherwise. No value when source is the folder
// or one above it.
std::optional<std::string> RelativePath(const Components& folder, const Components& source) {
  const auto common = std::mismatch(folder.begin(), folder.end(), source.begin(), source.end());
  if (common.second == source.end()) return std::nullopt;
  std::string path;
  if (common.first == folder.end()) {
    path = ".";
  } else {
    for (auto it = common.first; it != folder.end(); ++it) path += path.empty() ? ".." : "/..";
  }
  for (auto it = common.second; it != source.end(); ++it) path += "/" + *it;
  return path;
}

bool IsInside(const fs::path& file, const fs::path& folder) {
  const auto common = std::mismatch(folder.begin(), folder.end(), file.begin(), file.end());
  return common.first == folder.end() && common.second != file.end();
}

// The text after the last separator of either kind.
std::string FileNamePart(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

void ForEachParagraphPicture(const xml::Node& root, const std::function<void(xml::Node& img)>& visit) {
  xml::ForEachElement(root, [&visit](const xml::Node& element) {
    if (element.isElementNamed(u"p")) {
      for (xml::Node child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.isElementNamed(u"img")) visit(child);
      }
    }
    return true;
  });
}

std::optional<fs::path> PictureFolderOfDocument(const xml::Document& document) {
  if (document.isNull()) return std::nullopt;
  const std::string documentPath = FileUrlToPath(document.url());
  if (documentPath.empty()) return std::nullopt;
  std::error_code error;
  const fs::path documentFile = fs::absolute(fs::path(documentPath), error);
  if (error) return std::nullopt;
  fs::path folder = fs::canonical(documentFile.parent_path(), error);
  if (error) return std::nullopt;
  return folder;
}

std::optional<fs::path> PictureFileInside(const std::string& source, const fs::path& folder) {
  const std::string path = FileUrlToPath(text::Utf8ToUtf16(source));
  if (path.empty()) return std::nullopt;
  fs::path candidate;
  if (path.front() == '/') {
    candidate = path;
  } else {
    // Documents written elsewhere separate folders with backslashes.
    std::string relative = path;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    candidate = folder / relative;
  }
  std::error_code error;
  const fs::path resolved = fs::canonical(candidate, error);
  if (error || !IsInside(resolved, folder) || !fs::is_regular_file(resolved, error) || error) return std::nullopt;
  return resolved;
}

int Qlt_SetImageAbsolutePath(const xml::Document& document, const char* documentPath) {
  if (document.isNull()) return 0;
  const std::optional<Components> folder = DocumentFolder(document, documentPath);
  if (!folder) return 0;
  int count = 0;
  ForEachPicture(document, [&](xml::Node& picture) {
    const std::optional<std::string> source = SourceOf(picture);
    if (!source) return;
    const bool relative = std::any_of(std::begin(kRelativePrefixes), std::end(kRelativePrefixes),
                                      [&](std::string_view prefix) { return source->starts_with(prefix); });
    if (!relative) return;
    Components combined = *folder;
    AppendComponents(*source, true, combined);
    const std::string absolute = JoinAbsolute(combined);
    if (!FitsLimit(absolute)) return;
    SetSource(picture, absolute);
    ++count;
  });
  return count;
}

int Qlt_SetImageRelativePath(const xml::Document& document, const char* documentPath) {
  if (document.isNull()) return 0;
  const std::optional<Components> folder = DocumentFolder(document, documentPath);
  if (!folder) return 0;
  const std::string folderPath = JoinAbsolute(*folder);
  int count = 0;
  ForEachPicture(document, [&](xml::Node& picture) {
    const std::optional<std::string> source = SourceOf(picture);
    if (!source || !source->starts_with('/')) return;
    if (IsSameVolume(folderPath.c_str(), source->c_str()) != 1) return;
    const std::optional<std::string> relative = RelativePath(*folder, SplitAbsolute(*source));
    if (!relative || !FitsLimit(*relative)) return;
    // Only the reference changes: the picture's content may hold its embedded data.
    SetSource(picture, *relative);
    ++count;
  });
  return count;
}

int Qlt_ImageToBase64(const xml::Document& document) {
  if (document.isNull()) return -1;
  const std::optional<fs::path> folder = PictureFolderOfDocument(document);
  if (!folder) return 0;
  int count = 0;
  ForEachPicture(document, [&](xml::Node& picture) {
    const std::optional<std::string> source = SourceOf(picture);
    if (!source) return;
    const std::optional<fs::path> file = PictureFileInside(*source, *folder);
    if (!file) return;
    const std::string path = FileUrlToPath(text::Utf8ToUtf16(*source));
    std::optional<std::string> data = Base64EncodeFile(file->string(), kBase64LineLength);
    if (!data || data->empty()) return;
    // The lines are held as a parsed document holds them, ended by LF alone: a CR in the
    // tree would be saved as it is and dropped by the next load, so the second save of
    // the document would differ from the first. The saved file gets the document's own
    // line ends.
    std::erase(*data, '\r');
    picture.removeAttribute(std::string_view("src"));
    picture.setAttribute(std::string_view("filename"), std::string_view(FileNamePart(path)));
    picture.setText(std::string_view(*data));
    ++count;
  });
  return count;
}

int IsSameVolume(const char* path1, const char* path2) {
  if (!path1 || !path2 || path1[0] != '/' || path2[0] != '/') return 0;
  const std::optional<dev_t> device1 = DeviceOf(path1);
  const std::optional<dev_t> device2 = DeviceOf(path2);
  return device1 && device2 && *device1 == *device2 ? 1 : 0;
}
