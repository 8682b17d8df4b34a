// tagQLCOLORINFO: the twelve display colours of an edit control (COLORREF, 0x00BBGGRR),
// shared by the control, its drawing exports and the host, which stores the record as
// one binary setting: the field order is part of that format.
#pragma once

#include "platform/win/types.h"

struct tagQLCOLORINFO {
  COLORREF background = 0;
  COLORREF text = 0;
  COLORREF texInText = 0;
  COLORREF math = 0;
  COLORREF texInMath = 0;
  COLORREF commandInput = 0;
  COLORREF controlChars = 0;
  COLORREF ruby = 0;
  COLORREF reading = 0;
  COLORREF highlightText = 0;
  COLORREF highlightBackground = 0;
  COLORREF chemical = 0;
};
static_assert(sizeof(tagQLCOLORINFO) == 48, "the record is stored as 48 bytes");

// The library's default colours.
inline tagQLCOLORINFO DefaultColorInfo() {
  tagQLCOLORINFO info;
  info.background = 0xFFFFFF;
  info.text = 0x000000;
  info.texInText = 0x0000E0;
  info.math = 0xFF0000;
  info.texInMath = 0x000060;
  info.commandInput = 0x007000;
  info.controlChars = 0xC0C0C0;
  info.ruby = 0x000000;
  info.reading = 0x800000;
  info.highlightText = 0x00FF00;
  info.highlightBackground = 0x00FFFF;
  info.chemical = 0x00A000;
  return info;
}
