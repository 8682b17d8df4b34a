#include "braille/BrailleLine.h"

#include <cstring>
#include <exception>
#include <string>

#include "braille/DocumentBraille.h"
#include "platform/text/Encoding.h"

int OMLLinetoBraille(const xml::Node* lineNode, char* buffer, int size, int reserved1, int reserved2, int reserved3) {
  (void)reserved1;
  (void)reserved2;
  (void)reserved3;
  if (buffer == nullptr || size <= 0) return 0;
  buffer[0] = '\0';
  if (lineNode == nullptr || lineNode->isNull()) return 0;
  try {
    const braille::DocumentBrailleResult result = braille::LineToJapaneseBraille(*lineNode);
    if (!result.ok()) return 0;
    std::u16string cells;  // braille cells all lie in the basic plane (U+2800..U+28FF)
    if (!result.lines.empty())
      for (char32_t cell : result.lines.front()) cells += static_cast<char16_t>(cell);
    const std::string utf8 = text::Utf16ToUtf8(cells);
    // Whole or nothing: a cut text would end in half a cell and misread the line.
    if (utf8.size() >= static_cast<std::size_t>(size)) return 0;
    std::memcpy(buffer, utf8.c_str(), utf8.size() + 1);
    return 1;
  } catch (const std::exception&) {
    return 0;
  }
}
