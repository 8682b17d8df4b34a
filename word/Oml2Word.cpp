/*
 * Builds a Word package in memory from an OML document, then writes it to a file and reports a
 * failure in a message box. Nothing is written until the package exists, so a conversion that
 * yields none leaves the disk alone. A throw at any step is caught and ends like the other
 * failures, with a message and 0.
 */
#include "word/Oml2Word.h"

#include <optional>
#include <string>

#include "converter/OutputFile.h"
#include "platform/text/Encoding.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiConstants.h"
#include "platform/win/UiText.h"
#include "word/WordPackage.h"

namespace {

enum class Text { Caption, NotWritten, NothingToWrite };
constexpr UiText kTexts[] = {
    {u"Word2007 出力", u"Word 2007 Export"},
    {u"Wordファイルを書き出せませんでした。\n%"
     u"s\nフォルダに書き込めるか、ファイルが他のプログラムで開かれていないかを確かめてください。",
     u"The Word file could not be written.\n%s\nCheck that the folder can be written to and that no other program has "
     u"the file open."},
    {u"文書をWordファイルに変換できませんでした。", u"The document could not be converted to a Word file."},
};

std::u16string Words(Text which) { return std::u16string(UiTextOf(kTexts, which).Current()); }

void Tell(HWND owner, std::u16string message) {
  MessageBoxW(owner, message.c_str(), Words(Text::Caption).c_str(), MB_OK | MB_ICONERROR);
}

}  // namespace

int Oml2WordWin(HWND mainFrame, const xml::Document& exportCopy, const char* path) {
  try {
    if (path == nullptr || *path == '\0') {
      Tell(mainFrame, Words(Text::NothingToWrite));
      return 0;
    }
    const std::optional<std::string> package = word::BuildWordPackage(exportCopy);
    if (!package) {
      Tell(mainFrame, Words(Text::NothingToWrite));
      return 0;
    }
    if (!converter::WriteWholeFile(path, *package)) {
      std::u16string message = Words(Text::NotWritten);
      // The text in each language must keep its %s: without it find gives npos, replace throws,
      // and the handler below shows the conversion message instead.
      message.replace(message.find(u"%s"), 2, text::Utf8ToUtf16(path));
      Tell(mainFrame, message);
      return 0;
    }
    return 1;
  } catch (...) {
    Tell(mainFrame, Words(Text::NothingToWrite));
    return 0;
  }
}
