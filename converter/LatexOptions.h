// The 120-byte LaTeX option block that a document keeps per page-frame and style mode
// and hands unchanged to the converter. Its layout is the converter's: the offsets and
// the initial contents are fixed by the document that stores it.
//
// Layout (little-endian integers; the initial value in brackets):
//   0  int32   paper: 0 A4, 1 B5, 2 A5, 3 B4, 4 letter                         [0]
//   4  byte    write the document's title (\title, \maketitle)                 [1]
//   5  byte    heading styles as \section*, \subsection*, \subsubsection*      [1]
//   6  byte    ruby as \ruby{base}{reading}; 0: the base, the reading a comment [1]
//   7  byte    tables as tabular; 0: cells as plain lines                      [1]
//   8  int32   font size in points (10, 11, 12); 0: the class's own           [0]
//  12  int32   orientation: 0 portrait, 1 landscape                           [0]
//  16  int16   line ends: 0 each line a paragraph (a blank line after it),
//              1 each line ended by "\\" within one paragraph                 [0]
//  20  int32   engine: 0 platex, 1 pdfLaTeX/LuaLaTeX, 2 chosen by the text
//              (platex when the document holds Japanese)                      [2]
//  24  int16, 26 byte: kept, unused                                           [0]
//  28  int32   page margin in millimetres (geometry); 0: the class's own       [0]
//  32  int32   kept, unused                                                    [0]
//  36  int32   formula delimiters in lines: 1 "$...$", 0 "\(...\)"              [1]
//  40  int32, 44 int32: kept, unused                                          [0]
//  48  byte    amsmath, amssymb and mathrsfs in the default preamble           [1]
//  49  byte    ulem for struck text (\sout); 0: struck text as plain text     [1]
//  50  byte    graphicx in the default preamble                               [1]
//  51  byte    use the preamble text the caller gives (the host passes its
//              stored text only when this is nonzero)                         [1]
//  52  int16   kept, unused                                                    [0]
//  54  char[64] zero-terminated: the separator written before a formula's
//              number "(n)" in running text and in equation arrays            ["\qquad"]
// 118  byte    kept, unused                                                    [0]
// Bytes the converter does not use are kept as they stand.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace converter {

inline constexpr std::size_t kLatexOptionBlockSize = 120;
using LatexOptionBlock = std::array<unsigned char, kLatexOptionBlockSize>;

// Where the equation number separator stands: a zero-terminated text of this many bytes.
inline constexpr std::size_t kLatexSeparatorOffset = 54;
inline constexpr std::size_t kLatexSeparatorSize = 64;

// The block's little-endian integers at byte offset `at`, read and written in place, so
// a writer keeps every byte it does not set.
std::int32_t ReadBlockInt32(const unsigned char* block, std::size_t at);
std::int16_t ReadBlockInt16(const unsigned char* block, std::size_t at);
void WriteBlockInt32(LatexOptionBlock& block, std::size_t at, std::int32_t value);
void WriteBlockInt16(LatexOptionBlock& block, std::size_t at, std::int16_t value);

// The block as a document starts it.
LatexOptionBlock DefaultLatexOptionBlock();

enum class LatexEngine { Platex = 0, PdfLatex = 1, ByText = 2 };

// The options the block stands for (see the layout above).
struct LatexOptions {
  int paper = 0;
  bool title = true;
  bool headings = true;
  bool rubyMacro = true;
  bool tables = true;
  int fontSize = 0;
  bool landscape = false;
  bool lineBreaks = false;
  LatexEngine engine = LatexEngine::ByText;
  int marginMm = 0;
  bool dollarDelimiters = true;
  bool mathPackages = true;
  bool ulem = true;
  bool graphicx = true;
  bool usePreamble = true;
  std::string equationNumberSeparator = "\\qquad";
};

// The options of a block; null gives the defaults. Values out of range read as the
// default.
LatexOptions ReadLatexOptions(const unsigned char* block);

// An engine chosen by the text made the one that text needs: platex for Japanese text,
// pdfLaTeX for any other; an engine chosen by name stays.
void ResolveEngineByText(LatexOptionBlock& block, bool japaneseText);

}  // namespace converter
