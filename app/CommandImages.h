// The command image list: the picture each command shows beside its menu item and on its
// toolbar button, from data/app/command-icons.tsv and the SVG files of data/app/icons/
// (both embedded in the program, like the other data/app files).
//
// Every icon file named in the table gets one image index, in the order of its first row;
// `CCommandIndex` maps a command id to that index, a later row for the same command
// replacing an earlier one (as a button listed twice keeps its last image). The list is
// loaded once at start-up. Icons are drawn from the SVG at the sizes menus and toolbars ask
// for; Qt derives the disabled look from the normal picture.
#pragma once

#include <QByteArray>
#include <QIcon>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sayvane {

// Command id -> image index in the command image list.
class CCommandIndex {
 public:
  void SetAt(int id, int imageIndex) { map_[id] = imageIndex; }
  // The image index of the command, or -1 when it has none.
  int GetImageIndex(int id) const;
  std::size_t Count() const { return map_.size(); }

 private:
  std::unordered_map<int, int> map_;
};

class CommandImages {
 public:
  // The bytes of an icon file by name; empty when there is no such file.
  using FileSource = std::function<std::string_view(std::string_view name)>;

  // Reads the table (format in its header comment). A malformed line, or a row naming a
  // file the source does not have, throws std::runtime_error naming the line.
  static CommandImages Read(std::string_view table, const FileSource& files);

  const CCommandIndex& Index() const { return index_; }
  int ImageCount() const { return static_cast<int>(files_.size()); }
  // The icon file of an image index; empty when out of range.
  std::string FileName(int imageIndex) const;
  // The SVG bytes of an image index; empty when out of range.
  QByteArray Svg(int imageIndex) const;
  // The icon of an image index (null when out of range), made on first use; needs a
  // QGuiApplication.
  QIcon Icon(int imageIndex) const;
  // The icon of a command; null when it has none.
  QIcon IconFor(int id) const { return Icon(index_.GetImageIndex(id)); }

 private:
  CCommandIndex index_;
  std::vector<std::string> files_;
  std::vector<QByteArray> svgs_;
  mutable std::vector<QIcon> icons_;
};

// The pixel sizes the icons are drawn at; others are scaled from the nearest.
inline constexpr int kCommandIconSizes[] = {16, 20, 24, 32, 48};

// The program's list, read from the embedded table. LoadCommandImages reads it (once; later
// calls keep the list) and answers whether it could; the program starts without icons when
// it could not. TheCommandImages loads it on first use when start-up has not.
bool LoadCommandImages();
const CommandImages& TheCommandImages();
// The icon of a command in the program's list (null when none): the frame's menu icon hook.
QIcon CommandIcon(int id);

// The embedded table and icon files, for tests and tools.
std::string_view CommandImageTableText();
std::string_view CommandIconFile(std::string_view name);
std::vector<std::string> CommandIconFileNames();

}  // namespace sayvane
