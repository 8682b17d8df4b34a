// Printing: the pages exactly as the page display lays them out, drawn on a printer DC at
// the printer's resolution, with a progress dialog that can cancel the job.
//
// The layout is the screen's: rectangles are scaled from screen to printer pixels as they
// are drawn, and a font set of the control's size and face is made for the printer, so a
// page breaks where the screen shows it break. Nothing here writes to the document: the
// plain display is left for the pages only while the job runs, and everything the user
// sees afterwards is as before.
#include <QDir>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "editctl/base/UiLanguage.h"
#include "editctl/dialogs/PrintProgressDialog.h"
#include "editctl/markup/PrinterList.h"
#include "editctl/model/CharNode.h"
#include "editctl/model/LineBlock.h"
#include "editctl/model/LineBlocks.h"
#include "editctl/render/FontSet.h"
#include "editctl/render/LineDecorations.h"
#include "editctl/render/Renderer.h"
#include "editctl/window/EchoTexts.h"
#include "editctl/window/EditCtrl.h"
#include "editctl/window/HolderDrawing.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiHandles.h"
#include "platform/gdi/PrinterDC.h"
#include "platform/text/Encoding.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PrintDialog.h"
#include "platform/ui/UiConstants.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Messages.h"
#include "platform/win/Rect.h"
#include "platform/win/UiText.h"
#include "platform/win/Window.h"

namespace {

enum class Text {
  HiddenBoxQuestion,
  Confirm,
  DefaultJobName,
  Cancelled,
  PrintedOne,
  PrintedMany,
  Failed,
  NoPrinter,
  CannotStart,
  CannotStartPdf,
  CannotFinish,
  CannotFinishPdf,
  Busy,
};
constexpr UiText kTexts[] = {
    {u"このドキュメントには非表示ボックスが設定されています。\nこのボックスの中身を印字しますか",
     u"This document has hidden boxes.\nPrint what is inside them?"},
    {u"確認", u"Confirm"},
    {u"Sayvane", u"Sayvane"},
    {u"印刷を取り消しました", u"printing cancelled"},
    {u"1ページを印刷しました", u"1 page printed"},
    {u"%1ページを印刷しました", u"%1 pages printed"},
    {u"印刷できませんでした", u"Printing failed"},
    {u"プリンタ「%1」を使えません。", u"The printer \"%1\" cannot be used."},
    {u"プリンタ「%1」が印刷を受け付けませんでした。", u"The printer \"%1\" did not accept the job."},
    {u"PDFファイルを書き込めません:\n%1", u"The PDF file cannot be written:\n%1"},
    {u"プリンタ「%1」への印刷を完了できませんでした。", u"The job for the printer \"%1\" could not be completed."},
    {u"PDFファイルを完成できませんでした。前のファイルはそのままです:\n%1",
     u"The PDF file could not be completed; any earlier file of that name is unchanged:\n%1"},
    {u"ほかの印刷が終わるまでお待ちください。", u"Another document is being printed; wait until it is done."},
};

std::u16string Words(Text which) { return std::u16string(UiTextOf(kTexts, which).In(IsJapaneseThreadLocale())); }

std::u16string WordsWith(Text which, const std::u16string& value) {
  return QString::fromStdU16String(Words(which)).arg(QString::fromStdU16String(value)).toStdU16String();
}

// One job at a time in the whole library: the loop lets input through between pages.
bool gPrinting = false;

bool HasHiddenBox(CCharNodes* seq) {
  if (seq == nullptr) return false;
  for (int i = 0; i < seq->GetCount(); ++i) {
    CCharNode* node = seq->GetItem(i);
    if (node->GetBoxStyle() == QLBOX_HIDE) return true;
    for (int k = 0; k < node->links.GetCount(); ++k) {
      if (HasHiddenBox(node->links.GetItem(k))) return true;
    }
  }
  return false;
}

RECT Scaled(const RECT& r, const DrawScale& scale) {
  return RECT{MulDiv(r.left, scale.to.x, scale.from.x), MulDiv(r.top, scale.to.y, scale.from.y),
              MulDiv(r.right, scale.to.x, scale.from.x), MulDiv(r.bottom, scale.to.y, scale.from.y)};
}

// A file name part made of the job name: its extension swapped for ".pdf", and characters
// a file name cannot hold replaced.
std::string PdfNameFor(const std::u16string& jobName) {
  QString name = QString::fromStdU16String(jobName);
  for (QChar& ch : name) {
    if (ch == u'/' || ch == u'\\' || ch.unicode() < 0x20) ch = u'_';
  }
  const qsizetype dot = name.lastIndexOf(u'.');
  if (dot > 0) name.truncate(dot);
  if (name.isEmpty() || name == u"." || name == u"..") name = QStringLiteral("document");
  return QDir(QDir::homePath()).filePath(name + QStringLiteral(".pdf")).toStdString();
}

void TellFailure(HWND owner, const std::u16string& text) {
  MessageBoxW(owner, text.c_str(), Words(Text::Failed).c_str(), MB_OK | MB_ICONERROR);
}

// Leaves the plain display for the job's pages and comes back to it afterwards, without
// painting the pages in between.
class PagesForJob {
 public:
  explicit PagesForJob(CEditCtrl& c) : c_(c), plain_((c.styleFlags & QLS_NOPAGEFRAME) != 0) {
    if (!plain_) return;
    if (c_.hwnd != nullptr) SendMessageW(c_.hwnd, WM_SETREDRAW, FALSE, 0);
    c_.styleFlags &= ~static_cast<std::uint32_t>(QLS_NOPAGEFRAME);
    c_.pageSettings.ComputePixelGeometry();
    c_.Reformat(0, 0);
  }
  ~PagesForJob() {
    if (!plain_) return;
    c_.styleFlags |= QLS_NOPAGEFRAME;
    c_.Reformat(0, 0);
    if (c_.hwnd != nullptr) SendMessageW(c_.hwnd, WM_SETREDRAW, TRUE, 0);
    c_.UpdateScrollInfo();
    c_.InvalidateRect(nullptr, true);
  }
  PagesForJob(const PagesForJob&) = delete;
  PagesForJob& operator=(const PagesForJob&) = delete;

 private:
  CEditCtrl& c_;
  bool plain_;
};

// The pages of one job on a printer DC.
class PageWriter {
 public:
  PageWriter(CEditCtrl& c, HDC dc, bool printHiddenBoxes)
      : c_(c), dc_(dc), frame_(c.GetPageFrame()), holder_(RenderHolderFor(c)), layout_(c.LineLayoutSettings()) {
    scale_.from = POINT{96, 96};
    if (const gdi::OwnedDc screen{CreateCompatibleDC(nullptr)}) {
      scale_.from = POINT{GetDeviceCaps(screen.get(), LOGPIXELSX), GetDeviceCaps(screen.get(), LOGPIXELSY)};
    }
    scale_.to = POINT{GetDeviceCaps(dc, LOGPIXELSX), GetDeviceCaps(dc, LOGPIXELSY)};
    // The printer's own font set: the control's size, face and boldness at its resolution.
    fonts_.SetFaceName(c.FaceName());
    fonts_.SetScalePercent(c.ScalePercent());
    fonts_.CreateFonts(dc, c.PointSize(), -1, -1, c.IsBold());
    holder_.fonts = &fonts_;
    layout_.nodes.fonts = &fonts_;  // the style labels in the printer's fonts too
    options_.printing = true;
    options_.childFlag = printHiddenBoxes;
    numberFont_.reset(CreateFontW(-MulDiv(10, scale_.to.y, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                                  DEFAULT_CHARSET, 0, 0, 0, 0, nullptr));
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    SetMapMode(dc, MM_TEXT);
    SetBkMode(dc, TRANSPARENT);
  }

  // Draws page (0-based); numbered tells whether page numbers are printed in this job.
  void Write(int page, bool numbered) {
    RECT paper = frame_.paper;
    OffsetRect(&paper, 0, frame_.pageStride * page);
    RECT text = frame_.text;
    OffsetRect(&text, 0, frame_.pageStride * page);
    const RECT scaledPaper = Scaled(paper, scale_);
    const RECT scaledText = Scaled(text, scale_);
    // The paper centred on the device, which spans the whole sheet.
    const int deviceWidth = GetDeviceCaps(dc_, HORZRES);
    const int deviceHeight = GetDeviceCaps(dc_, VERTRES);
    const int x = scaledPaper.left + ((scaledPaper.right - scaledPaper.left) - deviceWidth) / 2;
    const int y = scaledPaper.top + ((scaledPaper.bottom - scaledPaper.top) - deviceHeight) / 2;
    SetWindowOrgEx(dc_, x, y, nullptr);
    TextOutW(dc_, x, y, u" ", 1);  // the page is started even when it has nothing on it

    // The renderer tests its nodes' scaled boxes against the area: printer pixels.
    if (page == 0 && c_.titleLine.GetCount() > 0 && !c_.titleLine.rowRects.empty()) {
      DrawCharNodes(holder_, dc_, scale_, &c_.titleLine, scaledPaper, options_);
    }
    for (int i = 0; i < c_.lines.GetCount(); ++i) {
      CLineBlock& line = *c_.lines.GetItem(i);
      if (line.rowRects.empty()) continue;
      if (line.GetLayoutPage() != page && !Meets(line.rect, paper)) continue;
      if (line.GetLineStyle() != 0) DrawStyleLabel(line, layout_, dc_, &scale_.from, &scale_.to, 0, true);
      DrawCharNodes(holder_, dc_, scale_, &line, scaledPaper, options_);
    }
    if (numbered) WritePageNumber(page, scaledText);
    SetWindowOrgEx(dc_, 0, 0, nullptr);
  }

 private:
  static bool Meets(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
  }

  void WritePageNumber(int page, const RECT& text) {
    const gdi::SavedDc state(dc_);
    SelectObject(dc_, numberFont_.get());
    SetTextColor(dc_, RGB(0, 0, 0));
    TEXTMETRICW tm{};
    GetTextMetricsW(dc_, &tm);
    const int height = tm.tmHeight > 0 ? tm.tmHeight : scale_.to.y / 6;
    const std::u16string number = u"- " + text::Utf8ToUtf16(std::to_string(page + 1)) + u" -";
    RECT place{text.left, text.bottom + height * 2 / 3, text.right, text.bottom + height * 2 / 3 + height};
    DrawTextW(dc_, number.data(), static_cast<int>(number.size()), &place, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
  }

  CEditCtrl& c_;
  HDC dc_;
  CEditCtrl::PageFrame frame_;
  RenderHolder holder_;
  LineLayoutHolder layout_;
  CFontSet fonts_;
  DrawScale scale_;
  DrawOptions options_;
  gdi::OwnedObject numberFont_;
};

}  // namespace

bool CEditCtrl::Print(HWND owner, const std::u16string& documentName, bool print) {
  if (gPrinting) {
    MessageBoxW(owner, Words(Text::Busy).c_str(), Words(Text::Failed).c_str(), MB_OK | MB_ICONINFORMATION);
    return false;
  }
  gPrinting = true;
  struct Done {
    ~Done() { gPrinting = false; }
  } done;
  const PagesForJob pages(*this);

  bool printHiddenBoxes = false;
  for (int i = 0; i < lines.GetCount(); ++i) {
    if (!HasHiddenBox(lines.GetItem(i))) continue;
    printHiddenBoxes = MessageBoxW(owner, Words(Text::HiddenBoxQuestion).c_str(), Words(Text::Confirm).c_str(),
                                   MB_TOPMOST | MB_YESNO | MB_ICONQUESTION) == IDYES;
    break;
  }
  if (!print) return false;

  std::u16string jobName = documentName;
  if (jobName.empty()) jobName = pageSettings.title.empty() ? Words(Text::DefaultJobName) : pageSettings.title;
  const int count = std::max(pageCount, 1);

  ui::PrintRequest request;
  request.owner = owner;
  if (pageSettings.printer != nullptr) request.printerName = pageSettings.printer->printerName;
  request.pdfFile = PdfNameFor(jobName);
  request.minPage = 1;
  request.maxPage = count;
  request.japanese = IsJapaneseThreadLocale();
  const ui::PrintChoice choice = ui::ShowPrintDialog(request);
  if (!choice.ok) {
    SayEcho(*this, Words(Text::Cancelled));
    return false;
  }

  gdi::PrinterTarget target;
  target.printerName = choice.printerName;
  target.pdfFile = choice.pdfFile;
  target.paperWidth = pageSettings.paper.width;
  target.paperHeight = pageSettings.paper.height;
  target.copies = choice.copies;
  const std::u16string where = text::Utf8ToUtf16(choice.pdfFile.empty() ? choice.printerName : choice.pdfFile);
  const gdi::OwnedDc dc{gdi::CreatePrinterDC(target)};
  if (!dc) {
    TellFailure(owner, WordsWith(Text::NoPrinter, where));
    return false;
  }
  DOCINFOW info;
  info.lpszDocName = jobName.c_str();
  if (StartDocW(dc.get(), &info) <= 0) {
    TellFailure(owner, WordsWith(choice.pdfFile.empty() ? Text::CannotStart : Text::CannotStartPdf, where));
    return false;
  }

  PageWriter writer(*this, dc.get(), printHiddenBoxes);
  const int first = choice.fromPage - 1;
  const int last = std::min(choice.toPage, count) - 1;
  const bool numbered = pageSettings.pageNumbers && last > first;
  bool cancelled = false;
  bool failed = false;
  {
    CPrintProgressDlg progress(owner);
    for (int page = first; page <= last && !cancelled && !failed; ++page) {
      progress.ShowPage(page, count);
      cancelled = progress.PumpAndCheckCancel();
      if (cancelled) break;
      failed = StartPage(dc.get()) <= 0;
      if (failed) break;
      writer.Write(page, numbered);
      failed = EndPage(dc.get()) <= 0;
    }
    if (!cancelled && !failed) cancelled = progress.PumpAndCheckCancel();
  }
  if (cancelled) {
    AbortDoc(dc.get());
    SayEcho(*this, Words(Text::Cancelled));
    return false;
  }
  if (failed || EndDoc(dc.get()) <= 0) {
    AbortDoc(dc.get());
    TellFailure(owner, WordsWith(choice.pdfFile.empty() ? Text::CannotFinish : Text::CannotFinishPdf, where));
    return false;
  }
  const int printed = last - first + 1;
  SayEcho(*this, printed == 1 ? Words(Text::PrintedOne)
                              : WordsWith(Text::PrintedMany, text::Utf8ToUtf16(std::to_string(printed))));
  return true;
}
