// System metrics, parameters and colours that window code asks for. The values are
// fixed ones of a standard desktop at 96 dpi, so layouts are the same on every machine.
#pragma once

#include "platform/win/types.h"

inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
inline constexpr int SM_CXVSCROLL = 2;
inline constexpr int SM_CYHSCROLL = 3;
inline constexpr int SM_CXBORDER = 5;
inline constexpr int SM_CYBORDER = 6;
inline constexpr int SM_CXDOUBLECLK = 36;
inline constexpr int SM_CYDOUBLECLK = 37;

inline constexpr UINT SPI_GETWHEELSCROLLLINES = 0x0068;
inline constexpr UINT SPI_GETCARETWIDTH = 0x2006;
inline constexpr UINT SPI_SETCARETWIDTH = 0x2007;

inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_APPWORKSPACE = 12;
inline constexpr int COLOR_HIGHLIGHT = 13;
inline constexpr int COLOR_HIGHLIGHTTEXT = 14;
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int COLOR_GRAYTEXT = 17;

int GetSystemMetrics(int index);
// SPI_GETCARETWIDTH and SPI_GETWHEELSCROLLLINES write a DWORD to param;
// SPI_SETCARETWIDTH takes the width in uiParam. Other actions answer FALSE.
BOOL SystemParametersInfoW(UINT action, UINT uiParam, void* param, UINT winIni);
COLORREF GetSysColor(int index);
