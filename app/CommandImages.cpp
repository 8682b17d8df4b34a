/*
 * Parses a table of command ids and icon file names into a list of pictures, and keeps the
 * program's own copy of that list. Read checks each row, stores the SVG bytes once per file and
 * records the image index of the command; nothing is drawn there. Icon draws a picture from the
 * stored bytes when it is first asked for. LoadCommandImages fills the static behind ProgramList,
 * and TheCommandImages and CommandIcon go through it, so they need no earlier set-up call.
 */
#include "app/CommandImages.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <charconv>
#include <optional>
#include <stdexcept>

#include "app/CommandImageData.h"
#include "platform/text/DataLines.h"

namespace sayvane {
namespace {

[[noreturn]] void Malformed(int lineNumber, std::string_view what) {
  throw std::runtime_error("command image table line " + std::to_string(lineNumber) + ": " + std::string(what));
}

// A command id as the menus carry it: 1 to 65535.
std::optional<int> CommandId(std::string_view field) {
  int id = 0;
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), id);
  // from_chars stops at the first character that is no digit, so the whole field must be used up:
  // "12a" is refused, as are an empty field, "-5" and "70000".
  if (error != std::errc() || end != field.data() + field.size() || id <= 0 || id > 0xFFFF) return std::nullopt;
  return id;
}

// Only plain names of SVG files: the name picks an embedded file and never a path.
bool IsIconFileName(std::string_view name) {
  constexpr std::string_view kSuffix = ".svg";
  // The size test comes first: it refuses a bare ".svg" and keeps substr and front valid for a
  // short or empty name.
  return name.size() > kSuffix.size() && name.substr(name.size() - kSuffix.size()) == kSuffix &&
         name.find_first_of("/\\") == std::string_view::npos && name.front() != '.';
}

QIcon MakeIcon(const QByteArray& svg) {
  QSvgRenderer renderer(svg);
  if (!renderer.isValid()) return {};
  QIcon icon;
  for (int size : kCommandIconSizes) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared before the SVG is drawn over it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    icon.addPixmap(QPixmap::fromImage(image));
  }
  return icon;
}

// An empty optional means "not read yet"; a list without images means the reading was tried and
// failed.
std::optional<CommandImages>& ProgramList() {
  static std::optional<CommandImages> list;
  return list;
}

}  // namespace

int CCommandIndex::GetImageIndex(int id) const {
  const auto it = map_.find(id);
  return it != map_.end() ? it->second : -1;
}

CommandImages CommandImages::Read(std::string_view table, const FileSource& files) {
  CommandImages list;
  std::unordered_map<std::string, int> indexOfFile;
  text::ForEachDataLine(table, [&](std::string_view line, int lineNumber) {
    const std::vector<std::string_view> fields = text::SplitTabs(line);
    if (fields.size() != 2) Malformed(lineNumber, "expected a command id and an icon file");
    const std::optional<int> id = CommandId(fields[0]);
    if (!id) Malformed(lineNumber, "bad command id");
    const std::string name(fields[1]);
    if (!IsIconFileName(name)) Malformed(lineNumber, "icon file must be a plain .svg name");
    // The count is taken before the file is added, so it is the index the file will get. Rows
    // naming a.svg, b.svg, a.svg give their commands 0, 1 and 0, and the third row fetches no
    // bytes.
    auto [it, added] = indexOfFile.try_emplace(name, list.ImageCount());
    if (added) {
      const std::string_view bytes = files(name);
      if (bytes.empty()) Malformed(lineNumber, "no icon file " + name);
      list.files_.push_back(name);
      list.svgs_.push_back(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    }
    list.index_.SetAt(*id, it->second);
  });
  // One null icon per file: Icon indexes icons_ with the bounds of files_, so the two must be
  // equally long.
  list.icons_.resize(list.files_.size());
  return list;
}

std::string CommandImages::FileName(int imageIndex) const {
  return imageIndex >= 0 && imageIndex < ImageCount() ? files_[imageIndex] : std::string();
}

QByteArray CommandImages::Svg(int imageIndex) const {
  return imageIndex >= 0 && imageIndex < ImageCount() ? svgs_[imageIndex] : QByteArray();
}

QIcon CommandImages::Icon(int imageIndex) const {
  if (imageIndex < 0 || imageIndex >= ImageCount()) return {};
  QIcon& icon = icons_[imageIndex];
  if (icon.isNull()) icon = MakeIcon(svgs_[imageIndex]);
  return icon;
}

std::string_view CommandImageTableText() { return CommandIconFile("command-icons.tsv"); }

std::string_view CommandIconFile(std::string_view name) {
  return SayvaneEmbeddedText(command_image_data::kModule, name);
}

// The module also holds the table itself, which the name test leaves out.
std::vector<std::string> CommandIconFileNames() {
  std::vector<std::string> names;
  const SayvaneEmbeddedModule& module = command_image_data::kModule;
  for (std::size_t i = 0; i < module.count; ++i)
    if (IsIconFileName(module.files[i].name)) names.emplace_back(module.files[i].name);
  return names;
}

bool LoadCommandImages() {
  std::optional<CommandImages>& list = ProgramList();
  if (list) return list->ImageCount() > 0;
  try {
    list = CommandImages::Read(CommandImageTableText(), CommandIconFile);
    return true;
  } catch (const std::runtime_error&) {
    // A damaged table leaves the menus and buttons without pictures; they keep their texts.
    list = CommandImages();
    return false;
  }
}

const CommandImages& TheCommandImages() {
  LoadCommandImages();
  return *ProgramList();
}

QIcon CommandIcon(int id) { return TheCommandImages().IconFor(id); }

}  // namespace sayvane
