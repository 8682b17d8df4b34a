// The phrase store: the user's registered phrases (short pieces of document markup that
// are inserted by number), kept in one markup file, PhraseItems.omlx, that every edit
// control of the process shares through one process-wide CPhraseStore.
//
// The file:
//   <OrvaneDocument [last_update="local time of the last save"]>
//     <head>...</head>
//     <body>
//       <section title_text="01" image_data="Base64 of a PNG of the phrase">
//         <contents><p>...</p>...</contents>
//       </section>  ... one section per phrase, in order
//     </body>
//   </OrvaneDocument>
// Only the `p` children of `contents` are the phrase. title_text is the 1-based position
// ("%02d") and is rewritten at every save. Save indents sections, contents and their
// paragraphs with CR LF and tabs; other text directly under body, section or contents
// means nothing and is dropped. last_update lets a load see that the file was changed
// outside the library (its time no longer that of the file): every picture is then made
// again.
//
// Indexes are 0-based; the first kFixedPhraseCount phrases can never be deleted, so a
// store keeps at least the ten phrases a new one is made with.
//
// What must stay true:
//  - the user's file is never truncated or half written (the DOM layer writes a
//    temporary file and renames it), and a file that could not be parsed is never
//    written over: the store stays unloaded and every change is refused;
//  - a failed save leaves the changed flag set and says so (Save's result), so that the
//    caller can tell the user and nothing is lost silently;
//  - image_data comes from a file: a picture that does not decode is no picture (and is
//    made again), never a crash.
#pragma once

#include <string>
#include <string_view>

#include "platform/imagekit/ImageKit.h"
#include "platform/xml/Document.h"

class QWidget;

inline constexpr char kPhraseStoreFileName[] = "PhraseItems.omlx";
inline constexpr char kPhraseTemplateFileName[] = "template.omlx";
// Phrases 1 to 10 are reached by the number keys and cannot be deleted.
inline constexpr int kFixedPhraseCount = 10;

// Where a data file of the library lies, by the folder of: kind 0 the program, kind 1
// the edit-control library, kind 2 the UI-text resource document a host set
// (Qlt_SetResourceXml; its URL as a local path). The folder's path with fileName in
// place of its last component; with mustExist, empty when that file does not exist.
// Empty for every kind while no resource document is set.
std::string ResolveDataFilePath(int kind, std::string_view fileName, bool mustExist);

// True when no paragraph of the item document has content: a child element, or text
// that is not empty once CR, LF and TAB are taken off both ends (spaces are content).
// When empty and an owner is given, says so in a message box captioned with the
// owner's title (its answer can be remembered per user).
bool IsPhraseItemEmpty(const xml::Document& item, QWidget* owner);

class CPhraseStore {
 public:
  // Finds the file (beside the resource document, the library, the program), makes a
  // new one of ten empty phrases when there is none, and loads it. False when already
  // loaded, when no file can be found or made, or when it does not parse (LastError
  // then says which file, and the store stays unloaded).
  bool Load();
  // Writes the document to the file, indented and numbered, with the time of the save.
  // True when written; false (changed still set) when not loaded or not written.
  bool Save();
  // Saves when changed, then forgets the document. When the save fails the user is told
  // (owner: the window the box belongs to) and the store stays loaded and changed, so a
  // later Close or Save can still write it; the result is then false.
  bool Close(QWidget* owner = nullptr);
  // Forgets the document without saving (a test's fresh start).
  void Discard();

  bool IsLoaded() const { return !document_.isNull(); }
  bool IsChanged() const { return changed_; }
  void SetChanged(bool changed) { changed_ = changed; }
  const std::string& Path() const { return path_; }
  // Why the last Load or Save failed, for the user; empty after a success.
  const std::u16string& LastError() const { return lastError_; }
  // Whether the last Load found a file it could not read (as opposed to no file).
  bool LastLoadFoundBadFile() const { return badFile_; }

  int GetItemCount() const;
  xml::Node GetItemSection(int index) const;
  // A new item document (a whole markup document) whose body holds copies of the
  // phrase's paragraphs; null when the section or its contents is missing.
  xml::Document GetItemContents(int index) const;
  // The phrase's picture (made first when missing, when force is set, or when the stored
  // one does not decode); null when none can be had. The caller frees it (IKFreeMemory).
  IKImage GetItemImage(int index, bool force);
  // Makes image_data when the section has contents and has no picture or force is set;
  // true when it was set. Does not touch the changed flag.
  bool UpdateItemImage(int index, bool force);
  int UpdateAllItemImages(bool force);
  // Appends a phrase with copies of the item document's body paragraphs; false when not
  // loaded or when no paragraph has an element or text.
  bool AppendItem(const xml::Document& item);
  // Replaces the phrase's paragraphs; false (nothing changed) when the section, its
  // contents or any body paragraph of the item document is missing.
  bool SetItemContents(int index, const xml::Document& item);
  // False for the first ten phrases and for an index past the end.
  bool DeleteItem(int index);

 private:
  bool MakeNewFile();
  void NormaliseDeclaration();
  bool NeedsAllPicturesMade();
  void PlainSave();

  std::string path_;
  xml::Document document_ = xml::Document::null();
  bool changed_ = false;
  bool badFile_ = false;
  std::u16string lastError_;
};

// The one store of the process.
CPhraseStore& PhraseStore();

// Tells the user that the phrases could not be written to the store's file, which keeps
// its old content (in the interface language).
void ReportPhraseSaveFailure(QWidget* owner);
// Tells the user that the phrase file could not be read and is left as it is.
void ReportPhraseLoadFailure(QWidget* owner);
