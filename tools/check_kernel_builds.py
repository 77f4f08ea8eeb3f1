#!/usr/bin/env python3
"""Checks that the builds of the passes' kernels with extra instruction sets define no
code outside their own namespace.

A function that the compiler emits out of line from a header (an inline function, a
template) in a file built with extra instructions would be a weak symbol that the linker
may take for every caller, so that a processor without those instructions would run it.
Each build's own functions are in its namespace (kelvanto::NAME_build); this lists the
global and weak code symbols of each object file given and fails when any is outside it.
The plain build may emit such copies: any processor runs them.

Usage: check_kernel_builds.py NM OBJECT...  (the objects of the builds with extra
instructions are picked out of those given by their names)
"""

import subprocess
import sys


def main():
    nm = sys.argv[1]
    given = [path for argument in sys.argv[2:] for path in argument.split(";")]
    objects = [path for path in given
               if path.rsplit("/", 1)[-1].startswith(("pass_kernels_bits.", "pass_kernels_vector."))]
    faults = []
    for path in objects:
        symbols = subprocess.run([nm, "-C", "--defined-only", path], check=True, capture_output=True,
                                 text=True).stdout
        for line in symbols.splitlines():
            parts = line.split(None, 2)
            if len(parts) < 3 or parts[1] not in ("T", "W", "i"):
                continue  # data, or code of the file's own that no other file is linked to
            if "_build::" not in parts[2]:
                faults.append("%s: %s" % (path, parts[2]))
    for fault in faults:
        print("code outside its build's namespace: " + fault)
    print("%d object files checked" % len(objects))
    return 1 if faults or not objects else 0


if __name__ == "__main__":
    sys.exit(main())
