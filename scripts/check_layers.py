#!/usr/bin/env python3
"""Checks that the project's own sources keep to their layers.

Reads every #include "..." of the sources (not tests/, bench/ or build
folders), resolves it to a file of the tree and fails, naming the file, the
line and the include, when

  - a file includes a file of a higher layer (the layers are the top folders,
    in the order of LAYERS below, the order of the top CMakeLists.txt and of
    docs/architecture.md);
  - an include climbs out of the library folder of the file with "../";
  - the includes make a circle between components, or between the library
    folders of one layer (one circle is printed).

A component is a header and the .cpp of the same name in one library folder
(platform/ravadodo/include/ravadodo/forms.h and platform/ravadodo/src/forms.cpp
are the component "forms" of the library platform/ravadodo): an include of a
component's header by another component's source is an edge of the component
graph.  A library folder is the folder of one library of the build (see
library_of).

Circles still to be broken may be listed in KNOWN_CIRCLES: each is reported
but not failed on, and the check fails when a listed circle is gone (so that
the list is kept true) or when a circle not listed appears.

Usage: check_layers.py [--no-known-circles] [source-dir]   (the source tree;
this script's parent folder when not given).  --no-known-circles: every
circle is a fault and KNOWN_CIRCLES is not looked at (for trees other than
this one).
"""

from __future__ import annotations

import os
import re
import sys
from collections import defaultdict

# From the bottom up: a file may include files of its own layer and of the
# layers before it in this list.
LAYERS = ["platform", "records", "base", "reportlib", "office", "shell", "launcher", "tools"]

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".c", ".cc")

# Circles known and not yet broken, each the sorted members of one strongly
# connected part of the component graph (library:component) or of the
# library graph (library).  Keep empty when there are none.
KNOWN_CIRCLES: list[list[str]] = []

INCLUDE_RE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def library_of(rel: str) -> str:
    """The library folder a file belongs to (a path relative to the tree)."""
    parts = rel.split("/")
    top = parts[0]
    if top in ("records", "shell", "launcher"):
        return top
    if top == "reportlib":
        # The report units are in folders by area; reports/ has two.
        if len(parts) > 3 and parts[1] == "reports":
            return "/".join(parts[:3])
        return "/".join(parts[:2])
    if top == "office":
        # The automation layer with its two servers; the core and exports.
        if len(parts) > 2 and parts[1] in ("automation", "fuzz"):
            return "/".join(parts[:2])
        return top
    return "/".join(parts[:2])


def component_names(files: list[str]) -> dict[str, str]:
    """The component of each file: its library folder and its name without
    the suffix.  Where a library holds two headers or two sources of one name
    (the spreadsheet's and the word processor's application.cpp), their
    folder is part of the name."""
    groups: dict[tuple[str, str], list[str]] = defaultdict(list)
    for rel in files:
        groups[(library_of(rel), os.path.splitext(os.path.basename(rel))[0])].append(rel)
    names = {}
    for (library, stem), members in groups.items():
        headers = [m for m in members if m.endswith((".h", ".hpp"))]
        clash = len(headers) > 1 or len(members) - len(headers) > 1
        for rel in members:
            folder = os.path.relpath(os.path.dirname(rel), library) if clash else ""
            names[rel] = library + ":" + (folder + "/" if folder not in ("", ".") else "") + stem
    return names


def source_files(root: str) -> list[str]:
    files = []
    for layer in LAYERS:
        base = os.path.join(root, layer)
        if not os.path.isdir(base):
            continue
        for dirpath, dirnames, filenames in os.walk(base):
            dirnames[:] = sorted(d for d in dirnames if not d.startswith("."))
            for name in sorted(filenames):
                if name.endswith(SOURCE_SUFFIXES):
                    files.append(os.path.relpath(os.path.join(dirpath, name), root))
    return files


def include_roots(root: str, files: list[str]) -> list[str]:
    """The folders an include is looked up in after the includer's own: every
    include/ folder, and the folders the build names as include folders of a
    library (the report units, the office layer, the sample company)."""
    roots = set()
    for rel in files:
        parts = rel.split("/")
        if "include" in parts:
            roots.add("/".join(parts[: parts.index("include") + 1]))
    roots.update(["reportlib", "office", "office/src", "tools/sample/src"])
    return sorted(r for r in roots if os.path.isdir(os.path.join(root, r)))


def resolve(root: str, rel: str, target: str, roots: list[str]) -> str | None:
    here = os.path.dirname(rel)
    for base in [here] + roots:
        candidate = os.path.normpath(os.path.join(base, target))
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate
    return None


def strongly_connected(graph: dict[str, set[str]]) -> list[list[str]]:
    """Tarjan's strongly connected parts with more than one member."""
    index: dict[str, int] = {}
    low: dict[str, int] = {}
    stack: list[str] = []
    on_stack: set[str] = set()
    parts: list[list[str]] = []
    counter = [0]
    nodes = sorted(set(graph) | {m for ns in graph.values() for m in ns})

    for start in nodes:
        if start in index:
            continue
        work = [(start, iter(sorted(graph.get(start, ()))))]
        index[start] = low[start] = counter[0]
        counter[0] += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, it = work[-1]
            advanced = False
            for nxt in it:
                if nxt not in index:
                    index[nxt] = low[nxt] = counter[0]
                    counter[0] += 1
                    stack.append(nxt)
                    on_stack.add(nxt)
                    work.append((nxt, iter(sorted(graph.get(nxt, ())))))
                    advanced = True
                    break
                if nxt in on_stack:
                    low[node] = min(low[node], index[nxt])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                members = []
                while True:
                    m = stack.pop()
                    on_stack.discard(m)
                    members.append(m)
                    if m == node:
                        break
                if len(members) > 1:
                    parts.append(sorted(members))
    return sorted(parts)


def one_circle(graph: dict[str, set[str]], members: list[str]) -> list[str]:
    """A shortest circle through the first member, inside its part."""
    inside = set(members)
    start = members[0]
    previous = {start: None}
    queue = [start]
    for node in queue:
        for nxt in sorted(graph.get(node, ())):
            if nxt not in inside:
                continue
            if nxt == start:
                path = [node]
                while previous[path[-1]] is not None:
                    path.append(previous[path[-1]])
                return list(reversed(path)) + [start]
            if nxt not in previous:
                previous[nxt] = node
                queue.append(nxt)
    return members


def main(argv: list[str]) -> int:
    args = argv[1:]
    use_known = "--no-known-circles" not in args
    args = [a for a in args if a != "--no-known-circles"]
    root = os.path.abspath(args[0] if args else os.path.join(os.path.dirname(__file__), ".."))
    files = source_files(root)
    roots = include_roots(root, files)
    rank = {layer: i for i, layer in enumerate(LAYERS)}
    component_of = component_names(files)

    faults: list[str] = []
    components: dict[str, set[str]] = defaultdict(set)
    libraries: dict[str, set[str]] = defaultdict(set)
    # Which include made an edge, to name it with a circle.
    edge_site: dict[tuple[str, str], str] = {}

    for rel in files:
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
            lines = f.readlines()
        for number, line in enumerate(lines, 1):
            m = INCLUDE_RE.match(line)
            if not m:
                continue
            target = m.group(1)
            found = resolve(root, rel, target, roots)
            site = f'{rel}:{number}: #include "{target}"'
            if found is None:
                continue  # not one of ours (a system or third-party header)
            layer, found_layer = rel.split("/")[0], found.split("/")[0]
            if found_layer not in rank:
                faults.append(f"{site}: includes {found}, outside the layered folders")
                continue
            if rank[found_layer] > rank[layer]:
                faults.append(f"{site}: layer {layer} includes {found} of the higher layer {found_layer}")
            if "../" in target and library_of(found) != library_of(rel):
                faults.append(f"{site}: climbs out of {library_of(rel)} into {found}")
            a, b = component_of[rel], component_of[found]
            if a != b:
                components[a].add(b)
                edge_site.setdefault((a, b), site)
            la, lb = library_of(rel), library_of(found)
            if la != lb:
                libraries[la].add(lb)
                edge_site.setdefault((la, lb), site)

    known = {tuple(c) for c in KNOWN_CIRCLES} if use_known else set()
    seen = set()
    for kind, graph in (("components", components), ("library folders", libraries)):
        for members in strongly_connected(graph):
            seen.add(tuple(members))
            circle = one_circle(graph, members)
            text = [f"circle of {len(members)} {kind}: " + " -> ".join(circle)]
            text += [f"    {edge_site[(x, y)]}" for x, y in zip(circle, circle[1:])]
            if len(members) > len(circle) - 1:
                text.append("    (all of: " + ", ".join(members) + ")")
            if tuple(members) in known:
                print("known " + "\n".join(text))
            else:
                faults.append("\n".join(text))
    for members in sorted(known - seen):
        faults.append("listed circle is gone, take it off KNOWN_CIRCLES: " + ", ".join(members))

    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} layer fault(s) in {len(files)} files", file=sys.stderr)
        return 1
    print(f"layers kept: {len(files)} files")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
