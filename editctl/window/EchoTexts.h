// The words the control says to confirm an edit the user cannot see: a line break, a
// deletion, a change of the selection, an undo. Each comes from the reading strings of the
// current read-setting file where the file has one for it (QRDSTR_Enter for a line break),
// so that the words follow the read mode and the user's own file; otherwise from the
// interface's language (IsJapaneseThreadLocale), never from one language alone.
//
// Every text is read at the moment of use: a read-setting file or language chosen later
// takes effect at once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class CCharNode;
class CEditCtrl;
class CLineBlocks;
namespace xml {
class Node;
}

// One entry each in EchoTexts.cpp's table, in this order.
enum class EchoText : std::uint8_t {
  LineBreak,       // Enter: the line split
  SoftLineBreak,   // Shift+Enter: a break inside the line
  PageBreak,       // Ctrl+Enter
  Space,           // a typed blank
  Tab,             // a typed tab
  Prime,           // the prime typed in mathematics
  EndOfLine,       // the caret at the end of its line
  Deleted,         // put before what a deletion took
  EditDeleted,     // the Delete command of the Edit menu
  Selected,        // put after what a Shift move added to the selection
  Unselected,      // put after what a Shift move took out of it
  Undone,          // put before what Undo took back
  Redone,          // put before what Redo made again
  Inserted,        // put before what a command inserted (a picture)
  TexCommand,      // put before the name of a TeX command offered in the command list
  CandidateInput,  // put before the reading of a command chosen there
  PastedAsText,    // a text pasted as it stands, since read as TeX it would lose characters
  HighlightSplit,  // the reading cues at the caret
  HighlightCombine,
  ShortPause,      // a half space in a TeX run of text
  LongPause,       // and in a TeX run of mathematics
  EmptyCell,       // a move to a matrix cell that holds nothing
  FormatsRemoved,  // the remove-formats command took formats out of the selection
  NoFormatsFound,  // and found none of the chosen kinds there
  NothingToUndo,
  NothingToRedo,
  DocumentStart,   // a key that would go before the document's first character
  DocumentEnd,     // a key that would go past its last
  NothingToCopy,   // a copy as picture with nothing selected to draw
  HtmlSpanMade,    // the HTML span command made spans
  HtmlSpansRemoved,
  NoHtmlSpan,      // and found none to remove
  AnchorSet,       // the link command set an anchor (an id without a target)
  LinkSet,         // or a link with a target
  MutualLinkMade,  // and the other anchor links back to it
  AnchorRemoved,   // an anchor without a target given way to its content
  LinkRemoved,     // and a link
  NoAnchor,        // no anchor at the caret, or a link's target is not in the document
  MovedToAnchor,   // a link followed to its anchor in the document
  NoLink,          // no link at the caret to follow
  MovedBack,       // back at the place a link was followed from
  NothingToGoBack, // no followed link left to go back from
  GroupBoxMade,    // the selected lines framed as a group box
  GroupBoxRemoved,
  GroupStyleChanged,
  GroupNeedsLines,  // a group box asked for on one line
  ListMade,        // the selected lines made an itemized list
  ListRemoved,
};

// The text of the word in the current read mode and language; never empty.
std::u16string EchoWord(EchoText text);

// What goes before the reading of a command chosen from a list (the backslash command list,
// the context menu's symbols): the input word and a pause, "input, " ("インプット、"), so that
// what follows is heard as one phrase after it.
std::u16string ChosenInputPrefix();

// Which script a script style change names.
enum class ScriptSide : std::uint8_t { LeftLower, LeftUpper, RightLower, RightUpper };
// What a script switched to its second level (or back to the standard one) is said as, in the
// interface's language.
std::u16string ScriptStyleChangeText(ScriptSide side, bool secondLevel);

// What a link followed to the anchor named id is said as: "moved to anchor id".
std::u16string MovedToAnchorText(std::u16string_view id);

// Joins an echo word and a reading with one blank, leaving out an empty part; the word
// goes first or last as the word says (Deleted, Undone, Redone first; Selected and
// Unselected last).
std::u16string EchoWithReading(EchoText word, std::u16string_view reading);

// The reading of the nodes from start up to, not including, end (start before end, both
// in lines), as the speech library reads them, its voice marks left out; a line that
// the range crosses is heard as a line break. Empty for an empty range.
std::u16string ReadingOfRange(CLineBlocks& lines, const CCharNode* start, const CCharNode* end);
// The reading of markup a change kept (a `body` or `p` of a range, or one element), read
// as ReadingOfRange reads the range it came from; the markup itself is left unread.
std::u16string ReadingOfMarkup(const xml::Node& markup);
// The reading of one node as a deletion or an undo names it: a line's end as a line
// break, a blank as the space word, anything else as the speech library reads it.
std::u16string ReadingOfNode(const CCharNode& node);

// Keeps the control's speech echo off for its life and gives the echo back after it,
// however the scope ends: for a change whose own word is said afterwards in place of
// the reading a part of it would give.
class EchoSilence {
 public:
  explicit EchoSilence(CEditCtrl& control);
  ~EchoSilence();
  EchoSilence(const EchoSilence&) = delete;
  EchoSilence& operator=(const EchoSilence&) = delete;

 private:
  CEditCtrl& control_;
  bool echo_;
};

// Says text through the speech library (no waiting, remembered as the last reading)
// while the control's speech echo is on; an empty text is never said.
void SayEcho(const CEditCtrl& control, const std::u16string& text);
