// The text a screen reader is given for a run of a line's nodes that are not plain
// characters (formulas, boxes, ruby, spans, pictures, tables), and where each caret place
// of the run stands in that text.
//
// Two forms, chosen for the whole library (Qlt_SetAccessibleFormulaForm):
//   - words (the default): what the program says for the run in the plain reading of the
//     current read-setting file, without the words that frame a formula ("x plus 1 equals
//     3", "エックス プラス 1 イコール 3"), so that a screen reader says what a person can
//     listen to, in the language of the reading;
//   - LaTeX: the run as an author writes it in a LaTeX source, from the converter library
//     ("$x^{2}+\frac{1}{2}$", "$\begin{pmatrix} a & b \\ c & d \end{pmatrix}$").
//
// Caret places map to offsets by what each node is in the text: in words, the reading of
// its character (or its own text), found as a whole word a short way ahead of the node
// before it, or else earlier among the words no node has taken (a Japanese fraction says
// its denominator before its numerator: "2 ぶんの 1"); in LaTeX, its token (its own
// character, its command, "&" for a cell separator, "\\" for a row break, the opening
// "\begin{...}" or "\left(" for an array and the closing one for the array's last node),
// found among the next few tokens, never inside a command's name. A placeholder or
// separator stands just after the text of the node found before it, so that moving the
// caret past a node moves the offset by the text that node stands for.
#pragma once

#include <string>
#include <vector>

#include "platform/xml/Dom.h"

class CLineBlock;

// The forms of Qlt_SetAccessibleFormulaForm.
inline constexpr int kAccessibleFormulaWords = 0;
inline constexpr int kAccessibleFormulaLatex = 1;

struct AccessibleRun {
  std::u16string text;
  std::vector<int> offsets;  // per flat position of the run, in order: where it stands in text
};

// The run of top-level nodes [start, end) of line, whose flat positions are
// [flatStart, flatEnd), in form. doc is a document to write markup into (made when null).
// A run whose markup or reading fails is given as its nodes' own characters.
AccessibleRun BuildAccessibleRun(const CLineBlock& line, int start, int end, int flatStart, int flatEnd, int form,
                                 xml::Document& doc);
