"""Checks that the example the guide shows is the one the guide-example case runs and the
one shipped in examples/.

The guide marks each block of its example with a comment line such as
<!-- example: households.txt --> right before the fenced block. The document and the
answers must equal the case's files; the output file must equal the case's expected
file once its lines end with CR LF, as the program writes them. The document and the
answers in the examples folder must be the case's files too.
"""
import pathlib
import re
import sys

guide = pathlib.Path(sys.argv[1]).read_text(encoding="utf-8")
case = pathlib.Path(sys.argv[2])
examples = pathlib.Path(sys.argv[3])
blocks = {
    name: body
    for name, body in re.findall(r"<!-- example: (\S+) -->\n```[a-z]*\n(.*?)```\n", guide, re.S)
}
wanted = {
    "households.txt": (case / "files" / "households.txt").read_bytes(),
    "households.answers": (case / "answers").read_bytes(),
    "households.dat": (case / "expected" / "households.dat").read_bytes(),
}
failed = False
for name, expected in wanted.items():
    if name not in blocks:
        print(f"the guide shows no block marked {name}")
        failed = True
        continue
    shown = blocks[name].encode("utf-8")
    if name.endswith(".dat"):
        shown = shown.replace(b"\n", b"\r\n")
    if shown != expected:
        print(f"the guide's {name} differs from the case's file:")
        print("  guide:", shown)
        print("  case: ", expected)
        failed = True
for name, case_file in (("households.txt", case / "files" / "households.txt"),
                        ("households.answers", case / "answers")):
    if (examples / name).read_bytes() != case_file.read_bytes():
        print(f"{examples / name} differs from the case's {case_file}")
        failed = True
sys.exit(1 if failed else 0)
