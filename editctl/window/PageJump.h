// The page jump command (QLM_PAGEJUMP): the user picks one of the pages the layout placed
// the lines on, and the caret goes to the first node of that page's first line.
#pragma once

#include <vector>

#include "platform/win/types.h"

class CEditCtrl;
class CLineBlocks;

// The pages the lines lie on, in rising order without repeats.
std::vector<int> PagesOfLines(const CLineBlocks& lines);

// FALSE with fewer than two pages, after Cancel or when the caret's page is chosen; TRUE
// when the caret moved (a Home key is then posted to the control so the new line is read
// as after Home).
LRESULT JumpToPage(CEditCtrl& c);
