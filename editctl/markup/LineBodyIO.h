// Reading a `body` into the lines of a document, and writing the lines back as a
// `body`: the whole document, or a range (for the clipboard and commands) with the
// group markers that let a reader of the range restore the tagged groups.
//
// What must stay true:
//  - reading loses nothing: a `page` before the first `p` becomes an empty first line
//    followed by a page break (OmlMarkup.h);
//  - a writer either writes every line of its range or reports a failure and hands
//    out nothing: a line is never dropped silently;
//  - a range whose ends lie in different sequences of one line is written from the
//    sequence that holds both, with the structures that hold the ends written whole.
// DOM failures throw xml::DomError to the caller.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "editctl/markup/NodeWriter.h"
#include "platform/xml/Document.h"
#include "platform/xml/Node.h"

class CCharNode;
class CLineBlock;
class CLineBlocks;
class CMarkupReader;

// Results of the body writers.
inline constexpr int kBodyWritten = 0;
inline constexpr int kBodyNothing = 1;  // no body element, or an empty range (same nodes)
inline constexpr int kBodyFailed = 2;   // a line could not be written, or the ends are unusable

// Empties lines, then reads the `p` and `page` children of body (only the first with a
// single-line holder). False for a null or non-`body` node (lines stay empty). reader
// (optional) is the reader to use, so the caller can look at its faults; each of its
// Problems() names the index of the line it was met in; a reader that frees what it
// reads (SetFreeReadContent) also takes each `p` and `page` out of body once it is read,
// and the children past the first with a single-line holder stay. previous (optional) holds lines
// the caller took out of lines before (the document being replaced). The old lines are
// freed one by one as new ones are read, so that each new line is built in memory just
// freed, at hand for the allocator and still in cache, rather than after the whole old
// document was freed; none of them outlives the reading.
bool ReadBody(CLineBlocks& lines, const xml::Node& body, CMarkupReader* reader = nullptr,
              std::vector<std::unique_ptr<CLineBlock>>* previous = nullptr);

// A body reading that may stop after some lines and go on later: the lines read so
// far are the document's first lines, as the whole reading gives them; the rest of the
// body waits (its elements stay in the caller's DOM, which must not change meanwhile).
// ReadBody is Start, Read to the end and Finish.
class CBodyReading {
 public:
  // reader and previous as for ReadBody; reader must outlive this reading.
  CBodyReading(CLineBlocks& lines, CMarkupReader& reader);
  ~CBodyReading();
  CBodyReading(const CBodyReading&) = delete;
  CBodyReading& operator=(const CBodyReading&) = delete;
  // Empties lines (the previous ones freed one a line read, the rest by Finish); false
  // for a null or non-`body` node.
  bool Start(const xml::Node& body, std::vector<std::unique_ptr<CLineBlock>>* previous = nullptr);
  // Reads elements until lines holds more than untilLines lines or the body ends; true
  // when the body is read. told: each new line is told to the list as put in
  // (CLineBlocks::AppendReadLine), for a holder that laid out the lines before.
  bool Read(int untilLines, bool told = false);
  bool AtEnd() const { return next_.isNull(); }
  // Each `p` has its reading rubies made spans (ConvertYomiRubyToSpans) as it is read,
  // instead of the caller's converting the whole body first.
  void SetConvertReadingRubies(bool on) { convertRubies_ = on; }
  // Hears of each element of the body before it is read: the children of the body up to
  // and including it are about to be changed or, with a freeing reader, freed (a caller
  // that keeps the body's markup writes it as the reading goes).
  void SetBeforeRead(std::function<void(const xml::Node&)> beforeRead) { beforeRead_ = std::move(beforeRead); }
  // Tells the holder of the font sizes and alignments read since it was last told.
  void TellHolder();
  // After the last Read: the lines' flat lists, the formula-only holder's kinds, the
  // group marks, and TellHolder.
  void Finish();

 private:
  CLineBlocks& lines_;
  CMarkupReader& reader_;
  xml::Node body_;
  xml::Node next_;
  std::function<void(const xml::Node&)> beforeRead_;
  std::vector<std::unique_ptr<CLineBlock>> retired_;
  std::size_t nextRetired_ = 0;
  bool single_ = false;
  bool freeing_ = false;
  bool fontSizeSeen_ = false;
  bool alignSeen_ = false;
  bool convertRubies_ = false;
  int read_ = 0;
};

// Reads element (a `p`, or a `page` read as an empty line with a page break) into a
// new line appended to lines; renumbers and normalises. False for a null element or
// when the line cannot be added.
bool AddLineFromElement(CLineBlocks& lines, const xml::Node& element, CMarkupReader& reader);

// Writes nodes [start, end) of line (-1, -1: the whole line) as a `p` in out, with the
// line's paragraph attributes. 0 on success; 1 when the paragraph writer fails.
int WriteParagraphAttributes(const CLineBlock& line, xml::Node& out, xml::Document doc, int start, int end,
                             const WriterOptions& options);

// The whole document as a new `body` in out, one child per indented line.
int WriteBodyText(CLineBlocks& lines, xml::Node& out);
// The same body as an element of `into` not yet attached, built there in place (no
// move of the whole body into it afterwards); with a document type, or a null `into`,
// built in a document of its own as above. `into` is otherwise left as it was.
int WriteBodyText(CLineBlocks& lines, xml::Node& out, const xml::Document& into);

// Lines [first, first + count) (cut to the lines there are) as such a body of `into`,
// built there in place; what a reading of the document a part at a time writes.
int WriteBodyLines(CLineBlocks& lines, xml::Node& out, const xml::Document& into, int first, int count);

// The range from start to end (start before end, both in lines) as a new `body` in
// out, with group markers when the range begins at a line start.
int WriteBody(CLineBlocks& lines, xml::Node& out, const CCharNode* start, const CCharNode* end);
