// The printer device context: drawing goes to a print job of the print system (a CUPS
// queue through Qt Print Support) or to a PDF file, page by page.
//
// Stands in for a printer DC and the job calls on it (StartDoc, StartPage, EndPage,
// EndDoc, AbortDoc). What a caller can rely on:
// - the DC spans the whole paper: HORZRES and VERTRES are the paper's size in device
//   pixels, the origin is the paper's top-left corner (no unprintable border is taken
//   off; a document's own margins are far wider than any printer's);
// - LOGPIXELSX/Y give the job's resolution (the printer's, 600 for a PDF file), so fonts
//   made for it by point size come out at their size on paper;
// - drawing is vector drawing (text stays text in a PDF); mixes and raster operations
//   fall back as they do in a metafile;
// - a PDF file is written beside its target and moved into place only when EndDoc
//   succeeds: a cancelled or failed job leaves an earlier file of that name whole;
// - a DC deleted during a job aborts the job: nothing half-done is sent to a printer.
#pragma once

#include <string>

#include "platform/gdi/GdiTypes.h"

struct DOCINFOW {
  int cbSize = sizeof(DOCINFOW);
  const char16_t* lpszDocName = nullptr;  // the job's name in the print queue
  const char16_t* lpszOutput = nullptr;   // unused: the target is chosen with the DC
};

inline constexpr int SP_ERROR = -1;

// Job calls: a positive value on success, SP_ERROR (or 0) on failure.
int StartDocW(HDC dc, const DOCINFOW* info);
int StartPage(HDC dc);
int EndPage(HDC dc);
int EndDoc(HDC dc);
int AbortDoc(HDC dc);

namespace gdi {

// Where a job goes and on what paper.
struct PrinterTarget {
  std::string printerName;  // a print queue; ignored when pdfFile is set
  std::string pdfFile;      // absolute path of a PDF file to write instead
  int paperWidth = 2100;    // tenths of a millimetre, as the paper lies (landscape: wider)
  int paperHeight = 2970;
  int copies = 1;
  int pdfResolution = 600;  // pixels per inch of a PDF file
};

// A printer DC for the target; null when the queue does not exist or the paper is
// empty. Delete it with DeleteDC.
HDC CreatePrinterDC(const PrinterTarget& target);

// Why the last job call on this DC failed; None when none did (or not a printer DC).
enum class PrintFailure {
  None,
  CannotStart,   // the queue refused the job, or the PDF file cannot be written there
  CannotFinish,  // the job could not be completed or the PDF file not put in place
};
PrintFailure LastPrintFailure(HDC dc);

}  // namespace gdi
