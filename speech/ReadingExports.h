// The reading exports of the speech library: nodes read and spoken, readings handed back
// as documents, character readings copied into callers' buffers, and the exported names
// that only answer a fixed result.
//
// Reading never changes the caller's markup on its own account: the line breaks inside
// table-cell paragraphs, which must not be heard, are taken out of a copy. (The reading
// engine still writes the readings of read units into their `read_text`, in whatever it
// reads.)
#pragma once

#include <string>

#include "platform/win/types.h"
#include "platform/xml/Document.h"
#include "platform/xml/Node.h"

// Reads the node (see the reading driver) and speaks the tidied result, which becomes the
// last reading; 0 for a null node or a failed reading (nothing spoken, the last reading
// kept). The node's `read_mode_option` (non-zero) and `read_mode` (0, 1, 2) ask for the
// read-mode announcement to be put into the reading. DOM failures throw xml::DomError.
int OrvaneVXR_ReadW(const xml::Node& node, int ignored, const char16_t* startText, int useDefinitions);
int OrvaneVXR_ReadA(const xml::Node& node, int ignored, const char* startText, int useDefinitions);
// A reading spoken in parts (the whole document read a part at a time, so that speech
// starts while the rest is prepared): each part is read and spoken as OrvaneVXR_ReadW
// reads and speaks a node (without start text or announcement). The first part starts
// the last reading and each part adds to it (a space between); the last part shows the
// whole of it in the last-reading window. A reading of one part (first and last) is
// OrvaneVXR_ReadW's. 0 for a null node or a failed reading (nothing spoken or added).
int OrvaneVXR_ReadPartW(const xml::Node& node, int useDefinitions, bool first, bool last);
// The reading of the node as the document element `text` of a new document (followed by
// an "extradata" element for an array read as a table); voice marks and default data
// blocks are taken out and the text is tidied. Nothing is spoken and the last reading
// stays. False (result untouched) for a null node or a failed reading. DOM failures
// throw xml::DomError.
bool OrvaneVXR_GetReadString(const xml::Node& node, xml::Node* result, int ignored);
// The words the node is read with in a read mode (0 detailed, 1 plain, 2 smooth): as a
// reading of OrvaneVXR_ReadW says them (voice marks and data blocks left out, tidied),
// a formula without the words that frame it and a line without the word of its end,
// whatever modes the user chose, which stay as they were. Nothing is spoken and the last reading stays. False for a null node or
// a failed reading. What other readers keep of such words (a screen reader's text of a
// document) is read again when ReadingGeneration moves. DOM failures throw xml::DomError.
bool ReadingWordsIn(const xml::Node& node, int readMode, int useDefinitions, std::u16string& words);
// The character table's reading of an entity (or of a character's text) in a read mode;
// empty when the table has none.
std::u16string CharReadingIn(std::u16string_view entity, int readMode);
// Moves whenever a text may be read with other words (see SpeechContext).
unsigned ReadingGeneration();

// True while OrvaneVXR_GetReadString runs.
bool ReadStringRequestRunning();

// Raises the read-string flag for its lifetime and puts back what was there before, on
// every way out.
class ReadStringRequestScope {
 public:
  ReadStringRequestScope();
  ~ReadStringRequestScope();
  ReadStringRequestScope(const ReadStringRequestScope&) = delete;
  ReadStringRequestScope& operator=(const ReadStringRequestScope&) = delete;

 private:
  bool previous_;
};

// The node a reading reads: the node itself, or, when it holds line breaks inside
// table-cell paragraphs (".//cell/p/br"), a deep copy without them.
xml::Node NodeWithoutCellLineBreaks(const xml::Node& node);
// Puts the announcement right after the first BEL that a character of code 32 or more
// follows (after the closing BEL of a leading data block); a text without such a BEL, or
// an empty announcement, changes nothing.
void InsertReadModeAnnouncement(std::u16string& text, std::u16string_view announcement);
// The text without its BEL 1 and BEL 2 marks and its default data blocks (BEL 3 and ten
// times -1).
std::u16string WithoutVoiceMarksAndDefaultBlocks(std::u16string_view text);

extern "C" {
// The reading of a character text with its second key (chemical readings not asked) into
// buffer, cut to size - 1 units (never inside a character) and terminated: 1 when there
// was a reading; 0 with the empty text when there was none; 0 and the buffer untouched
// for a null text or no room.
int OrvaneVXR_CodeToReadStringW(const char16_t* text, const char16_t* secondKey, char16_t* buffer, int size,
                                int ignored);
// The same for UTF-8 texts; size counts bytes.
int OrvaneVXR_CodeToReadStringA(const char* text, const char* secondKey, char* buffer, int size, int ignored);
// The operator reading of a code with its category words; a code with bit 15 set is
// the two characters of its high and low byte; an unknown code the empty text. The
// library's own buffer of 128 units, overwritten by the next call.
const char16_t* OrvaneVXR_CodeToString(int code);
const char16_t* OrvaneVXR_GetMathStartText();
const char16_t* OrvaneVXR_GetMathEndText();

// The voice settings dialog (VoiceSettingDialog.h), owned by the owner's window (null: the
// active window); the two ints are ignored. 1 when it was closed with OK, else 0.
int OrvaneVXR_SpeechSetting(HWND owner, int ignored1, int ignored2);
// The screen reader's own calls, passed through: whether it is speaking (1) or silent
// (0), and a UTF-8 text queued for speech as it stands, without the library's voice
// handling (1; 0 for a null text).
int SoundStatus();
int SoundMessage(const char* text);

// Exported names of features this library does not have; each answers its fixed result
// and does nothing else.
int SoundStop();
int SoundStart();
int SoundReset();
int OrvaneVXR_IsPlay();
int OrvaneVXR_IsPause();
int OrvaneVXR_IsDoubleSpeedMode();
int OrvaneVXR_Pause();
int OrvaneVXR_Resume();
int OrvaneVXR_SetDefaultSettings();
int OrvaneVXR_RestoreSettings(int ignored);
int OrvaneVXR_EditHighlightSplitPars(int ignored);
int OrvaneVXR_SetDoubleSpeedMode(int ignored);
int OrvaneVXR_SaveSettings();                 // -1
int OrvaneVXR_DetailReading(int ignored);     // 1
int OrvaneVXR_OpenTableSetting(int ignored);  // 1

// Runs the reading-characters table editor (CharTableEditDialog.h) on the current
// read-setting file, read-only when the file is; 1 when it ended with OK, else 0 (also
// when there is no current file or its table is empty).
int OrvaneVXR_TableSetting(int ignored);
}

// The audio-clip support of other builds: no instance (null written, 0) and no document
// opened (0).
int AudioClipSupport_GetInstance(void** instance);
int AudioClipSupport_OpenDocument(const char* path, const xml::Document* document);
