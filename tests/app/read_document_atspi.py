#!/usr/bin/python3
"""Reads the running program's document as a screen reader does, through AT-SPI.

Usage: read_document_atspi.py APPLICATION DOCUMENT [KEY ...]

Finds the application (its name compared without regard to case) on the accessibility
bus and the editable text named DOCUMENT in it, and reads:
  text        the whole text;
  lines       every line as a screen reader asks for it (the text at a line's offset),
              [start, end, text];
  runs        for every line, the attribute runs that cover it, [start, end] each, as a
              screen reader gathers them to say the line;
  caret       the caret offset.
Then it presses each KEY in turn with xdotool (DISPLAY names the display) and reads the
caret after it (caret_after, one offset per key: where the caret went, or where it
stayed once the program had a moment), types "z" and then presses BackSpace, recording
the text events each brings in order (typing_changes, deleting_changes: ["insert" or
"delete", offset, text] each; inserted, removed: the first of its kind, [offset, text])
and the text after each (text_after_typing, text_after_deleting), and lists the
caret-moved events (caret_events). Prints one line per finding, "name=value" with the value as JSON, for the
calling test to check; a finding that never came is left out. Ends with status 2 when the
application or its document cannot be found.
"""

import subprocess
import sys

import pyatspi

from atspi_support import find_application, pump, report, search, wait_for


def read_lines(text):
    """Every line by its own offsets, and the attribute runs that cover it."""
    lines, runs = [], []
    count = text.characterCount
    offset = 0
    while offset < count:
        line, start, end = text.getTextAtOffset(offset, pyatspi.TEXT_BOUNDARY_LINE_START)
        if end <= offset:
            break
        lines.append([start, end, line])
        covered, at = [], start
        while at < end:
            _attributes, run_start, run_end = text.getAttributeRun(at, False)
            covered.append([run_start, run_end])
            at = max(run_end, at + 1)
        runs.append(covered)
        offset = end
    return lines, runs


def main():
    application_name, document_name = sys.argv[1], sys.argv[2]
    keys = sys.argv[3:]
    application = find_application(application_name)
    if application is None:
        return 2
    document = wait_for(lambda: search(application, lambda o: o.name == document_name and
                                       o.getRole() == pyatspi.ROLE_TEXT), 15)
    if document is None:
        report("error", "no document text named " + document_name)
        return 2

    events = []

    def heard(event):
        if event.source == document:
            events.append([event.type, event.detail1, event.any_data if isinstance(event.any_data, str) else ""])

    pyatspi.Registry.registerEventListener(heard, "object:text-changed", "object:text-caret-moved")
    pump(1.0)  # the program learns that something listens

    text = document.queryText()
    states = document.getState()
    report("role", document.getRoleName())
    report("editable", states.contains(pyatspi.STATE_EDITABLE))
    report("multi_line", states.contains(pyatspi.STATE_MULTI_LINE))
    report("text", text.getText(0, -1))
    lines, runs = read_lines(text)
    report("lines", lines)
    report("runs", runs)
    report("caret", text.caretOffset)

    caret_after = []
    for key in keys:
        before = text.caretOffset
        subprocess.run(["xdotool", "key", "--delay", "40", key], check=True)
        moved = wait_for(lambda: text.caretOffset if text.caretOffset != before else None, 3)
        caret_after.append(moved if moved is not None else text.caretOffset)
    report("caret_after", caret_after)

    def changes_after(action, kind):
        """The text changes the action brings, in order, ["insert" or "delete", offset,
        text] each, once one of the kind has come."""
        start = len(events)
        action()
        wait_for(lambda: next((e for e in events[start:] if e[0].startswith(kind)), None), 10)
        pump(0.3)
        return [[e[0].split(":")[2], e[1], e[2]] for e in events[start:] if e[0].startswith("object:text-changed")]

    typing = changes_after(lambda: subprocess.run(["xdotool", "type", "--delay", "40", "z"], check=True),
                           "object:text-changed:insert")
    report("typing_changes", typing)
    inserted = next((c for c in typing if c[0] == "insert"), None)
    if inserted is not None:
        report("inserted", inserted[1:])
    report("text_after_typing", text.getText(0, -1))
    deleting = changes_after(lambda: subprocess.run(["xdotool", "key", "--delay", "40", "BackSpace"], check=True),
                             "object:text-changed:delete")
    report("deleting_changes", deleting)
    removed = next((c for c in deleting if c[0] == "delete"), None)
    if removed is not None:
        report("removed", removed[1:])
    report("text_after_deleting", text.getText(0, -1))
    report("caret_events", [e[1] for e in events if e[0].startswith("object:text-caret-moved")])
    return 0


if __name__ == "__main__":
    sys.exit(main())
