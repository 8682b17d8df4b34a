// The whole document read aloud (Ctrl+9) a part at a time: the paragraphs that are ready
// within a moment are spoken at once, and the rest is prepared and spoken part after part
// from the event loop, so that speech starts at once in a document of any length and the
// keys are served between the parts. A document short enough is read in one part, one
// utterance, as any other range. The reading stops where it stands when the document
// changes, another reading starts, a document is loaded or the view goes.
#pragma once

#include <QObject>
#include <QTimer>
#include <string>

#include "platform/win/types.h"
#include "platform/xml/Document.h"

// The paragraphs of a range document (QLM_GETRANGEDOCUMENT, QLM_GETLINESDOCUMENT) as a
// `body` of their reading markup, the caret marker unwrapped: each paragraph read as the
// control reads its own lines, the joiner before each one's words but the first's
// (continues: the range goes on from paragraphs read before, so its first has one too).
// Null when the range holds no paragraph.
xml::Node ReadingBodyOf(xml::Document& range, const std::u16string& joiner, bool continues);

class DocumentReading : public QObject {
 public:
  DocumentReading();

  // Reads the control's document from its first line, stopping a reading under way.
  void Start(HWND control, std::u16string joiner);
  // Stops what is left of the reading (what was spoken stays spoken).
  void Stop();
  bool Running() const { return control_ != nullptr; }

 private:
  // Prepares and speaks the next part: lines until the time budget is spent.
  void Step(int budgetMs);

  QTimer next_;
  HWND control_ = nullptr;
  std::u16string joiner_;
  int nextLine_ = 0;
  int linesAtOnce_ = 8;
  bool firstPart_ = true;
};
