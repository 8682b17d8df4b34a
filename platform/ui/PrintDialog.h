// The print dialog: where a document goes (a printer of the system, or a PDF file), which
// pages and how many copies.
//
// Stands in for the common print dialog. The printers are those the print system offers
// (SystemPrinters.h) followed by one entry for a PDF file, so that a machine without a
// printer can still print. Every control has a label with a mnemonic and an accessible
// name; the dialog runs from the keyboard alone. OK checks what it can before the job
// starts: the page range within the document's pages, a PDF file name (made absolute
// against the home folder, ".pdf" added when it has no extension) in a folder that
// exists, and the question before an existing file is replaced; a refusal keeps the
// dialog open with a message and the focus on the field at fault.
#pragma once

#include <string>

#include "platform/ui/Dialog.h"
#include "platform/win/ThreadLocale.h"
#include "platform/win/types.h"

namespace ui {

struct PrintRequest {
  HWND owner = nullptr;
  std::string printerName;  // the queue chosen first; empty or unknown: the default one
  std::string pdfFile;      // the PDF file offered (absolute, or a name for the home folder)
  int minPage = 1;
  int maxPage = 1;
  bool japanese = IsJapaneseLocale(GetThreadLocale());
};

struct PrintChoice {
  bool ok = false;          // false: cancelled
  std::string printerName;  // the queue; empty when pdfFile is set
  std::string pdfFile;      // absolute path of the PDF file to write
  int fromPage = 1;
  int toPage = 1;
  int copies = 1;
};

namespace print_dialog {
enum ControlId : int {
  kIdPrinter = 1139,
  kIdFile = 1140,
  kIdBrowse = 1141,
  kIdAllPages = 1056,
  kIdPageRange = 1058,
  kIdFrom = 1152,
  kIdTo = 1153,
  kIdCopies = 1154,
};
inline constexpr int kMostCopies = 999;
}  // namespace print_dialog

class PrintDialog : public Dialog {
 public:
  explicit PrintDialog(const PrintRequest& request, QWidget* parent = nullptr);
  const PrintChoice& Choice() const { return choice_; }
  // The entry of the printer list that stands for a PDF file (the last one).
  int PdfEntry() const;

 protected:
  bool OnInitDialog() override;

 private:
  bool PdfChosen() const;
  void Browse();
  void Accept();
  void Refuse(int focusId, std::u16string_view text);

  PrintRequest request_;
  PrintChoice choice_;
  int printerCount_ = 0;
};

// Runs the dialog modally; ok is false when the user cancelled it.
PrintChoice ShowPrintDialog(const PrintRequest& request);

}  // namespace ui
