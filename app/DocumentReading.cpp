#include "app/DocumentReading.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "editctl/library/ParagraphExports.h"
#include "editctl/window/PrivateMessages.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"
#include "speech/ReadingExports.h"

namespace {

// The first part is spoken once this much of the document is prepared, or the whole of
// it; later parts take as long, between the keys the user presses meanwhile.
constexpr int kFirstPartMs = 80;
constexpr int kPartMs = 40;
constexpr int kMaxLinesAtOnce = 4096;

}  // namespace

xml::Node ReadingBodyOf(xml::Document& range, const std::u16string& joiner, bool continues) {
  // The caret's mark: a character of text is wrapped in a `char` for it, which goes; a
  // formula's unit or a box carries the mark itself and stays, or the formula would be
  // read without it.
  for (xml::Node marker : range.selectNodes(u"//*[@curpos=1]")) {
    xml::Node parent = marker.parentNode();
    if (parent.isNull()) continue;
    if (!marker.isElementNamed(u"char")) {
      marker.removeAttribute(std::string_view("curpos"));
      continue;
    }
    for (xml::Node child = marker.firstChild(); !child.isNull(); child = marker.firstChild()) {
      parent.insertBefore(child, marker);
    }
    parent.removeChild(marker);
  }
  // The range's own paragraphs (a table's cells hold paragraphs of their own, which
  // their table reads).
  const xml::NodeList paragraphs = range.selectNodes(u"/*/body/p");
  if (paragraphs.length() == 0) return {};
  xml::Node body = range.createElement(std::u16string_view(u"body"));
  for (std::size_t i = 0; i < paragraphs.length(); ++i) {
    // Read as the control reads its own lines: the reading markup, whose formulas carry
    // the classes the readings need (a number is read whole, a bar as an absolute value).
    // A paragraph with nothing in it, or only a line break, stays as it is: it is read as
    // a blank line.
    xml::Node p = paragraphs.item(i);
    const xml::Node content = p.firstChild();
    xml::Document reading = xml::Document::null();
    if (!content.isNull() && !(content.isElementNamed(u"br") && content.nextSibling().isNull()) &&
        Qlt_ConvertReadOml(p, &reading) != 0 && !reading.isNull() && !reading.documentElement().isNull()) {
      p = reading.documentElement();
    }
    // A paragraph with nothing in it, or only a line break, is read as a blank line:
    // a text put in front would make it a line of words.
    const xml::Node first = p.firstChild();
    if ((i > 0 || continues) && !first.isNull() && !first.isElementNamed(u"br")) {
      p.insertBefore(range.createTextNode(joiner), first);
    }
    body.appendChild(p);
  }
  return body;
}

DocumentReading::DocumentReading() {
  next_.setSingleShot(true);
  connect(&next_, &QTimer::timeout, this, [this] { Step(kPartMs); });
}

void DocumentReading::Start(HWND control, std::u16string joiner) {
  Stop();
  control_ = control;
  joiner_ = std::move(joiner);
  nextLine_ = 0;
  linesAtOnce_ = 8;
  firstPart_ = true;
  Step(kFirstPartMs);
}

void DocumentReading::Stop() {
  next_.stop();
  control_ = nullptr;
}

void DocumentReading::Step(int budgetMs) {
  if (control_ == nullptr || !IsWindow(control_)) {
    Stop();
    return;
  }
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  const auto budget = std::chrono::milliseconds(budgetMs);
  xml::Document part = xml::Document::null();  // keeps the body's document
  xml::Node body;
  bool done = false;
  do {
    const Clock::time_point lines = Clock::now();
    xml::Document range;
    QLLINESDOCUMENT ask;
    ask.count = linesAtOnce_;
    ask.document = &range;
    if (SendMessageW(control_, QLM_GETLINESDOCUMENT, static_cast<WPARAM>(nextLine_), reinterpret_cast<LPARAM>(&ask)) ==
            0 ||
        range.isNull()) {
      done = true;
      break;
    }
    nextLine_ += ask.count;
    done = nextLine_ >= ask.total;
    const xml::Node read = ReadingBodyOf(range, joiner_, !firstPart_ || !body.isNull());
    if (!read.isNull()) {
      if (body.isNull()) {
        part = range;
        body = read;
      } else {
        for (xml::Node p = read.firstChild(); !p.isNull(); p = read.firstChild()) body.appendChild(p);
      }
    }
    // As many lines at once as take a quarter of the budget.
    if (Clock::now() - lines < budget / 4) linesAtOnce_ = std::min(kMaxLinesAtOnce, linesAtOnce_ * 2);
  } while (!done && Clock::now() - start < budget);
  if (!body.isNull()) {
    OrvaneVXR_ReadPartW(body, 1, firstPart_, done);
    firstPart_ = false;
  }
  if (done) {
    Stop();
  } else {
    next_.start(0);
  }
}
