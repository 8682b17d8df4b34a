// Equation numbers of a laid-out line: a number box (QLBOX_EQNO) ending a text line
// goes to the right limit and centres the formula before it; one beginning a text line
// becomes a left number (QLBOX_LEQNO) and centres the formula after it. A text line is
// the run between U+000A nodes, row starts and the line end. Nothing moves when the
// formula would overlap its neighbours.
#pragma once

class CLineBlock;

// Positions the numbers of the line's top-level nodes after its floating pictures;
// rightLimit is the right edge rows end at. Sets the line's equation-number flag when
// it holds a number.
void PlaceEquationNumbers(CLineBlock& line, int rightLimit);
