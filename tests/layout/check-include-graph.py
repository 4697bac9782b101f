#!/usr/bin/env python3
"""Checks the source tree's include graph against the dependency rule of the README.

Every quoted include names its folder ("mesh/MeshCode.h"). A folder may include its own files and
those of the folders below it in LAYERS, never one above it; no two files include each other,
directly or round a longer loop; every folder that holds sources is one the README's layout
table names; and the folders that the README says know nothing of widgets include Qt Core's
headers only (checked when the folder of Qt Core's headers is given). Prints each fault and exits 1
when there is one.

    check-include-graph.py SOURCE-TREE [QT-CORE-HEADER-FOLDER]
"""
import os
import re
import sys

# The folders that hold the program's code, lowest first: the README's dependency rule. A folder
# stands on the ones before it; folders in one tuple stand side by side and include none of each
# other.
LAYERS = [
    ("rtl",),
    ("toolkit", "hazard", "mesh"),
    ("tablebuild", "sites"),
    ("script_bridge",),
    ("browser",),
    ("site_panel",),
    ("report",),
    ("listwindow",),
    ("app", "tools", "python"),
]
RANK = {folder: rank for rank, layer in enumerate(LAYERS) for folder in layer}
# Folders outside the rule that may include any code folder (never the other way round).
ABOVE = ("tests", "bench", "fuzz", "packaging")

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
QT_INCLUDE = re.compile(r"^\s*#\s*include\s+<(Q[A-Za-z0-9]+)>")
# Qt Core and nothing above it: no widgets, no engine, not even Qt Gui.
CORE_ONLY = ("rtl", "hazard", "mesh", "tablebuild", "sites", "site_panel")


def sources(root):
    for folder in sorted(os.listdir(root)):
        if folder.startswith(".") or folder == "build" or folder.startswith("build-"):
            continue
        top = os.path.join(root, folder)
        if not os.path.isdir(top):
            continue
        for path, dirs, files in os.walk(top):
            dirs[:] = [d for d in dirs if d != "node_modules"]
            for name in sorted(files):
                if name.endswith((".h", ".cpp")):
                    yield folder, os.path.relpath(os.path.join(path, name), root)


def layout_folders(root):
    """The folders named at the start of a line in the README's layout block."""
    text = open(os.path.join(root, "README.md"), encoding="utf-8").read()
    block = text.split("## Layout of the source", 1)[1].split("```", 2)[1]
    return {m.group(1) for m in re.finditer(r"^([a-z_]+)/", block, re.M)}


def main(root, qt_core=None):
    core_headers = set(os.listdir(qt_core)) if qt_core else None
    faults = []
    graph = {}
    folders = set()
    for folder, path in sources(root):
        folders.add(folder)
        graph.setdefault(path, [])
        with open(os.path.join(root, path), encoding="utf-8") as f:
            for line in f:
                qt = QT_INCLUDE.match(line)
                if qt and core_headers is not None and folder in CORE_ONLY:
                    if qt.group(1) not in core_headers:
                        faults.append(f"{path}: includes <{qt.group(1)}>, which is not Qt Core's")
                m = INCLUDE.match(line)
                if not m or "/" not in m.group(1):
                    continue
                target = m.group(1)
                graph[path].append(target)
                to = target.split("/", 1)[0]
                if to == folder or folder in ABOVE and to in RANK:
                    continue
                if folder in ABOVE and to in ABOVE:
                    continue
                if folder not in RANK or to not in RANK or RANK[to] >= RANK[folder]:
                    faults.append(f"{path}: includes {target} ({folder} may not stand on {to})")

    named = layout_folders(root)
    for folder in sorted(folders):
        if folder not in named:
            faults.append(f"{folder}/: holds sources but the README's layout table names no such folder")

    # Loops among the files: an iterative depth-first search, colouring as it goes.
    state = {}
    for start in graph:
        if start in state:
            continue
        stack = [(start, iter(graph[start]))]
        state[start] = "open"
        trail = [start]
        while stack:
            node, edges = stack[-1]
            step = next(edges, None)
            if step is None:
                state[node] = "done"
                stack.pop()
                trail.pop()
                continue
            if step not in graph:
                continue
            if state.get(step) == "open":
                loop = trail[trail.index(step):] + [step]
                faults.append("include loop: " + " -> ".join(loop))
            elif step not in state:
                state[step] = "open"
                trail.append(step)
                stack.append((step, iter(graph[step])))

    for fault in faults:
        print(fault)
    if not faults:
        print(f"{len(graph)} files: every include runs down the layers, no loop")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else ".", sys.argv[2] if len(sys.argv) > 2 else None))
