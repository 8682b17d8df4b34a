// The runs of QLM_FINDDIALOG and QLM_REPLACEDIALOG: the formula dialog, then the control
// steps from match to match, asking after each, tells its host where the match lies on the
// scanned page (QLN_FINDMATCH) and at the document's end lets the host name the next file
// (QLN_FINDNOMATCH).
//
// A replace run is one undo step per document. The next file is loaded only over a document
// without unsaved changes: the host may save in its answer to QLN_FINDNOMATCH; when the
// changes are still there the run stops and says why, so no edit is lost.
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "editctl/contextmenu/ContextMenu.h"
#include "editctl/find/FindTexts.h"
#include "editctl/find/FormulaFindDialog.h"
#include "editctl/find/MathPattern.h"
#include "editctl/model/CharNode.h"
#include "editctl/model/LineBlock.h"
#include "editctl/model/LineBlocks.h"
#include "editctl/window/CaretInfo.h"
#include "editctl/window/EchoTexts.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/PrivateMessages.h"
#include "editctl/window/UndoManager.h"
#include "platform/text/Encoding.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/OwnerWindow.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"

using find_texts::Text;
using find_texts::Words;
using formula_find::FormulaFindParams;

namespace {

constexpr std::size_t kPathBytes = 260;

struct MatchRectRecord {
  NMHDR header;
  RECT rect;
};
struct NextFileRecord {
  NMHDR header;
  char path[kPathBytes];
};

// The formula dialog with the library-wide label switch kept and the context menu
// reloaded afterwards, whatever the dialog did.
int RunFormulaDialog(CEditCtrl& c, bool replace, FormulaFindParams& params) {
  struct Restore {
    bool labels = bShowLineStyleLabels;
    ~Restore() {
      bShowLineStyleLabels = labels;
      ReloadContextMenu(nullptr);
    }
  } restore;
  CFormulaFindDialog dialog(replace, params, ui::ResolveOwner(c.hwnd));
  return dialog.DoModal();
}

void SendMatchRect(CEditCtrl& c, CCharNode* m, int n) {
  MatchRectRecord record{};
  record.header.hwndFrom = c.hwnd;
  record.header.idFrom = static_cast<UINT_PTR>(c.controlId);
  record.header.code = QLN_FINDMATCH;
  CCharNode* node = m;
  for (int i = 0; i < n && node != nullptr; ++i, node = node->GetNext(false, false)) {
    UnionOcrParamRect(&record.rect, *node, i == 0);
  }
  if (c.notifyWindow != nullptr) {
    SendMessageW(c.notifyWindow, WM_NOTIFY, static_cast<WPARAM>(c.controlId), reinterpret_cast<LPARAM>(&record));
  }
}

int Ask(CEditCtrl& c, const std::u16string& text, const std::u16string& caption, UINT type,
        std::vector<ui::MessageBoxButtonText> buttons = {}) {
  ui::MessageBoxRequest box;
  box.owner = c.hwnd;
  box.text = text;
  box.caption = caption;
  box.type = type;
  box.buttonTexts = std::move(buttons);
  return ui::ShowMessageBox(std::move(box)).id;
}

enum class NextFile { Loaded, None, Unsaved };

// Asks the host for the next document; loads it into the control when it names an existing
// file and the control holds no unsaved change.
NextFile LoadNextFile(CEditCtrl& c) {
  NextFileRecord record{};
  record.header.hwndFrom = c.hwnd;
  record.header.idFrom = static_cast<UINT_PTR>(c.controlId);
  record.header.code = QLN_FINDNOMATCH;
  if (c.notifyWindow == nullptr) return NextFile::None;
  SendMessageW(c.notifyWindow, WM_NOTIFY, static_cast<WPARAM>(c.controlId), reinterpret_cast<LPARAM>(&record));
  record.path[kPathBytes - 1] = '\0';
  const std::string path(record.path, strnlen(record.path, kPathBytes));
  std::error_code error;
  if (path.empty() ||
      !std::filesystem::is_regular_file(std::filesystem::path(std::u8string(path.begin(), path.end())), error))
    return NextFile::None;
  if ((c.styleWord & SW_MODIFIED) != 0) return NextFile::Unsaved;
  xml::Document doc;
  if (!doc.load(path)) return NextFile::None;
  xml::Node node = doc.asNode();
  if (c.SendMessage(QLM_LOADDOCUMENT, 0, reinterpret_cast<LPARAM>(&node)) == 0) return NextFile::None;
  return NextFile::Loaded;
}

void TellUnsaved(CEditCtrl& c, Text caption) {
  Ask(c, Words(Text::UnsavedNextFile), Words(caption), MB_OK | MB_ICONWARNING);
}

// A question about the match just selected, opened by the match as it is read: the run's
// every result is heard with the question.
std::u16string AboutTheMatch(CEditCtrl& c, Text question) {
  const std::u16string reading = ReadingOfRange(c.lines, c.GetSelectionStart(), c.GetSelectionEnd());
  return find_texts::Message(Text::FoundMatch, reading) + u"\n" + Words(question);
}

// The run's last message: its end, or that it found nothing.
void TellTheEnd(CEditCtrl& c, int matches, Text end, Text caption) {
  Ask(c, Words(matches > 0 ? end : Text::NoMatch), Words(caption), MB_OK | MB_ICONINFORMATION);
}

}  // namespace

int CEditCtrl::RunMathFindDialog() {
  FormulaFindParams params;
  params.findDocument = BuildSelectionPatternDocument(*this);
  if (RunFormulaDialog(*this, false, params) != IDOK) return 0;
  const std::unique_ptr<CLineBlock> pattern = MakePatternLine(params.findDocument);
  const int n = pattern->GetCount();
  lines.RefreshFlatNodes();
  CCharNode* c = GetCurrentNode();
  int matches = 0;
  for (;;) {
    CCharNode* m = n > 0 ? FindMathPattern(c, *pattern) : nullptr;
    if (m != nullptr) {
      CCharNode* e = NodeAfterRun(m, n);
      SendMatchRect(*this, m, n);
      SetSelection(m, e, 1, 0);
      ++matches;
      if (Ask(*this, AboutTheMatch(*this, Text::FindNextQuestion), Words(Text::FindRunCaption),
              MB_YESNO | MB_ICONQUESTION) != IDYES) {
        break;
      }
      c = e;
      if (c != nullptr) continue;
    }
    const NextFile next = LoadNextFile(*this);
    if (next == NextFile::Unsaved) TellUnsaved(*this, Text::FindRunCaption);
    if (next != NextFile::Loaded) break;
    lines.RefreshFlatNodes();
    c = GetCurrentNode();
  }
  TellTheEnd(*this, matches, Text::FindEnd, Text::FindRunCaption);
  return 0;
}

int CEditCtrl::RunMathReplaceDialog() {
  if ((styleFlags & QLS_READONLY) != 0) return 0;
  FormulaFindParams params;
  params.findDocument = BuildSelectionPatternDocument(*this);
  if (RunFormulaDialog(*this, true, params) != IDOK) return 0;
  const std::unique_ptr<CLineBlock> find = MakePatternLine(params.findDocument);
  const std::unique_ptr<CLineBlock> replacement = MakePatternLine(params.replacementDocument);
  const int n = find->GetCount();
  bool replaceAll = false;
  NodePosition firstReplacement;
  // The document's changes of this run, one undo step; a new document starts its own.
  std::unique_ptr<UndoTransaction> transaction;
  bool recorded = false;
  const auto commit = [&] {
    if (transaction && recorded) transaction->Commit();
    transaction.reset();
    recorded = false;
  };
  // Stopping is the Cancel button, so that Escape stops the run; replacing every match is
  // the extra (Help) button and never what Escape does.
  const std::vector<ui::MessageBoxButtonText> answers = {{IDYES, Words(Text::AnswerYes)},
                                                         {IDNO, Words(Text::AnswerNo)},
                                                         {IDCANCEL, Words(Text::AnswerStop)},
                                                         {IDHELP, Words(Text::AnswerAll)}};
  lines.RefreshFlatNodes();
  CCharNode* c = GetCurrentNode();
  bool stopped = false;
  int matches = 0;
  for (;;) {
    CCharNode* m = n > 0 ? FindMathPattern(c, *find) : nullptr;
    if (m != nullptr) {
      CCharNode* e = NodeAfterRun(m, n);
      SendMatchRect(*this, m, n);
      SetSelection(m, e, 1, 0);
      ++matches;
      int answer = IDYES;
      if (!replaceAll)
        answer = Ask(*this, AboutTheMatch(*this, Text::ReplaceQuestion), Words(Text::ReplaceRunCaption),
                     MB_YESNOCANCEL | MB_HELP, answers);
      if (answer == IDCANCEL || answer == 0) {
        stopped = true;
        break;
      }
      if (answer == IDNO) {
        c = m->GetNext(false, false);
        if (c != nullptr) continue;
      } else {
        if (answer == IDHELP) replaceAll = true;
        if (!transaction) transaction = std::make_unique<UndoTransaction>(undoManager);
        if (!recorded) {
          CLineBlock* first = lines.GetItem(0);
          CLineBlock* last = lines.GetItem(lines.GetCount() - 1);
          recorded = first != nullptr && last != nullptr &&
                     undoManager.RecordLinesAndParagraphs(first->GetFirst(), last->GetLast()) != nullptr;
        }
        const NodePosition at = PositionOf(m);
        c = ReplaceNodeRun(*this, m, n, *replacement);
        if (c != nullptr) {
          NotifyParent(EN_UPDATE);
          if (firstReplacement.line < 0) firstReplacement = at;
          continue;
        }
        // The run could not be replaced (it ends its sequence): search on after it.
        c = e != nullptr ? e : m->GetNext(true, true);
        if (c != nullptr) continue;
      }
    }
    commit();
    const NextFile next = LoadNextFile(*this);
    if (next == NextFile::Unsaved) TellUnsaved(*this, Text::ReplaceRunCaption);
    if (next != NextFile::Loaded) break;
    firstReplacement = NodePosition{};
    lines.RefreshFlatNodes();
    c = GetCurrentNode();
  }
  commit();
  if (stopped) return 0;
  TellTheEnd(*this, matches, Text::ReplaceEnd, Text::ReplaceRunCaption);
  if (firstReplacement.line >= 0) {
    lines.RefreshFlatNodes();
    if (CCharNode* node = GetNodeAt(firstReplacement.line, firstReplacement.index)) SetSelection(node, node, 0, 0);
  }
  return 0;
}
