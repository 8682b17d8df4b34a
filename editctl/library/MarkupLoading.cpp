#include "editctl/library/MarkupLoading.h"

#include <filesystem>
#include <system_error>

#include "editctl/base/Format.h"
#include "editctl/base/UiLanguage.h"
#include "platform/text/Encoding.h"
#include "platform/ui/MessageBox.h"
#include "platform/xml/ParseErrorText.h"

namespace {

constexpr std::size_t kReportedSourceLength = 100;

std::u16string WithoutLineEnds(std::u16string_view text) {
  std::u16string out;
  for (char16_t c : text)
    if (c != u'\n' && c != u'\r') out.push_back(c);
  return out;
}

// At most `count` UTF-16 units of text, never half a surrogate pair.
std::u16string_view Prefix(std::u16string_view text, std::size_t count) {
  if (text.size() <= count) return text;
  if (count > 0 && text[count - 1] >= 0xD800 && text[count - 1] <= 0xDBFF) --count;
  return text.substr(0, count);
}

}  // namespace

std::u16string ParseErrorReport(const xml::ParseError& error) {
  const std::u16string source = WithoutLineEnds(error.srcText);
  // The reason in the interface language, as the system's parser gives it.
  const std::u16string reason = xml::DescribeParseProblem(error, IsJapaneseThreadLocale());
  return FormatBstr(u"Reason=%s[L=%d/P=%d]\nSource=%s", WithoutLineEnds(reason), error.line, error.linepos,
                    Prefix(source, kReportedSourceLength));
}

int Qlt_LoadOmlxW(const char16_t* path, xml::Document* document, int report) {
  if (path == nullptr || document == nullptr) return 0;
  const std::string file = text::Utf16ToUtf8(path);
  std::error_code error;
  if (file.empty() || !std::filesystem::is_regular_file(file, error)) return 0;
  xml::Document loaded;
  loaded.setPreserveWhiteSpace(true);
  const bool parsed = loaded.load(file);
  if (!parsed && report != 0) {
    const std::u16string text = ParseErrorReport(loaded.parseError());
    MessageBoxW(nullptr, text.c_str(), nullptr, MB_OK | MB_ICONINFORMATION);
  }
  *document = loaded;
  return parsed ? 1 : 0;
}

int Qlt_LoadOmlxA(const char* path, xml::Document* document, int report) {
  if (path == nullptr) return 0;
  const std::u16string wide = text::Utf8ToUtf16(path);
  return Qlt_LoadOmlxW(wide.c_str(), document, report);
}

int Qlt_LoadOmlW(const char16_t* path, xml::Document* document, int report) {
  return Qlt_LoadOmlxW(path, document, report);
}

int Qlt_LoadOmlA(const char* path, xml::Document* document, int report) {
  return Qlt_LoadOmlxA(path, document, report);
}
