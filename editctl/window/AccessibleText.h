// The control's document as screen readers and braille displays read it: the text
// provider the control hands its host for WM_GETOBJECT (platform/win/AccessibleText.h).
//
// The text is the lines joined by '\n'. A line's text is its characters as shown; every
// run of nodes that are not plain characters (formulas, boxes, ruby, spans, pictures,
// tables) is given in the library's formula form: by default the words of its plain
// reading ("x plus 1 equals 3"), or its LaTeX source ("$x+1=3$"), with each caret place
// of the run mapped into that text (AccessibleRunText.h). An offset maps back to the
// first node at it, else to the last node before it.
//
// Cost: nothing is built until an assistive technology asks. The text is kept per line
// and rebuilt only for lines whose revision (CLineBlock::GetRevision) changed, or that
// held the caret when the control reported an edit. The control reports every edit
// (NoteChange); the first question after one looks at each line (its place and
// revision) and builds the changed ones again, the other questions cost nothing more.
// A document replaced without news shows at its first or last line, which are new. A
// change of the formula form, or of what the readings say (another read-setting file),
// builds every line again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/win/AccessibleText.h"

class CCharNode;
class CEditCtrl;
class CLineBlock;

class DocumentAccessibleText final : public win::AccessibleTextProvider {
 public:
  explicit DocumentAccessibleText(CEditCtrl& control);
  ~DocumentAccessibleText() override;

  // The control tells of an edit (textChanged) or of a caret or selection move.
  void NoteChange(bool textChanged);

  // The offset of a node's place; 0 for a node in no line.
  int OffsetOf(const CCharNode* node);
  // The node standing at an offset (clamped); null without lines.
  CCharNode* NodeAt(int offset);

  // --- win::AccessibleTextProvider ---
  int CharacterCount() override;
  std::u16string Text(int start, int end) override;
  int LineCount() override;
  int LineStart(int line) override;
  int LineAt(int offset) override;
  int CaretOffset() override;
  bool Selection(int* start, int* end) override;
  bool SetSelection(int start, int end) override;
  bool CharacterRect(int offset, RECT* rect) override;
  int OffsetAtPoint(POINT client) override;
  bool IsReadOnly() override;
  bool TakeTextChange(win::AccessibleTextChange* change) override;

  int linesBuilt = 0;  // lines whose text was built (tests, benchmarks)

 private:
  // One line's text (without its line break) and the offset in it of each flat position.
  struct LineText {
    std::u16string text;
    std::vector<int> flatOffsets;
  };
  struct Entry {
    const CLineBlock* line = nullptr;
    std::uint64_t revision = 0;
    std::shared_ptr<const LineText> text;  // null: to be built
  };
  // Brings the kept lines up to date with the control's lines.
  void Refresh();
  static std::shared_ptr<const LineText> Build(const CLineBlock& line);
  // The flat position of the node at a line-local offset.
  static int FlatAt(const LineText& line, int local);

  CEditCtrl& control_;
  std::vector<Entry> lines_;
  std::vector<int> lineStarts_;  // each line's offset, then CharacterCount() + 1
  // The lines' texts as the last TakeTextChange left them.
  std::vector<std::shared_ptr<const LineText>> published_;
  bool hasPublished_ = false;
  std::vector<const CLineBlock*> forced_;  // lines an edit asks to read again
  bool stale_ = true;  // the control told of an edit since the last Refresh
  // The form's changes and the reading generation the kept lines were built with.
  std::pair<unsigned, unsigned> builtFor_{0, 0};
};

extern "C" {
// The form every control gives a screen reader its formulas in: 0 the words of the plain
// reading (the default), 1 LaTeX source (AccessibleRunText.h). Any other value changes
// nothing. The form in force.
int Qlt_SetAccessibleFormulaForm(int form);
int Qlt_GetAccessibleFormulaForm();
}
