#!/usr/bin/python3
"""Reads the running program's context menu and table editor as a screen reader does.

Usage: read_widgets_atspi.py APPLICATION MENU_KEY [TABLE_KEY ...]

Finds the application (its name compared without regard to case) on the accessibility
bus, presses MENU_KEY with xdotool (DISPLAY names the display) and looks for the shown
menu: menu_role, the role of the first menu or popup menu that is showing and holds menu
items, and menu_items, the names of its items; then Escape closes it. Then it presses
each TABLE_KEY in turn and looks for the table editor's grid: table_role, the role of the
first showing table, table_size [rows, columns] from its table interface, and
table_cells, each cell's text read through the cell's text interface, row by row, and
table_name. Prints one line per finding, "name=value" with the value as JSON; a finding
that never came is left out. Ends with status 2 when the application cannot be found.
"""

import subprocess
import sys

import pyatspi

from atspi_support import find_application, pump, report, search, wait_for


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def menu_items(menu):
    return [menu.getChildAtIndex(i) for i in range(menu.childCount)
            if menu.getChildAtIndex(i) is not None and
            menu.getChildAtIndex(i).getRole() in (pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_CHECK_MENU_ITEM,
                                                  pyatspi.ROLE_RADIO_MENU_ITEM, pyatspi.ROLE_MENU)]


def is_shown_menu(node):
    return (node.getRole() in (pyatspi.ROLE_POPUP_MENU, pyatspi.ROLE_MENU) and showing(node) and
            node.getRole() != pyatspi.ROLE_MENU_BAR and len(menu_items(node)) > 0 and
            (node.parent is None or node.parent.getRole() != pyatspi.ROLE_MENU_BAR))


def cell_text(cell):
    try:
        text = cell.queryText()
        return text.getText(0, -1)
    except NotImplementedError:
        return None


def main():
    application_name, menu_key = sys.argv[1], sys.argv[2]
    table_keys = sys.argv[3:]
    application = find_application(application_name)
    if application is None:
        return 2
    pump(1.0)

    subprocess.run(["xdotool", "key", "--delay", "40", menu_key], check=True)
    menu = wait_for(lambda: search(application, is_shown_menu, 14), 10)
    if menu is not None:
        report("menu_role", menu.getRoleName())
        report("menu_items", [item.name for item in menu_items(menu)])
    subprocess.run(["xdotool", "key", "--delay", "40", "Escape"], check=True)
    pump(0.5)

    if not table_keys:
        return 0
    for key in table_keys:
        subprocess.run(["xdotool", "key", "--delay", "60", key], check=True)
        pump(0.3)
    grid = wait_for(lambda: search(application, lambda o: o.getRole() == pyatspi.ROLE_TABLE and showing(o), 14), 15)
    if grid is None:
        roles = []
        search(application, lambda o: roles.append(o.getRoleName()) and False)
        report("roles_seen", sorted(set(roles)))
        return 0
    report("table_role", grid.getRoleName())
    report("table_name", grid.name)
    try:
        table = grid.queryTable()
    except NotImplementedError:
        return 0
    rows, columns = table.nRows, table.nColumns
    report("table_size", [rows, columns])
    report("table_cells", [[cell_text(table.getAccessibleAt(r, c)) for c in range(columns)] for r in range(rows)])
    return 0


if __name__ == "__main__":
    sys.exit(main())
