// Unified English Braille of a document, as a BRF file.
//
// Text goes through liblouis (the UEB grade 1 or grade 2 table) in dot-pattern mode and
// the patterns are written as North American braille ASCII; bold, italic and underlined
// text is given to liblouis as emphasis, which places the symbol, word and passage
// indicators and their terminators. Formulas are in UEB technical notation
// (UebFormula.h), and so is a word of text with print sub- or superscripts (H₂O, m²).
// In grade 2 each symbols-sequence of a formula that a contraction could misread is a
// grade 1 word, and three or more of them on a line a grade 1 passage.
//
// Mathematical letters and digits and full-width forms go to liblouis as their plain
// characters, and a symbol of the code table as the character it shows. A character the
// tables do not know is written as a transcriber-defined sign of its own (never as
// liblouis's escape text), and a transcriber's note at the end of the file names each
// such character by its Unicode name beside its sign, a line each. A picture is described
// where it stands, in a transcriber's note: "Image:" and its alternative text or title.
//
// A paragraph begins in cell 3, its runover lines in cell 1; the rows of an array are
// lines of their own. Lines hold at most 40 cells and break between words. A symbols-
// sequence of a formula that does not fit on a line breaks between two of its items,
// never inside one (a number, a letter with its primes, a function name, an indicator
// with what it opens), best before a comparison or operation sign, and the broken line
// ends in the continuation indicator. A word of text breaks only when it is longer than
// a line.
#include <liblouis/liblouis.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "converter/Converter.h"
#include "converter/ExportSource.h"
#include "converter/OmlMath.h"
#include "converter/OutputFile.h"
#include "converter/UebFormula.h"
#include "platform/text/BrailleAscii.h"
#include "platform/text/Encoding.h"

namespace converter::ueb {
namespace {

constexpr std::size_t kLineCells = 40;
// A BRF line end, as embossers and braille editors read it.
constexpr std::string_view kLineEnd = "\r\n";
// A paragraph's first line begins in cell 3.
constexpr std::size_t kParagraphIndent = 2;
// Ends a line that a symbols-sequence goes on from.
constexpr char kContinuation = '"';
// A grade 1 passage (in grade 2) is this many symbols-sequences or more that need grade 1.
constexpr std::size_t kGrade1PassageLength = 3;
constexpr std::string_view kGrade1Passage = ";;;";
constexpr std::string_view kGrade1Terminator = ";'";
// The transcriber's note that names the characters written as transcriber-defined signs.
constexpr std::string_view kNoteOpen = "@.<";
constexpr std::string_view kNoteClose = "@.>";

// A character's Unicode name in lower case ("midline horizontal ellipsis"), or its code
// (U+E000) when it has none (private use, unassigned).
std::u16string CharacterName(char32_t c) {
  UErrorCode status = U_ZERO_ERROR;
  char name[256];
  const int32_t length = u_charName(static_cast<UChar32>(c), U_UNICODE_CHAR_NAME, name, sizeof name, &status);
  std::u16string out;
  if (U_SUCCESS(status) && length > 0 && length < static_cast<int32_t>(sizeof name)) {
    for (int32_t k = 0; k < length; ++k)
      out += static_cast<char16_t>(name[k] >= 'A' && name[k] <= 'Z' ? name[k] - 'A' + 'a' : name[k]);
    return out;
  }
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
  for (const char* k = code; *k; ++k) out += static_cast<char16_t>(*k);
  return out;
}

// A line of the document: its pieces, and the blank cells before its first row.
struct Line {
  std::vector<Piece> pieces;
  std::size_t indent = 0;
};

// The inline elements of text that are emphasis, and liblouis's emphasis class for each.
struct Emphasis {
  std::u16string_view element;
  const char* emphasisClass;
};
constexpr Emphasis kEmphases[] = {{u"b", "bold"}, {u"i", "italic"}, {u"u", "underline"}};

// The tables formulas and words with print scripts go through.
constexpr const char* kMathTables = "en-ueb-g1.ctb";

// The pieces of a document's lines.
class UebLines {
 public:
  explicit UebLines(int grade) : textTables_(grade == 1 ? "en-ueb-g1.ctb" : "en-ueb-g2.ctb"), grade_(grade) {}

  bool Ok() const { return ok_; }
  const std::vector<Line>& Lines() const { return lines_; }

  // The closing transcriber's note: each character written as a transcriber-defined
  // sign, its sign and its Unicode name on a line of their own.
  bool AddUnknownNote() {
    for (std::size_t k = 0; k < unknown_.size(); ++k) {
      std::u32string none;
      std::string name;
      if (!Translate(textTables_, CharacterName(unknown_[k]), name, none)) return false;
      std::string sign = (k == 0 && grade_ != 1 ? std::string(kGrade1Symbol) : std::string()) + TranscriberSign(k);
      if (k == 0) sign.insert(0, kNoteOpen);
      current_.push_back(Piece{sign, false, false});
      current_.push_back(Piece{" ", true, false});
      for (char c : name) current_.push_back(Piece{std::string(1, c), c == ' ', false});
      if (k + 1 == unknown_.size()) current_.back().cells += kNoteClose;
      EndLine();
    }
    return true;
  }

  void AddBlocks(const xml::Node& node) {
    for (xml::Node child = node.firstChild(); child; child = child.nextSibling()) {
      if (child.nodeType() != xml::NodeType::Element) continue;
      if (child.isElementNamed(u"p")) {
        AddParagraph(child);
      } else if (!child.isElementNamed(u"head") && !child.isElementNamed(u"sheets")) {
        AddBlocks(child);
      }
    }
  }

  void AddParagraph(const xml::Node& paragraph) {
    indent_ = kParagraphIndent;
    afterRows_ = false;
    AppendInline(paragraph);
    FlushText();
    // The last row of an array has ended its line already.
    const bool blank = std::all_of(current_.begin(), current_.end(), [](const Piece& piece) { return piece.space; });
    if (!afterRows_ || !blank) EndLine();
    current_.clear();
    indent_ = 0;
  }

 private:
  void EndLine() {
    FlushText();
    lines_.push_back(Line{std::move(current_), indent_});
    current_.clear();
    indent_ = 0;
  }

  void AddText(std::u16string_view text) {
    text_ += text;
    forms_.resize(text_.size(), emphasis_);
  }

  void FlushText() {
    FinishWord();
    if (text_.empty()) return;
    std::string cells;
    ok_ = Translate(textTables_, text_, cells, unknown_, forms_, grade_ != 1) && ok_;
    text_.clear();
    forms_.clear();
    for (char c : cells) current_.push_back(Piece{std::string(1, c), c == ' ', false});
  }

  void AppendInline(const xml::Node& node) {
    for (xml::Node child = node.firstChild(); child; child = child.nextSibling()) {
      if (child.nodeType() == xml::NodeType::Text || child.nodeType() == xml::NodeType::CData) {
        std::u16string text = child.nodeValue();
        for (char16_t& c : text) c = (c == u'\r' || c == u'\n' || c == u'\t') ? u' ' : c;
        if (word_) {
          // A word with print scripts goes on to the next space.
          const std::size_t space = std::min(text.find(u' '), text.size());
          word_->Text(std::u16string_view(text).substr(0, space));
          if (space == text.size()) continue;
          FinishWord();
          text.erase(0, space);
        }
        AddText(text);
      } else if (child.nodeType() == xml::NodeType::Element) {
        AppendElement(child);
      }
    }
  }

  void AppendElement(const xml::Node& element) {
    if (element.isElementNamed(u"mblock")) {
      AppendFormula(element);
    } else if (element.isElementNamed(u"char") || element.isElementNamed(u"munit")) {
      const std::u16string name = element.text();
      const bool plain = element.isElementNamed(u"munit") && element.getAttribute(std::string_view("entity")).empty();
      const std::u16string text = plain ? name : EntityCharacter(name, element);
      if (word_)
        word_->Text(text);
      else
        AddText(text);
    } else if (element.isElementNamed(u"br")) {
      EndLine();
    } else if (element.isElementNamed(u"table")) {
      AppendTable(element);
    } else if (element.isElementNamed(u"sub") || element.isElementNamed(u"sup")) {
      AppendScript(element);
    } else if (const int side = NumberSide(element); side != 0) {
      // An equation number in print's parentheses, a space apart from its formula.
      if (side > 0 && (!text_.empty() || !current_.empty()) && (text_.empty() || text_.back() != u' ')) AddText(u" ");
      AddText(u"(" + element.text() + u")");
      if (side < 0) AddText(u" ");
    } else if (element.isElementNamed(u"img")) {
      AppendPicture(element);
    } else if (!element.isElementNamed(u"rt")) {
      // Spans, styles, ruby bases, tex runs: their content, emphasised as marked.
      const formtype outer = emphasis_;
      for (const Emphasis& emphasis : kEmphases) {
        if (element.isElementNamed(emphasis.element))
          emphasis_ |= lou_getTypeformForEmphClass(textTables_, emphasis.emphasisClass);
      }
      AppendInline(element);
      emphasis_ = outer;
    }
  }

  // A picture is described in a transcriber's note where it stands: its alternative
  // text, else its title; a picture with neither leaves nothing.
  void AppendPicture(const xml::Node& img) {
    const std::string description = PictureDescription(img);
    if (description.empty()) return;
    FlushText();
    const std::size_t first = current_.size();
    AddText(u"Image: " + text::Utf8ToUtf16(description));
    FlushText();
    if (current_.size() == first) return;
    current_[first].cells.insert(0, kNoteOpen);
    current_.back().cells += kNoteClose;
  }

  // A print sub- or superscript in text: its word (from the last space) is written
  // like a formula, the script after its level indicator.
  void AppendScript(const xml::Node& script) {
    if (!word_) {
      const std::size_t space = text_.find_last_of(u' ');
      const std::size_t start = space == std::u16string::npos ? 0 : space + 1;
      const std::u16string head = text_.substr(start);
      text_.resize(start);
      forms_.resize(start);
      FlushText();
      word_.emplace(kMathTables, unknown_);
      word_->Text(head);
    }
    word_->Level(script.isElementNamed(u"sup") ? kSuperscript : kSubscript, script.text());
  }

  void FinishWord() {
    if (!word_) return;
    std::vector<Piece> pieces;
    ok_ = word_->Finish(pieces) && ok_;
    word_.reset();
    AppendPieces(pieces);
  }

  void AppendFormula(const xml::Node& block) {
    FlushText();
    UebFormula formula(kMathTables, unknown_);
    formula.Block(block);
    std::vector<Piece> pieces;
    ok_ = formula.Finish(pieces) && ok_;
    AppendPieces(pieces);
  }

  // Pieces of a formula or of a word with scripts; an array's row ends a line.
  void AppendPieces(const std::vector<Piece>& pieces) {
    std::size_t k = 0;
    while (k < pieces.size()) {
      if (pieces[k].lineEnd) {
        if (!current_.empty()) EndLine();
        indent_ = 0;  // the rows of an array begin in cell 1
        afterRows_ = true;
        ++k;
        continue;
      }
      std::size_t end = k;
      while (end < pieces.size() && !pieces[end].lineEnd) ++end;
      AppendStretch(pieces, k, end);
      k = end;
    }
  }

  // The pieces [begin, end) of one line. In grade 2 a letter or an indicator of a
  // formula could read as a contraction: a symbols-sequence that holds one is a grade 1
  // word (a single letter takes the symbol indicator instead), and three or more such
  // sequences make a grade 1 passage, closed by its terminator.
  void AppendStretch(const std::vector<Piece>& pieces, std::size_t begin, std::size_t end) {
    struct Sequence {
      std::size_t start;
      std::size_t stop;
      bool grade1;
    };
    std::vector<Sequence> sequences;
    std::size_t needing = 0;
    for (std::size_t k = begin; k < end;) {
      if (pieces[k].space) {
        ++k;
        continue;
      }
      Sequence sequence{k, k, false};
      for (; sequence.stop < end && !pieces[sequence.stop].space; ++sequence.stop)
        sequence.grade1 = sequence.grade1 || pieces[sequence.stop].grade1;
      if (sequence.grade1 && grade_ != 1) ++needing;
      sequences.push_back(sequence);
      k = sequence.stop;
    }
    const bool passage = needing >= kGrade1PassageLength;
    std::size_t next = 0;
    for (std::size_t k = begin; k < end; ++k) {
      const Piece& piece = pieces[k];
      if (next < sequences.size() && sequences[next].start == k) {
        const Sequence& sequence = sequences[next++];
        const bool letter =
            sequence.stop == k + 1 && piece.cells.size() == 1 && piece.cells[0] >= 'A' && piece.cells[0] <= 'Z';
        if (passage && next == 1)
          current_.push_back(Piece{std::string(kGrade1Passage)});
        else if (!passage && sequence.grade1 && grade_ != 1)
          current_.push_back(Piece{std::string(letter ? kGrade1Symbol : kGrade1Word)});
      }
      current_.push_back(piece);
      if (passage && k + 1 == sequences.back().stop) current_.back().cells += kGrade1Terminator;
    }
  }

  // A table's rows are lines of their own, the cells of a row divided by a space.
  void AppendTable(const xml::Node& table) {
    if (!current_.empty() || !text_.empty() || word_) EndLine();
    indent_ = 0;
    const bool any = converter::ForEachTableCell(table, [&](const xml::Node& cell, converter::CellPlace place) {
      if (place == converter::CellPlace::NewRow) EndLine();
      if (place == converter::CellPlace::SameRow) AddText(u" ");
      for (xml::Node part = cell.firstChild(); part; part = part.nextSibling()) {
        if (part.isElementNamed(u"p")) {
          AppendInline(part);
          AddText(u" ");
        }
      }
    });
    if (any) EndLine();
  }

  const char* textTables_;
  int grade_;
  std::vector<Line> lines_;
  std::vector<Piece> current_;
  std::size_t indent_ = 0;  // of the line being built
  std::u16string text_;
  std::vector<formtype> forms_;     // the emphasis of each unit of text_
  formtype emphasis_ = 0;           // of the text being read
  std::optional<UebFormula> word_;  // a word with print scripts, until its end
  bool afterRows_ = false;          // the last line was ended by an array's row
  std::u32string unknown_;
  bool ok_ = true;
};

// Where a symbols-sequence of pieces [begin, end) that does not fit in the room a row
// has left breaks: before the last piece that still fits whole, the continuation
// indicator's cell counted, and never inside a word of text or after an indicator
// waiting for its symbol (a break only falls between two symbols of a formula). Of the
// places that leave the row at least half full, one before a comparison or operation
// sign is taken first. begin when no place fits.
std::size_t BreakPlace(const std::vector<Piece>& pieces, std::size_t begin, std::size_t end, std::size_t room,
                       std::size_t used) {
  std::size_t best = begin;
  std::size_t bestSign = begin;
  std::size_t width = 0;
  for (std::size_t k = begin + 1; k < end; ++k) {
    width += pieces[k - 1].cells.size();
    if (width + 1 > room) break;  // the continuation indicator ends the row
    if (!pieces[k - 1].math || !pieces[k].math) continue;
    best = k;
    if (pieces[k].breakBefore && (used + width) * 2 >= kLineCells) bestSign = k;
  }
  return bestSign != begin ? bestSign : best;
}

// A line as rows of at most kLineCells cells, broken at spaces; a symbols-sequence longer
// than a row breaks as BreakPlace says (inside a formula with the continuation
// indicator), and a word of text longer than a row is cut where the row ends.
void AppendRows(std::string& out, const Line& line) {
  std::string row(line.indent, ' ');
  std::size_t lead = line.indent;  // the blank cells before the row's first word
  auto endRow = [&]() {
    while (!row.empty() && row.back() == ' ') row.pop_back();
    out += row;
    out += kLineEnd;
    row.clear();
    lead = 0;
  };
  const std::vector<Piece>& pieces = line.pieces;
  std::size_t k = 0;
  while (k < pieces.size()) {
    if (pieces[k].space) {
      if (row.size() > lead) row += ' ';
      ++k;
      continue;
    }
    std::size_t end = k;
    std::size_t width = 0;
    while (end < pieces.size() && !pieces[end].space) width += pieces[end++].cells.size();
    if (row.size() > lead && row.size() + width > kLineCells) endRow();
    while (k < end) {
      std::size_t rest = 0;
      for (std::size_t j = k; j < end; ++j) rest += pieces[j].cells.size();
      if (row.size() + rest <= kLineCells) {
        for (; k < end; ++k) row += pieces[k].cells;
        break;
      }
      const std::size_t place = BreakPlace(pieces, k, end, kLineCells - row.size(), row.size());
      if (place == k) {
        // No place between two symbols fits: a word of text (or a symbol) longer than
        // the row is cut where the row ends.
        if (row.size() > lead) {
          endRow();
          continue;
        }
        for (; k < end && row.size() + pieces[k].cells.size() <= kLineCells; ++k) row += pieces[k].cells;
        if (k == end) break;
        if (row.size() == lead) row += pieces[k++].cells;  // a piece wider than a row stands alone
        endRow();
        continue;
      }
      for (; k < place; ++k) row += pieces[k].cells;
      row += kContinuation;
      endRow();
    }
  }
  endRow();
}

}  // namespace
}  // namespace converter::ueb

int ConvertXMLtoUBC(const xml::Document& document, const char* path, int grade) {
  if (path == nullptr || document.isNull() || (grade != 1 && grade != 2)) return 0;
  try {
    const xml::Node root = converter::ExportRoot(document);
    if (root.isNull() || converter::WouldReplaceSource(path, document)) return 0;
    converter::ueb::UebLines lines(grade);
    lines.AddBlocks(root);
    if (!lines.Ok() || !lines.AddUnknownNote()) return 0;
    std::string out;
    for (const auto& line : lines.Lines()) converter::ueb::AppendRows(out, line);
    return converter::WriteWholeFile(path, out) ? 1 : 0;
  } catch (const std::exception&) {
    return 0;  // a DOM failure or no memory: nothing is written
  }
}

std::optional<std::string> ConvertLineToUebCells(const xml::Node& line, int grade) {
  if (line.isNull() || (grade != 1 && grade != 2)) return std::nullopt;
  try {
    converter::ueb::UebLines lines(grade);
    lines.AddParagraph(line);
    if (!lines.Ok()) return std::nullopt;
    // The ASCII braille of the export, each cell as its Unicode braille cell; the rows of
    // an array parted by a blank cell.
    std::u16string cells;
    for (const auto& row : lines.Lines()) {
      if (!cells.empty()) cells += u'\u2800';
      for (const auto& piece : row.pieces) {
        for (char c : piece.cells) {
          const char16_t cell = text::UnicodeBrailleCell(c);
          if (cell == 0) return std::nullopt;
          cells += cell;
        }
      }
    }
    return text::Utf16ToUtf8(cells);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}
