/*
 * Shows one line of text in a captioned read-only field and speaks parts of it as the user moves
 * through. A key press first moves the field's cursor; the release then reads the new position,
 * has BarReviewText choose the characters and speaks them. New text arrives through
 * InfoBar::SetText, called directly or from a zero-sized platform window that forwards its
 * WM_SETTEXT to the bar.
 */
#include "app/Bars.h"

#include <algorithm>

#include <QStyle>

#include <QFontMetrics>

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>

#include "app/OrvaneEditApp.h"
#include "platform/win/Window.h"

BarField::BarField(QWidget* parent) : QLineEdit(parent) { setReadOnly(true); }

// The cursor is where the key has already left it. In "abc", Right from 0 leaves it at 1 and gives
// "a"; Left from 3 leaves it at 2 and gives "c".
std::u16string BarReviewText(const std::u16string& text, int cursor, int qtKey) {
  if (text.empty()) return {};
  if (qtKey == Qt::Key_Home) return text;
  int p = -1;
  if (qtKey == Qt::Key_Left) p = cursor;
  if (qtKey == Qt::Key_Right) p = cursor > 0 ? cursor - 1 : 0;
  if (p < 0 || p >= static_cast<int>(text.size())) return {};
  // A character outside the basic plane is two code units: speak both.
  const bool pair = (text[p] & 0xFC00) == 0xD800 && p + 1 < static_cast<int>(text.size());
  return text.substr(static_cast<std::size_t>(p), pair ? 2 : 1);
}

void BarField::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (key != Qt::Key_Home && key != Qt::Key_Left && key != Qt::Key_Right) {
    if (returnFocus) returnFocus();
    // Accepted so that the key, even Shift alone, does not travel on to the parent widget.
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void BarField::keyReleaseEvent(QKeyEvent* event) {
  QLineEdit::keyReleaseEvent(event);
  const int key = event->key();
  if (key != Qt::Key_Home && key != Qt::Key_Left && key != Qt::Key_Right) return;
  const std::u16string spoken = BarReviewText(text().toStdU16String(), cursorPosition(), key);
  if (!spoken.empty()) SpeakAppText(spoken, false);
}

namespace {

// The search resumes behind the inserted text, so a replacement containing from is not replaced
// again. An empty from would loop without end.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

// A line break leaves no space behind: "a\r\nb" becomes "ab", while "a\tb" becomes "a b".
std::string LatexBarText(std::string text) {
  ReplaceAll(text, "\\displaystyle ", "");
  ReplaceAll(text, "\\vspace{1em}", "");
  ReplaceAll(text, "\r", "");
  ReplaceAll(text, "\n", "");
  ReplaceAll(text, "\t", " ");
  return text;
}

InfoBar::InfoBar(int id, const QString& caption, const QString& accessibleName, QWidget* parent)
    : QWidget(parent), id_(id), label_(new QLabel(caption, this)), field_(new BarField(this)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 2, 4, 2);
  layout->addWidget(label_);
  layout->addWidget(field_, 1);
  label_->setBuddy(field_);
  field_->setAccessibleName(accessibleName);
  setAccessibleName(caption);
}

void InfoBar::SetText(const QString& text) {
  // The same text again (a reading is shown as it is remembered and again as it is
  // spoken) is not laid out anew.
  if (text != field_->text()) field_->setText(text);
  // Needed for unchanged text too, so that each review starts at the first character.
  field_->setCursorPosition(0);
}

QString InfoBar::Text() const { return field_->text(); }

void InfoBar::SetFieldColumns(int columns) {
  if (columns <= 0) {
    field_->setMaximumWidth(QWIDGETSIZE_MAX);
    return;
  }
  const QFontMetrics metrics(field_->font());
  // With "I" 4 and "W" 12 pixels wide the average is 8, so 40 columns take 320 pixels before the
  // frame and scroll bar.
  const int average = (metrics.horizontalAdvance(QLatin1Char('I')) + metrics.horizontalAdvance(QLatin1Char('W'))) / 2;
  const int frame = field_->sizeHint().width() - field_->contentsRect().width();
  const int scrollBar = field_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, field_);
  field_->setMaximumWidth(average * columns + std::max(frame, 0) + scrollBar);
}

namespace {

constexpr char16_t kBarTextClassName[] = u"SayvaneBarText";

LRESULT BarTextProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = DefWindowProcW(hwnd, message, wParam, lParam);
  if (message == WM_SETTEXT) {
    // Null while the window is being created, as CreateBarTextWindow stores the pointer
    // afterwards. The window does not own the bar, which must outlive it.
    auto* bar = reinterpret_cast<InfoBar*>(GetWindowLongPtrW(hwnd, 0));
    if (bar != nullptr && lParam != 0) {
      bar->SetText(QString::fromStdU16String(std::u16string(reinterpret_cast<const char16_t*>(lParam))));
    }
  }
  return result;
}

}  // namespace

HWND CreateBarTextWindow(InfoBar* bar) {
  WNDCLASSEXW existing{};
  // The class is registered by the first call only; later bars find it and share it.
  if (GetClassInfoExW(nullptr, kBarTextClassName, &existing) == FALSE) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &BarTextProc;
    wc.cbWndExtra = sizeof(void*);
    wc.lpszClassName = kBarTextClassName;
    if (RegisterClassExW(&wc) == 0) return nullptr;
  }
  HWND hwnd = CreateWindowExW(0, kBarTextClassName, u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  if (hwnd != nullptr) SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(bar));
  return hwnd;
}
