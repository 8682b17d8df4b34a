// What the program says when one of its own commands has done its work out of sight:
// the document saved, the reading tables read again, a key whose command is not
// available now. Texts come from the speech library's reading strings where the
// read-setting file has one for the confirmation, else from the program's language.
#pragma once

#include <string>
#include <string_view>

namespace app {

enum class Confirmation {
  Saved,            // detail: the file's name
  ReadingReloaded,  // the read-setting file, or its formula definitions, read again
  Unavailable,      // detail: the command's name as its menu item shows it
  TextMarksRead,    // the symbols in text are read from now on
  TextMarksNotRead,
  YomizaOn,  // the reading-text library reads the kanji at the caret in detail
  YomizaOff,
  SwitchedOn,  // detail: the name of a style switched on (bold)
  SwitchedOff,
  Chosen,  // detail: the name of a setting now in force (centred)
  SelectedAll,
  CopiedAsPicture,  // the selection is on the clipboard as a picture
  NothingSelected,  // a command that works on the selection found none
  PhraseRegistered,
  ReadingFileOpened,  // the read-setting file handed to the user's editor
  DisplayLevel,       // detail: the name of the display level in force
  DocumentStart,  // a move that would go before the first line
  DocumentEnd,    // or past the last
  FormulaKeyOutsideMath,  // a function key pressed outside math input mode, where it inserts nothing
};

// The text of a confirmation in the language (japanese or not) of the interface.
std::u16string ConfirmationText(Confirmation confirmation, std::u16string_view detail, bool japanese);
// Says the confirmation in the program's language, remembered as the last reading;
// wait: returns once it has been said.
void SayConfirmation(Confirmation confirmation, std::u16string_view detail = {}, bool wait = false);

// The name of a menu command as it is heard, in the interface's language; empty for a
// command without a menu item.
std::u16string CommandName(unsigned id);

// After a command that changes a state only its menu item shows (a bar shown, an editing
// or conversion switch, the display level, the page frame): says the item's name with
// "on" or "off", or its name alone for one choice of several; true when the command is
// one of those. Commands that say their own outcome are left alone.
bool SayCommandState(unsigned id);

// "line, character, page" of the caret (all counted from 1; the line is the document's),
// as Ctrl+F1 says it; the page is left out when it is 0 (not known).
std::u16string CaretPositionText(int line, int character, int page, bool japanese);

// A menu item's text as it is heard: without its mnemonic (a "&", or the letter in
// brackets after a Japanese text), its shortcut, and a closing "...".
std::u16string SpokenMenuText(std::u16string_view menuText);

}  // namespace app
