"""What the AT-SPI scripts of the program's tests share: reporting findings, running the
main loop so that events come in, waiting for an object and searching the tree."""

import json
import time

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


def find_application(name):
    """The application of that name (compared without regard to case) on the accessibility
    bus, waited for; None, with the error reported, when it does not come."""
    import pyatspi

    desktop = pyatspi.Registry.getDesktop(0)
    application = wait_for(lambda: search(desktop, lambda a: (a.name or "").lower() == name.lower(), 1), 30)
    if application is None:
        report("error", "no application " + name)
    return application
