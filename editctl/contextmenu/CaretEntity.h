// What QLM_GETCARETENTITY fills in for the caller (wParam points to one): the
// character at the caret as the context menu's entity and code items need it.
// The caller owns it.
#pragma once

#include <cstdint>
#include <string>

struct QlCaretEntity {
  std::int32_t code = 0;  // the caret character's code
  std::string name;       // the code record's entity name
  std::string text;       // the record's category text, then a blank and its own name
                          // when it has one
  std::int32_t bold = 0;
  std::int32_t italic = 0;
};
