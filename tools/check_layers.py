#!/usr/bin/env python3
"""Checks that every #include of the source tree points down the layers.

    check_layers.py SOURCE_ROOT

A file belongs to the layer of its folder under SOURCE_ROOT; an include "dir/file.h"
names the layer of dir. Each layer may include itself and the layers listed for it
below, and nothing else; a test file (*_test.cpp) may also include the testing layer.
Every include against the grain is printed as FILE:LINE: LAYER -> LAYER (HEADER), and
the exit status is 1 when there is one.
"""
import pathlib
import re
import sys

# Each layer and the layers below it that it may use.
ALLOWED = {
    "base": [],
    "platform": ["base"],
    "emulation": ["base", "platform"],
    "ui": ["base", "platform"],
    "document": ["base", "platform", "ui"],
    "output": ["base", "platform", "ui"],
    "driver": ["base", "platform", "ui", "document", "output"],
    "frontend/terminal": ["base", "platform", "emulation", "ui", "driver"],
    "frontend/window": ["base", "platform", "emulation", "ui", "driver", "frontend/terminal"],
    "frontend/web": ["base", "platform", "emulation", "ui", "driver", "frontend/terminal"],
    # The program's entry point chooses a frontend.
    "main": ["base", "platform", "emulation", "ui", "driver", "frontend/terminal", "frontend/window"],
    "testing": ["base", "platform", "emulation", "ui", "document", "output", "driver"],
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def layer_of_path(relative: pathlib.PurePosixPath) -> str | None:
    parts = relative.parts
    if len(parts) == 1:
        return "main"
    if parts[0] == "frontend" and len(parts) >= 3:
        return "frontend/" + parts[1]
    return parts[0] if parts[0] in ALLOWED else None


def main() -> int:
    root = pathlib.Path(sys.argv[1])
    faults = []
    unknown = []
    for path in sorted(root.rglob("*")):
        if path.suffix not in (".cpp", ".h"):
            continue
        relative = pathlib.PurePosixPath(path.relative_to(root).as_posix())
        layer = layer_of_path(relative)
        if layer is None:
            unknown.append(str(relative))
            continue
        allowed = set(ALLOWED[layer]) | {layer}
        if path.name.endswith("_test.cpp"):
            allowed |= {"testing"} | set(ALLOWED["testing"])
        for number, text in enumerate(path.read_text(errors="replace").splitlines(), start=1):
            match = INCLUDE.match(text)
            if not match:
                continue
            header = pathlib.PurePosixPath(match.group(1))
            target = layer_of_path(header) if len(header.parts) > 1 else layer
            if target is None:
                faults.append(f"{relative}:{number}: {layer} -> an unknown folder ({header})")
            elif target not in allowed:
                faults.append(f"{relative}:{number}: {layer} -> {target} ({header})")
    for name in unknown:
        faults.append(f"{name}: in no layer (a folder the layer table does not know)")
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) against the layers")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
