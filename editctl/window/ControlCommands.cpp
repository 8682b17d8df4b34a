// The control's commands: WM_COMMAND from the context menu, the host and the candidate
// box, and QLM_EXECCOMMAND.
//
// Commands are a table from command id to a small handler that says whether it acted.
// The WM_COMMAND answer of a row is fixed by its kind: some answer what their action
// did, some always 1, the rest what DefWindowProc answers (0) whether or not they
// acted. QLM_EXECCOMMAND asks the same table and reports what the command did.
//
// What must stay true:
//  - a read-only control refuses every command and changes nothing;
//  - every change of the document made here is one undo step;
//  - every command the context menu offers has a row here: an entry that does nothing
//    once chosen is a dead end for a user who cannot see that nothing happened;
//  - a cut deletes only what reached the clipboard: a cut without its copy would lose
//    the user's text;
//  - text the user typed into the candidate box never becomes part of a selection
//    pattern or of markup source: it is bound as a quoted literal, or set as DOM text;
//  - the switches a candidate insertion sets for itself (bold, italic, entity mode,
//    upright letters, the TeX input mode) are switched back on every way out.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "editctl/base/PaintTool.h"
#include "editctl/contextmenu/ContextMenu.h"
#include "editctl/dialogs/EntityInsertMarkup.h"
#include "editctl/markup/OmlMarkup.h"
#include "editctl/model/CharNode.h"
#include "editctl/model/CharNodes.h"
#include "editctl/model/CodeTableServices.h"
#include "editctl/model/LineBlock.h"
#include "editctl/model/LineBlocks.h"
#include "editctl/window/EchoTexts.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/PrivateMessages.h"
#include "editctl/window/RecognizePaste.h"
#include "editctl/window/SpokenTexts.h"
#include "platform/codetable/Glyphbank.h"
#include "platform/text/Encoding.h"
#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/win/Rect.h"
#include "platform/xml/Document.h"
#include "platform/xml/XslPattern.h"
#include "speech/CharReading.h"
#include "speech/ReadStrings.h"
#include "speech/SpeechOutput.h"

namespace {

// Command ids of the context menu and of the host.
constexpr int kCmdUndo = 199;          // EM_UNDO
constexpr int kCmdCut = 768;           // WM_CUT
constexpr int kCmdClear = 771;         // WM_CLEAR
constexpr int kCmdRedo = 1108;         // QLM_REDO
constexpr int kCmdRowAbove = 3401;
constexpr int kCmdRowBelow = 3402;
constexpr int kCmdDeleteRow = 3403;
constexpr int kCmdColumnBefore = 3404;
constexpr int kCmdColumnAfter = 3405;
constexpr int kCmdDeleteColumn = 3406;
constexpr int kCmdVerticalRead = 3410;
constexpr int kCmdTableHeader = 3412;
constexpr int kCmdTableEditor = 3400;
constexpr int kCmdLineStyleFirst = 7200;  // line styles, line and word tags (LineStyles.cpp)
constexpr int kCmdLineStyleLast = 7300;
constexpr int kCmdReloadContextMenu = 7100;
constexpr int kCmdPictureSettings = 9100;
constexpr int kCmdPaintTool = 9103;
constexpr int kCmdChoosePaintTool = 9104;
constexpr int kCmdGrayscale = 9107;
constexpr int kCmdMonochrome = 9108;
constexpr int kCmdVoiceSelect = 40013;
constexpr int kCmdScriptMode = 40036;
constexpr int kCmdClearFormats = static_cast<int>(kClearFormatsCommand);
constexpr int kCmdTabLinesToTable = 40110;  // the popup itself: the editor form
constexpr int kCmdTabLinesToEditorTable = 40111;
constexpr int kCmdTabLinesToInLineTable = 40112;
constexpr int kCmdRelayClear = 57632;
constexpr int kCmdRelayCopy = 57634;
constexpr int kCmdRelayCut = 57635;
constexpr int kCmdRelayPaste = 57637;
constexpr int kCmdRelayUndo = 57643;
constexpr int kCmdRelayRedo = 57644;

// The commands a host may run by QLM_EXECCOMMAND; every other id is refused unseen.
constexpr std::array<int, 8> kHostCommands{9100, 9102, 9103, 9104, 9107, 9108, 9110, 9111};

// What 40013 posts to the parent as lParam; static, so it outlives the posted message.
constexpr char kVoiceSelectText[] = "VoiceSelect";
// The vertical-reading mark drawn at the top-left corner of a tab table.
constexpr int kVerticalReadMarkSize = 16;

LRESULT DefaultAnswer(const CEditCtrl& c, int id, int code, HWND control) {
  if (c.hwnd == nullptr) return 0;
  return DefWindowProcW(c.hwnd, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), static_cast<WORD>(code)),
                        reinterpret_cast<LPARAM>(control));
}

CLineBlock* LineOf(const CCharNode* node) {
  return node != nullptr ? static_cast<CLineBlock*>(node->GetLineBlock()) : nullptr;
}

// --- tab tables ---

bool TablePartCommand(CEditCtrl& c, int id) {
  switch (id) {
    case kCmdRowAbove:
      return c.InsertTableRow(false);
    case kCmdRowBelow:
      return c.InsertTableRow(true);
    case kCmdDeleteRow:
      return c.DeleteTableRow();
    case kCmdColumnBefore:
      return c.InsertTableColumn(false);
    case kCmdColumnAfter:
      return c.InsertTableColumn(true);
    case kCmdDeleteColumn:
      return c.DeleteTableColumn();
    default:
      return false;
  }
}

// The "Vertical Read" mark of the tab table around the caret turned over, as one undo step.
bool ToggleVerticalRead(CEditCtrl& c) {
  CCharNode* table = c.caretNode;
  while (table != nullptr && !table->IsCode3976Node()) table = table->GetParentNode();
  CLineBlock* line = LineOf(table);
  if (table == nullptr || line == nullptr) return false;
  UndoTransaction transaction(c.undoManager);
  if (c.undoManager.RecordLineContents(*line, c.caretNode) == nullptr) return false;
  if (!table->SetVerticalReadMark((table->flags & NF_VERTICALREAD) == 0)) return false;
  transaction.Commit();
  line->MarkChanged();
  c.NotifyParent(EN_UPDATE);
  RECT mark{table->rect.left, table->rect.top, table->rect.left + kVerticalReadMarkSize,
            table->rect.top + kVerticalReadMarkSize};
  const POINT origin = c.ViewOrigin();
  OffsetRect(&mark, -origin.x, -origin.y);
  c.InvalidateRect(&mark, true);
  return true;
}

// --- pictures ---

// The raster picture the caret node owns; null for none and for a metafile.
CPictureData* CaretRasterPicture(const CEditCtrl& c) {
  if (c.caretNode == nullptr) return nullptr;
  auto* picture = dynamic_cast<CPictureData*>(c.caretNode->Picture());
  return picture != nullptr && picture->IsRasterImage() ? picture : nullptr;
}

// A conversion of the caret's picture; the picture records its own undo step through the
// control (IPictureHost::PictureChanged), which also lays out and sends EN_UPDATE.
template <typename Convert>
bool ConvertCaretPicture(CEditCtrl& c, Convert convert) {
  CPictureData* picture = CaretRasterPicture(c);
  if (picture == nullptr || !convert(*picture)) return false;
  if (c.caretNode != nullptr) c.caretNode->flags |= NF_MARK;
  c.NotifyParent(QLN_SELCHANGE);
  return true;
}

// The caret's raster picture opened in the user's paint tool. With Ctrl (and not Shift), or
// while no tool is chosen yet, the user chooses one first; cancelling that does nothing.
bool EditInPaintTool(CEditCtrl& c) {
  if (CaretRasterPicture(c) == nullptr) return false;
  const bool choose = GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_SHIFT) >= 0;
  if ((choose || !HasPaintTool()) && Qlt_SelectPaintTool(c.hwnd, nullptr) == 0) return false;
  return c.EditPictureWithApplication();
}

// --- candidate box ---

// The text of the box's edit field (UTF-8).
std::string BoxText(HWND box) {
  if (box == nullptr) return {};
  const int length = GetWindowTextLengthW(box);
  if (length <= 0) return {};
  std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
  const int copied = GetWindowTextW(box, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
  return text::Utf16ToUtf8(text);
}

// The code record whose replacement text (the name the list shows for it) is name; null
// when no record is shown under that name. A name that is itself an entity name is the
// entity: the reverse lookup only finds the records the list shows by another name.
const tagCODEDATA* RecordShownAs(const std::string& name) {
  if (name.empty() || FindEntityRecord(name.c_str()) != nullptr) return nullptr;
  for (int i = 0; i < nCodeCount; ++i) {
    const tagCODEDATA& record = pCodeDatas[i];
    if (GlyphbankPack_IsReplaceCode(&record) != 0 && name == GlyphbankPack_GetReplaceCode(&record) &&
        record.entityName != nullptr) {
      return &record;
    }
  }
  return nullptr;
}

// The extra-entity command of that name; null when there is none (or no table).
xml::Node ExtraCommand(const std::string& name, std::string_view condition) {
  const xml::Document table = ExtraEntityDocument();
  if (table.isNull()) return xml::Node();
  std::string pattern = "/ExtraEntity/command[@name=" + xml::quoteLiteral(name);
  if (!condition.empty()) pattern += std::string(" and ") + std::string(condition);
  pattern += "]";
  return table.selectSingleNode(std::string_view(pattern));
}

// A name some table gives a meaning of its own: it is never taken apart as a style word
// followed by text ("\textdegree" is no upright "degree").
bool IsKnownCommand(const std::string& name) {
  return FindEntityRecord(name.c_str()) != nullptr || !ExtraCommand(name, {}).isNull();
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.size() > prefix.size() && text.substr(0, prefix.size()) == prefix;
}

// The text after a style word: blanks before it and one pair of braces around it go.
std::string StyledRest(std::string_view rest) {
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  if (rest.size() >= 2 && rest.front() == '{' && rest.back() == '}') rest = rest.substr(1, rest.size() - 2);
  return std::string(rest);
}

// The style words of the candidate box: they switch a style and insert nothing.
struct StyleWord {
  std::string_view name;
  bool bold;       // else italic
  bool on;
};
constexpr std::array<StyleWord, 8> kStyleWords{{
    {"bf", true, true},
    {"bold", true, true},
    {"nbf", true, false},
    {"nbold", true, false},
    {"it", false, true},
    {"italic", false, true},
    {"nit", false, false},
    {"nitalic", false, false},
}};

// The switches one candidate insertion sets for itself, switched back when it ends.
class CandidateInsertionScope {
 public:
  explicit CandidateInsertionScope(CEditCtrl& c)
      : c_(c), entityMode_(c.entityMode), upright_(c.uprightLetters), mode_(c.inputMode),
        previousMode_(c.previousInputMode) {}
  ~CandidateInsertionScope() {
    if (boldOn_) c_.SetBoldInput(false, false, false, false);
    if (italicOn_) c_.SetItalicInput(false, false, false, false);
    if (c_.inputMode != mode_) {
      c_.SetInputMode(mode_, false, false, false);
      c_.previousInputMode = previousMode_;
    }
    c_.entityMode = entityMode_;
    c_.uprightLetters = upright_;
  }
  CandidateInsertionScope(const CandidateInsertionScope&) = delete;
  CandidateInsertionScope& operator=(const CandidateInsertionScope&) = delete;

  void BoldForThisInsertion() {
    c_.SetBoldInput(true, false, false, false);
    boldOn_ = c_.IsBoldInput();
  }
  void ItalicForThisInsertion() {
    c_.SetItalicInput(true, false, false, false);
    italicOn_ = c_.IsItalicInput();
  }

 private:
  CEditCtrl& c_;
  int entityMode_;
  bool upright_;
  int mode_;
  int previousMode_;
  bool boldOn_ = false;
  bool italicOn_ = false;
};

}  // namespace

// --- the command table ---

namespace {

enum class Answer : unsigned char {
  Acted,    // WM_COMMAND answers whether the command acted
  One,      // WM_COMMAND answers 1
  Default,  // WM_COMMAND answers as DefWindowProc does (0), also after acting
};

struct ControlCommand {
  int first, last;  // the ids the row serves
  Answer answer;
  bool (*run)(CEditCtrl& c, int id);
};

bool Relay(CEditCtrl& c, UINT message) { return c.SendMessage(message, 0, 0) != 0; }

const std::array<ControlCommand, 26> kControlCommands{{
    {kCmdUndo, kCmdUndo, Answer::Default, [](CEditCtrl& c, int) { return c.undoManager.Undo(); }},
    {kCmdClear, kCmdClear, Answer::Default, [](CEditCtrl& c, int) { return c.Delete(false, true, false); }},
    {kCmdRedo, kCmdRedo, Answer::Default, [](CEditCtrl& c, int) { return c.undoManager.Redo(); }},
    {kCmdLineStyleFirst, kCmdLineStyleLast, Answer::Default,
     [](CEditCtrl& c, int id) { return c.OnLineStyleCommand(id); }},
    {kCmdTableEditor, kCmdTableEditor, Answer::Acted, [](CEditCtrl& c, int) { return c.EditTableInTableEditor(); }},
    {kCmdRowAbove, kCmdDeleteColumn, Answer::Acted, TablePartCommand},
    {kCmdVerticalRead, kCmdVerticalRead, Answer::Acted, [](CEditCtrl& c, int) { return ToggleVerticalRead(c); }},
    {kCmdTableHeader, kCmdTableHeader, Answer::Acted, [](CEditCtrl& c, int) { return c.ShowTableHeaderDialog(); }},
    {kRecognizeWithJapanese, kRecognizeFormulas, Answer::Default,
     [](CEditCtrl& c, int id) { return RecognizeAndPaste(c, id - kRecognizeWithJapanese + 1); }},
    {kCmdReloadContextMenu, kCmdReloadContextMenu, Answer::Default,
     [](CEditCtrl&, int) { return ReloadContextMenu(nullptr); }},
    {kCmdPictureSettings, kCmdPictureSettings, Answer::Default,
     [](CEditCtrl& c, int) { return c.EditPictureSettingsCommand(); }},
    {kCmdPaintTool, kCmdPaintTool, Answer::Default, [](CEditCtrl& c, int) { return EditInPaintTool(c); }},
    {kCmdChoosePaintTool, kCmdChoosePaintTool, Answer::Acted,
     [](CEditCtrl& c, int) { return Qlt_SelectPaintTool(c.hwnd, nullptr) != 0; }},
    {kCmdGrayscale, kCmdGrayscale, Answer::Default,
     [](CEditCtrl& c, int) { return ConvertCaretPicture(c, [&c](CPictureData& p) { return p.ConvertToGrayscale(&c); }); }},
    {kCmdMonochrome, kCmdMonochrome, Answer::Default, [](CEditCtrl& c, int) {
       return ConvertCaretPicture(c, [&c](CPictureData& p) { return p.ConvertToMonochrome(&c, true, -1); });
     }},
    {kCmdVoiceSelect, kCmdVoiceSelect, Answer::One,
     [](CEditCtrl& c, int) {
       const HWND parent = c.hwnd != nullptr ? GetParent(c.hwnd) : nullptr;
       if (parent == nullptr) return false;
       return PostMessageW(parent, QLM_VOICESELECT, 0, reinterpret_cast<LPARAM>(kVoiceSelectText)) != FALSE;
     }},
    {kCmdScriptMode, kCmdScriptMode, Answer::Acted, [](CEditCtrl& c, int) { return c.SetScriptStyle(-1); }},
    // The formats to take away are asked in the format removal dialog.
    {kCmdClearFormats, kCmdClearFormats, Answer::One,
     [](CEditCtrl& c, int) { return c.RemoveFormats(0xFFFFFFFFu, 0xFFFFFFFFu) != 0; }},
    {kCmdTabLinesToTable, kCmdTabLinesToInLineTable, Answer::Acted,
     [](CEditCtrl& c, int id) { return c.ConvertTabLinesToTable(id != kCmdTabLinesToInLineTable); }},
    {kCmdRelayClear, kCmdRelayClear, Answer::Default, [](CEditCtrl& c, int) { return Relay(c, WM_CLEAR); }},
    {kCmdRelayCopy, kCmdRelayCopy, Answer::Default, [](CEditCtrl& c, int) { return Relay(c, WM_COPY); }},
    {kCmdRelayCut, kCmdRelayCut, Answer::Default, [](CEditCtrl& c, int) { return Relay(c, WM_CUT); }},
    {kCmdRelayPaste, kCmdRelayPaste, Answer::Default, [](CEditCtrl& c, int) { return Relay(c, WM_PASTE); }},
    {kCmdRelayUndo, kCmdRelayUndo, Answer::Default, [](CEditCtrl& c, int) { return Relay(c, EM_UNDO); }},
    {kCmdRelayRedo, kCmdRelayRedo, Answer::Default, [](CEditCtrl& c, int) { return Relay(c, QLM_REDO); }},
    // Copies the selection first; nothing is deleted that did not reach the clipboard.
    {kCmdCut, kCmdCut, Answer::Default, [](CEditCtrl& c, int) { return c.Delete(true, true, false); }},
}};

const ControlCommand* FindCommand(int id) {
  for (const ControlCommand& row : kControlCommands) {
    if (id >= row.first && id <= row.last) return &row;
  }
  return nullptr;
}

}  // namespace

bool CEditCtrl::EditPictureSettingsCommand() {
  CCharNode* node = SelectedPictureNode();
  auto* picture = node != nullptr ? dynamic_cast<CPictureData*>(node->Picture()) : nullptr;
  if (picture == nullptr) return false;
  const CPictureData before(*picture);
  return EditSelectedPictureSettings() && !picture->Equals(before);
}

LRESULT CEditCtrl::OnCommand(int id, int code, HWND control) {
  if ((styleFlags & QLS_READONLY) != 0) return 0;
  if (id == kCandidateBoxId) {
    try {
      if (const LRESULT answer = OnCandidateNotification(code, control); answer != 0) return answer;
    } catch (...) {
      // A failure while the entry is handled ends here: the box is closed and the
      // document stays as the insertion core left it.
    }
    return DefaultAnswer(*this, id, code, control);
  }
  const ControlCommand* row = FindCommand(id);
  if (row == nullptr) return DefaultAnswer(*this, id, code, control);
  const bool acted = row->run(*this, id);
  switch (row->answer) {
    case Answer::Acted:
      return acted ? TRUE : FALSE;
    case Answer::One:
      return 1;
    case Answer::Default:
      break;
  }
  return DefaultAnswer(*this, id, code, control);
}

bool CEditCtrl::ExecCommand(int id) {
  if ((styleFlags & QLS_READONLY) != 0) return false;
  bool hostCommand = false;
  for (int allowed : kHostCommands) hostCommand = hostCommand || allowed == id;
  const ControlCommand* row = hostCommand ? FindCommand(id) : nullptr;
  // What the command did, not what its WM_COMMAND answer says (0 for most of them).
  return row != nullptr && row->run(*this, id);
}

LRESULT CEditCtrl::OnCandidateNotification(int code, HWND box) {
  switch (code) {
    case CBN_KILLFOCUS:
      return 1;
    case CBN_EDITUPDATE: {
      // Erasing the backslash ends the command input.
      const std::string text = BoxText(box);
      if (text.empty() || text.front() != '\\') HideCandidateBox();
      return 0;
    }
    case CBN_CLOSEUP:
      HideCandidateBox();
      return 1;
    case CBN_SELENDCANCEL:
      candidatePending = false;
      HideCandidateBox();
      return 0;
    case CBN_SELENDOK: {
      if (!candidatePending) return 0;
      candidatePending = false;
      const std::string text = BoxText(box);
      // The caret and the focus are the control's again before anything is inserted.
      HideCandidateBox();
      const bool structure = InsertCandidateText(text) && lastCandidateWasStructure;
      return structure ? 1 : 0;
    }
    default:
      return 0;
  }
}

bool CEditCtrl::InsertCandidateText(const std::string& text) {
  lastCandidateWasStructure = false;
  if ((styleFlags & QLS_READONLY) != 0 || text.empty()) return false;
  const std::string name = text.front() == '\\' ? text.substr(1) : text;
  if (name.empty()) return false;  // the box's backslash alone: nothing chosen

  std::string command;  // what goes to the typed-text conversion
  std::string spoken;   // what is said of it
  CandidateInsertionScope scope(*this);
  if (name == "\\") {
    // Two backslashes: the yen sign, as typed.
    command = "\\\\";
    spoken = name;
  } else if (const tagCODEDATA* record = RecordShownAs(name)) {
    command = std::string("\\") + record->entityName;
    spoken = record->entityName;
  } else {
    // A written calculation: its structure goes in whole, as one insertion step.
    if (const xml::Node hissan = ExtraCommand(name, "@hissan='1'"); !hissan.isNull()) {
      if (const xml::Node marray = hissan.selectSingleNode(std::string_view("marray")); !marray.isNull()) {
        if (InsertFragment(kInsertAtCaret, marray, true, nullptr, true) == 0) return false;
        lastCandidateWasStructure = true;
        return true;
      }
    }
    const bool texInput = inputMode == IM_TEXTTEX || inputMode == IM_OTHER;
    if (!texInput) {
      for (const StyleWord& word : kStyleWords) {
        if (word.name != name) continue;
        // The style words switch the input style and insert nothing.
        if ((styleFlags & QLS_NOCTRLSWITCH) != 0 || (!word.bold && inputMode != IM_TEXT)) return false;
        if (word.bold) {
          SetBoldInput(word.on, true, false, false);
        } else {
          SetItalicInput(word.on, true, false, false);
        }
        return true;
      }
    }
    const bool known = IsKnownCommand(name);
    if (!texInput && !known && StartsWith(name, "bold")) {
      if (!IsBoldInput()) scope.BoldForThisInsertion();
      command = StyledRest(std::string_view(name).substr(4));
      entityMode = 1;
    } else if (!texInput && !known && StartsWith(name, "italic")) {
      if (!IsItalicInput()) scope.ItalicForThisInsertion();
      command = StyledRest(std::string_view(name).substr(6));
      entityMode = 1;
    } else if (inputMode == IM_MATH && !known && (StartsWith(name, "text") || StartsWith(name, "mathrm"))) {
      command = StyledRest(std::string_view(name).substr(StartsWith(name, "text") ? 4 : 6));
      entityMode = 1;
      uprightLetters = true;
    } else if (StartsWith(name, "tex{") && name.back() == '}' && name.size() > 5) {
      // TeX source in braces: kept as TeX of the current kind, its text set as DOM text
      // so that nothing in it can become markup.
      const bool math = inputMode == IM_MATH || inputMode == IM_OTHER;
      SetInputMode(math ? IM_OTHER : IM_TEXTTEX, false, false, false);
      const std::string source = name.substr(4, name.size() - 5);
      if (speechEcho && IsSpeechStarted()) {
        OrvaneVXR_ReadEntityW(text::Utf8ToUtf16(source).c_str(), ChosenInputPrefix().c_str(), 1);
      }
      const EchoSilence silence(*this);
      xml::Document document;
      document.setPreserveWhiteSpace(true);
      xml::Node tex = document.appendChild(document.createElement(oml::kTex));
      tex.setText(text::Utf8ToUtf16(source));
      if (math) tex.setAttribute(oml::kAttrMode, oml::kTexModeMath);
      CCharNodes* cursor = nullptr;
      return InsertFragment(kInsertAtCaret, tex, true, &cursor, true) != 0;
    } else {
      command = "\\" + name;
    }
    if (command.empty()) return false;
    spoken = command.front() == '\\' ? command.substr(1) : command;
  }
  if (speechEcho && IsSpeechStarted()) {
    OrvaneVXR_ReadEntityW(text::Utf8ToUtf16(spoken).c_str(), ChosenInputPrefix().c_str(), 1);
  }
  const EchoSilence silence(*this);  // what was chosen has been said
  return TextToFragment(command.c_str());
}
