#!/usr/bin/env python3
"""Checks the arrows between the layers of src/: each folder includes only
its own headers and those of the layers it may use (README, "Layout"), and
no two units (a .h with its .cpp) include each other, directly or in a loop.

Every target's include path is all of src/, so the compiler alone would not
notice an upward arrow; this check does. Run by scripts/lint.sh."""

import os
import re
import sys

# Each layer and the layers it may include, directly.
USES = {
    "base/sysutils": [],
    "base/registry": ["base/sysutils"],
    "calc": ["base/sysutils"],
    "report": ["calc"],
    "study": ["calc"],
    "render": ["report", "study"],
    "cli": ["render"],
    "platform": ["base/sysutils"],
    "settings": ["base/registry"],
    "ui": ["report", "platform", "settings"],
    "app": ["ui"],
    "study_window": ["render"],
}


# Loops that are still to be taken apart; any other loop fails the check.
# The report window reads the main window's lists and the main window builds
# the report.
KNOWN_LOOPS = {
    ("ui/Unit1", "ui/Unit2"),
}


def allowed(layer):
    """The layer itself and everything below it."""
    seen, todo = {layer}, list(USES[layer])
    while todo:
        below = todo.pop()
        if below not in seen:
            seen.add(below)
            todo.extend(USES[below])
    return seen


def layer_of(path):
    for layer in sorted(USES, key=len, reverse=True):
        if path == layer or path.startswith(layer + "/"):
            return layer
    return None


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
    include = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
    problems, edges = [], {}
    for folder, _, names in os.walk(root):
        for name in names:
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.relpath(os.path.join(folder, name), root)
            layer = layer_of(path)
            if layer is None:
                problems.append(f"src/{path}: in no layer; add its folder to scripts/check_layers.py")
                continue
            with open(os.path.join(root, path), encoding="utf-8") as source:
                text = source.read()
            for target in include.findall(text):
                # A bare name is a header of the same folder.
                full = target if "/" in target else os.path.join(os.path.dirname(path), target)
                unit, target_unit = os.path.splitext(path)[0], os.path.splitext(full)[0]
                if unit != target_unit:
                    edges.setdefault(unit, set()).add(target_unit)
                other = layer_of(full)
                if other is None or other not in allowed(layer):
                    problems.append(f"src/{path}: includes {target}, which {layer} may not use")

    # Includes in a loop: a depth-first walk that meets a file on its own path.
    state = {}

    def visit(path, trail):
        state[path] = "open"
        for target in sorted(edges.get(path, ())):
            if state.get(target) == "open":
                loop = trail[trail.index(target):] + [target] if target in trail else [path, target]
                if tuple(sorted(set(loop))) not in KNOWN_LOOPS:
                    problems.append("includes in a loop: " + " -> ".join("src/" + p for p in loop))
            elif target not in state:
                visit(target, trail + [target])
        state[path] = "done"

    for path in sorted(edges):
        if path not in state:
            visit(path, [path])

    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        return 1
    print(f"layers: {len(edges)} units, every include points down, no loop but the {len(KNOWN_LOOPS)} known")
    return 0


if __name__ == "__main__":
    sys.exit(main())
