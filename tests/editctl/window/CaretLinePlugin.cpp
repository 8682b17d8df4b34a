// A plug-in module for the caret-line tests: MoveCursor keeps the line it was given as
// markup, and answers with the value the test chose.
#include <string>

#include "platform/win/types.h"
#include "platform/xml/Node.h"

namespace {
std::u16string lastLine;
int calls = 0;
int answer = 1;
}  // namespace

extern "C" {

__attribute__((visibility("default"))) int RecordCaretLine(HWND, const xml::Node* line, int reserved) {
  ++calls;
  lastLine = line != nullptr && reserved == 0 ? line->xml() : u"";
  return answer;
}

__attribute__((visibility("default"))) const char16_t* CaretLineSeen() { return lastLine.c_str(); }
__attribute__((visibility("default"))) int CaretLineCalls() { return calls; }
__attribute__((visibility("default"))) void SetCaretLineAnswer(int value) { answer = value; }

}  // extern "C"
