#!/usr/bin/python3
"""Reads the running program's document as a screen reader does, through AT-SPI.

Usage: read_document_atspi.py APPLICATION DOCUMENT

Finds the application (its name compared without regard to case) on the accessibility
bus, the editable text named DOCUMENT in it, reads the text and the caret offset, presses
Down and then End with xdotool (DISPLAY names the display), and types "z", reading the
caret after each and recording the text events the program sends. Prints one line per
finding, "name=value" with the value as JSON, for the calling test to check; a finding
that never came is left out. Ends with status 2 when the application or its document
cannot be found.
"""

import json
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

MAIN = GLib.MainContext.default()


def report(name, value):
    print(f"{name}={json.dumps(value)}", flush=True)


def pump(seconds):
    """Runs the main loop for a while, so that events are received."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while MAIN.pending():
            MAIN.iteration(False)
        time.sleep(0.02)


def wait_for(find, seconds):
    """Calls find until it gives something other than None, or the time is up."""
    end = time.monotonic() + seconds
    while True:
        try:
            found = find()
        except Exception:  # an object vanished while looked at
            found = None
        if found is not None or time.monotonic() >= end:
            return found
        pump(0.1)


def search(root, match, depth=12):
    """The first object below root (breadth first) that match accepts."""
    level = [root]
    for _ in range(depth):
        below = []
        for node in level:
            for i in range(node.childCount):
                child = node.getChildAtIndex(i)
                if child is None:
                    continue
                if match(child):
                    return child
                below.append(child)
        level = below
    return None


def main():
    application_name, document_name = sys.argv[1], sys.argv[2]
    desktop = pyatspi.Registry.getDesktop(0)
    application = wait_for(lambda: search(desktop, lambda a: (a.name or "").lower() == application_name.lower(), 1),
                           30)
    if application is None:
        report("error", "no application " + application_name)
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
    report("caret", text.caretOffset)

    for key, name in (("Down", "caret_after_down"), ("End", "caret_after_end")):
        before = text.caretOffset
        subprocess.run(["xdotool", "key", "--delay", "40", key], check=True)
        moved = wait_for(lambda: text.caretOffset if text.caretOffset != before else None, 10)
        if moved is not None:
            report(name, moved)

    subprocess.run(["xdotool", "type", "--delay", "40", "z"], check=True)
    inserted = wait_for(lambda: next((e for e in events if e[0].startswith("object:text-changed:insert")), None), 10)
    if inserted is not None:
        report("inserted", inserted[1:])
    pump(0.3)
    report("text_after", text.getText(0, -1))
    report("caret_events", [e[1] for e in events if e[0].startswith("object:text-caret-moved")])
    return 0


if __name__ == "__main__":
    sys.exit(main())
