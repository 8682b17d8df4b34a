/*
 * Creates a device context whose drawing becomes a print job, on a system queue or in a PDF file,
 * and carries out the job calls on it. CreatePrinterDC fixes paper, resolution and copies; Start
 * then opens one QPainter on the printer, NewPage moves it on, and Finish or Abort closes it. A
 * job counts as open while VectorPainter() is non-null. A method that fails leaves its reason in
 * failure, where LastPrintFailure reads it.
 */
#include "platform/gdi/PrinterDC.h"

#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <memory>

#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/PainterDC.h"

namespace gdi {
namespace {

class PrinterDC final : public PainterDC {
 public:
  PrinterDC(std::unique_ptr<QPrinter> printer, QSize pixels, std::string pdfFile)
      : PainterDC(Type::Printer, pixels), printer_(std::move(printer)), pdfFile_(std::move(pdfFile)) {}

  ~PrinterDC() override {
    // The painter has to end here, while printer_ still exists: the base class is destroyed after
    // this class's members.
    if (VectorPainter() != nullptr) Abort();
  }

  int Technology() const override { return DT_RASPRINTER; }
  int DpiX() const override { return printer_->resolution(); }
  int DpiY() const override { return printer_->resolution(); }
  int BitsPerPixel() const override { return 24; }

  bool Start(const std::u16string& name) {
    failure = PrintFailure::None;
    if (VectorPainter() != nullptr) return Fail(PrintFailure::CannotStart);  // one job at a time
    printer_->setDocName(QString::fromStdU16String(name));
    if (!pdfFile_.empty()) {
      // A target of out.pdf is written as out.pdf.part; Finish renames it.
      partFile_ = pdfFile_ + ".part";
      printer_->setOutputFileName(QString::fromStdString(partFile_));
    }
    auto painter = std::make_unique<QPainter>();
    if (!painter->begin(printer_.get())) {
      RemovePart();
      return Fail(PrintFailure::CannotStart);
    }
    SetVectorPainter(std::move(painter));
    pages_ = 0;
    return true;
  }

  // With pages_ at 0 the first call only counts; the second and later calls make the printer eject
  // a page.
  bool NewPage() {
    if (VectorPainter() == nullptr) return Fail(PrintFailure::CannotStart);
    // The first page comes with the job; every later one is asked for.
    if (pages_ > 0 && !printer_->newPage()) return Fail(PrintFailure::CannotFinish);
    ++pages_;
    return true;
  }

  bool InJob() const { return VectorPainter() != nullptr; }

  bool Finish() {
    QPainter* painter = VectorPainter();
    if (painter == nullptr) return Fail(PrintFailure::CannotFinish);
    // end() completes the output, so the printer state and the file size are read only after it.
    const bool ended = painter->end();
    // From here InJob() is false, whichever way the method returns.
    SetVectorPainter(nullptr);
    if (!ended || printer_->printerState() == QPrinter::Error) {
      RemovePart();
      return Fail(PrintFailure::CannotFinish);
    }
    if (!pdfFile_.empty()) {
      // QFile::rename does not replace an existing file: the earlier one goes only once
      // the new one is complete.
      const QString part = QString::fromStdString(partFile_);
      const QString target = QString::fromStdString(pdfFile_);
      // The order of the tests matters: an empty part file fails before the existing target is
      // touched.
      if (QFileInfo(part).size() <= 0 || (QFile::exists(target) && !QFile::remove(target)) ||
          !QFile::rename(part, target)) {
        RemovePart();
        return Fail(PrintFailure::CannotFinish);
      }
    }
    return true;
  }

  void Abort() {
    if (VectorPainter() == nullptr) return;
    // Aborting comes before end(), which would otherwise complete the job.
    printer_->abort();
    VectorPainter()->end();
    SetVectorPainter(nullptr);
    RemovePart();
  }

  PrintFailure failure = PrintFailure::None;

 private:
  bool Fail(PrintFailure why) {
    failure = why;
    return false;
  }
  void RemovePart() {
    if (!partFile_.empty()) QFile::remove(QString::fromStdString(partFile_));
  }

  std::unique_ptr<QPrinter> printer_;
  std::string pdfFile_;
  std::string partFile_;
  int pages_ = 0;
};

// Null for a handle of another kind of DC, which the job calls turn into SP_ERROR.
PrinterDC* ToPrinter(HDC dc) { return dynamic_cast<PrinterDC*>(ToDC(dc)); }

}  // namespace

HDC CreatePrinterDC(const PrinterTarget& target) {
  if (target.paperWidth <= 0 || target.paperHeight <= 0) return nullptr;
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  if (!target.pdfFile.empty()) {
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setResolution(target.pdfResolution);
  } else {
    const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(target.printerName));
    if (info.isNull()) return nullptr;
    printer->setPrinterName(info.printerName());
    if (!printer->isValid()) return nullptr;
  }
  printer->setFullPage(true);
  // The page size is named portrait; the orientation turns it.
  const bool landscape = target.paperWidth > target.paperHeight;
  // Tenths of a millimetre become millimetres: 2970 by 2100 gives 210.0 by 297.0 here, and
  // landscape is set separately.
  const QSizeF portrait(std::min(target.paperWidth, target.paperHeight) / 10.0,
                        std::max(target.paperWidth, target.paperHeight) / 10.0);
  // Exactly this size: a near standard size would move every page break.
  printer->setPageSize(QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
  printer->setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
  printer->setCopyCount(std::max(1, target.copies));
  // Read only after resolution, size, orientation and margins are set, since it depends on them.
  // A4 at 600 pixels per inch is about 4960 by 7016.
  const QRect pixels = printer->pageLayout().fullRectPixels(printer->resolution());
  if (pixels.isEmpty()) return nullptr;
  return Make<HDC>(std::make_unique<PrinterDC>(std::move(printer), pixels.size(), target.pdfFile));
}

// The reason stays until the next Start, which is the one place that clears it.
PrintFailure LastPrintFailure(HDC dc) {
  const PrinterDC* printer = ToPrinter(dc);
  return printer != nullptr ? printer->failure : PrintFailure::None;
}

}  // namespace gdi

using gdi::ToPrinter;

int StartDocW(HDC dc, const DOCINFOW* info) {
  gdi::PrinterDC* printer = ToPrinter(dc);
  if (printer == nullptr) return SP_ERROR;
  const std::u16string name = info != nullptr && info->lpszDocName != nullptr ? info->lpszDocName : u"";
  return printer->Start(name) ? 1 : SP_ERROR;
}

int StartPage(HDC dc) {
  gdi::PrinterDC* printer = ToPrinter(dc);
  return printer != nullptr && printer->NewPage() ? 1 : SP_ERROR;
}

int EndPage(HDC dc) {
  gdi::PrinterDC* printer = ToPrinter(dc);
  // Nothing is ejected here: the page ends with the next NewPage or with Finish, so this only
  // checks for an open job.
  return printer != nullptr && printer->InJob() ? 1 : SP_ERROR;
}

int EndDoc(HDC dc) {
  gdi::PrinterDC* printer = ToPrinter(dc);
  return printer != nullptr && printer->Finish() ? 1 : SP_ERROR;
}

int AbortDoc(HDC dc) {
  gdi::PrinterDC* printer = ToPrinter(dc);
  if (printer == nullptr) return SP_ERROR;
  // Without an open job this does nothing, and the call still reports success.
  printer->Abort();
  return 1;
}
