#include "platform/win/QtHostAccessible.h"

#include <QAccessible>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <string>

#include "platform/win/AccessibleText.h"
#include "platform/win/QtHost.h"
#include "platform/win/Window.h"

namespace win {

namespace {

AccessibleEventSink eventSink = nullptr;

QString ToQString(const std::u16string& text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

void Post(QAccessibleEvent& event) {
  if (eventSink)
    eventSink(&event);
  else
    QAccessible::updateAccessibility(&event);
}

QAccessibleInterface* HostFactory(const QString& className, QObject* object) {
  if (className != QLatin1String(QtWindowHost::staticMetaObject.className())) return nullptr;
  auto* host = qobject_cast<QtWindowHost*>(object);
  return host ? new QtHostAccessible(host) : nullptr;
}

// Whether the finder stands at the start or end of an item (a word, a sentence, a
// character), not at a boundary inside white space or punctuation runs.
bool AtItemEdge(const QTextBoundaryFinder& finder) {
  return (finder.boundaryReasons() & (QTextBoundaryFinder::StartOfItem | QTextBoundaryFinder::EndOfItem)) != 0;
}

}  // namespace

void SetAccessibleEventSink(AccessibleEventSink sink) { eventSink = sink; }

bool AccessibleEventsWanted() { return eventSink != nullptr || QAccessible::isActive(); }

void InstallHostAccessibleFactory() {
  static const bool installed = [] {
    QAccessible::installFactory(&HostFactory);
    return true;
  }();
  (void)installed;
}

QtHostAccessible::QtHostAccessible(QtWindowHost* host) : QAccessibleWidget(host, QAccessible::Client) {
  // Asking once makes the window keep its text and tell of its changes from now on:
  // something is about to read it.
  Provider();
}

QtWindowHost* QtHostAccessible::Host() const { return qobject_cast<QtWindowHost*>(object()); }

AccessibleTextProvider* QtHostAccessible::Provider(HWND* owner) const {
  QtWindowHost* host = Host();
  return host ? host->TextProvider(owner) : nullptr;
}

QAccessible::Role QtHostAccessible::role() const {
  return Provider() ? QAccessible::EditableText : QAccessibleWidget::role();
}

QAccessible::State QtHostAccessible::state() const {
  QAccessible::State s = QAccessibleWidget::state();
  if (AccessibleTextProvider* provider = Provider()) {
    s.multiLine = true;
    s.selectableText = true;
    const bool readOnly = provider->IsReadOnly();
    s.readOnly = readOnly;
    s.editable = !readOnly;
  }
  return s;
}

void* QtHostAccessible::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::TextInterface && Provider()) return static_cast<QAccessibleTextInterface*>(this);
  return QAccessibleWidget::interface_cast(type);
}

void QtHostAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
  *startOffset = *endOffset = 0;
  AccessibleTextProvider* provider = Provider();
  if (selectionIndex != 0 || !provider) return;
  int start = 0, end = 0;
  if (provider->Selection(&start, &end)) {
    *startOffset = start;
    *endOffset = end;
  }
}

int QtHostAccessible::selectionCount() const {
  AccessibleTextProvider* provider = Provider();
  int start = 0, end = 0;
  return provider && provider->Selection(&start, &end) ? 1 : 0;
}

void QtHostAccessible::addSelection(int startOffset, int endOffset) { setSelection(0, startOffset, endOffset); }

void QtHostAccessible::removeSelection(int selectionIndex) {
  AccessibleTextProvider* provider = Provider();
  if (selectionIndex != 0 || !provider) return;
  const int caret = provider->CaretOffset();
  provider->SetSelection(caret, caret);
}

void QtHostAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
  if (AccessibleTextProvider* provider = Provider(); provider && selectionIndex == 0)
    provider->SetSelection(startOffset, endOffset);
}

int QtHostAccessible::cursorPosition() const {
  AccessibleTextProvider* provider = Provider();
  return provider ? provider->CaretOffset() : 0;
}

void QtHostAccessible::setCursorPosition(int position) {
  if (AccessibleTextProvider* provider = Provider()) provider->SetSelection(position, position);
}

QString QtHostAccessible::text(int startOffset, int endOffset) const {
  AccessibleTextProvider* provider = Provider();
  return provider ? ToQString(provider->Text(startOffset, endOffset)) : QString();
}

int QtHostAccessible::characterCount() const {
  AccessibleTextProvider* provider = Provider();
  return provider ? provider->CharacterCount() : 0;
}

bool QtHostAccessible::UnitAt(AccessibleTextProvider& provider, int offset, QAccessible::TextBoundaryType type,
                              int* start, int* end) const {
  *start = *end = -1;
  const int count = provider.CharacterCount();
  if (offset < 0 || offset > count || count == 0) return false;
  if (type == QAccessible::NoBoundary) {
    *start = 0;
    *end = count;
    return true;
  }
  const int line = provider.LineAt(offset);
  const int lineStart = provider.LineStart(line);
  const int lineEnd = std::min(provider.LineStart(line + 1), count);  // with its '\n'
  if (type == QAccessible::LineBoundary || type == QAccessible::ParagraphBoundary) {
    *start = lineStart;
    *end = lineEnd;
    return true;
  }
  if (offset == count) return false;  // no character, word or sentence stands at the end
  QTextBoundaryFinder::BoundaryType finderType = QTextBoundaryFinder::Grapheme;
  if (type == QAccessible::WordBoundary) finderType = QTextBoundaryFinder::Word;
  if (type == QAccessible::SentenceBoundary) finderType = QTextBoundaryFinder::Sentence;
  const QString lineText = ToQString(provider.Text(lineStart, lineEnd));
  QTextBoundaryFinder finder(finderType, lineText);
  finder.setPosition(offset - lineStart);
  while (!AtItemEdge(finder) && finder.toPreviousBoundary() > 0) {
  }
  *start = lineStart + std::max<qsizetype>(0, finder.position());
  while (finder.toNextBoundary() >= 0 && finder.position() < lineText.size() && !AtItemEdge(finder)) {
  }
  *end = lineStart + (finder.position() < 0 ? static_cast<int>(lineText.size()) : static_cast<int>(finder.position()));
  if (*end <= *start) *end = std::min(*start + 1, lineEnd);
  return true;
}

QString QtHostAccessible::TextNear(int offset, QAccessible::TextBoundaryType type, int step, int* startOffset,
                                   int* endOffset) const {
  *startOffset = *endOffset = -1;
  AccessibleTextProvider* provider = Provider();
  if (!provider) return QString();
  const int count = provider->CharacterCount();
  if (offset == -1) offset = count;
  if (step != 0) {
    // The unit that holds offset (at the very end, where no character stands, the end
    // itself), then its neighbour on that side.
    int start = offset, end = offset;
    if (!UnitAt(*provider, offset, type, &start, &end)) {
      if (offset != count) return QString();
      start = end = count;
    }
    if (step < 0 ? start <= 0 : end >= count) return QString();
    offset = step < 0 ? start - 1 : end;
  }
  if (!UnitAt(*provider, offset, type, startOffset, endOffset)) return QString();
  return ToQString(provider->Text(*startOffset, *endOffset));
}

QString QtHostAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                       int* endOffset) const {
  return TextNear(offset, boundaryType, 0, startOffset, endOffset);
}

QString QtHostAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                           int* endOffset) const {
  return TextNear(offset, boundaryType, -1, startOffset, endOffset);
}

QString QtHostAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                          int* endOffset) const {
  return TextNear(offset, boundaryType, 1, startOffset, endOffset);
}

QPoint QtHostAccessible::ClientOrigin(HWND owner) const {
  QtWindowHost* host = Host();
  if (!host || !host->window()) return QPoint();
  POINT origin{0, 0};
  ClientToScreen(owner, &origin);
  POINT top{0, 0};
  ClientToScreen(host->window(), &top);
  return host->mapToGlobal(QPoint(origin.x - top.x, origin.y - top.y));
}

QRect QtHostAccessible::characterRect(int offset) const {
  HWND owner = nullptr;
  AccessibleTextProvider* provider = Provider(&owner);
  RECT r;
  if (!provider || !provider->CharacterRect(offset, &r)) return QRect();
  return QRect(ClientOrigin(owner) + QPoint(r.left, r.top), QSize(r.right - r.left, r.bottom - r.top));
}

int QtHostAccessible::offsetAtPoint(const QPoint& point) const {
  HWND owner = nullptr;
  AccessibleTextProvider* provider = Provider(&owner);
  if (!provider) return -1;
  const QPoint client = point - ClientOrigin(owner);
  return provider->OffsetAtPoint(POINT{client.x(), client.y()});
}

void QtHostAccessible::scrollToSubstring(int, int) {}

QString QtHostAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
  AccessibleTextProvider* provider = Provider();
  const int count = provider ? provider->CharacterCount() : 0;
  if (offset < 0 || offset > count) {
    *startOffset = *endOffset = -1;
  } else {
    *startOffset = 0;
    *endOffset = count;
  }
  return QString();
}

void QtHostAccessible::Sync() {
  AccessibleTextProvider* provider = Provider();
  QObject* host = object();
  if (!provider || !host) return;
  AccessibleTextChange change;
  if (provider->TakeTextChange(&change)) {
    const QString removed = ToQString(change.removed);
    const QString inserted = ToQString(change.inserted);
    if (!removed.isEmpty() && !inserted.isEmpty()) {
      QAccessibleTextUpdateEvent event(host, change.position, removed, inserted);
      Post(event);
    } else if (!removed.isEmpty()) {
      QAccessibleTextRemoveEvent event(host, change.position, removed);
      Post(event);
    } else if (!inserted.isEmpty()) {
      QAccessibleTextInsertEvent event(host, change.position, inserted);
      Post(event);
    }
  }
  int start = -1, end = -1;
  if (!provider->Selection(&start, &end)) start = end = -1;
  const int caret = provider->CaretOffset();
  if (start != postedSelectionStart_ || end != postedSelectionEnd_) {
    postedSelectionStart_ = start;
    postedSelectionEnd_ = end;
    QAccessibleTextSelectionEvent event(host, start, end);
    event.setCursorPosition(caret);
    Post(event);
  }
  if (caret != postedCaret_) {
    postedCaret_ = caret;
    QAccessibleTextCursorEvent event(host, caret);
    Post(event);
  }
}

}  // namespace win
