#!/usr/bin/env python3
"""Checks the code against its layers (tools/layers.txt): every #include "..." of a source file
reaches its own folder or one the folder builds on, directly or through the folders below; every
source folder has its line in the table; SDL is included by headers of the back ends only.
Prints one line per fault and a summary; exit status 1 when there is a fault.
Usage: check_layers.py [ROOT]"""
import os
import re
import sys

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
# Top-level folders that hold code; a folder under them without a line in the table is a fault.
SOURCE_TOPS = ("platform", "game", "shell", "ads", "economy", "retention", "src")
BACK_ENDS = ("platform/sdl", "platform/headless")
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]+"([^"]+)"', re.M)
SDL_INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]+[<"]SDL', re.M)


def folder_of(path):
    """The layer folder of a repository path: platform/<x>, game/<x>, or a top-level folder."""
    parts = path.split("/")
    if parts[0] in ("platform", "game") and len(parts) > 2:
        return "/".join(parts[:2])
    return parts[0] if len(parts) > 1 else None


def read_table(faults):
    """The table as {folder: set of folders it may use}, checking that each line only builds on
    folders listed above it."""
    allowed = {}
    path = os.path.join(ROOT, "tools", "layers.txt")
    with open(path) as table:
        for number, line in enumerate(table, 1):
            words = line.split("#", 1)[0].split()
            if not words:
                continue
            name, below = words[0], words[1:]
            if name in allowed:
                faults.append(f"tools/layers.txt:{number}: {name} is listed twice")
            reach = set()
            for b in below:
                if b not in allowed:
                    faults.append(f"tools/layers.txt:{number}: {name} builds on {b}, "
                                  "which is not listed above it")
                    continue
                reach |= {b} | allowed[b]
            allowed[name] = reach
    return allowed


def sources(allowed):
    tops = sorted(set(SOURCE_TOPS) | {name.split("/")[0] for name in allowed})
    for top in tops:
        for dirpath, _, files in os.walk(os.path.join(ROOT, top)):
            for name in sorted(files):
                if name.endswith((".h", ".hpp", ".cpp", ".cc")):
                    yield os.path.relpath(os.path.join(dirpath, name), ROOT)


def main():
    faults = []
    allowed = read_table(faults)
    checked = 0
    unlisted = set()
    for rel in sources(allowed):
        src = folder_of(rel)
        if src not in allowed:
            unlisted.add(src)
            continue
        with open(os.path.join(ROOT, rel), errors="replace") as f:
            text = f.read()
        for match in INCLUDE.finditer(text):
            target = match.group(1)
            if not os.path.exists(os.path.join(ROOT, target)):
                continue
            checked += 1
            dst = folder_of(target)
            if dst == src or dst in allowed[src]:
                continue
            line = text.count("\n", 0, match.start()) + 1
            faults.append(f"{rel}:{line}: includes {target}, but {src} does not build on {dst}")
        if rel.endswith((".h", ".hpp")) and not rel.startswith(BACK_ENDS):
            match = SDL_INCLUDE.search(text)
            if match:
                line = text.count("\n", 0, match.start()) + 1
                faults.append(f"{rel}:{line}: an engine header includes SDL "
                              "(SDL belongs in .cpp files and the back ends)")
    for name in sorted(unlisted):
        faults.append(f"{name}/: a source folder without its line in tools/layers.txt")
    for fault in faults:
        print(fault)
    print(f"layers: {len(allowed)} folders, {checked} includes checked, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
