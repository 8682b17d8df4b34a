#!/usr/bin/env python3
"""Reads pages as an HTML5 parser does and reports what a browser would get wrong.

Usage: check_page.py [--hostile] page.html...

Every page: each element that is not void is closed, in order, and none is written as a
self-closing tag. With --hostile also: no script, iframe, object or embed element, no
event handler attribute, no javascript:, vbscript: or data: in any attribute, and no
style text that could run script.  Prints one line per fault; exit status 1 when any.
"""
import re
import sys
from html.parser import HTMLParser

VOID = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param", "source", "track", "wbr"}
DANGEROUS_ELEMENTS = {"script", "iframe", "object", "embed", "frame", "frameset", "base", "form", "svg", "math"}
DANGEROUS_VALUE = re.compile(r"(javascript|vbscript|data)\s*:|expression\s*\(|url\s*\(|behavior", re.I)


class Checker(HTMLParser):
    def __init__(self, name, hostile):
        super().__init__(convert_charrefs=True)
        self.name = name
        self.hostile = hostile
        self.stack = []
        self.faults = []
        self.in_style = False

    def fault(self, text):
        self.faults.append(f"{self.name}:{self.getpos()[0]}: {text}")

    def check_attributes(self, tag, attrs):
        if not self.hostile:
            return
        for key, value in attrs:
            if key.lower().startswith("on"):
                self.fault(f"event handler {key} on <{tag}>")
            if value and DANGEROUS_VALUE.search(value):
                self.fault(f"dangerous value in {key} of <{tag}>: {value!r}")

    def handle_starttag(self, tag, attrs):
        if self.hostile and tag in DANGEROUS_ELEMENTS:
            self.fault(f"<{tag}> element")
        self.check_attributes(tag, attrs)
        if tag == "style":
            self.in_style = True
        if tag not in VOID:
            self.stack.append(tag)

    def handle_startendtag(self, tag, attrs):
        if tag not in VOID:
            self.fault(f"<{tag}/> written self-closed: a browser reads it as a start tag")
        self.handle_starttag(tag, attrs)
        if tag not in VOID:
            self.stack.pop()

    def handle_endtag(self, tag):
        if tag in VOID:
            self.fault(f"end tag of void element {tag}")
            return
        if not self.stack or self.stack[-1] != tag:
            self.fault(f"</{tag}> closes {self.stack[-1] if self.stack else 'nothing'}")
            if tag in self.stack:
                while self.stack and self.stack.pop() != tag:
                    pass
            return
        self.stack.pop()
        if tag == "style":
            self.in_style = False

    def handle_data(self, data):
        if self.hostile and self.in_style and DANGEROUS_VALUE.search(data):
            self.fault(f"dangerous style text: {data.strip()[:80]!r}")

    def close(self):
        super().close()
        for tag in self.stack:
            self.fault(f"<{tag}> left open")


def main(argv):
    hostile = "--hostile" in argv
    faults = []
    for path in [a for a in argv if a != "--hostile"]:
        with open(path, encoding="utf-8") as f:
            checker = Checker(path, hostile)
            checker.feed(f.read())
            checker.close()
            faults += checker.faults
    for line in faults:
        print(line)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
