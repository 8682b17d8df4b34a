// The accessibility events hosts post, recorded through the sink a test installs
// (win::SetAccessibleEventSink): the offscreen platform has no bridge to send them to.
#pragma once

#include <QAccessible>
#include <QString>

#include <ostream>
#include <vector>

namespace test_support {

// An event as tests compare it: the change position, the caret or the selection start;
// the texts of a change; the selection end.
struct PostedEvent {
  QAccessible::Event type;
  int position = -1;
  QString removed{};
  QString inserted{};
  int end = -1;
  bool operator==(const PostedEvent&) const = default;
};

inline void PrintTo(const PostedEvent& e, std::ostream* out) {
  *out << "{event 0x" << std::hex << static_cast<int>(e.type) << std::dec << " at " << e.position << " removed \""
       << e.removed.toStdString() << "\" inserted \"" << e.inserted.toStdString() << "\" end " << e.end << "}";
}

inline std::vector<PostedEvent>& PostedEvents() {
  static std::vector<PostedEvent> events;
  return events;
}

// The sink: keeps the text events, drops the others (focus, state).
inline void RecordPostedEvent(QAccessibleEvent* event) {
  PostedEvent p{event->type()};
  switch (event->type()) {
    case QAccessible::TextInserted: {
      auto* e = static_cast<QAccessibleTextInsertEvent*>(event);
      p.position = e->changePosition();
      p.inserted = e->textInserted();
      break;
    }
    case QAccessible::TextRemoved: {
      auto* e = static_cast<QAccessibleTextRemoveEvent*>(event);
      p.position = e->changePosition();
      p.removed = e->textRemoved();
      break;
    }
    case QAccessible::TextUpdated: {
      auto* e = static_cast<QAccessibleTextUpdateEvent*>(event);
      p.position = e->changePosition();
      p.removed = e->textRemoved();
      p.inserted = e->textInserted();
      break;
    }
    case QAccessible::TextSelectionChanged: {
      auto* e = static_cast<QAccessibleTextSelectionEvent*>(event);
      p.position = e->selectionStart();
      p.end = e->selectionEnd();
      break;
    }
    case QAccessible::TextCaretMoved: p.position = static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition(); break;
    default: return;
  }
  PostedEvents().push_back(p);
}

}  // namespace test_support
