#include "converter/ExportSource.h"

#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/text/Encoding.h"
#include "platform/xml/TreeWalk.h"

namespace converter {

xml::Node ExportRoot(const xml::Document& document) {
  const xml::Node root = document.isNull() ? xml::Node() : document.documentElement();
  if (root.isNull() || !root.isElementNamed(u"OrvaneDocument")) return {};
  if (xml::NestsDeeperThan(root, xml::kMaxElementDepth)) return {};
  const xml::Node body = root.selectSingleNode(std::string_view("body"));
  return body.isNull() ? root : body;
}

bool WouldReplaceSource(const std::string& path, const std::string& source) {
  if (path.empty() || source.empty()) return false;
  namespace fs = std::filesystem;
  std::error_code error;
  if (fs::equivalent(fs::u8path(path), fs::u8path(source), error)) return true;
  // The target may not exist yet, or a folder on the way be unreadable: compare the names.
  const fs::path a = fs::weakly_canonical(fs::u8path(path), error);
  if (error) return false;
  const fs::path b = fs::weakly_canonical(fs::u8path(source), error);
  return !error && a == b;
}

bool WouldReplaceSource(const std::string& path, const xml::Document& document) {
  return !document.isNull() && WouldReplaceSource(path, text::Utf16ToUtf8(document.url()));
}

std::string PictureDescription(const xml::Node& img) {
  for (const char* name : {"alt", "title"}) {
    std::u16string text = img.getAttribute(std::string_view(name));
    for (char16_t& c : text) {
      if (c == u'\r' || c == u'\n' || c == u'\t') c = u' ';
    }
    const std::size_t first = text.find_first_not_of(u' ');
    if (first == std::u16string::npos) continue;
    return text::Utf16ToUtf8(text.substr(first, text.find_last_not_of(u' ') - first + 1));
  }
  return {};
}

std::string PictureNote(const xml::Node& img, bool japanese) {
  const std::string description = PictureDescription(img);
  if (description.empty()) return {};
  return (japanese ? "[画像: " : "[Image: ") + description + "]";
}

}  // namespace converter
