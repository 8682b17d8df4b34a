#include "app/ViewCommands.h"

#include <array>
#include <vector>

#include "app/AppSettings.h"
#include "app/FunctionKeys.h"
#include "app/OptionalLibraries.h"
#include "app/OrvaneEd2View.h"
#include "app/OrvaneEditApp.h"
#include "app/SpeechCommands.h"
#include "app/SpokenConfirmations.h"
#include "editctl/base/LibraryModes.h"
#include "editctl/window/CaretInfo.h"
#include "editctl/window/MessageTable.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/clipboard/ClipboardFormats.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/UiConstants.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Paint.h"
#include "platform/win/VirtualKeys.h"
#include "platform/win/Window.h"
#include "speech/SpeechLibrary.h"
#include "speech/SpeechOutput.h"

namespace app {

namespace {

// The metafile-picture clipboard format, which the control cannot paste: the command that
// asks for it is offered as the format list says, and pastes nothing.
constexpr UINT kClipboardMetafilePicture = 3;
// The control's command that opens the settings of the selected picture.
constexpr WPARAM kPictureSettingsCommand = 9100;
// The display level items, 5801 for level 1 to 5804 for level 4.
constexpr unsigned kFirstDisplayLevelCommand = 5801;

// A command that is one message to the control, the same every time.
struct SentCommand {
  UINT id;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

constexpr SentCommand kSentCommands[] = {
    {ID_EDIT_UNDO, EM_UNDO, 0, 0},
    {ID_EDIT_REDO, QLM_REDO, 0, 0},
    {ID_EDIT_CUT, WM_CUT, 0, 0},
    {ID_EDIT_COPY, WM_COPY, 0, 0},
    {ID_EDIT_PASTE, WM_PASTE, 0, 0},
    {ID_EDIT_CLEAR, WM_CLEAR, 0, 0},
    {ID_EDIT_PASTE_ENHMETAFILE, WM_PASTE, 14, 0},
    {ID_EDIT_PASTE_PICTURE, WM_PASTE, kClipboardMetafilePicture, 0},
    // Fine copy; lParam 0 lets the page display lay the copy out to the page's text width.
    {ID_EDIT_COPY_AS_PICTURE, QLM_COPYASPICTURE, 1, 0},
    {ID_PICTURE_MONOCHROME, QLM_EXECCOMMAND, ID_PICTURE_MONOCHROME, 0},
    {ID_EDIT_FIND, QLM_FINDREPLACE, 0, 0},
    {ID_EDIT_REPLACE, QLM_FINDREPLACE, 1, 0},
    {ID_EDIT_FIND_MATH_CHAR, QLM_FINDREPLACE, 4, 0},
    {ID_EDIT_REPLACE_MATH_CHAR, QLM_FINDREPLACE, 5, 0},
    {ID_EDIT_FIND_FORMULA, QLM_FINDDIALOG, 0, 0},
    {ID_EDIT_REPLACE_FORMULA, QLM_REPLACEDIALOG, 0, 0},
    {ID_EDIT_PAGE_JUMP, QLM_PAGEJUMP, 0, 0},
    {ID_EDIT_PHRASE_LIST, QLM_PHRASELIST, 0, 0},
    {ID_FILE_PAGE_SETUP, QLM_PAGESETUP, 0, 0},
    {ID_FILE_PRINT_SETUP, QLM_PAGESETUP, 0, 0},
    {ID_EDIT_RUBY, QLM_RUBY, 0, 0},
    {ID_EDIT_YOMI, QLM_YOMI, 0, 0},
    {ID_MOVE_DOWN, WM_KEYDOWN, VK_DOWN, 0},
    {ID_MOVE_UP, WM_KEYDOWN, VK_UP, 0},
    {ID_MOVE_LEFT, WM_KEYDOWN, VK_LEFT, 0},
    {ID_MOVE_RIGHT, WM_KEYDOWN, VK_RIGHT, 0},
    {ID_SPEAK_CARET_CHAR, QLM_SPEAKCARETCHAR, 0, 0},
    {ID_REMOVE_FORMATS, QLM_REMOVEFORMATS, static_cast<WPARAM>(0xFFFFFFFFu), 0},
    {ID_GROUP_BOX, QLM_TOGGLEGROUPBOX, 0, 0},
    {ID_GROUP_BOX_STYLE, QLM_EDITGROUPSTYLE, 0, 0},
    {ID_LIST, QLM_TOGGLELIST, 0, 0},
    // Anchors, links and spans: the control says what became of each.
    {ID_ANCHOR_LINK, QLM_LINK, 0, 0},
    {ID_REMOVE_ANCHOR, QLM_REMOVEANCHOR, 0, 0},
    {ID_FOLLOW_LINK, QLM_FOLLOWLINK, 0, 0},
    {ID_LINK_BACK, QLM_LINKBACK, 0, 0},
    {ID_HTML_SPAN, QLM_HTMLSPAN, 1, 0},
    {ID_REMOVE_HTML_SPANS, QLM_HTMLSPAN, 0, 0},
    {ID_PHRASE_SPAN, QLM_COMBINEPHRASE, 0, 1},
    {ID_READING_SPLIT, QLM_INSERTHIGHLIGHTSPLIT, 0, 0},
    {ID_READING_SPLIT_NO_PAUSE, QLM_INSERTHIGHLIGHTSPLITEX, 0, 0},
    {ID_READING_JOIN, QLM_INSERTHIGHLIGHTCOMBINE, 0, 0},
};

// The caret moves of Edit > Go To: QLM_MOVECARET's kind (0 start, 1 by lines, 2 end) and
// line count.
struct CaretMove {
  UINT id;
  WORD kind;
  int count;
};
constexpr CaretMove kCaretMoves[] = {
    {ID_GO_DOCUMENT_START, 0, 0},
    {ID_GO_DOCUMENT_END, 2, 0},
    {ID_GO_NEXT_PARAGRAPH, 1, 1},
    {ID_GO_PREVIOUS_PARAGRAPH, 1, -1},
};
// The step-by-step display's window style bit: the contents of hidden boxes are not drawn.
constexpr LONG kStepDisplayStyle = 0x40;

// A format flag toggled by reading it and setting the opposite.
struct ToggleCommand {
  UINT id;
  UINT get;
  UINT set;
};

constexpr ToggleCommand kToggleCommands[] = {
    {ID_FORMAT_ITALIC, QLM_GETITALIC, QLM_SETITALIC},
    {ID_FORMAT_BOLD, QLM_GETBOLD, QLM_SETBOLD},
    {ID_FORMAT_UNDERLINE, QLM_GETUNDERLINE, QLM_SETUNDERLINE},
    {ID_FORMAT_STRIKEOUT, QLM_GETSTRIKEOUT, QLM_SETSTRIKEOUT},
};

// The range kinds of QLM_GETRANGEDOCUMENT the reading commands 5917-5921 read.
constexpr std::array<int, 5> kRangeKinds = {5, 2, 3, 0, 4};
// The range a move of Edit > Go To reads: the line from the caret, which the move put at
// the line's start.
constexpr int kRangeLineFromCaretKind = 3;

HWND ControlOf(const ViewSource& view) {
  const COrvaneEd2View* current = view();
  return current != nullptr ? current->Control() : nullptr;
}

LRESULT Ask(const ViewSource& view, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  HWND control = ControlOf(view);
  return control != nullptr ? SendMessageW(control, message, wParam, lParam) : 0;
}

int AskInt(const ViewSource& view, UINT message) { return static_cast<int>(Ask(view, message)); }

void Check(ui::CommandUpdate& update, bool on) { update.SetCheck(on ? BST_CHECKED : BST_UNCHECKED); }

void ApplyInputMode(const ViewSource& view, UINT command) {
  const int mode = AskInt(view, QLM_GETINPUTMODE);
  const int chemical = ChemicalModeFor(command);
  const int next = InputModeAfter(command, mode);
  if (chemical >= 0) Ask(view, QLM_SETCHEMICALMODE, static_cast<WPARAM>(chemical));
  // The control announces the new mode and tells the frame.
  if (next >= 0) Ask(view, QLM_SETINPUTMODE, static_cast<WPARAM>(next));
}

void InputModeUpdate(const ViewSource& view, ui::CommandUpdate& update) {
  const int mode = AskInt(view, QLM_GETINPUTMODE);
  const bool chemical = AskInt(view, QLM_GETCHEMICALMODE) != 0;
  const bool math = mode == 4 || mode == 5;
  switch (static_cast<UINT>(update.Id())) {
    case ID_MODE_TEXT: Check(update, mode >= 0 && mode <= 3); break;
    case ID_MODE_MATH: Check(update, math && !chemical); break;
    case ID_MODE_CHEMICAL: Check(update, math && chemical); break;
    case ID_MODE_TEX: Check(update, mode == 1 || mode == 5); break;
    case ID_MODE_SUPERSCRIPT: Check(update, mode == 2); break;
    case ID_MODE_SUBSCRIPT: Check(update, mode == 3); break;
    default: break;
  }
}

bool ClipboardOffers(UINT format) { return IsClipboardFormatAvailable(format) != FALSE; }

void ToggleTextMarkReading() {
  const int next = OrvaneVXR_GetTextMarkReadMode() != 0 ? 0 : -1;
  if (OrvaneVXR_SetTextMarkReadMode(next) == 0) return;
  SayConfirmation(OrvaneVXR_GetTextMarkReadMode() != 0 ? Confirmation::TextMarksNotRead : Confirmation::TextMarksRead,
                  {}, true);
}

void ToggleYomizaMode() {
  CallYomizaSetEnable(CallYomizaIsEnable() == 0 ? 1 : 0);
  SayConfirmation(CallYomizaIsEnable() != 0 ? Confirmation::YomizaOn : Confirmation::YomizaOff, {}, true);
}

void ToggleReadingHighlight(const ViewSource& view) {
  const int next = Ask(view, QLM_GETHIGHLIGHTMODE) != 0 ? 0 : 1;
  if (COrvaneEditApp* application = COrvaneEditApp::Current()) {
    application->Settings().WriteProfileInt(kSettingsSection, settings::kVxrHighlightMode, next);
  }
  Ask(view, QLM_SETHIGHLIGHTMODE, static_cast<WPARAM>(next));
}

// The program's own echo of moves and edits, off while a screen reader speaks alone and on
// again; the reading commands speak either way. Said once it is on, and as it goes off,
// so that the switch is heard whichever way it went; kept for the next start.
void ToggleSpeechEcho(const ViewSource& view) {
  const bool on = Ask(view, QLM_GETSPEECHECHO) == 0;
  if (COrvaneEditApp* application = COrvaneEditApp::Current()) {
    application->Settings().WriteProfileInt(kSettingsSection, settings::kSpeechEcho.name, on ? 1 : 0);
  }
  Ask(view, QLM_SETSPEECHECHO, on ? TRUE : FALSE);
  SayConfirmation(on ? Confirmation::SwitchedOn : Confirmation::SwitchedOff,
                  CommandName(static_cast<unsigned>(ID_SPEECH_ECHO_SWITCH)));
}

void InsertFunctionKeyFormula(const ViewSource& view, UINT command) {
  COrvaneEditApp* application = COrvaneEditApp::Current();
  HWND control = ControlOf(view);
  if (application == nullptr || control == nullptr) return;
  const int key = kFirstFunctionKey + static_cast<int>(command - ID_FUNCTION_KEY_FIRST);
  // Outside math input mode the key inserts nothing: the user hears where it works.
  if (Ask(view, QLM_GETINPUTMODE) != kMathInputMode) {
    SayConfirmation(Confirmation::FormulaKeyOutsideMath);
    return;
  }
  InsertFunctionKey(control, application->GetFunctionKeyTable(), key);
}

// True, having said so, when the caret has no selection.
bool SaidNothingSelected(const ViewSource& view) {
  QLCARETINFO info;
  if (Ask(view, QLM_GETCARETINFO, 0, reinterpret_cast<LPARAM>(&info)) == 0 || info.caretLine != info.anchorLine ||
      info.caretIndex != info.anchorIndex) {
    return false;
  }
  SayConfirmation(Confirmation::NothingSelected);
  return true;
}

void AddEditCommands(const ViewSource& view, ui::CommandTarget& target) {
  for (const SentCommand& c : kSentCommands) {
    // These say what they did, below.
    if (c.id == ID_EDIT_COPY_AS_PICTURE || c.id == ID_REMOVE_FORMATS) continue;
    target.On(static_cast<int>(c.id), [view, c](int) {
      // A reading cue the caret's place does not take is refused without a word by the
      // control: the user hears that it was not placed.
      const bool cue = c.id >= ID_READING_SPLIT && c.id <= ID_READING_JOIN;
      if (Ask(view, c.message, c.wParam, c.lParam) == 0 && cue) SayConfirmation(Confirmation::Unavailable, CommandName(c.id));
    });
  }
  target.On(static_cast<int>(ID_EDIT_COPY_AS_PICTURE), [view](int) {
    if (Ask(view, QLM_COPYASPICTURE, 1, 0) != 0) SayConfirmation(Confirmation::CopiedAsPicture);
  });
  target.On(static_cast<int>(ID_EDIT_SELECT_ALL), [view](int) {
    Ask(view, EM_SETSEL, static_cast<WPARAM>(-1), -1);
    SayConfirmation(Confirmation::SelectedAll);
  });
  target.OnUpdate(static_cast<int>(ID_EDIT_UNDO),
                  [view](ui::CommandUpdate& update) { update.Enable(Ask(view, EM_CANUNDO) != 0); });
  target.OnUpdate(static_cast<int>(ID_EDIT_REDO),
                  [view](ui::CommandUpdate& update) { update.Enable(Ask(view, QLM_CANREDO) != 0); });
  target.OnUpdate(static_cast<int>(ID_EDIT_PASTE), [view](ui::CommandUpdate& update) {
    update.Enable(Ask(view, QLM_CANPASTE) != 0 || ClipboardOffers(CF_TEXT) || ClipboardOffers(CF_ENHMETAFILE));
  });
  target.OnUpdate(static_cast<int>(ID_EDIT_PASTE_ENHMETAFILE),
                  [](ui::CommandUpdate& update) { update.Enable(ClipboardOffers(CF_ENHMETAFILE)); });
  target.OnUpdate(static_cast<int>(ID_EDIT_PASTE_PICTURE), [view](ui::CommandUpdate& update) {
    bool enable = false;
    if (ClipboardOffers(kClipboardMetafilePicture)) {
      QLCARETINFO info;
      enable = Ask(view, QLM_GETCARETINFO, 0, reinterpret_cast<LPARAM>(&info)) != 0 && info.caretLevel == 0;
    }
    update.Enable(enable);
  });
  // A picture put in is described at once: its settings open on it (title, alternative
  // text, reading), as a reader of the document needs them.
  target.On(static_cast<int>(ID_INSERT_PICTURE), [view](int) {
    if (Ask(view, QLM_INSERTPICTURE) == 0) return;
    QLCARETINFO at;
    if (Ask(view, QLM_GETCARETINFO, 0, reinterpret_cast<LPARAM>(&at)) == 0 || at.caretIndex == 0) return;
    at.anchorLine = at.caretLine;
    at.anchorIndex = at.caretIndex - 1;  // the picture, right before the caret
    Ask(view, QLM_SETCARETINFO, 0, reinterpret_cast<LPARAM>(&at));
    Ask(view, QLM_EXECCOMMAND, kPictureSettingsCommand, 0);
  });
  target.OnUpdate(static_cast<int>(ID_INSERT_PICTURE),
                  [view](ui::CommandUpdate& update) { update.Enable(Ask(view, QLM_GETCARETLEVEL) == 0); });
  target.OnUpdate(static_cast<int>(ID_PICTURE_MONOCHROME),
                  [view](ui::CommandUpdate& update) { update.Enable(Ask(view, QLM_GETPICTURESIZE) != 0); });
  target.On(static_cast<int>(ID_INSERT_TABLE), [view](int) {
    Ask(view, QLM_INSERTTABLE, Qlt_IsArrayTableMode() ? 1 : 0);
  });
  // The control says nothing when there is nothing to register or to remove formats from:
  // the user hears why.
  target.On(static_cast<int>(ID_EDIT_REGISTER_PHRASE), [view](int) {
    if (SaidNothingSelected(view)) return;
    if (Ask(view, QLM_REGISTERPHRASE) != 0) SayConfirmation(Confirmation::PhraseRegistered);
  });
  target.On(static_cast<int>(ID_REMOVE_FORMATS), [view](int) {
    if (!SaidNothingSelected(view)) Ask(view, QLM_REMOVEFORMATS, static_cast<WPARAM>(0xFFFFFFFFu));  // asks which
  });
  target.On(static_cast<int>(ID_FILE_PRINT), [view](int) {
    if (COrvaneEd2View* current = view()) current->Print();
  });
}

// A move of Edit > Go To: the paragraph the caret reaches is read; a move past the
// document's ends says so.
void MoveCaret(const ViewSource& view, const CaretMove& move) {
  COrvaneEd2View* current = view();
  if (current == nullptr) return;
  if (Ask(view, QLM_MOVECARET, MAKELONG(move.kind, 0), move.count) == 0) {
    SayConfirmation(move.count < 0 ? Confirmation::DocumentStart : Confirmation::DocumentEnd);
    return;
  }
  current->ReadRange(kRangeLineFromCaretKind);
}

void AddMoveAndSpanCommands(const ViewSource& view, ui::CommandTarget& target) {
  for (const CaretMove& move : kCaretMoves) {
    target.On(static_cast<int>(move.id), [view, move](int) { MoveCaret(view, move); });
  }
  // Outside a script there is nothing to change: the user hears so.
  target.On(static_cast<int>(ID_SCRIPT_LEVEL), [view](int) {
    if (Ask(view, QLM_SETSCRIPTSTYLE, 2) == 0) SayConfirmation(Confirmation::Unavailable, CommandName(ID_SCRIPT_LEVEL));
  });
  target.On(static_cast<int>(ID_STEP_DISPLAY), [view](int) {
    HWND control = ControlOf(view);
    if (control == nullptr) return;
    const bool on = (GetWindowLongW(control, GWL_STYLE) & kStepDisplayStyle) == 0;
    Ask(view, QLM_MODIFYSTYLE, on ? 0 : kStepDisplayStyle, on ? kStepDisplayStyle : 0);
    InvalidateRect(control, nullptr, TRUE);
    SayConfirmation(on ? Confirmation::SwitchedOn : Confirmation::SwitchedOff, CommandName(ID_STEP_DISPLAY));
  });
  target.OnUpdate(static_cast<int>(ID_STEP_DISPLAY), [view](ui::CommandUpdate& update) {
    HWND control = ControlOf(view);
    Check(update, control != nullptr && (GetWindowLongW(control, GWL_STYLE) & kStepDisplayStyle) != 0);
  });
  for (const UINT id : {ID_SHOW_ALL_STEPS, ID_HIDE_ALL_STEPS}) {
    target.On(static_cast<int>(id), [view, id](int) {
      Ask(view, QLM_SHOWALLSTEPS, id == ID_SHOW_ALL_STEPS ? TRUE : FALSE);
      SayConfirmation(Confirmation::Chosen, CommandName(id));
    });
  }
}

void AddFormatCommands(const ViewSource& view, ui::CommandTarget& target) {
  target.OnRange(static_cast<int>(ID_MODE_TEXT), static_cast<int>(ID_MODE_SUBSCRIPT),
                 [view](int id) { ApplyInputMode(view, static_cast<UINT>(id)); });
  target.OnUpdateRange(static_cast<int>(ID_MODE_TEXT), static_cast<int>(ID_MODE_SUBSCRIPT),
                       [view](ui::CommandUpdate& update) { InputModeUpdate(view, update); });
  target.On(static_cast<int>(ID_MODE_MATH_TEXT_TOGGLE),
            [view](int id) { ApplyInputMode(view, static_cast<UINT>(id)); });

  // The style's state and the alignment are seen, not heard: the user hears them.
  for (const ToggleCommand& c : kToggleCommands) {
    target.On(static_cast<int>(c.id), [view, c](int) {
      Ask(view, c.set, Ask(view, c.get) != 0 ? 0 : 1);
      SayConfirmation(Ask(view, c.get) != 0 ? Confirmation::SwitchedOn : Confirmation::SwitchedOff, CommandName(c.id));
    });
  }
  for (const UINT id : {ID_ALIGN_LEFT, ID_ALIGN_CENTER, ID_ALIGN_RIGHT}) {
    target.On(static_cast<int>(id), [view, id](int) {
      Ask(view, QLM_SETALIGN, id - ID_ALIGN_LEFT);
      SayConfirmation(Confirmation::Chosen, CommandName(id));
    });
  }
  target.OnUpdate(static_cast<int>(ID_FORMAT_ITALIC), [view](ui::CommandUpdate& update) {
    Check(update, Ask(view, QLM_GETCHEMICALMODE) == 0 && Ask(view, QLM_GETITALIC) == 1);
  });
  target.OnUpdate(static_cast<int>(ID_FORMAT_BOLD),
                  [view](ui::CommandUpdate& update) { Check(update, Ask(view, QLM_GETBOLD) == 1); });
  target.OnUpdateRange(static_cast<int>(ID_ALIGN_LEFT), static_cast<int>(ID_ALIGN_RIGHT),
                       [view](ui::CommandUpdate& update) {
                         Check(update, Ask(view, QLM_GETALIGN) == update.Id() - static_cast<int>(ID_ALIGN_LEFT));
                       });

  const auto setBox = [view](int id) {
    const int before = AskInt(view, QLM_GETBOXSTYLE);
    const int kind = BoxKindAfter(static_cast<UINT>(id), before);
    if (kind < 0) return;
    // No box to take out: the user hears the command had nothing to act on.
    if (kind == 0 && before == 0) {
      SayConfirmation(Confirmation::Unavailable, CommandName(static_cast<UINT>(id)));
      return;
    }
    const LRESULT done = Ask(view, QLM_SETBOXSTYLE, static_cast<WPARAM>(kind));
    // The control answers 0 after taking a box out as well as when it did nothing.
    if (kind != 0 ? done == kind : before != 0 && AskInt(view, QLM_GETBOXSTYLE) != before) {
      SayConfirmation(Confirmation::Chosen, CommandName(kind != 0 ? ID_BOX_FIRST + static_cast<UINT>(kind) : ID_BOX_NONE));
    }
  };
  target.OnRange(static_cast<int>(ID_BOX_FIRST), static_cast<int>(ID_BOX_LAST), setBox);
  target.On(static_cast<int>(ID_BOX_NONE), setBox);
  target.OnUpdateRange(static_cast<int>(ID_BOX_FIRST) + 1, static_cast<int>(ID_BOX_LAST),
                       [view](ui::CommandUpdate& update) {
                         Check(update, AskInt(view, QLM_GETBOXSTYLE) == update.Id() - static_cast<int>(ID_BOX_FIRST));
                       });

  const auto setSize = [view](int id) {
    const std::optional<int> step = FontSizeAfter(static_cast<UINT>(id), AskInt(view, QLM_GETFONTSIZE));
    if (step && Ask(view, QLM_SETFONTSIZE, static_cast<WPARAM>(*step)) != 0) {
      SayConfirmation(Confirmation::Chosen, CommandName(ID_FONT_SIZE_FIRST + static_cast<UINT>(*step + 2)));
    }
  };
  target.OnRange(static_cast<int>(ID_FONT_SIZE_FIRST), static_cast<int>(ID_FONT_SIZE_LAST), setSize);
  target.OnRange(static_cast<int>(ID_FONT_SIZE_DOWN), static_cast<int>(ID_FONT_SIZE_UP), setSize);
  target.OnUpdateRange(static_cast<int>(ID_FONT_SIZE_FIRST), static_cast<int>(ID_FONT_SIZE_LAST),
                       [view](ui::CommandUpdate& update) {
                         Check(update, AskInt(view, QLM_GETFONTSIZE) == update.Id() - static_cast<int>(ID_FONT_SIZE_FIRST) - 2);
                       });
  target.OnUpdate(static_cast<int>(ID_FONT_SIZE_DOWN),
                  [view](ui::CommandUpdate& update) { update.Enable(AskInt(view, QLM_GETFONTSIZE) > -2); });
  target.OnUpdate(static_cast<int>(ID_FONT_SIZE_UP),
                  [view](ui::CommandUpdate& update) { update.Enable(AskInt(view, QLM_GETFONTSIZE) < 2); });

  // The control says what became of the lines (set, cleared or unchanged), for these commands and
  // for its own context menu alike.
  const auto setLineStyle = [view](int id) {
    const int style = LineStyleAfter(static_cast<UINT>(id), AskInt(view, QLM_GETLINESTYLE));
    if (style >= 0) Ask(view, QLM_SETLINESTYLE, static_cast<WPARAM>(style));
  };
  target.OnRange(static_cast<int>(ID_SECTION_FIRST), static_cast<int>(ID_SECTION_LAST), setLineStyle);
  target.On(static_cast<int>(ID_SLIDE_TITLE), setLineStyle);
  target.OnUpdateRange(static_cast<int>(ID_SECTION_FIRST) + 1, static_cast<int>(ID_SECTION_LAST),
                       [view](ui::CommandUpdate& update) {
                         Check(update, AskInt(view, QLM_GETLINESTYLE) == update.Id() - static_cast<int>(ID_SECTION_FIRST));
                       });
  target.OnUpdate(static_cast<int>(ID_SLIDE_TITLE), [view](ui::CommandUpdate& update) {
    Check(update, AskInt(view, QLM_GETLINESTYLE) == kSlideTitleLineStyle);
  });
  target.OnUpdate(static_cast<int>(ID_GROUP_BOX),
                  [view](ui::CommandUpdate& update) { Check(update, Ask(view, QLM_ISINGROUP) != 0); });
  target.OnUpdate(static_cast<int>(ID_GROUP_BOX_STYLE),
                  [view](ui::CommandUpdate& update) { update.Enable(Ask(view, QLM_ISINGROUP) != 0); });
  target.OnUpdate(static_cast<int>(ID_LIST),
                  [view](ui::CommandUpdate& update) { Check(update, Ask(view, QLM_ISLINEINLIST) != 0); });
}

void AddDisplayCommands(const ViewSource& view, ui::CommandTarget& target) {
  const int first = static_cast<int>(ID_DISPLAY_LEVEL_FIRST);
  target.OnRange(first, static_cast<int>(ID_DISPLAY_LEVEL_LAST), [first](int id) { Qlt_SetDisplayLevel(id - first + 1); });
  target.OnUpdateRange(first, static_cast<int>(ID_DISPLAY_LEVEL_LAST), [first](ui::CommandUpdate& update) {
    Check(update, Qlt_GetDisplayLevel() == update.Id() - first + 1);
  });
  // The code table of this system has no level dialog of its own: the custom setting
  // hands it the level in force and rebuilds the context menu from it.
  // The code table's level is applied again to the context menu, and the level in force
  // is said: the change itself is made with the levels above this item.
  target.On(static_cast<int>(ID_DISPLAY_LEVEL_CUSTOM), [](int) {
    const int level = Qlt_GetDisplayLevel();
    if (Qlt_DisplayLevelCustom(level) == 0) return;
    SayConfirmation(Confirmation::DisplayLevel, CommandName(kFirstDisplayLevelCommand + static_cast<unsigned>(level) - 1));
  });
  target.On(static_cast<int>(ID_READING_HIGHLIGHT), [view](int) { ToggleReadingHighlight(view); });
  target.OnUpdate(static_cast<int>(ID_READING_HIGHLIGHT),
                  [view](ui::CommandUpdate& update) { Check(update, Ask(view, QLM_GETHIGHLIGHTMODE) != 0); });
}

void AddReadingCommands(const ViewSource& view, ui::CommandTarget& target) {
  target.On(static_cast<int>(ID_TEXT_MARK_READING), [](int) { ToggleTextMarkReading(); });
  target.OnUpdate(static_cast<int>(ID_TEXT_MARK_READING), [](ui::CommandUpdate& update) {
    update.Enable(IsReadRewriteBound());
    Check(update, OrvaneVXR_GetTextMarkReadMode() == 0);
  });
  target.On(static_cast<int>(ID_YOMIZA_MODE), [](int) { ToggleYomizaMode(); });
  target.OnUpdate(static_cast<int>(ID_YOMIZA_MODE), [](ui::CommandUpdate& update) {
    update.Enable(IsYomizaReadTextLoaded());
    Check(update, CallYomizaIsEnable() != 0);
  });
  target.On(static_cast<int>(ID_YOMIZA_SETTING), [view](int) {
    if (COrvaneEd2View* current = view()) CallYomizaShowSetting(current->Window());
  });
  target.OnUpdate(static_cast<int>(ID_YOMIZA_SETTING),
                  [](ui::CommandUpdate& update) { update.Enable(IsYomizaReadTextLoaded()); });

  target.On(ID_SPEECH_ECHO_SWITCH, [view](int) { ToggleSpeechEcho(view); });
  target.OnUpdate(ID_SPEECH_ECHO_SWITCH,
                  [view](ui::CommandUpdate& update) { Check(update, Ask(view, QLM_GETSPEECHECHO) != 0); });
  target.On(static_cast<int>(ID_SPEAK_CARET_POSITION), [view](int) {
    if (COrvaneEd2View* current = view()) current->SpeakCaretPosition();
  });
  target.OnRange(static_cast<int>(ID_SPEAK_SELECTION), static_cast<int>(ID_SPEAK_FROM_CARET), [view](int id) {
    if (COrvaneEd2View* current = view()) {
      current->ReadRange(kRangeKinds[static_cast<std::size_t>(id - static_cast<int>(ID_SPEAK_SELECTION))]);
    }
  });
  target.On(static_cast<int>(ID_SPEAK_NOTHING), [](int) {});
  // The first line as the reading strings read it: a document's title, heard at once.
  target.On(static_cast<int>(ID_READ_FIRST_LINE), [view](int) {
    std::u16string reading;
    if (Ask(view, QLM_GETREADSTRING, 0, reinterpret_cast<LPARAM>(&reading)) == 0 || reading.empty()) {
      SayConfirmation(Confirmation::Unavailable, CommandName(ID_READ_FIRST_LINE));
      return;
    }
    OrvaneVXR_ReadTextW(reading.c_str(), 0, 1);
  });
  target.OnRange(static_cast<int>(ID_SPEAK_RESERVED_FIRST), static_cast<int>(ID_SPEAK_RESERVED_LAST), [](int) {});

  target.OnRange(static_cast<int>(ID_FUNCTION_KEY_FIRST), static_cast<int>(ID_FUNCTION_KEY_LAST),
                 [view](int id) { InsertFunctionKeyFormula(view, static_cast<UINT>(id)); });
}

}  // namespace

int InputModeAfter(UINT command, int mode) {
  switch (command) {
    case ID_MODE_TEXT: return mode == 5 ? 1 : 0;
    case ID_MODE_MATH: return mode == 1 ? 5 : 4;
    case ID_MODE_CHEMICAL: return 4;
    case ID_MODE_TEX:
      switch (mode) {
        case 0: return 1;
        case 1: return 0;
        case 4: return 5;
        case 5: return 4;
        default: return -1;
      }
    case ID_MODE_SUPERSCRIPT: return mode == 2 ? 0 : 2;
    case ID_MODE_SUBSCRIPT: return mode == 3 ? 0 : 3;
    case ID_MODE_MATH_TEXT_TOGGLE:
      switch (mode) {
        case 0: return 4;
        case 1: return 5;
        case 4: return 0;
        case 5: return 1;
        default: return -1;
      }
    default: return -1;
  }
}

int ChemicalModeFor(UINT command) {
  switch (command) {
    case ID_MODE_TEXT:
    case ID_MODE_MATH:
    case ID_MODE_MATH_TEXT_TOGGLE: return 0;
    case ID_MODE_CHEMICAL: return 1;
    default: return -1;
  }
}

int BoxKindAfter(UINT command, int kind) {
  if (command == ID_BOX_NONE) return 0;
  if (command == ID_BOX_FIRST) return kind == 0 ? 1 : 0;
  if (command > ID_BOX_FIRST && command <= ID_BOX_LAST) {
    const int wanted = static_cast<int>(command - ID_BOX_FIRST);
    return kind == wanted ? 0 : wanted;
  }
  return -1;
}

int LineStyleAfter(UINT command, int style) {
  if (command == ID_SLIDE_TITLE) return style == kSlideTitleLineStyle ? 0 : kSlideTitleLineStyle;
  if (command == ID_SECTION_FIRST) return style == 0 ? 1 : 0;
  if (command > ID_SECTION_FIRST && command <= ID_SECTION_LAST) {
    const int wanted = static_cast<int>(command - ID_SECTION_FIRST);
    return style == wanted ? 0 : wanted;
  }
  return -1;
}

std::optional<int> FontSizeAfter(UINT command, int step) {
  int next = -3;
  if (command >= ID_FONT_SIZE_FIRST && command <= ID_FONT_SIZE_LAST) next = static_cast<int>(command - ID_FONT_SIZE_FIRST) - 2;
  if (command == ID_FONT_SIZE_DOWN) next = step - 1;
  if (command == ID_FONT_SIZE_UP) next = step + 1;
  // A key can reach the smaller and larger commands while their items are disabled: a step
  // past the ends is not sent.
  if (next < -2 || next > 2) return std::nullopt;
  return next;
}

const ui::AcceleratorTable& ViewAcceleratorTable() {
  static const ui::AcceleratorTable table = [] {
    ui::AcceleratorTable t;
    const std::pair<const char16_t*, UINT> entries[] = {
        {u"Ctrl+Shift+Down", ID_EDIT_YOMI}, {u"Ctrl+Numpad9", ID_EDIT_COPY}, {u"Ctrl+Shift+Up", ID_EDIT_RUBY}};
    for (const auto& [key, command] : entries) {
      if (auto entry = ui::ParseShortcut(key, static_cast<int>(command))) t.Add(*entry);
    }
    return t;
  }();
  return table;
}

static bool ServedByControlLibrary(UINT message) {
  const EditMessageRow* row = FindEditMessage(message);
  return row != nullptr && row->handler != nullptr;
}

static ControlServesQuery g_controlServes = &ServedByControlLibrary;

// Commands whose message the control does not act on yet show disabled, so that no menu
// item, button or key seems to work and then does nothing.
static void DisableUnservedCommands(ui::CommandTarget& target) {
  struct CommandMessage {
    UINT first;
    UINT last;
    UINT message;
  };
  std::vector<CommandMessage> commands;
  for (const SentCommand& c : kSentCommands) commands.push_back({c.id, c.id, c.message});
  for (const ToggleCommand& c : kToggleCommands) commands.push_back({c.id, c.id, c.set});
  commands.push_back({ID_INSERT_TABLE, ID_INSERT_TABLE, QLM_INSERTTABLE});
  commands.push_back({ID_EDIT_REGISTER_PHRASE, ID_EDIT_REGISTER_PHRASE, QLM_REGISTERPHRASE});
  commands.push_back({ID_FILE_PRINT, ID_FILE_PRINT, QLM_PRINT});
  commands.push_back({ID_BOX_FIRST, ID_BOX_LAST, QLM_SETBOXSTYLE});
  commands.push_back({ID_BOX_NONE, ID_BOX_NONE, QLM_SETBOXSTYLE});
  commands.push_back({ID_FONT_SIZE_FIRST, ID_FONT_SIZE_LAST, QLM_SETFONTSIZE});
  commands.push_back({ID_FONT_SIZE_DOWN, ID_FONT_SIZE_UP, QLM_SETFONTSIZE});
  commands.push_back({ID_SECTION_FIRST, ID_SECTION_LAST, QLM_SETLINESTYLE});
  commands.push_back({ID_SLIDE_TITLE, ID_SLIDE_TITLE, QLM_SETLINESTYLE});
  for (const CommandMessage& c : commands) {
    target.EnableOnlyWhen(static_cast<int>(c.first), static_cast<int>(c.last),
                          [message = c.message] { return g_controlServes(message); });
  }
}

void SetControlServesQuery(ControlServesQuery query) {
  g_controlServes = query != nullptr ? query : &ServedByControlLibrary;
}

void AddViewCommands(const ViewSource& view, ui::CommandTarget& target) {
  AddEditCommands(view, target);
  AddMoveAndSpanCommands(view, target);
  AddFormatCommands(view, target);
  AddDisplayCommands(view, target);
  AddReadingCommands(view, target);
  DisableUnservedCommands(target);
}

}  // namespace app
