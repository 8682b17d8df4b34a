// The LaTeX writer of OML: a walk over the DOM that writes LaTeX as a person would.
//
// Formulas (`mblock`) become math-mode text: `\frac{..}{..}`, `\sqrt[n]{..}`, scripts
// always braced (`x^{2}`, `\sum_{i=1}^{n}`), accents over their `under` link, left
// scripts as `{}^{14}C`, arrays as amsmath environments chosen by their delimiters.
// Running text escapes the ten special characters, so no text of the document can ever
// become a command; only `tex` runs, which hold TeX source the author wrote, pass as
// they are. Entities take their LaTeX form from the entity-form table, else the code
// table's character.
//
// The writer needs amsmath, amssymb, mathrsfs (\mathscr), ulem (\sout), graphicx (for a
// picture's \includegraphics) and the \ruby macro of the default preamble
// (LatexDocument.cpp).
#pragma once

#include <string>
#include <string_view>

#include "platform/xml/Dom.h"

namespace converter {

struct LatexWriterOptions {
  std::string equationNumberSeparator = "\\qquad";  // before "(n)" of a formula's number
  bool rubyAsMacro = true;                          // false: the reading as a comment
  bool dollarDelimiters = true;                     // false: "\(...\)"
  bool tablesAsTabular = true;                      // false: each cell a plain line
  bool platex = true;                               // false: the characters pdfLaTeX typesets
  // The folder the LaTeX file is written in (UTF-8): a picture whose file the picture
  // export wrote there is included; empty, or a picture without its file, leaves its
  // description in a comment.
  std::string pictureFolder;
};

// The file name a picture (`img`) is included by: its `filename`, when it names a file
// in the folder (relative to it) that LaTeX can take by that name (no blank, no
// character special to TeX); empty otherwise.
std::string IncludedPictureFile(const xml::Node& img, const std::string& folder);

// Running text escaped for LaTeX text mode (UTF-8 in and out), each character beyond
// ASCII in a form the engine typesets (platex, else pdfLaTeX).
void AppendEscapedText(std::string& out, std::string_view utf8, bool platex = true);

// The math-mode LaTeX of a formula block's content, without delimiters.
std::string FormulaLatex(const xml::Node& mblock, const LatexWriterOptions& options);

// The text-mode LaTeX of an element's children (a `p`, a run): text escaped, formulas
// in their delimiters, line breaks in a form that compiles where they stand. Its tex
// runs are written as they are when together they stand (or `runsStandTogether`: with
// the lines around it), else each run that stands alone.
std::string InlineLatex(const xml::Node& element, const LatexWriterOptions& options, bool runsStandTogether = false);

// The group depth after a line's tex runs (formulas left out), given the depth before
// it; false when they close a group not open or end in a lone backslash.
bool TexRunsDepthAfter(const xml::Node& line, int& depth);

// The equation-array environment (`align`/`align*`, numbers as `\tag`) of a paragraph
// whose only content is one formula holding one equation array; empty otherwise.
std::string DisplayedEquationArray(const xml::Node& paragraph, const LatexWriterOptions& options);

// Whether TeX source leaves display math open, given whether it was open before: "\\[",
// "$$" and the display environments (equation, align, gather, multline and their kin)
// open it; "\\]", "$$" and their ends close it.
bool DisplayAfter(std::string_view source, bool display);
// Whether an environment's content is display math (equation, align, gather ...).
bool IsDisplayEnvironment(std::string_view name);

// A line that stands inside a display environment the import kept as TeX source (one
// line of an align, say), written as the math it is: its text as the source it was
// read from, entities by their math forms, tex runs as they are; no blank at its end.
std::string DisplaySourceLatex(const xml::Node& paragraph, const LatexWriterOptions& options);

// Whether the text holds Japanese (kana, kanji, full-width forms).
bool HasJapanese(std::u16string_view text);

}  // namespace converter
