#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads the program's accessibility tree as a screen reader does, through
AT-SPI, and prints what it finds as JSON on one line.

  atspi_read.py tree            every object: role, name, description, states
  atspi_read.py text NAME       the whole text of the object named NAME
  atspi_read.py listen SECONDS  the names that labels change to, for SECONDS

Exit code 77: Python's AT-SPI bindings are missing; 3: the program is not on
the accessibility bus.
"""

import json
import sys

try:
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi, GLib
except (ImportError, ValueError) as error:
    print(f"no AT-SPI for Python: {error}", file=sys.stderr)
    sys.exit(77)

APPLICATION = "plintra"


def application():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        child = desktop.get_child_at_index(i)
        if child is not None and child.get_name() == APPLICATION:
            return child
    print(f"{APPLICATION} is not on the accessibility bus", file=sys.stderr)
    sys.exit(3)


def children(node):
    # The board's 1024 cells are read as its cursor reaches them; walking
    # them all here would take longer than the test waits.
    if node.get_role() == Atspi.Role.CANVAS:
        return
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield child


def walk(node, depth, out):
    states = node.get_state_set()
    out.append({
        "depth": depth,
        "role": node.get_role_name(),
        "name": node.get_name(),
        "description": node.get_description(),
        "focused": states.contains(Atspi.StateType.FOCUSED),
        "focusable": states.contains(Atspi.StateType.FOCUSABLE),
    })
    for child in children(node):
        walk(child, depth + 1, out)


def find(node, name):
    if node.get_name() == name:
        return node
    for child in children(node):
        found = find(child, name)
        if found is not None:
            return found
    return None


def tree():
    out = []
    walk(application(), 0, out)
    return out


def text(name):
    node = find(application(), name)
    if node is None:
        return {"error": f"no object named {name}"}
    count = Atspi.Text.get_character_count(node)
    return {"count": count, "text": Atspi.Text.get_text(node, 0, count)}


def listen(seconds):
    application()
    names = []

    def changed(event):
        if event.source is not None and event.source.get_role_name() in ("label", "status bar"):
            names.append(event.any_data if isinstance(event.any_data, str) else event.source.get_name())

    listener = Atspi.EventListener.new(changed)
    listener.register("object:property-change:accessible-name")
    print("ready", flush=True)
    GLib.timeout_add(int(seconds * 1000), lambda: Atspi.event_quit() or False)
    Atspi.event_main()
    return names


def main():
    command = sys.argv[1] if len(sys.argv) > 1 else ""
    if command == "tree":
        result = tree()
    elif command == "text" and len(sys.argv) == 3:
        result = text(sys.argv[2])
    elif command == "listen" and len(sys.argv) == 3:
        result = listen(float(sys.argv[2]))
    else:
        print(__doc__, file=sys.stderr)
        return 2
    print(json.dumps(result, ensure_ascii=False), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
