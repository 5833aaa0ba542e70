#!/usr/bin/env python3
"""Checks the arrows between the layers of src/: each folder includes only
its own headers and those of the layers it may use (README, "Layout"), and
no two units (a .h with its .cpp) include each other, directly or in a loop.
The programs of tests/ and bench/ include only headers of the layers they
link (their CMakeLists.txt) and of the layers below those.

Every target's include path is all of src/, so the compiler alone would not
notice an upward arrow; this check does. Include paths that kept the layers
apart would need an include root per layer (a folder of its own around each
layer's headers), a move of every header for what this check finds as well.
Run by scripts/lint.sh."""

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


INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def read(path):
    with open(path, encoding="utf-8") as text:
        return text.read()


def cmake_calls(text, command):
    """The arguments of each call of a CMake command, with foreach loops
    written out and comments dropped."""
    text = re.sub(r"#[^\n]*", "", text)

    def unroll(loop):
        name, items, body = loop.group(1), loop.group(2).split(), loop.group(3)
        return "".join(body.replace("${" + name + "}", item) for item in items)

    text = re.sub(r"\bforeach\((\w+)\s+([^)]*)\)(.*?)\bendforeach\(\)", unroll, text, flags=re.S)
    return [args.split() for args in re.findall(r"\b" + command + r"\(([^)]*)\)", text)]


def layer_libraries(src):
    """The library targets of src/, each with the layer it builds."""
    libraries = {}
    for folder, _, names in os.walk(src):
        if "CMakeLists.txt" in names:
            for args in cmake_calls(read(os.path.join(folder, "CMakeLists.txt")), "add_library"):
                libraries[args[0]] = os.path.relpath(folder, src)
    return libraries


def layer_includes(path, search, seen):
    """The includes of a file that name a layer, with those of the local
    headers it includes (found beside it or in search), each once."""
    found = []
    for target in INCLUDE.findall(read(path)):
        local = [os.path.normpath(os.path.join(folder, target)) for folder in [os.path.dirname(path)] + search]
        local = [header for header in local if os.path.isfile(header)]
        if local:
            if local[0] not in seen:
                seen.add(local[0])
                found += layer_includes(local[0], search, seen)
        elif layer_of(target) is not None:
            found.append(target)
    return found


def check_programs(repo, problems):
    """The tests' and benchmarks' includes against the layers they link.
    Returns how many programs were checked."""
    libraries = layer_libraries(os.path.join(repo, "src"))
    support = [os.path.join(repo, "tests", "support")]
    programs = 0
    for top in ("tests", "bench"):
        for folder, _, names in os.walk(os.path.join(repo, top)):
            if "CMakeLists.txt" not in names:
                continue
            text = read(os.path.join(folder, "CMakeLists.txt"))
            links = {}
            for args in cmake_calls(text, "target_link_libraries"):
                links.setdefault(args[0], set()).update(libraries[a] for a in args[1:] if a in libraries)
            for program, *sources in cmake_calls(text, "add_executable"):
                programs += 1
                may = set().union(*(allowed(layer) for layer in links.get(program, ())))
                for source in (s for s in sources if s.endswith(".cpp")):
                    path = os.path.join(folder, source)
                    for target in layer_includes(path, support, set()):
                        if layer_of(target) not in may:
                            problems.append(f"{os.path.relpath(path, repo)}: includes {target}, "
                                            f"a layer {program} does not link")
    return programs


def main():
    repo = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    root = os.path.join(repo, "src")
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
            for target in INCLUDE.findall(read(os.path.join(root, path))):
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
                problems.append("includes in a loop: " + " -> ".join("src/" + p for p in loop))
            elif target not in state:
                visit(target, trail + [target])
        state[path] = "done"

    for path in sorted(edges):
        if path not in state:
            visit(path, [path])

    programs = check_programs(repo, problems)

    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        return 1
    print(f"layers: {len(edges)} units, every include points down, no loop; "
          f"{programs} test and benchmark programs include only the layers they link")
    return 0


if __name__ == "__main__":
    sys.exit(main())
