// The phrase list (dialog 6200): every phrase of the store as a numbered entry showing
// its picture. A number key (1 ... 9, 0, also on the keypad, or F1 ... F10) inserts
// phrase 1 ... 10 into the owner control; OK, Enter or a double click insert the
// selected one. Append, Edit, Delete and Move Up/Down change the store.
//
// In registration mode the dialog stores a given item document (the owner's selection):
// Append adds it as a new phrase, a number key (or Replace) puts it over that phrase
// after the user agrees. Inserting is not offered then.
//
// Each entry has a record (its item document and picture) when the store gives its
// contents; an entry without one is drawn empty and no command acts on it. The number
// of the phrase last used is remembered per user (Settings\PhraseInsert\SelectIndex)
// and selected when the list opens. Selecting an entry reads its number and its phrase
// aloud when the owner's speech echo is on.
#pragma once

#include <memory>
#include <vector>

#include "platform/imagekit/ImageKit.h"
#include "platform/ui/DialogRs.h"
#include "platform/win/types.h"
#include "platform/xml/Document.h"

class CEditCtrl;
class QListWidget;

namespace phrase_list {

enum ControlId : int {
  kIdCommentInsert = 6201,
  kIdCommentAppend = 6202,
  kIdList = 6203,
  kIdMoveUp = 6204,
  kIdMoveDown = 6205,
  kIdDelete = 6206,
  kIdAppend = 6207,
  kIdEdit = 6208,
  kIdReplace = 6209,
  kIdFirstNumber = 6210,  // 6210 ... 6219: phrase 1 ... 10
};

// One entry's phrase: its item document and picture (owned; may be null).
struct PhraseRecord {
  xml::Document contents = xml::Document::null();
  IKImage picture = nullptr;
  PhraseRecord() = default;
  PhraseRecord(const PhraseRecord&) = delete;
  PhraseRecord& operator=(const PhraseRecord&) = delete;
  ~PhraseRecord() { IKFreeMemory(picture); }
};

// The label of entry `index` (0-based): "1" ... "9", "0" for the tenth, as the number
// keys; "11", "12", ... from the eleventh on.
std::u16string EntryLabel(int index);

}  // namespace phrase_list

class CPhraseInsertList : public CDialogRs {
 public:
  // owner may be null; registration: the phrase to register, or a null document for the
  // ordinary mode. Loads the store unless it is loaded.
  CPhraseInsertList(QWidget* parent, CEditCtrl* owner, const xml::Document& registration);
  // Saves the store when it changed; a failed save is reported to the user.
  ~CPhraseInsertList() override;

  bool IsRegistrationMode() const { return !registration_.isNull(); }
  const phrase_list::PhraseRecord* Record(int index) const;

 protected:
  bool OnInitDialog() override;

 private:
  void AddEntry(int index);
  void SetEntryHeight(int index);
  void Renumber();
  QListWidget* List() const;
  int Selected() const;
  void Speak();
  void Append();
  void Edit();
  void Delete();
  void Move(int step);
  void InsertSelected();
  void ChoosePhrase(int index);
  bool InsertIntoOwner(const xml::Document& contents);
  void RememberSelection(int number);

  CEditCtrl* owner_;
  xml::Document registration_;
  bool speech_ = false;
  std::vector<std::unique_ptr<phrase_list::PhraseRecord>> records_;  // one per entry; null: no record
};

// Runs the list over owner's window (registration: as above); true when it ended with OK.
bool RunPhraseInsertList(CEditCtrl* owner, const xml::Document& registration);
